#pragma once

#include "bookings/entrycheck.h"
#include "core/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace zelvin {

class Database;

// One booking to write, and whether its counter-booking on another own account goes with it.
struct Posting {
    Cents amount = 0;         // signed: an expense is negative
    int account = 0;          // Konto.ID of the booking
    int counterAccount = 0;   // Konto.ID of the counter-booking; ignored without one
    int category = 0;         // Rubrik.ID of both rows
    QDate date;
    QString remark;
    int standingOrder = 0;    // 0 for a booking by hand, else the Dauerbuchung.ID that generates it
    bool withCounterBooking = false;
};

// The posting routine, the one writer of ordinary bookings. Appends the booking and, when asked, its
// counter-booking with the negated amount and the same category, date, remark and standing order;
// the two rows hold each other's ID in GegenbuchungID (the booking the lower one), a booking without
// counter-booking holds 0. gecheckt stays empty. Both rows are written or none (throws
// zelvin::Error then). Returns the booking's ID.
qint64 postBooking(const Database& db, const Posting& posting);

// The booking of a dialog whose entry was checked before: the checks that another ledger on the same
// file can undo in the meantime (it froze the month, deleted the account or the category) are made
// again under the write lock, in the same transaction as the write. When one fails nothing is written
// and the refusal says why; otherwise the booking is written as postBooking writes it.
std::optional<EntryRefusal> postIfStillAllowed(const Database& db, const Posting& posting, const QDateTime& now);

// The checks of postIfStillAllowed alone, for a command that writes several bookings in one
// transaction it already holds (a standing order's set-up or extension).
std::optional<EntryRefusal> stillAllowed(const Database& db, const Posting& posting, const QDateTime& now);

} // namespace zelvin
