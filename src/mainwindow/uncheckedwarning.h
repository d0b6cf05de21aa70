#pragma once

#include "core/recordsource.h"

#include <QDate>
#include <QStringList>

namespace zelvin {

class Database;

// Bookings not ticked off against the bank statement and dated before this day are old: three
// calendar months before today (the same day, or the last day of a shorter month).
QDate oldBookingsLimit(const QDate& today);

// Whether any booking not ticked off (isChecked()) is dated before the limit (the query stops at the
// first one).
RecordSource uncheckedBookingsSource(const QDate& limit);
bool hasUncheckedBookingsBefore(const Database& db, const QDate& limit);

// The six lines of the start-up warning; line 3 names the limit.
QStringList uncheckedWarningLines(const QDate& limit);

} // namespace zelvin
