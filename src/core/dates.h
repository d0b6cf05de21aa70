#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace zelvin {

// The open end date of a live account or category ("31.12.3999"). It is also the last date the ledger
// knows: no typed date, no offered date and no booking lies after it (stored as text, "10000-01-01"
// would sort before "2026-..." and read back as no date at all).
inline QDate openEndDate() { return QDate(3999, 12, 31); }

// The one input rule for typed dates: day, month and year separated by full stops, day and month with
// one or two digits, the year with four digits or with two read in the window 1930-2029
// ("1.3.97" is 1 March 1997). Impossible dates such as 31.02.1997 and dates after the open end
// (01.01.4000) are no dates.
std::optional<QDate> parseDate(QStringView text);

// "dd.MM.yyyy", the form in which dates are typed and shown.
QString formatDate(const QDate& date);
// The same for a stored date ("1997-03-01" gives "01.03.1997"); other text comes back unchanged.
QString formatStoredDate(QStringView iso);

// The stored forms: dates as ISO text "yyyy-MM-dd", the present moment as "yyyy-MM-dd HH:mm:ss"
// (so that an entry whose end date is today is no longer live).
QString isoDate(const QDate& date);
QDate dateFromIso(const QString& text);
QString isoMoment(const QDateTime& moment);

// Adds months, keeping the day or taking the last day of a shorter target month (31.01. + 1 = 28.02.).
// A result after the open end is no date (an invalid QDate): month arithmetic never leaves the ledger's
// calendar.
QDate addMonths(const QDate& date, int months);

// Calendar months from one date to another: 12 × difference of the years + difference of the months.
int monthsBetween(const QDate& from, const QDate& to);

// The German names of the months, "Januar" to "Dezember" (month 1 to 12).
QString germanMonthName(int month);
QStringList germanMonthNames();
// The short names where room is scarce (the chart's axis): "Jan", "Feb", "Mär", ... "Dez".
QString germanShortMonthName(int month);

QDate firstOfMonth(const QDate& date);
QDate lastOfMonth(const QDate& date);

} // namespace zelvin
