#pragma once

#include "core/formattedquerymodel.h"
#include "core/recordsource.h"
#include "core/userfile.h"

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
//   The same apostrophe goes before a text that the spreadsheet would turn into a value: one that
//   looks like a number, a percentage, a date or time ("1,5", "3e5", "50%", "12.03.", "12:30") or
//   a truth value ("TRUE", "WAHR"), so a remark "1,5" stays the text it is. A value that is a
//   number in the list (an ID) is written as the number.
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
// was and no other file is left (UserFile: a link of that name is replaced itself, never what it
// points to). A file that must not be written (one of kept, no plain file) or cannot be (a folder
// without write permission, a full disk) is FileNotWritten; a read that fails, also in the middle
// of the list, is the engine's error, and no file is written either.
ExportResult exportCsv(const Database& db, const ShownList& list, const QString& file, const KeptFiles& kept,
                       const ExportProgress& progress = {});

// A short list the program holds itself (the categories of a period, a few hundred rows), written as
// exportCsv writes a list: the same file, cells and headings, whole or not at all.
struct HeldList {
    QStringList headings;
    QList<ColumnKind> kinds;
    QList<QVariantList> rows;
};
ExportResult exportCsv(const HeldList& list, const QString& file, const KeptFiles& kept);

// How many rows are read at a time; the progress hears of each window.
inline constexpr int exportRowsPerStep = 1000;

} // namespace zelvin
