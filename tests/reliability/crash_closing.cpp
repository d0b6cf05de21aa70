// Freezing in the crash harness: after a kill at any moment every live account is frozen to the latest
// freeze date (exactly one booking up to that day, its balance booking) or the ledger is as it was
// before that freezing, every account's balance is what it was (so each balance booking carries the
// sum of what it replaced), and a deleted account keeps all its bookings.

#include "crashharness.h"

#include "bookings/frozenperiod.h"
#include "closing/freezing.h"
#include "core/database.h"
#include "core/dates.h"

#include <QSqlQuery>

namespace zelvin::test::crash {

namespace {

const QDateTime now(QDate(2000, 1, 1), QTime(12, 0));
const QDate firstDay(1990, 1, 1);

// Every account's balance and number of bookings when the ledger was prepared; freezing changes
// neither the balances nor anything of a deleted account.
const auto expectedTable = QStringLiteral("CREATE TABLE CrashSoll (KontoID INTEGER PRIMARY KEY, Summe INTEGER, Anzahl INTEGER)");

qint64 randomAmount(QRandomGenerator& random)
{
    return random.bounded(1, 200000);
}

void prepare(Database& db)
{
    QRandomGenerator random(19900101);
    QList<int> live;
    for (const char* name : {"Girokonto", "Bargeld", "Omas 'Sparbuch'", "Ärztekasse", "Depot"})
        live << int(db.insert(QStringLiteral("INSERT INTO Konto (Bezeichnung, Bemerkung, von, bis) VALUES (?, '-', '1990-01-01', '3999-12-31')"),
                              {QString::fromUtf8(name)}));
    const int deleted = int(db.insert(
        QStringLiteral("INSERT INTO Konto (Bezeichnung, Bemerkung, von, bis) VALUES ('Altes Konto', '-', '1990-01-01', '1990-01-01')"), {}));
    const int category = int(db.insert(
        QStringLiteral("INSERT INTO Rubrik (Bezeichnung, Bemerkung, von, bis) VALUES ('Haushalt', '-', '1990-01-01', '3999-12-31')"), {}));
    const int order = int(db.insert(
        QStringLiteral("INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, GegenbuchungID)"
                       " VALUES (?, ?, -50000, '1990-01-01', '1990-12-01', 'm', 'Miete', 0)"),
        {live[0], category}));

    const auto book = [&](int account, qint64 amount, const QDate& date, int standingOrder, qint64 partner) {
        return db.insert(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID,"
                                        " GegenbuchungID, gecheckt) VALUES (?, ?, ?, ?, '-', ?, ?, 'ja')"),
                         {account, category, amount, isoDate(date), standingOrder, partner});
    };
    Transaction transaction(db);
    for (int i = 0; i < 3000; ++i) {
        const QDate date = firstDay.addDays(random.bounded(365));
        const int account = live[random.bounded(int(live.size()))];
        if (i % 10 == 0) { // a transfer between two live accounts, both halves linked
            const int other = live[(live.indexOf(account) + 1) % live.size()];
            const qint64 amount = randomAmount(random);
            const qint64 first = book(account, -amount, date, 0, 0);
            const qint64 second = book(other, amount, date, 0, first);
            db.run(QStringLiteral("UPDATE Buchung SET GegenbuchungID = ? WHERE ID = ?"), {second, first});
        } else {
            book(account, random.bounded(2) ? randomAmount(random) : -randomAmount(random), date, 0, 0);
        }
    }
    for (int month = 0; month < 12; ++month)
        book(live[0], -50000, firstDay.addMonths(month), order, 0);
    for (int i = 0; i < 50; ++i)
        book(deleted, -randomAmount(random), firstDay.addDays(random.bounded(365)), 0, 0);
    db.run(expectedTable);
    db.run(QStringLiteral("INSERT INTO CrashSoll SELECT KontoID, sum(Betrag), count(*) FROM Buchung GROUP BY KontoID"));
    transaction.commit();
}

// Adds, for every live account, bookings that leave its balance as it is in the month after the
// latest freeze date, then freezes that month, the latest one again, or an earlier one.
void run(Database& db, QRandomGenerator& random)
{
    const QDate latest = latestFreezeDate(db).value_or(firstDay.addDays(-1));
    const QDate next = lastOfMonth(latest.addDays(1));
    {
        Transaction transaction(db);
        QSqlQuery accounts = db.run(QStringLiteral("SELECT ID FROM Konto WHERE bis IS NULL OR bis >= ?"), {isoMoment(now)});
        QList<int> ids;
        while (accounts.next())
            ids << accounts.value(0).toInt();
        const int category = db.value(QStringLiteral("SELECT ID FROM Rubrik WHERE Bezeichnung = 'Haushalt'")).toInt();
        for (const int account : ids) {
            for (int i = 0; i < 40; ++i) {
                const qint64 amount = randomAmount(random);
                for (const qint64 signedAmount : {amount, -amount}) {
                    db.run(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID,"
                                          " GegenbuchungID, gecheckt) VALUES (?, ?, ?, ?, '-', 0, 0, 'ja')"),
                           {account, category, signedAmount, isoDate(QDate(next.year(), next.month(), 1 + random.bounded(next.day())))});
                }
            }
        }
        transaction.commit();
    }
    const int pick = random.bounded(10);
    const QDate freezeDate = pick == 0 ? lastOfMonth(latest.addMonths(-1)) : pick == 1 ? latest : next;
    freezeBalances(db, freezeDate, now);
}

QStringList invariant(Database& db)
{
    QStringList broken;
    // Balances and the deleted account's bookings as prepared.
    QSqlQuery balances = db.run(QStringLiteral(
        "SELECT s.KontoID, s.Summe, coalesce(sum(b.Betrag), 0), s.Anzahl, count(b.ID), k.bis >= ? OR k.bis IS NULL"
        " FROM CrashSoll s JOIN Konto k ON k.ID = s.KontoID LEFT JOIN Buchung b ON b.KontoID = s.KontoID"
        " GROUP BY s.KontoID"),
                                {isoMoment(now)});
    while (balances.next()) {
        const int account = balances.value(0).toInt();
        if (balances.value(1).toLongLong() != balances.value(2).toLongLong())
            broken << QStringLiteral("account %1: balance %2 instead of %3")
                          .arg(account)
                          .arg(balances.value(2).toLongLong())
                          .arg(balances.value(1).toLongLong());
        if (!balances.value(5).toBool() && balances.value(3).toLongLong() != balances.value(4).toLongLong())
            broken << QStringLiteral("deleted account %1: %2 bookings instead of %3")
                          .arg(account)
                          .arg(balances.value(4).toLongLong())
                          .arg(balances.value(3).toLongLong());
    }

    // Every live account frozen to the latest freeze date: its one booking up to that day is the
    // balance booking of that day.
    const auto latest = latestFreezeDate(db);
    if (!latest)
        return broken;
    QSqlQuery frozen = db.run(
        QStringLiteral("SELECT k.ID, count(b.ID), sum(b.RubrikID = 15 AND b.Datum = ? AND b.DauerbuchungID IS NULL"
                       " AND b.GegenbuchungID IS NULL AND b.gecheckt = 'ja' AND b.Bemerkung = ?)"
                       " FROM Konto k LEFT JOIN Buchung b ON b.KontoID = k.ID AND b.Datum <= ?"
                       " WHERE k.bis IS NULL OR k.bis >= ? GROUP BY k.ID"),
        {isoDate(*latest), balanceRemark(), isoDate(*latest), isoMoment(now)});
    while (frozen.next()) {
        if (frozen.value(1).toLongLong() != 1 || frozen.value(2).toLongLong() != 1)
            broken << QStringLiteral("live account %1: %2 bookings up to the freeze date %3, %4 of them its balance booking")
                          .arg(frozen.value(0).toInt())
                          .arg(frozen.value(1).toLongLong())
                          .arg(formatDate(*latest))
                          .arg(frozen.value(2).toLongLong());
    }
    return broken;
}

} // namespace

static const Registration freezing({QStringLiteral("freezing"), prepare, run, invariant});

} // namespace zelvin::test::crash
