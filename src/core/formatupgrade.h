#pragma once

#include <QString>

namespace zelvin {

class Database;

// The newest format of the ledger file, its PRAGMA user_version. data/schema.sql creates it; an older
// file is brought to it at start by upgradeLedgerFormat, a newer one is refused.
inline constexpr int newestLedgerFormat = 2;

// The format mark of the file at path as it stands (0 for a file without one); -1 when it cannot be
// read. Opens the file read-only and changes nothing.
int storedLedgerFormat(const QString& path);

// Where the copy of a ledger of the given format is kept before its upgrade: beside the file,
// "zelvin-v1.mdb" (or "zelvin-v1 (2).mdb" when that name is taken: a kept copy is never overwritten).
QString upgradeCopyPath(const QString& ledgerPath, int format);

// Brings a ledger of an older format to the newest. First a copy of the whole file is kept beside it
// (upgradeCopyPath), written under a temporary name, checked (the engine's quick check, the number of
// bookings) and only then given its name; then every step the file lacks runs in one transaction that
// also raises the format mark. Throws DatabaseOpenError, with the file unchanged, when either fails.
void upgradeLedgerFormat(const Database& db, int format);

} // namespace zelvin
