/*
 * Moves bookings between Buchung and Buchungsarchiv by copying, then deleting under the same
 * condition; nothing here opens a transaction, so the caller must hold one around both steps.
 */
#include "bookingarchive.h"

#include "database.h"

#include <QSqlQuery>
#include <QStringList>

namespace zelvin {

namespace {

const auto columns = QStringLiteral("ID, KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID, gecheckt");
// The same bookings for the copy and the deletion, served by the index (KontoID, Datum, Betrag).
const auto replacedBookings = QStringLiteral("FROM Buchung WHERE KontoID = ? AND Datum <= ? AND ID <> ?");
// The first ? fills SaldoID, the other three belong to replacedBookings, so values are bound in
// that order.
const auto copyToArchive =
    QStringLiteral("INSERT INTO Buchungsarchiv (SaldoID, %1) SELECT ?, %1 %2").arg(columns, replacedBookings);
const auto deleteArchived = QStringLiteral("DELETE %1").arg(replacedBookings);
const auto sumOfReplaced = QStringLiteral("SELECT coalesce(sum(Betrag), 0) %1").arg(replacedBookings);

} // namespace

qint64 moveToArchive(const Database& db, qint64 balance, int account, const QString& upTo)
{
    // The balance is bound twice: as the SaldoID stored with each row, and as the ID left out.
    db.run(copyToArchive, {balance, account, upTo, balance});
    return db.run(deleteArchived, {account, upTo, balance}).numRowsAffected();
}

void restoreArchivedBookings(const Database& db, qint64 balance)
{
    db.run(QStringLiteral("INSERT INTO Buchung (%1) SELECT %1 FROM Buchungsarchiv WHERE SaldoID = ? ORDER BY ID").arg(columns), {balance});
    db.run(QStringLiteral("DELETE FROM Buchungsarchiv WHERE SaldoID = ?"), {balance});
}

bool archiveAgain(const Database& db, qint64 balance, int account, const QString& upTo, qint64 sum)
{
    // Compared before any write; with no bookings to move, coalesce gives 0, which matches only a
    // sum of 0.
    if (db.value(sumOfReplaced, {account, upTo, balance}).toLongLong() != sum)
        return false;
    moveToArchive(db, balance, account, upTo);
    return true;
}

QStringList archiveStatements()
{
    return {copyToArchive, deleteArchived};
}

} // namespace zelvin
