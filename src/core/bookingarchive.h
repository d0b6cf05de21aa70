#pragma once

#include <QString>

namespace zelvin {

class Database;

// The bookings freezing replaces by balance bookings are not deleted but moved, in the freezing's own
// transaction, into the table Buchungsarchiv, each row as it was, with the ID of the balance booking
// that took its place. Nothing of the live ledger reads that table: lists, sums, searches and
// reports stay exactly as they were. Undoing the freezing moves the rows back (restoreArchivedBookings),
// redoing it moves them into the archive again (archiveAgain).
//
// The freezing's recording leaves these moves out (Transaction::pauseRecording): the archive's rows
// are their record, so a changeset never holds the bookings of a whole period.

// Moves the bookings of `account` dated up to `upTo` (YYYY-MM-DD), all but the balance booking
// itself, into the archive under `balance`. Returns how many were moved.
qint64 moveToArchive(const Database& db, qint64 balance, int account, const QString& upTo);

// The bookings archived under `balance` back into Buchung, with their own IDs, and out of the archive.
void restoreArchivedBookings(const Database& db, qint64 balance);

// Moves the bookings of `account` up to `upTo` into the archive under `balance` again, as the redo of a
// freezing does, provided they still add up to `sum` (the balance booking's amount). Returns false,
// having moved nothing, when they do not: the bookings were changed since the freezing was undone.
bool archiveAgain(const Database& db, qint64 balance, int account, const QString& upTo, qint64 sum);

// The statements of moveToArchive, for the test of their query plans.
QStringList archiveStatements();

} // namespace zelvin
