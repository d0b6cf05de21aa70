#pragma once

#include "common/generationcopy.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelvin {

class Database;

// Where the ledger writes its backup generations, and with which key: what zelvin.ini keeps in the
// group "Sicherungen" ("Ordner", "Schluessel"). The key is only the public half of what the password
// gives (common/generationcrypto.h); the password itself is never kept.
struct BackupPlace {
    QString folder;                               // the folder "Sicherungen" of the program directory unless chosen
    std::optional<generations::BackupKey> key;    // none: the generations are written in clear

    static BackupPlace of(const QString& programDir);
    static QString defaultFolder(const QString& programDir);
    // Writes the place into zelvin.ini; false when the file could not be written.
    bool save(const QString& programDir) const;
};

// Writes a generation of the open ledger where the place says (a failure is in the result, never
// thrown): at every end of the ledger and before a command that rewrites much of it. It reads the
// file through a connection of its own, so it may run beside the window's thread.
generations::Written backUpLedger(const Database& db, const QString& programDir, const QDateTime& now,
                                  const generations::Progress& progress = {});

// A restore the user chose in "Sicherungen": the chosen generation, unpacked and checked, waits beside
// the ledger under this name until the ledger's next start puts it in the ledger's place.
QString pendingRestorePath(const QString& programDir);

// Unpacks the generation as the pending restore (replacing one chosen before).
generations::Unpacked prepareRestore(const generations::Generation& generation, const QString& password,
                                     const QString& programDir, const generations::Progress& progress = {});

// At start, before the ledger is opened: a pending restore is put in the ledger's place, the ledger as
// it was kept as a generation of its own in the folder "Sicherungen" of the program directory.
// Nothing when no restore waits.
std::optional<generations::Swapped> restorePending(const QString& programDir, const QString& ledgerPath,
                                                   const QDateTime& now);

} // namespace zelvin
