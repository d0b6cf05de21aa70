#pragma once

#include "core/dates.h"
#include "core/money.h"
#include "statement/statement.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelvin::test {

// A test file of data/.
inline QString statementFixture(const QString& name)
{
    return QStringLiteral(ZELVIN_STATEMENT_DATA "/") + name;
}

inline QByteArray statementFixtureBytes(const QString& name)
{
    QFile file(statementFixture(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return file.readAll();
}

// "02.05.1997 -680,00 | Hausverwaltung Müller | Miete Mai": the lines of a statement as the user reads them.
inline QStringList shownLines(const Statement& statement)
{
    QStringList lines;
    for (const StatementLine& line : statement.lines)
        lines << QStringLiteral("%1 %2 | %3 | %4").arg(formatDate(line.date()), formatAmount(line.amount), line.counterparty, line.text);
    return lines;
}

// "30.04.1997 955,00", or "keiner" for a balance the file does not state.
inline QString shownBalance(const std::optional<StatedBalance>& b)
{
    return b ? formatDate(b->date) + u' ' + formatAmount(b->amount) : QStringLiteral("keiner");
}

} // namespace zelvin::test
