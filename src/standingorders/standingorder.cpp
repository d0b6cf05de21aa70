/*
 * Writes and changes standing orders in Dauerbuchung together with the bookings in Buchung that
 * carry their ID. A pair of orders is tied by GegenbuchungID, and ownAndPartner() turns it into
 * the ID list that statements over both bind, while idList() supplies the matching placeholders.
 * The changing functions follow one pattern: open a transaction named after the command, change
 * the bookings and the order rows, and commit last. An early return or an exception before the
 * commit therefore leaves the stored data as it was.
 */
#include "standingorder.h"

#include "bookings/frozenperiod.h"
#include "bookings/posting.h"
#include "core/commandhistory.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/money.h"
#include "core/errors.h"
#include "standingorders/occurrences.h"

#include <QSqlQuery>

namespace zelvin {

namespace {

// Both set-up functions take their command text from here, so the command reads the same whichever
// of them opens the outer transaction.
QString standingOrderCommand(const Database& db, const NewStandingOrder& order)
{
    return bookingCommand(db, QStringLiteral("Dauerbuchung"), order.amount, order.account, order.first);
}

// "Verkürzung Dauerbuchung 12,50 Kasse bis 31.12.1997"; without a date "Bemerkung Dauerbuchung 12,50 Kasse".
QString orderChangeCommand(const Database& db, const QString& word, const StandingOrder& order, const QDate& newLast)
{
    // The order holds only the account's ID, so the name for the command text is looked up when
    // the change is made.
    const QString account = db.value(QStringLiteral("SELECT Bezeichnung FROM Konto WHERE ID = ?"), {order.account}).toString();
    // The three texts are filled in by a single arg() call, so a percent sign in the account name
    // is not taken for a placeholder.
    QString text = QStringLiteral("%1 Dauerbuchung %2 %3").arg(word, formatAmount(order.amount), account);
    // changeStandingOrderRemark() passes an invalid date to leave this part out.
    if (newLast.isValid())
        text += QStringLiteral(" bis %1").arg(formatDate(newLast));
    return text;
}

// The orders whose bookings a change of this order touches: itself and its partner, if any. An
// absent partner (0) must never reach a DauerbuchungID condition: 0 marks the bookings made by hand.
QVariantList ownAndPartner(const StandingOrder& order)
{
    // The number of IDs returned decides how many placeholders idList() writes, so statement and
    // bound values must both come from this list.
    if (order.partner > 0)
        return {order.id, order.partner};
    return {order.id};
}

// "(?)" or "(?, ?)": the IDs of one order or of a pair.
QString idList(int orders)
{
    return orders == 2 ? QStringLiteral("(?, ?)") : QStringLiteral("(?)");
}

// Runs inside the caller's transaction. One statement covers the pair, so both orders keep the
// same last date.
void setLast(const Database& db, const StandingOrder& order, const QDate& newLast)
{
    const QVariantList ids = ownAndPartner(order);
    // The date is bound first because its placeholder stands before the IDs;
    // laterBookingsDeletion() has them the other way round.
    db.run(QStringLiteral("UPDATE Dauerbuchung SET Letzte = ? WHERE ID IN ") + idList(int(ids.size())),
           QVariantList{isoDate(newLast)} + ids);
}

// The date of the latest booking of these orders; invalid when they have none.
QDate latestBooking(const Database& db, const QVariantList& orders)
{
    // max() over no rows still yields one row, holding NULL; that becomes the invalid date which
    // after() and lastDateChange() read as "no booking".
    const QVariant latest = db.value(latestBookingStatement(int(orders.size())), orders);
    return latest.isNull() ? QDate() : dateFromIso(latest.toString());
}

// The dates after the latest booking of the series (all of them when it has none).
QList<QDate> after(const QList<QDate>& dates, const QDate& latest)
{
    QList<QDate> later;
    for (const QDate& date : dates) {
        // The comparison is strict because the latest date already has its booking: of 31 January,
        // 28 February and 31 March, a latest booking on 28 February leaves only 31 March.
        if (!latest.isValid() || date > latest)
            later << date;
    }
    return later;
}

// Writes one booking per date and nothing for an empty list. It opens no transaction, so callers
// must hold one for the series to be stored as a whole.
void postSeries(const Database& db, const QList<QDate>& dates, Cents amount, int account, int category,
                const QString& remark, qint64 standingOrder)
{
    Posting posting;
    posting.amount = amount;
    posting.account = account;
    posting.category = category;
    posting.remark = remark;
    posting.standingOrder = int(standingOrder);
    // Only the date changes from booking to booking; the other fields of the posting are shared by
    // the whole series.
    for (const QDate& date : dates) {
        posting.date = date;
        postBooking(db, posting);
    }
}

} // namespace

SetUpOrders setUpStandingOrder(const Database& db, const NewStandingOrder& order)
{
    const auto interval = intervalMonths(order.zahlweise);
    // Refused before the transaction is opened, so bad input touches nothing in the database.
    if (!interval || !order.first.isValid() || !order.last.isValid())
        throw ownError(OwnError::TypeMismatch);
    // Worked out once and used for both series, so order and partner are booked on the same days.
    const QList<QDate> dates = occurrenceDates(order.first, order.last, *interval);

    static const auto insert = QStringLiteral(
        "INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, GegenbuchungID)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // Called from setUpIfStillAllowed() this runs inside an open transaction that already has its
    // command text, so none is built here.
    Transaction transaction(db, db.inTransaction() ? QString() : standingOrderCommand(db, order));
    SetUpOrders orders;
    // The partner's ID does not exist yet, so the order starts with 0. For example, the order gets
    // ID 7, the partner is stored as 8 pointing to 7, and the update below then sets the order's
    // GegenbuchungID to 8.
    orders.order = db.insert(insert, {order.account, order.category, order.amount, isoDate(order.first),
                                      isoDate(order.last), order.zahlweise, order.remark, 0});
    if (order.withCounterAccount) {
        orders.partner = db.insert(insert, {order.counterAccount, order.category, -order.amount, isoDate(order.first),
                                            isoDate(order.last), order.zahlweise, order.remark, orders.order});
        db.run(QStringLiteral("UPDATE Dauerbuchung SET GegenbuchungID = ? WHERE ID = ?"), {orders.partner, orders.order});
    }
    // Each series carries the ID of its own order, which lets a later extension find the latest
    // booking of each separately.
    postSeries(db, dates, order.amount, order.account, order.category, order.remark, orders.order);
    if (order.withCounterAccount)
        postSeries(db, dates, -order.amount, order.counterAccount, order.category, order.remark, orders.partner);
    transaction.commit();
    return orders;
}

std::optional<EntryRefusal> setUpIfStillAllowed(const Database& db, const NewStandingOrder& order, const QDateTime& now)
{
    Transaction transaction(db, standingOrderCommand(db, order));
    // This posting is never written; it only carries the accounts, the category and the first date
    // to the check.
    Posting first;
    first.account = order.account;
    first.category = order.category;
    first.counterAccount = order.counterAccount;
    first.withCounterBooking = order.withCounterAccount;
    first.date = order.first;
    // Returning here skips the commit, so the transaction ends without a change.
    if (auto refusal = stillAllowed(db, first, now))
        return refusal;
    setUpStandingOrder(db, order);
    transaction.commit();
    return std::nullopt;
}

std::optional<StandingOrder> readStandingOrder(const Database& db, qint64 id)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT ID, KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, "
                                        "GegenbuchungID FROM Dauerbuchung WHERE ID = ?"),
                         {id});
    if (!q.next())
        return std::nullopt;
    // The fields are read by their position in the SELECT list, so a column added or moved there
    // shifts the indexes below.
    StandingOrder order;
    order.id = q.value(0).toLongLong();
    order.account = q.value(1).toInt();
    order.category = q.value(2).toInt();
    order.amount = q.value(3).toLongLong();
    order.first = dateFromIso(q.value(4).toString());
    order.last = dateFromIso(q.value(5).toString());
    order.zahlweise = q.value(6).toString();
    order.remark = q.value(7).toString();
    // A NULL in GegenbuchungID converts to 0 as well, the value that means no partner.
    order.partner = q.value(8).toLongLong();
    return order;
}

QString latestBookingStatement(int orders)
{
    return QStringLiteral("SELECT max(Datum) FROM Buchung WHERE DauerbuchungID IN ") + idList(orders);
}

QString laterBookingsDeletion(int orders)
{
    // The comparison is strict, so bookings on the date itself stay. The date is bound after the
    // IDs.
    return QStringLiteral("DELETE FROM Buchung WHERE DauerbuchungID IN ") + idList(orders) + QStringLiteral(" AND Datum > ?");
}

QStringList lastDateStatements()
{
    return {latestBookingStatement(1), latestBookingStatement(2), laterBookingsDeletion(1), laterBookingsDeletion(2)};
}

LastDateChange lastDateChange(const Database& db, const StandingOrder& order, const QDate& newLast)
{
    // Only bookings count here, not the stored last date. With Letzte on 31 December and the
    // latest booking on 15 December, a new last date of 20 December is an extension although it is
    // earlier than Letzte.
    const QDate latest = latestBooking(db, ownAndPartner(order));
    if (latest.isValid() && latest > newLast)
        return LastDateChange::Shorten;
    return LastDateChange::Extend;
}

void shortenStandingOrder(const Database& db, const StandingOrder& order, const QDate& newLast)
{
    Transaction transaction(db, orderChangeCommand(db, QStringLiteral("Verkürzung"), order, newLast));
    const QVariantList ids = ownAndPartner(order);
    // The same cut applies to both series, and the last date is set in the same transaction, so no
    // booking remains after the new end.
    db.run(laterBookingsDeletion(int(ids.size())), ids + QVariantList{isoDate(newLast)});
    setLast(db, order, newLast);
    transaction.commit();
}

Extension extendStandingOrder(const Database& db, const StandingOrder& order, const QDate& newLast)
{
    const auto interval = intervalMonths(order.zahlweise);
    if (!interval)
        return Extension{ExtensionOutcome::NoInterval, QDate(), QDate()};
    // The candidate dates come from this order's last date and serve the partner too; each series
    // is then filtered by its own bookings.
    const QList<QDate> dates = extensionDates(order.last, newLast, *interval);

    Transaction transaction(db, orderChangeCommand(db, QStringLiteral("Verlängerung"), order, newLast));
    // Each series goes on after its own latest booking: when Letzte was set back without deleting the
    // bookings after it, those bookings must not be written a second time.
    const QList<QDate> own = after(dates, latestBooking(db, {order.id}));
    QList<QDate> partners;
    QVariant partnerAccount;
    if (order.partner > 0) {
        partnerAccount = db.value(QStringLiteral("SELECT KontoID FROM Dauerbuchung WHERE ID = ?"), {order.partner});
        // If the partner's row is gone, its list stays empty and the account is not used further
        // down.
        if (partnerAccount.isValid())
            partners = after(dates, latestBooking(db, {order.partner}));
    }

    Extension extension;
    if (!own.isEmpty())
        extension.firstNew = own.first();
    // The earlier start of the two series counts: if the order goes on from 31 March but the
    // partner from 28 February, 28 February is tested against the frozen period.
    if (!partners.isEmpty() && (!extension.firstNew.isValid() || partners.first() < extension.firstNew))
        extension.firstNew = partners.first();
    if (extension.firstNew.isValid() && liesInFrozenPeriod(db, extension.firstNew)) {
        extension.outcome = ExtensionOutcome::FrozenPeriod;
        extension.freezeDate = latestFreezeDate(db).value_or(QDate());
        return extension; // nothing written
    }

    postSeries(db, own, order.amount, order.account, order.category, order.remark, order.id);
    if (!partners.isEmpty())
        postSeries(db, partners, -order.amount, partnerAccount.toInt(), order.category, order.remark, order.partner);
    // Letzte moves even when no date was left to book, for example when the new last date comes
    // before the next occurrence.
    setLast(db, order, newLast);
    transaction.commit();
    return extension;
}

void changeStandingOrderRemark(const Database& db, const StandingOrder& order, const QString& remark)
{
    // An empty remark is stored as empty text, not as an empty field.
    const QVariantList ids = ownAndPartner(order);
    Transaction transaction(db, orderChangeCommand(db, QStringLiteral("Bemerkung"), order, QDate()));
    // Qt binds a null QString as SQL NULL, hence the swap for a literal that is empty but not
    // null.
    db.run(QStringLiteral("UPDATE Dauerbuchung SET Bemerkung = ? WHERE ID IN ") + idList(int(ids.size())),
           QVariantList{remark.isNull() ? QStringLiteral("") : remark} + ids);
    transaction.commit();
}

} // namespace zelvin
