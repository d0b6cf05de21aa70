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

// The frozen-period test, the one place it is made: a date before the freeze date lies in the
// frozen period (the booking dialogs refuse it), the freeze date itself and later dates do not;
// before any freezing nothing does.
bool liesInFrozenPeriod(const std::optional<QDate>& freezeDate, const QDate& date);
// The same test with the ledger's latest freeze date.
bool liesInFrozenPeriod(const Database& db, const QDate& date);

// Whether a period that begins on this day reaches into the frozen period: it begins on or before
// the freeze date, so the single bookings of its days up to the freeze date were replaced by the
// balance bookings. Gives that freeze date; nothing for a later period or before any freezing. A
// month is frozen when it begins on or before the freeze date.
std::optional<QDate> reachesIntoFrozenPeriod(const Database& db, const QDate& periodStart);

// The freeze date of one account: the date of its latest balance booking. An account that was
// deleted before a freezing kept its bookings and got no balance booking then, so its frozen period
// ends earlier than the ledger's, or there is none. Nothing for an account never frozen.
std::optional<QDate> accountFreezeDate(const Database& db, int account);
// The query that finds it, with its values.
RecordSource accountFreezeDateSource(int account);
// reachesIntoFrozenPeriod for one account's bookings, by its own freeze date.
std::optional<QDate> accountReachesIntoFrozenPeriod(const Database& db, int account, const QDate& periodStart);

} // namespace zelvin
