// The steps of a copy as the file system sees them: the order of writing, flushing and renaming, what
// a failing step leaves behind, the permissions of a new file, and a second copy while the first is
// still writing. The copy's calls go through a recording file system that can make one of them fail.

#include "backupfiles.h"
#include "backupfixture.h"
#include "filesystem.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <functional>

#include <sys/stat.h>

using namespace zezezu;

namespace {

// The real file system, with every call on the files of one folder recorded as "<call> <file>"
// ("write temporary", "rename temporary Zelvin.dat", "sync folder"): the copy's temporary file is
// called "temporary", the folder itself "folder"; calls on files elsewhere are not recorded. One
// recorded call can be made to fail with an error number instead of reaching the system, and a step
// can run just before each recorded call.
class RecordingFiles final : public FileSystem {
public:
    explicit RecordingFiles(const QString& folder) : m_folder(QFileInfo(folder).absoluteFilePath()) {}

    QStringList calls;
    QString failing; // a call as recorded
    int error = 0;
    std::function<void(const QString& call)> before;

    // The calls, a run of the same call (one write after another) counted once.
    QStringList steps() const
    {
        QStringList result;
        for (const QString& call : calls) {
            if (result.isEmpty() || result.last() != call)
                result << call;
        }
        return result;
    }

    int open(const QString& path, int flags) override
    {
        const QString file = name(path);
        if (failsNow(file, QStringLiteral("open")))
            return -1;
        return opened(FileSystem::open(path, flags), file);
    }
    int createTemporary(QString& path) override
    {
        const QString file = name(path);
        if (failsNow(file, QStringLiteral("create")))
            return -1;
        return opened(FileSystem::createTemporary(path), file);
    }
    int lock(int fd, int operation) override
    {
        return failsNow(m_names.value(fd), QStringLiteral("lock")) ? -1 : FileSystem::lock(fd, operation);
    }
    ssize_t read(int fd, void* buffer, size_t size) override
    {
        return failsNow(m_names.value(fd), QStringLiteral("read")) ? -1 : FileSystem::read(fd, buffer, size);
    }
    ssize_t write(int fd, const void* data, size_t size) override
    {
        return failsNow(m_names.value(fd), QStringLiteral("write")) ? -1 : FileSystem::write(fd, data, size);
    }
    int setMode(int fd, mode_t mode) override
    {
        return failsNow(m_names.value(fd), QStringLiteral("mode")) ? -1 : FileSystem::setMode(fd, mode);
    }
    int sync(int fd) override
    {
        return failsNow(m_names.value(fd), QStringLiteral("sync")) ? -1 : FileSystem::sync(fd);
    }
    int rename(const QString& from, const QString& to) override
    {
        const QString files = name(from).isEmpty() ? QString() : name(from) + u' ' + name(to);
        return failsNow(files, QStringLiteral("rename")) ? -1 : FileSystem::rename(from, to);
    }
    int remove(const QString& path) override
    {
        return failsNow(name(path), QStringLiteral("remove")) ? -1 : FileSystem::remove(path);
    }

private:
    QString name(const QString& path) const
    {
        const QFileInfo info(path);
        if (info.absoluteFilePath() == m_folder)
            return QStringLiteral("folder");
        if (info.absolutePath() != m_folder)
            return {};
        return info.fileName().startsWith(QLatin1String(temporaryPrefix)) ? QStringLiteral("temporary") : info.fileName();
    }

    int opened(int fd, const QString& file)
    {
        if (fd >= 0)
            m_names.insert(fd, file);
        return fd;
    }

    // Records the call on file (nothing for a file outside the folder) and tells whether it is the
    // one to fail; errno is then set.
    bool failsNow(const QString& file, const QString& call)
    {
        if (file.isEmpty())
            return false;
        const QString recorded = call + u' ' + file;
        calls << recorded;
        if (before)
            before(recorded);
        if (recorded != failing)
            return false;
        errno = error;
        return true;
    }

    QString m_folder;
    QHash<int, QString> m_names;
};

// The process's umask for this object's life.
class Umask {
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};

mode_t modeOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return mode_t(-1);
    return status.st_mode & 07777;
}

QStringList temporaries(const QString& dir)
{
    return BackupFolders::names(dir).filter(QRegularExpression(QStringLiteral("^\\.zezezu-")));
}

// Two ledgers of different lengths; the first is longer than the copy's buffer, so it is written in
// more than one piece. Made once: a ledger of some megabytes takes a while.
const QByteArray& ledger(int which)
{
    static const QByteArray ledgers[] = {BackupFolders::ledger(2 * 1024 * 1024 + 100, 61), BackupFolders::ledger(60000, 62)};
    return ledgers[which];
}

// One copy in a pair of folders: its source and its destination file.
struct Copy {
    bool backingUp;
    QString appDir, backupDir;

    QString source() const { return backingUp ? appDir + QStringLiteral("/zelvin.mdb") : backupDir + QStringLiteral("/Zelvin.dat"); }
    QString target() const { return backingUp ? backupDir + QStringLiteral("/Zelvin.dat") : appDir + QStringLiteral("/zelvin.mdb"); }
    QString targetDir() const { return backingUp ? backupDir : appDir; }
    Outcome run(FileSystem& files = FileSystem::system()) const
    {
        return backingUp ? backUp(appDir, backupDir, files) : restore(appDir, backupDir, files);
    }
};

} // namespace

class tst_copysteps : public QObject {
    Q_OBJECT
private slots:
    void copyIsOnTheDiskBeforeItGetsTheName_data();
    void copyIsOnTheDiskBeforeItGetsTheName();
    void failingStepLeavesTheOldFile_data();
    void failingStepLeavesTheOldFile();
    void newFileGetsTheModeAUserExpects_data();
    void newFileGetsTheModeAUserExpects();
    void secondCopyWhileTheFirstIsWriting_data();
    void secondCopyWhileTheFirstIsWriting();
};

void tst_copysteps::copyIsOnTheDiskBeforeItGetsTheName_data()
{
    QTest::addColumn<bool>("backingUp");
    QTest::addColumn<bool>("oldTarget"); // an old backup, or a current database, is replaced
    QTest::newRow("first backup") << true << false;
    QTest::newRow("backup over the old one") << true << true;
    QTest::newRow("restore over the database") << false << true;
    QTest::newRow("restore into a folder without a database") << false << false;
}

// A crash or a power cut after the rename must find the whole copy under the name: the copy is
// written, given its permissions and flushed while it still has its temporary name, and held locked
// all along so that no other copy takes it for a left-over. The folder is flushed after the rename,
// so that the new name itself is on the disk.
void tst_copysteps::copyIsOnTheDiskBeforeItGetsTheName()
{
    QFETCH(bool, backingUp);
    QFETCH(bool, oldTarget);
    BackupFolders folders;
    const Copy copy{backingUp, folders.app(), folders.backup()};
    BackupFolders::write(copy.source(), ledger(0));
    if (oldTarget)
        BackupFolders::write(copy.target(), ledger(1));
    RecordingFiles files(copy.targetDir());

    const Outcome problem = copy.run(files);

    QVERIFY2(!problem, problem ? qPrintable(problem->text) : "");
    const QString name = QFileInfo(copy.target()).fileName();
    const QStringList steps = files.steps();
    QCOMPARE(steps.mid(steps.indexOf(QStringLiteral("create temporary"))),
             (QStringList{QStringLiteral("create temporary"), QStringLiteral("lock temporary"), QStringLiteral("write temporary"),
                          QStringLiteral("mode temporary"), QStringLiteral("sync temporary"),
                          QStringLiteral("rename temporary ") + name, QStringLiteral("open folder"), QStringLiteral("sync folder")}));
    QVERIFY(files.calls.count(QStringLiteral("write temporary")) > 1);
    QCOMPARE(BackupFolders::read(copy.target()), ledger(0));
    QCOMPARE(temporaries(copy.targetDir()), QStringList());
}

void tst_copysteps::failingStepLeavesTheOldFile_data()
{
    QTest::addColumn<bool>("backingUp");
    QTest::addColumn<QString>("failing"); // %1: the name of the destination file
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QStringList>("after"); // the calls after the failing one
    const QStringList removed{QStringLiteral("remove temporary")};
    for (const bool backingUp : {true, false}) {
        const char* direction = backingUp ? "backup" : "restore";
        QTest::addRow("%s: no permission for a new file", direction)
            << backingUp << QStringLiteral("create temporary") << EACCES << true << false << QStringList();
        QTest::addRow("%s: medium full", direction)
            << backingUp << QStringLiteral("write temporary") << ENOSPC << true << false << removed;
        QTest::addRow("%s: permissions cannot be set", direction)
            << backingUp << QStringLiteral("mode temporary") << EPERM << true << false << removed;
        QTest::addRow("%s: flushing fails", direction)
            << backingUp << QStringLiteral("sync temporary") << EIO << true << false << removed;
        QTest::addRow("%s: renaming fails", direction)
            << backingUp << QStringLiteral("rename temporary %1") << EIO << true << false << removed;
        // The copy has its name, but whether the name is on the disk cannot be told: said, not undone.
        QTest::addRow("%s: flushing the folder fails", direction)
            << backingUp << QStringLiteral("sync folder") << EIO << true << true << QStringList();
        QTest::addRow("%s: the file system cannot flush a folder", direction)
            << backingUp << QStringLiteral("sync folder") << EINVAL << false << true << QStringList();
    }
}

void tst_copysteps::failingStepLeavesTheOldFile()
{
    QFETCH(bool, backingUp);
    QFETCH(QString, failing);
    QFETCH(int, error);
    QFETCH(bool, reported);
    QFETCH(bool, replaced);
    QFETCH(QStringList, after);
    BackupFolders folders;
    const Copy copy{backingUp, folders.app(), folders.backup()};
    BackupFolders::write(copy.source(), ledger(0));
    BackupFolders::write(copy.target(), ledger(1));
    RecordingFiles files(copy.targetDir());
    files.failing = failing.arg(QFileInfo(copy.target()).fileName());
    files.error = error;

    const Outcome problem = copy.run(files);

    QVERIFY2(files.calls.contains(files.failing), qPrintable(files.calls.join(u'\n')));
    QCOMPARE(files.calls.mid(files.calls.indexOf(files.failing) + 1), after);
    if (reported) {
        QVERIFY(problem);
        QCOMPARE(problem->number, error);
    } else {
        QVERIFY2(!problem, problem ? qPrintable(problem->text) : "");
    }
    QCOMPARE(BackupFolders::read(copy.target()), replaced ? ledger(0) : ledger(1));
    QCOMPARE(BackupFolders::read(copy.source()), ledger(0));
    QCOMPARE(temporaries(copy.targetDir()), QStringList());
}

void tst_copysteps::newFileGetsTheModeAUserExpects_data()
{
    QTest::addColumn<bool>("backingUp");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("sourceMode");
    QTest::addColumn<int>("mode");
    // A new file is never more open than its source, nor than the user's umask allows new files to
    // be: a private ledger gets a private backup, and a user who keeps new files private (077) gets
    // them private. Execute bits make no sense on a database and are not copied.
    for (const bool backingUp : {true, false}) {
        const char* direction = backingUp ? "backup" : "restore";
        QTest::addRow("%s: umask 022, readable by all", direction) << backingUp << 022 << 0644 << 0644;
        QTest::addRow("%s: umask 022, private", direction) << backingUp << 022 << 0600 << 0600;
        QTest::addRow("%s: umask 022, group may write", direction) << backingUp << 022 << 0664 << 0644;
        QTest::addRow("%s: umask 022, executable", direction) << backingUp << 022 << 0755 << 0644;
        QTest::addRow("%s: umask 077, readable by all", direction) << backingUp << 077 << 0644 << 0600;
        QTest::addRow("%s: umask 077, private", direction) << backingUp << 077 << 0600 << 0600;
        QTest::addRow("%s: umask 002, group may write", direction) << backingUp << 002 << 0664 << 0664;
    }
}

void tst_copysteps::newFileGetsTheModeAUserExpects()
{
    QFETCH(bool, backingUp);
    QFETCH(int, umask);
    QFETCH(int, sourceMode);
    QFETCH(int, mode);
    BackupFolders folders;
    const Copy copy{backingUp, folders.app(), folders.backup()};
    BackupFolders::write(copy.source(), ledger(1));
    QCOMPARE(::chmod(QFile::encodeName(copy.source()).constData(), mode_t(sourceMode)), 0);

    Outcome problem;
    {
        const Umask mask{mode_t(umask)};
        problem = copy.run();
    }

    QVERIFY2(!problem, problem ? qPrintable(problem->text) : "");
    QCOMPARE(BackupFolders::read(copy.target()), ledger(1));
    QCOMPARE(QString::number(modeOf(copy.target()), 8), QString::number(mode, 8));
    QCOMPARE(QString::number(modeOf(copy.source()), 8), QString::number(sourceMode, 8));
}

void tst_copysteps::secondCopyWhileTheFirstIsWriting_data()
{
    QTest::addColumn<bool>("firstBackingUp");
    QTest::addColumn<bool>("secondBackingUp");
    QTest::addColumn<bool>("sameApp");    // the second copy's application folder is the first's
    QTest::addColumn<bool>("sameBackup"); // the second copy's backup folder is the first's
    QTest::addColumn<bool>("emptyFolder"); // the first copy's destination holds no file yet
    QTest::addColumn<bool>("refused");
    // The database a copy reads or replaces is held for the whole copy: a second copy of it is refused
    // with the tool's message.
    QTest::newRow("the same backup twice") << true << true << true << true << false << true;
    QTest::newRow("a restore of the database being backed up") << true << false << true << true << false << true;
    QTest::newRow("a backup of the database being restored") << false << true << true << true << false << true;
    // Another ledger's copy into the same folder is no conflict: it leaves the first copy's temporary
    // file alone, and the copy renamed last is the one that stays, whole.
    QTest::newRow("another ledger backed up into the same folder") << true << true << false << true << false << false;
    QTest::newRow("another backup restored into the same empty folder") << false << false << true << false << true << false;
}

void tst_copysteps::secondCopyWhileTheFirstIsWriting()
{
    QFETCH(bool, firstBackingUp);
    QFETCH(bool, secondBackingUp);
    QFETCH(bool, sameApp);
    QFETCH(bool, sameBackup);
    QFETCH(bool, emptyFolder);
    QFETCH(bool, refused);
    BackupFolders folders, others;
    const Copy first{firstBackingUp, folders.app(), folders.backup()};
    const Copy second{secondBackingUp, sameApp ? folders.app() : others.app(), sameBackup ? folders.backup() : others.backup()};
    BackupFolders::write(first.source(), ledger(0));
    if (second.source() != first.source())
        BackupFolders::write(second.source(), ledger(1));
    if (!emptyFolder && !QFile::exists(first.target()))
        BackupFolders::write(first.target(), QByteArray("old"));
    const QByteArray secondTargetBefore = BackupFolders::read(second.target());

    RecordingFiles files(first.targetDir());
    Outcome secondProblem;
    QStringList whileWriting;
    bool ran = false;
    files.before = [&](const QString& call) {
        if (ran || call != QStringLiteral("write temporary"))
            return;
        ran = true;
        secondProblem = second.run();
        whileWriting = temporaries(first.targetDir());
    };

    const Outcome firstProblem = first.run(files);

    QVERIFY(ran);
    QVERIFY2(!firstProblem, firstProblem ? qPrintable(firstProblem->text) : "");
    QCOMPARE(BackupFolders::read(first.target()), ledger(0));
    QCOMPARE(BackupFolders::read(first.source()), ledger(0));
    QCOMPARE(whileWriting.size(), 1); // the first copy's file, kept while it is written
    if (refused) {
        QVERIFY(secondProblem);
        QCOMPARE(secondProblem->number, EWOULDBLOCK);
        QVERIFY2(secondProblem->text.contains(QStringLiteral("wird gerade von einem anderen Programm benutzt")),
                 qPrintable(secondProblem->text));
        if (second.target() != first.target() && second.target() != first.source())
            QCOMPARE(BackupFolders::read(second.target()), secondTargetBefore);
    } else {
        QVERIFY2(!secondProblem, secondProblem ? qPrintable(secondProblem->text) : "");
    }
    for (const QString& dir : {folders.app(), folders.backup(), others.app(), others.backup()})
        QCOMPARE(temporaries(dir), QStringList());
}

QTEST_GUILESS_MAIN(tst_copysteps)
#include "tst_copysteps.moc"
