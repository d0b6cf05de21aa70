#pragma once

#include <QString>
#include <QStringList>

namespace zezezu {

// The "drives" of the machine: the mount points of the mounted file systems the user can read,
// sorted. The drive of the current working directory is always among them.
QStringList readableDrives();

// The mount point of the file system that holds dir ("/" when it cannot be told).
QString driveOf(const QString& dir);

// True when the directory can be listed.
bool isReadableDirectory(const QString& dir);

} // namespace zezezu
