#pragma once

#include "core/recordsource.h"

namespace zelvin {

// The category of the balance bookings ("Saldo"); the delivered ledger holds it with this ID.
inline constexpr int balanceCategoryId = 15;

// What a balance booking is, in one place: a booking under category 15 whose DauerbuchungID is empty,
// as freezing writes it. The posting routine writes 0 or the standing order's ID there, so a booking
// by hand or by a standing order under "Saldo" is an ordinary booking: it is searched, ticked off,
// corrected and deleted like any other, and it freezes nothing.
ResultPart balanceBookings();

// Every booking but the balance bookings (the rows the search may list).
ResultPart allButBalanceBookings();

} // namespace zelvin
