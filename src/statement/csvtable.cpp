#include "csvtable.h"

#include "core/dates.h"
#include "statement/sepatext.h"
#include "statement/statementerror.h"
#include "statement/statementlimits.h"

#include <QHash>

#include <algorithm>

namespace zelvin {

namespace {

// How many records are looked through for the table's rows.
constexpr int tableFoundWithin = 1000;

// ";" when any of the first lines has one outside quotes (a ";" file writes its amounts with an
// unquoted decimal comma), else ",".
QChar separatorOf(const QString& text)
{
    bool quoted = false;
    int lines = 0;
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u';')
            return u';';
        else if (!quoted && c == u'\n' && ++lines > 50)
            break;
    }
    return u',';
}

QList<CsvRecord> recordsOf(const QString& text, QChar separator, const QString& path)
{
    QList<CsvRecord> records;
    CsvRecord record;
    QString field;
    bool quoted = false;      // inside a quoted field
    bool wasQuoted = false;   // the field began with a quote: its blanks are kept
    int line = 1;
    int quoteLine = 0;
    record.line = 1;

    const auto endField = [&] {
        record.fields << (wasQuoted ? field : field.trimmed());
        field.clear();
        wasQuoted = false;
    };
    const auto endRecord = [&](int nextLine) {
        endField();
        const bool empty = std::all_of(record.fields.cbegin(), record.fields.cend(), [](const QString& f) { return f.isEmpty(); });
        if (!empty)
            records << record;
        record = CsvRecord{nextLine, {}};
    };

    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < size && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (wasQuoted && c != separator && c != u'\n' && c != u'\r' && !c.isSpace()) {
            // Text after the quote that closed the field: a quote inside it was not doubled.
            throw faultAtLine(path, quoteLine, QStringLiteral("Ein Anführungszeichen in einem Feld ist nicht verdoppelt."));
        }
        if (c == u'"' && field.trimmed().isEmpty() && !wasQuoted) {
            field.clear();
            quoted = true;
            wasQuoted = true;
            quoteLine = line;
        } else if (c == separator) {
            endField();
        } else if (c == u'\n') {
            ++line;
            endRecord(line);
        } else if (c == u'\r') {
            // the carriage return of a Windows line end
        } else if (!wasQuoted) {
            field += c;
        }
    }
    if (quoted)
        throw faultAtLine(path, quoteLine, QStringLiteral("Ein Feld in Anführungszeichen wird nicht geschlossen."));
    endRecord(line);
    return records;
}

bool isDataRecord(const CsvRecord& record)
{
    int dateField = -1;
    for (int i = 0; i < record.fields.size(); ++i) {
        if (parseDate(record.fields[i])) {
            dateField = i;
            break;
        }
    }
    if (dateField < 0)
        return false;
    for (int i = 0; i < record.fields.size(); ++i) {
        if (i != dateField && !record.fields[i].isEmpty() && !parseDate(record.fields[i]) && csvAmount(record.fields[i]))
            return true;
    }
    return false;
}

QString normalised(const QString& heading)
{
    QString folded = heading.toCaseFolded();
    folded.remove(u' ');
    folded.remove(u'-');
    folded.remove(u'/');
    return folded;
}

} // namespace

namespace {

// A field of a CSV file as an amount, exactly as written (csvAmount).
std::optional<TypedAmount> csvTypedAmount(QStringView field)
{
    QString text = field.trimmed().toString();
    text.replace(QChar(0x2212), u'-'); // the minus sign of typeset numbers
    for (const auto* currency : {u"EUR", u"DEM", u"DM", u"€"}) {
        if (text.endsWith(QStringView(currency))) {
            text.chop(QStringView(currency).size());
            text = text.trimmed();
            break;
        }
    }
    if (text.endsWith(u'-') && !text.startsWith(u'-') && !text.startsWith(u'+')) {
        text.chop(1);
        text.prepend(u'-');
    }
    text.remove(u' ');
    return readAmount(text, AmountStyle::Signed);
}

} // namespace

std::optional<Cents> csvAmount(QStringView field)
{
    const auto amount = csvTypedAmount(field);
    return amount ? std::optional<Cents>(wholeCents(*amount)) : std::nullopt;
}

QStringList CsvTable::columnNames() const
{
    QStringList names;
    for (int i = 0; i < columnCount; ++i) {
        const QString heading = headerRow >= 0 ? records[headerRow].fields.value(i) : QString();
        names << (heading.isEmpty() ? QStringLiteral("Spalte %1").arg(i + 1) : heading);
    }
    return names;
}

QList<const CsvRecord*> CsvTable::rows() const
{
    QList<const CsvRecord*> rows;
    for (qsizetype i = firstRow; i >= 0 && i < records.size(); ++i) {
        if (records[i].fields.size() == columnCount)
            rows << &records[i];
    }
    return rows;
}

CsvTable readCsvTable(const QString& text, const QString& path)
{
    CsvTable table;
    table.separator = separatorOf(text);
    table.records = recordsOf(text, table.separator, path);

    // The number of fields of most rows that hold a date and an amount, among the first records: the
    // particulars of the account stand above the table.
    QHash<int, int> counts;
    const qsizetype looked = qMin(table.records.size(), qsizetype(tableFoundWithin));
    QList<bool> data(looked);
    for (qsizetype i = 0; i < looked; ++i) {
        data[i] = isDataRecord(table.records[i]);
        if (data[i])
            ++counts[int(table.records[i].fields.size())];
    }
    if (counts.isEmpty()) {
        throw unreadableFile(path, QStringLiteral("Sie enthält weder CAMT.053 noch MT940 noch eine Tabelle mit Datum "
                                                  "und Betrag (CSV)."));
    }
    int columns = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(columns) || (it.value() == counts.value(columns) && it.key() > columns))
            columns = it.key();
    }
    table.columnCount = columns;
    // The first row is the first record of that many fields with a date; a heading has none.
    const auto hasDate = [](const CsvRecord& record) {
        return std::any_of(record.fields.cbegin(), record.fields.cend(), [](const QString& f) { return parseDate(f).has_value(); });
    };
    for (qsizetype i = 0; i < looked; ++i) {
        if (table.records[i].fields.size() == columns && hasDate(table.records[i])) {
            table.firstRow = int(i);
            break;
        }
    }
    if (table.firstRow > 0 && table.records[table.firstRow - 1].fields.size() == columns && !hasDate(table.records[table.firstRow - 1]))
        table.headerRow = table.firstRow - 1;
    // Between its first and its last row the table has no record of another width: such a record is
    // a row that a stray quote or separator broke, and leaving it out would lose a line unseen.
    qsizetype last = table.firstRow;
    for (qsizetype i = table.firstRow; i < table.records.size(); ++i) {
        if (table.records[i].fields.size() == columns)
            last = i;
    }
    for (qsizetype i = table.firstRow; i < last; ++i) {
        const CsvRecord& record = table.records[i];
        if (record.fields.size() != columns) {
            throw faultAtLine(path, record.line, QStringLiteral("Die Zeile hat %1 Spalten, die Tabelle %2.")
                                                     .arg(record.fields.size())
                                                     .arg(columns));
        }
    }
    return table;
}

bool CsvColumns::isComplete(int columnCount) const
{
    const auto inTable = [columnCount](int column) { return column >= 0 && column < columnCount; };
    return inTable(date) && (inTable(amount) || (inTable(debit) && inTable(credit)));
}

Statement csvStatement(const CsvTable& table, const CsvColumns& columns, const QString& path)
{
    Statement statement;
    statement.format = StatementFormat::Csv;
    const QStringList names = table.columnNames();
    for (const CsvRecord* row : table.rows()) {
        StatementLine line;
        line.sourceLine = row->line;
        const QString dateText = row->fields.value(columns.date);
        const auto date = parseDate(dateText);
        if (!date) {
            throw faultAtLine(path, row->line, QStringLiteral("„%1“ in der Spalte „%2“ ist kein Datum.")
                                                   .arg(dateText, names.value(columns.date)));
        }
        line.bookingDate = *date;

        const auto amountIn = [&](int column) {
            const QString text = row->fields.value(column);
            const auto amount = csvTypedAmount(text);
            if (!amount) {
                throw faultAtLine(path, row->line, QStringLiteral("„%1“ in der Spalte „%2“ ist kein Betrag.")
                                                       .arg(text, names.value(column)));
            }
            return statementAmount(*amount, false, path, row->line, text);
        };
        if (columns.amount >= 0) {
            line.amount = amountIn(columns.amount);
        } else {
            const bool hasDebit = !row->fields.value(columns.debit).isEmpty();
            const bool hasCredit = !row->fields.value(columns.credit).isEmpty();
            if (!hasDebit && !hasCredit) {
                throw faultAtLine(path, row->line, QStringLiteral("Weder in „%1“ noch in „%2“ steht ein Betrag.")
                                                       .arg(names.value(columns.debit), names.value(columns.credit)));
            }
            const Cents debit = hasDebit ? qAbs(amountIn(columns.debit)) : 0;
            const Cents credit = hasCredit ? qAbs(amountIn(columns.credit)) : 0;
            if (debit != 0 && credit != 0) {
                throw faultAtLine(path, row->line, QStringLiteral("In „%1“ und in „%2“ steht je ein Betrag.")
                                                       .arg(names.value(columns.debit), names.value(columns.credit)));
            }
            line.amount = credit - debit;
        }
        if (columns.text >= 0)
            line.text = sepaPurpose(row->fields.value(columns.text)).simplified();
        if (columns.counterparty >= 0)
            line.counterparty = row->fields.value(columns.counterparty).simplified();
        statement.lines << line;
    }
    completePeriod(statement);
    return statement;
}

CsvColumns guessCsvColumns(const CsvTable& table)
{
    CsvColumns columns;
    if (table.headerRow < 0)
        return columns;
    const QStringList names = table.columnNames();
    const auto find = [&](std::initializer_list<const char16_t*> words) {
        for (const char16_t* word : words) {
            for (int i = 0; i < names.size(); ++i) {
                if (normalised(names[i]).startsWith(QStringView(word)))
                    return i;
            }
        }
        return -1;
    };
    columns.date = find({u"buchungstag", u"buchungsdatum", u"datum", u"buchung"});
    columns.amount = find({u"betrag", u"umsatz"});
    if (columns.amount < 0) {
        columns.debit = find({u"soll", u"belastung", u"ausgang"});
        columns.credit = find({u"haben", u"gutschrift", u"eingang"});
    }
    columns.text = find({u"verwendungszweck", u"buchungstext", u"text", u"vorgang"});
    columns.counterparty = find({u"beguenstigter", u"begünstigter", u"auftraggeber", u"empfänger", u"empfaenger",
                                 u"zahlungspflichtiger", u"name"});
    return columns;
}

} // namespace zelvin
