#pragma once

#include "euro/changeover.h"

#include <optional>

namespace zelvin {

class WorkProgress;

// The changeover as "Euro-Umstellung" runs it: changeToEuro on a thread of its own, through a
// connection of its own to the ledger file (opened as the ledger opens it), while the window's
// thread only shows the progress and passes "Abbrechen" on (runBeside), so that no step, and not the
// final commit either, holds the window. db is the window's connection: it is only asked for the
// file's name, and must hold no statement open meanwhile (it would hold up the changeover's lock).
// A failure of the changeover (zelvin::Error) is thrown on the caller's thread.
ChangeoverOutcome changeToEuroBesideWindow(const Database& db, const QDate& date, const QDateTime& now, WorkProgress& progress);

// undoChangeoverAtNextStart (euro/changeoverundo.h) as "Bearbeiten" › "Rückgängig" runs it: on a thread
// of its own through a connection of its own, since its checks read every row of the ledger and the
// whole DM copy; the window's thread shows the progress meanwhile. Its refusal, or nothing when the DM
// copy waits for the next start.
std::optional<QString> undoChangeoverBesideWindow(const Database& db, const QString& programDir, WorkProgress& progress);

} // namespace zelvin
