#pragma once

#include "bookings/entrycheck.h"
#include "bookings/posting.h"
#include "statement/reconciliation.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace zelvin {

class Database;

// The booking of a missing line, and the line of the file the line stands on (for messages).
struct LinePosting : Posting {
    int sourceLine = 0;
};

// What "Übernehmen" writes: the matched bookings to tick off (as the comparison read them), and the
// missing lines to book, each with the category the user chose.
struct Takeover {
    int account = 0;
    QList<LedgerBooking> tick;
    QList<LinePosting> book;
    // The days whose bookings of the account the comparison read, and those bookings as it read them
    // (Reconciliation::compared). Without days, a takeover's lines are checked against the days
    // matchingDays around them, with no booking read before.
    QDate comparedFrom, comparedTo;
    QList<LedgerBooking> compared;

    bool isEmpty() const { return tick.isEmpty() && book.isEmpty(); }
    // How many of the bookings to tick are transfers, whose counter-booking is ticked with them.
    int transfers() const;
};

// The booking of a missing line: amount, date and remark from the line, on the account, in the
// category, by hand (no standing order, no counter-booking).
LinePosting postingForLine(int account, const MissingLine& missing, int category);

// The takeover of a reconciliation: every matched booking in state ToTick, and the missing lines
// that are not frozen and have a category here (by their index in missingInLedger).
Takeover takeoverOf(const Reconciliation& reconciliation, const QHash<int, int>& categoryOfMissingLine);

enum class TakeoverOutcome {
    Done,
    Changed,    // a booking to tick is gone, changed or in the frozen period now, or a line to book has
                // a booking now that matches it: nothing written
    Refused,    // a line may not be booked any more (frozen period, account or category deleted): nothing written
    Miscounted, // the ticks written were not as many as asked: rolled back, nothing written
};

struct TakeoverResult {
    TakeoverOutcome outcome = TakeoverOutcome::Done;
    std::optional<EntryRefusal> refusal; // for Refused
    int ticked = 0;                      // bookings ticked off, counter-bookings of transfers not counted
    int counterBookings = 0;             // counter-bookings on other accounts ticked off with them
    int booked = 0;
    // For Miscounted: the rows not yet ticked that were to be ticked, and the rows the statements changed.
    int ticksAsked = 0;
    int ticksWritten = 0;
};

// "Übernehmen" in one transaction: ticks off the bookings (with the counter-booking of a transfer,
// as the search result ticks both rows) and books the lines through the posting routine, each ticked
// off at once. Under the write lock it first checks what another ledger on the same file may have
// changed since the statement was compared: every booking to tick is still there, on the account,
// with the date and amount it was matched by, after the freeze date; no line to book has a booking
// of the compared days now that is new or changed and would match it (another ledger took the same
// statement over); every line may still be booked (not in the frozen period, the refusal naming the
// line and its date; stillAllowed). The rows each statement ticks are counted and must be those not
// yet ticked. When one fails, nothing is written. Throws zelvin::Error; nothing is written then either.
TakeoverResult takeOver(const Database& db, const Takeover& takeover, const QDateTime& now);

} // namespace zelvin
