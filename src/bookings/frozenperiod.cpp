#include "frozenperiod.h"

#include "core/database.h"
#include "core/dates.h"

namespace zelvin {

std::optional<QDate> latestFreezeDate(const Database& db)
{
    const QVariant latest = db.value(QStringLiteral("SELECT max(Datum) FROM Buchung WHERE RubrikID = ?"), {balanceCategoryId});
    if (latest.isNull())
        return std::nullopt;
    return dateFromIso(latest.toString());
}

bool liesInFrozenPeriod(const Database& db, const QDate& date)
{
    const auto freezeDate = latestFreezeDate(db);
    return freezeDate && date < *freezeDate;
}

} // namespace zelvin
