#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

namespace zezezu {

// The operating system's file calls a copy makes, one virtual function each, the real calls by
// default. A test derives from it to record the order of the calls or to make one of them fail, as
// SQLite's test VFS does. Each returns what the system call returns and leaves errno set when it
// fails.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The real calls.
    static FileSystem& system();

    // open(2) with O_CLOEXEC added: a file descriptor, or -1.
    virtual int open(const QString& path, int flags);
    // mkostemp(3): a new file, readable and writable by its owner only, whose name is path with its
    // last six characters ("XXXXXX") replaced; path is changed to that name.
    virtual int createTemporary(QString& path);
    // flock(2).
    virtual int lock(int fd, int operation);
    virtual ssize_t read(int fd, void* buffer, size_t size);
    virtual ssize_t write(int fd, const void* data, size_t size);
    // fchmod(2).
    virtual int setMode(int fd, mode_t mode);
    // fsync(2): the file's bytes and its metadata (a folder's names) are on the disk.
    virtual int sync(int fd);
    // rename(2): replaces to, if it exists, in one step.
    virtual int rename(const QString& from, const QString& to);
    // unlink(2).
    virtual int remove(const QString& path);
    // The bytes a new file may still take in dir; nothing when the file system does not say.
    virtual std::optional<qint64> freeSpace(const QString& dir);
};

} // namespace zezezu
