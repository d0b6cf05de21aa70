/*
 * Looks up a file in one directory, ignoring letter case if need be.
 */
#include "programfiles.h"

#include <QDir>
#include <QFileInfo>

namespace zelvin {

QString findFileIgnoringCase(const QString& dir, const QString& name)
{
    const QDir folder(dir);
    // The exact spelling wins over names that differ only in case.
    if (QFileInfo(folder.filePath(name)).isFile())
        return folder.filePath(name);
    // Without these flags hidden files would be missed.
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return {};
}

} // namespace zelvin
