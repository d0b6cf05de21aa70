#include "entrycheck.h"

#include "bookings/frozenperiod.h"
#include "core/dates.h"
#include "core/money.h"

namespace zelvin {

std::optional<EntryRefusal> Eingabefehler(const Database& db, const BookingEntry& entry)
{
    const auto date = parseDate(entry.date);
    if (date && liesInFrozenPeriod(db, *date)) {
        return EntryRefusal{{QStringLiteral("Nach dem von Ihnen eingegebenen Datum erfolgte"),
                             QStringLiteral("bereits eine Saldenermittlung. Eine Buchung"),
                             QStringLiteral("ist unter diesem Datum daher nicht möglich.")},
                            EntryField::Date};
    }
    if (entry.account.isEmpty())
        return EntryRefusal{{QStringLiteral("Bitte wählen Sie noch ein Konto aus.")}, EntryField::Account};
    if (entry.category.isEmpty())
        return EntryRefusal{{QStringLiteral("Bitte wählen Sie noch eine Rubrik aus.")}, EntryField::Category};
    if (entry.withCounterBooking && entry.counterAccount == entry.account) {
        return EntryRefusal{{QStringLiteral("Gegenkonto kann nicht gleich Konto sein. Bitte korrigieren.")},
                            EntryField::CounterAccount};
    }
    if (entry.withCounterBooking && entry.counterAccount.isEmpty())
        return EntryRefusal{{QStringLiteral("Bitte wählen Sie noch ein Gegenkonto aus.")}, EntryField::CounterAccount};
    if (!parseAmount(entry.amount)) {
        return EntryRefusal{{QStringLiteral("Sie haben keinen korrekten Betrag eingegeben. Bitte berichtigen.")},
                            EntryField::Amount};
    }
    if (!date) {
        return EntryRefusal{{QStringLiteral("Sie haben kein korrektes Datum eingegeben. Bitte berichtigen.")},
                            EntryField::Date};
    }
    return std::nullopt;
}

} // namespace zelvin
