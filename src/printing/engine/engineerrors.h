#pragma once

#include "core/errors.h"

#include <QString>

namespace zelvin::report {

// The report engine's own failures. Their numbers lie apart from the program's own (13, 3021) and from
// SQLite's codes, so the error report tells at once that the report engine refused.
enum class EngineError {
    LayoutMissing = 20500,      // the layout file is not there
    LayoutDamaged = 20501,      // the layout file cannot be read or is not a layout
    DatabaseUnavailable = 20502, // the database beside the layout cannot be opened
    ReadFailed = 20503,         // reading the rows failed
    Formula = 20515,            // the selection formula is refused
    FormulaField = 20520,       // a formula field setting is refused
    PrintFailed = 20530,        // the printer or the PDF file cannot be written
};

Error engineError(EngineError which, const QString& text);

} // namespace zelvin::report
