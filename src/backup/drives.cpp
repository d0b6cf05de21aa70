/*
 * Lists mount points and maps a directory to its own, both as root paths, so a result of driveOf
 * can be looked up in the list.
 */
#include "drives.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <unistd.h>

namespace zezezu {

bool isReadableDirectory(const QString& dir)
{
    const QFileInfo info(dir);
    // Listing needs read permission, reaching the entries needs execute permission.
    return info.isDir() && ::access(QFile::encodeName(dir).constData(), R_OK | X_OK) == 0;
}

QString driveOf(const QString& dir)
{
    const QStorageInfo storage(dir);
    return storage.isValid() && !storage.rootPath().isEmpty() ? storage.rootPath() : QStringLiteral("/");
}

QStringList readableDrives()
{
    QStringList drives;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo& volume : volumes) {
        const QString root = volume.rootPath();
        if (volume.isValid() && volume.isReady() && isReadableDirectory(root) && !drives.contains(root))
            drives << root;
    }
    // Added without the readability check, so the list is not empty even when no volume qualifies.
    const QString current = driveOf(QDir::currentPath());
    if (!drives.contains(current))
        drives << current;
    drives.sort();
    return drives;
}

} // namespace zezezu
