#pragma once

#include <QDate>

#include <optional>

namespace zelvin {

class Database;

// The balance bookings that freezing writes (category 15, no standing order) mark the frozen period.
inline constexpr int balanceCategoryId = 15;

// The latest freeze date: the greatest date of the balance bookings that freezing wrote (category 15
// with an empty DauerbuchungID); nothing before any freezing.
std::optional<QDate> latestFreezeDate(const Database& db);

// The frozen-period test of the booking dialogs: a date before the freeze date is refused, the
// freeze date itself and later dates are accepted.
bool liesInFrozenPeriod(const Database& db, const QDate& date);

} // namespace zelvin
