/*
 * Runs the changeover and its undoing as background work, each over a second connection to the
 * same ledger file. Both functions take the path from the window's connection, open a Database of
 * their own inside the work and hand the outcome back through runBeside. A ledger that cannot be
 * opened there comes back as a refusal text, not as an exception.
 */
#include "changeoverbeside.h"

#include "changeoverundo.h"

#include "core/database.h"
#include "core/widgets/workbeside.h"

#include <memory>

namespace zelvin {

ChangeoverOutcome changeToEuroBesideWindow(const Database& db, const QDate& date, const QDateTime& now, WorkProgress& progress)
{
    // Taken before the work starts, so that the lambda needs the path alone and leaves db to the
    // window's thread.
    const QString path = db.path();
    return runBeside<ChangeoverOutcome>(progress, QStringLiteral("Die Euro-Umstellung beginnt ..."), [&](WorkBeside& beside) {
        ChangeoverOutcome outcome;
        // Opened, used and closed on this thread, as the ledger itself opens the file: its checks,
        // the German collation, the journal and sync settings, the busy timeout.
        std::unique_ptr<Database> own;
        try {
            own = Database::open(path);
        } catch (const DatabaseOpenError& error) {
            outcome.refusal = QStringList{error.message(),
                                          QStringLiteral("Die Euro-Umstellung wurde nicht durchgeführt; das Haushaltsbuch ist unverändert.")};
            return outcome;
        }
        // The answer of tell goes straight back to changeToEuro, where false cancels and rolls
        // everything back.
        return changeToEuro(*own, date, now, [&beside](const QString& what, qint64 done, qint64 total) {
            return beside.tell(what, done, total);
        });
    });
}

std::optional<QString> undoChangeoverBesideWindow(const Database& db, const QString& programDir, WorkProgress& progress)
{
    const QString path = db.path();
    return runBeside<std::optional<QString>>(progress, QStringLiteral("Die DM-Daten werden geprüft ..."), [&](WorkBeside&) {
        std::unique_ptr<Database> own;
        try {
            own = Database::open(path);
        } catch (const DatabaseOpenError& error) {
            return std::optional<QString>(error.message() + QStringLiteral(" Es wurde nichts verändert."));
        }
        // These checks report no steps of their own, so the first text stays up throughout.
        return undoChangeoverAtNextStart(*own, programDir);
    });
}

} // namespace zelvin
