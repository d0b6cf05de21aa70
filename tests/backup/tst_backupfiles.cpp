/*
 * Exercises backUp, restore and their helpers on real folders, with ledger files built by
 * BackupFolders, and judges each copy by its Outcome (empty on success) and by the bytes and names
 * found in both folders afterwards. The helpers in the anonymous namespace stage the trouble: a
 * write that fails half-way, a lock held by somebody else, a nearly full medium, a SQLite file
 * caught in the middle of a write. Tests with a _data slot run once per row, and many rows come in
 * pairs, one for backing up and one for restoring. A refused copy has to leave both the old target
 * and the source as they were.
 */
#include "backupfiles.h"
#include "backupfixture.h"
#include "common/findfile.h"
#include "testledger.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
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
    // Reads the old limit before lowering it, as the destructor needs it. The default action of
    // SIGXFSZ ends the process, so with the signal left alone the first write past the limit would
    // kill the test program; ignored, it lets the write return EFBIG to the code under test.
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_old;
        // Only the soft limit goes down. The hard limit stays, since a process without privileges
        // may raise its soft limit again up to the hard one but can never raise the hard one, and
        // the destructor could then not restore the old state.
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // The limit goes back up before the signal gets its old handler: in the other order a write
    // between the two calls could still hit the low limit and end the process.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // Not copyable: the limit belongs to the whole process, and a copy's destructor would lift it
    // while the original is still meant to hold it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Another program's hold on a file: a flock of the given kind for this object's life.
class HeldLock {
public:
    // flock locks belong to the open file description, not to the process. A file opened here and
    // opened again by the code under test therefore conflicts just as between two programs, so no
    // second process is needed. Reading access is enough even for LOCK_EX.
    HeldLock(const QString& path, int kind) : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        // LOCK_NB makes a lock that is already taken fail at once instead of hanging the test.
        // Either failure ends the whole test program, because a test that goes on without its lock
        // would prove nothing.
        if (m_fd < 0 || ::flock(m_fd, kind | LOCK_NB) != 0)
            qFatal("cannot lock %s", qPrintable(path));
    }
    // No explicit unlock is needed: closing the only descriptor of this open file releases the
    // lock.
    ~HeldLock() { ::close(m_fd); }
    // A copy would close the same descriptor twice, and the first close would already drop the
    // lock.
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int m_fd;
};

// The real file system, except that every folder has the given room; notes the folders asked.
class SpaceProbe final : public FileSystem {
public:
    explicit SpaceProbe(qint64 free) : m_free(free) {}
    // Gives the same answer for every folder and records each question in order, repeated ones
    // too, so a test can tell which folder was asked and how often.
    std::optional<qint64> freeSpace(const QString& dir) override
    {
        asked << dir;
        return m_free;
    }
    QStringList asked;

private:
    qint64 m_free;
};

// Leaves out everything but names that begin with ".zezezu-", the prefix of a copy under way.
// Tests use it where the folder also holds files that are meant to stay, so that comparing the
// whole listing would not do.
QStringList temporaries(const QString& dir)
{
    return BackupFolders::names(dir).filter(QRegularExpression(QStringLiteral("^\\.zezezu-")));
}

// The ledger file as another program's copy finds it in the middle of a write, copied to target
// together with the files beside it.
enum class MidWrite {
    ColdJournal, // a row changed in the page cache only: the journal's header is still zero, the file whole
    HotJournal,  // the change spilled into the file: only the journal (with its header) makes it whole
    Wal          // committed rows that are still in the WAL
};

// Works on a ledger in a folder of its own and copies the files while the connection is still
// open, so target gets the state between two steps of SQLite. The bytes must be a ledger with a
// Buchung table. Nothing may exist yet at target or beside it under the copied suffixes:
// QFile::copy does not overwrite, and a failed copy ends the program.
void copyMidWrite(const QByteArray& ledger, MidWrite kind, const QString& target)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("zelvin.mdb"));
    BackupFolders::write(source, ledger);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(source).constData(), &db);
    // Any SQL error ends the test program with the statement and SQLite's message; a state that
    // was not reached would make the tests that follow meaningless.
    const auto run = [db](const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(db));
    };
    switch (kind) {
    case MidWrite::ColdJournal:
        // The transaction is left open on purpose. One changed row fits easily in the page cache,
        // so nothing forces SQLite to write pages to the database file, and target later gets the
        // file exactly as it was in ledger.
        run("BEGIN");
        run("UPDATE Buchung SET Bemerkung = 'geändert' WHERE ID = 1");
        break;
    case MidWrite::HotJournal:
        // With room for two pages only, an update of every row makes SQLite write changed pages to
        // the file before the transaction ends. It must first make the journal valid, as that is
        // the only place where the old pages still exist. The ledger has to span more than a few
        // pages for this to happen.
        run("PRAGMA cache_size = 2");
        run("BEGIN");
        run("UPDATE Buchung SET Bemerkung = upper(Bemerkung)");
        break;
    case MidWrite::Wal:
        // No BEGIN here: the INSERT commits by itself, so the new row is permanent, unlike the
        // changes in the other two cases. With automatic checkpoints off it stays in the WAL and
        // the main file does not have it yet.
        run("PRAGMA journal_mode = WAL");
        run("PRAGMA wal_autocheckpoint = 0");
        run("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung) VALUES (1, 15, 100, '1997-05-02', 'neu')");
        break;
    }
    // Has to run before sqlite3_close: closing rolls back and removes the journal, or moves the
    // WAL's rows into the file and deletes the WAL. Which of the side files exist depends on kind,
    // so absent ones are skipped.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        if (QFile::exists(source + QLatin1String(suffix)) && !QFile::copy(source + QLatin1String(suffix), target + QLatin1String(suffix)))
            qFatal("cannot copy %s", qPrintable(source + QLatin1String(suffix)));
    }
    sqlite3_close(db); // rolls the transaction back
}

// What SQLite finds in a ledger file: PRAGMA integrity_check and the number of bookings.
QString integrityOf(const QString& path)
{
    // A sound ledger with 57 bookings gives "ok, 57 bookings"; several findings are joined by ";
    // ". Any other outcome of the query gives SQLite's error message, and a file that cannot be
    // opened gives an empty string. Opening read-only keeps the check from changing the file it
    // judges.
    sqlite3* db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "SELECT (SELECT group_concat(integrity_check, '; ') FROM pragma_integrity_check), "
                               "(SELECT count(*) FROM Buchung)", -1, &check, nullptr);
        // If the statement could not be prepared, check is still null. sqlite3_step then returns
        // an error rather than a row, the message comes from the failed preparation, and
        // finalizing a null statement does nothing.
        if (sqlite3_step(check) == SQLITE_ROW)
            result = QStringLiteral("%1, %2 bookings").arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))))
                         .arg(sqlite3_column_int64(check, 1));
        else
            result = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(check);
    }
    // Stands outside the if because SQLite usually hands out a connection even when opening fails,
    // and that one must be closed as well.
    sqlite3_close(db);
    return result;
}

// Cuts the file type off st_mode: a regular file with 0100640 gives 0640. The mask also keeps the
// set-user, set-group and sticky bits, so a change to those would show as well. If stat fails the
// zeroed struct gives 0, which matches none of the modes the tests expect.
mode_t modeOf(const QString& path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

} // namespace

// Lets the test data table carry the enum, so that addColumn and QFETCH can use it. The macro
// specializes a Qt template and therefore has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(MidWrite)

class tst_backupfiles : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in the order they are declared. A slot whose name ends in
    // _data is not a test of its own: it fills the table for the slot with the same name before
    // it, so the two names have to be changed together.
    void pathsOfRootDirectories_data();
    void pathsOfRootDirectories();
    void sizeInKilobytes_data();
    void sizeInKilobytes();
    void sizeLineSaysWhatTheCopyNeeds_data();
    void sizeLineSaysWhatTheCopyNeeds();
    void helpQuotesEverySizeLine();
    void filesAreFoundInAnyLetterCase_data();
    void filesAreFoundInAnyLetterCase();
    void existsMeansReadable();

    void backUpCopiesTheDatabase_data();
    void backUpCopiesTheDatabase();
    void restoreReplacesTheDatabase_data();
    void restoreReplacesTheDatabase();
    void restoreWithoutBackupLeavesTheDatabase();
    void systemFailuresAreSaidInGerman_data();
    void systemFailuresAreSaidInGerman();
    void copyRefusesAFileThatIsNoReadableLedger_data();
    void copyRefusesAFileThatIsNoReadableLedger();
    void backUpWithoutDatabaseLeavesTheOldBackup();

    void failureInTheMiddleLeavesBothFiles_data();
    void failureInTheMiddleLeavesBothFiles();
    void filesBesideTheSource_data();
    void filesBesideTheSource();
    void copiesTakenInTheMiddleOfAWrite_data();
    void copiesTakenInTheMiddleOfAWrite();
    void openLedgerRefuses();
    void fileInUseNamesNoProgram_data();
    void fileInUseNamesNoProgram();
    void copyNeedsRoomForTheWholeFile_data();
    void copyNeedsRoomForTheWholeFile();
    void temporariesOfKilledCopiesAreRemoved();
    void replacedFileKeepsItsPermissions();
    void writeProtectedDatabaseIsBackedUp();
};

// Joining must give exactly one separator: "/" and "/media/stick/" already end in one and get no
// second, "/media/stick" gets one. The paths need not exist, since only the resulting text is
// compared.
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

// A KB is 1024 bytes, written with a decimal comma, without thousands separators, without rounding
// and without trailing zeros: 1000000 / 1024 = 976,5625. As 1024 is 2 to the power of 10, ten
// decimals are enough for any number of bytes.
void tst_backupfiles::sizeInKilobytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 000 000 bytes") << qint64(1000000) << QStringLiteral("976,5625");
    QTest::newRow("one MiB") << qint64(1048576) << QStringLiteral("1024");
    // 133789 * 1024 = 136999936 leaves 64 bytes, and 64 / 1024 = 0,0625. The zero after the comma
    // must not get lost when the remainder is turned into decimals.
    QTest::newRow("no thousands separator") << qint64(137000000) << QStringLiteral("133789,0625");
    QTest::newRow("ten decimals") << qint64(1) << QStringLiteral("0,0009765625");
    // Must not be rounded up to 1: all ten decimals of 1023 / 1024 are wanted.
    QTest::newRow("just under a KB") << qint64(1023) << QStringLiteral("0,9990234375");
    QTest::newRow("half") << qint64(1536) << QStringLiteral("1,5");
    QTest::newRow("empty") << qint64(0) << QStringLiteral("0");
    // This is 2 to the power of 53 plus 1, the first whole number a double cannot hold. Computed
    // in double the last byte would vanish and the text would end at 8796093022208, so the
    // calculation has to stay in integers.
    QTest::newRow("beyond double's digits") << qint64(9007199254740993) << QStringLiteral("8796093022208,0009765625");
}

void tst_backupfiles::sizeInKilobytes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(kilobytes(bytes), text);
}

// The number in the line is the size of the file that is read, and the wording depends on whether
// the file to be written already exists. 1000000 bytes give 976,5625 KB for a backup, 1048576
// bytes give 1024 KB for a restore.
void tst_backupfiles::sizeLineSaysWhatTheCopyNeeds_data()
{
    QTest::addColumn<bool>("restoring");
    QTest::addColumn<bool>("database");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QString>("line");
    // The database has 1 000 000 bytes, the backup 1 048 576; a copy is written whole beside the file
    // it replaces before it replaces it.
    QTest::newRow("backup, none yet") << false << true << false << "Es werden ca. 976,5625 KB Speicherplatz benötigt!";
    // An old backup does not lower the number: it stays until the new copy is complete, so the
    // full size of the database is needed in addition to it.
    QTest::newRow("backup over an old one")
        << false << true << true << "Es werden ca. 976,5625 KB freier Speicherplatz neben der bestehenden Sicherung benötigt!";
    QTest::newRow("backup without a database") << false << false << true << "";
    // Here the size comes from the backup, although a database of another size lies in the other
    // folder; 976,5625 in this line would mean that the directions were mixed up.
    QTest::newRow("restore over the data")
        << true << true << true << "Es werden ca. 1024 KB freier Speicherplatz neben den aktuellen Daten benötigt!";
    QTest::newRow("restore into an empty directory") << true << false << true << "Es werden ca. 1024 KB Speicherplatz benötigt!";
    QTest::newRow("restore without a backup") << true << true << false << "In diesem Verzeichnis liegt keine Sicherung (Zelvin.dat).";
}

void tst_backupfiles::sizeLineSaysWhatTheCopyNeeds()
{
    QFETCH(bool, restoring);
    QFETCH(bool, database);
    QFETCH(bool, backup);
    QFETCH(QString, line);
    BackupFolders folders;
    // The spellings differ from the usual zelvin.mdb and Zelvin.dat, so the line is right only if
    // both files are found in any letter case. Their content is plain letters: the line goes by
    // size and does not require a valid ledger.
    if (database)
        BackupFolders::write(folders.app() + QStringLiteral("/ZELVIN.MDB"), QByteArray(1000000, 'x'));
    if (backup)
        BackupFolders::write(folders.backup() + QStringLiteral("/zelvin.DAT"), QByteArray(1048576, 'y'));
    QCOMPARE(sizeLine(folders.app(), folders.backup(), restoring ? CopyDirection::Restore : CopyDirection::BackUp), line);
}

void tst_backupfiles::helpQuotesEverySizeLine()
{
    // Every line the tool shows, as the help quotes it: the number written as "…"; the help's text
    // wraps anywhere, so blanks and line breaks count alike.
    QFile file(QStringLiteral(ZELVIN_HELP_FILE));
    // ZELVIN_HELP_FILE has to be defined by the build as a string with the path of the help text.
    // If the file cannot be read the test fails here instead of reporting each line as missing.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString help = QString::fromUtf8(file.readAll()).simplified();
    // Four combinations give the four lines with a number. A new wording in sizeLine makes this
    // test fail until the help quotes it as well.
    for (const bool restoring : {false, true}) {
        for (const bool replacing : {false, true}) {
            // The copy's source is there; the file it would replace only when replacing.
            BackupFolders folders;
            // Backing up needs the database as its source, restoring needs it only as the file to
            // be replaced. The condition for the backup file below is the mirror image, so both
            // files exist when replacing and just the source otherwise.
            if (!restoring || replacing)
                BackupFolders::write(folders.app() + QStringLiteral("/zelvin.mdb"), QByteArray(3000, 'x'));
            if (restoring || replacing)
                BackupFolders::write(folders.backup() + QStringLiteral("/Zelvin.dat"), QByteArray(3000, 'y'));
            QString line = sizeLine(folders.app(), folders.backup(), restoring ? CopyDirection::Restore : CopyDirection::BackUp);
            // 3000 bytes are 2,9296875 KB; the pattern takes the digits with their optional
            // decimals, so "ca. 2,9296875 KB" becomes "ca. … KB" as in the help. The search below
            // includes the German quotation marks, so a line that is only part of a longer
            // quotation does not count.
            line.replace(QRegularExpression(QStringLiteral("\\d+(,\\d+)? KB")), QStringLiteral("… KB"));
            QVERIFY2(help.contains(QStringLiteral("„") + line + QStringLiteral("“")), qPrintable(line));
        }
    }
    // The fifth line belongs to a restore with no backup to read. It holds no number, so nothing
    // is replaced before the search.
    BackupFolders folders;
    const QString none = sizeLine(folders.app(), folders.backup(), CopyDirection::Restore);
    QVERIFY2(help.contains(QStringLiteral("„") + none + QStringLiteral("“")), qPrintable(none));
}

// Entries of "present" that end in "/" are made as directories, the others as files. The other two
// columns are the names expected back, also when no such file exists: then it is the spelling
// under which a new file would be created. In the row with four variants ZeLvIn.MdB wins, since
// after "Ze" the capital L stands before the small l, and zELVIN.mdb comes last because of its
// small z.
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
    // Zelvin.mdb would come first in code point order, yet the exact spelling is preferred. Rows
    // with several spellings of one name need a file system that tells letter case apart.
    QTest::newRow("the ledger's own spelling wins")
        << QStringList{QStringLiteral("Zelvin.mdb"), QStringLiteral("zelvin.mdb")} << QStringLiteral("zelvin.mdb")
        << QStringLiteral("Zelvin.dat");
    // The second letter decides: capital E stands before small e, so ZELVIN.MDB is taken.
    QTest::newRow("two variants, neither the ledger's own")
        << QStringList{QStringLiteral("ZELVIN.MDB"), QStringLiteral("Zelvin.mdb")} << QStringLiteral("ZELVIN.MDB")
        << QStringLiteral("Zelvin.dat");
    // The exact spelling wins wherever the other spellings stand in the folder's listing: before it
    // in code point order (capitals first), or on both sides of it.
    QTest::newRow("the exact spelling wins over capitals")
        << QStringList{QStringLiteral("ZELVIN.MDB"), QStringLiteral("zelvin.mdb"), QStringLiteral("ZELVIN.DAT"), QStringLiteral("Zelvin.dat")}
        << QStringLiteral("zelvin.mdb") << QStringLiteral("Zelvin.dat");
    QTest::newRow("the exact spelling wins between others")
        << QStringList{QStringLiteral("zelvin.dat"), QStringLiteral("Zelvin.dat"), QStringLiteral("ZELVIN.DAT"), QStringLiteral("zelvin.mdb"),
                       QStringLiteral("ZELVIN.MDB"), QStringLiteral("Zelvin.mdb")}
        << QStringLiteral("zelvin.mdb") << QStringLiteral("Zelvin.dat");
    // Without the exact spelling, the first in code point order, however the folder lists them.
    QTest::newRow("four variants, none the ledger's own")
        << QStringList{QStringLiteral("zELVIN.mdb"), QStringLiteral("Zelvin.MDB"), QStringLiteral("ZeLvIn.MdB"), QStringLiteral("Zelvin.mdb")}
        << QStringLiteral("ZeLvIn.MdB") << QStringLiteral("Zelvin.dat");
    // A directory must not be taken for the backup, so the answer is the default spelling, as if
    // nothing were there.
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
    // Both lookups run in the same folder, so a row can hold database and backup names side by
    // side and show that neither lookup picks up the other's file.
    QCOMPARE(databaseFile(folders.app()), folders.app() + u'/' + database);
    QCOMPARE(backupFile(folders.app()), folders.app() + u'/' + backup);
    // A restore replaces the very file the ledger opens.
    const QString ledgerOpens = zelvin::findFileIgnoringCase(folders.app(), QStringLiteral("zelvin.mdb"));
    // The ledger has its own lookup, and the two must agree. If they chose different files among
    // several spellings, a restore would succeed and the ledger would still open its old data. An
    // empty result means that there is no file to compare with.
    if (!ledgerOpens.isEmpty())
        QCOMPARE(databaseFile(folders.app()), ledgerOpens);
}

// The question is whether the file can be read, not whether a directory entry is there. An empty
// path and a path through a missing folder must give a plain no.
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
        // Leaves the owner only the right to write: the file is still there but cannot be opened
        // for reading, so it counts as not existing.
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        QVERIFY(!exists(file));
    }
}

// An existing backup keeps its own spelling and is replaced under it; a new one is called
// Zelvin.dat. Otherwise a folder could end up with two backups that differ only in letter case.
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
    // The row is recognized by its tag: if "bigger than the copy buffer" were renamed, the test
    // would silently fall back to the small size. The odd 17 bytes keep the requested size off a
    // round multiple of any usual buffer.
    const qsizetype size = QByteArray(QTest::currentDataTag()).startsWith("bigger") ? 3 * 1024 * 1024 + 17 : 40000;
    const QByteArray database = BackupFolders::ledger(size, 1);
    BackupFolders::write(folders.app() + u'/' + databaseName, database);
    if (!oldBackupName.isEmpty())
        BackupFolders::write(folders.backup() + u'/' + oldBackupName, BackupFolders::ledger(5000, 2));
    // An unrelated file under the database's name in the backup directory is not touched.
    BackupFolders::write(folders.backup() + QStringLiteral("/Zelvin.mdb"), "unrelated");

    const Outcome problem = backUp(folders.app(), folders.backup());

    // QVERIFY2 may evaluate its message even when the check passes, and on success there is no
    // problem to read, hence the condition around problem->text here and in the tests below.
    QVERIFY2(!problem, problem ? qPrintable(problem->text) : "");
    QCOMPARE(BackupFolders::read(folders.backup() + u'/' + backupName), database);
    QCOMPARE(BackupFolders::read(folders.app() + u'/' + databaseName), database);
    QCOMPARE(BackupFolders::read(folders.backup() + QStringLiteral("/Zelvin.mdb")), QByteArray("unrelated"));
    // The complete listing is compared, so a temporary file left behind or a second backup in
    // another spelling would fail the test, not only wrong content.
    QCOMPARE(BackupFolders::names(folders.backup()), BackupFolders::sorted({backupName, QStringLiteral("Zelvin.mdb")}));
    QCOMPARE(BackupFolders::names(folders.app()), QStringList{databaseName});
}

// The database keeps the spelling it has; the spelling of the backup has no influence on it.
// Without a database the restored file is called zelvin.mdb.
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
    const QByteArray backup = BackupFolders::ledger(30000, 3);
    BackupFolders::write(folders.backup() + u'/' + backupName, backup);
    // The old database is asked for at 70000 bytes and the backup at 30000. A copy that wrote over
    // the old file without shortening it would leave its tail behind and fail the comparison of
    // the bytes.
    if (!databaseName.isEmpty())
        BackupFolders::write(folders.app() + u'/' + databaseName, BackupFolders::ledger(70000, 4));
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

// A missing source has to be noticed before anything happens to the target. The number is the
// system's own error code, and the text names the default spelling Zelvin.dat, as there is no real
// file whose name could be used.
void tst_backupfiles::restoreWithoutBackupLeavesTheDatabase()
{
    BackupFolders folders;
    const QByteArray database = BackupFolders::ledger(20000, 5);
    BackupFolders::write(folders.app() + QStringLiteral("/zelvin.mdb"), database);

    const Outcome problem = restore(folders.app(), folders.backup());

    QVERIFY(problem);
    QCOMPARE(problem->number, ENOENT);
    QCOMPARE(problem->text, QStringLiteral("Die Datei „%1/Zelvin.dat“ wurde nicht gefunden. (%2)")
                                .arg(folders.backup(), QString::fromLocal8Bit(std::strerror(ENOENT))));
    QCOMPARE(BackupFolders::read(folders.app() + QStringLiteral("/zelvin.mdb")), database);
    QCOMPARE(BackupFolders::names(folders.app()), QStringList{QStringLiteral("zelvin.mdb")});
}

// The failures a user meets are said in German and name the file; the system's own words follow in
// parentheses, as the ledger shows the engine's.
void tst_backupfiles::systemFailuresAreSaidInGerman_data()
{
    // The German text depends on the error number and on whether the path is a folder. Rows with
    // the same sentence for two numbers (ENOENT and ENOTDIR, EACCES and EPERM, ENOSPC and EDQUOT)
    // show that both are mapped; the original number must still come through unchanged.
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("german"); // %1: the path
    QTest::newRow("file not found") << ENOENT << false << QStringLiteral("Die Datei „%1“ wurde nicht gefunden.");
    QTest::newRow("part of the path no folder") << ENOTDIR << false << QStringLiteral("Die Datei „%1“ wurde nicht gefunden.");
    QTest::newRow("no permission") << EACCES << false << QStringLiteral("Für die Datei „%1“ fehlt die Berechtigung.");
    QTest::newRow("operation not permitted") << EPERM << false << QStringLiteral("Für die Datei „%1“ fehlt die Berechtigung.");
    QTest::newRow("folder without permission")
        << EACCES << true << QStringLiteral("Für das Verzeichnis „%1“ fehlt die Berechtigung.");
    QTest::newRow("disk full")
        << ENOSPC << false << QStringLiteral("Der Datenträger ist voll: Die Datei „%1“ kann nicht geschrieben werden.");
    QTest::newRow("quota used up")
        << EDQUOT << false << QStringLiteral("Der Datenträger ist voll: Die Datei „%1“ kann nicht geschrieben werden.");
    QTest::newRow("file too large") << EFBIG << false << QStringLiteral("Die Datei „%1“ wird für den Datenträger zu groß.");
    QTest::newRow("read-only file system")
        << EROFS << false << QStringLiteral("Der Datenträger ist schreibgeschützt: Die Datei „%1“ kann nicht geschrieben werden.");
    // EIO stands for every number without a sentence of its own: it gets the general text, so that
    // no failure is left without a message.
    QTest::newRow("any other failure") << EIO << false << QStringLiteral("Beim Zugriff auf die Datei „%1“ ist ein Fehler aufgetreten.");
}

void tst_backupfiles::systemFailuresAreSaidInGerman()
{
    QFETCH(int, error);
    QFETCH(bool, folder);
    QFETCH(QString, german);
    BackupFolders folders;
    const QString path = folder ? folders.backup() : folders.backup() + QStringLiteral("/Zelvin.dat");

    // No flag says that the path is a folder. The row with folder set passes the existing backup
    // folder, the others a Zelvin.dat that does not exist, so this can only be found out from the
    // path itself.
    const Problem problem = systemProblem(error, path);

    QCOMPARE(problem.number, error);
    // The path and the system's words are filled in separately and joined afterwards, so a path
    // that happened to contain "%1" would not be replaced by the second step.
    QCOMPARE(problem.text, german.arg(path) + QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(error))));
}

void tst_backupfiles::copyRefusesAFileThatIsNoReadableLedger_data()
{
    QTest::addColumn<bool>("backingUp");
    QTest::addColumn<QByteArray>("source"); // the database for a backup, the backup file for a restore
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("reason");
    // The base for the truncated and the damaged rows. If it had 61440 bytes, "cut short" would
    // end at 30720 + 100 = 30820, in the middle of a page, and "cut short at a page" at 30720 /
    // 4096 * 4096 = 28672, as the integer division drops the half page. The second cut is harder
    // to notice, since the rest still consists of whole pages.
    const QByteArray good = BackupFolders::ledger(60000, 20);
    // The cases fall into three groups, each with its own number: no SQLite database at all, a
    // SQLite database that is incomplete or damaged, and a sound one that lacks a table or field
    // of the ledger. SQLite's header text is 15 characters and a zero byte; the explicit length 16
    // keeps that zero byte, which QByteArray would otherwise drop.
    const struct {
        const char* name;
        QByteArray bytes;
        int number;
        QString reason;
    } files[] = {
        {"empty", QByteArray(""), NotADatabase, QStringLiteral("ist leer")},
        {"random bytes", BackupFolders::randomBytes(40000, 21), NotADatabase, QStringLiteral("keine SQLite-Datenbank")},
        {"a letter", QByteArray("Zelvin backup? no, a letter to the bank\n"), NotADatabase, QStringLiteral("keine SQLite-Datenbank")},
        {"half a header", QByteArray("SQLite form"), NotADatabase, QStringLiteral("keine SQLite-Datenbank")},
        {"header without its zero byte", QByteArray("SQLite format 3!and more bytes"), NotADatabase,
         QStringLiteral("keine SQLite-Datenbank")},
        {"the header and random bytes", QByteArray("SQLite format 3", 16) + BackupFolders::randomBytes(40000, 22),
         NotADatabase, QStringLiteral("keine SQLite-Datenbank")},
        {"cut short", good.left(good.size() / 2 + 100), Damaged, QStringLiteral("ist unvollständig")},
        {"cut short at a page", good.left(good.size() / 2 / 4096 * 4096), Damaged, QStringLiteral("ist unvollständig")},
        {"a damaged page", BackupFolders::withDamagedPage(good), Damaged, QStringLiteral("ist beschädigt")},
        {"another program's database", BackupFolders::foreignDatabase(), NotALedger,
         QStringLiteral("Die Tabelle „Konto“ fehlt")},
        {"a ledger without a field", BackupFolders::ledger(20000, 23, QStringLiteral("ALTER TABLE Dauerbuchung RENAME COLUMN Zahlweise TO Intervall;")),
         NotALedger, QStringLiteral("In der Tabelle „Dauerbuchung“ fehlt das Feld „Zahlweise“")},
    };
    // Eleven files in both directions give 22 rows, with tags such as "restore: a letter".
    for (const bool backingUp : {true, false}) {
        for (const auto& file : files) {
            QTest::addRow("%s: %s", backingUp ? "backup" : "restore", file.name)
                << backingUp << file.bytes << file.number << file.reason;
        }
    }
}

void tst_backupfiles::copyRefusesAFileThatIsNoReadableLedger()
{
    QFETCH(bool, backingUp);
    QFETCH(QByteArray, source);
    QFETCH(int, number);
    QFETCH(QString, reason);
    BackupFolders folders;
    const QString databasePath = folders.app() + QStringLiteral("/zelvin.mdb");
    const QString backupPath = folders.backup() + QStringLiteral("/Zelvin.dat");
    // The good file on the other side: the last backup, or the current ledger.
    const QByteArray good = BackupFolders::ledger(30000, 24);
    // The bad file goes where the copy reads, the good one where it would write, so the loss of
    // the good file would be the damage done by a copy without a check.
    BackupFolders::write(backingUp ? databasePath : backupPath, source);
    BackupFolders::write(backingUp ? backupPath : databasePath, good);

    const Outcome problem = backingUp ? backUp(folders.app(), folders.backup()) : restore(folders.app(), folders.backup());

    QVERIFY(problem);
    QCOMPARE(problem->number, number);
    const QString path = backingUp ? databasePath : backupPath;
    // The message must call the file what it is to the user, Datenbank when backing up and
    // Sicherung when restoring, and give its path. Its last sentence is checked too, because it
    // promises what the comparisons below prove.
    QVERIFY2(problem->text.startsWith(QStringLiteral("Die %1 „%2“ ").arg(backingUp ? QStringLiteral("Datenbank") : QStringLiteral("Sicherung"), path)),
             qPrintable(problem->text));
    QVERIFY2(problem->text.contains(reason), qPrintable(problem->text));
    QVERIFY2(problem->text.endsWith(QStringLiteral("Es wurde nichts überschrieben.")), qPrintable(problem->text));
    // Nothing replaced, nothing created, and the check left nothing beside either file.
    QCOMPARE(BackupFolders::read(backingUp ? backupPath : databasePath), good);
    QCOMPARE(BackupFolders::read(path), source);
    QCOMPARE(BackupFolders::names(folders.app()), QStringList{QStringLiteral("zelvin.mdb")});
    QCOMPARE(BackupFolders::names(folders.backup()), QStringList{QStringLiteral("Zelvin.dat")});
}

// With the database gone the old backup may be the only ledger left. It must neither be emptied
// nor removed before the source is found to be missing.
void tst_backupfiles::backUpWithoutDatabaseLeavesTheOldBackup()
{
    BackupFolders folders;
    const QByteArray old = BackupFolders::ledger(20000, 7);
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
    // Both ledgers are asked for well above the limit of 1536 * 1024 = 1572864 bytes: 3145728 for
    // the database and 2097157 for the backup. That way the copy breaks off in the middle in
    // either direction. They are written before the limit applies, as it would hit the test's own
    // writes too.
    const QByteArray database = BackupFolders::ledger(3 * 1024 * 1024, 8);
    const QByteArray backup = BackupFolders::ledger(2 * 1024 * 1024 + 5, 9);
    BackupFolders::write(databasePath, database);
    BackupFolders::write(backupPath, backup);

    // Declared outside the block so that it outlives the limit. The limit has to end before the
    // checks, since it applies to every file the process writes, a test log included.
    Outcome problem;
    {
        // The destination takes 1.5 MB, then the medium is full: the copy fails half-way.
        const FileSizeLimit full(1536 * 1024);
        problem = backingUp ? backUp(folders.app(), folders.backup()) : restore(folders.app(), folders.backup());
    }

    QVERIFY(problem);
    // The code that the lowered limit produces, passed on unchanged. The listings below show that
    // the half-written copy was removed as well.
    QCOMPARE(problem->number, EFBIG);
    QCOMPARE(BackupFolders::read(databasePath), database);
    QCOMPARE(BackupFolders::read(backupPath), backup);
    QCOMPARE(BackupFolders::names(folders.app()), QStringList{QStringLiteral("zelvin.mdb")});
    QCOMPARE(BackupFolders::names(folders.backup()), QStringList{QStringLiteral("Zelvin.dat")});
}

void tst_backupfiles::filesBesideTheSource_data()
{
    QTest::addColumn<bool>("backingUp");
    QTest::addColumn<bool>("besideBackup"); // beside Zelvin.dat rather than beside the database
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason"); // empty: harmless, the copy is made
    // Each fromHex call gives 8 bytes from 16 digits, so with the filling the journal has 8 + 8 +
    // 496 = 512 bytes. The other one differs in that its first 28 bytes are zero although data
    // follows.
    const QByteArray header = QByteArray::fromHex("d9d505f920a163d7") + QByteArray::fromHex("0000000512345678") + QByteArray(496, 'p');
    const QByteArray zeroHeader = QByteArray(28, '\0') + QByteArray(4096, 'p');
    const QString startLedger = QStringLiteral("Bitte starten und beenden Sie „Das Mervandil“ einmal");
    const QString otherBackup = QStringLiteral("Bitte wählen Sie eine andere Sicherung aus.");
    for (const bool backingUp : {true, false}) {
        const char* direction = backingUp ? "backup" : "restore";
        // A journal with its header beside the database stops a restore too, where the database is
        // only the target: left in place, SQLite could apply the old journal to the newly restored
        // file and ruin it.
        QTest::addRow("%s: journal with its header", direction) << backingUp << false << QStringLiteral("-journal") << header << startLedger;
        QTest::addRow("%s: WAL", direction) << backingUp << false << QStringLiteral("-wal") << QByteArray("frames") << startLedger;
        QTest::addRow("%s: journal whose header is still zero", direction)
            << backingUp << false << QStringLiteral("-journal") << zeroHeader << QString();
        QTest::addRow("%s: empty journal", direction) << backingUp << false << QStringLiteral("-journal") << QByteArray() << QString();
        // Shared memory is just an index into a WAL and holds no rows, so beside the database it
        // does no harm. Beside a backup file the same content leads to a refusal, as a row further
        // down shows.
        QTest::addRow("%s: shared memory without a WAL", direction)
            << backingUp << false << QStringLiteral("-shm") << QByteArray(32768, '\0') << QString();
    }
    // The advice differs from the rows above: starting the ledger would not touch a file in the
    // backup folder, so the user is told to choose another backup.
    QTest::newRow("restore: backup with a journal") << false << true << QStringLiteral("-journal") << header << otherBackup;
    QTest::newRow("restore: backup with a WAL") << false << true << QStringLiteral("-wal") << QByteArray("frames") << otherBackup;
    QTest::newRow("restore: backup with shared memory") << false << true << QStringLiteral("-shm") << QByteArray(32768, '\0') << otherBackup;
    QTest::newRow("restore: backup with a journal whose header is still zero")
        << false << true << QStringLiteral("-journal") << zeroHeader << QString();
}

void tst_backupfiles::filesBesideTheSource()
{
    QFETCH(bool, backingUp);
    QFETCH(bool, besideBackup);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    BackupFolders folders;
    const QString databasePath = folders.app() + QStringLiteral("/Zelvin.mdb");
    const QString backupPath = folders.backup() + QStringLiteral("/Zelvin.dat");
    const QByteArray database = BackupFolders::ledger(20000, 10);
    const QByteArray backup = BackupFolders::ledger(10000, 11);
    BackupFolders::write(databasePath, database);
    BackupFolders::write(backupPath, backup);
    // The suffix follows the real spelling, here Zelvin.mdb-journal and not zelvin.mdb-journal,
    // since SQLite appends it to the name of the file it opens.
    const QString beside = (besideBackup ? backupPath : databasePath) + suffix;
    BackupFolders::write(beside, content);

    const Outcome problem = backingUp ? backUp(folders.app(), folders.backup()) : restore(folders.app(), folders.backup());

    // Checked before the two outcomes part: whether the copy is made or refused, the file beside
    // the source is neither changed nor deleted.
    QCOMPARE(BackupFolders::read(beside), content);
    if (reason.isEmpty()) {
        // SQLite ignores such a file: it holds nothing of the database.
        QVERIFY2(!problem, problem ? qPrintable(problem->text) : "");
        QCOMPARE(BackupFolders::read(backingUp ? backupPath : databasePath), backingUp ? database : backup);
        return;
    }
    QVERIFY(problem);
    QCOMPARE(problem->number, int(LeftoverJournal));
    QVERIFY2(problem->text.contains(reason), qPrintable(problem->text));
    QVERIFY2(problem->text.contains(beside), qPrintable(problem->text));
    QCOMPARE(BackupFolders::read(databasePath), database);
    QCOMPARE(BackupFolders::read(backupPath), backup);
    // The full listing cannot be compared with the two usual names here, because the leftover file
    // is still there; only temporaries must be gone.
    QCOMPARE(temporaries(folders.app()), QStringList());
    QCOMPARE(temporaries(folders.backup()), QStringList());
}

// Unlike the rows with made-up content, these files come from SQLite itself. Only the journal
// without a header is harmless, as the database file beside it is still whole; in the other two
// cases a copy of the main file alone would be damaged or lack committed rows.
void tst_backupfiles::copiesTakenInTheMiddleOfAWrite_data()
{
    QTest::addColumn<bool>("backingUp");
    QTest::addColumn<MidWrite>("kind");
    QTest::addColumn<bool>("refused");
    for (const bool backingUp : {true, false}) {
        const char* source = backingUp ? "database" : "backup file";
        QTest::addRow("%s beside a journal whose header is still zero", source) << backingUp << MidWrite::ColdJournal << false;
        QTest::addRow("%s beside a journal with its header", source) << backingUp << MidWrite::HotJournal << true;
        QTest::addRow("%s beside a WAL", source) << backingUp << MidWrite::Wal << true;
    }
}

void tst_backupfiles::copiesTakenInTheMiddleOfAWrite()
{
    QFETCH(bool, backingUp);
    QFETCH(MidWrite, kind);
    QFETCH(bool, refused);
    BackupFolders folders;
    const QString databasePath = folders.app() + QStringLiteral("/zelvin.mdb");
    const QString backupPath = folders.backup() + QStringLiteral("/Zelvin.dat");
    const QString source = backingUp ? databasePath : backupPath;
    const QString target = backingUp ? backupPath : databasePath;
    const QByteArray ledger = BackupFolders::ledger(200000, 30);
    // The target is written only afterwards and has no files beside it, so a refusal can come only
    // from what lies beside the source.
    copyMidWrite(ledger, kind, source);
    const QByteArray old = BackupFolders::ledger(10000, 31);
    BackupFolders::write(target, old);
    // Also covers a journal that does not exist: the WAL case leaves none at source, and the
    // answer must be no.
    QCOMPARE(isUnfinishedJournal(source + QStringLiteral("-journal")), kind == MidWrite::HotJournal);

    const Outcome problem = backingUp ? backUp(folders.app(), folders.backup()) : restore(folders.app(), folders.backup());

    if (!refused) {
        QVERIFY2(!problem, problem ? qPrintable(problem->text) : "");
        // The change never reached the file, so the copy must equal the ledger from before the
        // transaction byte for byte.
        QCOMPARE(BackupFolders::read(target), ledger);
        QCOMPARE(integrityOf(target), integrityOf(source));
        return;
    }
    QVERIFY(problem);
    QCOMPARE(problem->number, int(LeftoverJournal));
    QCOMPARE(BackupFolders::read(target), old);
    // The steps below apply to the database only: the ledger never opens the file in the backup
    // folder, so a refused restore ends here.
    if (!backingUp)
        return;
    // The advice holds: the ledger's start takes in what the journal or WAL holds (rolls the unfinished
    // change back, keeps the committed rows), and then the backup goes through.
    zelvin::Database::open(databasePath)->close();
    QCOMPARE(BackupFolders::names(folders.app()), QStringList{QStringLiteral("zelvin.mdb")});
    const Outcome again = backUp(folders.app(), folders.backup());
    QVERIFY2(!again, again ? qPrintable(again->text) : "");
    QTemporaryDir dir;
    BackupFolders::write(dir.filePath(QStringLiteral("before.mdb")), ledger);
    // The count is taken from the untouched bytes in a folder of their own. From "ok, 57 bookings"
    // section picks the second word, 57. The backup must then show 57 after the rolled back update
    // and 58 after the WAL, whose inserted row was committed.
    const qint64 bookings = integrityOf(dir.filePath(QStringLiteral("before.mdb"))).section(u' ', 1, 1).toLongLong();
    QCOMPARE(integrityOf(backupPath), QStringLiteral("ok, %1 bookings").arg(bookings + (kind == MidWrite::Wal ? 1 : 0)));
}

void tst_backupfiles::openLedgerRefuses()
{
    // A real ledger: its database layer holds the shared lock while the ledger is open.
    zelvin::test::TestLedger ledger;
    BackupFolders folders;
    const QString backupPath = folders.backup() + QStringLiteral("/Zelvin.dat");
    const QByteArray backup = BackupFolders::ledger(10000, 12);
    BackupFolders::write(backupPath, backup);
    // Read while the ledger is open, as the reference for everything below. Without the check that
    // it is not empty, two failed reads would compare as equal.
    const QByteArray database = BackupFolders::read(ledger.path());
    QVERIFY(!database.isEmpty());

    // A backup only reads the database, yet it is refused as well: the ledger could write while
    // the copy is being made, and the copy would mix old and new pages.
    for (const bool backingUp : {true, false}) {
        const Outcome problem = backingUp ? backUp(ledger.dir(), folders.backup()) : restore(ledger.dir(), folders.backup());
        QVERIFY(problem);
        QCOMPARE(problem->number, EWOULDBLOCK);
        QVERIFY2(problem->text.contains(QStringLiteral("wird gerade von einem anderen Programm benutzt")), qPrintable(problem->text));
        QCOMPARE(BackupFolders::read(ledger.path()), database);
        QCOMPARE(BackupFolders::read(backupPath), backup);
        QCOMPARE(temporaries(ledger.dir()), QStringList());
        QCOMPARE(temporaries(folders.backup()), QStringList());
    }

    // Once the ledger has ended, both go through.
    ledger.db().close();
    // The order matters: the backup first takes the ledger's bytes, so the restore that follows
    // writes the same bytes back and both files can be compared with database.
    QVERIFY(!backUp(ledger.dir(), folders.backup()));
    QCOMPARE(BackupFolders::read(backupPath), database);
    QVERIFY(!restore(ledger.dir(), folders.backup()));
    QCOMPARE(BackupFolders::read(ledger.path()), database);
}

void tst_backupfiles::fileInUseNamesNoProgram_data()
{
    QTest::addColumn<int>("lock");
    // LOCK_SH admits other shared locks, so this row passes only if the copy asks for an exclusive
    // one.
    QTest::newRow("the ledger's shared lock") << int(LOCK_SH);
    QTest::newRow("a second backup tool's exclusive lock") << int(LOCK_EX);
}

void tst_backupfiles::fileInUseNamesNoProgram()
{
    QFETCH(int, lock);
    BackupFolders folders;
    const QString databasePath = folders.app() + QStringLiteral("/zelvin.mdb");
    const QByteArray database = BackupFolders::ledger(10000, 40);
    const QByteArray backup = BackupFolders::ledger(10000, 41);
    BackupFolders::write(databasePath, database);
    BackupFolders::write(folders.backup() + QStringLiteral("/Zelvin.dat"), backup);
    // Taken after the files are written and held to the end of the test, so it meets both
    // directions: the locked database is the source in the first pass and the target in the
    // second.
    const HeldLock holder(databasePath, lock);

    for (const bool backingUp : {true, false}) {
        const Outcome problem = backingUp ? backUp(folders.app(), folders.backup()) : restore(folders.app(), folders.backup());
        QVERIFY(problem);
        QCOMPARE(problem->number, EWOULDBLOCK);
        // Who holds the lock cannot be told: the text says what is known.
        QVERIFY2(problem->text.contains(QStringLiteral("wird gerade von einem anderen Programm benutzt")), qPrintable(problem->text));
        QVERIFY2(!problem->text.contains(QStringLiteral("hat sie geöffnet")), qPrintable(problem->text));
        QCOMPARE(BackupFolders::read(databasePath), database);
        QCOMPARE(BackupFolders::read(folders.backup() + QStringLiteral("/Zelvin.dat")), backup);
    }
}

// The limit is exact. For a source of 102400 bytes, 102399 free bytes are refused and 102400 are
// enough.
void tst_backupfiles::copyNeedsRoomForTheWholeFile_data()
{
    QTest::addColumn<bool>("backingUp");
    QTest::addColumn<qint64>("spare"); // free bytes beyond the file's size
    QTest::addColumn<bool>("copied");
    for (const bool backingUp : {true, false}) {
        const char* direction = backingUp ? "backup" : "restore";
        QTest::addRow("%s: one byte short", direction) << backingUp << qint64(-1) << false;
        // The sum of this and any file size used here is negative; the test raises it to 0, which
        // stands for a medium without any free space.
        QTest::addRow("%s: nothing free", direction) << backingUp << qint64(INT_MIN) << false;
        QTest::addRow("%s: just enough", direction) << backingUp << qint64(0) << true;
    }
}

void tst_backupfiles::copyNeedsRoomForTheWholeFile()
{
    QFETCH(bool, backingUp);
    QFETCH(qint64, spare);
    QFETCH(bool, copied);
    BackupFolders folders;
    const QString databasePath = folders.app() + QStringLiteral("/zelvin.mdb");
    const QString backupPath = folders.backup() + QStringLiteral("/Zelvin.dat");
    const QByteArray database = BackupFolders::ledger(100000, 42);
    const QByteArray backup = BackupFolders::ledger(90000, 43);
    BackupFolders::write(databasePath, database);
    BackupFolders::write(backupPath, backup);
    const QByteArray& source = backingUp ? database : backup;
    // The old file stays while the copy is written: its space does not count.
    const qint64 free = qMax<qint64>(0, source.size() + spare);
    // Takes the place of the real file system for the free space only, so the files are still
    // written for real and no full medium is needed.
    SpaceProbe probe(free);

    const Outcome problem = backingUp ? backUp(folders.app(), folders.backup(), probe) : restore(folders.app(), folders.backup(), probe);

    // Exactly one question, and about the folder that is written to. Asking for the source's
    // folder would go unnoticed when both lie on the same disk, so the list is compared even if
    // the copy succeeds.
    QCOMPARE(probe.asked, QStringList{backingUp ? folders.backup() : folders.app()});
    if (copied) {
        QVERIFY2(!problem, problem ? qPrintable(problem->text) : "");
        QCOMPARE(BackupFolders::read(backingUp ? backupPath : databasePath), source);
        return;
    }
    QVERIFY(problem);
    QCOMPARE(problem->number, int(NotEnoughSpace));
    // As kilobytes does not round, a single missing byte shows in the text: 102399 bytes are
    // 99,9990234375 KB against the 100 KB needed. Rounded numbers could read as if there were
    // enough.
    QVERIFY2(problem->text.contains(QStringLiteral("sind nur ca. %1 KB frei, für die Kopie werden aber ca. %2 KB benötigt")
                                        .arg(kilobytes(free), kilobytes(source.size()))),
             qPrintable(problem->text));
    QCOMPARE(BackupFolders::read(databasePath), database);
    QCOMPARE(BackupFolders::read(backupPath), backup);
    QCOMPARE(temporaries(folders.app()), QStringList());
    QCOMPARE(temporaries(folders.backup()), QStringList());
}

void tst_backupfiles::temporariesOfKilledCopiesAreRemoved()
{
    BackupFolders folders;
    BackupFolders::write(folders.app() + QStringLiteral("/zelvin.mdb"), BackupFolders::ledger(10000, 13));
    // Left by a copy that was killed, and one that another copy is still writing (it holds its lock).
    const QString leftOver = folders.backup() + QStringLiteral("/.zezezu-Zelvin.dat-Ab12Cd");
    const QString busy = folders.backup() + QStringLiteral("/.zezezu-Zelvin.dat-Xy34Zw");
    BackupFolders::write(leftOver, "half a copy");
    BackupFolders::write(busy, "a copy under way");
    // Only this lock tells the two temporaries apart: their names follow the same pattern, and
    // neither holds a valid ledger. A file whose writer was killed has lost its lock, since the
    // system closes the descriptors of a dead process.
    const HeldLock writing(busy, LOCK_EX);

    QVERIFY(!backUp(folders.app(), folders.backup()));

    // Three things at once: the abandoned file is gone, the locked one is still there, and the new
    // copy has left no temporary of its own.
    QCOMPARE(BackupFolders::names(folders.backup()),
             BackupFolders::sorted({QStringLiteral(".zezezu-Zelvin.dat-Xy34Zw"), QStringLiteral("Zelvin.dat")}));
}

void tst_backupfiles::replacedFileKeepsItsPermissions()
{
    BackupFolders folders;
    const QString databasePath = folders.app() + QStringLiteral("/zelvin.mdb");
    const QString backupPath = folders.backup() + QStringLiteral("/Zelvin.dat");
    BackupFolders::write(databasePath, BackupFolders::ledger(10000, 14));
    BackupFolders::write(backupPath, BackupFolders::ledger(10000, 15));
    // Set explicitly, so that the umask of whoever runs the tests plays no part, and different for
    // the two files, so that it shows whose permissions end up on the copy.
    QCOMPARE(::chmod(QFile::encodeName(databasePath).constData(), 0600), 0);
    QCOMPARE(::chmod(QFile::encodeName(backupPath).constData(), 0640), 0);

    QVERIFY(!backUp(folders.app(), folders.backup()));
    // 0640 is the mode of the replaced backup; 0600 would mean that the database's mode came along
    // with its content. The restore below checks the opposite way. The cast gives QCOMPARE two
    // values of the same type.
    QCOMPARE(modeOf(backupPath), mode_t(0640));
    QVERIFY(!restore(folders.app(), folders.backup()));
    QCOMPARE(modeOf(databasePath), mode_t(0600));
}

void tst_backupfiles::writeProtectedDatabaseIsBackedUp()
{
    // Root may write in spite of the missing permission, so the test would pass without showing
    // anything.
    if (::geteuid() == 0)
        QSKIP("root may write every file; run as another user to see a write-protected database");
    BackupFolders folders;
    const QString databasePath = folders.app() + QStringLiteral("/zelvin.mdb");
    const QByteArray database = BackupFolders::ledger(10000, 16);
    BackupFolders::write(databasePath, database);
    // Nobody may write, not even the owner, so opening the source for writing would fail with
    // EACCES. Locking, checking and copying all have to manage with a file opened for reading.
    QCOMPARE(::chmod(QFile::encodeName(databasePath).constData(), 0444), 0);

    const Outcome problem = backUp(folders.app(), folders.backup());

    QVERIFY2(!problem, problem ? qPrintable(problem->text) : "");
    QCOMPARE(BackupFolders::read(folders.backup() + QStringLiteral("/Zelvin.dat")), database);
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_backupfiles)
#include "tst_backupfiles.moc"
