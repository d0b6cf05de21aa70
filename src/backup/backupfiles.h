#pragma once

#include "filesystem.h"
#include "common/problem.h"

#include <QString>

namespace zezezu {

// The ledger's database file in the application directory, as the ledger itself spells it, and the
// backup copy in the backup directory. Both are found without regard to letter case.
inline constexpr auto databaseName = "zelvin.mdb";
inline constexpr auto backupName = "Zelvin.dat";

// The path of name in dir: one trailing separator of dir removed, then "/" and the name, so a root
// directory gives "/Zelvin.dat".
QString filePath(const QString& dir, const QString& name);

// True when the file can be opened for reading (it is closed again at once); any trouble is false.
bool exists(const QString& path);

// The database file the ledger opens in dir, or dir's "zelvin.mdb" when there is none.
QString databaseFile(const QString& appDir);
// The backup file in dir, in whatever letter case it has, or dir's "Zelvin.dat" when there is none.
QString backupFile(const QString& backupDir);
// (Both look the file up with findFileIgnoringCase, common/findfile.h, as the ledger does.)

// bytes / 1024 in full, with a decimal comma and no thousands separator: 976,5625.
QString kilobytes(qint64 bytes);
enum class CopyDirection { BackUp, Restore };

// The space the copy in that direction needs, for the size line under the directory heading. A copy
// is written whole beside the file it replaces before it replaces it, so where there is such a file
// the room is needed beside it:
// - backing up, the database of appDir into backupDir: "Es werden ca. 976,5625 KB Speicherplatz
//   benötigt!", or "... KB freier Speicherplatz neben der bestehenden Sicherung benötigt!" when
//   backupDir holds a backup; empty when appDir holds no database (the line keeps what it showed);
// - restoring, the backup of backupDir into appDir: the size of the backup, "... KB Speicherplatz
//   benötigt!" or "... KB freier Speicherplatz neben den aktuellen Daten benötigt!" when appDir
//   holds a database; without a backup file, that there is none to restore.
QString sizeLine(const QString& appDir, const QString& backupDir, CopyDirection direction);

// Copies the database to the backup file; restores the backup file as the database. Each writes the
// copy under a unique temporary name in the destination directory, flushes it to the disk and only
// then renames it over the destination, so a failure or a crash at any moment leaves the old file
// complete; the destination must have room for the whole copy beside the old file.
// The database is held with an exclusive flock for the copy: while the ledger has it open (its shared
// flock) or another copy runs, both refuse. Both refuse while the database has an unfinished journal
// or a WAL beside it. The file to be copied must be a readable ledger (checkLedger), and a backup file
// with a journal, WAL or shared-memory file beside it is refused: it was copied in the middle of a
// write.
// Every call that opens, reads, writes, locks, flushes, renames or removes a file goes through files:
// the system's, unless a test hands in its own.
Outcome backUp(const QString& appDir, const QString& backupDir, FileSystem& files = FileSystem::system());
Outcome restore(const QString& appDir, const QString& backupDir, FileSystem& files = FileSystem::system());

// Whether the rollback journal at path holds pages of an unfinished commit: it starts with the
// journal header's magic bytes. SQLite writes them only once the commit begins; a journal left before
// that (its header still zero) rolls nothing back, and SQLite ignores it.
bool isUnfinishedJournal(const QString& path);

// The prefix of the temporary files; a copy removes those that no running copy holds any more.
inline constexpr auto temporaryPrefix = ".zezezu-";

} // namespace zezezu
