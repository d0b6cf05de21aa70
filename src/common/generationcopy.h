#pragma once

#include "generationcrypto.h"
#include "generations.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

struct sqlite3;

// Writing a generation of the open ledger and unpacking one for a restore. Both write under a
// temporary name in the folder of the file they make, check what they wrote, and only then give it
// its name: a failure, a cancel or a kill at any moment leaves no generation half written and every
// older one as it was.
namespace zelvin::generations {

// What a check of a ledger copy found in it.
struct Contents {
    qint64 bookings = 0;
    QDate lastBooking; // invalid for a ledger without bookings
};

// How thoroughly a copy is checked. Quick: every page of the file read and its structure checked
// (PRAGMA quick_check, a tenth of the time), which finds what a faulty write or medium damages; it is
// the check of every new generation. Full: also every index compared with its table (PRAGMA
// integrity_check), the check of a generation before it is restored.
enum class Depth { Quick, Full };

// Checks that the file at path is a whole ledger: the engine's check of the given depth, then the
// tables and fields of the ledger. Gives its contents, or in problem the German reason it is none.
// keepGoing is asked now and then during the check; false ends it as cancelled.
struct Checked {
    std::optional<Contents> contents;
    QString problem;
    bool cancelled = false;
};
Checked checkCopy(const QString& path, Depth depth, const std::function<bool()>& keepGoing = {});

// A look at a generation that costs no more than its first bytes: its head and its length as the
// head states it. Empty when it looks whole, else the German reason. (checkCopy and the decryption
// read all of it.)
QString looksWhole(const Generation& generation);

// Asked between the steps of a long job: done of total (pages or bytes); false cancels. During the
// check of a copy it is asked from a watcher thread (never at the same time as from the job's own).
using Progress = std::function<bool(qint64 done, qint64 total)>;

enum class Result { Done, Cancelled, Failed };

struct Written {
    Result result = Result::Failed;
    QString message; // German, for a failure
    Generation generation;
    Contents contents;
    QList<Generation> removed; // older generations the rule let go once this one was checked
};

// Writes a generation of the ledger open on source into folder (made when missing), named after now.
// SQLite's online backup makes a consistent copy even while another program writes the file. With a
// key, the copy is checked in scratchFolder (the ledger's own folder: it never reaches the backup
// folder unencrypted), then encrypted into folder and read back. After the new generation is
// named, the older ones the rule of generations lets go are removed.
Written writeGeneration(sqlite3* source, const QString& folder, const QDateTime& now,
                        const std::optional<BackupKey>& key, const QString& scratchFolder,
                        const Progress& progress = {});
// The same from a connection of its own to the ledger file (read only), so that the job may run
// beside the window's thread, which keeps its connection.
Written writeGeneration(const QString& ledgerPath, const QString& folder, const QDateTime& now,
                        const std::optional<BackupKey>& key, const QString& scratchFolder,
                        const Progress& progress = {});

struct Unpacked {
    Result result = Result::Failed;
    QString message; // German, for a failure: a wrong password, a damaged generation, a full disk
    QString path;    // the checked ledger, under a temporary name in the target folder
    Contents contents;
};

// Unpacks a generation into targetFolder: decrypted with the password where it is encrypted, and
// checked as a ledger. The caller renames the file at path over the ledger, or removes it.
Unpacked unpackGeneration(const Generation& generation, const QString& password, const QString& targetFolder,
                          const Progress& progress = {});

struct Swapped {
    Result result = Result::Failed;
    QString message;   // German, for a failure
    Generation kept;   // the ledger as it was before, kept as a generation of its own (path empty: none was there)
};

// Puts an unpacked generation (unpackGeneration's path, in the ledger's folder) in the place of the
// ledger at ledgerPath. The ledger there is first kept as a plain generation in keepFolder (it is in
// clear beside the ledger already, so keepFolder is a folder on the ledger's own disk); then the
// unpacked file is renamed over it in one step. Refuses while a program holds the ledger open (its
// shared flock): the caller has closed it. On a failure the ledger is as it was and unpacked removed.
Swapped swapInGeneration(const QString& unpackedPath, const QString& ledgerPath, const QString& keepFolder,
                         const QDateTime& now);

// The prefix of the temporary files; a writer removes those that no running job holds any more.
inline constexpr auto temporaryPrefix = ".zelvin-sicherung-";

} // namespace zelvin::generations
