#pragma once

#include "core/money.h"
#include "core/recordsource.h"

#include <QDate>
#include <QList>

#include <optional>

namespace zelvin {

class Database;

// Which bookings the kept monthly sums (table Monatssumme, kept by the triggers of data/schema.sql)
// are read for: an account, a category, both or neither (every booking of the file, those of deleted
// accounts included).
struct SumsChoice {
    std::optional<int> account; // Konto.ID
    std::optional<int> category; // Rubrik.ID
    // Whether a transfer between own accounts (a booking with a counter-booking, or one of a standing
    // order with a partner order) counts as income or expense: for one account it is money into or
    // out of it; for all accounts together and for a category the money stays in the household.
    bool transfersCount = false;
};

// The sums of one month. Balance bookings of freezing are never income or expense, they count in
// `moved` only, as every booking does.
struct MonthSums {
    QDate month;        // its first day
    Cents income = 0;   // the positive bookings that count
    Cents expenses = 0; // the negative bookings that count (0 or less)
    Cents moved = 0;    // the sum of every booking of the month
};

// The statement of monthlySums (for its plan): per month that holds bookings ("YYYY-MM") and kind of
// booking (Art), the income, the expenses, and how many of its sums were too large to hold.
RecordSource monthlySumsStatement(const SumsChoice& choice, const QDate& from, const QDate& to);

// The months from the month of `from` to the month of `to` that hold bookings of the choice, in
// order. Reads only the kept sums, so its time grows with the months, not the bookings. Throws
// ownError(OwnError::Overflow) where a sum is beyond what the ledger can count.
QList<MonthSums> monthlySums(const Database& db, const SumsChoice& choice, const QDate& from, const QDate& to);

// The sums of one category over whole months. Balance bookings never count; transfers as the choice says.
struct CategorySums {
    int category = 0; // Rubrik.ID, 0 for bookings without one
    Cents income = 0;
    Cents expenses = 0;
};

// The statement of categorySums (for its plan): per category income, expenses, and how many of the
// sums that count were too large to hold.
RecordSource categorySumsStatement(const SumsChoice& choice, const QDate& from, const QDate& to);

// Per category the sums of the months from the month of `from` to the month of `to`, whole months
// only (the choice's category is not used). Reads only the kept sums. Throws as monthlySums does.
QList<CategorySums> categorySums(const Database& db, const SumsChoice& choice, const QDate& from, const QDate& to);

// The statement of balanceBefore (for its plan).
RecordSource balanceBeforeStatement(int account, const QDate& month);

// The account's balance before the first day of the month of `month`: the sum of all its bookings
// before it, balance bookings and transfers included. Throws as monthlySums does.
Cents balanceBefore(const Database& db, int account, const QDate& month);

// Freezing keeps the sums itself: the triggers would run once for each of millions of deleted
// bookings. Inside the freezing's transaction, pauseMonthlySums stops the triggers of Buchung from
// touching the sums and resumeMonthlySums lets them again; in between, the account's bookings up to
// `day` are deleted and sumsFrozenUpTo then drops the account's sums up to that day's month and counts
// again what is left of that month.
void pauseMonthlySums(const Database& db);
void resumeMonthlySums(const Database& db);
void sumsFrozenUpTo(const Database& db, int account, const QDate& day);

} // namespace zelvin
