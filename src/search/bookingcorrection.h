#pragma once

#include "core/money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelvin {

class Database;

// What the result dialog's edit fields hold for the booking to correct.
struct CorrectionEntry {
    QString date;
    QString amount; // without sign: the sign is the choice of income or expense
    bool expense = false;
};

enum class CorrectionField { Date, Amount };

struct CorrectionRefusal {
    QStringList lines;
    CorrectionField focus;
};

// The checks before a correction is saved, in this order: the frozen period (for a valid date), the
// amount, the date. The first failure; nothing when the correction may be saved.
std::optional<CorrectionRefusal> checkCorrection(const Database& db, const CorrectionEntry& entry);

// A checked correction of one booking.
struct Correction {
    qint64 booking = 0;
    QDate date;
    Cents amount = 0; // signed, whole cents
    QString remark;
    bool tick = false; // marks the booking (and its counter-booking) as ticked off; never clears it
};

// The correction of a checked entry: the amount with its sign, cut to whole cents toward minus
// infinity (an expense of 12,349 is -12,35).
Correction correction(qint64 booking, const CorrectionEntry& entry, const QString& remark, bool tick);

// What became of a save or a deletion. The result on screen may be older than the file: another
// ledger on the same file may have deleted the booking, or frozen its month (which replaces it by a
// balance booking), or frozen the month of the new date since the entry was checked.
enum class RowOutcome {
    Done,
    Gone,   // the booking is no longer there: nothing was written
    Frozen, // the new date now lies in the frozen period: nothing was written
};

// Saves a correction in one transaction: date, amount and remark (and the tick when asked) of the
// booking, and of its counter-booking with the negated amount. A counter-booking that no longer exists
// is skipped. Account and category are never changed. Under the write lock it first tests that the
// booking is still there and the new date not in the frozen period. Throws zelvin::Error; nothing is
// changed then.
RowOutcome saveCorrection(const Database& db, const Correction& correction);

// Deletes a booking in one transaction: for a booking written by a standing order, first the booking
// of the partner standing order with that order's amount on the same date (the first one found), then
// the counter-booking, then the booking itself. Other rows that no longer exist are skipped; a booking
// that is itself gone is Gone. Throws zelvin::Error; nothing is deleted then.
RowOutcome deleteBooking(const Database& db, qint64 booking);

// Whether the booking is ticked off (isChecked()); false for one that does not exist.
bool isTickedOff(const Database& db, qint64 booking);

} // namespace zelvin
