/*
 * Converts an interval letter into months and computes dates from it: the possible last dates, the
 * occurrences of an order, and those added by an extension. Every function works on its arguments
 * alone, and the list functions return an empty list for input they can't use.
 */
#include "occurrences.h"

#include "core/dates.h"

namespace zelvin {

std::optional<int> intervalMonths(const QString& zahlweise)
{
    if (zahlweise == QLatin1String("m"))
        return 1;
    if (zahlweise == QLatin1String("v"))
        return 3;
    if (zahlweise == QLatin1String("h"))
        return 6;
    if (zahlweise == QLatin1String("j"))
        return 12;
    return std::nullopt;
}

namespace {

bool isInterval(int interval)
{
    return interval == 1 || interval == 3 || interval == 6 || interval == 12;
}

} // namespace

QList<QDate> LetztesDatum(const QDate& first, int interval)
{
    QList<QDate> dates;
    // Checking the interval first also keeps a zero out of the division below.
    if (!first.isValid() || !isInterval(interval))
        return dates;
    for (int i = 1; i <= longestSpanMonths / interval; ++i) {
        const QDate last = addMonths(first, i * interval);
        if (!last.isValid())
            break; // after the open end
        dates << last;
    }
    return dates;
}

QList<QDate> occurrenceDates(const QDate& first, const QDate& last, int interval)
{
    QList<QDate> dates;
    // An interval of 0 would never advance the loop.
    if (!first.isValid() || !last.isValid() || interval < 1)
        return dates;
    const int months = monthsBetween(first, last);
    for (int i = 0; i <= months; i += interval) {
        const QDate date = addMonths(first, i);
        if (!date.isValid())
            break; // after the open end
        dates << date;
    }
    return dates;
}

QList<QDate> extensionDates(const QDate& oldLast, const QDate& newLast, int interval)
{
    QList<QDate> dates;
    if (!oldLast.isValid() || !newLast.isValid() || interval < 1)
        return dates;
    const int months = monthsBetween(oldLast, newLast);
    const QDate start = addMonths(oldLast, interval);
    // Only whole intervals count: with 7 months between the dates and interval 3, i runs 0 and 3,
    // giving oldLast plus 3 and plus 6 months.
    for (int i = 0; i <= months - interval; i += interval) {
        const QDate date = addMonths(start, i);
        if (!date.isValid())
            break; // after the open end
        dates << date;
    }
    return dates;
}

} // namespace zelvin
