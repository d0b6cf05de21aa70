/*
 * Builds a Problem from a system error number: the number itself, and the system's text for it
 * with the quoted path in parentheses.
 */
#include "problem.h"

#include <cstring>

namespace zezezu {

QString quoted(const QString& path)
{
    return QStringLiteral("„%1“").arg(path);
}

Problem systemProblem(int error, const QString& path)
{
    return {error, QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(std::strerror(error)), quoted(path))};
}

} // namespace zezezu
