/*
 * Checks the date helpers in core/dates.h: reading typed dates, writing them for display and for
 * storage, month arithmetic, and German month names. Qt Test calls the private slots; one whose
 * name ends in _data fills a table, and the slot of the same name without the suffix then runs
 * once per row and fetches the columns by name. No state passes between the slots, so rows can be
 * added or reordered freely.
 */
#include "core/dates.h"

#include <QTest>

using namespace zelvin;

class tst_dates : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void format();
    void storedForms();
    void addMonths_data();
    void addMonths();
    void monthsBetween_data();
    void monthsBetween();
    void monthBounds_data();
    void monthBounds();
    void monthNames();
};

void tst_dates::parse_data()
{
    QTest::addColumn<QString>("text");
    // An invalid QDate stands for text that parseDate must refuse, so one column covers both
    // outcomes.
    QTest::addColumn<QDate>("date"); // invalid: no date

    QTest::newRow("full form") << "01.03.1997" << QDate(1997, 3, 1);
    QTest::newRow("short form, 97") << "1.3.97" << QDate(1997, 3, 1);
    // Two-digit years fall in a window of 1930 to 2029: 30 gives 1930, 97 gives 1997, 00 gives
    // 2000 and 29 gives 2029.
    QTest::newRow("window start 30") << "1.1.30" << QDate(1930, 1, 1);
    QTest::newRow("window end 29") << "31.12.29" << QDate(2029, 12, 31);
    // Valid only because 00 means 2000, a leap year; 1900 had no 29 February.
    QTest::newRow("two-digit 00") << "29.2.00" << QDate(2000, 2, 29);
    QTest::newRow("leap day") << "29.02.1996" << QDate(1996, 2, 29);
    QTest::newRow("open end") << "31.12.3999" << QDate(3999, 12, 31);
    // A real calendar day, refused because it lies past 31.12.3999, the last date accepted.
    QTest::newRow("after the open end") << "01.01.4000" << QDate();
    QTest::newRow("year 9999") << "01.12.9999" << QDate();
    QTest::newRow("no leap day") << "29.02.1997" << QDate();
    QTest::newRow("31 February") << "31.02.1997" << QDate();
    QTest::newRow("32 January") << "32.01.1997" << QDate();
    QTest::newRow("month 13") << "01.13.1997" << QDate();
    QTest::newRow("day 0") << "0.1.1997" << QDate();
    QTest::newRow("three-digit year") << "1.1.997" << QDate();
    QTest::newRow("year 0") << "1.1.0000" << QDate();
    QTest::newRow("no year") << "1.3." << QDate();
    QTest::newRow("three-digit day") << "001.3.1997" << QDate();
    QTest::newRow("slashes") << "1/3/1997" << QDate();
    QTest::newRow("ISO") << "1997-03-01" << QDate();
    QTest::newRow("trailing dot") << "01.03.1997." << QDate();
    QTest::newRow("blank") << " 01.03.1997" << QDate();
    // A regular expression ending in $ would let this through, since $ also matches before a final
    // line break.
    QTest::newRow("line break after") << "31.1.3999\n" << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("word") << "heute" << QDate();
}

void tst_dates::parse()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const auto parsed = parseDate(text);
    // A failed QCOMPARE returns from the slot, so the value is read below only when both sides
    // agree that there is a date.
    QCOMPARE(parsed.has_value(), date.isValid());
    if (parsed)
        QCOMPARE(*parsed, date);
}

void tst_dates::format()
{
    QCOMPARE(formatDate(QDate(1997, 3, 1)), QStringLiteral("01.03.1997"));
    QCOMPARE(formatDate(QDate(2026, 12, 16)), QStringLiteral("16.12.2026"));
    QCOMPARE(formatDate(openEndDate()), QStringLiteral("31.12.3999"));
}

void tst_dates::storedForms()
{
    QCOMPARE(isoDate(QDate(1997, 3, 1)), QStringLiteral("1997-03-01"));
    QCOMPARE(dateFromIso(QStringLiteral("1997-03-01")), QDate(1997, 3, 1));
    QCOMPARE(isoMoment(QDateTime(QDate(1997, 5, 31), QTime(8, 5, 3))), QStringLiteral("1997-05-31 08:05:03"));
    // An end date of today lies before the present moment, one of tomorrow after it.
    const QString now = isoMoment(QDateTime(QDate(1997, 5, 31), QTime(0, 0, 0)));
    // Plain text comparison: the bare date is a prefix of "1997-05-31 00:00:00", and a prefix
    // sorts first. This holds even at midnight, the earliest moment of the day.
    QVERIFY(isoDate(QDate(1997, 5, 31)) < now);
    QVERIFY(isoDate(QDate(1997, 6, 1)) > now);
}

void tst_dates::addMonths_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("result");
    QTest::newRow("same day") << QDate(1997, 1, 15) << 1 << QDate(1997, 2, 15);
    QTest::newRow("31 Jan + 1 clamps") << QDate(1997, 1, 31) << 1 << QDate(1997, 2, 28);
    QTest::newRow("31 Jan + 1 leap year") << QDate(1996, 1, 31) << 1 << QDate(1996, 2, 29);
    // The months are added in one go from the original day. Stepping through February would clamp
    // to 28 and end on 28 March.
    QTest::newRow("31 Jan + 2 keeps 31") << QDate(1997, 1, 31) << 2 << QDate(1997, 3, 31);
    QTest::newRow("31 Jan + 3 clamps to 30") << QDate(1997, 1, 31) << 3 << QDate(1997, 4, 30);
    QTest::newRow("across the year") << QDate(1996, 12, 1) << 1 << QDate(1997, 1, 1);
    QTest::newRow("60 months") << QDate(1997, 1, 1) << 60 << QDate(2002, 1, 1);
    QTest::newRow("back 3 from 31 May") << QDate(1997, 5, 31) << -3 << QDate(1997, 2, 28);
    QTest::newRow("back 3 across the year") << QDate(1997, 1, 15) << -3 << QDate(1996, 10, 15);
    // The day stays 30 and is not moved to the month's end, though 30 November is the last day of
    // its month.
    QTest::newRow("up to the open end") << QDate(3999, 11, 30) << 1 << QDate(3999, 12, 30);
    // A result after the open end gives an invalid date; it is not clamped to 31.12.3999.
    QTest::newRow("past the open end") << QDate(3999, 12, 1) << 1 << QDate();
    QTest::newRow("far past the open end") << QDate(3999, 12, 31) << 60 << QDate();
}

void tst_dates::addMonths()
{
    QFETCH(QDate, from);
    QFETCH(int, months);
    QFETCH(QDate, result);
    // The namespace must be written out: inside the class, the plain name finds the slot, which
    // takes no arguments.
    QCOMPARE(zelvin::addMonths(from, months), result);
}

void tst_dates::monthsBetween_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("months");
    // Only year and month count: one day apart gives 1, while 1 to 31 March below gives 0.
    QTest::newRow("days do not count") << QDate(1997, 1, 31) << QDate(1997, 2, 1) << 1;
    QTest::newRow("same month") << QDate(1997, 3, 1) << QDate(1997, 3, 31) << 0;
    QTest::newRow("five years") << QDate(1997, 1, 1) << QDate(2002, 1, 1) << 60;
    // Twelve months for the year, plus 2 - 11 = -9 for the months, gives 3.
    QTest::newRow("across the year") << QDate(1997, 11, 30) << QDate(1998, 2, 28) << 3;
    QTest::newRow("backwards") << QDate(1997, 3, 1) << QDate(1997, 1, 1) << -2;
}

void tst_dates::monthsBetween()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, months);
    QCOMPARE(zelvin::monthsBetween(from, to), months);
}

void tst_dates::monthBounds_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("February leap year") << QDate(1996, 2, 10) << QDate(1996, 2, 1) << QDate(1996, 2, 29);
    // The input is already the last day here, and the first day in the December row, so both
    // bounds must map to themselves.
    QTest::newRow("February") << QDate(1997, 2, 28) << QDate(1997, 2, 1) << QDate(1997, 2, 28);
    QTest::newRow("December") << QDate(1997, 12, 1) << QDate(1997, 12, 1) << QDate(1997, 12, 31);
    QTest::newRow("April") << QDate(1997, 4, 30) << QDate(1997, 4, 1) << QDate(1997, 4, 30);
}

void tst_dates::monthBounds()
{
    QFETCH(QDate, date);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QCOMPARE(firstOfMonth(date), first);
    QCOMPARE(lastOfMonth(date), last);
}

void tst_dates::monthNames()
{
    QStringList names, shortNames;
    // Months are numbered from 1, so month 3 must match index 2 of the full list.
    for (int month = 1; month <= 12; ++month) {
        names << germanMonthName(month);
        shortNames << germanShortMonthName(month);
    }
    QCOMPARE(names, germanMonthNames());
    // Qt decodes these literals as UTF-8, so the file must stay in that encoding for the umlauts
    // to compare equal.
    QCOMPARE(names, (QStringList{"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
                                 "Oktober", "November", "Dezember"}));
    QCOMPARE(shortNames,
             (QStringList{"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"}));
}

// Runs without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(tst_dates)
#include "tst_dates.moc"
