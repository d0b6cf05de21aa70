#include "backupfiles.h"
#include "backupfixture.h"
#include "core/programfiles.h"
#include "testledger.h"

#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zezezu;

namespace {

// Files written by this process may not grow beyond limit bytes while it lives: a write past it fails
// with EFBIG, as on a medium that is full.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_old;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Another program's hold on a file: a flock of the given kind for this object's life.
class HeldLock {
public:
    HeldLock(const QString& path, int kind) : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        if (m_fd < 0 || ::flock(m_fd, kind | LOCK_NB) != 0)
            qFatal("cannot lock %s", qPrintable(path));
    }
    ~HeldLock() { ::close(m_fd); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int m_fd;
};

QStringList temporaries(const QString& dir)
{
    return BackupFolders::names(dir).filter(QRegularExpression(QStringLiteral("^\\.zezezu-")));
}

mode_t modeOf(const QString& path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

} // namespace

class tst_backupfiles : public QObject {
    Q_OBJECT
private slots:
    void pathsOfRootDirectories_data();
    void pathsOfRootDirectories();
    void sizeInKilobytes_data();
    void sizeInKilobytes();
    void sizeLineOfTheDatabase();
    void filesAreFoundInAnyLetterCase_data();
    void filesAreFoundInAnyLetterCase();
    void existsMeansReadable();

    void backUpCopiesTheDatabase_data();
    void backUpCopiesTheDatabase();
    void restoreReplacesTheDatabase_data();
    void restoreReplacesTheDatabase();
    void restoreWithoutBackupLeavesTheDatabase();
    void restoreRefusesAFileThatIsNoDatabase_data();
    void restoreRefusesAFileThatIsNoDatabase();
    void backUpWithoutDatabaseLeavesTheOldBackup();

    void failureInTheMiddleLeavesBothFiles_data();
    void failureInTheMiddleLeavesBothFiles();
    void leftoverJournalRefuses_data();
    void leftoverJournalRefuses();
    void openLedgerRefuses();
    void temporariesOfKilledCopiesAreRemoved();
    void replacedFileKeepsItsPermissions();
    void writeProtectedDatabaseIsBackedUp();
};

void tst_backupfiles::pathsOfRootDirectories_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("path");
    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/Zelvin.dat");
    QTest::newRow("mount point") << QStringLiteral("/media/stick") << QStringLiteral("/media/stick/Zelvin.dat");
    QTest::newRow("trailing separator") << QStringLiteral("/media/stick/") << QStringLiteral("/media/stick/Zelvin.dat");
}

void tst_backupfiles::pathsOfRootDirectories()
{
    QFETCH(QString, dir);
    QFETCH(QString, path);
    QCOMPARE(filePath(dir, QStringLiteral("Zelvin.dat")), path);
    QCOMPARE(backupFile(dir).compare(path, Qt::CaseInsensitive), 0); // "/" may hold a zelvin.dat of its own
}

void tst_backupfiles::sizeInKilobytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 000 000 bytes") << qint64(1000000) << QStringLiteral("976,5625");
    QTest::newRow("one MiB") << qint64(1048576) << QStringLiteral("1024");
    QTest::newRow("no thousands separator") << qint64(137000000) << QStringLiteral("133789,0625");
    QTest::newRow("ten decimals") << qint64(1) << QStringLiteral("0,0009765625");
    QTest::newRow("just under a KB") << qint64(1023) << QStringLiteral("0,9990234375");
    QTest::newRow("half") << qint64(1536) << QStringLiteral("1,5");
    QTest::newRow("empty") << qint64(0) << QStringLiteral("0");
    QTest::newRow("beyond double's digits") << qint64(9007199254740993) << QStringLiteral("8796093022208,0009765625");
}

void tst_backupfiles::sizeInKilobytes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(kilobytes(bytes), text);
}

void tst_backupfiles::sizeLineOfTheDatabase()
{
    BackupFolders folders;
    QCOMPARE(sizeLine(folders.app()), QString());
    BackupFolders::write(folders.app() + QStringLiteral("/ZELVIN.MDB"), QByteArray(1000000, 'x'));
    QCOMPARE(sizeLine(folders.app()), QStringLiteral("Es werden ca. 976,5625 KB Speicherplatz benötigt!"));
}

void tst_backupfiles::filesAreFoundInAnyLetterCase_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("backup");
    QTest::newRow("none") << QStringList{} << QStringLiteral("zelvin.mdb") << QStringLiteral("Zelvin.dat");
    QTest::newRow("as the ledger writes it") << QStringList{QStringLiteral("zelvin.mdb")} << QStringLiteral("zelvin.mdb")
                                             << QStringLiteral("Zelvin.dat");
    QTest::newRow("capitals") << QStringList{QStringLiteral("ZELVIN.MDB"), QStringLiteral("ZELVIN.DAT")}
                              << QStringLiteral("ZELVIN.MDB") << QStringLiteral("ZELVIN.DAT");
    QTest::newRow("mixed") << QStringList{QStringLiteral("Zelvin.Mdb"), QStringLiteral("zelvin.dat")}
                           << QStringLiteral("Zelvin.Mdb") << QStringLiteral("zelvin.dat");
    QTest::newRow("the ledger's own spelling wins")
        << QStringList{QStringLiteral("Zelvin.mdb"), QStringLiteral("zelvin.mdb")} << QStringLiteral("zelvin.mdb")
        << QStringLiteral("Zelvin.dat");
    QTest::newRow("two variants, neither the ledger's own")
        << QStringList{QStringLiteral("ZELVIN.MDB"), QStringLiteral("Zelvin.mdb")} << QStringLiteral("ZELVIN.MDB")
        << QStringLiteral("Zelvin.dat");
    QTest::newRow("a directory of that name is no file")
        << QStringList{QStringLiteral("ZELVIN.DAT/")} << QStringLiteral("zelvin.mdb") << QStringLiteral("Zelvin.dat");
}

void tst_backupfiles::filesAreFoundInAnyLetterCase()
{
    QFETCH(QStringList, present);
    QFETCH(QString, database);
    QFETCH(QString, backup);
    BackupFolders folders;
    for (const QString& name : present) {
        if (name.endsWith(u'/'))
            QVERIFY(QDir(folders.app()).mkdir(name.chopped(1)));
        else
            BackupFolders::write(folders.app() + u'/' + name, "x");
    }
    QCOMPARE(databaseFile(folders.app()), folders.app() + u'/' + database);
    QCOMPARE(backupFile(folders.app()), folders.app() + u'/' + backup);
    // A restore replaces the very file the ledger opens.
    const QString ledgerOpens = zelvin::findFileIgnoringCase(folders.app(), QStringLiteral("zelvin.mdb"));
    if (!ledgerOpens.isEmpty())
        QCOMPARE(databaseFile(folders.app()), ledgerOpens);
}

void tst_backupfiles::existsMeansReadable()
{
    BackupFolders folders;
    const QString file = folders.app() + QStringLiteral("/Zelvin.dat");
    QVERIFY(!exists(file));
    QVERIFY(!exists(QString()));
    QVERIFY(!exists(folders.app() + QStringLiteral("/nothing/Zelvin.dat")));
    BackupFolders::write(file, "x");
    QVERIFY(exists(file));
    if (::geteuid() != 0) { // root reads every file
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        QVERIFY(!exists(file));
    }
}

void tst_backupfiles::backUpCopiesTheDatabase_data()
{
    QTest::addColumn<QString>("databaseName");
    QTest::addColumn<QString>("oldBackupName"); // empty: no backup yet
    QTest::addColumn<QString>("backupName");
    QTest::newRow("first backup") << QStringLiteral("zelvin.mdb") << QString() << QStringLiteral("Zelvin.dat");
    QTest::newRow("over an old backup") << QStringLiteral("Zelvin.mdb") << QStringLiteral("Zelvin.dat")
                                        << QStringLiteral("Zelvin.dat");
    QTest::newRow("over an old backup in capitals")
        << QStringLiteral("ZELVIN.MDB") << QStringLiteral("ZELVIN.DAT") << QStringLiteral("ZELVIN.DAT");
    QTest::newRow("bigger than the copy buffer") << QStringLiteral("zelvin.mdb") << QStringLiteral("zelvin.dat")
                                                 << QStringLiteral("zelvin.dat");
}

void tst_backupfiles::backUpCopiesTheDatabase()
{
    QFETCH(QString, databaseName);
    QFETCH(QString, oldBackupName);
    QFETCH(QString, backupName);
    BackupFolders folders;
    const qsizetype size = QByteArray(QTest::currentDataTag()).startsWith("bigger") ? 3 * 1024 * 1024 + 17 : 40000;
    const QByteArray database = BackupFolders::database(size, 1);
    BackupFolders::write(folders.app() + u'/' + databaseName, database);
    if (!oldBackupName.isEmpty())
        BackupFolders::write(folders.backup() + u'/' + oldBackupName, BackupFolders::database(5000, 2));
    // An unrelated file under the database's name in the backup directory is not touched.
    BackupFolders::write(folders.backup() + QStringLiteral("/Zelvin.mdb"), "unrelated");

    const Outcome problem = backUp(folders.app(), folders.backup());

    QVERIFY2(!problem, problem ? qPrintable(problem->text) : "");
    QCOMPARE(BackupFolders::read(folders.backup() + u'/' + backupName), database);
    QCOMPARE(BackupFolders::read(folders.app() + u'/' + databaseName), database);
    QCOMPARE(BackupFolders::read(folders.backup() + QStringLiteral("/Zelvin.mdb")), QByteArray("unrelated"));
    QCOMPARE(BackupFolders::names(folders.backup()), BackupFolders::sorted({backupName, QStringLiteral("Zelvin.mdb")}));
    QCOMPARE(BackupFolders::names(folders.app()), QStringList{databaseName});
}

void tst_backupfiles::restoreReplacesTheDatabase_data()
{
    QTest::addColumn<QString>("databaseName"); // empty: the application directory has no database
    QTest::addColumn<QString>("backupName");
    QTest::addColumn<QString>("restoredName");
    QTest::newRow("over the ledger's database") << QStringLiteral("zelvin.mdb") << QStringLiteral("Zelvin.dat")
                                               << QStringLiteral("zelvin.mdb");
    QTest::newRow("the very file in whatever case")
        << QStringLiteral("Zelvin.MDB") << QStringLiteral("ZELVIN.DAT") << QStringLiteral("Zelvin.MDB");
    QTest::newRow("no database yet") << QString() << QStringLiteral("zelvin.dat") << QStringLiteral("zelvin.mdb");
}

void tst_backupfiles::restoreReplacesTheDatabase()
{
    QFETCH(QString, databaseName);
    QFETCH(QString, backupName);
    QFETCH(QString, restoredName);
    BackupFolders folders;
    const QByteArray backup = BackupFolders::database(30000, 3);
    BackupFolders::write(folders.backup() + u'/' + backupName, backup);
    if (!databaseName.isEmpty())
        BackupFolders::write(folders.app() + u'/' + databaseName, BackupFolders::database(70000, 4));
    // An unrelated file under the backup's name in the application directory is not touched.
    BackupFolders::write(folders.app() + QStringLiteral("/Zelvin.dat"), "unrelated");

    const Outcome problem = restore(folders.app(), folders.backup());

    QVERIFY2(!problem, problem ? qPrintable(problem->text) : "");
    QCOMPARE(BackupFolders::read(folders.app() + u'/' + restoredName), backup);
    QCOMPARE(BackupFolders::read(folders.backup() + u'/' + backupName), backup);
    QCOMPARE(BackupFolders::read(folders.app() + QStringLiteral("/Zelvin.dat")), QByteArray("unrelated"));
    QCOMPARE(BackupFolders::names(folders.app()), BackupFolders::sorted({restoredName, QStringLiteral("Zelvin.dat")}));
    QCOMPARE(BackupFolders::names(folders.backup()), QStringList{backupName});
}

void tst_backupfiles::restoreWithoutBackupLeavesTheDatabase()
{
    BackupFolders folders;
    const QByteArray database = BackupFolders::database(20000, 5);
    BackupFolders::write(folders.app() + QStringLiteral("/zelvin.mdb"), database);

    const Outcome problem = restore(folders.app(), folders.backup());

    QVERIFY(problem);
    QCOMPARE(problem->number, ENOENT);
    QVERIFY2(problem->text.contains(folders.backup() + QStringLiteral("/Zelvin.dat")), qPrintable(problem->text));
    QCOMPARE(BackupFolders::read(folders.app() + QStringLiteral("/zelvin.mdb")), database);
    QCOMPARE(BackupFolders::names(folders.app()), QStringList{QStringLiteral("zelvin.mdb")});
}

void tst_backupfiles::restoreRefusesAFileThatIsNoDatabase_data()
{
    QTest::addColumn<QByteArray>("backup");
    QTest::newRow("text") << QByteArray("Zelvin backup? no, a letter to the bank\n");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("half a header") << QByteArray("SQLite form");
    QTest::newRow("header without its zero byte") << QByteArray("SQLite format 3!and more bytes");
}

void tst_backupfiles::restoreRefusesAFileThatIsNoDatabase()
{
    QFETCH(QByteArray, backup);
    BackupFolders folders;
    const QByteArray database = BackupFolders::database(20000, 6);
    BackupFolders::write(folders.app() + QStringLiteral("/zelvin.mdb"), database);
    BackupFolders::write(folders.backup() + QStringLiteral("/Zelvin.dat"), backup);

    const Outcome problem = restore(folders.app(), folders.backup());

    QVERIFY(problem);
    QCOMPARE(problem->number, int(NotADatabase));
    QVERIFY2(problem->text.contains(QStringLiteral("keine SQLite-Datenbank")), qPrintable(problem->text));
    QCOMPARE(BackupFolders::read(folders.app() + QStringLiteral("/zelvin.mdb")), database);
    QCOMPARE(BackupFolders::names(folders.app()), QStringList{QStringLiteral("zelvin.mdb")});
}

void tst_backupfiles::backUpWithoutDatabaseLeavesTheOldBackup()
{
    BackupFolders folders;
    const QByteArray old = BackupFolders::database(20000, 7);
    BackupFolders::write(folders.backup() + QStringLiteral("/Zelvin.dat"), old);

    const Outcome problem = backUp(folders.app(), folders.backup());

    QVERIFY(problem);
    QCOMPARE(problem->number, ENOENT);
    QCOMPARE(BackupFolders::read(folders.backup() + QStringLiteral("/Zelvin.dat")), old);
    QCOMPARE(BackupFolders::names(folders.backup()), QStringList{QStringLiteral("Zelvin.dat")});
}

void tst_backupfiles::failureInTheMiddleLeavesBothFiles_data()
{
    QTest::addColumn<bool>("backingUp");
    QTest::newRow("backup") << true;
    QTest::newRow("restore") << false;
}

void tst_backupfiles::failureInTheMiddleLeavesBothFiles()
{
    QFETCH(bool, backingUp);
    BackupFolders folders;
    const QString databasePath = folders.app() + QStringLiteral("/zelvin.mdb");
    const QString backupPath = folders.backup() + QStringLiteral("/Zelvin.dat");
    const QByteArray database = BackupFolders::database(3 * 1024 * 1024, 8);
    const QByteArray backup = BackupFolders::database(2 * 1024 * 1024 + 5, 9);
    BackupFolders::write(databasePath, database);
    BackupFolders::write(backupPath, backup);

    Outcome problem;
    {
        // The destination takes 1.5 MB, then the medium is full: the copy fails half-way.
        const FileSizeLimit full(1536 * 1024);
        problem = backingUp ? backUp(folders.app(), folders.backup()) : restore(folders.app(), folders.backup());
    }

    QVERIFY(problem);
    QCOMPARE(problem->number, EFBIG);
    QCOMPARE(BackupFolders::read(databasePath), database);
    QCOMPARE(BackupFolders::read(backupPath), backup);
    QCOMPARE(BackupFolders::names(folders.app()), QStringList{QStringLiteral("zelvin.mdb")});
    QCOMPARE(BackupFolders::names(folders.backup()), QStringList{QStringLiteral("Zelvin.dat")});
}

void tst_backupfiles::leftoverJournalRefuses_data()
{
    QTest::addColumn<bool>("backingUp");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("refused");
    for (const bool backingUp : {true, false}) {
        const char* direction = backingUp ? "backup" : "restore";
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            QTest::addRow("%s, %s", direction, suffix)
                << backingUp << QString::fromLatin1(suffix) << QByteArray("unfinished") << true;
        }
        QTest::addRow("%s, empty journal", direction) << backingUp << QStringLiteral("-journal") << QByteArray() << false;
    }
}

void tst_backupfiles::leftoverJournalRefuses()
{
    QFETCH(bool, backingUp);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, content);
    QFETCH(bool, refused);
    BackupFolders folders;
    const QString databasePath = folders.app() + QStringLiteral("/Zelvin.mdb");
    const QString backupPath = folders.backup() + QStringLiteral("/Zelvin.dat");
    const QByteArray database = BackupFolders::database(20000, 10);
    const QByteArray backup = BackupFolders::database(10000, 11);
    BackupFolders::write(databasePath, database);
    BackupFolders::write(backupPath, backup);
    BackupFolders::write(databasePath + suffix, content);

    const Outcome problem = backingUp ? backUp(folders.app(), folders.backup()) : restore(folders.app(), folders.backup());

    if (!refused) {
        QVERIFY2(!problem, problem ? qPrintable(problem->text) : "");
        return;
    }
    QVERIFY(problem);
    QCOMPARE(problem->number, int(LeftoverJournal));
    QVERIFY2(problem->text.contains(QStringLiteral("Bitte starten und beenden Sie „Das Mervandil“ einmal")),
             qPrintable(problem->text));
    QVERIFY2(problem->text.contains(databasePath + suffix), qPrintable(problem->text));
    QCOMPARE(BackupFolders::read(databasePath), database);
    QCOMPARE(BackupFolders::read(backupPath), backup);
    QCOMPARE(temporaries(folders.app()), QStringList());
    QCOMPARE(temporaries(folders.backup()), QStringList());
}

void tst_backupfiles::openLedgerRefuses()
{
    // A real ledger: its database layer holds the shared lock while the ledger is open.
    zelvin::test::TestLedger ledger;
    BackupFolders folders;
    const QString backupPath = folders.backup() + QStringLiteral("/Zelvin.dat");
    const QByteArray backup = BackupFolders::database(10000, 12);
    BackupFolders::write(backupPath, backup);
    const QByteArray database = BackupFolders::read(ledger.path());
    QVERIFY(!database.isEmpty());

    for (const bool backingUp : {true, false}) {
        const Outcome problem = backingUp ? backUp(ledger.dir(), folders.backup()) : restore(ledger.dir(), folders.backup());
        QVERIFY(problem);
        QCOMPARE(problem->number, EWOULDBLOCK);
        QVERIFY2(problem->text.contains(QStringLiteral("wird gerade benutzt")), qPrintable(problem->text));
        QCOMPARE(BackupFolders::read(ledger.path()), database);
        QCOMPARE(BackupFolders::read(backupPath), backup);
        QCOMPARE(temporaries(ledger.dir()), QStringList());
        QCOMPARE(temporaries(folders.backup()), QStringList());
    }

    // Once the ledger has ended, both go through.
    ledger.db().close();
    QVERIFY(!backUp(ledger.dir(), folders.backup()));
    QCOMPARE(BackupFolders::read(backupPath), database);
    QVERIFY(!restore(ledger.dir(), folders.backup()));
    QCOMPARE(BackupFolders::read(ledger.path()), database);
}

void tst_backupfiles::temporariesOfKilledCopiesAreRemoved()
{
    BackupFolders folders;
    BackupFolders::write(folders.app() + QStringLiteral("/zelvin.mdb"), BackupFolders::database(10000, 13));
    // Left by a copy that was killed, and one that another copy is still writing (it holds its lock).
    const QString leftOver = folders.backup() + QStringLiteral("/.zezezu-Zelvin.dat-Ab12Cd");
    const QString busy = folders.backup() + QStringLiteral("/.zezezu-Zelvin.dat-Xy34Zw");
    BackupFolders::write(leftOver, "half a copy");
    BackupFolders::write(busy, "a copy under way");
    const HeldLock writing(busy, LOCK_EX);

    QVERIFY(!backUp(folders.app(), folders.backup()));

    QCOMPARE(BackupFolders::names(folders.backup()),
             BackupFolders::sorted({QStringLiteral(".zezezu-Zelvin.dat-Xy34Zw"), QStringLiteral("Zelvin.dat")}));
}

void tst_backupfiles::replacedFileKeepsItsPermissions()
{
    BackupFolders folders;
    const QString databasePath = folders.app() + QStringLiteral("/zelvin.mdb");
    const QString backupPath = folders.backup() + QStringLiteral("/Zelvin.dat");
    BackupFolders::write(databasePath, BackupFolders::database(10000, 14));
    BackupFolders::write(backupPath, BackupFolders::database(10000, 15));
    QCOMPARE(::chmod(QFile::encodeName(databasePath).constData(), 0600), 0);
    QCOMPARE(::chmod(QFile::encodeName(backupPath).constData(), 0640), 0);

    QVERIFY(!backUp(folders.app(), folders.backup()));
    QCOMPARE(modeOf(backupPath), mode_t(0640));
    QVERIFY(!restore(folders.app(), folders.backup()));
    QCOMPARE(modeOf(databasePath), mode_t(0600));
}

void tst_backupfiles::writeProtectedDatabaseIsBackedUp()
{
    if (::geteuid() == 0)
        QSKIP("root may write every file; run as another user to see a write-protected database");
    BackupFolders folders;
    const QString databasePath = folders.app() + QStringLiteral("/zelvin.mdb");
    const QByteArray database = BackupFolders::database(10000, 16);
    BackupFolders::write(databasePath, database);
    QCOMPARE(::chmod(QFile::encodeName(databasePath).constData(), 0444), 0);

    const Outcome problem = backUp(folders.app(), folders.backup());

    QVERIFY2(!problem, problem ? qPrintable(problem->text) : "");
    QCOMPARE(BackupFolders::read(folders.backup() + QStringLiteral("/Zelvin.dat")), database);
}

QTEST_GUILESS_MAIN(tst_backupfiles)
#include "tst_backupfiles.moc"
