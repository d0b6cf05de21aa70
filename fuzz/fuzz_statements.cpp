// libFuzzer target for the bank statement readers: the bytes of a file go through the decoding and
// the format detection to the CAMT.053, MT940 or CSV reader, as "Einlesen" takes them. A refusal
// (StatementError) is a right answer; besides crashes, hangs and undefined behaviour (the sanitizers)
// it checks what must hold for every statement a reader accepts.

#include "core/dates.h"
#include "statement/camtreader.h"
#include "statement/csvtable.h"
#include "statement/mt940reader.h"
#include "statement/statementerror.h"
#include "statement/statementfile.h"
#include "statement/statementlimits.h"
#include "statement/statementparts.h"
#include "statement/textdecoding.h"

#include <QBuffer>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace zelvin;

namespace {

const QString path = QStringLiteral("fuzz.dat");

void require(bool holds, const char* rule)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", rule);
        std::abort();
    }
}

void checkStatement(const Statement& statement)
{
    for (const StatementLine& line : statement.lines) {
        require(line.date().isValid(), "a line without a date");
        require(line.date() <= openEndDate(), "a line after the ledger's last day");
        require(line.sourceLine > 0, "a line without its place in the file");
        require(qAbs(line.amount) <= largestStatementAmount, "an amount larger than a booking takes");
    }
    if (statement.from.isValid() || statement.to.isValid())
        require(statement.from.isValid() && statement.to.isValid() && statement.from <= statement.to, "a period that ends before it begins");
    for (const auto& balance : {statement.opening, statement.closing}) {
        if (balance)
            require(balance->date.isValid() && qAbs(balance->amount) <= largestStatementAmount, "a balance out of range");
    }
}

// The columns of a CSV file: as guessed from its headings, else the first date and the first
// amount of its first row.
CsvColumns columnsOf(const CsvTable& table)
{
    CsvColumns columns = guessCsvColumns(table);
    if (columns.isComplete(table.columnCount) || table.rows().isEmpty())
        return columns;
    columns = CsvColumns{};
    const QStringList& fields = table.rows().constFirst()->fields;
    for (int i = 0; i < fields.size(); ++i) {
        if (columns.date < 0 && parseDate(fields[i]))
            columns.date = i;
        else if (columns.amount < 0 && csvAmount(fields[i]))
            columns.amount = i;
        else if (columns.text < 0)
            columns.text = i;
    }
    return columns;
}

Statement readBytes(const QByteArray& bytes, const QString& account = {})
{
    const QString text = decodeStatementText(bytes);
    switch (statementFormatOf(QStringView(text).left(64 * 1024))) {
    case StatementFormat::Camt053: {
        QBuffer device;
        device.setData(bytes);
        device.open(QIODevice::ReadOnly);
        return readCamt(device, path, account);
    }
    case StatementFormat::Mt940:
        return readMt940(text, path, account);
    case StatementFormat::Csv:
        break;
    }
    const CsvTable table = readCsvTable(text, path);
    return csvStatement(table, columnsOf(table), path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        try {
            checkStatement(readBytes(bytes));
        } catch (const SeveralAccountsError& several) {
            // As the user goes on: the last account of the file chosen.
            require(several.accounts().size() >= 2, "several accounts that are fewer than two");
            checkStatement(readBytes(bytes, several.accounts().constLast()));
        }
    } catch (const StatementError& error) {
        require(!error.lines().isEmpty(), "a refusal without words");
    }
    return 0;
}
