/*
 * Sums one account's bookings of a month in SQL, income and expenses apart, after a frozen month
 * and a missing account have been answered without a query.
 */
#include "surplus.h"

#include "core/database.h"
#include "core/dates.h"
#include "bookings/frozenperiod.h"

namespace zelvin {

MonthlySurplus monthlySurplus(const Database& db, std::optional<int> account, int year, int month)
{
    const QDate first(year, month, 1);
    // Asked before the account is looked at, so a frozen month is reported even without one.
    if (const auto frozen = reachesIntoFrozenPeriod(db, first))
        return {0, 0, frozen};
    if (!account)
        return {};
    // One pass over the account's month in the index (KontoID, Datum, Betrag).
    QSqlQuery query = db.run(QStringLiteral("SELECT coalesce(sum(CASE WHEN Betrag > 0 THEN Betrag END), 0),"
                                            " coalesce(sum(CASE WHEN Betrag < 0 THEN Betrag END), 0)"
                                            " FROM Buchung WHERE KontoID = ? AND Datum >= ? AND Datum <= ?"),
                             {*account, isoDate(first), isoDate(lastOfMonth(first))});
    // A sum without GROUP BY gives one row even for no bookings; coalesce makes its NULLs 0.
    query.next();
    return {query.value(0).toLongLong(), query.value(1).toLongLong(), std::nullopt};
}

} // namespace zelvin
