#pragma once

#include "statement/csvtable.h"
#include "statement/statement.h"

#include <QString>

namespace zelvin {

// The largest statement file that is read. A private account's statements of many years take a few
// megabytes; 100,000 lines take 29 MB as CAMT.053, 9 MB as MT940, 6 MB as CSV. A CSV or MT940 file
// is read whole and takes about ten times its size in memory (50 MB of CSV: 550 MB), so a larger
// file is refused before it is read.
inline constexpr qint64 maxStatementFileBytes = qint64(64) * 1024 * 1024;

// A statement file looked at, before its lines are read: its format, told by its content (an XML
// document is CAMT.053, a text with MT940 field tags MT940, anything else is tried as CSV), and for a
// CSV file its table, whose columns the user assigns.
struct StatementFile {
    QString path;
    StatementFormat format = StatementFormat::Csv;
    CsvTable csv;
};

// The format the beginning of a statement file's text shows: XML is CAMT.053, a text with MT940
// field tags MT940, anything else CSV.
StatementFormat statementFormatOf(QStringView head);

// Looks at a statement file. The file is only read. Refuses (StatementError naming the file) one that
// is missing or cannot be read, is empty or larger than maxStatementFileBytes (its size is checked
// before anything is read), or holds none of the three formats.
StatementFile openStatementFile(const QString& path);

// Reads the lines of a file looked at; a CSV file with the columns as assigned (complete); of an
// MT940 or CAMT file of several accounts those of the account given (without one, such a file is
// refused with SeveralAccountsError, which names them). Throws StatementError naming the file and
// the line or element of what does not read.
Statement readStatement(const StatementFile& file, const CsvColumns& columns = {}, const QString& account = {});

} // namespace zelvin
