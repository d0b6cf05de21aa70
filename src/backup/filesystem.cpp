/*
 * Forwards file operations to the matching system calls, after turning paths into the file
 * system's encoding. Nothing is retried: a short read or write goes back to the caller as it is.
 */
#include "filesystem.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>

namespace zezezu {

FileSystem& FileSystem::system()
{
    // Built on the first call and shared by all callers.
    static FileSystem real;
    return real;
}

int FileSystem::open(const QString& path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
}

int FileSystem::createTemporary(QString& path)
{
    // mkostemp writes the new name over the X's, so it needs a writable copy; path changes after
    // success alone.
    QByteArray name = QFile::encodeName(path);
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        path = QFile::decodeName(name);
    return fd;
}

int FileSystem::lock(int fd, int operation)
{
    return ::flock(fd, operation);
}

ssize_t FileSystem::read(int fd, void* buffer, size_t size)
{
    return ::read(fd, buffer, size);
}

ssize_t FileSystem::write(int fd, const void* data, size_t size)
{
    return ::write(fd, data, size);
}

int FileSystem::setMode(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

int FileSystem::sync(int fd)
{
    return ::fsync(fd);
}

int FileSystem::rename(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}

int FileSystem::remove(const QString& path)
{
    return ::unlink(QFile::encodeName(path).constData());
}

std::optional<qint64> FileSystem::freeSpace(const QString& dir)
{
    struct statvfs status {};
    if (::statvfs(QFile::encodeName(dir).constData(), &status) != 0)
        return std::nullopt;
    // Blocks open to ordinary users times their size: 1000 blocks of 4096 give 4096000 bytes.
    return qint64(status.f_bavail) * qint64(status.f_frsize);
}

} // namespace zezezu
