/*
 * Checks the monthly sums of one account against bookings with known amounts, first in an ordinary
 * ledger and then in one with a frozen balance. Qt Test runs initTestCase once to fill a shared
 * ledger, which the rows of sumsOneAccountsMonth only query. The freezing test builds its own
 * ledger for each row, because freezing there would change the March 1997 figures the other test
 * expects. Amounts are signed integers: positive ones count as income, negative ones as expenses.
 */
#include "surplus/surplus.h"
#include "closing/freezing.h"
#include "testledger.h"

#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

class tst_surplus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test pairs a slot with its data function by the _data suffix, so both must be renamed
    // together.
    void sumsOneAccountsMonth_data();
    void sumsOneAccountsMonth();
    void frozenMonthHasNoFigures_data();
    void frozenMonthHasNoFigures();

private:
    std::unique_ptr<TestLedger> m_ledger;
    // Account name to the id returned by addKonto. The data rows name accounts by these keys, so
    // the spelling must match exactly.
    QMap<QString, int> m_accounts;
};

void tst_surplus::initTestCase()
{
    m_ledger = std::make_unique<TestLedger>();
    TestLedger& l = *m_ledger;
    const int giro = m_accounts[QStringLiteral("Girokonto")] = l.addKonto(QStringLiteral("Girokonto"));
    const int bargeld = m_accounts[QStringLiteral("Bargeld")] = l.addKonto(QStringLiteral("Bargeld"));
    const int oma = m_accounts[QStringLiteral("Omas 'Sparbuch'")] = l.addKonto(QStringLiteral("Omas 'Sparbuch'"));
    const int gehalt = l.addRubrik(QStringLiteral("Gehalt"));
    const int miete = l.addRubrik(QStringLiteral("Miete"));

    // Girokonto, March 1997: the first and the last day count, the days around the month do not.
    l.addBuchung(giro, gehalt, 250000, QDate(1997, 3, 1));
    l.addBuchung(giro, miete, -200000, QDate(1997, 3, 15));
    l.addBuchung(giro, miete, -75050, QDate(1997, 3, 31));
    l.addBuchung(giro, gehalt, 9999, QDate(1997, 4, 1));
    // The neighbouring days would show up in the sums: this booking would turn March's expenses
    // from -275050 into -275051, and the one of 1 April would raise its income from 250000 to
    // 259999.
    l.addBuchung(giro, miete, -1, QDate(1997, 2, 28));
    // February of a leap year.
    l.addBuchung(giro, gehalt, 100, QDate(1996, 2, 29));
    l.addBuchung(giro, miete, -50, QDate(1996, 2, 1));
    l.addBuchung(giro, miete, -7, QDate(1996, 3, 1));
    // A transfer from Bargeld to Omas 'Sparbuch': each half counts on its own account only.
    l.addBuchung(bargeld, miete, -10000, QDate(1997, 3, 20));
    l.addBuchung(oma, miete, 10000, QDate(1997, 3, 20));
    l.addBuchung(oma, miete, -500, QDate(1997, 3, 10));
    // Income equal to the expenses.
    l.addBuchung(oma, gehalt, 3000, QDate(1997, 4, 2));
    l.addBuchung(oma, miete, -3000, QDate(1997, 4, 29));
}

void tst_surplus::cleanupTestCase()
{
    m_ledger.reset();
}

void tst_surplus::sumsOneAccountsMonth_data()
{
    QTest::addColumn<QString>("account"); // empty: none chosen
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<qint64>("income");
    QTest::addColumn<qint64>("expenses");
    QTest::newRow("2.500,00 against 2.750,50") << "Girokonto" << 1997 << 3 << qint64(250000) << qint64(-275050);
    QTest::newRow("leap day counted") << "Girokonto" << 1996 << 2 << qint64(100) << qint64(-50);
    QTest::newRow("transfer, paying half") << "Bargeld" << 1997 << 3 << qint64(0) << qint64(-10000);
    // The sign decides, not the category: the 10000 was booked under Miete like the expenses, yet
    // is expected as income.
    QTest::newRow("transfer, receiving half; apostrophe") << "Omas 'Sparbuch'" << 1997 << 3 << qint64(10000) << qint64(-500);
    QTest::newRow("income equal to expenses") << "Omas 'Sparbuch'" << 1997 << 4 << qint64(3000) << qint64(-3000);
    QTest::newRow("a month without bookings") << "Girokonto" << 1997 << 5 << qint64(0) << qint64(0);
    // All three accounts have bookings in March 1997, so the zeros show that no account does not
    // mean all accounts.
    QTest::newRow("no account") << "" << 1997 << 3 << qint64(0) << qint64(0);
}

void tst_surplus::sumsOneAccountsMonth()
{
    QFETCH(QString, account);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(qint64, income);
    QFETCH(qint64, expenses);
    // The empty name has to become nullopt here, since value() would return 0 for an unknown key
    // and pass that on as an id.
    const std::optional<int> id = account.isEmpty() ? std::nullopt : std::optional<int>(m_accounts.value(account));
    const MonthlySurplus surplus = monthlySurplus(m_ledger->db(), id, year, month);
    QCOMPARE(surplus.income, income);
    QCOMPARE(surplus.expenses, expenses);
    // Expenses are already negative, so the rest is a plain sum: 250000 + (-275050) = -25050.
    QCOMPARE(surplus.rest(), income + expenses);
}

void tst_surplus::frozenMonthHasNoFigures_data()
{
    QTest::addColumn<bool>("withAccount");
    QTest::addColumn<int>("month"); // of 1997
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<qint64>("income");
    QTest::addColumn<qint64>("expenses");
    QTest::newRow("the month frozen up to its last day") << true << 3 << true << qint64(0) << qint64(0);
    QTest::newRow("a month before it") << true << 2 << true << qint64(0) << qint64(0);
    QTest::newRow("no account chosen, frozen month") << false << 3 << true << qint64(0) << qint64(0);
    // The bookings up to 31 March add up to 195509. If a balance of that amount counted as April
    // income, the result would be 235509 instead of 40000.
    QTest::newRow("the month after it, without the balance") << true << 4 << false << qint64(40000) << qint64(-1500);
}

void tst_surplus::frozenMonthHasNoFigures()
{
    QFETCH(bool, withAccount);
    QFETCH(int, month);
    QFETCH(bool, frozen);
    QFETCH(qint64, income);
    QFETCH(qint64, expenses);
    // A fixed clock, later than every booking below, makes the time handed to freezeBalances the
    // same on each run.
    TestLedger l(QDateTime(QDate(1997, 5, 15), QTime(12, 0)));
    const int giro = l.addKonto(QStringLiteral("Girokonto"));
    const int gehalt = l.addRubrik(QStringLiteral("Gehalt"));
    const int miete = l.addRubrik(QStringLiteral("Miete"));
    l.addBuchung(giro, gehalt, 100000, QDate(1997, 2, 3), QStringLiteral("-"), true);
    l.addBuchung(giro, gehalt, 285055, QDate(1997, 3, 1), QStringLiteral("-"), true);
    l.addBuchung(giro, miete, -189546, QDate(1997, 3, 31), QStringLiteral("-"), true);
    l.addBuchung(giro, gehalt, 40000, QDate(1997, 4, 1));
    l.addBuchung(giro, miete, -1500, QDate(1997, 4, 30));
    // March's income and expenses go into the balance booking of 31.03.1997.
    const FreezeOutcome freezing = freezeBalances(l.db(), freezeDateOf(1997, 3), l.clock().now());
    // QVERIFY leaves the function on failure, so a refused freeze is reported here and not as
    // wrong sums further down.
    QVERIFY(!freezing.refusal);
    QCOMPARE(freezing.result.accounts, 1);

    const MonthlySurplus surplus = monthlySurplus(l.db(), withAccount ? std::optional<int>(giro) : std::nullopt, 1997, month);
    // The date expected is that of the freeze, not the end of the month asked for: February also
    // reports 31 March. It is expected without an account too, which tells that row's zeros from
    // those of an open month.
    QCOMPARE(surplus.frozenUntil, frozen ? std::optional<QDate>(QDate(1997, 3, 31)) : std::nullopt);
    QCOMPARE(surplus.income, income);
    QCOMPARE(surplus.expenses, expenses);
}

QTEST_GUILESS_MAIN(tst_surplus)
#include "tst_surplus.moc"
