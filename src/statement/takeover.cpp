#include "takeover.h"

#include "bookings/frozenperiod.h"
#include "core/checkmark.h"
#include "core/database.h"
#include "core/dates.h"

#include <QHash>
#include <QSqlQuery>

namespace zelvin {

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
            takeover.tick << m.booking.id;
    }
    for (int i = 0; i < int(reconciliation.missingInLedger.size()); ++i) {
        const MissingLine& missing = reconciliation.missingInLedger[i];
        const auto category = categoryOfMissingLine.constFind(i);
        if (!missing.frozen && category != categoryOfMissingLine.cend())
            takeover.book << postingForLine(reconciliation.account, missing, *category);
    }
    return takeover;
}

TakeoverResult takeOver(const Database& db, const Takeover& takeover, const QDateTime& now)
{
    TakeoverResult result;
    // The transaction takes the write lock first (BEGIN IMMEDIATE): from the checks to the commit no
    // other ledger can delete a booking, freeze a month or delete a name.
    Transaction transaction(db);
    const auto freezeDate = latestFreezeDate(db);
    for (qint64 booking : takeover.tick) {
        QSqlQuery row = db.run(QStringLiteral("SELECT KontoID, Datum FROM Buchung WHERE ID = ?"), {booking});
        if (!row.next() || row.value(0).toInt() != takeover.account
            || (freezeDate && dateFromIso(row.value(1).toString()) < *freezeDate)) {
            result.outcome = TakeoverOutcome::Changed;
            return result;
        }
    }
    for (const Posting& posting : takeover.book) {
        if (auto refusal = stillAllowed(db, posting, now)) {
            result.outcome = TakeoverOutcome::Refused;
            result.refusal = std::move(refusal);
            return result;
        }
    }

    // A transfer is ticked off on both its rows. A mark another program wrote as "Ja" stays as it is.
    const QString tick = QStringLiteral("UPDATE Buchung SET gecheckt = ? WHERE ID IN (?, (SELECT GegenbuchungID FROM Buchung WHERE ID = ?)) AND ")
        + uncheckedCondition();
    for (qint64 booking : takeover.tick) {
        db.run(tick, {checkMark(), booking, booking});
        ++result.ticked;
    }
    for (const Posting& posting : takeover.book) {
        const qint64 booking = postBooking(db, posting);
        db.run(QStringLiteral("UPDATE Buchung SET gecheckt = ? WHERE ID = ?"), {checkMark(), booking});
        ++result.booked;
    }
    transaction.commit();
    return result;
}

} // namespace zelvin
