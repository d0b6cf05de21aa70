#pragma once

#include "core/formattedquerymodel.h"
#include "core/recordsource.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace zelvin {

class Database;

// A list as its grid shows it: the rows of its record source in the grid's order, each column of
// its kind, under the grid's headings. name is what messages call the list ("Anzeige").
struct ShownList {
    QString name;
    RecordSource source;
    QList<ColumnKind> kinds;  // a column without a kind is text
    QStringList headings;     // empty: the column names of the query
    qint64 rows = -1;         // the rows of the list when its grid has counted them, else -1
};

// How far the writing is: rows written of the rows there are (-1 while they are still being counted).
// Returning false stops it.
using ExportProgress = std::function<bool(qint64 written, qint64 total)>;

enum class ExportResult {
    Written,        // the file holds the headings and every row
    NothingToWrite, // the list has no row: no file was written
    Cancelled,      // progress stopped it: no file was written
};

// The text of one cell as a German spreadsheet program reads it (before quoting):
// - an amount as a number with a decimal comma and no thousands points, "-1234,56" (the form every
//   German number parser reads, whatever it makes of thousands points);
// - a date as "dd.mm.yyyy";
// - any other value as its text, with an apostrophe before a text that a spreadsheet would take for
//   a formula: one that begins (after blanks) with "=", "+", "-", "@", a tab or a line break. The
//   spreadsheet then shows the text, apostrophe and all, and computes nothing. The lone "-" (the
//   remark of a booking without one) stays as it is: there is nothing after it to compute.
// An amount or date cell whose value is no amount or date is written as text.
QString csvCell(const QVariant& value, ColumnKind kind);

// One line of the file: the cells joined by ";", each in double quotes (inner quotes doubled) when
// it holds a ";", a double quote or a line break, ended by CR LF.
QByteArray csvRecord(const QStringList& cells);

// Writes the list into a CSV file as German spreadsheet programs open it directly: UTF-8 with byte
// order mark, the headings as the first line, then every row of the list in its order (csvRecord of
// csvCell). The rows are read as the grid reads them (ResultReader), exportRowsPerStep at a time, each
// window in a statement of its own, and written as they are read, so memory does not grow with the
// list and no read lock is held across the export. The file is written under a temporary name in its folder and
// takes its name only once complete: cancelled or failed, an existing file of that name stays as it
// was and no other file is left. A file that cannot be written (a folder without write permission, a
// full disk) is zelvin::Error 75 with a German text; a failing read is the engine's error.
ExportResult exportCsv(const Database& db, const ShownList& list, const QString& file,
                       const ExportProgress& progress = {});

// How many rows are read at a time; the progress hears of each window.
inline constexpr int exportRowsPerStep = 1000;

} // namespace zelvin
