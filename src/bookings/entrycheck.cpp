/*
 * Checks a booking entry field by field and returns the first refusal, with its message and the
 * field to focus.
 */
#include "entrycheck.h"

#include "bookings/frozenperiod.h"
#include "core/dates.h"
#include "core/money.h"
#include "core/texts.h"

namespace zelvin {

std::optional<EntryRefusal> Eingabefehler(const Database& db, const BookingEntry& entry)
{
    const auto date = parseDate(entry.date);
    // The date is parsed first, but only a valid one can be tested against the frozen period. An
    // unreadable date is reported last.
    if (date && liesInFrozenPeriod(db, *date)) {
        return EntryRefusal{texts::frozenPeriod(), EntryField::Date};
    }
    if (entry.account.isEmpty())
        return EntryRefusal{{texts::chooseAccount()}, EntryField::Account};
    if (entry.category.isEmpty())
        return EntryRefusal{{texts::chooseCategory()}, EntryField::Category};
    // The account is known to be filled here, so an empty counter-account never matches it and
    // reaches the next check.
    if (entry.withCounterBooking && entry.counterAccount == entry.account) {
        return EntryRefusal{{QStringLiteral("Gegenkonto kann nicht gleich Konto sein. Bitte korrigieren.")},
                            EntryField::CounterAccount};
    }
    if (entry.withCounterBooking && entry.counterAccount.isEmpty())
        return EntryRefusal{{QStringLiteral("Bitte wählen Sie noch ein Gegenkonto aus.")}, EntryField::CounterAccount};
    if (!parseAmount(entry.amount))
        return EntryRefusal{{texts::wrongAmount()}, EntryField::Amount};
    if (!date)
        return EntryRefusal{{texts::wrongDate()}, EntryField::Date};
    return std::nullopt;
}

} // namespace zelvin
