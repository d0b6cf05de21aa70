#include "takeover.h"

#include "bookings/frozenperiod.h"
#include "core/checkmark.h"
#include "core/database.h"
#include "core/dates.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace zelvin {

int Takeover::transfers() const
{
    return int(std::count_if(tick.cbegin(), tick.cend(), [](const LedgerBooking& b) { return b.counterBooking != 0; }));
}

Posting postingForLine(int account, const MissingLine& missing, int category)
{
    return Posting{missing.line.amount, account, 0, category, missing.line.date(), missing.remark, 0, false};
}

Takeover takeoverOf(const Reconciliation& reconciliation, const QHash<int, int>& categoryOfMissingLine)
{
    Takeover takeover;
    takeover.account = reconciliation.account;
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

} // namespace

TakeoverResult takeOver(const Database& db, const Takeover& takeover, const QDateTime& now)
{
    TakeoverResult result;
    // The transaction takes the write lock first (BEGIN IMMEDIATE): from the checks to the commit no
    // other ledger can delete a booking, freeze a month or delete a name.
    Transaction transaction(db);
    const auto freezeDate = latestFreezeDate(db);

    // The account's bookings of those days as they are now, in one query: each booking to tick must
    // still be among them as it was matched, after the freeze date; with it goes the counter-booking
    // of a transfer.
    QList<qint64> ticked;
    if (!takeover.tick.isEmpty()) {
        const auto [first, last] = std::minmax_element(takeover.tick.cbegin(), takeover.tick.cend(),
                                                       [](const LedgerBooking& x, const LedgerBooking& y) { return x.date < y.date; });
        QHash<qint64, LedgerBooking> stored;
        const RecordSource source = statementBookingsSource(takeover.account, first->date, last->date);
        QSqlQuery q = db.run(source.sql, source.values);
        while (q.next()) {
            stored.insert(q.value(0).toLongLong(),
                       LedgerBooking{q.value(0).toLongLong(), dateFromIso(q.value(1).toString()), q.value(2).toLongLong(), {}, 0,
                                     false, q.value(6).toLongLong()});
        }
        q.finish();
        for (const LedgerBooking& booking : takeover.tick) {
            const auto found = stored.constFind(booking.id);
            if (found == stored.cend() || found->date != booking.date || found->amount != booking.amount
                || (freezeDate && found->date < *freezeDate)) {
                result.outcome = TakeoverOutcome::Changed;
                return result;
            }
            ticked << booking.id;
            if (found->counterBooking != 0) {
                ticked << found->counterBooking;
                ++result.counterBookings;
            }
        }
    }
    for (const Posting& posting : takeover.book) {
        if (auto refusal = stillAllowed(db, posting, now)) {
            result.outcome = TakeoverOutcome::Refused;
            result.refusal = std::move(refusal);
            return result;
        }
    }

    // A mark another program wrote as "Ja" stays as it is.
    for (qsizetype start = 0; start < ticked.size(); start += ticksPerStatement) {
        const QList<qint64> part = ticked.mid(start, ticksPerStatement);
        QVariantList values{checkMark()};
        for (qint64 booking : part)
            values << booking;
        const QString marks = QStringLiteral("?, ").repeated(part.size() - 1) + u'?';
        db.run(QStringLiteral("UPDATE Buchung SET gecheckt = ? WHERE ") + uncheckedCondition() + QStringLiteral(" AND ID IN (")
                   + marks + u')',
               values);
    }
    result.ticked = int(takeover.tick.size());
    for (const Posting& posting : takeover.book) {
        const qint64 booking = postBooking(db, posting);
        db.run(QStringLiteral("UPDATE Buchung SET gecheckt = ? WHERE ID = ?"), {checkMark(), booking});
        ++result.booked;
    }
    transaction.commit();
    return result;
}

} // namespace zelvin
