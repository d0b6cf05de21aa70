/*
 * Finds out whether old bookings are still not ticked off and words the reminder about them. The
 * query and the text each take the limit as a parameter, so a caller must pass both the same date
 * for the text to match what was found.
 */
#include "uncheckedwarning.h"

#include "core/checkmark.h"
#include "core/database.h"
#include "core/dates.h"

namespace zelvin {

QDate oldBookingsLimit(const QDate& today)
{
    return addMonths(today, -3);
}

// The comparison is strict: a booking dated on the limit itself is not yet old.
RecordSource uncheckedBookingsSource(const QDate& limit)
{
    // Served by the partial index of the bookings not ticked off.
    return {QStringLiteral("SELECT 1 FROM Buchung WHERE Buchung.Datum < ? AND %1 LIMIT 1").arg(uncheckedCondition()),
            {isoDate(limit)}};
}

bool hasUncheckedBookingsBefore(const Database& db, const QDate& limit)
{
    const RecordSource source = uncheckedBookingsSource(limit);
    // The query selects the constant 1, so only the presence of a value counts, not the value.
    return db.value(source.sql, source.values).isValid();
}

QStringList uncheckedWarningLines(const QDate& limit)
{
    return {
        QStringLiteral("Es existieren noch ungecheckte Posten, die älter als 3 Monate sind."),
        QStringLiteral("Klicken Sie auf den Button 'Buchung bearbeiten'. Löschen Sie das"),
        QStringLiteral("'Von-Datum' und wählen Sie als 'Bis-Datum' den ") + formatDate(limit)
            + QStringLiteral(" aus."),
        QStringLiteral("Kreuzen Sie außerdem 'Alle Buchungen, die noch nicht gecheckt sind'"),
        QStringLiteral("an. Im dann folgenden Dialog können Sie die Buchungen mit Ihren"),
        QStringLiteral("Kontoauszügen abgleichen und jeden Posten als 'gecheckt' markieren."),
    };
}

} // namespace zelvin
