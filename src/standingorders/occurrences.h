#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace zelvin {

// The interval of a Zahlweise in months: "m" 1, "v" 3, "h" 6, "j" 12; nothing for any other text.
std::optional<int> intervalMonths(const QString& zahlweise);

// A standing order spans at most this many months.
inline constexpr int longestSpanMonths = 60;

// LetztesDatum: the last dates a standing order from first may end on, first + i × interval months for
// i = 1 .. 60 / interval (60, 20, 10 or 5 dates), each computed from first so that a day cut at the
// end of a short month is not carried on (31.01. gives 28.02., 31.03., 30.04., ...). None after the
// open end 31.12.3999 (a first date of 01.12.3999 offers nothing monthly). Empty for an invalid first
// date or an interval that is not 1, 3, 6 or 12.
QList<QDate> LetztesDatum(const QDate& first, int interval);

// The occurrences of a standing order: first + i months for i = 0, interval, ... as long as i does not
// exceed the calendar months from first to last (so a last date from LetztesDatum is the last one).
QList<QDate> occurrenceDates(const QDate& first, const QDate& last, int interval);

// The occurrences an extension writes: S + i months with S = oldLast + interval months, for
// i = 0, interval, ... as long as i <= N - interval, N the calendar months from oldLast to newLast.
// Computed from S, so a day cut at a month's end stays cut (28.02. gives 28.03., 28.04.). Empty when
// newLast is not at least one interval after oldLast.
QList<QDate> extensionDates(const QDate& oldLast, const QDate& newLast, int interval);

} // namespace zelvin
