#pragma once

#include "core/money.h"
#include "core/names.h"
#include "core/recordsource.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelvin {

class Database;

// What the chart of the months is drawn for.
struct HistoryChoice {
    enum class Kind { AllAccounts, Account, Category };
    Kind kind = Kind::AllAccounts;
    int id = 0; // Konto.ID or Rubrik.ID; unused for all accounts
};

// The figures of one month.
struct MonthFigures {
    QDate month;        // its first day
    Cents income = 0;   // positive bookings
    Cents expenses = 0; // negative bookings (0 or less)
    // Frozen: the month begins on or before the freeze date that holds for the choice, so bookings of
    // it were replaced by the balance bookings. Income and expenses are still what the file holds for
    // the month: for all accounts and a category the bookings of accounts that were deleted before
    // the freezing (it kept them); they are not the month's whole figures and count in no sum.
    bool frozen = false;
    // The account's balance at the month's end: for an account only, and only where it is known (not
    // in the frozen months before the month of the freeze date).
    std::optional<Cents> balance;
    // The budget (categories/budget.h), for all accounts and a category when anything is planned in
    // the period: what was planned to spend in the month (0 where nothing), and what is left of it
    // (planned less spent: for a category its expenses less its income, for all accounts their
    // expenses; below zero the month is over its budget). No rest is known for a frozen month.
    std::optional<Cents> planned;
    std::optional<Cents> budgetLeft;
    // Whether the file still holds income or expenses for the month.
    bool holdsFigures() const { return income != 0 || expenses != 0; }

    Cents left() const { return income + expenses; }
};

// The months of a period, the first to the last, every month once (also one without bookings).
struct MonthlyHistory {
    HistoryChoice choice;
    QList<MonthFigures> months;
    // The freeze date that holds for the choice, when the period reaches into its frozen period: for an
    // account its own (accountFreezeDate), for all accounts and a category the ledger's.
    std::optional<QDate> frozenUntil;
    QString currency = QStringLiteral("DM"); // the ledger's currency, as the chart names it ("DM", "EUR")
    QString convertedNote; // convertedFromDmNote of the period's first month (euro/changeover.h)

    // Sums of the months that are not frozen.
    Cents totalIncome() const;
    Cents totalExpenses() const;
    // Whether the period has a budget (every month then has planned), and its sums over the months
    // that are not frozen (the year to date, for a year up to this month).
    bool hasBudget() const { return !months.isEmpty() && months.first().planned.has_value(); }
    Cents totalPlanned() const;
    Cents totalBudgetLeft() const;
};

// A booking that is neither income nor expense, as a term on Buchung: a balance booking of freezing
// and, for all accounts together and for a category, either half of a transfer between own accounts
// (for one account a transfer is money into or out of it). The chart and the categories of a period
// (categories/categoryfigures) count by it.
ResultPart notIncomeOrExpense(HistoryChoice::Kind kind);

// The longest period the chart takes (fifty years).
inline constexpr int maxHistoryMonths = 600;

// The monthly figures of the choice from the month of `from` to the month of `to` (both included):
//  - income is the sum of the positive bookings of the month, expenses the sum of the negative ones;
//    balance bookings of freezing are neither;
//  - for all accounts together and for a category, a transfer between two own accounts (a booking
//    with a counter-booking, or one of a standing order with a partner order) is neither income nor
//    expense: the money stays in the household. For one account it counts with its sign, as money in
//    or out of that account (as the monthly surplus counts it);
//  - all accounts together are all bookings, those of deleted accounts included;
//  - a month is frozen as MonthFigures says, and its figures are those the file holds;
//  - for an account, the balance at each month end: the balance before the period plus the running
//    sum of every booking (transfers and balance bookings included).
// One grouped query over the period (through BuchungDatum, BuchungKontoDatum or BuchungRubrikDatum),
// for an account one sum of the bookings before it, and the freeze date. Every figure the chart, its
// table and its printed page show comes from here.
MonthlyHistory monthlyHistory(const Database& db, const HistoryChoice& choice, const QDate& from, const QDate& to);

// The statements monthlyHistory runs for a choice and a period, with their values (for their plans).
QList<RecordSource> historyStatements(const HistoryChoice& choice, const QDate& from, const QDate& to);

// The default period: the last twelve complete months before today's month.
struct MonthPeriod {
    QDate from; // first day of the first month
    QDate to;   // first day of the last month
};
MonthPeriod defaultHistoryPeriod(const QDate& today);

// A typed month "MM.yyyy" (or "M.yy", the year as in typed dates): the first day of that month.
std::optional<QDate> parseMonth(QStringView text);
// "03.1997"
QString formatMonth(const QDate& month);
// "März 1997"
QString monthName(const QDate& month);
// "März 1997: -1.895,46 DM", the text shown where the pointer rests on a bar.
QString monthAmountText(const QDate& month, Cents amount, const QString& currency);

// Why a period is refused (the lines of the message), or nothing for a period the chart takes.
std::optional<QStringList> refuseHistoryPeriod(const QDate& from, const QDate& to);
QStringList wrongMonthText();

// One entry of the account or category list: live entries first in German name order, then the
// deleted ones, marked as such, so that their months can be looked at too.
struct HistoryEntry {
    int id = 0;
    QString shown; // "Sparbuch", or "Sparbuch (gelöscht)"
    bool live = true;
};
QList<HistoryEntry> historyEntries(const Database& db, MasterTable table, const QDateTime& now);

} // namespace zelvin
