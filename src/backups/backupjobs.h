#pragma once

#include "backups/automaticbackup.h"

#include <QString>

class QWidget;

namespace zelvin {

struct Context;

// The backup generations the ledger writes by itself. The work runs beside the window's thread (it
// reads the file through a connection of its own); the window stays painted and, once the work has
// taken half a second, shows its progress with "Abbrechen" (WorkProgress).

// Writes a generation where BackupPlace says.
generations::Written writeGenerationShowingProgress(Context& context, QWidget* parent);
// Unpacks the generation as the restore that waits for the next start (prepareRestore).
generations::Unpacked prepareRestoreShowingProgress(Context& context, QWidget* parent,
                                                    const generations::Generation& generation, const QString& password);

// At the end of the ledger: a failure or a cancel is said, and the ledger closes all the same.
void backUpAtEnd(Context& context, QWidget* parent);

// Before a command that rewrites much of the ledger (freezing, the Euro changeover, a large
// take-over): true when the generation was written, or when the user chose to go on without one.
bool backUpBefore(Context& context, QWidget* parent, const QString& command);

} // namespace zelvin
