#pragma once

#include "core/errors.h"
#include "core/money.h"
#include "core/recordsource.h"
#include "export/csvexport.h"

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelvin {

class Database;

// What the categories of a period are summed over: all accounts together, or one account.
struct CategoryChoice {
    std::optional<int> account; // Konto.ID, or nothing for all accounts
};

// The figures of one category in the period.
struct CategoryFigures {
    int id = 0;        // Rubrik.ID
    QString name;      // its Bezeichnung
    bool deleted = false;
    Cents income = 0;   // positive bookings that are income
    Cents expenses = 0; // negative bookings that are expenses (0 or less)
    // Its share of all expenses in tenths of a percent when its net is negative, else of all income.
    int shareTenths = 0;

    // What the budget plans to spend in the months the period touches (categories/budget.h), or
    // nothing when nothing is planned there.
    std::optional<Cents> planned;

    Cents net() const { return addAmounts(income, expenses); }
    // What was spent against the budget: expenses less income (a refund lowers it).
    Cents spent() const { return -net(); }
    // Planned less spent: below zero the category is over its budget.
    std::optional<Cents> left() const
    {
        return planned ? std::optional<Cents>(addAmounts(*planned, net())) : std::nullopt;
    }
    // "Lebensmittel", or "Altes (gelöscht)"
    QString shown() const;
};

// Every category of a period with income or expenses in it.
struct CategoryReport {
    CategoryChoice choice;
    QDate from;
    QDate to;
    // Sorted by the amount of their net, the largest first (ties in German name order).
    QList<CategoryFigures> categories;
    Cents totalIncome = 0;
    Cents totalExpenses = 0;
    // The freeze date, when the period begins on or before it: the single bookings of the days up to
    // it were replaced by the balance bookings, so the figures of that part are only what freezing
    // kept (the bookings of accounts deleted before it). For one account its own freeze date.
    std::optional<QDate> frozenUntil;
    QString currency = QStringLiteral("DM");

    // The sum of what is planned, when anything is.
    std::optional<Cents> totalPlanned;

    Cents totalNet() const { return addAmounts(totalIncome, totalExpenses); }
};

// The categories of the period from `from` to `to` (days, both included):
//  - income is the sum of a category's positive bookings, expenses the sum of its negative ones;
//  - a balance booking of freezing is never income or expense of any category;
//  - for all accounts together a transfer between own accounts (either half of a booking with a
//    counter-booking, or of a standing order with a partner order) is neither income nor expense; for
//    one account it counts with its sign, as money into or out of that account;
//  - all accounts are all bookings, those of deleted accounts included; a deleted category appears
//    with its bookings and is marked deleted (live as of `now`).
// Summed month by month (CategoryReportBuilder) at once.
CategoryReport categoryReport(const Database& db, const CategoryChoice& choice, const QDate& from, const QDate& to,
                              const QDateTime& now);

// The same with the budget beside it: each category's planned amount of the months from the month of
// `from` to that of `to`, and a category with a budget there but no bookings as a row of its own after
// the others (German name order). Balance bookings, transfers and frozen parts as above.
CategoryReport categoryReportWithBudget(const Database& db, const CategoryChoice& choice, const QDate& from,
                                        const QDate& to, const QDateTime& now);

// categoryReport made in steps, so that a long period is summed between the user's events: each step
// sums one month of the period. A whole month comes from the kept monthly sums (bookings/monthlysums.h),
// the part of a month at either end of the period from its bookings (one grouped query through
// BuchungDatum, or BuchungKontoDatum for one account); both give the same figures to the cent.
// report() then names the categories and orders them.
class CategoryReportBuilder {
public:
    CategoryReportBuilder(const Database& db, const CategoryChoice& choice, const QDate& from, const QDate& to,
                          const QDateTime& now);
    // Sums on, month by month, until the budget has run out (at least one month); true once the whole
    // period is summed. Throws zelvin::Error.
    bool sumSome(const QDeadlineTimer& budget);
    bool isComplete() const;
    int monthsSummed() const { return m_summed; }
    int months() const { return m_months; }
    // The report of the whole period once complete.
    CategoryReport report() const;

private:
    void add(int category, Cents income, Cents expenses);
    struct Sums {
        Cents income = 0;
        Cents expenses = 0;
    };
    const Database& m_db;
    CategoryChoice m_choice;
    QDate m_from, m_to;
    QDateTime m_now;
    QDate m_next; // the first day not yet summed
    int m_months = 0;
    int m_summed = 0;
    QHash<int, Sums> m_sums;
};

// Puts the budget beside the report's categories (categoryReportWithBudget).
void addBudget(const Database& db, CategoryReport& report, const QDateTime& now);

// The statement of one step: the sums per category of the days from..to, with its values (for its plan).
RecordSource categoryStatement(const CategoryChoice& choice, const QDate& from, const QDate& to);

// The longest period taken (fifty years, as the chart of the months).
inline constexpr int maxCategoryMonths = 600;

// Why a period is refused (the lines of the message), or nothing for one that is taken.
std::optional<QStringList> refuseCategoryPeriod(const QDate& from, const QDate& to);

// "12,3 %"
QString formatShare(int tenths);

} // namespace zelvin

namespace zelvin {

// The report as the table, the printed page and the export show it: the headings ("Rubrik",
// "Einnahmen (DM)", "Ausgaben (DM)", "Saldo (DM)", "Anteil"), one row per category and a last row
// "Summe" with the totals.
// With a budget in the period also "Geplant (DM)" and "Rest (DM)" (planned less spent; below zero
// the category is over its budget).
QStringList categoryHeadings(const CategoryReport& report);
QList<QStringList> categoryRows(const CategoryReport& report);
// The columns that hold amounts or shares (right-aligned): all but the first.
inline bool isCategoryAmountColumn(int column) { return column > 0; }

// The table as a CSV file takes it (exportCsv): amounts as numbers, the share in percent as a number
// ("12,30"), the row "Summe" last.
HeldList categoryList(const CategoryReport& report);

// The note under the figures: transfers for all accounts, and the frozen part (empty when neither).
QString categoryNote(const CategoryReport& report);

// "Girokonto, 01.01.1997 bis 31.05.1997"
QString categoryTitle(const QString& chosen, const CategoryReport& report);

} // namespace zelvin
