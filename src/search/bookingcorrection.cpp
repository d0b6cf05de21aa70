/*
 * Validates the edit of one booking, turns it into signed cents, and stores it or deletes the
 * booking together with the rows tied to it. The calls build on each other: checkCorrection()
 * refuses bad input, correction() converts without refusing anything, and saveCorrection() writes
 * what it is given. Saving and deleting each run in one transaction, opened before the first read;
 * a return ahead of commit() has written nothing.
 */
#include "bookingcorrection.h"

#include "bookings/frozenperiod.h"
#include "core/checkmark.h"
#include "core/commandhistory.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/texts.h"

#include <QSqlQuery>

namespace zelvin {

// The date is parsed first but reported last, because the frozen-period test needs a parsed date.
// With both fields unreadable, the user is sent to the amount first.
std::optional<CorrectionRefusal> checkCorrection(const Database& db, const CorrectionEntry& entry)
{
    const auto date = parseDate(entry.date);
    if (date && liesInFrozenPeriod(db, *date))
        return CorrectionRefusal{texts::frozenPeriod(), CorrectionField::Date};
    if (!parseAmount(entry.amount))
        return CorrectionRefusal{{texts::wrongAmount()}, CorrectionField::Amount};
    if (!date)
        return CorrectionRefusal{{texts::wrongDate()}, CorrectionField::Date};
    return std::nullopt;
}

Correction correction(qint64 booking, const CorrectionEntry& entry, const QString& remark, bool tick)
{
    // The sign goes into the parsing, since negating afterwards would cut the wrong way: 12,349
    // would become 12,34 and then -12,34 instead of -12,35.
    const auto amount = parseAmount(entry.amount, AmountStyle::Unsigned, entry.expense ? Sign::Negate : Sign::Keep);
    // Unreadable input turns silently into a null date or 0 cents, so checkCorrection() has to
    // pass the entry first.
    return {booking, parseDate(entry.date).value_or(QDate()), amount.value_or(0), remark, tick};
}

RowOutcome saveCorrection(const Database& db, const Correction& correction)
{
    // gecheckt = coalesce(NULL, gecheckt) keeps what is stored: a save never clears the tick.
    static const auto update = QStringLiteral(
        "UPDATE Buchung SET Datum = ?, Betrag = ?, Bemerkung = ?, gecheckt = coalesce(?, gecheckt) WHERE ID = ?");
    const QVariant tick = correction.tick ? QVariant(checkMark()) : QVariant();

    // The transaction takes the write lock first (BEGIN IMMEDIATE): from the tests to the commit no
    // other ledger can delete the booking or freeze a month.
    Transaction transaction(db, storedBookingCommand(db, correction.tick ? QStringLiteral("Korrektur und Haken") : QStringLiteral("Korrektur"),
                                                     correction.booking));
    // An invalid QVariant is taken as a missing booking; an empty GegenbuchungID converts to 0
    // below and means no counter-booking.
    const QVariant counterBooking =
        db.value(QStringLiteral("SELECT GegenbuchungID FROM Buchung WHERE ID = ?"), {correction.booking});
    if (!counterBooking.isValid())
        return RowOutcome::Gone;
    if (liesInFrozenPeriod(db, correction.date))
        return RowOutcome::Frozen;
    db.run(update, {isoDate(correction.date), correction.amount, correction.remark, tick, correction.booking});
    // Both rows get the same values except the sign: -1235 here is 1235 there. An UPDATE that
    // matches no row is no error, so a vanished counter-booking needs no test.
    if (counterBooking.toLongLong() != 0)
        db.run(update, {isoDate(correction.date), -correction.amount, correction.remark, tick, counterBooking.toLongLong()});
    transaction.commit();
    return RowOutcome::Done;
}

RowOutcome deleteBooking(const Database& db, qint64 booking)
{
    Transaction transaction(db, storedBookingCommand(db, QStringLiteral("Löschen"), booking));
    QSqlQuery row =
        db.run(QStringLiteral("SELECT Datum, DauerbuchungID, GegenbuchungID FROM Buchung WHERE ID = ?"), {booking});
    if (!row.next())
        return RowOutcome::Gone; // nothing to delete
    const QString date = row.value(0).toString();
    const qint64 standingOrder = row.value(1).toLongLong();
    const qint64 counterBooking = row.value(2).toLongLong();
    // Ends the SELECT before rows of the same table are deleted; the three values were copied out
    // for that reason.
    row.finish();

    if (standingOrder != 0) {
        // The partner standing order points at this booking's order; its booking of the same date
        // carries the partner's own amount.
        QSqlQuery partner = db.run(
            QStringLiteral("SELECT ID, Betrag FROM Dauerbuchung WHERE GegenbuchungID = ? ORDER BY ID LIMIT 1"),
            {standingOrder});
        if (partner.next()) {
            // Copied before finish(), which discards the row they come from.
            const QVariantList values{partner.value(0), partner.value(1), date};
            partner.finish();
            db.run(QStringLiteral("DELETE FROM Buchung WHERE ID = (SELECT ID FROM Buchung WHERE DauerbuchungID = ?"
                                  " AND Betrag = ? AND Datum = ? ORDER BY ID LIMIT 1)"),
                   values);
        }
    }
    // All deletions go by ID or subquery, so one that finds no row changes nothing and the next
    // still runs.
    if (counterBooking != 0)
        db.run(QStringLiteral("DELETE FROM Buchung WHERE ID = ?"), {counterBooking});
    db.run(QStringLiteral("DELETE FROM Buchung WHERE ID = ?"), {booking});
    transaction.commit();
    return RowOutcome::Done;
}

bool isTickedOff(const Database& db, qint64 booking)
{
    return isChecked(db.value(QStringLiteral("SELECT gecheckt FROM Buchung WHERE ID = ?"), {booking}));
}

} // namespace zelvin
