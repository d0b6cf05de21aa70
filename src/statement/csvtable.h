#pragma once

#include "statement/csvfields.h"
#include "statement/statement.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zelvin {

// The longest field of a CSV file that is read: a bank's purpose text takes a few hundred
// characters; a longer field is refused with its line, before it takes the memory.
inline constexpr int maxCsvFieldCharacters = 10000;

// One record of a CSV file: its fields, unquoted, and the line it begins on.
struct CsvRecord {
    int line = 0;
    QStringList fields;
};

// The table of bookings in a CSV file as German banks export it: fields separated by ";" or ",",
// quoted with double quotes where they hold the separator, a quote ("") or a line break; lines of
// the account's particulars above the table (also padded to its width: "BLZ:";"12030000";;…), the
// table's heading row above its first row; balance rows ("Anfangssaldo", "Endsaldo", "Kontostand vom
// …") above, below or at the end of it, and a bank's footer lines below it.
struct CsvTable {
    QChar separator;
    QList<CsvRecord> records; // every record of the file that holds anything
    int headerRow = -1;       // the heading row of the table in records; -1 when it has none
    int firstRow = -1;        // the first row of the table in records
    int lastRow = -1;         // the last row of the table in records
    int columnCount = 0;      // the table's rows have this many fields; other records are not part of it

    // The headings of the columns, or "Spalte 1", "Spalte 2", … without a heading row.
    QStringList columnNames() const;
    // The table's rows, from the first to the last: the records with the table's number of fields
    // that are no balance rows.
    QList<const CsvRecord*> rows() const;
    // The records around the table: above it (but its heading), below it, and its balance rows.
    QList<const CsvRecord*> around() const;
};

// Whether a record states a balance rather than a booking: a field names it ("Anfangssaldo",
// "Endsaldo", "Alter Kontostand", "Kontostand vom 31.05.1997:", …) and the others hold nothing but
// dates, amounts, a currency or S/H.
enum class BalanceKind { None, Opening, Closing };
BalanceKind balanceKindOf(const CsvRecord& record);

// Reads the records of the text and finds the table in them: its rows are the records with a date
// in one field and an amount in another, its number of fields and the place of its date those of
// most such rows, its first row the first of them (or the first below its heading), its heading
// row the nearest record above it with as many fields and neither date nor amount. Throws
// StatementError naming the file when the text holds no such table, a quote is not closed, a field
// is longer than maxCsvFieldCharacters, a row between the first and the last has another number of
// fields, or the file ends inside its last row (cut).
CsvTable readCsvTable(const QString& text, const QString& path);

// Which column holds what: indexes into a row's fields, -1 for none. A row's amount stands either in
// one column (signed, or unsigned beside a column of S/H) or in two, debit and credit (each without
// regard to its sign).
struct CsvColumns {
    int date = -1;
    int amount = -1;
    int debit = -1;
    int credit = -1;
    int text = -1;
    int counterparty = -1; // for a file that names payer and payee apart: the payee's
    int sign = -1;         // beside an unsigned amount: "S"/"H", "Soll"/"Haben"
    int payer = -1;        // the payer's column, the counterparty of money received; -1: counterparty's

    // A date and either the amount or both debit and credit, each in a column of the table.
    bool isComplete(int columnCount) const;
    bool operator==(const CsvColumns&) const = default;
};

// The lines of the table's rows with the columns as assigned: rows a status column marks as pending
// ("Umsatz vorgemerkt", "Vorgemerkt") are left out, and so are footer lines below the table; the
// statement's notes say how many and why. The period and the balances the records around the table
// state ("Zeitraum", "Anfangssaldo", "Endsaldo", "Kontostand vom …") are the statement's. Throws
// StatementError naming the file and the line of the first row whose date or amount does not read,
// whose amounts contradict the column's number form, and refuses a table whose amounts all lack a
// sign when no column gives it.
Statement csvStatement(const CsvTable& table, const CsvColumns& columns, const QString& path);

// A first guess at the columns from the table's headings: only what a heading plainly names
// ("Buchungstag", "Betrag", "Soll", "Haben", "Verwendungszweck", "Empfänger", "Zahlungsempfänger*in",
// …), never a column of account or card numbers for a name or an amount; the column of S/H from its
// values. What the column assignment offers before the user chooses.
CsvColumns guessCsvColumns(const CsvTable& table);

} // namespace zelvin
