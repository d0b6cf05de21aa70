// Undo and redo under the kills: transfers are posted, undone and redone at random. After any kill
// every command of the history is either wholly in the ledger (not undone: both halves of its
// transfer there) or wholly out of it (undone: neither half), never between.

#include "bookings/posting.h"
#include "core/commandhistory.h"
#include "core/database.h"
#include "crashharness.h"

#include <QSqlQuery>

using namespace zelvin;
namespace crash = zelvin::test::crash;

namespace {

const QDateTime undoNow(QDate(1997, 5, 31), QTime(12, 0));

void prepareUndo(Database& db)
{
    for (const char* name : {"Girokonto", "Bargeld"})
        db.run(QStringLiteral("INSERT INTO Konto (Bezeichnung, Bemerkung, von, bis) VALUES (?, '-', '1997-01-01', '3999-12-31')"),
               {QString::fromLatin1(name)});
    db.run(QStringLiteral("INSERT INTO Rubrik (Bezeichnung, Bemerkung, von, bis) VALUES ('Umbuchung', '-', '1997-01-01', '3999-12-31')"));
}

void runUndo(Database& db, QRandomGenerator& random)
{
    const int choice = random.bounded(3);
    if (choice == 0 && commandToUndo(db)) {
        undoCommand(db);
    } else if (choice == 1 && commandToRedo(db)) {
        redoCommand(db);
    } else {
        Posting move;
        move.amount = -random.bounded(1, 100000);
        move.account = db.value(QStringLiteral("SELECT ID FROM Konto WHERE Bezeichnung = 'Girokonto'")).toInt();
        move.counterAccount = db.value(QStringLiteral("SELECT ID FROM Konto WHERE Bezeichnung = 'Bargeld'")).toInt();
        move.withCounterBooking = true;
        move.category = db.value(QStringLiteral("SELECT ID FROM Rubrik WHERE Bezeichnung = 'Umbuchung'")).toInt();
        move.date = QDate(1997, 5, 1).addDays(random.bounded(30));
        move.remark = QStringLiteral("-");
        postIfStillAllowed(db, move, undoNow);
    }
}

QStringList undoInvariant(Database& db)
{
    QStringList broken;
    const qint64 commands = db.value(QStringLiteral("SELECT count(*) FROM Aenderungsverlauf WHERE zurueckgenommen = 0")).toLongLong();
    const qint64 bookings = db.value(QStringLiteral("SELECT count(*) FROM Buchung")).toLongLong();
    if (bookings != 2 * commands)
        broken << QStringLiteral("%1 Buchungen, aber %2 nicht rückgängig gemachte Umbuchungen").arg(bookings).arg(commands);
    // Each entry not undone still finds its rows: undoing the newest must succeed.
    if (commands > 0) {
        Transaction probe(db);
        if (const auto refusal = undoCommand(db))
            broken << *refusal;
        // rolled back: the probe leaves the ledger as the kill left it
    }
    return broken;
}

const crash::Registration undoRedo({QStringLiteral("undo-redo"), prepareUndo, runUndo, undoInvariant});

} // namespace
