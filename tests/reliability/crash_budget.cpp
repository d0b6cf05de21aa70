// The budget in the crash harness: storing a year's budget of 200 categories × 12 months, or copying
// it from the year before, is one transaction. After a kill at any moment each year holds either
// nothing or all 2400 planned amounts, and all of one command: the same amount everywhere.

#include "crashharness.h"

#include "categories/budget.h"
#include "core/database.h"

#include <QSqlQuery>

namespace zelvin::test::crash {

namespace {

constexpr int categories = 200;
const QDateTime budgetNow(QDate(1997, 5, 31), QTime(12, 0));

void prepare(Database& db)
{
    Transaction transaction(db);
    for (int i = 1; i <= categories; ++i)
        db.insert(QStringLiteral("INSERT INTO Rubrik (Bezeichnung, Bemerkung, von, bis) VALUES (?, '-', '1996-01-01', '3999-12-31')"),
                  {QStringLiteral("Rubrik %1").arg(i)});
    transaction.commit();
}

// Stores one amount for every category and month of a year, or copies the year before.
void run(Database& db, QRandomGenerator& random)
{
    const int year = 1996 + random.bounded(3);
    if (random.bounded(3) == 0) {
        copyBudgetFromPreviousYear(db, year);
        return;
    }
    QList<BudgetRow> rows = budgetOfYear(db, year, budgetNow);
    const Cents amount = random.bounded(1, 100000);
    for (BudgetRow& row : rows)
        row.months.fill(amount);
    storeBudget(db, year, rows);
}

QStringList invariant(Database& db)
{
    QStringList broken;
    QSqlQuery years = db.run(QStringLiteral("SELECT substr(Monat, 1, 4), count(*), count(DISTINCT Betrag) FROM Budget"
                                            " GROUP BY substr(Monat, 1, 4)"));
    while (years.next()) {
        const int rows = years.value(1).toInt();
        if (rows != categories * 12)
            broken << QStringLiteral("%1 holds %2 planned amounts, not none or %3").arg(years.value(0).toString()).arg(rows).arg(categories * 12);
        if (years.value(2).toInt() != 1)
            broken << QStringLiteral("%1 holds the amounts of %2 commands").arg(years.value(0).toString()).arg(years.value(2).toInt());
    }
    return broken;
}

} // namespace

static const Registration budget({QStringLiteral("budget"), prepare, run, invariant, 50, std::chrono::milliseconds(60)});

} // namespace zelvin::test::crash
