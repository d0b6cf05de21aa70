#include "userfile.h"

#include "core/programfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QIODevice>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvin {

namespace {

// The path with its folder resolved (links, "..") and its own name as it is: for a file that may
// not exist yet, or a link that is judged as itself.
QString withResolvedFolder(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir(folder.isEmpty() ? info.absolutePath() : folder).filePath(info.fileName());
}

// What a link points to in the end; the last link's target when that does not exist.
QString linkTarget(const QFileInfo& link)
{
    const QString canonical = link.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    QFileInfo at = link;
    for (int depth = 0; depth < 40 && at.isSymLink(); ++depth)
        at = QFileInfo(QDir(at.absolutePath()).absoluteFilePath(at.symLinkTarget()));
    return withResolvedFolder(at.filePath());
}

// Whether path is the file at other (a second name of it); a link at path is taken as itself.
bool sameFile(const QString& path, const QString& other)
{
    struct stat one {}, two {};
    return ::lstat(QFile::encodeName(path).constData(), &one) == 0 && ::stat(QFile::encodeName(other).constData(), &two) == 0
           && one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

// A name the program needs in its directory (matched without regard to letter case, as it finds them).
bool neededInProgramDir(const QString& name)
{
    const QString lower = name.toLower();
    for (const char* exact : {ledgerFileName, helpFileName, settingsFileName, "zelvin", "zezezu"}) {
        if (lower == QLatin1String(exact))
            return true;
    }
    // The layouts, the ledger's kept copies (zelvin-v3.mdb) and their journals.
    for (const char* ending : {".rpt", ".mdb", ".mdb-journal", ".mdb-wal", ".mdb-shm"}) {
        if (lower.endsWith(QLatin1String(ending)))
            return true;
    }
    return false;
}

// What path (its folder resolved) is among the kept files, as the end of "Das ist …"; nothing when
// it is none of them.
std::optional<QString> keptFile(const QString& path, const KeptFiles& kept)
{
    if (!kept.ledger.isEmpty()) {
        const QString ledger = withResolvedFolder(kept.ledger);
        if (path == ledger || sameFile(path, ledger))
            return QStringLiteral("die Datenbank, mit der das Programm gerade arbeitet");
        for (const char* journal : {"-journal", "-wal", "-shm"}) {
            if (path == ledger + QLatin1String(journal))
                return QStringLiteral("das Journal der Datenbank, mit der das Programm gerade arbeitet");
        }
    }
    if (!kept.programDir.isEmpty()) {
        const QFileInfo info(path);
        const QString canonical = QFileInfo(kept.programDir).canonicalFilePath();
        const QString programDir = canonical.isEmpty() ? QDir::cleanPath(QFileInfo(kept.programDir).absoluteFilePath()) : canonical;
        if (info.absolutePath() == programDir && neededInProgramDir(info.fileName()))
            return QStringLiteral("eine Datei, die das Programm in seinem Verzeichnis braucht");
    }
    return std::nullopt;
}

// What path is when it exists and is no plain file (a link followed).
std::optional<QString> noPlainFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return std::nullopt;
    if (info.isDir())
        return QStringLiteral("ein Ordner");
    return QStringLiteral("keine gewöhnliche Datei (eine Pipe, ein Gerät oder ein Socket)");
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool saysAnyOf(const QString& systemText, std::initializer_list<int> codes)
{
    for (const int code : codes) {
        if (systemText.contains(qt_error_string(code), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The process's umask, read without changing it (setting it to read it would race with other threads).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            bool ok = false;
            const mode_t mask = mode_t(line.mid(6).trimmed().toUInt(&ok, 8));
            if (line.startsWith("Umask:") && ok)
                return mask;
        }
    }
    return 022;
}

} // namespace

FileNotWritten::FileNotWritten(QStringList lines)
    : Error(int(OwnError::FileAccess), lines.join(u' ')), m_lines(std::move(lines))
{
}

std::optional<QStringList> refusalToWrite(const QString& file, const KeptFiles& kept)
{
    const QFileInfo chosen(file);
    const QString itself = withResolvedFolder(file);
    std::optional<QString> what = keptFile(itself, kept);
    if (!what && !chosen.isSymLink())
        what = noPlainFile(itself);
    QString because;
    if (what) {
        because = QStringLiteral("Das ist %1.").arg(*what);
    } else if (chosen.isSymLink()) {
        const QString target = linkTarget(chosen);
        what = keptFile(target, kept);
        if (!what)
            what = noPlainFile(target);
        if (what)
            because = QStringLiteral("Sie verweist auf „%1“, %2.").arg(shown(target), *what);
    }
    if (!what)
        return std::nullopt;
    return QStringList{QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(shown(file), because),
                       QStringLiteral("Bitte wählen Sie einen anderen Namen.")};
}

QStringList fileErrorLines(const QString& file, const QString& systemText)
{
    const QString folder = shown(QFileInfo(file).absolutePath());
    QString why;
    if (saysAnyOf(systemText, {ENOSPC, EFBIG, EDQUOT}))
        why = QStringLiteral("Der Datenträger ist voll.");
    else if (saysAnyOf(systemText, {EROFS}))
        why = QStringLiteral("Der Datenträger ist schreibgeschützt.");
    else if (saysAnyOf(systemText, {EACCES, EPERM}))
        why = QStringLiteral("Der Ordner „%1“ ist schreibgeschützt.").arg(folder);
    else if (saysAnyOf(systemText, {ENOENT, ENOTDIR}))
        why = QStringLiteral("Den Ordner „%1“ gibt es nicht.").arg(folder);
    else
        why = QStringLiteral("Das System meldet „%1“.").arg(systemText);
    return {QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(shown(file), why),
            QStringLiteral("Eine vorhandene Datei dieses Namens bleibt unverändert.")};
}

// The temporary file: written through the system's calls, so that a failure keeps the system's own
// reason (a QFile says "Unknown error" of a full disk), and in pieces of 64 KiB.
class UserFile::Sink : public QIODevice {
public:
    Sink(int fd, QByteArray name) : m_fd(fd), m_name(std::move(name)) { open(QIODevice::WriteOnly); }
    ~Sink() override
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            ::unlink(m_name.constData());
        }
    }

    bool isSequential() const override { return true; }
    int failure() const { return m_failure; }
    const QByteArray& name() const { return m_name; }
    int fd() const { return m_fd; }

    // Everything written on the disk; false (and failure() set) when it could not be.
    bool drain()
    {
        qsizetype done = 0;
        while (m_failure == 0 && done < m_pending.size()) {
            const ssize_t n = ::write(m_fd, m_pending.constData() + done, size_t(m_pending.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EINTR)
                m_failure = errno;
            else if (n == 0)
                m_failure = EIO;
        }
        m_pending.clear();
        return m_failure == 0;
    }
    // The file is complete and is now called target.
    void release() { m_fd = -1; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_failure != 0)
            return -1;
        m_pending.append(data, size);
        if (m_pending.size() >= 64 * 1024 && !drain())
            return -1;
        return size;
    }

private:
    int m_fd;
    QByteArray m_name;
    QByteArray m_pending;
    int m_failure = 0;
};

UserFile::UserFile(QString file, const KeptFiles& kept) : m_file(std::move(file))
{
    if (const auto refusal = refusalToWrite(m_file, kept))
        throw FileNotWritten(*refusal);
    const QFileInfo info(m_file);
    const QString folder = info.absolutePath();
    // A folder that is not there (or is a file) is said so, not as the temporary file's trouble.
    if (!QFileInfo(folder).isDir())
        fail(QFileInfo::exists(folder) ? ENOTDIR : ENOENT);
    QByteArray name = QFile::encodeName(QDir(folder).filePath(u'.' + info.fileName() + QStringLiteral(".XXXXXX")));
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        fail(errno);
    m_sink = std::make_unique<Sink>(fd, std::move(name));
}

UserFile::~UserFile()
{
    cancel();
}

QIODevice& UserFile::device()
{
    return *m_sink;
}

void UserFile::write(const QByteArray& bytes)
{
    if (m_sink->write(bytes) != bytes.size())
        fail(m_sink->failure());
}

bool UserFile::failed() const
{
    return m_sink && m_sink->failure() != 0;
}

void UserFile::commit()
{
    if (!m_sink->drain())
        fail(m_sink->failure());
    // A file replaced keeps its permissions (a link is replaced by a file of the usual ones).
    struct stat before {};
    const QByteArray target = QFile::encodeName(m_file);
    const bool replacesPlainFile = !QFileInfo(m_file).isSymLink() && ::stat(target.constData(), &before) == 0;
    const mode_t mode = replacesPlainFile ? (before.st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(m_sink->fd(), mode) != 0 || ::fsync(m_sink->fd()) != 0)
        fail(errno);
    if (::close(m_sink->fd()) != 0) {
        const int code = errno;
        ::unlink(m_sink->name().constData());
        m_sink->release();
        fail(code);
    }
    // The name taken at once, in place of whatever had it (a link is replaced itself).
    if (::rename(m_sink->name().constData(), target.constData()) != 0) {
        const int code = errno;
        ::unlink(m_sink->name().constData());
        m_sink->release();
        fail(code);
    }
    m_sink->release();
    m_sink.reset();
}

void UserFile::cancel()
{
    m_sink.reset(); // removes the temporary file
}

void UserFile::fail(int code)
{
    cancel();
    throw FileNotWritten(fileErrorLines(m_file, qt_error_string(code == 0 ? EIO : code)));
}

} // namespace zelvin
