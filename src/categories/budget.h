#pragma once

#include "core/errors.h"
#include "core/money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace zelvin {

class Database;

// The budget: per category and month the amount the user plans to spend there (whole cents, zero or
// more; table Budget, one row per category and month with something planned). Actual spending of a
// category is what it lost in the month: its expenses less its income (categoryfigures), so a refund
// lowers it. A category deleted after its budget was set keeps its rows.
struct BudgetRow {
    int category = 0; // Rubrik.ID
    QString name;
    bool deleted = false;
    std::array<Cents, 12> months{}; // January to December

    Cents year() const;
    // Whether the months differ (else one figure stands for every month).
    bool varies() const;
    // "Lebensmittel", or "Omas Geschenke (gelöscht)"
    QString shown() const;
};

// The budget of a year: every live category in German name order with its twelve planned amounts
// (0 where nothing is planned), then the deleted ones that have planned amounts in that year, marked.
// The balance category is not planned.
QList<BudgetRow> budgetOfYear(const Database& db, int year, const QDateTime& now);

// Stores the rows' amounts for the year, all in one transaction: a month of 0 has nothing planned
// (its row goes), every other month gets its amount. Categories not among rows keep what they had.
void storeBudget(const Database& db, int year, const QList<BudgetRow>& rows);

// Copies the budget of the year before into the year, in one transaction: the year's planned amounts
// are replaced by those of the same months a year earlier. Gives the months copied (0: nothing was
// planned the year before, and the year is left as it was).
int copyBudgetFromPreviousYear(const Database& db, int year);

// The sum of the planned amounts per category (Rubrik.ID) over the months from the month of `from`
// to the month of `to`. A category with nothing planned there has no entry.
QHash<int, Cents> plannedPerCategory(const Database& db, const QDate& from, const QDate& to);

// The planned amount of each month from firstMonth on (count months): of one category, or of all.
QList<Cents> plannedPerMonth(const Database& db, std::optional<int> category, const QDate& firstMonth, int count);

// A typed planned amount, as the booking dialog takes amounts ("250", "12,5"; empty is 0): cents, or
// nothing for a text that is no amount.
std::optional<Cents> parsePlannedAmount(const QString& text);
// The amount as the budget's fields show it: "" for 0, else "1250,5".
QString plannedAmountText(Cents amount);

// The largest amount a month takes (a year's twelve then still add up exactly).
inline constexpr Cents maxPlannedAmount = Cents(100000000000); // 1.000.000.000,00

} // namespace zelvin
