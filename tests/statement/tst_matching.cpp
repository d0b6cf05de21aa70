// The matching of statement lines with bookings, without a ledger: equal amounts to the cent, dates at
// most seven days apart, nearest dates first, each booking once, ties decided by shared words.

#include "statement/matching.h"

#include <QTest>

using namespace zelvin;

namespace {

// "02.05. -680,00 Miete Mai": a line or a booking given in one short text (the year is 1997).
struct Given {
    QDate date;
    Cents amount;
    QString text;
};

Given given(const QString& shortText)
{
    const QStringList parts = shortText.split(u' ');
    const QStringList dayMonth = parts[0].split(u'.');
    Cents cents = QString(parts[1]).remove(u',').toLongLong();
    return {QDate(1997, dayMonth[1].toInt(), dayMonth[0].toInt()), cents, parts.mid(2).join(u' ')};
}

QList<StatementLine> linesOf(const QStringList& shortTexts)
{
    QList<StatementLine> lines;
    for (const QString& shortText : shortTexts) {
        const Given g = given(shortText);
        StatementLine line;
        line.bookingDate = g.date;
        line.amount = g.amount;
        line.text = g.text;
        lines << line;
    }
    return lines;
}

QList<LedgerBooking> bookingsOf(const QStringList& shortTexts)
{
    QList<LedgerBooking> bookings;
    for (const QString& shortText : shortTexts) {
        const Given g = given(shortText);
        bookings << LedgerBooking{bookings.size() + 1, g.date, g.amount, g.text, 1, false, 0};
    }
    return bookings;
}

// "L1-B2": line 1 matched with booking 2 (both counted from 1), in the order of the lines.
QString pairs(const Matching& matching)
{
    QStringList shown;
    for (const LineMatch& m : matching.matched)
        shown << QStringLiteral("L%1-B%2").arg(m.line + 1).arg(m.booking + 1);
    return shown.join(u' ');
}

} // namespace

class tst_matching : public QObject {
    Q_OBJECT
private slots:
    void matchesLinesWithBookings_data();
    void matchesLinesWithBookings();
    void unmatchedAreListedInTheirOrder();
    void wordsAreComparedWithoutCaseOrPunctuation_data();
    void wordsAreComparedWithoutCaseOrPunctuation();
};

void tst_matching::matchesLinesWithBookings_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("bookings");
    QTest::addColumn<QString>("matched");

    QTest::newRow("same day, same amount") << QStringList{"02.05. -680,00 Miete"} << QStringList{"02.05. -680,00 Miete"} << "L1-B1";
    QTest::newRow("a cent apart") << QStringList{"02.05. -680,00 Miete"} << QStringList{"02.05. -680,01 Miete"} << "";
    QTest::newRow("sign differs") << QStringList{"02.05. -680,00 Miete"} << QStringList{"02.05. 680,00 Miete"} << "";
    QTest::newRow("seven days later") << QStringList{"02.05. -680,00"} << QStringList{"09.05. -680,00"} << "L1-B1";
    QTest::newRow("seven days earlier") << QStringList{"09.05. -680,00"} << QStringList{"02.05. -680,00"} << "L1-B1";
    QTest::newRow("eight days") << QStringList{"02.05. -680,00"} << QStringList{"10.05. -680,00"} << "";
    QTest::newRow("across the month") << QStringList{"30.04. -1,00"} << QStringList{"03.05. -1,00"} << "L1-B1";
    // The nearer booking wins, wherever it stands in the list.
    QTest::newRow("nearest date first") << QStringList{"10.05. -25,00"} << QStringList{"05.05. -25,00", "12.05. -25,00", "09.05. -25,00"}
                                        << "L1-B3";
    // Each booking once: the second line of the same amount takes the next booking, or none.
    QTest::newRow("each booking once") << QStringList{"10.05. -25,00", "10.05. -25,00"} << QStringList{"10.05. -25,00"} << "L1-B1";
    QTest::newRow("two equal lines, two bookings") << QStringList{"10.05. -25,00", "10.05. -25,00"}
                                                   << QStringList{"10.05. -25,00", "11.05. -25,00"} << "L1-B1 L2-B2";
    // The nearest pairs are taken first over all lines: the first line does not take the booking
    // that lies nearer to the second.
    QTest::newRow("nearest over all lines") << QStringList{"01.05. -9,99", "07.05. -9,99"} << QStringList{"06.05. -9,99", "01.05. -9,99"}
                                            << "L1-B2 L2-B1";
    QTest::newRow("the nearer line wins the booking") << QStringList{"01.05. -9,99", "05.05. -9,99"} << QStringList{"04.05. -9,99"}
                                                      << "L2-B1";
    // Among bookings as near, the one sharing most words with the line's text.
    QTest::newRow("words decide between two bookings")
        << QStringList{"10.05. -25,00 Bäckerei Kraus Brötchen"} << QStringList{"10.05. -25,00 Zeitung Abo", "10.05. -25,00 Brötchen Kraus"}
        << "L1-B2";
    QTest::newRow("words decide two lines on one day")
        << QStringList{"10.05. -25,00 Bäckerei Kraus Brötchen", "10.05. -25,00 Zeitungsverlag Zeitung Abo"}
        << QStringList{"10.05. -25,00 Zeitung Abo", "10.05. -25,00 Bäckerei Kraus"} << "L1-B2 L2-B1";
    // Words do not outweigh the date.
    QTest::newRow("a nearer date before words") << QStringList{"10.05. -25,00 Bäckerei Kraus"}
                                                << QStringList{"12.05. -25,00 Bäckerei Kraus", "11.05. -25,00 Zeitung"} << "L1-B2";
    // Without words to tell them apart: the earlier line takes the earlier booking.
    QTest::newRow("no words: order of lines and bookings") << QStringList{"10.05. -25,00 x", "10.05. -25,00 y"}
                                                           << QStringList{"10.05. -25,00 a", "10.05. -25,00 b"} << "L1-B1 L2-B2";
    QTest::newRow("zero amounts match too") << QStringList{"10.05. 0,00"} << QStringList{"10.05. 0,00"} << "L1-B1";
    QTest::newRow("nothing to match") << QStringList{} << QStringList{"10.05. -1,00"} << "";
}

void tst_matching::matchesLinesWithBookings()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, bookings);
    QFETCH(QString, matched);
    QCOMPARE(pairs(matchLines(linesOf(lines), bookingsOf(bookings))), matched);
}

void tst_matching::unmatchedAreListedInTheirOrder()
{
    const QList<StatementLine> lines = linesOf({"01.05. -1,00", "02.05. -2,00", "03.05. -3,00", "04.05. -4,00"});
    const QList<LedgerBooking> bookings = bookingsOf({"20.05. -4,00", "02.05. -2,00", "15.05. -5,00", "01.05. -6,00"});
    const Matching matching = matchLines(lines, bookings);
    QCOMPARE(pairs(matching), QStringLiteral("L2-B2"));
    QCOMPARE(matching.unmatchedLines, (QList<int>{0, 2, 3}));
    QCOMPARE(matching.unmatchedBookings, (QList<int>{0, 2, 3}));
}

void tst_matching::wordsAreComparedWithoutCaseOrPunctuation_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("shared");
    QTest::newRow("case") << "STADTWERKE Abschlag" << "Stadtwerke: abschlag Strom" << 2;
    QTest::newRow("umlauts in any case") << "ÄRZTEKAMMER Beitrag" << "ärztekammer" << 1;
    QTest::newRow("short words do not count") << "an zu GmbH" << "AN ZU gmbh" << 1;
    QTest::newRow("numbers count") << "Rechnung 4711" << "RE 4711" << 1;
    QTest::newRow("each word once") << "Miete Miete Miete" << "Miete" << 1;
    QTest::newRow("nothing shared") << "Brötchen" << "Zeitung" << 0;
}

void tst_matching::wordsAreComparedWithoutCaseOrPunctuation()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, shared);
    QCOMPARE(sharedWords(matchingWords(a), matchingWords(b)), shared);
}

QTEST_GUILESS_MAIN(tst_matching)
#include "tst_matching.moc"
