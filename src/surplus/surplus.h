#pragma once

#include "core/money.h"

#include <optional>

namespace zelvin {

class Database;

// What is left of one account in one month: the income (positive), the expenses (negative or 0)
// and their sum.
struct MonthlySurplus {
    Cents income = 0;
    Cents expenses = 0;
    Cents rest() const { return income + expenses; }
};

// The bookings of the account with this ID dated from the first to the last day of the month (both
// included), summed exactly in whole cents. No account gives 0 for all three.
MonthlySurplus monthlySurplus(const Database& db, std::optional<int> account, int year, int month);

} // namespace zelvin
