#pragma once

#include <QString>

class QWidget;

namespace zelvin {

struct Context;

// The backup generations the ledger writes by itself, with progress and "Abbrechen" once they take
// half a second (WorkProgress).

// At the end of the ledger: a failure or a cancel is said, and the ledger closes all the same.
void backUpAtEnd(Context& context, QWidget* parent);

// Before a command that rewrites much of the ledger (freezing, the Euro changeover, a large
// take-over): true when the generation was written, or when the user chose to go on without one.
bool backUpBefore(Context& context, QWidget* parent, const QString& command);

} // namespace zelvin
