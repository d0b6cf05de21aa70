#pragma once

#include "core/money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelvin {

class Database;

// How many of the newest bookings (by date, then by ID) the completion of remarks looks through. A
// bounded walk through the index BuchungDatum, so that every key is answered in the same short time,
// however many bookings the ledger holds; remarks used only before them are not offered.
inline constexpr int remarkCompletionWalk = 20000;

// How many remarks the completion offers at most.
inline constexpr int remarkCompletionOffers = 12;

// The remarks used before that begin with typed, letter case ignored (umlauts too), each once, the
// most recently booked first; among the newest walk bookings, balance bookings and the empty remark
// "-" left out. Nothing for an empty text.
QStringList usedRemarks(const Database& db, const QString& typed, int walk = remarkCompletionWalk,
                        int offers = remarkCompletionOffers);

// What the last booking with a remark held, for the booking dialog to fill in: the names of its
// account, category and counter-account while they are live (empty when not, or without
// counter-booking) and its signed amount. Of a transfer, the booking itself is taken (the row with
// the lower ID), not its counter-booking.
struct RemarkBooking {
    QString account;
    QString category;
    bool withCounterBooking = false;
    QString counterAccount;
    Cents amount = 0;
};

// The last booking with exactly this remark among the newest walk bookings; nothing when there is none.
std::optional<RemarkBooking> lastBookingWithRemark(const Database& db, const QString& remark, const QDateTime& now,
                                                   int walk = remarkCompletionWalk);

} // namespace zelvin
