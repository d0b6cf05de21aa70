#pragma once

#include <QString>

#include <optional>

namespace zezezu {

// The ledger's database file in the application directory, as the ledger itself spells it, and the
// backup copy in the backup directory. Both are found without regard to letter case.
inline constexpr auto databaseName = "zelvin.mdb";
inline constexpr auto backupName = "Zelvin.dat";

// Why a copy did not happen: the operating system's error number and text (or one of the tool's own
// numbers below), shown in the problem message.
struct Problem {
    int number = 0;
    QString text;
};
using Outcome = std::optional<Problem>; // empty: done

// The tool's own reasons, numbered above the operating system's errno values.
enum OwnProblem {
    LeftoverJournal = 1001, // the database has an unfinished journal, -wal or -shm file beside it
    NotADatabase = 1002,    // the backup file is not an SQLite database
};

// The path of name in dir: one trailing separator of dir removed, then "/" and the name, so a root
// directory gives "/Zelvin.dat".
QString filePath(const QString& dir, const QString& name);

// The file called name in dir, matched without regard to letter case (an exact match wins); an empty
// string when there is none.
QString findFile(const QString& dir, const QString& name);

// True when the file can be opened for reading (it is closed again at once); any trouble is false.
bool exists(const QString& path);

// The database file the ledger opens in dir, or dir's "zelvin.mdb" when there is none.
QString databaseFile(const QString& appDir);
// The backup file in dir, in whatever letter case it has, or dir's "Zelvin.dat" when there is none.
QString backupFile(const QString& backupDir);

// bytes / 1024 in full, with a decimal comma and no thousands separator: 976,5625.
QString kilobytes(qint64 bytes);
// "Es werden ca. 976,5625 KB Speicherplatz benötigt!" for the database in appDir; empty when there
// is none.
QString sizeLine(const QString& appDir);

// Copies the database to the backup file; restores the backup file as the database. Each writes the
// copy under a unique temporary name in the destination directory, flushes it to the disk and only
// then renames it over the destination, so a failure or a crash at any moment leaves the old file
// complete. The database is held with an exclusive flock for the copy: while the ledger has it open
// (its shared flock), both refuse. Both also refuse while the database has an unfinished journal, and
// a restore refuses a backup file that is not an SQLite database.
Outcome backUp(const QString& appDir, const QString& backupDir);
Outcome restore(const QString& appDir, const QString& backupDir);

// The prefix of the temporary files; a copy removes those that no running copy holds any more.
inline constexpr auto temporaryPrefix = ".zezezu-";

} // namespace zezezu
