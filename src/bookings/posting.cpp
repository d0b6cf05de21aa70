/*
 * Writes a booking, with its counter-booking if asked, as linked rows of Buchung inside one
 * transaction. A dialog's entry goes through postIfStillAllowed, which opens the transaction,
 * repeats the checks and then calls postBooking within it; postBooking by itself checks nothing.
 */
#include "posting.h"

#include "core/commandhistory.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/names.h"
#include "core/texts.h"
#include "bookings/frozenperiod.h"

namespace zelvin {

namespace {

// The values must stand in the order of the column list. A booking by hand stores 0 as
// DauerbuchungID, not NULL: sumsFrozenUpTo takes a row in category 15 with NULL there for a
// balance booking.
qint64 appendRow(const Database& db, const Posting& posting, int account, Cents amount, qint64 counterBooking)
{
    static const auto insert = QStringLiteral(
        "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID)"
        " VALUES (?, ?, ?, ?, ?, ?, ?)");
    return db.insert(insert, {account, posting.category, amount, isoDate(posting.date), posting.remark,
                              posting.standingOrder, counterBooking});
}

QString postingCommand(const Database& db, const Posting& posting)
{
    return bookingCommand(db, posting.withCounterBooking ? QStringLiteral("Umbuchung") : QStringLiteral("Buchung"),
                          posting.amount, posting.account, posting.date);
}

} // namespace

qint64 postBooking(const Database& db, const Posting& posting)
{
    // The command text is built only when this transaction is the outermost; a caller that already
    // holds one has described its own command.
    Transaction transaction(db, db.inTransaction() ? QString() : postingCommand(db, posting));
    const qint64 booking = appendRow(db, posting, posting.account, posting.amount, 0);
    if (posting.withCounterBooking) {
        // Neither ID is known before its insert, so the link takes three steps: row 41 is written
        // with 0, row 42 with 41, then row 41 is updated to 42.
        const qint64 counter = appendRow(db, posting, posting.counterAccount, -posting.amount, booking);
        db.run(QStringLiteral("UPDATE Buchung SET GegenbuchungID = ? WHERE ID = ?"), {counter, booking});
    }
    transaction.commit();
    return booking;
}

// Gives the first refusal found, with the field it concerns. The date is tested against the
// ledger's latest freeze date, not the account's own.
std::optional<EntryRefusal> stillAllowed(const Database& db, const Posting& posting, const QDateTime& now)
{
    if (liesInFrozenPeriod(db, posting.date))
        return EntryRefusal{texts::frozenPeriod(), EntryField::Date};
    if (!isLive(db, MasterTable::Konto, posting.account, now))
        return EntryRefusal{{texts::deletedMeanwhile(QStringLiteral("Das Konto"), QStringLiteral("ein anderes Konto"))}, EntryField::Account};
    if (!isLive(db, MasterTable::Rubrik, posting.category, now))
        return EntryRefusal{{texts::deletedMeanwhile(QStringLiteral("Die Rubrik"), QStringLiteral("eine andere Rubrik"))}, EntryField::Category};
    if (posting.withCounterBooking && !isLive(db, MasterTable::Konto, posting.counterAccount, now))
        return EntryRefusal{{texts::deletedMeanwhile(QStringLiteral("Das Gegenkonto"), QStringLiteral("ein anderes Gegenkonto"))}, EntryField::CounterAccount};
    return std::nullopt;
}

std::optional<EntryRefusal> postIfStillAllowed(const Database& db, const Posting& posting, const QDateTime& now)
{
    // The transaction takes the write lock first (BEGIN IMMEDIATE): from the checks to the commit no
    // other program can freeze a month or delete a name.
    Transaction transaction(db, postingCommand(db, posting));
    // Leaves without a commit; up to here nothing has been written.
    if (auto refusal = stillAllowed(db, posting, now))
        return refusal;
    postBooking(db, posting);
    transaction.commit();
    return std::nullopt;
}

} // namespace zelvin
