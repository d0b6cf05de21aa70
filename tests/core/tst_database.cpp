/*
 * Checks how the ledger's database layer opens, locks, writes and upgrades a SQLite file, and what
 * it reports when one of these fails. Tests build their ledger in a temporary folder or through
 * TestLedger, so none depends on what another left behind. Faults come from outside the layer
 * under test: a doctored schema script, a flock on the file, or a second SQLite connection holding
 * a lock. A test that expects an exception calls QFAIL right after the call that must throw, then
 * checks number or message in the handler. Several tests then repeat the operation with the
 * obstacle gone, to show that the refusal left nothing behind.
 */
#include "common/findfile.h"
#include "bookings/posting.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/formatupgrade.h"
#include "mainwindow/uncheckedwarning.h"
#include "testledger.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// A file that cannot be opened reads as empty, so a missing path or a folder compares equal before
// and after. Closing a descriptor drops the process's POSIX locks on that file, which SQLite
// relies on under Unix, so call this only between connections, as the tests here do.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces existing content. A failed QVERIFY returns from this helper only: the calling test is
// marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A second program on the same file, speaking to SQLite directly (as the sqlite3 shell does).
class OtherProgram {
public:
    // Without SQLITE_OPEN_CREATE a wrong path is not silently turned into a new, empty database.
    explicit OtherProgram(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, SQLITE_OPEN_READWRITE, nullptr);
    }
    // Closing rolls back an open transaction, so a test that ends early on a failed check still
    // gives up the lock.
    ~OtherProgram() { sqlite3_close_v2(m_handle); }
    // Returns SQLite's plain result code for the caller to compare; with no callback, rows of a
    // SELECT are stepped through and dropped.
    int exec(const char* sql) { return sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr); }
    // "BEGIN; SELECT count(*) FROM Buchung;" left open: a read lock that blocks every writer's commit.
    void holdReadLock()
    {
        // A plain BEGIN takes no lock yet. The SELECT takes the shared lock, and the open
        // transaction keeps it after the statement has ended.
        QCOMPARE(exec("BEGIN"), SQLITE_OK);
        QCOMPARE(exec("SELECT count(*) FROM Buchung"), SQLITE_OK);
    }

private:
    sqlite3* m_handle = nullptr;
};

// A complete posting in which only the amount varies, so that a failure in these tests comes from
// the engine and not from a missing field.
Posting booking(Cents amount)
{
    Posting posting;
    posting.amount = amount;
    posting.account = 1;
    posting.category = 15;
    posting.date = QDate(1997, 5, 31);
    posting.remark = QStringLiteral("-");
    return posting;
}

// Counts over a connection of its own, which sees only what is committed. Any failure on the way
// (no file, no table, a lock) ends in a step that yields no row and gives -1, so it cannot pass
// for an empty table.
int countIn(const QString& path)
{
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(handle, "SELECT count(*) FROM Buchung", -1, &statement, nullptr);
    const int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    // The statement has to be finalized first: sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return count;
}

} // namespace

// Qt Test runs the private slots one by one; a slot ending in _data fills the table whose rows the
// slot of the same name is then run with.
class tst_database : public QObject {
    Q_OBJECT
private slots:
    void opensTheDeliveredLedger();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void marksAnUnmarkedLedgerOnce();
    void refusesFileInUseByBackup();
    void holdsSharedLockWhileOpen();
    void findsFileIgnoringCase();
    void valuesAreBoundNeverSpliced();
    void engineErrorCarriesNumberAndText();
    void transactionRollsBackUnlessCommitted();
    void transactionsNest();
    void failedCommitIsRolledBackAndLaterBookingsStored();
    void failedInnerLevelLeavesOuterUsable();
    void engineFailuresReadInGerman_data();
    void engineFailuresReadInGerman();
    void refusesFileLockedByAnotherProgram();
    void germanOrderOfNames();
    void olderLedgerGetsTheIndexOfUncheckedBookings();
};

void tst_database::opensTheDeliveredLedger()
{
    TestLedger ledger(QDateTime::currentDateTime(), TestLedger::Rows::Delivered);
    Database& db = ledger.db();
    // In this mode SQLite deletes the journal at the end of a transaction, which is why other
    // tests may take a remaining "-journal" file as a sign of unfinished work.
    QCOMPARE(db.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    QCOMPARE(db.value(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    QCOMPARE(db.value(QStringLiteral("SELECT Bezeichnung FROM Rubrik WHERE ID = 15")).toString(), QStringLiteral("Saldo"));
    QCOMPARE(db.value(QStringLiteral("SELECT bis FROM Rubrik WHERE ID = 15")).toString(), QStringLiteral("3999-12-31"));
    // The starter set: a cash box, a current account, a savings book, and household categories.
    QVERIFY(db.value(QStringLiteral("SELECT count(*) FROM Konto WHERE bis = '3999-12-31'")).toInt() >= 3);
    QVERIFY(db.value(QStringLiteral("SELECT count(*) FROM Rubrik WHERE Bezeichnung IN ('Miete', 'Lebensmittel', 'Gehalt')")).toInt() == 3);
}

void tst_database::refusesBadFiles_data()
{
    // The kind selects how refusesBadFiles prepares the file; the problem is a fragment that the
    // error message must contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("missing") << "missing" << "nicht gefunden";
    QTest::newRow("a folder") << "folder" << "Unter diesem Namen steht keine Datei.";
    QTest::newRow("no database") << "text" << "keine SQLite-Datenbank";
    QTest::newRow("empty SQLite file") << "empty" << "Die Tabelle „Konto“ fehlt.";
    QTest::newRow("field missing") << "nofield" << "In der Tabelle „Buchung“ fehlt das Feld „gecheckt“.";
    // Another program's file with the ledger's names: its dates and amounts would be read as nonsense
    // and freezing would sum and delete the wrong bookings.
    QTest::newRow("amounts declared REAL") << "realamounts"
                                           << "Das Feld „Betrag“ der Tabelle „Buchung“ hat den Typ „REAL“ statt „INTEGER“.";
    QTest::newRow("dates as dd.mm.yyyy") << "germandates"
                                         << "Im Feld „Datum“ der Tabelle „Buchung“ steht „01.05.1997“, kein Datum";
    QTest::newRow("an amount with decimals") << "decimalamount"
                                             << "Im Feld „Betrag“ der Tabelle „Buchung“ steht „12.5“, keine ganze Zahl";
    QTest::newRow("a date at the far end") << "lateforeigndate"
                                           << "Im Feld „Erste“ der Tabelle „Dauerbuchung“ steht „1.1.98“";
    QTest::newRow("another format mark") << "othermark" << "Sie trägt die Formatkennung 7";
}

void tst_database::refusesBadFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zelvin.mdb"));
    // The kind "missing" matches no branch, so nothing stands at the path when it is opened.
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("zelvin.mdb")));
    } else if (kind == QLatin1String("text")) {
        writeFile(path, "Kassenbuch 1997\nMiete 800,00\n");
    } else if (kind == QLatin1String("empty")) {
        // Creating and dropping a table forces SQLite to write its header, which gives a real
        // database without tables. Without any write the file could stay at zero bytes.
        Database::create(path, QStringLiteral("CREATE TABLE Fremd (a); DROP TABLE Fremd;"));
    } else if (kind == QLatin1String("nofield")) {
        QString schema = TestLedger::schemaScript();
        // The replacements match the script's text including its spacing. If the script is laid
        // out differently they do nothing, the file stays valid, and the test fails at QFAIL.
        schema.replace(QStringLiteral("gecheckt       TEXT"), QStringLiteral("geprueft       TEXT"));
        // The condition of the partial index names the renamed column, so it has to go too, or the
        // script itself would fail before the ledger is ever opened.
        schema.replace(QRegularExpression(QStringLiteral("WHERE gecheckt [^;]*;")), QStringLiteral(";"));
        Database::create(path, schema);
    } else if (kind == QLatin1String("realamounts")) {
        QString schema = TestLedger::schemaScript();
        // Only the declared type changes and no booking is added, so the refusal has to come from
        // the declaration and not from a stored value.
        schema.replace(QStringLiteral("Betrag         INTEGER, -- cents: expense"), QStringLiteral("Betrag         REAL, -- DM: expense"));
        Database::create(path, schema);
    } else if (kind == QLatin1String("germandates")) {
        Database::create(path, TestLedger::schemaScript()
                                   + QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum) VALUES (1, 15, 100, '01.05.1997');"));
    } else if (kind == QLatin1String("decimalamount")) {
        // The column's INTEGER affinity turns '12.5' into the number 12.5 but cannot make it
        // whole. SQLite stores it all the same, so a correct declaration does not prove whole
        // amounts.
        Database::create(path, TestLedger::schemaScript()
                                   + QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum) VALUES (1, 15, '12.5', '1997-05-01');"));
    } else if (kind == QLatin1String("lateforeigndate")) {
        // 150 sound orders, then one of another program's: the last rows are looked at, too.
        QString rows = TestLedger::schemaScript();
        for (int i = 0; i < 150; ++i)
            rows += QStringLiteral("INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise) "
                                   "VALUES (1, 4, -100, '1997-01-01', '1997-12-01', 'm');");
        // Row 151 is the only bad one, so a check of just the first rows would miss it. Both its
        // dates are malformed; the expected message names the field "Erste".
        rows += QStringLiteral("INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise) "
                               "VALUES (1, 4, -100, '1.1.98', '1.12.98', 'm');");
        Database::create(path, rows);
    } else if (kind == QLatin1String("othermark")) {
        // Appended last, so it replaces a mark set earlier in the script.
        Database::create(path, TestLedger::schemaScript() + QStringLiteral("PRAGMA user_version = 7;"));
    }
    // Taken after the file is prepared and before it is opened, so a difference later on can only
    // come from the attempt to open it.
    const QByteArray before = readAll(path);

    // Only DatabaseOpenError counts as a refusal; an exception of another type is not caught here
    // and fails the test.
    try {
        Database::open(path);
        QFAIL("the file was opened");
    } catch (const DatabaseOpenError& error) {
        QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        QVERIFY2(error.message().contains(problem), qPrintable(error.message()));
    }
    // Nothing was created or changed.
    QCOMPARE(QFileInfo::exists(path), kind != QLatin1String("missing"));
    QCOMPARE(readAll(path), before);
    // A journal beside the file would mean that the refused open had begun to write.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
}

void tst_database::marksAnUnmarkedLedgerOnce()
{
    // A ledger written before the format mark existed opens and is marked; nothing else changes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zelvin.mdb"));
    QString schema = TestLedger::formatOneScript();
    // Makes sure that the next line really removes something; otherwise the ledger would be marked
    // from the start and the test would prove nothing.
    QVERIFY(schema.contains(QStringLiteral("PRAGMA user_version = 1;")));
    schema.remove(QStringLiteral("PRAGMA user_version = 1;"));
    Database::create(path, schema + QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, DauerbuchungID, GegenbuchungID) "
                                                   "VALUES (1, 4, -80000, '1997-05-01', 0, 0);"));
    {
        auto db = Database::open(path);
        // With the statement removed, user_version is SQLite's default of 0. Opening has to bring
        // it to the newest format, not merely to the 1 that was taken out.
        QCOMPARE(db->value(QStringLiteral("PRAGMA user_version")).toInt(), newestLedgerFormat);
        QCOMPARE(db->value(QStringLiteral("SELECT Betrag FROM Buchung")).toLongLong(), -80000);
    }
    // The delivered file carries the mark from the start.
    TestLedger ledger(QDateTime::currentDateTime(), TestLedger::Rows::Delivered);
    QCOMPARE(ledger.db().value(QStringLiteral("PRAGMA user_version")).toInt(), newestLedgerFormat);
}

void tst_database::refusesFileInUseByBackup()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zelvin.mdb"));
    Database::create(path, TestLedger::schemaScript());
    const int backup = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    QVERIFY(backup >= 0);
    // A flock belongs to the open file description, so this one conflicts with a lock taken
    // through another open of the file, even in the same process. LOCK_NB makes a conflict return
    // at once instead of waiting.
    QCOMPARE(::flock(backup, LOCK_EX | LOCK_NB), 0);
    try {
        Database::open(path);
        ::close(backup);
        // QFAIL returns from the test, so the descriptor is closed before it; the close after the
        // handler would not be reached.
        QFAIL("the file was opened during a backup");
    } catch (const DatabaseOpenError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("Sicherungsprogramm")), qPrintable(error.message()));
    }
    ::close(backup);
    // Closing the descriptor released the flock, so the same file must now open.
    QVERIFY(Database::open(path)); // after the copy the ledger starts
}

void tst_database::holdsSharedLockWhileOpen()
{
    TestLedger ledger;
    const int backup = ::open(QFile::encodeName(ledger.path()).constData(), O_RDONLY);
    QVERIFY(backup >= 0);
    // The exclusive request fails while the ledger is open, which shows that a conflicting lock is
    // held.
    QCOMPARE(::flock(backup, LOCK_EX | LOCK_NB), -1);
    // Closing the database has to release the lock, not just the SQLite handle: the same request
    // on the same descriptor then succeeds.
    ledger.db().close();
    QCOMPARE(::flock(backup, LOCK_EX | LOCK_NB), 0);
    ::close(backup);
}

void tst_database::findsFileIgnoringCase()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Zelvin.MDB")), "x");
    QCOMPARE(findFileIgnoringCase(dir.path(), QStringLiteral("zelvin.mdb")), dir.filePath(QStringLiteral("Zelvin.MDB")));
    // Needs a file system that tells case apart, so that both spellings exist side by side. The
    // exact spelling must then win over the one that differs only in case.
    writeFile(dir.filePath(QStringLiteral("zelvin.mdb")), "y");
    QCOMPARE(findFileIgnoringCase(dir.path(), QStringLiteral("zelvin.mdb")), dir.filePath(QStringLiteral("zelvin.mdb")));
    QCOMPARE(findFileIgnoringCase(dir.path(), QStringLiteral("zelvin.hlp")), QString());
}

void tst_database::valuesAreBoundNeverSpliced()
{
    TestLedger ledger;
    // Quotes of both kinds, a percent sign, a non-ASCII letter and a statement separator: spliced
    // into the SQL, this text would break the statement or change its meaning.
    const QString name = QStringLiteral("O'Brien \"Bank\" 100% ß; DROP TABLE Konto; --");
    const int id = ledger.addKonto(name);
    QCOMPARE(ledger.db().value(QStringLiteral("SELECT ID FROM Konto WHERE Bezeichnung = ?"), {name}).toInt(), id);
    // The table still exists and holds just the one row, so no part of the name was run as SQL.
    QCOMPARE(ledger.db().value(QStringLiteral("SELECT count(*) FROM Konto")).toInt(), 1);
}

void tst_database::engineErrorCarriesNumberAndText()
{
    TestLedger ledger;
    try {
        ledger.db().run(QStringLiteral("SELECT Unbekannt FROM Buchung"));
        QFAIL("no error");
    } catch (const Error& error) {
        // Engine errors are numbered as the base plus SQLite's result code, here 1, which keeps
        // them recognisable among the program's own numbers.
        QCOMPARE(error.number(), engineErrorBase + 1); // SQLITE_ERROR
        QVERIFY2(error.text().contains(QStringLiteral("Unbekannt")), qPrintable(error.text()));
    }
}

void tst_database::transactionRollsBackUnlessCommitted()
{
    TestLedger ledger;
    {
        // Leaves its block without commit(), so the destructor has to undo the insert.
        Transaction transaction(ledger.db());
        ledger.addKonto(QStringLiteral("verworfen"));
    }
    {
        Transaction transaction(ledger.db());
        ledger.addKonto(QStringLiteral("behalten"));
        transaction.commit();
    }
    QCOMPARE(ledger.db().value(QStringLiteral("SELECT group_concat(Bezeichnung) FROM Konto")).toString(),
             QStringLiteral("behalten"));
}

void tst_database::transactionsNest()
{
    TestLedger ledger;
    {
        Transaction outer(ledger.db());
        ledger.addKonto(QStringLiteral("außen"));
        {
            // Dropped without a commit: only this level's insert is undone, and "außen" from the
            // outer level survives.
            Transaction inner(ledger.db());
            ledger.addKonto(QStringLiteral("innen verworfen"));
        }
        {
            Transaction inner(ledger.db());
            ledger.addKonto(QStringLiteral("innen"));
            inner.commit();
        }
        outer.commit();
    }
    {
        Transaction outer(ledger.db());
        // The reverse case: the inner level is committed but the outer one is not, so the inner
        // insert is lost as well. An inner commit is final only once the outermost level commits.
        Transaction inner(ledger.db());
        ledger.addKonto(QStringLiteral("mit dem äußeren verworfen"));
        inner.commit();
    }
    QCOMPARE(ledger.db().value(QStringLiteral("SELECT group_concat(Bezeichnung, '/') FROM Konto")).toString(),
             QStringLiteral("außen/innen"));
}

void tst_database::failedCommitIsRolledBackAndLaterBookingsStored()
{
    TestLedger ledger;
    // The lock is held by this very thread and cannot go away during the wait, so a longer timeout
    // would only slow the test down.
    ledger.db().setBusyTimeout(50);
    const Posting posting = booking(-1000);
    {
        OtherProgram shell(ledger.path());
        // A shared lock still lets the ledger prepare its insert; only the commit, which needs the
        // file exclusively, fails with SQLITE_BUSY. That puts the failure in the commit itself,
        // not in the insert.
        shell.holdReadLock();
        try {
            postBooking(ledger.db(), posting);
            QFAIL("the commit went through a read lock");
        } catch (const Error& error) {
            QCOMPARE(error.number(), engineErrorBase + SQLITE_BUSY);
        }
        // The failed command left no transaction behind, and nothing of it is stored.
        QVERIFY(!ledger.db().inTransaction());
        // The ledger can read here although the other program still holds its lock, since shared
        // locks do not exclude each other.
        QCOMPARE(ledger.countBuchungen(), 0);
        QCOMPARE(shell.exec("COMMIT"), SQLITE_OK);
    }
    // If the failed commit had left a transaction open, these bookings would become part of it:
    // visible on this connection, but lost when it closes.
    postBooking(ledger.db(), posting);
    postBooking(ledger.db(), posting);
    QVERIFY(!ledger.db().inTransaction());
    // Another program sees both bookings at once, and they outlive the connection.
    QCOMPARE(countIn(ledger.path()), 2);
    // Closing rolls back whatever was not committed, so the second count proves that both bookings
    // were really stored.
    ledger.db().close();
    QCOMPARE(countIn(ledger.path()), 2);
    QVERIFY(!QFileInfo::exists(ledger.path() + QStringLiteral("-journal")));
    QVERIFY(ledger.unrecoverable.isEmpty());
}

void tst_database::failedInnerLevelLeavesOuterUsable()
{
    TestLedger ledger;
    // RAISE(ABORT) undoes only the failing statement and keeps the transaction open. That "Bank"
    // disappears as well must therefore be the work of the inner level.
    ledger.db().run(QStringLiteral("CREATE TRIGGER Abbruch BEFORE INSERT ON Konto WHEN NEW.Bezeichnung = 'Fehler' "
                                   "BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"));
    {
        Transaction outer(ledger.db());
        ledger.addKonto(QStringLiteral("Kasse"));
        try {
            Transaction inner(ledger.db());
            ledger.addKonto(QStringLiteral("Bank"));
            ledger.addKonto(QStringLiteral("Fehler"));
            // Not reached: the second insert throws, and unwinding destroys the inner level, which
            // rolls back "Bank" before the handler is entered.
            inner.commit();
        } catch (const Error&) {
        }
        // The outer level must still be open, so that its commit stores "Kasse".
        QVERIFY(ledger.db().inTransaction());
        outer.commit();
    }
    QVERIFY(!ledger.db().inTransaction());
    QCOMPARE(ledger.db().value(QStringLiteral("SELECT group_concat(Bezeichnung) FROM Konto")).toString(),
             QStringLiteral("Kasse"));
}

void tst_database::engineFailuresReadInGerman_data()
{
    // The fault selects the branch in engineFailuresReadInGerman, the number is matched exactly,
    // and the German text must be how the message begins.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("german");
    QTest::newRow("locked") << "locked" << engineErrorBase + SQLITE_BUSY
                            << "Die Datenbank ist gerade von einem anderen Programm gesperrt.";
    QTest::newRow("disk full") << "full" << engineErrorBase + SQLITE_FULL << "Der Datenträger ist voll.";
    // This is an extended result code, 8 + 4 * 256 = 1032. With primary codes only, the error
    // would arrive as a plain SQLITE_READONLY, 8, and the row would fail.
    QTest::newRow("file moved") << "moved" << engineErrorBase + SQLITE_READONLY_DBMOVED
                                << "Die Datenbankdatei wurde verschoben, ersetzt oder gelöscht";
    QTest::newRow("file deleted") << "deleted" << engineErrorBase + SQLITE_READONLY_DBMOVED
                                  << "Die Datenbankdatei wurde verschoben, ersetzt oder gelöscht";
}

void tst_database::engineFailuresReadInGerman()
{
    QFETCH(QString, fault);
    QFETCH(int, number);
    QFETCH(QString, german);
    TestLedger ledger;
    ledger.db().setBusyTimeout(50);
    OtherProgram shell(ledger.path());
    if (fault == QLatin1String("locked")) {
        // An exclusive lock keeps out readers too, unlike the read lock of holdReadLock, so the
        // fault strikes before any commit.
        QCOMPARE(shell.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    } else if (fault == QLatin1String("full")) {
        // Capping the database at its present size makes the next page it needs fail with
        // SQLITE_FULL, without having to fill a real disk.
        const int pages = ledger.db().value(QStringLiteral("PRAGMA page_count")).toInt();
        ledger.db().run(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    } else if (fault == QLatin1String("moved")) {
        // On Unix an open file can be renamed or removed while the connection goes on using it.
        // SQLite reports the move once it notices that the path no longer leads to the file it has
        // open.
        QVERIFY(QFile::rename(ledger.path(), ledger.path() + QStringLiteral(".alt")));
    } else {
        QVERIFY(QFile::remove(ledger.path()));
    }

    try {
        Transaction transaction(ledger.db());
        // All bookings share one transaction, so they use up the free space in the existing pages
        // until a new one is needed. The amounts run from -100 to -299.
        for (int i = 0; i < 200; ++i) // enough to need a new page
            postBooking(ledger.db(), booking(-100 - i));
        transaction.commit();
        QFAIL("the fault went unnoticed");
    } catch (const Error& error) {
        QCOMPARE(error.number(), number);
        QVERIFY2(error.text().startsWith(german), qPrintable(error.text()));
        QVERIFY2(error.text().contains(QLatin1Char('(')), qPrintable(error.text())); // the engine's own words
        // An engine failure must not surface under one of the program's own numbers, which would
        // hide its real cause.
        QVERIFY(error.number() != int(OwnError::TypeMismatch) && error.number() != int(OwnError::NoCurrentRecord));
    }
    // The exception has destroyed the transaction object by now, and its rollback must have worked
    // even though the file is locked, full or gone.
    QVERIFY(!ledger.db().inTransaction());
    QVERIFY(ledger.unrecoverable.isEmpty());
}

void tst_database::refusesFileLockedByAnotherProgram()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zelvin.mdb"));
    Database::create(path, TestLedger::schemaScript());
    OtherProgram shell(path);
    // This is SQLite's own lock, not the flock of refusesFileInUseByBackup; opening has to notice
    // both kinds.
    QCOMPARE(shell.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    try {
        Database::open(path);
        QFAIL("the file was opened while another program held it locked");
    } catch (const DatabaseOpenError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("von einem anderen Programm gesperrt (z. B. dem Sicherungsprogramm)")),
                 qPrintable(error.message()));
    }
    QCOMPARE(shell.exec("COMMIT"), SQLITE_OK);
    QVERIFY(Database::open(path));
}

void tst_database::germanOrderOfNames()
{
    TestLedger ledger;
    // Inserted out of order on purpose: "Äpfel" comes before "apfel" here but must follow it in
    // the result, so the order cannot simply be that of insertion.
    for (const char* name : {"Zeitung", "Öl", "bank", "Äpfel", "Auto", "Ofen", "apfel", "Bank"})
        ledger.addKonto(QString::fromUtf8(name));
    QSqlQuery query = ledger.db().run(QStringLiteral("SELECT Bezeichnung FROM Konto ORDER BY Bezeichnung COLLATE DEUTSCH"));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    // Umlauts sort with their base letter, and the plain spelling precedes the umlaut where the
    // two otherwise match; "bank" stands before "Bank". SQLite's default byte order would give
    // Auto, Bank, Ofen, Zeitung, apfel, bank, Äpfel, Öl.
    QCOMPARE(names, (QStringList{QStringLiteral("apfel"), QStringLiteral("Äpfel"), QStringLiteral("Auto"),
                                 QStringLiteral("bank"), QStringLiteral("Bank"), QStringLiteral("Ofen"),
                                 QStringLiteral("Öl"), QStringLiteral("Zeitung")}));
}

void tst_database::olderLedgerGetsTheIndexOfUncheckedBookings()
{
    // Ledgers made before ticks were read without regard to case index only the empty marks, which
    // no query of the program can use any more.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zelvin.mdb"));
    QString schema = TestLedger::schemaScript();
    // Swaps whatever partial index the current script defines for the older one, so the pattern
    // leaves the index name open but relies on the column and the start of the condition.
    schema.replace(QRegularExpression(QStringLiteral("CREATE INDEX \\w+ ON Buchung \\(Datum\\) WHERE gecheckt [^;]*;")),
                   QStringLiteral("CREATE INDEX BuchungUngecheckt ON Buchung (Datum) WHERE gecheckt IS NULL;"));
    Database::create(path, schema);
    {
        OtherProgram shell(path);
        // Written directly in SQL, so the marks are stored just as given: one ticked booking and
        // one with NULL, both dated before the day asked about below.
        QCOMPARE(shell.exec("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID,"
                            " GegenbuchungID, gecheckt) VALUES (1, 15, 100, '1996-01-01', '-', 0, 0, 'Ja'),"
                            " (1, 15, 100, '1996-01-02', '-', 0, 0, NULL)"),
                 SQLITE_OK);
    }
    // Returns name and definition together, sorted by name. Comparing two ledgers thus finds an
    // index with the right name but another condition, and also an old index left beside the new
    // one.
    const auto indexes = [](Database& db) {
        QSqlQuery q = db.run(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Buchung'"
                                            " AND sql LIKE '%gecheckt%' ORDER BY name"));
        QStringList found;
        while (q.next())
            found << q.value(0).toString() + u' ' + q.value(1).toString();
        return found;
    };

    TestLedger fresh;
    const QStringList delivered = indexes(fresh.db());
    // Guards the comparison below, which would also hold if both lists were empty.
    QCOMPARE(delivered.size(), 1);
    {
        const auto db = Database::open(path);
        // The same index as a delivered ledger has, and it serves the start-up warning.
        QCOMPARE(indexes(*db), delivered);
        const RecordSource warning = uncheckedBookingsSource(QDate(1997, 2, 28));
        QSqlQuery plan = db->run(QStringLiteral("EXPLAIN QUERY PLAN ") + warning.sql, warning.values);
        QVERIFY(plan.next());
        // Column 3 of the plan is its description. SQLite uses a partial index only if the query's
        // condition implies that of the index, so this fails as soon as the two drift apart. The
        // wording is SQLite's own and can differ between its releases.
        QCOMPARE(plan.value(3).toString(), QStringLiteral("SEARCH Buchung USING INDEX BuchungOffen (Datum<?)"));
        QVERIFY(hasUncheckedBookingsBefore(*db, QDate(1997, 2, 28)));
        QCOMPARE(db->value(QStringLiteral("SELECT count(*) FROM Buchung")).toInt(), 2);
        // Also compares the entries of the indexes with the table, so an index that was replaced
        // but wrongly filled would show here.
        QVERIFY(db->value(QStringLiteral("PRAGMA integrity_check")).toString() == QStringLiteral("ok"));
    }
    // Once is enough: opening it again changes nothing.
    const QByteArray before = readAll(path);
    // A committed write normally raises the change counter in SQLite's file header, so equal bytes
    // rule out even an upgrade that puts the same index back again.
    Database::open(path);
    QCOMPARE(readAll(path), before);
}

// Runs with a QCoreApplication only, so no display is needed. The generated moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_database)
#include "tst_database.moc"
