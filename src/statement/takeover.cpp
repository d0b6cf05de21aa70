#include "takeover.h"

#include "bookings/frozenperiod.h"
#include "core/checkmark.h"
#include "core/commandhistory.h"
#include "core/database.h"
#include "core/dates.h"
#include "bookings/balancebooking.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace zelvin {

int Takeover::transfers() const
{
    return int(std::count_if(tick.cbegin(), tick.cend(), [](const LedgerBooking& b) { return b.counterBooking != 0; }));
}

LinePosting postingForLine(int account, const MissingLine& missing, int category)
{
    LinePosting posting;
    static_cast<Posting&>(posting) = Posting{missing.line.amount, account, 0, category, missing.line.date(), missing.remark, 0, false};
    posting.sourceLine = missing.line.sourceLine;
    return posting;
}

Takeover takeoverOf(const Reconciliation& reconciliation, const QHash<int, int>& categoryOfMissingLine)
{
    Takeover takeover;
    takeover.account = reconciliation.account;
    takeover.comparedFrom = reconciliation.comparedFrom;
    takeover.comparedTo = reconciliation.comparedTo;
    takeover.compared = reconciliation.compared;
    for (const MatchedLine& m : reconciliation.matched) {
        if (m.state == MatchState::ToTick)
            takeover.tick << m.booking;
    }
    for (int i = 0; i < int(reconciliation.missingInLedger.size()); ++i) {
        const MissingLine& missing = reconciliation.missingInLedger[i];
        const auto category = categoryOfMissingLine.constFind(i);
        if (!missing.frozen && category != categoryOfMissingLine.cend())
            takeover.book << postingForLine(reconciliation.account, missing, *category);
    }
    return takeover;
}

namespace {

// How many bookings one UPDATE ticks off: well below the engine's limit of bound values.
constexpr int ticksPerStatement = 500;

// The rows to tick as they are now: each booking to tick and its counter-booking, with their marks.
struct TickRows {
    QList<qint64> ids;      // the bookings and the counter-bookings of transfers
    int notYetTicked = 0;   // how many of them are not ticked off now
    int counterBookings = 0;
};

// The account's bookings of the days to tick, each with the mark of its counter-booking, read in one
// query through the account's index.
RecordSource ticksSource(int account, const QDate& from, const QDate& to)
{
    const ResultPart ordinary = allButBalanceBookings();
    return {QStringLiteral("SELECT Buchung.ID, Buchung.Datum, Buchung.Betrag, Buchung.gecheckt, Gegen.ID, Gegen.gecheckt"
                           " FROM Buchung LEFT JOIN Buchung AS Gegen ON Gegen.ID = Buchung.GegenbuchungID"
                           " WHERE Buchung.KontoID = ? AND Buchung.Datum >= ? AND Buchung.Datum <= ? AND ")
                + ordinary.condition,
            QVariantList{account, isoDate(from), isoDate(to)} + ordinary.values};
}

// Each booking to tick must still be there as it was matched, after the freeze date; nothing when
// one is not.
std::optional<TickRows> rowsToTick(const Database& db, const Takeover& takeover, const std::optional<QDate>& freezeDate)
{
    TickRows rows;
    if (takeover.tick.isEmpty())
        return rows;
    const auto [first, last] = std::minmax_element(takeover.tick.cbegin(), takeover.tick.cend(),
                                                   [](const LedgerBooking& x, const LedgerBooking& y) { return x.date < y.date; });
    struct Stored {
        QDate date;
        Cents amount = 0;
        bool ticked = false;
        qint64 counterBooking = 0;
        bool counterTicked = false;
    };
    QHash<qint64, Stored> stored;
    const RecordSource source = ticksSource(takeover.account, first->date, last->date);
    QSqlQuery q = db.run(source.sql, source.values);
    while (q.next()) {
        stored.insert(q.value(0).toLongLong(), Stored{dateFromIso(q.value(1).toString()), q.value(2).toLongLong(),
                                                      isChecked(q.value(3)), q.value(4).toLongLong(), isChecked(q.value(5))});
    }
    q.finish();
    for (const LedgerBooking& booking : takeover.tick) {
        const auto found = stored.constFind(booking.id);
        if (found == stored.cend() || found->date != booking.date || found->amount != booking.amount
            || liesInFrozenPeriod(freezeDate, found->date))
            return std::nullopt;
        rows.ids << booking.id;
        rows.notYetTicked += found->ticked ? 0 : 1;
        if (found->counterBooking != 0) {
            rows.ids << found->counterBooking;
            rows.notYetTicked += found->counterTicked ? 0 : 1;
            ++rows.counterBookings;
        }
    }
    return rows;
}

// Whether a line to book has a booking now that would have matched it: one of the compared days
// that is new or changed since the comparison read them, with the line's amount, at most
// matchingDays from the line's date. Another ledger that took the same statement over booked it.
bool lineBookedMeanwhile(const Database& db, const Takeover& takeover)
{
    if (takeover.book.isEmpty())
        return false;
    QMultiHash<Cents, QDate> lines;
    QDate from, to;
    for (const LinePosting& posting : takeover.book) {
        lines.insert(posting.amount, posting.date);
        if (!from.isValid() || posting.date.addDays(-matchingDays) < from)
            from = posting.date.addDays(-matchingDays);
        if (!to.isValid() || posting.date.addDays(matchingDays) > to)
            to = posting.date.addDays(matchingDays);
    }
    if (takeover.comparedFrom.isValid() && takeover.comparedTo.isValid()) {
        from = qMax(from, takeover.comparedFrom);
        to = qMin(to, takeover.comparedTo);
    }
    if (from > to)
        return false;
    QHash<qint64, std::pair<QDate, Cents>> read;
    for (const LedgerBooking& booking : takeover.compared)
        read.insert(booking.id, {booking.date, booking.amount});

    const RecordSource source = statementBookingsSource(takeover.account, from, to);
    QSqlQuery q = db.run(source.sql, source.values);
    while (q.next()) {
        const QDate date = dateFromIso(q.value(1).toString());
        const Cents amount = q.value(2).toLongLong();
        if (read.value(q.value(0).toLongLong()) == std::pair(date, amount))
            continue;
        for (auto it = lines.constFind(amount); it != lines.cend() && it.key() == amount; ++it) {
            if (qAbs(it.value().daysTo(date)) <= matchingDays)
                return true;
        }
    }
    return false;
}

// The refusal of a line dated in the frozen period, naming the line and its date.
EntryRefusal frozenLine(const LinePosting& posting)
{
    return EntryRefusal{{QStringLiteral("Nach dem Datum der Zeile %1 des Kontoauszugs, dem %2,").arg(posting.sourceLine).arg(formatDate(posting.date)),
                         QStringLiteral("erfolgte bereits eine Saldenermittlung. Eine Buchung"),
                         QStringLiteral("ist unter diesem Datum daher nicht möglich.")},
                        EntryField::Date};
}

std::optional<EntryRefusal> lineRefusal(const Database& db, const Takeover& takeover, const std::optional<QDate>& freezeDate,
                                        const QDateTime& now)
{
    for (const LinePosting& posting : takeover.book) {
        if (liesInFrozenPeriod(freezeDate, posting.date))
            return frozenLine(posting);
        if (auto refusal = stillAllowed(db, posting, now))
            return refusal;
    }
    return std::nullopt;
}

// Ticks the rows off, a statement per ticksPerStatement; a mark another program wrote as "Ja"
// stays as it is. Gives the rows the statements changed.
int tickRows(const Database& db, const QList<qint64>& ids)
{
    int changed = 0;
    for (qsizetype start = 0; start < ids.size(); start += ticksPerStatement) {
        const QList<qint64> part = ids.mid(start, ticksPerStatement);
        QVariantList values{checkMark()};
        for (qint64 booking : part)
            values << booking;
        const QString marks = QStringLiteral("?, ").repeated(part.size() - 1) + u'?';
        QSqlQuery q = db.run(QStringLiteral("UPDATE Buchung SET gecheckt = ? WHERE ") + uncheckedCondition() + QStringLiteral(" AND ID IN (")
                                 + marks + u')',
                             values);
        changed += q.numRowsAffected();
    }
    return changed;
}

} // namespace

TakeoverResult takeOver(const Database& db, const Takeover& takeover, const QDateTime& now)
{
    TakeoverResult result;
    // The transaction takes the write lock first (BEGIN IMMEDIATE): from the checks to the commit no
    // other ledger can delete or book, freeze a month or delete a name.
    Transaction transaction(db, QStringLiteral("Übernahme Kontoauszug %1").arg(
                                    db.value(QStringLiteral("SELECT Bezeichnung FROM Konto WHERE ID = ?"), {takeover.account}).toString()));
    const auto freezeDate = latestFreezeDate(db);

    const std::optional<TickRows> rows = rowsToTick(db, takeover, freezeDate);
    if (!rows || lineBookedMeanwhile(db, takeover)) {
        result.outcome = TakeoverOutcome::Changed;
        return result;
    }
    if (auto refusal = lineRefusal(db, takeover, freezeDate, now)) {
        result.outcome = TakeoverOutcome::Refused;
        result.refusal = std::move(refusal);
        return result;
    }

    const int written = tickRows(db, rows->ids);
    if (written != rows->notYetTicked) {
        result.outcome = TakeoverOutcome::Miscounted;
        result.ticksAsked = rows->notYetTicked;
        result.ticksWritten = written;
        return result; // the transaction rolls the ticks back
    }
    result.ticked = int(takeover.tick.size());
    result.counterBookings = rows->counterBookings;
    for (const LinePosting& posting : takeover.book) {
        const qint64 booking = postBooking(db, posting);
        db.run(QStringLiteral("UPDATE Buchung SET gecheckt = ? WHERE ID = ?"), {checkMark(), booking});
        ++result.booked;
    }
    transaction.commit();
    return result;
}

} // namespace zelvin
