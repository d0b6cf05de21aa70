#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace zelvin {

class Database;

// The history's name of a changeover: "Euro-Umstellung zum 01.01.2002".
QString changeoverCommand(const QDate& date);

// A fingerprint of everything the ledger's commands write (the tables the history records): per table
// its number of rows and a checksum over every column of every row. Two equal fingerprints mean, short
// of a checksum collision, the same data. It reads every row once (a few seconds at ten million bookings).
QString ledgerFingerprint(const Database& db);

// The changeover's entry in the history, inside its transaction just before the COMMIT: its name, the
// kept DM copy (its file name beside the ledger and its number of bookings) and the ledger's fingerprint
// as the changeover leaves it.
void recordChangeover(const Database& db, const QDate& date, const QString& copyPath, qint64 dmBookings, qint64 converted);

// Whether the entry the menu would undo is a changeover (undone by undoChangeoverAtNextStart, not by
// undoCommand).
bool isChangeoverToUndo(const Database& db);

// Takes the newest command back when it is the changeover: refused (the German message; nothing done)
// when anything was written after it (a newer command, or any change of the ledger's rows since: its
// fingerprint differs) or the kept DM copy is gone, damaged or not the one it kept. Otherwise a copy of
// the DM file, checked, waits as the pending restore (backups/automaticbackup.h) and the next start puts
// it in the ledger's place, keeping the EUR ledger as a generation of its own. The caller ends the
// program then. The DM copy beside the ledger stays as it is.
std::optional<QString> undoChangeoverAtNextStart(const Database& db, const QString& programDir);

} // namespace zelvin
