/*
 * Tests the yearly budget per category: storing it, reading it back, copying it from the year
 * before, summing it over a period and parsing typed amounts. Each test works on a new ledger with
 * three categories made by init(). Budgets are written through storeBudget() with rows built by
 * row(), and stored() reads the table directly, so a test sees which rows exist and not only what
 * budgetOfYear() makes of them.
 */
#include "categories/budget.h"
#include "core/errors.h"
#include "testledger.h"

#include <QSqlQuery>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// Fills the months from January on, in the order given. Months left out keep the value of a new
// BudgetRow, which the tests count on being 0: {1000, 0, 0, 1000} plans January and April only. At
// most twelve amounts may be passed, since the index is not checked here.
BudgetRow row(int category, std::initializer_list<Cents> months)
{
    BudgetRow r;
    r.category = category;
    int i = 0;
    for (Cents m : months)
        r.months[size_t(i++)] = m;
    return r;
}

// Gives one line per row as "category month amount". Sorting by RubrikID makes the expected lists
// depend on ids growing in the order in which init() adds the categories; months such as 1997-01
// sort by date as text.
QStringList stored(TestLedger& l)
{
    QStringList rows;
    QSqlQuery q = l.db().run(QStringLiteral("SELECT RubrikID, Monat, Betrag FROM Budget ORDER BY RubrikID, Monat"));
    while (q.next())
        rows << QStringLiteral("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toLongLong());
    return rows;
}

} // namespace

class tst_budget : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void storedAndReadBackWithDeletedCategoriesMarked();
    void copiedFromThePreviousYear();
    void plannedAcrossAYearBoundary();
    void failedStoreLeavesTheBudgetAsItWas();
    void typedAmounts_data();
    void typedAmounts();

private:
    std::unique_ptr<TestLedger> m_ledger;
    int m_essen = 0, m_miete = 0, m_alt = 0;
};

void tst_budget::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_essen = m_ledger->addRubrik(QStringLiteral("Lebensmittel"));
    m_miete = m_ledger->addRubrik(QStringLiteral("Miete"));
    m_alt = m_ledger->addRubrik(QStringLiteral("Zeitschriften"));
}

void tst_budget::cleanup()
{
    m_ledger.reset();
}

void tst_budget::storedAndReadBackWithDeletedCategoriesMarked()
{
    TestLedger& l = *m_ledger;
    storeBudget(l.db(), 1997, {row(m_essen, {40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 40000, 60000}),
                               row(m_alt, {1000, 0, 0, 1000})});
    // Twelve rows for m_essen and two for m_alt: its two zero months, and those not given, get no
    // row.
    QCOMPARE(stored(l).size(), 14);
    // The category is deleted after its budget was set: it keeps its rows and is shown deleted, last.
    l.db().run(QStringLiteral("UPDATE Rubrik SET bis = '1997-03-01' WHERE ID = ?"), {m_alt});
    const QList<BudgetRow> rows = budgetOfYear(l.db(), 1997, l.clock().now());
    QStringList shown;
    for (const BudgetRow& r : rows)
        shown << QStringLiteral("%1 %2 %3 %4").arg(r.shown()).arg(r.months[0]).arg(r.year()).arg(r.varies());
    // The columns are name, January, sum of the year and whether the months differ. Lebensmittel
    // gives 11 * 40000 + 60000 = 500000 and varies because of December; Miete is listed although
    // nothing is planned for it.
    QCOMPARE(shown, (QStringList{"Lebensmittel 40000 500000 1", "Miete 0 0 0", "Zeitschriften (gelöscht) 1000 2000 1"}));
    // Another year has nothing planned; the deleted category is not offered there.
    QCOMPARE(budgetOfYear(l.db(), 1998, l.clock().now()).size(), 2);

    // Stored again: a month of 0 loses its row; categories not among the rows keep theirs.
    storeBudget(l.db(), 1997, {row(m_essen, {40000})});
    QCOMPARE(stored(l), (QStringList{QStringLiteral("%1 1997-01 40000").arg(m_essen), QStringLiteral("%1 1997-01 1000").arg(m_alt),
                                     QStringLiteral("%1 1997-04 1000").arg(m_alt)}));
}

void tst_budget::copiedFromThePreviousYear()
{
    TestLedger& l = *m_ledger;
    storeBudget(l.db(), 1996, {row(m_essen, {30000, 30000}), row(m_miete, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 120000})});
    storeBudget(l.db(), 1997, {row(m_miete, {99})}); // replaced by the copy
    // The result counts the rows copied: January and February of m_essen and December of m_miete.
    // The 99 planned for January 1997 must be gone afterwards, not merged with the copy.
    QCOMPARE(copyBudgetFromPreviousYear(l.db(), 1997), 3);
    QCOMPARE(stored(l), (QStringList{QStringLiteral("%1 1996-01 30000").arg(m_essen), QStringLiteral("%1 1996-02 30000").arg(m_essen),
                                     QStringLiteral("%1 1997-01 30000").arg(m_essen), QStringLiteral("%1 1997-02 30000").arg(m_essen),
                                     QStringLiteral("%1 1996-12 120000").arg(m_miete), QStringLiteral("%1 1997-12 120000").arg(m_miete)}));
    // Nothing planned the year before: the year stays as it is.
    QCOMPARE(copyBudgetFromPreviousYear(l.db(), 1996), 0);
    // Still three rows for each year. An empty 1995 must not clear 1996, although a copy otherwise
    // replaces the whole year.
    QCOMPARE(stored(l).size(), 6);
}

void tst_budget::plannedAcrossAYearBoundary()
{
    TestLedger& l = *m_ledger;
    storeBudget(l.db(), 1996, {row(m_essen, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 35000, 50000})});
    storeBudget(l.db(), 1997, {row(m_essen, {40000, 40000, 40000}), row(m_miete, {120000, 120000})});
    // November 1996 to February 1997, whatever the days of the period.
    const QHash<int, Cents> planned = plannedPerCategory(l.db(), QDate(1996, 11, 15), QDate(1997, 2, 3));
    // Both end months count in full: 35000 + 50000 + 40000 + 40000 = 165000. March 1997 lies
    // outside and adds nothing.
    QCOMPARE(planned.value(m_essen), 165000);
    QCOMPARE(planned.value(m_miete), 240000);
    // A category without a budget in the period is absent from the hash, not present with 0.
    QVERIFY(!planned.contains(m_alt));
    QCOMPARE(plannedPerMonth(l.db(), m_essen, QDate(1996, 11, 1), 5), (QList<Cents>{35000, 50000, 40000, 40000, 40000}));
    // Without a category the months are summed over all of them: December has 50000 from m_essen
    // alone, January 40000 + 120000 = 160000.
    QCOMPARE(plannedPerMonth(l.db(), std::nullopt, QDate(1996, 12, 1), 3), (QList<Cents>{50000, 160000, 160000}));
}

// A failure in the middle (a trigger that refuses the third month) leaves the budget as it was.
void tst_budget::failedStoreLeavesTheBudgetAsItWas()
{
    TestLedger& l = *m_ledger;
    storeBudget(l.db(), 1997, {row(m_essen, {100})});
    const QStringList before = stored(l);
    // RAISE(ABORT) undoes only the statement that failed, so taking back what was written before
    // it is up to storeBudget(). A partial store would show, for example, as 200 instead of 100
    // for January.
    l.db().run(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Budget WHEN NEW.Monat = '1997-03' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QVERIFY_THROWS_EXCEPTION(Error, storeBudget(l.db(), 1997, {row(m_essen, {200, 200, 200}), row(m_miete, {5})}));
    QCOMPARE(stored(l), before);
}

void tst_budget::typedAmounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("cents"); // -1: refused
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("whole") << "250" << qint64(25000);
    QTest::newRow("comma") << "12,5" << qint64(1250);
    // Further decimals are dropped, not rounded: rounding would give 1235.
    QTest::newRow("cut to cents") << "12,349" << qint64(1234);
    // Refused outright, so that 1.250 is read neither as 1250 nor as 1,25.
    QTest::newRow("thousands point") << "1.250" << qint64(-1);
    QTest::newRow("sign") << "-5" << qint64(-1);
    QTest::newRow("letters") << "zehn" << qint64(-1);
    // The limit itself is accepted and one cent more is refused. In cents it no longer fits into
    // 32 bits.
    QTest::newRow("largest") << "1000000000" << qint64(100000000000);
    QTest::newRow("too large") << "1000000000,01" << qint64(-1);
}

void tst_budget::typedAmounts()
{
    QFETCH(QString, text);
    QFETCH(qint64, cents);
    const std::optional<Cents> parsed = parsePlannedAmount(text);
    // A refused text yields an empty optional, shown here as -1. That cannot be mistaken for an
    // amount, because a typed minus sign is refused too.
    QCOMPARE(parsed ? *parsed : -1, cents);
}

QTEST_GUILESS_MAIN(tst_budget)
#include "tst_budget.moc"
