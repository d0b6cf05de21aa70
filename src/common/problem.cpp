#include "problem.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace zezezu {

namespace {

// What went wrong with the file at path, said in German for the failures a user meets: a file or
// folder that is not there, a missing permission, a full medium, a write-protected one. Anything else
// gets a general sentence; the system's own words follow in every case.
QString germanSystemText(int error, const QString& path, bool folder)
{
    const QString noun = folder ? QStringLiteral("das Verzeichnis") : QStringLiteral("die Datei");
    const QString Noun = folder ? QStringLiteral("Das Verzeichnis") : QStringLiteral("Die Datei");
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("%1 %2 wurde nicht gefunden.").arg(Noun, path);
    case EACCES:
    case EPERM:
        return QStringLiteral("Für %1 %2 fehlt die Berechtigung.").arg(noun, path);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Der Datenträger ist voll: %1 %2 kann nicht geschrieben werden.").arg(Noun, path);
    case EFBIG:
        return QStringLiteral("Die Datei %1 wird für den Datenträger zu groß.").arg(path);
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt: %1 %2 kann nicht geschrieben werden.").arg(Noun, path);
    default:
        return QStringLiteral("Beim Zugriff auf %1 %2 ist ein Fehler aufgetreten.").arg(noun, path);
    }
}

} // namespace

QString quoted(const QString& path)
{
    return QStringLiteral("„%1“").arg(path);
}

Problem systemProblem(int error, const QString& path)
{
    return {error, QStringLiteral("%1 (%2)").arg(germanSystemText(error, quoted(path), QFileInfo(path).isDir()),
                                                 QString::fromLocal8Bit(std::strerror(error)))};
}

} // namespace zezezu
