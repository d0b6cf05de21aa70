#pragma once

#include "core/money.h"

#include <QDate>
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

} // namespace zelvin
