#include "standingorder.h"

#include "bookings/frozenperiod.h"
#include "bookings/posting.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/errors.h"
#include "standingorders/occurrences.h"

#include <QSqlQuery>

namespace zelvin {

namespace {

// The orders whose bookings a change of this order touches: itself and its partner, if any. An
// absent partner (0) must never reach a DauerbuchungID condition: 0 marks the bookings made by hand.
QString ownAndPartner(const StandingOrder& order, QVariantList& values)
{
    values << order.id;
    if (order.partner > 0) {
        values << order.partner;
        return QStringLiteral("(?, ?)");
    }
    return QStringLiteral("(?)");
}

void setLast(const Database& db, const StandingOrder& order, const QDate& newLast)
{
    QVariantList values{isoDate(newLast)};
    const QString ids = ownAndPartner(order, values);
    db.run(QStringLiteral("UPDATE Dauerbuchung SET Letzte = ? WHERE ID IN ") + ids, values);
}

void postSeries(const Database& db, const QList<QDate>& dates, Cents amount, int account, int category,
                const QString& remark, qint64 standingOrder)
{
    Posting posting;
    posting.amount = amount;
    posting.account = account;
    posting.category = category;
    posting.remark = remark;
    posting.standingOrder = int(standingOrder);
    for (const QDate& date : dates) {
        posting.date = date;
        postBooking(db, posting);
    }
}

} // namespace

SetUpOrders setUpStandingOrder(const Database& db, const NewStandingOrder& order)
{
    const auto interval = intervalMonths(order.zahlweise);
    if (!interval || !order.first.isValid() || !order.last.isValid())
        throw ownError(OwnError::TypeMismatch);
    const QList<QDate> dates = occurrenceDates(order.first, order.last, *interval);

    static const auto insert = QStringLiteral(
        "INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, GegenbuchungID)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    Transaction transaction(db);
    SetUpOrders orders;
    orders.order = db.insert(insert, {order.account, order.category, order.amount, isoDate(order.first),
                                      isoDate(order.last), order.zahlweise, order.remark, 0});
    if (order.withCounterAccount) {
        orders.partner = db.insert(insert, {order.counterAccount, order.category, -order.amount, isoDate(order.first),
                                            isoDate(order.last), order.zahlweise, order.remark, orders.order});
        db.run(QStringLiteral("UPDATE Dauerbuchung SET GegenbuchungID = ? WHERE ID = ?"), {orders.partner, orders.order});
    }
    postSeries(db, dates, order.amount, order.account, order.category, order.remark, orders.order);
    if (order.withCounterAccount)
        postSeries(db, dates, -order.amount, order.counterAccount, order.category, order.remark, orders.partner);
    transaction.commit();
    return orders;
}

std::optional<StandingOrder> readStandingOrder(const Database& db, qint64 id)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT ID, KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, "
                                        "GegenbuchungID FROM Dauerbuchung WHERE ID = ?"),
                         {id});
    if (!q.next())
        return std::nullopt;
    StandingOrder order;
    order.id = q.value(0).toLongLong();
    order.account = q.value(1).toInt();
    order.category = q.value(2).toInt();
    order.amount = q.value(3).toLongLong();
    order.first = dateFromIso(q.value(4).toString());
    order.last = dateFromIso(q.value(5).toString());
    order.zahlweise = q.value(6).toString();
    order.remark = q.value(7).toString();
    order.partner = q.value(8).toLongLong();
    return order;
}

LastDateChange lastDateChange(const Database& db, const StandingOrder& order, const QDate& newLast)
{
    QVariantList values;
    const QString ids = ownAndPartner(order, values);
    const QVariant latest = db.value(QStringLiteral("SELECT max(Datum) FROM Buchung WHERE DauerbuchungID IN ") + ids, values);
    if (!latest.isNull() && dateFromIso(latest.toString()) > newLast)
        return LastDateChange::Shorten;
    return LastDateChange::Extend;
}

void shortenStandingOrder(const Database& db, const StandingOrder& order, const QDate& newLast)
{
    Transaction transaction(db);
    QVariantList values;
    const QString ids = ownAndPartner(order, values);
    values << isoDate(newLast);
    db.run(QStringLiteral("DELETE FROM Buchung WHERE DauerbuchungID IN ") + ids + QStringLiteral(" AND Datum > ?"), values);
    setLast(db, order, newLast);
    transaction.commit();
}

ExtensionOutcome extendStandingOrder(const Database& db, const StandingOrder& order, const QDate& newLast)
{
    const auto interval = intervalMonths(order.zahlweise);
    if (!interval)
        return ExtensionOutcome::NoInterval;
    const QList<QDate> dates = extensionDates(order.last, newLast, *interval);
    if (!dates.isEmpty() && liesInFrozenPeriod(db, dates.first()))
        return ExtensionOutcome::FrozenPeriod;

    Transaction transaction(db);
    postSeries(db, dates, order.amount, order.account, order.category, order.remark, order.id);
    if (order.partner > 0) {
        const QVariant partnerAccount =
            db.value(QStringLiteral("SELECT KontoID FROM Dauerbuchung WHERE ID = ?"), {order.partner});
        if (partnerAccount.isValid())
            postSeries(db, dates, -order.amount, partnerAccount.toInt(), order.category, order.remark, order.partner);
    }
    setLast(db, order, newLast);
    transaction.commit();
    return ExtensionOutcome::Done;
}

void changeStandingOrderRemark(const Database& db, const StandingOrder& order, const QString& remark)
{
    // An empty remark is stored as empty text, not as an empty field.
    QVariantList values{remark.isNull() ? QStringLiteral("") : remark};
    const QString ids = ownAndPartner(order, values);
    Transaction transaction(db);
    db.run(QStringLiteral("UPDATE Dauerbuchung SET Bemerkung = ? WHERE ID IN ") + ids, values);
    transaction.commit();
}

} // namespace zelvin
