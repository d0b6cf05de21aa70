/*
 * Answers two questions about earlier remarks with SQL over the newest bookings: which remarks
 * begin with a typed text, and what the last booking with a given remark held. Both queries wrap
 * the same inner statement, so for the same walk they look at the same rows. The limit applies
 * inside it, before the outer filters, so bookings that are filtered out still use up the walk.
 */
#include "remarkcompletion.h"

#include "bookings/balancebooking.h"
#include "core/database.h"
#include "core/names.h"
#include "search/remarktext.h"

#include <QSqlQuery>

namespace zelvin {

namespace {

// The newest bookings, walked backwards through the index BuchungDatum (which ends in the ID), so
// that no sort is needed and the walk stops after walk rows.
QString newestBookings()
{
    // INDEXED BY makes SQLite refuse the statement when it cannot use that index, so renaming or
    // dropping BuchungDatum makes both lookups fail rather than slow down.
    return QStringLiteral("SELECT ID, KontoID, RubrikID, Betrag, Datum, Bemerkung, GegenbuchungID "
                          "FROM Buchung INDEXED BY BuchungDatum ORDER BY Datum DESC, ID DESC LIMIT ?");
}

// The name of a live entry; empty when the entry is deleted or missing.
QString liveName(const Database& db, MasterTable table, const QVariant& id, const QDateTime& now)
{
    if (id.isNull() || !isLive(db, table, id.toInt(), now))
        return {};
    return db.value(QStringLiteral("SELECT Bezeichnung FROM %1 WHERE ID = ?").arg(tableName(table)), {id}).toString();
}

} // namespace

QStringList usedRemarks(const Database& db, const QString& typed, int walk, int offers)
{
    if (typed.isEmpty())
        return {};
    // The inner LIMIT comes first in the finished text, so walk must be the first value. IS NOT,
    // unlike <>, also keeps bookings whose RubrikID is null.
    QSqlQuery q = db.run(QStringLiteral("SELECT Bemerkung FROM (%1) WHERE Bemerkung GLOB ? AND Bemerkung <> '-' "
                                        "AND RubrikID IS NOT ? GROUP BY Bemerkung "
                                        "ORDER BY max(Datum) DESC, max(ID) DESC LIMIT ?")
                             .arg(newestBookings()),
                         {walk, caseFreeGlob(typed) + u'*', balanceCategoryId, offers});
    QStringList remarks;
    while (q.next())
        remarks << q.value(0).toString();
    return remarks;
}

std::optional<RemarkBooking> lastBookingWithRemark(const Database& db, const QString& remark, const QDateTime& now, int walk)
{
    // Of bookings 7 and 8 that point at each other only 7 passes, since 7 < 8. A GegenbuchungID of
    // null or 0 both count as no counter-booking.
    QSqlQuery q = db.run(QStringLiteral("SELECT b.KontoID, b.RubrikID, b.Betrag, b.GegenbuchungID, g.KontoID FROM (%1) AS b "
                                        "LEFT JOIN Buchung AS g ON g.ID = b.GegenbuchungID AND b.GegenbuchungID > 0 "
                                        "WHERE b.Bemerkung = ? AND b.RubrikID IS NOT ? "
                                        "AND (ifnull(b.GegenbuchungID, 0) = 0 OR b.ID < b.GegenbuchungID) "
                                        "ORDER BY b.Datum DESC, b.ID DESC LIMIT 1")
                             .arg(newestBookings()),
                         {walk, remark, balanceCategoryId});
    if (!q.next())
        return std::nullopt;
    RemarkBooking found;
    found.account = liveName(db, MasterTable::Konto, q.value(0), now);
    found.category = liveName(db, MasterTable::Rubrik, q.value(1), now);
    found.amount = q.value(2).toLongLong();
    found.withCounterBooking = q.value(3).toLongLong() > 0;
    // When the join found no counter-booking row, g.KontoID is null and the name stays empty,
    // while withCounterBooking is still true.
    if (found.withCounterBooking)
        found.counterAccount = liveName(db, MasterTable::Konto, q.value(4), now);
    return found;
}

} // namespace zelvin
