#include "frozenperiod.h"

#include "core/database.h"
#include "core/dates.h"

namespace zelvin {

namespace {

// A period reaches into the frozen period when it begins on or before the freeze date: the day
// before it lies in the frozen period.
std::optional<QDate> periodReachesInto(const std::optional<QDate>& freezeDate, const QDate& periodStart)
{
    if (liesInFrozenPeriod(freezeDate, periodStart.addDays(-1)))
        return freezeDate;
    return std::nullopt;
}

} // namespace

RecordSource freezeDateSource()
{
    // Only the balance bookings that freezing wrote: a booking by hand or by a standing order under
    // "Saldo" does not freeze anything. The index (RubrikID, Datum, Betrag) walks category 15 back
    // from its latest date.
    const ResultPart balance = balanceBookings();
    return {QStringLiteral("SELECT max(Buchung.Datum) FROM Buchung WHERE ") + balance.condition, balance.values};
}

std::optional<QDate> latestFreezeDate(const Database& db)
{
    const RecordSource source = freezeDateSource();
    const QVariant latest = db.value(source.sql, source.values);
    if (latest.isNull())
        return std::nullopt;
    return dateFromIso(latest.toString());
}

bool liesInFrozenPeriod(const std::optional<QDate>& freezeDate, const QDate& date)
{
    return freezeDate && date < *freezeDate;
}

bool liesInFrozenPeriod(const Database& db, const QDate& date)
{
    return liesInFrozenPeriod(latestFreezeDate(db), date);
}

std::optional<QDate> reachesIntoFrozenPeriod(const Database& db, const QDate& periodStart)
{
    return periodReachesInto(latestFreezeDate(db), periodStart);
}

RecordSource accountFreezeDateSource(int account)
{
    // Walked back over the few balance bookings through (RubrikID, Datum, Betrag): the account's own
    // index would step over every booking it has after its freeze date.
    const ResultPart balance = balanceBookings();
    return {QStringLiteral("SELECT max(Buchung.Datum) FROM Buchung WHERE +Buchung.KontoID = ? AND ") + balance.condition,
            QVariantList{account} + balance.values};
}

std::optional<QDate> accountFreezeDate(const Database& db, int account)
{
    const RecordSource source = accountFreezeDateSource(account);
    const QVariant latest = db.value(source.sql, source.values);
    if (latest.isNull())
        return std::nullopt;
    return dateFromIso(latest.toString());
}

std::optional<QDate> accountReachesIntoFrozenPeriod(const Database& db, int account, const QDate& periodStart)
{
    return periodReachesInto(accountFreezeDate(db, account), periodStart);
}

} // namespace zelvin
