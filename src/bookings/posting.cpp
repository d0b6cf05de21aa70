#include "posting.h"

#include "core/database.h"
#include "core/dates.h"

namespace zelvin {

namespace {

qint64 appendRow(const Database& db, const Posting& posting, int account, Cents amount, qint64 counterBooking)
{
    static const auto insert = QStringLiteral(
        "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID)"
        " VALUES (?, ?, ?, ?, ?, ?, ?)");
    return db.insert(insert, {account, posting.category, amount, isoDate(posting.date), posting.remark,
                              posting.standingOrder, counterBooking});
}

} // namespace

qint64 postBooking(const Database& db, const Posting& posting)
{
    Transaction transaction(db);
    const qint64 booking = appendRow(db, posting, posting.account, posting.amount, 0);
    if (posting.withCounterBooking) {
        const qint64 counter = appendRow(db, posting, posting.counterAccount, -posting.amount, booking);
        db.run(QStringLiteral("UPDATE Buchung SET GegenbuchungID = ? WHERE ID = ?"), {counter, booking});
    }
    transaction.commit();
    return booking;
}

} // namespace zelvin
