/*
 * Reads a statement file in two steps. openStatementFile checks the path, tells the format from
 * the head of the content and, for CSV, already loads the table. readStatement then takes that
 * StatementFile and hands it to the reader of its format. Refusals raised here are StatementErrors
 * from unreadableFile.
 */
#include "statementfile.h"

#include "statement/camtreader.h"
#include "statement/mt940reader.h"
#include "statement/statementerror.h"
#include "statement/textdecoding.h"

#include <QFile>
#include <QFileInfo>

namespace zelvin {

namespace {

// How much of the file is looked at to tell its format.
constexpr qint64 headBytes = 64 * 1024;

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadableFile(path, file.errorString());
    // The size is checked again on the open file: it may have grown since it was looked at.
    if (file.size() > maxStatementFileBytes)
        throw unreadableFile(path, QStringLiteral("Sie ist größer als %1 MB.").arg(maxStatementFileBytes / (1024 * 1024)));
    return file.readAll();
}

} // namespace

// The order matters: CSV is the fallback without a test of its own, so unknown content ends up
// there.
StatementFormat statementFormatOf(QStringView head)
{
    if (head.trimmed().startsWith(u'<'))
        return StatementFormat::Camt053;
    if (looksLikeMt940(head))
        return StatementFormat::Mt940;
    return StatementFormat::Csv;
}

StatementFile openStatementFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw unreadableFile(path, QStringLiteral("Es gibt sie nicht."));
    if (!info.isFile())
        throw unreadableFile(path, QStringLiteral("Sie ist keine Datei, sondern ein Verzeichnis oder Gerät."));
    if (info.size() > maxStatementFileBytes) {
        throw unreadableFile(path, QStringLiteral("Sie ist %1 MB groß; gelesen werden Kontoauszüge bis %2 MB.")
                                       .arg(info.size() / (1024 * 1024))
                                       .arg(maxStatementFileBytes / (1024 * 1024)));
    }
    // An empty file is refused here, since it would otherwise pass as CSV.
    if (info.size() == 0)
        throw unreadableFile(path, QStringLiteral("Sie ist leer."));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadableFile(path, file.errorString());
    const QString head = decodeStatementHead(file.read(headBytes));
    file.close();

    StatementFile opened{path, statementFormatOf(head), {}};
    // Only CSV is read whole at this point, so its table is at hand before readStatement is given
    // the columns.
    if (opened.format == StatementFormat::Csv)
        opened.csv = readCsvTable(decodeStatementText(readWhole(path), path), path);
    return opened;
}

Statement readStatement(const StatementFile& file, const CsvColumns& columns, const QString& account)
{
    switch (file.format) {
    case StatementFormat::Camt053: {
        // CAMT is read from the open device, not from decoded text as the other two are. It and
        // MT940 open the path again, so the file must still be there.
        QFile device(file.path);
        if (!device.open(QIODevice::ReadOnly))
            throw unreadableFile(file.path, device.errorString());
        return readCamt(device, file.path, account);
    }
    case StatementFormat::Mt940:
        return readMt940(decodeStatementText(readWhole(file.path), file.path), file.path, account);
    case StatementFormat::Csv:
        break;
    }
    // Uses the table loaded on opening: the file is not read again, and account plays no part.
    return csvStatement(file.csv, columns, file.path);
}

} // namespace zelvin
