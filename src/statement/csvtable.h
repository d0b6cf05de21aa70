#pragma once

#include "statement/statement.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zelvin {

// One record of a CSV file: its fields, unquoted, and the line it begins on.
struct CsvRecord {
    int line = 0;
    QStringList fields;
};

// The table of bookings in a CSV file as German banks export it: fields separated by ";" or ",",
// quoted with double quotes where they hold the separator, a quote ("") or a line break; lines of
// the account's particulars above the table; the table's heading row above its first row.
struct CsvTable {
    QChar separator;
    QList<CsvRecord> records; // every record of the file that holds anything
    int headerRow = -1;       // the heading row of the table in records; -1 when it has none
    int firstRow = -1;        // the first row of the table in records
    int columnCount = 0;      // the table's rows have this many fields; other records are not part of it

    // The headings of the columns, or "Spalte 1", "Spalte 2", … without a heading row.
    QStringList columnNames() const;
    // The table's rows, from the first on: the records with the table's number of fields.
    QList<const CsvRecord*> rows() const;
};

// Reads the records of the text and finds the table in them: its rows are the records with a date
// in one field and an amount in another, its number of fields that of most such rows, its first row
// the first of them, its heading row the record right above it when that has as many fields.
// Throws StatementError naming the file when the text holds no such table or a quote is not closed.
CsvTable readCsvTable(const QString& text, const QString& path);

// Whether a field reads as an amount of a bank's CSV file: an optional sign (also a minus sign
// after the number), digits with thousands points and a decimal comma, a currency after it
// ("1.234,56 EUR"). The amount in whole cents, or nothing.
std::optional<Cents> csvAmount(QStringView field);

// Which column holds what: indexes into a row's fields, -1 for none. A row's amount stands either in
// one column (signed) or in two, debit and credit (each without regard to its sign).
struct CsvColumns {
    int date = -1;
    int amount = -1;
    int debit = -1;
    int credit = -1;
    int text = -1;
    int counterparty = -1;

    // A date and either the amount or both debit and credit, each in a column of the table.
    bool isComplete(int columnCount) const;
    bool operator==(const CsvColumns&) const = default;
};

// The lines of the table's rows with the columns as assigned. Throws StatementError naming the file
// and the line of the first row whose date or amount does not read.
Statement csvStatement(const CsvTable& table, const CsvColumns& columns, const QString& path);

// A first guess at the columns from the table's headings ("Buchungstag", "Betrag", "Soll", "Haben",
// "Verwendungszweck", "Empfänger", …): what the column assignment offers before the user chooses.
CsvColumns guessCsvColumns(const CsvTable& table);

} // namespace zelvin
