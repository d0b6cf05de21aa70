// The standing-order commands under the crash harness: setting one up (with or without partner),
// shortening and extending it. After any kill each standing order must be whole: its row, its
// partner's row with the links both ways, and exactly the bookings from its first to its last date
// for each of the two.

#include "crashharness.h"

#include "core/database.h"
#include "core/dates.h"
#include "standingorders/occurrences.h"
#include "standingorders/standingorder.h"

#include <QSqlQuery>

using namespace zelvin;

namespace {

// The name is bound, so the quotes in "Omas 'Kasse'" need no escaping.
int account(Database& db, const QString& name)
{
    return db.value(QStringLiteral("SELECT ID FROM Konto WHERE Bezeichnung = ?"), {name}).toInt();
}

// No standing order is written here, so the first command of a fresh ledger has to set one up.
void prepare(Database& db)
{
    for (const QString& name : {QStringLiteral("Girokonto"), QStringLiteral("Sparbuch"), QStringLiteral("Omas 'Kasse'")})
        db.run(QStringLiteral("INSERT INTO Konto (Bezeichnung, Bemerkung, von, bis) VALUES (?, '-', '1997-01-01', '3999-12-31')"),
               {name});
    db.run(QStringLiteral("INSERT INTO Rubrik (Bezeichnung, Bemerkung, von, bis) VALUES ('Miete', '-', '1997-01-01', '3999-12-31')"));
    // A booking made by hand, which no standing-order command may touch.
    db.run(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID) "
                          "VALUES (?, (SELECT ID FROM Rubrik WHERE Bezeichnung = 'Miete'), -100, '1998-06-01', 'von Hand', 0, 0)"),
           {account(db, QStringLiteral("Girokonto"))});
}

// Each entry must be one that intervalMonths knows, because setUp dereferences its result without
// asking.
const QString zahlweisen[] = {QStringLiteral("m"), QStringLiteral("v"), QStringLiteral("h"), QStringLiteral("j")};

void setUp(Database& db, QRandomGenerator& random)
{
    NewStandingOrder order;
    const QString accounts[] = {QStringLiteral("Girokonto"), QStringLiteral("Sparbuch"), QStringLiteral("Omas 'Kasse'")};
    const int own = int(random.bounded(3));
    order.account = account(db, accounts[own]);
    // An offset of 1 or 2 modulo 3 always picks another account than its own: from 1, an offset of
    // 2 gives 3 % 3 = 0.
    order.counterAccount = account(db, accounts[(own + 1 + int(random.bounded(2))) % 3]);
    order.withCounterAccount = random.bounded(2) == 0;
    order.category = db.value(QStringLiteral("SELECT ID FROM Rubrik WHERE Bezeichnung = 'Miete'")).toInt();
    // The bound 100000 is excluded, so the amount lies between -99999 and -1 and is never zero;
    // the partner's negated amount is then always a different one.
    order.amount = -qint64(random.bounded(1, 100000));
    // Days up to the 28th: no day is cut at a month's end, so an extension continues the series exactly.
    order.first = QDate(1997 + int(random.bounded(4)), 1 + int(random.bounded(12)), 1 + int(random.bounded(28)));
    order.zahlweise = zahlweisen[random.bounded(4)];
    // The last date is drawn from the dates LetztesDatum offers for this start and interval, so
    // first and last belong to one series.
    const QList<QDate> offered = LetztesDatum(order.first, *intervalMonths(order.zahlweise));
    order.last = offered[qsizetype(random.bounded(int(offered.size())))];
    order.remark = QStringLiteral("Dauer \"%1\"").arg(random.bounded(1000));
    setUpStandingOrder(db, order);
}

// A new last date for a standing order already there, as "Änderung speichern" writes it.
void changeLastDate(Database& db, QRandomGenerator& random)
{
    const QVariant id = db.value(QStringLiteral("SELECT ID FROM Dauerbuchung ORDER BY random() LIMIT 1"));
    // With no standing order there yet, there is nothing to change, and the command becomes a
    // set-up.
    if (!id.isValid()) {
        setUp(db, random);
        return;
    }
    // The ID was read a moment ago and the child is the only process writing while it runs, so the
    // order can be dereferenced.
    const StandingOrder order = *readStandingOrder(db, id.toLongLong());
    const QList<QDate> offered = LetztesDatum(order.first, *intervalMonths(order.zahlweise));
    const QDate newLast = offered[qsizetype(random.bounded(int(offered.size())))];
    // Whatever lastDateChange answers other than Shorten goes to extendStandingOrder. The drawn
    // date may also be the present last date.
    if (lastDateChange(db, order, newLast) == LastDateChange::Shorten)
        shortenStandingOrder(db, order, newLast);
    else
        extendStandingOrder(db, order, newLast);
}

// About one command in three adds an order; the others change an existing one, so that both kinds
// of write meet the kills.
void run(Database& db, QRandomGenerator& random)
{
    if (random.bounded(3) == 0)
        setUp(db, random);
    else
        changeLastDate(db, random);
}

// What is expected is worked out from each stored row, not from a record of the commands. The
// check thus holds whether the killed command took effect or was undone, and fails when the row
// and its bookings disagree.
QStringList invariant(Database& db)
{
    QStringList broken;
    // A partner is a row of Dauerbuchung too, so it passes through this loop as an order of its
    // own and each pair is examined from both sides.
    QSqlQuery orders = db.run(QStringLiteral("SELECT ID, KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, "
                                             "GegenbuchungID FROM Dauerbuchung ORDER BY ID"));
    while (orders.next()) {
        const qint64 id = orders.value(0).toLongLong();
        const QDate first = dateFromIso(orders.value(4).toString());
        const QDate last = dateFromIso(orders.value(5).toString());
        const auto interval = intervalMonths(orders.value(6).toString());
        const qint64 partner = orders.value(8).toLongLong();
        // Without an interval no dates can be worked out, so the rest of the checks is skipped for
        // this row.
        if (!interval) {
            broken << QStringLiteral("standing order %1 has no interval").arg(id);
            continue;
        }
        // Exactly its occurrences, each with the order's own values.
        QStringList expected;
        for (const QDate& date : occurrenceDates(first, last, *interval))
            expected << isoDate(date);
        // Only bookings carrying the order's own values are selected here, while the count below
        // takes all bookings of the order.
        QSqlQuery bookings = db.run(QStringLiteral("SELECT Datum FROM Buchung WHERE DauerbuchungID = ? AND KontoID = ? "
                                                   "AND RubrikID = ? AND Betrag = ? AND Bemerkung = ? AND GegenbuchungID = 0 "
                                                   "AND gecheckt IS NULL ORDER BY Datum"),
                                    {id, orders.value(1), orders.value(2), orders.value(3), orders.value(7)});
        QStringList actual;
        while (bookings.next())
            actual << bookings.value(0).toString();
        const int all = db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE DauerbuchungID = ?"), {id}).toInt();
        // Comparing the lists finds missing, doubled and shifted dates. The count finds strays:
        // with 12 correct bookings and one more with a wrong amount, actual still equals expected,
        // but all is 13.
        if (actual != expected || all != actual.size())
            broken << QStringLiteral("standing order %1 (%2 to %3): %4 bookings of its own, %5 in all, %6 expected")
                          .arg(id).arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate))
                          .arg(actual.size()).arg(all).arg(expected.size());
        // The partner: right beside it, pointing back, the same series with the negated amount.
        if (partner != 0) {
            QSqlQuery other = db.run(QStringLiteral("SELECT GegenbuchungID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, RubrikID "
                                                    "FROM Dauerbuchung WHERE ID = ?"),
                                     {partner});
            // The row must exist before its values are read, so next() stands first. The two IDs
            // must be neighbours, such as 7 and 8, in either order.
            if (!other.next() || other.value(0).toLongLong() != id || qAbs(partner - id) != 1
                || other.value(1).toLongLong() != -orders.value(3).toLongLong() || other.value(2) != orders.value(4)
                || other.value(3) != orders.value(5) || other.value(4) != orders.value(6) || other.value(5) != orders.value(7)
                || other.value(6) != orders.value(2))
                broken << QStringLiteral("standing order %1 and its partner %2 do not match").arg(id).arg(partner);
        }
    }
    // The loop above starts from the rows of Dauerbuchung and so cannot see bookings whose order
    // has vanished; this count does.
    const int orphans = db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE DauerbuchungID <> 0 AND DauerbuchungID "
                                                "NOT IN (SELECT ID FROM Dauerbuchung)")).toInt();
    if (orphans != 0)
        broken << QStringLiteral("%1 bookings of a standing order that is not there").arg(orphans);
    // The booking from prepare is the only one with DauerbuchungID 0. A count of 0 means a command
    // removed it, and 2 or more that a booking lost its order or was written without one.
    if (db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE DauerbuchungID = 0")).toInt() != 1)
        broken << QStringLiteral("the booking made by hand is gone or doubled");
    return broken;
}

// The number of kills and the time window are left out, so the defaults of Command apply.
const test::crash::Registration standingOrder({QStringLiteral("standing-order"), prepare, run, invariant});

} // namespace
