#pragma once

#include <QString>

#include <functional>

namespace zelvin {

class Database;

// Where a copy of the ledger is kept beside it before a command that changes the whole file (the
// format upgrade, the Euro changeover): "zelvin-v1.mdb", "zelvin-DM.mdb" for the tag "v1" or "DM",
// or "zelvin-DM (2).mdb" when that name is taken, for a kept copy is never overwritten.
QString keptCopyPath(const QString& ledgerPath, const QString& tag);

// Told while a copy is written: how far (done of total), and false to cancel it.
using CopyProgress = std::function<bool(qint64 done, qint64 total)>;

// What keepCheckedCopy did: the copy kept, cancelled (no copy left), or why it failed (no copy left).
struct KeptCopy {
    bool kept = false;
    bool cancelled = false;
    QString failure; // a German sentence: "Die Kopie „…“ kann nicht geschrieben werden (…)."
};

// Copies the open ledger page by page into target (SQLite's online backup: a consistent copy even
// while another program reads it), under a temporary name beside it, checks the copy (the engine's
// quick check, the number of bookings against the ledger's) and only then gives it its name, where
// no file has it yet. With a progress, the copy goes a few megabytes at a time and the check runs
// beside the caller, which hears of it every few milliseconds, so that a window stays painted.
KeptCopy keepCheckedCopy(const Database& db, const QString& target, const CopyProgress& progress = {});

} // namespace zelvin
