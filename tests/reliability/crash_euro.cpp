// The Euro changeover in the crash harness: after a kill at any moment the ledger is either the DM
// ledger as it was (every amount as prepared, no rounding booking, currency DM) or wholly converted
// (every amount converted, each account's balance on the changeover day its DM balance converted
// once, currency EUR); and every copy of the DM file that has its name is whole and holds the DM
// amounts. The command undoes a finished changeover first (in one transaction), so that it can run
// again and again.

#include "crashharness.h"

#include "core/currency.h"
#include "core/database.h"
#include "core/dates.h"
#include "euro/changeover.h"
#include "euro/euroconversion.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace zelvin::test::crash {

namespace {

const QDateTime now(QDate(2002, 2, 15), QTime(12, 0));
const QDate changeoverDay(2002, 1, 1);
const QDate firstDay(2000, 1, 1);

// The DM amounts as prepared.
const auto expectedTable = QStringLiteral("CREATE TABLE CrashDM (Tabelle TEXT, ID INTEGER, Betrag INTEGER, PRIMARY KEY (Tabelle, ID))");

void prepare(Database& db)
{
    QRandomGenerator random(20020101);
    QList<int> accounts;
    for (const char* name : {"Girokonto", "Bargeld", "Omas 'Sparbuch'", "Depot"})
        accounts << int(db.insert(QStringLiteral("INSERT INTO Konto (Bezeichnung, Bemerkung, von, bis) VALUES (?, '-', '2000-01-01', '3999-12-31')"),
                                  {QString::fromUtf8(name)}));
    const int category = int(db.insert(
        QStringLiteral("INSERT INTO Rubrik (Bezeichnung, Bemerkung, von, bis) VALUES ('Haushalt', '-', '2000-01-01', '3999-12-31')"), {}));
    const int order = int(db.insert(
        QStringLiteral("INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, GegenbuchungID)"
                       " VALUES (?, ?, -75541, '2000-01-01', '2002-12-01', 'm', 'Miete', 0)"),
        {accounts[0], category}));
    const auto book = [&](int account, qint64 amount, const QDate& date, int standingOrder, qint64 partner) {
        return db.insert(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID,"
                                        " GegenbuchungID, gecheckt) VALUES (?, ?, ?, ?, '-', ?, ?, 'ja')"),
                         {account, category, amount, isoDate(date), standingOrder, partner});
    };
    Transaction transaction(db);
    for (int i = 0; i < 3000; ++i) {
        const QDate date = firstDay.addDays(random.bounded(800));
        const int account = accounts[random.bounded(int(accounts.size()))];
        const qint64 amount = random.bounded(1, 500000);
        if (i % 10 == 0) {
            const int other = accounts[(accounts.indexOf(account) + 1) % accounts.size()];
            const qint64 first = book(account, -amount, date, 0, 0);
            const qint64 second = book(other, amount, date, 0, first);
            db.run(QStringLiteral("UPDATE Buchung SET GegenbuchungID = ? WHERE ID = ?"), {second, first});
        } else {
            book(account, random.bounded(2) ? amount : -amount, date, 0, 0);
        }
    }
    for (int month = 0; month < 36; ++month)
        book(accounts[0], -75541, firstDay.addMonths(month), order, 0);
    db.run(expectedTable);
    db.run(QStringLiteral("INSERT INTO CrashDM SELECT 'Buchung', ID, Betrag FROM Buchung"));
    db.run(QStringLiteral("INSERT INTO CrashDM SELECT 'Dauerbuchung', ID, Betrag FROM Dauerbuchung"));
    transaction.commit();
}

// Undoes a finished changeover (one transaction), drops the copies of the earlier runs, and changes
// the ledger to EUR again.
void run(Database& db, QRandomGenerator&)
{
    const QDir dir = QFileInfo(db.path()).dir();
    for (const QString& copy : dir.entryList({QStringLiteral("zelvin-DM*.mdb")}, QDir::Files))
        QFile::remove(dir.filePath(copy));
    if (ledgerCurrency(db) == euroCurrency()) {
        Transaction transaction(db);
        db.run(QStringLiteral("DELETE FROM Buchung WHERE Bemerkung = ?"), {roundingRemark()});
        db.run(QStringLiteral("UPDATE Buchung SET Betrag = (SELECT Betrag FROM CrashDM WHERE Tabelle = 'Buchung' AND ID = Buchung.ID)"));
        db.run(QStringLiteral("UPDATE Dauerbuchung SET Betrag = (SELECT Betrag FROM CrashDM WHERE Tabelle = 'Dauerbuchung'"
                              " AND ID = Dauerbuchung.ID)"));
        db.run(QStringLiteral("DELETE FROM Merkmal WHERE Name = 'Euroumstellung'"));
        db.run(QStringLiteral("UPDATE Merkmal SET Wert = 'DM' WHERE Name = 'Waehrung'"));
        transaction.commit();
    }
    changeToEuro(db, changeoverDay, now);
}

// The amounts that differ from what the ledger in this currency must hold (rounding bookings aside).
qint64 wrongAmounts(Database& db, bool euro)
{
    registerEuroFunction(db);
    const QString expected = euro ? QStringLiteral("zelvin_euro(s.Betrag)") : QStringLiteral("s.Betrag");
    return db.value(QStringLiteral("SELECT count(*) FROM CrashDM s LEFT JOIN Buchung b ON s.Tabelle = 'Buchung' AND b.ID = s.ID"
                                   " LEFT JOIN Dauerbuchung d ON s.Tabelle = 'Dauerbuchung' AND d.ID = s.ID"
                                   " WHERE coalesce(b.Betrag, d.Betrag) IS NOT %1")
                        .arg(expected))
        .toLongLong();
}

QStringList invariant(Database& db)
{
    QStringList broken;
    const bool euro = ledgerCurrency(db) == euroCurrency();
    if (const qint64 wrong = wrongAmounts(db, euro))
        broken << QStringLiteral("%1 amounts are not those of a %2 ledger").arg(wrong).arg(euro ? "EUR" : "DM");
    const qint64 rounding = db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE Bemerkung = ?"), {roundingRemark()}).toLongLong();
    if (!euro && rounding != 0)
        broken << QStringLiteral("a DM ledger with %1 rounding bookings").arg(rounding);
    if (euro != euroChangeoverDate(db).has_value())
        broken << QStringLiteral("the changeover day is %1 stored in a %2 ledger").arg(euro ? "not" : "").arg(euro ? "EUR" : "DM");
    if (euro) {
        QSqlQuery balances = db.run(QStringLiteral(
            "SELECT b.KontoID, sum(b.Betrag), (SELECT zelvin_euro(sum(s.Betrag)) FROM CrashDM s JOIN Buchung o ON o.ID = s.ID"
            " WHERE s.Tabelle = 'Buchung' AND o.KontoID = b.KontoID AND o.Datum <= ?)"
            " FROM Buchung b WHERE b.Datum <= ? GROUP BY b.KontoID"),
                                    {isoDate(changeoverDay), isoDate(changeoverDay)});
        while (balances.next()) {
            if (balances.value(1).toLongLong() != balances.value(2).toLongLong())
                broken << QStringLiteral("account %1: %2 cents on the changeover day, its DM balance converted is %3")
                              .arg(balances.value(0).toInt())
                              .arg(balances.value(1).toLongLong())
                              .arg(balances.value(2).toLongLong());
        }
    }
    // Every kept copy (a file with its name; a temporary one the kill left behind is no copy) is a
    // whole DM ledger.
    const QDir dir = QFileInfo(db.path()).dir();
    for (const QString& name : dir.entryList({QStringLiteral("zelvin-DM*.mdb")}, QDir::Files)) {
        try {
            const auto copy = Database::open(dir.filePath(name));
            if (copy->value(QStringLiteral("PRAGMA integrity_check")).toString() != QStringLiteral("ok"))
                broken << QStringLiteral("the copy %1 is damaged").arg(name);
            if (ledgerCurrency(*copy) != dmCurrency() || wrongAmounts(*copy, false) != 0)
                broken << QStringLiteral("the copy %1 is not the DM ledger").arg(name);
        } catch (const DatabaseOpenError& error) {
            broken << QStringLiteral("the copy %1 does not open: %2").arg(name, error.message());
        }
    }
    return broken;
}

} // namespace

static const Registration euroChangeover({QStringLiteral("euro-changeover"), prepare, run, invariant, 50, std::chrono::milliseconds(150)});

} // namespace zelvin::test::crash
