#include "frozenperiod.h"

#include "core/database.h"
#include "core/dates.h"

namespace zelvin {

std::optional<QDate> latestFreezeDate(const Database& db)
{
    // Only the balance bookings that freezing wrote: a booking by hand or by a standing order under
    // "Saldo" (DauerbuchungID 0 or the standing order's ID) does not freeze anything.
    const QVariant latest = db.value(
        QStringLiteral("SELECT max(Datum) FROM Buchung WHERE RubrikID = ? AND DauerbuchungID IS NULL"), {balanceCategoryId});
    if (latest.isNull())
        return std::nullopt;
    return dateFromIso(latest.toString());
}

bool liesInFrozenPeriod(const Database& db, const QDate& date)
{
    const auto freezeDate = latestFreezeDate(db);
    return freezeDate && date < *freezeDate;
}

std::optional<QDate> reachesIntoFrozenPeriod(const Database& db, const QDate& periodStart)
{
    const auto freezeDate = latestFreezeDate(db);
    if (freezeDate && periodStart <= *freezeDate)
        return freezeDate;
    return std::nullopt;
}

} // namespace zelvin
