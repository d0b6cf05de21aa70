// The search result's two writing commands under the crash harness: saving a correction (a booking
// and its counter-booking) and deleting a booking (with its counter-booking, or with the booking of
// the partner standing order). After any kill the pairs are whole (the harness's own checks), both
// rows of a transfer carry the same tick, and the two series of every standing order with a partner
// still have their bookings on the same dates: no partner is left half-deleted.

#include "crashharness.h"

#include "bookings/posting.h"
#include "core/database.h"
#include "core/dates.h"
#include "search/bookingcorrection.h"

#include <QSqlQuery>

namespace zelvin::test::crash {

namespace {

constexpr int accounts = 3;
constexpr int categoryMiete = 1;
constexpr int standingOrderPairs = 4;

QDate randomDate(QRandomGenerator& random)
{
    return QDate(1997, 1, 1).addDays(random.bounded(365));
}

void addTransfers(Database& db, QRandomGenerator& random, int count)
{
    for (int i = 0; i < count; ++i) {
        const int account = 1 + random.bounded(accounts);
        const int counterAccount = 1 + (account % accounts);
        postBooking(db, {-Cents(100 + random.bounded(100000)), account, counterAccount, categoryMiete, randomDate(random),
                         QStringLiteral("Übertrag"), 0, true});
    }
}

// One more date for both series of a standing order with a partner, in one command as the set-up and
// the extension write them.
void extendStandingOrder(Database& db, qint64 order, const QDate& date)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT ID, KontoID, Betrag FROM Dauerbuchung WHERE ID = ? OR GegenbuchungID = ?"),
                         {order, order});
    QList<Posting> postings;
    while (q.next()) {
        postings << Posting{q.value(2).toLongLong(), q.value(1).toInt(), 0, categoryMiete, date,
                            QStringLiteral("Sparplan"), q.value(0).toInt(), false};
    }
    q.finish();
    Transaction transaction(db);
    for (const Posting& posting : postings)
        postBooking(db, posting);
    transaction.commit();
}

void prepare(Database& db)
{
    for (int i = 1; i <= accounts; ++i) {
        db.run(QStringLiteral("INSERT INTO Konto (ID, Bezeichnung, Bemerkung, von, bis) VALUES (?, ?, '-', '1997-01-01', '3999-12-31')"),
               {i, QStringLiteral("Konto %1").arg(i)});
    }
    db.run(QStringLiteral("INSERT INTO Rubrik (ID, Bezeichnung, Bemerkung, von, bis) VALUES (?, 'Miete', '-', '1997-01-01', '3999-12-31')"),
           {categoryMiete});
    QRandomGenerator random(4711);
    addTransfers(db, random, 200);
    for (int pair = 0; pair < standingOrderPairs; ++pair) {
        const auto insert = QStringLiteral("INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise,"
                                           " Bemerkung, GegenbuchungID) VALUES (?, ?, ?, '1997-01-15', '1998-12-15', 'm', 'Sparplan', ?)");
        const qint64 order = db.insert(insert, {1, categoryMiete, -5000 - pair, 0});
        const qint64 partner = db.insert(insert, {2 + pair % 2, categoryMiete, 5000 + pair, order});
        db.run(QStringLiteral("UPDATE Dauerbuchung SET GegenbuchungID = ? WHERE ID = ?"), {partner, order});
        for (int month = 0; month < 24; ++month)
            extendStandingOrder(db, order, QDate(1997, 1, 15).addMonths(month));
    }
}

// A booking chosen at random among those of a kind.
std::optional<qint64> anyBooking(Database& db, QRandomGenerator& random, const QString& kind)
{
    const qint64 top = db.value(QStringLiteral("SELECT max(ID) FROM Buchung")).toLongLong();
    const QVariant id = db.value(QStringLiteral("SELECT ID FROM Buchung WHERE ID >= ? AND ") + kind + QStringLiteral(" ORDER BY ID LIMIT 1"),
                                 {random.bounded(int(top) + 1)});
    if (!id.isValid())
        return std::nullopt;
    return id.toLongLong();
}

void run(Database& db, QRandomGenerator& random)
{
    // Keep something to work on.
    if (db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE GegenbuchungID <> 0")).toInt() < 100)
        addTransfers(db, random, 50);
    const qint64 order = db.value(QStringLiteral("SELECT min(ID) FROM Dauerbuchung")).toLongLong() + 2 * random.bounded(standingOrderPairs);
    if (db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE DauerbuchungID = ?"), {order}).toInt() < 12)
        extendStandingOrder(db, order, randomDate(random));

    const int variant = random.bounded(10);
    if (variant < 6) {
        // A correction of a transfer or of a plain booking: the standing orders' series keep their amounts.
        if (const auto id = anyBooking(db, random, QStringLiteral("DauerbuchungID = 0"))) {
            const Cents amount = random.bounded(200000) - 100000;
            saveCorrection(db, {*id, randomDate(random), amount, QStringLiteral("geändert %1").arg(random.bounded(1000)),
                                random.bounded(4) == 0});
        }
    } else if (variant < 8) {
        if (const auto id = anyBooking(db, random, QStringLiteral("GegenbuchungID <> 0")))
            deleteBooking(db, *id);
    } else {
        if (const auto id = anyBooking(db, random, QStringLiteral("DauerbuchungID <> 0")))
            deleteBooking(db, *id);
    }
}

QStringList invariant(Database& db)
{
    QStringList broken;
    QSqlQuery ticks = db.run(QStringLiteral(
        "SELECT a.ID FROM Buchung a JOIN Buchung b ON b.ID = a.GegenbuchungID WHERE a.GegenbuchungID <> 0"
        " AND coalesce(a.gecheckt, '') <> coalesce(b.gecheckt, '')"));
    while (ticks.next())
        broken << QStringLiteral("transfer %1 is ticked off on one row only").arg(ticks.value(0).toLongLong());

    // The dates of a standing order's bookings and of its partner's bookings, compared date by date.
    QSqlQuery halves = db.run(QStringLiteral(
        "SELECT o.ID, d.Datum,"
        " (SELECT count(*) FROM Buchung WHERE DauerbuchungID = o.ID AND Datum = d.Datum),"
        " (SELECT count(*) FROM Buchung WHERE DauerbuchungID = o.GegenbuchungID AND Datum = d.Datum)"
        " FROM Dauerbuchung o JOIN (SELECT DISTINCT DauerbuchungID, Datum FROM Buchung WHERE DauerbuchungID <> 0) d"
        " ON d.DauerbuchungID IN (o.ID, o.GegenbuchungID) WHERE o.GegenbuchungID <> 0"));
    while (halves.next()) {
        if (halves.value(2).toInt() != halves.value(3).toInt()) {
            broken << QStringLiteral("standing order %1 and its partner differ on %2")
                          .arg(halves.value(0).toLongLong())
                          .arg(halves.value(1).toString());
        }
    }
    return broken;
}

// A command takes a few milliseconds: the kills fall within the first ten.
const Registration search({QStringLiteral("search"), prepare, run, invariant, 100, std::chrono::milliseconds(10)});

} // namespace

} // namespace zelvin::test::crash
