#include "csvexport.h"

#include "core/database.h"
#include "core/dates.h"
#include "core/errors.h"
#include "core/resultreader.h"
#include "core/money.h"
#include "core/userfile.h"

#include <QDir>
#include <QDeadlineTimer>

#include <algorithm>

namespace zelvin {

namespace {

// How long the count for the progress may take between two windows of rows (the window is held no
// longer than a window and this; ten million rows are counted in about the first fifty windows).
constexpr int countStepMilliseconds = 8;
// What is written to the file at a time.
constexpr qsizetype writeChunk = 64 * 1024;

// A text that a spreadsheet would compute: it begins, after blanks, with a formula's or a number's
// sign, an at sign, a tab or a line break.
bool readAsFormula(const QString& text)
{
    if (text == QStringLiteral("-"))
        return false;
    for (const QChar c : text) {
        if (c == u' ')
            continue;
        return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r' || c == u'\n';
    }
    return false;
}

// A text that a spreadsheet would take for a value rather than a text: a number ("1,5", "007",
// "3e5", "1.234"), a percentage ("50%"), a date or a time ("12.03.", "3.4", "1/2", "12:30"), an
// amount in brackets or with a currency sign ("(12)", "5 €"), a truth value ("TRUE", "wahr").
bool readAsValue(const QString& text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return false;
    for (const char* truth : {"true", "false", "wahr", "falsch"}) {
        if (value.compare(QLatin1String(truth), Qt::CaseInsensitive) == 0)
            return true;
    }
    if (!QStringLiteral("0123456789.,(€$").contains(value.front()))
        return false;
    bool digit = false;
    for (const QChar c : value) {
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (!QStringLiteral(" .,:/%eE()€$").contains(c))
            return false;
    }
    return digit;
}

// "01.03.1997": digits with the two full stops of a shown date, nothing else.
bool isShownDate(const QString& text)
{
    if (text.size() != 10)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if ((i == 2 || i == 5) ? text[i] != u'.' : !text[i].isDigit())
            return false;
    }
    return true;
}

void appendCell(QString& line, const QString& cell)
{
    const bool quoted = std::any_of(cell.cbegin(), cell.cend(),
                                    [](QChar c) { return c == u';' || c == u'"' || c == u'\r' || c == u'\n'; });
    if (!quoted) {
        line += cell;
        return;
    }
    line += u'"';
    for (const QChar c : cell) {
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

} // namespace

QString csvCell(const QVariant& value, ColumnKind kind)
{
    if (value.isNull())
        return {};
    switch (kind) {
    case ColumnKind::Amount: {
        bool isNumber = false;
        const qlonglong cents = value.toLongLong(&isNumber);
        if (isNumber)
            return formatUngroupedAmount(cents);
        break;
    }
    case ColumnKind::Date: {
        QString shown = formatStoredDate(value.toString());
        if (isShownDate(shown))
            return shown;
        break;
    }
    case ColumnKind::Text:
        break;
    }
    const QString text = value.toString();
    // A number the list holds as a number (an ID) is one in the spreadsheet too.
    const bool isText = value.typeId() == QMetaType::QString;
    return readAsFormula(text) || (isText && readAsValue(text)) ? u'\'' + text : text;
}

QByteArray csvRecord(const QStringList& cells)
{
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += u';';
        appendCell(line, cells[i]);
    }
    line += QStringLiteral("\r\n");
    return line.toUtf8();
}

ExportResult exportCsv(const Database& db, const ShownList& list, const QString& file, const KeptFiles& kept,
                       const ExportProgress& progress)
{
    if (list.source.isEmpty())
        return ExportResult::NothingToWrite;
    // The rows are read as the grid reads them, a window at a time by seeking on from the last row
    // written, each window in a statement of its own: no read lock is held between two windows (a
    // second ledger on the file books meanwhile), and a list by accounts walks the accounts one by
    // one instead of having the engine sort every row.
    const std::unique_ptr<ResultReader> reader = makeResultReader(db, list.source);
    std::vector<ResultRow> window = reader->after(nullptr, -1, exportRowsPerStep);
    if (window.empty())
        return ExportResult::NothingToWrite;
    const QStringList& names = reader->headings();
    const int columns = int(names.size());
    QList<ColumnKind> kinds = list.kinds;
    while (kinds.size() < columns)
        kinds << ColumnKind::Text;
    // The rows there are, for the progress: the grid's count, or counted in short steps between the
    // windows (never a pass over every row before the first is written).
    qint64 total = list.rows;

    UserFile out(file, kept);
    const auto writeOut = [&](QByteArray& bytes) {
        out.write(bytes);
        bytes.clear();
    };
    const auto goOn = [&](qint64 written) {
        if (total < 0 && reader->countStep(QDeadlineTimer(countStepMilliseconds)))
            total = reader->counted();
        return !progress || progress(written, total < 0 ? -1 : std::max(total, written));
    };

    QByteArray bytes("\xEF\xBB\xBF"); // UTF-8 byte order mark
    QStringList headings;
    for (int column = 0; column < columns; ++column)
        headings << csvCell(list.headings.value(column, names[column]), ColumnKind::Text);
    bytes += csvRecord(headings);

    qint64 written = 0;
    QString lines; // the rows not yet in bytes, turned into UTF-8 a window at a time
    while (!window.empty()) {
        if (!goOn(written))
            return ExportResult::Cancelled; // out leaves no file
        lines.clear();
        for (const ResultRow& row : window) {
            for (int column = 0; column < columns; ++column) {
                if (column > 0)
                    lines += u';';
                appendCell(lines, csvCell(row.values.value(column), kinds[column]));
            }
            lines += QStringLiteral("\r\n");
        }
        bytes += lines.toUtf8();
        if (bytes.size() >= writeChunk)
            writeOut(bytes);
        written += qint64(window.size());
        const ResultRow last = std::move(window.back());
        window = reader->after(&last, int(written - 1), exportRowsPerStep);
    }
    writeOut(bytes);
    if (total < 0)
        total = written;
    if (!goOn(written))
        return ExportResult::Cancelled;
    out.commit();
    return ExportResult::Written;
}

ExportResult exportCsv(const HeldList& list, const QString& file, const KeptFiles& kept)
{
    if (list.rows.isEmpty())
        return ExportResult::NothingToWrite;
    UserFile out(file, kept);
    QByteArray bytes("\xEF\xBB\xBF"); // UTF-8 byte order mark
    QStringList cells;
    for (const QString& heading : list.headings)
        cells << csvCell(heading, ColumnKind::Text);
    bytes += csvRecord(cells);
    for (const QVariantList& row : list.rows) {
        cells.clear();
        for (qsizetype column = 0; column < row.size(); ++column)
            cells << csvCell(row[column], list.kinds.value(column, ColumnKind::Text));
        bytes += csvRecord(cells);
    }
    out.write(bytes);
    out.commit();
    return ExportResult::Written;
}

} // namespace zelvin
