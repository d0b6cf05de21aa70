#include "findfile.h"

#include <QDir>
#include <QFileInfo>

namespace zelvin {

QString findFileIgnoringCase(const QString& dir, const QString& name)
{
    const QDir folder(dir);
    if (QFileInfo(folder.filePath(name)).isFile())
        return folder.filePath(name);
    // QDir::Name without IgnoreCase: code point order, so that spellings that differ only in case come
    // in a fixed order (ignoring case they would tie, and come in whatever order the folder holds them).
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return {};
}

} // namespace zelvin
