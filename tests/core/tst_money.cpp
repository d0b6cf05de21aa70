/*
 * Checks the way from typed German amounts to whole cents and back to text. Each test takes its
 * rows from the function of the same name ending in _data and runs once per row. parseAmount
 * yields cents or nothing, while readAmount keeps the number as typed so that two amounts can be
 * compared exactly. The format functions go the other way, and formatPlain closes the circle by
 * parsing the text it has just checked.
 */
#include "core/money.h"

#include <QTest>

#include <limits>

using namespace zelvin;

// Lets a QVariant, and with it a test column, hold an optional amount.
Q_DECLARE_METATYPE(std::optional<Cents>)

class tst_money : public QObject {
    Q_OBJECT
private slots:
    void parseTyped_data();
    void parseTyped();
    void parseSearchField_data();
    void parseSearchField();
    void typedAmountsCompareExactly_data();
    void typedAmountsCompareExactly();
    void format_data();
    void format();
    void formatPlain_data();
    void formatPlain();
    void formatCount_data();
    void formatCount();
};

namespace {
// Expected where the text is refused. This is not the same as zero: "0" gives 0, the empty text
// gives no amount.
const std::optional<Cents> none;
}

void tst_money::parseTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expense");
    QTest::addColumn<std::optional<Cents>>("cents");

    QTest::newRow("whole income") << "12" << false << std::optional<Cents>(1200);
    QTest::newRow("whole expense") << "12" << true << std::optional<Cents>(-1200);
    QTest::newRow("two decimals") << "12,50" << false << std::optional<Cents>(1250);
    QTest::newRow("one decimal") << "12,5" << false << std::optional<Cents>(1250);
    // Digits after the second decimal are cut towards the lower number: 1234.5 cents become 1234.
    QTest::newRow("income cut down") << "12,345" << false << std::optional<Cents>(1234);
    // The sign counts before the cut: -1234.5 cents become -1235, not -1234.
    QTest::newRow("expense floored") << "12,345" << true << std::optional<Cents>(-1235);
    // A third decimal of 0 leaves no remainder, so nothing is taken off.
    QTest::newRow("expense exact cents") << "12,340" << true << std::optional<Cents>(-1234);
    // -0.1 cents go down to -1, while the 0.9 cents of the next row go down to 0.
    QTest::newRow("tiny remainder of an expense") << "0,001" << true << std::optional<Cents>(-1);
    QTest::newRow("tiny remainder of an income") << "0,009" << false << std::optional<Cents>(0);
    QTest::newRow("zero") << "0" << false << std::optional<Cents>(0);
    QTest::newRow("zero expense is no negative zero") << "0,00" << true << std::optional<Cents>(0);
    // Digits on one side of the comma are enough; a comma with none on either side is refused
    // further down.
    QTest::newRow("comma first") << ",5" << false << std::optional<Cents>(50);
    QTest::newRow("trailing comma") << "12," << false << std::optional<Cents>(1200);
    QTest::newRow("leading zeros") << "0012,30" << false << std::optional<Cents>(1230);
    // In cents this no longer fits 32 bits.
    QTest::newRow("ten digits") << "9999999999" << false << std::optional<Cents>(999999999900);
    // 999999999.5 cents, negated and cut downwards, are -1000000000. A detour through floating
    // point could lose the half cent.
    QTest::newRow("beyond floating point precision") << "9999999,995" << true << std::optional<Cents>(-999999999 - 1);
    QTest::newRow("empty") << "" << false << none;
    QTest::newRow("only a comma") << "," << false << none;
    QTest::newRow("two commas") << "1,2,3" << false << none;
    // The full stop is no decimal sign, and the text is refused rather than read as 12 or 1250.
    QTest::newRow("full stop") << "12.50" << false << none;
    // In this style the sign comes from the Sign argument, never from the text.
    QTest::newRow("sign not typed here") << "-12" << false << none;
    QTest::newRow("letters") << "12a" << false << none;
    QTest::newRow("blank inside") << "1 2" << false << none;
    // These are Arabic-Indic digits. QChar::isDigit accepts them, so a check built on it would let
    // them through.
    QTest::newRow("other digits") << QString::fromUtf8("١٢") << false << none;
}

void tst_money::parseTyped()
{
    QFETCH(QString, text);
    QFETCH(bool, expense);
    QFETCH(std::optional<Cents>, cents);
    QCOMPARE(parseAmount(text, AmountStyle::Unsigned, expense ? Sign::Negate : Sign::Keep), cents);
}

void tst_money::parseSearchField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<Cents>>("cents");

    QTest::newRow("negative bound") << "-50" << std::optional<Cents>(-5000);
    QTest::newRow("plus sign") << "+10,5" << std::optional<Cents>(1050);
    QTest::newRow("thousands points") << "1.234,56" << std::optional<Cents>(123456);
    // Points between groups of three are dropped: 1234567 whole units are 123456700 cents.
    QTest::newRow("two groups") << "-1.234.567" << std::optional<Cents>(-123456700);
    // -1234.9 cents are cut downwards to -1235, as with a negated unsigned amount.
    QTest::newRow("negative with more decimals") << "-12,349" << std::optional<Cents>(-1235);
    // Blanks are allowed around the amount; parseTyped_data has one inside, which is refused.
    QTest::newRow("surrounding blanks") << " 12,5 " << std::optional<Cents>(1250);
    // After a point exactly three digits must follow. Here there are two, in the next row four,
    // and then an empty group.
    QTest::newRow("bad group") << "12.34" << none;
    QTest::newRow("group of four") << "1.2345" << none;
    QTest::newRow("empty group") << "1..234" << none;
    QTest::newRow("point after comma") << "1,234.5" << none;
    QTest::newRow("lone sign") << "-" << none;
    QTest::newRow("double sign") << "--5" << none;
    QTest::newRow("word") << "zehn" << none;
}

void tst_money::parseSearchField()
{
    QFETCH(QString, text);
    QFETCH(std::optional<Cents>, cents);
    QCOMPARE(parseAmount(text, AmountStyle::Signed), cents);
}

void tst_money::typedAmountsCompareExactly_data()
{
    // Two search bounds compare as the numbers typed, not as the whole cents they are cut to.
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<int>("order"); // -1: lower < upper, 0: equal, 1: lower > upper

    // As cents both would be 1234 and seem equal.
    QTest::newRow("tenths of a cent apart, same cents") << "12,341" << "12,349" << -1;
    QTest::newRow("reversed") << "12,349" << "12,341" << 1;
    // Both would be cut to -1235, yet -12,349 is the smaller number.
    QTest::newRow("negative, same cents") << "-12,349" << "-12,341" << -1;
    QTest::newRow("negative reversed") << "-12,341" << "-12,349" << 1;
    QTest::newRow("trailing zeros") << "12,5" << "12,50" << 0;
    QTest::newRow("leading zeros and thousands points") << "01.234,5" << "1234,500" << 0;
    QTest::newRow("plus sign") << "+3" << "3" << 0;
    QTest::newRow("minus zero is zero") << "-0,00" << "0" << 0;
    QTest::newRow("comma first") << ",5" << "0,5" << 0;
    // The point separates thousands, so this is minus one thousand and not minus one.
    QTest::newRow("sign before size") << "-1.000" << "1" << -1;
    // Comparing the texts character by character would put "99,999" after "100".
    QTest::newRow("more integer digits") << "99,999" << "100" << -1;
    QTest::newRow("larger negative is smaller") << "-100" << "-99,999" << -1;
    // 22 digits are more than a double can hold; there the two would be equal.
    QTest::newRow("far beyond floating point") << "999999999999999,0000001" << "999999999999999" << 1;
}

void tst_money::typedAmountsCompareExactly()
{
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QFETCH(int, order);
    const auto a = readAmount(lower, AmountStyle::Signed);
    const auto b = readAmount(upper, AmountStyle::Signed);
    // QVERIFY leaves the function if either text was refused, so both amounts exist when they are
    // dereferenced below.
    QVERIFY(a && b);
    const auto compared = *a <=> *b;
    // Brings the ordering down to the -1, 0 or 1 of the column.
    QCOMPARE(compared < 0 ? -1 : compared > 0 ? 1 : 0, order);
    // Equality is checked apart from the ordering, since the two must agree: "12,5" equals "12,50"
    // although the texts differ.
    QCOMPARE(*a == *b, order == 0);
}

void tst_money::format_data()
{
    QTest::addColumn<Cents>("cents");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << Cents(0) << "0,00";
    QTest::newRow("cents only") << Cents(5) << "0,05";
    // The whole part is 0 and carries no sign, so the minus has to come from the amount itself.
    QTest::newRow("negative cents") << Cents(-5) << "-0,05";
    QTest::newRow("balance") << Cents(6950) << "69,50";
    QTest::newRow("expense") << Cents(-3050) << "-30,50";
    QTest::newRow("thousands") << Cents(123456) << "1.234,56";
    QTest::newRow("exactly one thousand") << Cents(100000) << "1.000,00";
    QTest::newRow("millions, negative") << Cents(-123456789012) << "-1.234.567.890,12";
    QTest::newRow("hundreds, no point") << Cents(99999) << "999,99";
    // This value has no positive counterpart in Cents: simply negating it before formatting would
    // overflow.
    QTest::newRow("the smallest there is") << std::numeric_limits<Cents>::min() << "-92.233.720.368.547.758,08";
}

void tst_money::format()
{
    // The same amount in spreadsheet files: without the thousands points.
    QFETCH(Cents, cents);
    QFETCH(QString, text);
    QCOMPARE(formatAmount(cents), text);
    // The expected text is the grouped one without its points, so "1.234,56" becomes "1234,56".
    QCOMPARE(formatUngroupedAmount(cents), QString(text).remove(u'.'));
}

void tst_money::formatCount_data()
{
    // Pages and bookings in a progress dialog: "Seite 12 von 3.753".
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("hundreds, no point") << qint64(999) << "999";
    QTest::newRow("thousands") << qint64(3753) << "3.753";
    QTest::newRow("a million") << qint64(1000000) << "1.000.000";
    QTest::newRow("negative") << qint64(-12345) << "-12.345";
}

void tst_money::formatCount()
{
    QFETCH(qint64, count);
    QFETCH(QString, text);
    // The qualifier is needed: inside this class the bare name means the test method, which hides
    // the function.
    QCOMPARE(zelvin::formatCount(count), text);
}

void tst_money::formatPlain_data()
{
    QTest::addColumn<Cents>("cents");
    QTest::addColumn<QString>("text");
    // A last decimal of 0 is left out, and whole amounts lose the comma as well, but 7 cents keep
    // their zeros as "0,07".
    QTest::newRow("trailing zero dropped") << Cents(1250) << "12,5";
    QTest::newRow("whole") << Cents(10000) << "100";
    QTest::newRow("two decimals") << Cents(123456) << "1234,56";
    QTest::newRow("cents only") << Cents(7) << "0,07";
    QTest::newRow("negative") << Cents(-1235) << "-12,35";
}

void tst_money::formatPlain()
{
    QFETCH(Cents, cents);
    QFETCH(QString, text);
    QCOMPARE(formatPlainAmount(cents), text);
    // What an edit field shows reads back as the same amount.
    QCOMPARE(parseAmount(text, AmountStyle::Signed), std::optional<Cents>(cents));
}

QTEST_GUILESS_MAIN(tst_money)
#include "tst_money.moc"
