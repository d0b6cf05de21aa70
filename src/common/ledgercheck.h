#pragma once

#include "problem.h"

namespace zezezu {

// What the checked file is to the user, for the message: the ledger's database (before a backup) or
// the backup copy (before a restore).
enum class FileRole { Database, Backup };

// Whether the file open as fd under path is a readable ledger that may be copied: an SQLite file as
// long as its header says, with the ledger's four tables and their fields, that passes PRAGMA
// quick_check. Otherwise a German text names what is wrong.
//
// SQLite reads the file read-only and as immutable: it takes no lock of its own, rolls nothing back
// and creates nothing beside the file. So the caller holds the tool's flock (no ledger writes the
// file meanwhile) and has refused the file when a journal or WAL beside it still holds data, which
// an immutable read does not see.
Outcome checkLedger(int fd, const QString& path, FileRole role);

} // namespace zezezu
