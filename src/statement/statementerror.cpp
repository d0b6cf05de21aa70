/*
 * Builds the exception for unreadable statement files; faultAtLine adds the line number and leaves
 * the rest to unreadableFile.
 */
#include "statementerror.h"

#include <QFileInfo>

namespace zelvin {

// The base class is initialised first, so the lines are joined for what() before they are moved
// into m_lines.
StatementError::StatementError(QStringList lines)
    : std::runtime_error(lines.join(u' ').toStdString()), m_lines(std::move(lines))
{
}

StatementError unreadableFile(const QString& path, const QString& reason)
{
    return StatementError({QStringLiteral("Die Datei „%1“ kann nicht als Kontoauszug gelesen werden:").arg(QFileInfo(path).fileName()),
                           reason, QStringLiteral("Im Haushaltsbuch wurde nichts verändert.")});
}

StatementError faultAtLine(const QString& path, int line, const QString& fault)
{
    return unreadableFile(path, QStringLiteral("Zeile %1: %2").arg(line).arg(fault));
}

} // namespace zelvin
