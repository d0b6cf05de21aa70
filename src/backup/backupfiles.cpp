#include "backupfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zezezu {

namespace {

// A file descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString quoted(const QString& path)
{
    return QStringLiteral("„%1“").arg(path);
}

Problem systemProblem(int error, const QString& path)
{
    return {error, QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(std::strerror(error)), quoted(path))};
}

// Opens the database for the copy's lock. Read and write where allowed: on NFS an exclusive flock is a
// write lock and needs a descriptor open for writing; read-only otherwise (a write-protected medium).
int openDatabase(const QString& path)
{
    const QByteArray name = native(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM))
        return fd;
    return ::open(name.constData(), O_RDONLY | O_CLOEXEC);
}

// The exclusive lock for a copy; the ledger holds a shared one on its database while it runs.
Outcome lockForCopy(int fd, const QString& path)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK)
            return systemProblem(error, path);
        return Problem{error, QStringLiteral("Die Datei %1 wird gerade benutzt: „Das Mervandil“ hat sie geöffnet. "
                                             "Bitte beenden Sie „Das Mervandil“ und versuchen Sie es dann noch einmal.")
                                  .arg(quoted(path))};
    }
    return {};
}

// A journal left by a ledger that did not end properly belongs to the database: SQLite rolls it back
// into whatever file then carries the name. Copying now would copy an unfinished state.
Outcome checkNoJournal(const QString& database)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString journal = database + QLatin1String(suffix);
        struct stat status {};
        if (::stat(native(journal).constData(), &status) == 0 && status.st_size > 0) {
            return Problem{LeftoverJournal,
                           QStringLiteral("Neben der Datenbank %1 liegt die Datei %2 einer nicht abgeschlossenen "
                                          "Sitzung. Bitte starten und beenden Sie „Das Mervandil“ einmal und "
                                          "versuchen Sie es dann noch einmal.")
                               .arg(quoted(database), quoted(journal))};
        }
    }
    return {};
}

bool isSqliteDatabase(int fd, Outcome& problem, const QString& path)
{
    static const char header[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char start[sizeof header];
    ssize_t got;
    do {
        got = ::pread(fd, start, sizeof start, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        problem = systemProblem(errno, path);
        return false;
    }
    return got == ssize_t(sizeof header) && std::memcmp(start, header, sizeof header) == 0;
}

// The permissions of the new file: those of the file it replaces, otherwise those a new file gets.
mode_t modeFor(const QString& target, mode_t sourceMode)
{
    struct stat status {};
    if (::stat(native(target).constData(), &status) == 0)
        return status.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return sourceMode & 0666 & ~mask;
}

// Temporary files whose copy was killed: nobody holds their lock any more.
void removeStaleTemporaries(const QString& dir)
{
    const QStringList entries = QDir(dir).entryList({QLatin1String(temporaryPrefix) + u'*'}, QDir::Files | QDir::Hidden);
    for (const QString& entry : entries) {
        const QByteArray path = native(filePath(dir, entry));
        const Descriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (fd.isOpen() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
    }
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Copies source (open for reading) to a temporary file beside target, flushes it, renames it over
// target and flushes the directory. On failure the temporary file is gone and target is as it was.
Outcome copyReplacing(int source, const QString& sourcePath, const QString& target)
{
    struct stat sourceStatus {};
    if (::fstat(source, &sourceStatus) != 0)
        return systemProblem(errno, sourcePath);
    const mode_t mode = modeFor(target, sourceStatus.st_mode);

    const QString dir = QFileInfo(target).path();
    removeStaleTemporaries(dir);
    QByteArray temporary =
        native(filePath(dir, QLatin1String(temporaryPrefix) + QFileInfo(target).fileName() + QStringLiteral("-XXXXXX")));
    const Descriptor copy(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!copy.isOpen())
        return systemProblem(errno, target);
    // Held until the copy is renamed or removed: a file of this name without the lock is left over.
    ::flock(copy.get(), LOCK_EX);
    const auto fail = [&](int error, const QString& path) {
        ::unlink(temporary.constData());
        return systemProblem(error, path);
    };

    if (::lseek(source, 0, SEEK_SET) < 0)
        return fail(errno, sourcePath);
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(source, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno, sourcePath);
        }
        if (got == 0)
            break;
        if (!writeAll(copy.get(), buffer.data(), size_t(got)))
            return fail(errno, target);
    }
    if (::fchmod(copy.get(), mode) != 0)
        return fail(errno, target);
    if (::fsync(copy.get()) != 0)
        return fail(errno, target);
    if (::rename(temporary.constData(), native(target).constData()) != 0)
        return fail(errno, target);

    const Descriptor folder(::open(native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return systemProblem(errno, dir);
    // Some file systems cannot flush a directory (EINVAL); the rename then is as safe as they allow.
    if (::fsync(folder.get()) != 0 && errno != EINVAL)
        return systemProblem(errno, dir);
    return {};
}

} // namespace

QString filePath(const QString& dir, const QString& name)
{
    QString base = dir;
    if (base.endsWith(u'/'))
        base.chop(1);
    return base + u'/' + name;
}

QString findFile(const QString& dir, const QString& name)
{
    const QString exact = filePath(dir, name);
    if (QFileInfo(exact).isFile())
        return exact;
    // The same list in the same order as the ledger searches it, so both find the same file.
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return filePath(dir, entry);
    }
    return {};
}

bool exists(const QString& path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

QString databaseFile(const QString& appDir)
{
    const QString found = findFile(appDir, QLatin1String(databaseName));
    return found.isEmpty() ? filePath(appDir, QLatin1String(databaseName)) : found;
}

QString backupFile(const QString& backupDir)
{
    const QString found = findFile(backupDir, QLatin1String(backupName));
    return found.isEmpty() ? filePath(backupDir, QLatin1String(backupName)) : found;
}

QString kilobytes(qint64 bytes)
{
    // bytes / 1024 ends after at most ten decimals: the remainder r / 1024 is r * 5^10 / 10^10.
    QString text = QString::number(bytes / 1024);
    const qint64 remainder = bytes % 1024;
    if (remainder != 0) {
        QString decimals = QStringLiteral("%1").arg(remainder * 9765625, 10, 10, QLatin1Char('0'));
        while (decimals.endsWith(u'0'))
            decimals.chop(1);
        text += u',' + decimals;
    }
    return text;
}

QString sizeLine(const QString& appDir)
{
    const QString database = findFile(appDir, QLatin1String(databaseName));
    if (!exists(database))
        return {};
    return QStringLiteral("Es werden ca. %1 KB Speicherplatz benötigt!").arg(kilobytes(QFileInfo(database).size()));
}

Outcome backUp(const QString& appDir, const QString& backupDir)
{
    const QString database = databaseFile(appDir);
    const Descriptor source(openDatabase(database));
    if (!source.isOpen())
        return systemProblem(errno, database);
    if (Outcome problem = lockForCopy(source.get(), database))
        return problem;
    if (Outcome problem = checkNoJournal(database))
        return problem;
    return copyReplacing(source.get(), database, backupFile(backupDir));
}

Outcome restore(const QString& appDir, const QString& backupDir)
{
    const QString backup = backupFile(backupDir);
    const Descriptor source(::open(native(backup).constData(), O_RDONLY | O_CLOEXEC));
    if (!source.isOpen())
        return systemProblem(errno, backup);
    Outcome problem;
    if (!isSqliteDatabase(source.get(), problem, backup)) {
        if (problem)
            return problem;
        return Problem{NotADatabase, QStringLiteral("Die Datei %1 ist keine SQLite-Datenbank und damit keine "
                                                    "Sicherung von „Das Mervandil“.")
                                         .arg(quoted(backup))};
    }

    // The current database stays locked until the restored file has replaced it.
    const QString database = databaseFile(appDir);
    const Descriptor current(openDatabase(database));
    if (!current.isOpen() && errno != ENOENT)
        return systemProblem(errno, database);
    if (current.isOpen()) {
        if (Outcome problem = lockForCopy(current.get(), database))
            return problem;
    }
    if (Outcome problem = checkNoJournal(database))
        return problem;
    return copyReplacing(source.get(), backup, database);
}

} // namespace zezezu
