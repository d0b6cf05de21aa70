#include "backupfiles.h"

#include "filesystem.h"
#include "common/ledgercheck.h"
#include "common/findfile.h"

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

// Opens the database for the copy's lock. Read and write where allowed: on NFS an exclusive flock is a
// write lock and needs a descriptor open for writing; read-only otherwise (a write-protected medium).
int openDatabase(FileSystem& files, const QString& path)
{
    const int fd = files.open(path, O_RDWR);
    if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM))
        return fd;
    return files.open(path, O_RDONLY);
}

// The exclusive lock for a copy; the ledger holds a shared one on its database while it runs.
Outcome lockForCopy(FileSystem& files, int fd, const QString& path)
{
    while (files.lock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK)
            return systemProblem(error, path);
        // Who holds it cannot be told: the ledger (a shared lock) or another copy (an exclusive one).
        return Problem{error, QStringLiteral("Die Datei %1 wird gerade von einem anderen Programm benutzt, etwa von "
                                             "„Das Mervandil“ oder einem zweiten Sicherungsprogramm. Bitte beenden "
                                             "Sie dieses Programm und versuchen Sie es dann noch einmal.")
                                  .arg(quoted(path))};
    }
    return {};
}

bool nonEmpty(const QString& path)
{
    struct stat status {};
    return ::stat(native(path).constData(), &status) == 0 && status.st_size > 0;
}

// A journal with its header, or a WAL, left by a ledger that did not end properly belongs to the
// database: SQLite rolls it into whatever file then carries the name. Copying now would copy an
// unfinished state, and a restore would have the old journal rolled into the restored file. The
// ledger's start rolls the journal back (its first read) and takes the WAL in (it switches the file
// to journal_mode=DELETE), so starting and ending it once clears both. A journal whose header is still
// zero, and a shared-memory file without a WAL, hold nothing: SQLite ignores them, and so does this.
Outcome checkNoJournal(const QString& database)
{
    const QString journal = database + QStringLiteral("-journal");
    const QString wal = database + QStringLiteral("-wal");
    QString leftover;
    if (isUnfinishedJournal(journal))
        leftover = journal;
    else if (nonEmpty(wal))
        leftover = wal;
    if (leftover.isEmpty())
        return {};
    return Problem{LeftoverJournal,
                   QStringLiteral("Neben der Datenbank %1 liegt die Datei %2 einer nicht abgeschlossenen "
                                  "Sitzung. Bitte starten und beenden Sie „Das Mervandil“ einmal und "
                                  "versuchen Sie es dann noch einmal.")
                       .arg(quoted(database), quoted(leftover))};
}

// A backup file with a journal, WAL or shared-memory file beside it was copied by another program in
// the middle of a write: without them it is not whole, and with them it is no longer a copy.
Outcome checkBackupAlone(const QString& backup)
{
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString companion = backup + suffix;
        const bool holdsData = suffix == QLatin1String("-journal") ? isUnfinishedJournal(companion) : nonEmpty(companion);
        if (holdsData) {
            return Problem{LeftoverJournal,
                           QStringLiteral("Neben der Sicherung %1 liegt die Datei %2: Die Sicherung wurde während "
                                          "eines Schreibvorgangs kopiert und ist ohne diese Datei nicht vollständig. "
                                          "Es wurde nichts überschrieben. Bitte wählen Sie eine andere Sicherung aus.")
                               .arg(quoted(backup), quoted(companion))};
        }
    }
    return {};
}

// The destination needs room for the whole copy while the file it replaces is still there.
Outcome checkSpace(FileSystem& files, int source, const QString& sourcePath, const QString& target)
{
    struct stat status {};
    if (::fstat(source, &status) != 0)
        return systemProblem(errno, sourcePath);
    const QString dir = QFileInfo(target).path();
    const std::optional<qint64> free = files.freeSpace(dir);
    if (!free || *free >= status.st_size)
        return {};
    return Problem{NotEnoughSpace,
                   QStringLiteral("Im Verzeichnis %1 sind nur ca. %2 KB frei, für die Kopie werden aber ca. %3 KB "
                                  "benötigt: Die bisherige Datei bleibt stehen, bis die Kopie vollständig ist. Es "
                                  "wurde nichts überschrieben. Bitte schaffen Sie Platz oder wählen Sie ein anderes "
                                  "Ziel aus.")
                       .arg(quoted(dir), kilobytes(*free), kilobytes(status.st_size))};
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
void removeStaleTemporaries(FileSystem& files, const QString& dir)
{
    const QStringList entries = QDir(dir).entryList({QLatin1String(temporaryPrefix) + u'*'}, QDir::Files | QDir::Hidden);
    for (const QString& entry : entries) {
        const QString path = filePath(dir, entry);
        const Descriptor fd(files.open(path, O_RDONLY | O_NOFOLLOW));
        if (fd.isOpen() && files.lock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            files.remove(path);
    }
}

bool writeAll(FileSystem& files, int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = files.write(fd, data, size);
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
Outcome copyReplacing(FileSystem& files, int source, const QString& sourcePath, const QString& target)
{
    struct stat sourceStatus {};
    if (::fstat(source, &sourceStatus) != 0)
        return systemProblem(errno, sourcePath);
    const mode_t mode = modeFor(target, sourceStatus.st_mode);

    const QString dir = QFileInfo(target).path();
    removeStaleTemporaries(files, dir);
    QString temporary =
        filePath(dir, QLatin1String(temporaryPrefix) + QFileInfo(target).fileName() + QStringLiteral("-XXXXXX"));
    const Descriptor copy(files.createTemporary(temporary));
    if (!copy.isOpen())
        return systemProblem(errno, target);
    // Held until the copy is renamed or removed: a file of this name without the lock is left over,
    // and another copy into this folder removes it. (Where the medium knows no locks, that other copy
    // could remove this one's file; this copy's rename then fails and replaces nothing.)
    files.lock(copy.get(), LOCK_EX);
    const auto fail = [&](int error, const QString& path) {
        files.remove(temporary);
        return systemProblem(error, path);
    };

    if (::lseek(source, 0, SEEK_SET) < 0)
        return fail(errno, sourcePath);
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = files.read(source, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno, sourcePath);
        }
        if (got == 0)
            break;
        if (!writeAll(files, copy.get(), buffer.data(), size_t(got)))
            return fail(errno, target);
    }
    if (files.setMode(copy.get(), mode) != 0)
        return fail(errno, target);
    // The bytes are on the disk before the name points at them: a crash after the rename never
    // leaves the name on a file that is cut short.
    if (files.sync(copy.get()) != 0)
        return fail(errno, target);
    if (files.rename(temporary, target) != 0)
        return fail(errno, target);

    // The rename itself is on the disk once the folder is.
    const Descriptor folder(files.open(dir, O_RDONLY | O_DIRECTORY));
    if (!folder.isOpen())
        return systemProblem(errno, dir);
    // Some file systems cannot flush a directory (EINVAL); the rename then is as safe as they allow.
    if (files.sync(folder.get()) != 0 && errno != EINVAL)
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

bool exists(const QString& path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

QString databaseFile(const QString& appDir)
{
    // The very file the ledger opens: both look it up the same way.
    const QString found = zelvin::findFileIgnoringCase(appDir, QLatin1String(databaseName));
    return found.isEmpty() ? filePath(appDir, QLatin1String(databaseName)) : found;
}

QString backupFile(const QString& backupDir)
{
    const QString found = zelvin::findFileIgnoringCase(backupDir, QLatin1String(backupName));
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

QString sizeLine(const QString& appDir, const QString& backupDir, CopyDirection direction)
{
    const QString database = databaseFile(appDir);
    const QString backup = backupFile(backupDir);
    const bool backingUp = direction == CopyDirection::BackUp;
    const QString source = backingUp ? database : backup;
    if (!exists(source)) {
        if (backingUp)
            return {};
        return QStringLiteral("In diesem Verzeichnis liegt keine Sicherung (%1).").arg(QLatin1String(backupName));
    }
    const QString size = kilobytes(QFileInfo(source).size());
    if (!exists(backingUp ? backup : database))
        return QStringLiteral("Es werden ca. %1 KB Speicherplatz benötigt!").arg(size);
    return (backingUp ? QStringLiteral("Es werden ca. %1 KB freier Speicherplatz neben der bestehenden Sicherung benötigt!")
                      : QStringLiteral("Es werden ca. %1 KB freier Speicherplatz neben den aktuellen Daten benötigt!"))
        .arg(size);
}

bool isUnfinishedJournal(const QString& path)
{
    static const unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    const Descriptor fd(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen())
        return errno != ENOENT; // a journal that cannot be read may hold anything
    unsigned char start[sizeof magic] = {};
    ssize_t got;
    do {
        got = ::pread(fd.get(), start, sizeof start, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return true;
    return got == ssize_t(sizeof magic) && std::memcmp(start, magic, sizeof magic) == 0;
}

Outcome backUp(const QString& appDir, const QString& backupDir, FileSystem& files)
{
    const QString database = databaseFile(appDir);
    const Descriptor source(openDatabase(files, database));
    if (!source.isOpen())
        return systemProblem(errno, database);
    if (Outcome problem = lockForCopy(files, source.get(), database))
        return problem;
    if (Outcome problem = checkNoJournal(database))
        return problem;
    if (Outcome problem = checkLedger(source.get(), database, FileRole::Database))
        return problem;
    const QString backup = backupFile(backupDir);
    if (Outcome problem = checkSpace(files, source.get(), database, backup))
        return problem;
    return copyReplacing(files, source.get(), database, backup);
}

Outcome restore(const QString& appDir, const QString& backupDir, FileSystem& files)
{
    const QString backup = backupFile(backupDir);
    const Descriptor source(files.open(backup, O_RDONLY));
    if (!source.isOpen())
        return systemProblem(errno, backup);
    if (Outcome problem = checkBackupAlone(backup))
        return problem;

    // The current database stays locked until the restored file has replaced it.
    const QString database = databaseFile(appDir);
    const Descriptor current(openDatabase(files, database));
    if (!current.isOpen() && errno != ENOENT)
        return systemProblem(errno, database);
    if (current.isOpen()) {
        if (Outcome problem = lockForCopy(files, current.get(), database))
            return problem;
    }
    if (Outcome problem = checkNoJournal(database))
        return problem;
    if (Outcome problem = checkLedger(source.get(), backup, FileRole::Backup))
        return problem;
    if (Outcome problem = checkSpace(files, source.get(), backup, database))
        return problem;
    return copyReplacing(files, source.get(), backup, database);
}

} // namespace zezezu
