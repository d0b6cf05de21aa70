#include "csvtable.h"

#include "statement/statementerror.h"

#include <QHash>
#include <QRegularExpression>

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
    int fieldLine = 1;
    record.line = 1;

    const auto endField = [&] {
        record.fields << (wasQuoted ? field : field.trimmed());
        field.clear();
        wasQuoted = false;
        fieldLine = line;
    };
    const auto endRecord = [&](int nextLine) {
        endField();
        const bool empty = std::all_of(record.fields.cbegin(), record.fields.cend(), [](const QString& f) { return f.isEmpty(); });
        if (!empty)
            records << record;
        record = CsvRecord{nextLine, {}};
    };
    const auto add = [&](QChar c) {
        if (field.size() >= maxCsvFieldCharacters) {
            throw faultAtLine(path, fieldLine, QStringLiteral("Ein Feld ist länger als %1 Zeichen; so lange Texte schreibt keine Bank.")
                                                   .arg(formatCount(maxCsvFieldCharacters)));
        }
        field += c;
    };

    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < size && text[i + 1] == u'"') {
                    add(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                add(c);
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
            add(c);
        }
    }
    if (quoted) {
        throw faultAtLine(path, quoteLine, QStringLiteral("Ein Feld in Anführungszeichen wird nicht geschlossen. "
                                                          "Die Datei endet darin und ist unvollständig."));
    }
    endRecord(line);
    return records;
}

// Where a row's date stands: the first field that reads as a date, when another field reads as an
// amount; -1 for a record that is no row.
int dateFieldOfRow(const CsvRecord& record)
{
    int dateField = -1;
    for (int i = 0; i < record.fields.size(); ++i) {
        if (csvDate(record.fields[i])) {
            dateField = i;
            break;
        }
    }
    if (dateField < 0)
        return -1;
    for (int i = 0; i < record.fields.size(); ++i) {
        const QString& field = record.fields[i];
        if (i != dateField && !field.isEmpty() && !csvDate(field) && looksLikeAmount(field))
            return dateField;
    }
    return -1;
}

bool recordHasDate(const CsvRecord& record)
{
    return std::any_of(record.fields.cbegin(), record.fields.cend(), [](const QString& f) { return csvDate(f).has_value(); });
}

// A heading: two fields or more that say something, none a date or an amount.
bool looksLikeHeading(const CsvRecord& record)
{
    int named = 0;
    for (const QString& field : record.fields) {
        if (field.trimmed().isEmpty())
            continue;
        if (csvDate(field) || looksLikeAmount(field))
            return false;
        ++named;
    }
    return named >= 2;
}

QString csvLabelOf(const QString& field)
{
    QString label = field.simplified().toCaseFolded();
    while (label.endsWith(u':') || label.endsWith(u'*'))
        label.chop(1);
    return label.trimmed();
}

BalanceKind csvLabelKind(const QString& field)
{
    static const QStringList opening{QStringLiteral("anfangssaldo"), QStringLiteral("alter kontostand"), QStringLiteral("alter saldo"),
                                     QStringLiteral("saldo alt"), QStringLiteral("kontostand alt"), QStringLiteral("startsaldo"),
                                     QStringLiteral("anfangsbestand"), QStringLiteral("saldovortrag"), QStringLiteral("opening balance")};
    static const QStringList closing{QStringLiteral("endsaldo"), QStringLiteral("schlusssaldo"), QStringLiteral("neuer kontostand"),
                                     QStringLiteral("neuer saldo"), QStringLiteral("saldo neu"), QStringLiteral("kontostand neu"),
                                     QStringLiteral("kontostand"), QStringLiteral("aktueller kontostand"), QStringLiteral("saldo"),
                                     QStringLiteral("endbestand"), QStringLiteral("closing balance")};
    const QString label = csvLabelOf(field);
    if (opening.contains(label))
        return BalanceKind::Opening;
    if (closing.contains(label))
        return BalanceKind::Closing;
    // "Kontostand vom 31.05.1997", "Saldo am 31.05.1997"
    for (const QString& start : {QStringLiteral("kontostand vom "), QStringLiteral("kontostand am "), QStringLiteral("saldo vom "),
                                 QStringLiteral("saldo am "), QStringLiteral("endsaldo vom "), QStringLiteral("endsaldo am ")}) {
        if (label.startsWith(start) && !datesIn(label).isEmpty())
            return BalanceKind::Closing;
    }
    return BalanceKind::None;
}

bool isCurrencyCode(const QString& field)
{
    const QString code = field.trimmed().toUpper();
    return code == u"EUR" || code == u"DEM" || code == u"DM" || code == u"€";
}

} // namespace

BalanceKind balanceKindOf(const CsvRecord& record)
{
    // Every label names a balance with one of these words, in a few words ("Kontostand vom 31.05.1997:").
    const bool named = std::any_of(record.fields.cbegin(), record.fields.cend(), [](const QString& f) {
        return f.size() <= 40
               && (f.contains(u"saldo", Qt::CaseInsensitive) || f.contains(u"kontostand", Qt::CaseInsensitive)
                   || f.contains(u"bestand", Qt::CaseInsensitive) || f.contains(u"balance", Qt::CaseInsensitive));
    });
    if (!named)
        return BalanceKind::None;
    BalanceKind kind = BalanceKind::None;
    bool amount = false;
    for (const QString& field : record.fields) {
        if (field.trimmed().isEmpty() || csvDate(field) || isCurrencyCode(field) || signMark(field) != 0)
            continue;
        if (looksLikeAmount(field)) {
            amount = true;
            continue;
        }
        const BalanceKind named = csvLabelKind(field);
        if (named == BalanceKind::None || kind != BalanceKind::None)
            return BalanceKind::None; // a text beside the label: a booking, not a balance
        kind = named;
    }
    return amount ? kind : BalanceKind::None;
}

QStringList CsvTable::columnNames() const
{
    QStringList names;
    for (int i = 0; i < columnCount; ++i) {
        const QString heading = headerRow >= 0 ? records[headerRow].fields.value(i).trimmed() : QString();
        names << (heading.isEmpty() ? QStringLiteral("Spalte %1").arg(i + 1) : heading);
    }
    return names;
}

QList<const CsvRecord*> CsvTable::rows() const
{
    QList<const CsvRecord*> rows;
    for (qsizetype i = firstRow; i >= 0 && i <= lastRow && i < records.size(); ++i) {
        if (records[i].fields.size() == columnCount && balanceKindOf(records[i]) == BalanceKind::None)
            rows << &records[i];
    }
    return rows;
}

QList<const CsvRecord*> CsvTable::around() const
{
    QList<const CsvRecord*> around;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const bool inTable = i >= firstRow && i <= lastRow;
        if (i == headerRow || (inTable && balanceKindOf(records[i]) == BalanceKind::None))
            continue;
        around << &records[i];
    }
    return around;
}

CsvTable readCsvTable(const QString& text, const QString& path)
{
    CsvTable table;
    table.separator = separatorOf(text);
    table.records = recordsOf(text, table.separator, path);

    // The number of fields and the place of the date of most rows that hold a date and an amount,
    // among the first records: the particulars of the account stand above the table, some of them
    // padded to its width with a date elsewhere ("BLZ:";"12030000";;"Datum:";"31.05.1997";…).
    const qsizetype looked = qMin(table.records.size(), qsizetype(tableFoundWithin));
    QHash<std::pair<int, int>, int> counts; // (fields, date field) → rows
    for (qsizetype i = 0; i < looked; ++i) {
        const int dateField = dateFieldOfRow(table.records[i]);
        if (dateField >= 0)
            ++counts[{int(table.records[i].fields.size()), dateField}];
    }
    if (counts.isEmpty()) {
        throw unreadableFile(path, QStringLiteral("Sie enthält weder CAMT.053 noch MT940 noch eine Tabelle mit Datum "
                                                  "und Betrag (CSV)."));
    }
    std::pair<int, int> shape{0, 0};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const int rows = it.value(), best = counts.value(shape);
        if (rows > best || (rows == best && it.key().first > shape.first))
            shape = it.key();
    }
    const int columns = shape.first;
    table.columnCount = columns;
    const auto isRow = [&](const CsvRecord& record) {
        return record.fields.size() == columns && dateFieldOfRow(record) == shape.second;
    };
    for (qsizetype i = 0; i < looked; ++i) {
        if (isRow(table.records[i])) {
            table.firstRow = int(i);
            break;
        }
    }
    // The heading is the nearest record above of the table's width that names its columns; rows
    // without a date (a pending one) may stand between.
    // A record of the width with a date where the rows have theirs is a row whose amount does not
    // read: it stays in the table, to be refused with its line.
    const int firstWithDate = table.firstRow;
    for (int i = firstWithDate - 1; i >= 0 && table.records[i].fields.size() == columns; --i) {
        if (looksLikeHeading(table.records[i])) {
            table.headerRow = i;
            table.firstRow = i + 1;
            break;
        }
        if (csvDate(table.records[i].fields.value(shape.second)))
            table.firstRow = i;
    }

    // The last row is the last record of the table's shape; below it stand footers. Between the first
    // and the last row the table has no record of another width: such a record is a row that a stray
    // quote or separator broke, and leaving it out would lose a line unseen.
    table.lastRow = table.firstRow;
    for (qsizetype i = table.firstRow; i < table.records.size(); ++i) {
        if (isRow(table.records[i]))
            table.lastRow = int(i);
    }
    // Below it, a record of the width with a date where the rows have theirs is a row whose amount
    // does not read, not a footer.
    while (table.lastRow + 1 < table.records.size()) {
        const CsvRecord& next = table.records[table.lastRow + 1];
        if (next.fields.size() != columns || !csvDate(next.fields.value(shape.second)) || balanceKindOf(next) != BalanceKind::None)
            break;
        ++table.lastRow;
    }
    for (qsizetype i = table.firstRow; i < table.lastRow; ++i) {
        const CsvRecord& record = table.records[i];
        if (record.fields.size() != columns && balanceKindOf(record) == BalanceKind::None) {
            throw faultAtLine(path, record.line, QStringLiteral("Die Zeile hat %1 Spalten, die Tabelle %2.")
                                                     .arg(record.fields.size())
                                                     .arg(columns));
        }
    }
    // A file that ends inside its last row: the record is shorter than the table and begins as a
    // row does (a date), or breaks off without the line end.
    const CsvRecord& final = table.records.constLast();
    const bool endsWithLineEnd = text.endsWith(u'\n');
    static const QRegularExpression rowStart(QStringLiteral("^[\\d.,/+-]+$")); // the beginning of a date or an amount
    const bool brokenOff = !endsWithLineEnd && (final.fields.size() > 1 || rowStart.match(final.fields.value(0)).hasMatch());
    if (table.records.size() - 1 > table.lastRow && final.fields.size() < columns && balanceKindOf(final) == BalanceKind::None
        && (recordHasDate(final) || brokenOff)) {
        throw faultAtLine(path, final.line, QStringLiteral("Die Zeile hat %1 Spalten, die Tabelle %2: Die Datei endet mitten in "
                                                           "dieser Zeile und ist unvollständig.")
                                                .arg(final.fields.size())
                                                .arg(columns));
    }
    return table;
}

bool CsvColumns::isComplete(int columnCount) const
{
    const auto inTable = [columnCount](int column) { return column >= 0 && column < columnCount; };
    return inTable(date) && (inTable(amount) || (inTable(debit) && inTable(credit)));
}

} // namespace zelvin
