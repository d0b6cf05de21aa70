#pragma once

#include "bookings/balancebooking.h"
#include "core/recordsource.h"

#include <QDate>

#include <optional>

namespace zelvin {

class Database;

// The latest freeze date: the greatest date of the balance bookings (balanceBookings()); nothing
// before any freezing.
std::optional<QDate> latestFreezeDate(const Database& db);
// The query that finds it, with its values.
RecordSource freezeDateSource();

// The frozen-period test of the booking dialogs: a date before the freeze date is refused, the
// freeze date itself and later dates are accepted.
bool liesInFrozenPeriod(const Database& db, const QDate& date);

} // namespace zelvin
