/*
 * Runs the changeover of a DM ledger to EUR against a fresh test ledger for every test and data
 * row, and checks what it leaves behind. Most tests enter bookings, call changeToEuro with a fixed
 * "now" in February 2002, and read the tables, the recorded currency and the ledger's directory
 * afterwards. The expected amounts rest on one rule, DM × 100000 / 195583 rounded to the nearest
 * cent, applied to single amounts and to account balances alike. Where the changeover is refused,
 * cancelled or fails, the tests compare a snapshot taken beforehand with the state afterwards, and
 * look for an open transaction or a left-over copy.
 */
#include "bookings/frozenperiod.h"
#include "core/currency.h"
#include "core/dates.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/keptcopy.h"
#include "euro/changeover.h"
#include "euro/euroconversion.h"
#include "statement/statementcurrency.h"
#include "testledger.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <limits>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// Lies before february2002, which the tests pass as the current time; a changeover day after that
// time is refused once the ledger has bookings.
const QDate changeoverDay(2002, 1, 1);
const QDateTime february2002(QDate(2002, 2, 15), QTime(12, 0));

// Every amount of both tables with its row, in the order of their IDs: what a changeover may change.
QStringList amounts(Database& db)
{
    QStringList lines;
    for (const char* table : {"Buchung", "Dauerbuchung"}) {
        // A table name cannot be bound as a parameter, so it goes into the text; both names are
        // literals from the loop above. Ordering by ID makes two snapshots comparable line by
        // line.
        QSqlQuery q = db.run(QStringLiteral("SELECT ID, Betrag FROM %1 ORDER BY ID").arg(QLatin1String(table)));
        while (q.next())
            lines << QStringLiteral("%1 %2: %3").arg(QLatin1String(table), q.value(0).toString(), q.value(1).toString());
    }
    return lines;
}

// The account's balance including the bookings of the day upTo itself. An account without bookings
// gives 0 through coalesce, since sum over no rows is NULL. ISO dates sort as text in the order of
// the calendar, so <= works on the stored strings.
Cents balance(Database& db, int account, const QDate& upTo)
{
    return db.value(QStringLiteral("SELECT coalesce(sum(Betrag), 0) FROM Buchung WHERE KontoID = ? AND Datum <= ?"),
                    {account, isoDate(upTo)})
        .toLongLong();
}

// A value from Merkmal by its name. The tests take an empty string for Euroumstellung to mean that
// no changeover was recorded.
QString feature(Database& db, const QString& name)
{
    return db.value(QStringLiteral("SELECT Wert FROM Merkmal WHERE Name = ?"), {name}).toString();
}

} // namespace

class tst_changeover : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void convertsByDividingByTheRate_data();
    void convertsByDividingByTheRate();
    void everyAmountIsConverted();
    void roundingBookingTakesUpEachAccountsDifference();
    void roundingCategoryIsReusedWhileLive_data();
    void roundingCategoryIsReusedWhileLive();
    void transfersStayExactNegations();
    void keepsACheckedCopyOfTheDmFileNeverOverwritten();
    void badDayIsRefusedWithNothingWritten_data();
    void badDayIsRefusedWithNothingWritten();
    void ledgerWithoutBookingsOnlyChangesItsCurrency();
    void cancelLeavesTheDmLedgerAsItWas_data();
    void cancelLeavesTheDmLedgerAsItWas();
    void failureLeavesTheDmLedgerAsItWas();
    void balanceBeyondWhatTheLedgerHoldsChangesNothing_data();
    void balanceBeyondWhatTheLedgerHoldsChangesNothing();
    void progressIsToldInStretches();
    void defaultDayIsTheEurosOrTheMonthAfterTheLastBooking_data();
    void defaultDayIsTheEurosOrTheMonthAfterTheLastBooking();
    void summaryInGerman();
    void statementsReadStretchesByTheirIds();
    void statementInTheOtherCurrencyIsRefused_data();
    void statementInTheOtherCurrencyIsRefused();

private:
    // Usable only between init and cleanup, while m_ledger holds a ledger.
    Database& db() { return m_ledger->db(); }
    int transfer(int from, int to, Cents amount, const QDate& date);

    std::unique_ptr<TestLedger> m_ledger;
    // IDs of the rows that init creates; they hold for the current ledger alone and are assigned
    // anew before each test.
    int m_giro = 0, m_bargeld = 0, m_spar = 0;
    int m_haushalt = 0;
};

// Qt Test calls this before each test function and again before each of its data rows, so no row
// sees the bookings or the changed currency of another. The apostrophes in the savings account's
// name would break a statement that pasted the name in as text instead of binding it.
void tst_changeover::init()
{
    m_ledger = std::make_unique<TestLedger>(february2002);
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_bargeld = m_ledger->addKonto(QStringLiteral("Bargeld"));
    m_spar = m_ledger->addKonto(QStringLiteral("Omas 'Sparbuch'"));
    m_haushalt = m_ledger->addRubrik(QStringLiteral("Haushalt"));
}

void tst_changeover::cleanup()
{
    m_ledger.reset();
}

// Books amount from one account to the other as two rows of opposite sign that name each other in
// GegenbuchungID. Both rows must exist before either can carry the other's ID, so the links follow
// as updates. Returns the ID of the row on the paying account.
int tst_changeover::transfer(int from, int to, Cents amount, const QDate& date)
{
    const int first = m_ledger->addBuchung(from, m_haushalt, -amount, date, QStringLiteral("Umbuchung"), true);
    const int second = m_ledger->addBuchung(to, m_haushalt, amount, date, QStringLiteral("Umbuchung"), true);
    db().run(QStringLiteral("UPDATE Buchung SET GegenbuchungID = ? WHERE ID = ?"), {second, first});
    db().run(QStringLiteral("UPDATE Buchung SET GegenbuchungID = ? WHERE ID = ?"), {first, second});
    return first;
}

// Each row is one amount and its rounding to the nearest cent, with the sign carried along: an
// expense rounds as the income of the same size does. The row names state the quotient, so a
// changed expectation can be checked by hand.
void tst_changeover::convertsByDividingByTheRate_data()
{
    QTest::addColumn<qint64>("dm");
    QTest::addColumn<qint64>("euro");
    // Cents; the exact quotient DM × 100000 / 195583 beside each.
    QTest::newRow("nothing") << qint64(0) << qint64(0);
    QTest::newRow("one Pfennig: 0,5113 cents") << qint64(1) << qint64(1);
    QTest::newRow("two Pfennig: 1,0226 cents") << qint64(2) << qint64(1);
    QTest::newRow("three Pfennig: 1,5339 cents") << qint64(3) << qint64(2);
    QTest::newRow("one DM: 51,129 cents") << qint64(100) << qint64(51);
    QTest::newRow("an expense of one DM") << qint64(-100) << qint64(-51);
    // 195583 Pfennig are 1.955,83 DM; the division leaves no remainder, so any deviation here
    // comes from the arithmetic and not from rounding.
    QTest::newRow("the rate itself: exactly 1.000 EUR") << qint64(195583) << qint64(100000);
    QTest::newRow("an expense of the rate") << qint64(-195583) << qint64(-100000);
    // No DM amount lies exactly on a half cent (195583 and 200000 share no factor); these two lie
    // closest to it, 1/391166 of a cent below and above. A rounded inverse (× 0,511292) gives 38624.
    QTest::newRow("755,41 DM: 38623,4999974 cents") << qint64(75541) << qint64(38623);
    // Just above the half cent, so it rounds up to 61377, while the row before lies just below and
    // rounds down to 38623. Together they catch a factor that is off in its last digits.
    QTest::newRow("1.200,42 DM: 61376,5000026 cents") << qint64(120042) << qint64(61377);
    QTest::newRow("expense 1.200,42 DM: away from zero") << qint64(-120042) << qint64(-61377);
    QTest::newRow("expense 755,41 DM: toward zero") << qint64(-75541) << qint64(-38623);
    QTest::newRow("a million DM") << qint64(100000000) << qint64(51129188);
    // The largest amounts the field holds; binary floating point loses their last digits.
    QTest::newRow("largest income") << std::numeric_limits<qint64>::max() << qint64(4715835239696075736);
    // The lower limit is one greater in magnitude than the upper one. That Pfennig adds 0,51 cents
    // and tips the result from ...736 to ...737. Changing the sign before dividing would overflow
    // here, and multiplying by 100000 in 64 bits overflows in both rows.
    QTest::newRow("largest expense") << std::numeric_limits<qint64>::min() << qint64(-4715835239696075737);
}

// Checks the conversion in both places where it exists, in C++ and as the SQL function
// zelvin_euro, against the same expected number. Should the two differ by a cent, balances
// converted by one would no longer match amounts converted by the other.
void tst_changeover::convertsByDividingByTheRate()
{
    QFETCH(qint64, dm);
    QFETCH(qint64, euro);
    QCOMPARE(euroFromDm(dm), euro);
    // The engine's function is the same rule.
    registerEuroFunction(db());
    // SQLite knows such a function only on the connection where it was registered, so the
    // registration has to come before this statement, and again for each new ledger.
    QCOMPARE(db().value(QStringLiteral("SELECT zelvin_euro(?)"), {dm}).toLongLong(), euro);
}

// Seven bookings go in: one balance booking, one by hand, four of the standing order and one on
// the cash account. The result's count of 7 leaves out the rounding booking that the changeover
// adds for the Girokonto.
void tst_changeover::everyAmountIsConverted()
{
    // A frozen period (its balance booking), bookings by hand, a standing order with its bookings,
    // and a booking after the changeover day: every amount is converted.
    m_ledger->addBalanceBooking(m_giro, 195583, QDate(1999, 12, 31));
    m_ledger->addBuchung(m_giro, m_haushalt, -10000, QDate(2000, 3, 1));
    const qint64 order = db().insert(
        QStringLiteral("INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, GegenbuchungID)"
                       " VALUES (?, ?, -75541, '2001-11-01', '2002-02-01', 'm', 'Miete', 0)"),
        {m_giro, m_haushalt});
    // The first three days count toward the balance on the changeover day, the fourth does not.
    // The Girokonto then stands at 195583 - 10000 - 3 × 75541 = -41040 Pfennig, which is -20983
    // cents, while its converted bookings add up to -20982: a rounding booking of -1 is due.
    for (const QDate& day : {QDate(2001, 11, 1), QDate(2001, 12, 1), QDate(2002, 1, 1), QDate(2002, 2, 1)})
        db().run(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID)"
                                " VALUES (?, ?, -75541, ?, 'Miete', ?, 0)"),
                 {m_giro, m_haushalt, isoDate(day), order});
    m_ledger->addBuchung(m_bargeld, m_haushalt, 120042, QDate(2002, 2, 10));

    // The day to convert on and the current time are separate arguments; the second decides what
    // counts as the future.
    const ChangeoverOutcome outcome = changeToEuro(db(), changeoverDay, february2002);
    QVERIFY2(!outcome.refusal && !outcome.cancelled && outcome.copyFailure.isEmpty(), qPrintable(outcome.copyFailure));
    QCOMPARE(outcome.result.bookings, 7);
    QCOMPARE(outcome.result.standingOrders, 1);
    // The standing order's own amount must follow the same rule as its bookings, -75541 to -38623,
    // or later bookings made from it would differ from the earlier ones.
    QCOMPARE(db().value(QStringLiteral("SELECT Betrag FROM Dauerbuchung WHERE ID = ?"), {order}).toLongLong(), -38623);
    // The rounding booking is filtered out by its remark, so the line shows just the bookings that
    // were entered. The inner query puts them in ID order before they are joined: 100000 is the
    // balance booking, -5113 the one by hand, 61377 the one after the changeover day.
    QCOMPARE(db().value(QStringLiteral("SELECT group_concat(Betrag, ' ') FROM (SELECT Betrag FROM Buchung"
                                       " WHERE Bemerkung <> ? ORDER BY ID)"),
                        {roundingRemark()})
                 .toString(),
             QStringLiteral("100000 -5113 -38623 -38623 -38623 -38623 61377"));
    // The frozen period is still there, on its day.
    QCOMPARE(latestFreezeDate(db()), QDate(1999, 12, 31));
    QCOMPARE(ledgerCurrency(db()), euroCurrency());
    // The day is kept as ISO text in Merkmal, and euroChangeoverDate gives it back as a date.
    QCOMPARE(feature(db(), QStringLiteral("Euroumstellung")), QStringLiteral("2002-01-01"));
    QCOMPARE(euroChangeoverDate(db()), changeoverDay);
}

// A rounding booking carries the converted balance minus the sum of the converted bookings, both
// taken up to and including the changeover day. The three accounts cover a difference from many
// small amounts, one from mixed signs, and none at all.
void tst_changeover::roundingBookingTakesUpEachAccountsDifference()
{
    // Girokonto: three bookings of one Pfennig, 1 cent each, 3 cents in all; its balance of 3 Pfennig
    // is 1,5339 cents, 2 cents: a rounding booking of -0,01.
    for (int i = 0; i < 3; ++i)
        m_ledger->addBuchung(m_giro, m_haushalt, 1, QDate(2001, 6, 1 + i));
    // Bargeld: 100,00 DM (51,13 EUR) and -50,00 DM (-25,56 EUR) are 25,57 EUR; its balance of
    // 50,00 DM is 25,5646 EUR, 25,56: -0,01. A booking after the changeover day counts not.
    m_ledger->addBuchung(m_bargeld, m_haushalt, 10000, QDate(2001, 7, 1));
    m_ledger->addBuchung(m_bargeld, m_haushalt, -5000, QDate(2001, 12, 31));
    m_ledger->addBuchung(m_bargeld, m_haushalt, 3, QDate(2002, 1, 2));
    // Sparbuch: two bookings of 2 Pfennig, 1 cent each; its 4 Pfennig are 2,045 cents, 2: nothing.
    m_ledger->addBuchung(m_spar, m_haushalt, 2, QDate(2001, 1, 1));
    m_ledger->addBuchung(m_spar, m_haushalt, 2, QDate(2002, 1, 1)); // on the day itself: it counts
    // The DM balances have to be read now, because the changeover overwrites Betrag and the sums
    // could not be formed afterwards.
    const QMap<int, Cents> dmBalance{{m_giro, balance(db(), m_giro, changeoverDay)},
                                     {m_bargeld, balance(db(), m_bargeld, changeoverDay)},
                                     {m_spar, balance(db(), m_spar, changeoverDay)}};

    const ChangeoverOutcome outcome = changeToEuro(db(), changeoverDay, february2002);
    // Sparbuch is not counted, as its difference is zero and it gets no booking.
    QCOMPARE(outcome.result.roundedAccounts, 2);
    // The difference keeps its sign: -1 means the single conversions came out one cent too high.
    QCOMPARE(outcome.result.largestDifference, -1);

    // Joining the category by its ID also shows that the rounding booking points to an existing
    // row of Rubrik. The last two columns are 0: the booking belongs to no standing order and has
    // no counterpart.
    QSqlQuery q = db().run(QStringLiteral("SELECT b.KontoID, b.Betrag, b.Datum, r.Bezeichnung, b.gecheckt, b.DauerbuchungID,"
                                          " b.GegenbuchungID FROM Buchung b JOIN Rubrik r ON r.ID = b.RubrikID"
                                          " WHERE b.Bemerkung = ? ORDER BY b.KontoID"),
                           {roundingRemark()});
    QStringList rounding;
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < 7; ++i)
            fields << q.value(i).toString();
        rounding << fields.join(u'|');
    }
    QCOMPARE(rounding, (QStringList{QStringLiteral("%1|-1|2002-01-01|Euro-Umstellung|ja|0|0").arg(m_giro),
                                    QStringLiteral("%1|-1|2002-01-01|Euro-Umstellung|ja|0|0").arg(m_bargeld)}));
    // Each account's balance on the day is its DM balance converted once.
    for (auto it = dmBalance.cbegin(); it != dmBalance.cend(); ++it)
        QCOMPARE(balance(db(), it.key(), changeoverDay), euroFromDm(it.value()));
    // Fixed numbers beside the loop above: the loop takes its expectation from euroFromDm itself
    // and would not notice a mistake that both sides share.
    QCOMPARE(balance(db(), m_giro, changeoverDay), 2);
    QCOMPARE(balance(db(), m_bargeld, changeoverDay), 2556);
    QCOMPARE(balance(db(), m_spar, changeoverDay), 2);
}

// The column bis is the end of the category's validity. An invalid QVariant means that no such
// category is created; a date far ahead marks a live one, a past time a deleted one.
void tst_changeover::roundingCategoryIsReusedWhileLive_data()
{
    QTest::addColumn<QVariant>("bis");
    QTest::addColumn<bool>("reused");
    QTest::newRow("none yet") << QVariant() << false;
    QTest::newRow("live") << QVariant(QStringLiteral("3999-12-31")) << true;
    QTest::newRow("deleted") << QVariant(QStringLiteral("2001-05-01 10:00:00")) << false;
}

void tst_changeover::roundingCategoryIsReusedWhileLive()
{
    QFETCH(QVariant, bis);
    QFETCH(bool, reused);
    // 0 stands for no category, so in the first row the category used must differ from 0, which it
    // does once the changeover has created one.
    const int existing = bis.isValid() ? m_ledger->addRubrik(QStringLiteral("Euro-Umstellung"), bis) : 0;
    // Three bookings of one Pfennig give 3 cents against a balance of 2, the smallest set here
    // that forces a rounding booking. Without one the category would not be looked up at all.
    m_ledger->addBuchung(m_giro, m_haushalt, 1, QDate(2001, 6, 1));
    m_ledger->addBuchung(m_giro, m_haushalt, 1, QDate(2001, 6, 2));
    m_ledger->addBuchung(m_giro, m_haushalt, 1, QDate(2001, 6, 3));
    QCOMPARE(changeToEuro(db(), changeoverDay, february2002).result.roundedAccounts, 1);
    const int used = db().value(QStringLiteral("SELECT RubrikID FROM Buchung WHERE Bemerkung = ?"), {roundingRemark()}).toInt();
    QCOMPARE(used == existing, reused);
    // Matters most for the deleted category: the changeover has to use another, live row with the
    // same name instead of booking on the ended one.
    QVERIFY(isLive(db(), MasterTable::Rubrik, used, february2002));
    QCOMPARE(db().value(QStringLiteral("SELECT Bezeichnung FROM Rubrik WHERE ID = ?"), {used}).toString(),
             QStringLiteral("Euro-Umstellung"));
}

// Both halves of a transfer have to stay equal in size after rounding. They do because rounding
// ignores the sign: 3 Pfennig become 2 cents on one side and -2 on the other.
void tst_changeover::transfersStayExactNegations()
{
    for (const Cents amount : {Cents(1), Cents(3), Cents(75541), Cents(120042), Cents(99999999)})
        transfer(m_giro, m_spar, amount, QDate(2001, 3, 1));
    // The five amounts add up to 100195586 Pfennig. As one balance that is 51229190 cents, but the
    // single conversions make 51229191, so each account gets a rounding booking of one cent, with
    // opposite signs.
    changeToEuro(db(), changeoverDay, february2002);
    // The join starts from every transfer row and follows its link. The filter on the remark keeps
    // rounding bookings out.
    QSqlQuery q = db().run(QStringLiteral("SELECT a.Betrag, b.Betrag FROM Buchung a JOIN Buchung b ON b.ID = a.GegenbuchungID"
                                          " WHERE a.Bemerkung = 'Umbuchung' ORDER BY a.ID"));
    int pairs = 0;
    while (q.next()) {
        QCOMPARE(q.value(0).toLongLong(), -q.value(1).toLongLong());
        ++pairs;
    }
    // Five transfers, each met once from either side, make 10. The count also guards against lost
    // links, with which the loop would compare nothing and still pass.
    QCOMPARE(pairs, 10);
    // Transfers alone leave each account's balance a sum of exact conversions: no rounding booking
    // is needed where the halves cancel, and the two accounts together still sum to nothing.
    QCOMPARE(balance(db(), m_giro, changeoverDay) + balance(db(), m_spar, changeoverDay), 0);
}

// Checks that the copy holds the DM state and opens as an intact ledger, and that a file already
// bearing its name survives. A copy that replaced an older one would destroy the only record of an
// earlier state.
void tst_changeover::keepsACheckedCopyOfTheDmFileNeverOverwritten()
{
    m_ledger->addBuchung(m_giro, m_haushalt, -10000, QDate(2001, 3, 1));
    // The name the copy would get first is taken by a file that is no ledger at all, which forces
    // the changeover on to the numbered name.
    const QString dmPath = m_ledger->dir() + QStringLiteral("/zelvin-DM.mdb");
    QFile older(dmPath);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("an older copy");
    older.close();

    const ChangeoverOutcome outcome = changeToEuro(db(), changeoverDay, february2002);
    QCOMPARE(outcome.result.copyPath, m_ledger->dir() + QStringLiteral("/zelvin-DM (2).mdb"));
    QFile kept(dmPath);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("an older copy"));

    // The copy is the DM ledger as it was.
    const auto copy = Database::open(outcome.result.copyPath);
    QCOMPARE(ledgerCurrency(*copy), dmCurrency());
    QCOMPARE(copy->value(QStringLiteral("SELECT Betrag FROM Buchung")).toLongLong(), -10000);
    // SQLite walks the whole file for this and answers with the single row "ok" when it finds no
    // damage.
    QCOMPARE(copy->value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // -10000 is -5112,92 cents, rounded to -5113. With a single booking, sum and balance convert
    // alike, so no rounding booking is added and the query without a condition meets just this
    // row.
    QCOMPARE(db().value(QStringLiteral("SELECT Betrag FROM Buchung")).toLongLong(), -5113);
    // The plain name and "(2)" are both taken by now, so the next free one is "(3)".
    QCOMPARE(keptCopyPath(m_ledger->path(), QStringLiteral("DM")), m_ledger->dir() + QStringLiteral("/zelvin-DM (3).mdb"));
}

// The dates in the messages refer to the bookings that the test enters: the first on 31.12.1999,
// and a second balance booking on 30.06.2000 that ends the frozen period.
void tst_changeover::badDayIsRefusedWithNothingWritten_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("euroLedger");
    QTest::addColumn<QStringList>("lines");
    // One day after the current date, the nearest day that is refused as future.
    QTest::newRow("after today") << QDate(2002, 2, 16) << false
                                 << QStringList{"Der Umstellungstag 16.02.2002 liegt in der Zukunft.",
                                                "Bitte wählen Sie einen Tag bis heute (15.02.2002)."};
    // This day also lies before the end of the frozen period, yet the message names the first
    // booking: that reason takes precedence.
    QTest::newRow("before the first booking") << QDate(1999, 12, 30) << false
                                              << QStringList{"Der Umstellungstag 30.12.1999 liegt vor der ersten Buchung (31.12.1999).",
                                                             "Bitte wählen Sie einen späteren Tag."};
    QTest::newRow("in the frozen period")
        << QDate(2000, 6, 29) << false
        << QStringList{"Der Umstellungstag 29.06.2000 liegt im festgeschriebenen Zeitraum (bis 30.06.2000).",
                       "Bitte wählen Sie einen späteren Tag."};
    // The day itself would be valid; only the ledger's currency stands against it.
    QTest::newRow("a EUR ledger") << changeoverDay << true
                                  << QStringList{"Das Haushaltsbuch wird bereits in EUR geführt.",
                                                 "Eine Euro-Umstellung ist nicht mehr nötig."};
}

void tst_changeover::badDayIsRefusedWithNothingWritten()
{
    QFETCH(QDate, day);
    QFETCH(bool, euroLedger);
    QFETCH(QStringList, lines);
    m_ledger->addBalanceBooking(m_giro, 10000, QDate(1999, 12, 31));
    // The later of the two balance bookings sets the end of the frozen period, the date that the
    // message has to name.
    m_ledger->addBalanceBooking(m_giro, 10000, QDate(2000, 6, 30));
    m_ledger->addBuchung(m_giro, m_haushalt, -75541, QDate(2001, 3, 1));
    // Only the currency entry is changed, without a real changeover, so Euroumstellung stays unset
    // and the last check of the test holds for this row too.
    if (euroLedger)
        db().run(QStringLiteral("UPDATE Merkmal SET Wert = 'EUR' WHERE Name = 'Waehrung'"));
    const QStringList before = amounts(db());
    const ChangeoverOutcome outcome = changeToEuro(db(), day, february2002);
    QVERIFY(outcome.refusal);
    QCOMPARE(*outcome.refusal, lines);
    QCOMPARE(amounts(db()), before);
    QCOMPARE(m_ledger->countBuchungen(), 3);
    // A refusal has to come before the copy is made, or each mistaken day would leave another file
    // behind.
    QVERIFY(!QFile::exists(m_ledger->dir() + QStringLiteral("/zelvin-DM.mdb")));
    QVERIFY(!db().inTransaction());
    QVERIFY(feature(db(), QStringLiteral("Euroumstellung")).isEmpty());
}

// The day lies far after the current one and would be refused in a ledger with bookings. With
// none, the day is not examined, and neither a changeover day nor a copy is kept, since there are
// no DM amounts that either could explain.
void tst_changeover::ledgerWithoutBookingsOnlyChangesItsCurrency()
{
    // Any day will do: there is nothing to convert, no period that was kept in DM.
    const ChangeoverOutcome outcome = changeToEuro(db(), QDate(2030, 1, 1), february2002);
    QVERIFY(!outcome.refusal && !outcome.cancelled);
    QVERIFY(outcome.result.withoutConversion);
    QCOMPARE(ledgerCurrency(db()), euroCurrency());
    QVERIFY(!euroChangeoverDate(db()));
    QCOMPARE(m_ledger->countBuchungen(), 0);
    QVERIFY(!QFile::exists(m_ledger->dir() + QStringLiteral("/zelvin-DM.mdb")));
    QCOMPARE(changeoverSummary(outcome.result),
             (QStringList{"Das Haushaltsbuch wird ab jetzt in EUR geführt.", "Es enthielt noch keine Buchungen; umzurechnen war nichts."}));
}

void tst_changeover::cancelLeavesTheDmLedgerAsItWas_data()
{
    QTest::addColumn<bool>("whileCopying");
    QTest::newRow("while the copy is written") << true;
    QTest::newRow("while the amounts are converted") << false;
}

// The progress callback cancels by returning false, once during the copy and once during the
// conversion. The final listing includes hidden files, so that a half-written copy under a hidden
// name would show up as well.
void tst_changeover::cancelLeavesTheDmLedgerAsItWas()
{
    QFETCH(bool, whileCopying);
    {
        // One transaction around all inserts spares a commit to disk for each of the 25000
        // bookings. It must end before the changeover starts its own.
        Transaction transaction(db());
        // The bookings alternate between two accounts, with amounts of 1 to 25000 Pfennig on 300
        // days of 2001, all before the changeover day. Their number makes the conversion run in
        // several stretches.
        for (int i = 0; i < 25000; ++i)
            m_ledger->addBuchung(i % 2 ? m_giro : m_bargeld, m_haushalt, 1 + i, QDate(2001, 1, 1).addDays(i % 300));
        transaction.commit();
    }
    const QStringList before = amounts(db());
    int told = 0;
    // The two phases are told apart by a word in the text shown to the user, "gesichert" or
    // "umgerechnet". Whoever rewords those texts must adapt this, or the callback would not cancel
    // any more.
    const ChangeoverOutcome outcome = changeToEuro(db(), changeoverDay, february2002, [&](const QString& what, qint64, qint64) {
        ++told;
        return whileCopying ? !what.contains(QStringLiteral("gesichert")) : !what.contains(QStringLiteral("umgerechnet"));
    });
    QVERIFY(outcome.cancelled);
    QVERIFY(told > 0);
    QCOMPARE(amounts(db()), before);
    QCOMPARE(ledgerCurrency(db()), dmCurrency());
    // A transaction left open would keep later writes of the same connection from being committed.
    QVERIFY(!db().inTransaction());
    // Nothing changed, so no copy of it is left either.
    QCOMPARE(QDir(m_ledger->dir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("zelvin.mdb")});
}

// By the time the failure strikes, the copy is written and the amounts are converted inside the
// transaction, so both have to be taken back.
void tst_changeover::failureLeavesTheDmLedgerAsItWas()
{
    // Three single Pfennig again, because the trigger fires on inserts alone: without a rounding
    // booking nothing would be inserted, and the changeover would succeed.
    m_ledger->addBuchung(m_giro, m_haushalt, 1, QDate(2001, 6, 1));
    m_ledger->addBuchung(m_giro, m_haushalt, 1, QDate(2001, 6, 2));
    m_ledger->addBuchung(m_giro, m_haushalt, 1, QDate(2001, 6, 3));
    // The rounding booking is the last write before the currency: it fails.
    db().run(QStringLiteral("CREATE TEMP TRIGGER fail BEFORE INSERT ON Buchung BEGIN SELECT RAISE(ABORT, 'kaputt'); END"));
    const QStringList before = amounts(db());
    // The error has to reach the caller as an exception; the outcome struct is for refusals and
    // cancelling.
    QVERIFY_THROWS_EXCEPTION(Error, changeToEuro(db(), changeoverDay, february2002));
    QCOMPARE(amounts(db()), before);
    QCOMPARE(ledgerCurrency(db()), dmCurrency());
    QVERIFY(!db().inTransaction());
    QVERIFY(!QFile::exists(m_ledger->dir() + QStringLiteral("/zelvin-DM.mdb")));
}

// The ID of the second booking decides who adds the two up. IDs 1 and 2 fall into one stretch and
// are summed in SQL; 1 and 9000 are further apart than the 4000 of a stretch, so the program adds
// two partial sums.
void tst_changeover::balanceBeyondWhatTheLedgerHoldsChangesNothing_data()
{
    QTest::addColumn<qint64>("secondId");
    QTest::newRow("in one stretch: the engine's sum") << qint64(2);
    QTest::newRow("in two stretches: the program's sum") << qint64(9000);
}

void tst_changeover::balanceBeyondWhatTheLedgerHoldsChangesNothing()
{
    QFETCH(qint64, secondId);
    // Two incomes of the largest amount on one account: each converts, their balance cannot be held.
    const auto insert = QStringLiteral("INSERT INTO Buchung (ID, KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID,"
                                       " GegenbuchungID) VALUES (?, ?, ?, ?, '2001-05-01', '-', 0, 0)");
    // Each amount converts to 4715835239696075736 cents. Two of them make 9431670479392151472,
    // more than the 9223372036854775807 that a 64-bit number holds. A silent overflow would turn
    // the balance negative and yield a huge false rounding booking.
    db().run(insert, {1, m_giro, m_haushalt, std::numeric_limits<qint64>::max()});
    db().run(insert, {secondId, m_giro, m_haushalt, std::numeric_limits<qint64>::max()});
    const QStringList before = amounts(db());
    QVERIFY_THROWS_EXCEPTION(Error, changeToEuro(db(), changeoverDay, february2002));
    QCOMPARE(amounts(db()), before);
    QCOMPARE(ledgerCurrency(db()), dmCurrency());
    QVERIFY(!db().inTransaction());
    QVERIFY(!QFile::exists(m_ledger->dir() + QStringLiteral("/zelvin-DM.mdb")));
}

// Fixes the size of a stretch at 4000 bookings: 25000 make six full ones and a last one of 1000.
// Progress is told once before the first stretch and then after each.
void tst_changeover::progressIsToldInStretches()
{
    {
        Transaction transaction(db());
        for (int i = 0; i < 25000; ++i)
            m_ledger->addBuchung(m_giro, m_haushalt, -1 - i, QDate(2001, 1, 1).addDays(i % 300));
        transaction.commit();
    }
    QList<qint64> converted;
    qint64 total = 0;
    changeToEuro(db(), changeoverDay, february2002, [&](const QString& what, qint64 done, qint64 all) {
        // The callback also hears of other phases, such as the copy, with counts of their own;
        // only the conversion's are collected.
        if (what == QStringLiteral("Die Beträge werden in EUR umgerechnet ...")) {
            converted << done;
            total = all;
        }
        return true;
    });
    QCOMPARE(total, 25000);
    // The last step ends at the total and not at 28000, so a progress bar reaches its end exactly.
    QCOMPARE(converted, (QList<qint64>{0, 4000, 8000, 12000, 16000, 20000, 24000, 25000}));
}

// The offered day is 1 January 2002, or the first of the month after the last booking if that is
// later. The pair around the turn of the year marks the border: a booking on 31.12.2001 still
// allows the Euro's day, one on 01.01.2002 moves the offer to 1 February.
void tst_changeover::defaultDayIsTheEurosOrTheMonthAfterTheLastBooking_data()
{
    QTest::addColumn<QDate>("lastBooking");
    QTest::addColumn<QDate>("offered");
    // An invalid date adds no booking, so the one from 1998 that the test enters first is then the
    // last.
    QTest::newRow("no booking") << QDate() << QDate(2002, 1, 1);
    QTest::newRow("last in 1999") << QDate(1999, 5, 3) << QDate(2002, 1, 1);
    QTest::newRow("last on the 31.12.2001") << QDate(2001, 12, 31) << QDate(2002, 1, 1);
    QTest::newRow("last on the 01.01.2002") << QDate(2002, 1, 1) << QDate(2002, 2, 1);
    QTest::newRow("last in February 2002") << QDate(2002, 2, 14) << QDate(2002, 3, 1);
    // A standing order's booking after today is no DM booking yet.
    QTest::newRow("a booking after today") << QDate(2002, 7, 1) << QDate(2002, 1, 1);
}

void tst_changeover::defaultDayIsTheEurosOrTheMonthAfterTheLastBooking()
{
    QFETCH(QDate, lastBooking);
    QFETCH(QDate, offered);
    // Keeps the ledger from being empty in every row; with the booking after today it is also the
    // last one that counts.
    m_ledger->addBuchung(m_giro, m_haushalt, -100, QDate(1998, 1, 1));
    if (lastBooking.isValid())
        m_ledger->addBuchung(m_giro, m_haushalt, -100, lastBooking);
    QCOMPARE(defaultChangeoverDate(db(), february2002.date()), offered);
}

// The summary is made from the result alone, without a changeover. The numbers are chosen for
// their format: 1234567 needs two thousands dots, -2 cents becomes -0,02 EUR, and of the path only
// the file name appears.
void tst_changeover::summaryInGerman()
{
    ChangeoverResult result;
    result.date = changeoverDay;
    result.bookings = 1234567;
    result.standingOrders = 12;
    result.roundedAccounts = 3;
    result.largestDifference = -2;
    result.copyPath = QStringLiteral("/home/ich/Zelvin/zelvin-DM.mdb");
    QCOMPARE(changeoverSummary(result), (QStringList{"Die Euro-Umstellung zum 01.01.2002 wurde durchgeführt.",
                                                      "Umgerechnete Buchungen: 1.234.567", "Umgerechnete Dauerbuchungen: 12",
                                                      "Konten mit Rundungsbuchung: 3", "Größte Rundungsdifferenz: -0,02 EUR",
                                                      "Die DM-Daten sind in „zelvin-DM.mdb“ gesichert."}));
}

// Asks SQLite how it would run each statement of the changeover, and fails if one reads a whole
// table. On a large ledger such a scan, repeated for each stretch, would make the time grow with
// the square of the bookings.
void tst_changeover::statementsReadStretchesByTheirIds()
{
    // The statements may call zelvin_euro, and SQLite resolves function names when it prepares a
    // statement, even if it only explains it.
    registerEuroFunction(db());
    for (const QString& statement : changeoverStatements()) {
        // Every placeholder gets a 1; the values do not matter, as the statement itself is not
        // executed. Column 3 of the answer is the readable description of a step.
        QSqlQuery plan = db().run(QStringLiteral("EXPLAIN QUERY PLAN ") + statement, QVariantList(statement.count(u'?'), QVariant(1)));
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        const QString joined = steps.join(u'\n');
        // "SCAN" without "USING" is a pass over the whole table; a scan through an index is let
        // through here.
        QVERIFY2(!joined.contains(QRegularExpression(QStringLiteral("SCAN (Buchung|Dauerbuchung)\\b(?! USING)"))), qPrintable(joined));
        // The statements that sum by group must not run through this index on account and date
        // either, since it would lead them past the entries of all stretches instead of the IDs of
        // one.
        QVERIFY2(!joined.contains(QStringLiteral("USING COVERING INDEX BuchungKontoDatum")) || !statement.contains(QStringLiteral("GROUP")),
                 qPrintable(joined));
    }
}

// Bank statements name the old currency DEM, the ledger calls it DM; the last row makes sure that
// the two count as the same. An empty list means that the statement is accepted.
void tst_changeover::statementInTheOtherCurrencyIsRefused_data()
{
    QTest::addColumn<bool>("euroLedger");
    QTest::addColumn<QString>("stated");
    QTest::addColumn<QStringList>("refusal");
    const QString apart = QStringLiteral("Er wird nicht abgeglichen: Beträge verschiedener Währungen lassen sich nicht vergleichen.");
    // Only this combination gets the third line, because only here does a changeover of the ledger
    // solve the problem.
    QTest::newRow("EUR into a DM ledger: the changeover is pointed to")
        << false << "EUR"
        << QStringList{"Der Kontoauszug ist in EUR, das Haushaltsbuch wird in DM geführt.", apart,
                       "Ein Haushaltsbuch in DM stellen Sie mit „Service“ › „Euro-Umstellung ...“ auf EUR um."};
    QTest::newRow("DEM into a EUR ledger") << true << "DEM"
                                           << QStringList{"Der Kontoauszug ist in DEM, das Haushaltsbuch wird in EUR geführt.", apart};
    QTest::newRow("USD into a DM ledger") << false << "USD"
                                          << QStringList{"Der Kontoauszug ist in USD, das Haushaltsbuch wird in DM geführt.", apart};
    QTest::newRow("EUR into a EUR ledger") << true << "EUR" << QStringList();
    QTest::newRow("DEM into a DM ledger") << false << "DEM" << QStringList();
}

void tst_changeover::statementInTheOtherCurrencyIsRefused()
{
    QFETCH(bool, euroLedger);
    QFETCH(QString, stated);
    QFETCH(QStringList, refusal);
    // With a booking in it, the ledger goes through a full conversion in the EUR rows instead of a
    // mere change of its currency.
    m_ledger->addBuchung(m_giro, m_haushalt, -100, QDate(2001, 3, 1));
    if (euroLedger)
        changeToEuro(db(), changeoverDay, february2002);
    Statement statement;
    statement.currency = stated;
    // No refusal is turned into an empty list, so that accepted and refused statements can share
    // one comparison.
    QCOMPARE(currencyRefusal(statement, ledgerCurrency(db())).value_or(QStringList()), refusal);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_changeover)
#include "tst_changeover.moc"
