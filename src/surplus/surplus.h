#pragma once

#include "core/money.h"

#include <QDate>

#include <optional>

namespace zelvin {

class Database;

// What is left of one account in one month: the income (positive), the expenses (negative or 0)
// and their sum.
struct MonthlySurplus {
    Cents income = 0;
    Cents expenses = 0;
    // Set to the freeze date when the month is frozen: its bookings were replaced by the balance
    // bookings, so its income and expenses are gone (income and expenses stay 0 and mean nothing).
    std::optional<QDate> frozenUntil;
    Cents rest() const { return income + expenses; }
};

// The bookings of the account with this ID dated from the first to the last day of the month (both
// included), summed exactly in whole cents. No account gives 0 for all three. A frozen month (one
// that begins on or before the freeze date) is not summed: the balance booking on the freeze date
// is no income or expense of that month, and the bookings it replaced are gone.
MonthlySurplus monthlySurplus(const Database& db, std::optional<int> account, int year, int month);

} // namespace zelvin
