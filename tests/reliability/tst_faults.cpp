// Faults injected into the engine underneath: a full disk, read-only files and folders, a result that
// breaks off half-way, a commit that meets a reader, a ledger left in WAL mode.

#include "bookings/posting.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/errors.h"
#include "core/formattedquerymodel.h"
#include "crashharness.h"
#include "mainwindow/overview.h"
#include "gridtesting.h"
#include "testledger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QTest>
#include <QDeadlineTimer>

#include <sqlite3.h>

#include <unistd.h>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

bool inAutocommit(const Database& db)
{
    return sqlite3_get_autocommit(db.handle()) != 0;
}

// A connection of another program on the same file, through the engine's own interface.
class OtherProgram {
public:
    explicit OtherProgram(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_db, 200);
    }
    ~OtherProgram() { sqlite3_close(m_db); }

    // Runs SQL; the engine's message, or nothing when it worked.
    QString exec(const char* sql)
    {
        char* message = nullptr;
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
        const QString text = rc == SQLITE_OK ? QString() : QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        return text;
    }
    // The first column of the first row, or the engine's message.
    QString value(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        QString result;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        else
            result = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(statement);
        return result;
    }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the page at that offset of the file a page type SQLite does not know, as a disk fault would.
bool damagePage(const QString& path, qsizetype page)
{
    QByteArray file = fileBytes(path);
    if (page <= 0 || page >= file.size())
        return false;
    file[page] = char(0x6e);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

// Read and write version in the file header: 1 for a rollback journal, 2 for WAL.
int fileFormat(const QString& path)
{
    return fileBytes(path).mid(18, 1).toHex().toInt(nullptr, 16);
}

} // namespace

class tst_faults : public QObject {
    Q_OBJECT
private slots:
    void init();
    void fullDiskWritesNothing_data();
    void fullDiskWritesNothing();
    void readOnlyLedgerIsRefusedAtStart_data();
    void readOnlyLedgerIsRefusedAtStart();
    void folderMadeReadOnlyWhileRunning();
    void resultBreakingOffKeepsNoHalfRow();
    void countBreakingOffIsReportedOnce();
    void failedCommitLeavesNoTransactionOpen();
    void walLedgerIsOpenedInDeleteMode();
    void walLedgerOfACrashedWriterKeepsItsRows();

private:
    Posting transfer(const QString& remark = QStringLiteral("-")) const;

    std::unique_ptr<TestLedger> m_ledger;
    int m_giro = 0, m_bar = 0, m_rubrik = 0;
};

void tst_faults::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_bar = m_ledger->addKonto(QStringLiteral("Bargeld"));
    m_rubrik = m_ledger->addRubrik(QStringLiteral("Umbuchung"));
}

Posting tst_faults::transfer(const QString& remark) const
{
    Posting posting;
    posting.amount = -2500;
    posting.account = m_giro;
    posting.counterAccount = m_bar;
    posting.category = m_rubrik;
    posting.date = QDate(1997, 3, 12);
    posting.remark = remark;
    posting.withCounterBooking = true;
    return posting;
}

void tst_faults::fullDiskWritesNothing_data()
{
    // Longer remarks fill the last free page sooner: the failing write falls on the booking, on its
    // counter-booking or on an index.
    QTest::addColumn<int>("remarkLength");
    QTest::newRow("short") << 1;
    QTest::newRow("50") << 50;
    QTest::newRow("300") << 300;
    QTest::newRow("overflow page") << 5000;
}

void tst_faults::fullDiskWritesNothing()
{
    QFETCH(int, remarkLength);
    Database& db = m_ledger->db();
    const QString remark(remarkLength, u'x');
    // The disk is full: the file may not grow by a single page.
    db.run(QStringLiteral("PRAGMA max_page_count = %1").arg(db.value(QStringLiteral("PRAGMA page_count")).toInt()));

    int before = 0;
    std::optional<Error> failure;
    for (int i = 0; i < 1000 && !failure; ++i) {
        before = m_ledger->countBuchungen();
        try {
            postBooking(db, transfer(remark));
        } catch (const Error& error) {
            failure = error;
        }
    }
    QVERIFY2(failure, "the disk never filled");
    // In German, the engine's own words after it, under a number of its own.
    QVERIFY2(failure->text().startsWith(QStringLiteral("Der Datenträger ist voll.")), qPrintable(failure->text()));
    QVERIFY2(failure->text().contains(QStringLiteral("database or disk is full")), qPrintable(failure->text()));
    QVERIFY(failure->number() != int(OwnError::TypeMismatch));
    QVERIFY(inAutocommit(db));
    QCOMPARE(m_ledger->countBuchungen(), before);
    QCOMPARE(zelvin::test::crash::ledgerInvariants(db), QStringList());

    // Once there is room again, the next booking is stored for good.
    db.run(QStringLiteral("PRAGMA max_page_count = 1000000"));
    postBooking(db, transfer(QStringLiteral("danach")));
    QVERIFY(inAutocommit(db));
    db.close();
    const auto reopened = Database::open(m_ledger->path());
    QCOMPARE(reopened->value(QStringLiteral("SELECT count(*) FROM Buchung")).toInt(), before + 2);
    QCOMPARE(reopened->value(QStringLiteral("SELECT count(*) FROM Buchung WHERE Bemerkung = 'danach'")).toInt(), 2);
}

void tst_faults::readOnlyLedgerIsRefusedAtStart_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("why");
    QTest::newRow("read-only file") << false << QStringLiteral("Das Programm darf sie lesen, aber nicht beschreiben.");
    QTest::newRow("read-only folder") << true << QStringLiteral("Das Programm darf im Verzeichnis");
}

void tst_faults::readOnlyLedgerIsRefusedAtStart()
{
    QFETCH(bool, folder);
    QFETCH(QString, why);
    if (geteuid() == 0)
        QSKIP("running as root: root may write a read-only file and folder, so this fault cannot be made");
    const QString path = m_ledger->path();
    m_ledger->db().close();
    const QByteArray before = fileBytes(path);
    const QString target = folder ? m_ledger->dir() : path;
    const auto permissions = QFile::permissions(target);
    QVERIFY(QFile::setPermissions(target, folder ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner));

    QString message;
    try {
        Database::open(path);
    } catch (const DatabaseOpenError& error) {
        message = error.message();
    }
    QFile::setPermissions(target, permissions);
    QVERIFY2(message.contains(QDir::toNativeSeparators(folder ? m_ledger->dir() : path)), qPrintable(message));
    QVERIFY2(message.contains(why), qPrintable(message));
    QCOMPARE(fileBytes(path), before);
}

void tst_faults::folderMadeReadOnlyWhileRunning()
{
    if (geteuid() == 0)
        QSKIP("running as root: root may write in a read-only folder, so this fault cannot be made");
    Database& db = m_ledger->db();
    postBooking(db, transfer());
    // Without write permission on the folder the engine cannot make its journal.
    const auto permissions = QFile::permissions(m_ledger->dir());
    QVERIFY(QFile::setPermissions(m_ledger->dir(), QFile::ReadOwner | QFile::ExeOwner));
    std::optional<Error> failure;
    try {
        postBooking(db, transfer());
    } catch (const Error& error) {
        failure = error;
    }
    QFile::setPermissions(m_ledger->dir(), permissions);
    QVERIFY(failure);
    QVERIFY(failure->number() != 0);
    QVERIFY(inAutocommit(db));
    QCOMPARE(m_ledger->countBuchungen(), 2);
    postBooking(db, transfer());
    QCOMPARE(m_ledger->countBuchungen(), 4);
}

void tst_faults::resultBreakingOffKeepsNoHalfRow()
{
    // 600 bookings in date order, each remark naming its place; then the table page that holds the
    // 300th is damaged, as a disk fault would. The overview reads its first rows, and reading on fails.
    Database& db = m_ledger->db();
    {
        Transaction transaction(db);
        for (int i = 0; i < 600; ++i)
            m_ledger->addBuchung(m_giro, m_rubrik, -i, QDate(1997, 1, 1).addDays(i / 5),
                                 QStringLiteral("Zeile %1 ").arg(i, 4, 10, QChar(u'0')) + QString(80, u'.'));
        transaction.commit();
    }
    const int pageSize = db.value(QStringLiteral("PRAGMA page_size")).toInt();
    db.close();
    QByteArray file = fileBytes(m_ledger->path());
    const qsizetype place = file.indexOf("Zeile 0300");
    QVERIFY(place > 0);
    const qsizetype page = place / pageSize * pageSize;
    QCOMPARE(file.indexOf("Zeile 0300", place + 1), -1); // only in the table, not in an index
    QVERIFY(page > 0);
    QVERIFY(damagePage(m_ledger->path(), page));

    const auto damaged = Database::open(m_ledger->path());
    FormattedQueryModel model(overviewColumns());
    QList<Error> failed;
    connect(&model, &FormattedQueryModel::fetchFailed, this, [&](const Error& error) { failed << error; });
    model.run(*damaged, overviewSource(QDate(1997, 1, 1), QDate(1997, 12, 31), OverviewMode::AllBookings));
    model.countAll(); // over the index alone: the damaged table page is not read
    // Down the result as a grid scrolls through it: reading stops at the damage.
    int shown = 0;
    while (shown < model.rowCount() && !model.data(model.index(shown, 4)).isNull())
        ++shown;

    QTRY_COMPARE(failed.count(), 1);
    const Error& error = failed.first();
    QVERIFY2(error.text().contains(QStringLiteral("malformed")), qPrintable(error.text()));
    QVERIFY(!model.canFetchMore());
    // What the grid shows are whole rows, in order, and none from behind the damage.
    QVERIFY(shown > 0);
    QVERIFY(shown <= 300);
    for (int row = 0; row < shown; ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            QVERIFY(!model.data(model.index(row, column)).isNull());
        QVERIFY(model.data(model.index(row, 4)).toString().startsWith(QStringLiteral("Zeile %1").arg(row, 4, 10, QChar(u'0'))));
    }
    // No statement stays open on the damaged file.
    for (sqlite3_stmt* statement = sqlite3_next_stmt(damaged->handle(), nullptr); statement;
         statement = sqlite3_next_stmt(damaged->handle(), statement))
        QVERIFY2(!sqlite3_stmt_busy(statement), sqlite3_sql(statement));
}

void tst_faults::countBreakingOffIsReportedOnce()
{
    // 4000 bookings over 800 days; then a page in the middle of the date index is damaged. The
    // overview shows its first rows, and the count, which goes over that index stretch by stretch,
    // breaks off half-way: the failure is reported once, in German, and the rows shown stay.
    Database& db = m_ledger->db();
    {
        Transaction transaction(db);
        for (int i = 0; i < 4000; ++i)
            m_ledger->addBuchung(m_giro, m_rubrik, -i, QDate(1997, 1, 1).addDays(i / 5), QStringLiteral("Zeile %1").arg(i));
        transaction.commit();
    }
    const int pageSize = db.value(QStringLiteral("PRAGMA page_size")).toInt();
    QSqlQuery leaves = db.run(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'BuchungDatum' AND pagetype = 'leaf' ORDER BY path"));
    QList<int> pages;
    while (leaves.next())
        pages << leaves.value(0).toInt();
    leaves.finish();
    QVERIFY(pages.size() > 8);
    const qsizetype page = qsizetype(pages[pages.size() / 2] - 1) * pageSize;
    db.close();
    QVERIFY(damagePage(m_ledger->path(), page));

    const auto damaged = Database::open(m_ledger->path());
    FormattedQueryModel model(overviewColumns());
    zelvin::test::GridTesting::setStretchLength(model, 7);
    QList<Error> failed;
    connect(&model, &FormattedQueryModel::fetchFailed, this, [&](const Error& error) { failed << error; });
    model.run(*damaged, overviewSource(QDate(1997, 1, 1), QDate(1999, 12, 31), OverviewMode::AllBookings));
    const QString first = model.data(model.index(0, 4)).toString();
    QCOMPARE(first, QStringLiteral("Zeile 0"));
    while (!model.countSome(QDeadlineTimer(0))) {
    }
    QCOMPARE(failed.count(), 1);
    QVERIFY2(failed.first().text().startsWith(QStringLiteral("Die Datenbankdatei ist beschädigt.")), qPrintable(failed.first().text()));
    QVERIFY(failed.first().number() > engineErrorBase);
    QVERIFY(model.rowCount() >= FormattedQueryModel::rowsPerRead);
    QVERIFY(model.rowCount() < 4000);
    // The grid scrolled on afterwards: the rows shown stay, nothing is read or reported again.
    for (int row = 0; row < model.rowCount(); ++row)
        model.data(model.index(row, 4));
    QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(model.data(model.index(0, 4)).toString(), first);
    QVERIFY(model.isCountComplete());
}

void tst_faults::failedCommitLeavesNoTransactionOpen()
{
    Database& db = m_ledger->db();
    // Another program reads in a transaction of its own: the commit cannot get the file to itself.
    // (A short wait keeps the test fast; how long the ledger waits for a lock does not matter here.)
    db.run(QStringLiteral("PRAGMA busy_timeout = 100"));
    OtherProgram reader(m_ledger->path());
    QCOMPARE(reader.exec("BEGIN; SELECT count(*) FROM Buchung;"), QString());

    std::optional<Error> failure;
    try {
        postBooking(db, transfer(QStringLiteral("gescheitert")));
    } catch (const Error& error) {
        failure = error;
    }
    QVERIFY2(failure, "the commit did not meet the reader");
    QVERIFY2(inAutocommit(db), "the failed command left its transaction open");

    // The reader is done; the next booking is stored for good, the failed one not at all.
    QCOMPARE(reader.exec("COMMIT"), QString());
    postBooking(db, transfer(QStringLiteral("gebucht")));
    QVERIFY(inAutocommit(db));
    OtherProgram other(m_ledger->path());
    QCOMPARE(other.value("SELECT group_concat(Bemerkung) FROM Buchung"), QStringLiteral("gebucht,gebucht"));
    db.close();
    const auto reopened = Database::open(m_ledger->path());
    QCOMPARE(reopened->value(QStringLiteral("SELECT group_concat(Bemerkung) FROM Buchung")).toString(),
             QStringLiteral("gebucht,gebucht"));
}

void tst_faults::walLedgerIsOpenedInDeleteMode()
{
    const QString path = m_ledger->path();
    m_ledger->db().close();
    {
        OtherProgram maker(path);
        QCOMPARE(maker.value("PRAGMA journal_mode = WAL"), QStringLiteral("wal"));
    }
    QCOMPARE(fileFormat(path), 2);

    const auto db = Database::open(path);
    QCOMPARE(db->value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    QCOMPARE(db->value(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    postBooking(*db, transfer());
    db->close();
    // The backup tool copies one file: no WAL file beside it, and the file itself says rollback journal.
    QCOMPARE(fileFormat(path), 1);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
}

void tst_faults::walLedgerOfACrashedWriterKeepsItsRows()
{
    // A program wrote in WAL mode and ended without checkpoint: its rows are only in the WAL file.
    const QString path = m_ledger->path();
    m_ledger->db().close();
    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath(QStringLiteral("zelvin.mdb"));
    {
        OtherProgram writer(path);
        QCOMPARE(writer.value("PRAGMA journal_mode = WAL"), QStringLiteral("wal"));
        QCOMPARE(writer.exec("PRAGMA wal_autocheckpoint = 0; INSERT INTO Konto (Bezeichnung, Bemerkung, von, bis)"
                             " VALUES ('Nur im WAL', '-', '1997-05-31', '3999-12-31')"),
                 QString());
        QVERIFY(QFile::copy(path, copy));
        QVERIFY(QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
    }

    const auto db = Database::open(copy);
    QCOMPARE(db->value(QStringLiteral("SELECT count(*) FROM Konto WHERE Bezeichnung = 'Nur im WAL'")).toInt(), 1);
    QCOMPARE(db->value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    db->close();
    QVERIFY(!QFileInfo::exists(copy + QStringLiteral("-wal")));
    const auto again = Database::open(copy);
    QCOMPARE(again->value(QStringLiteral("SELECT count(*) FROM Konto WHERE Bezeichnung = 'Nur im WAL'")).toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_faults)
#include "tst_faults.moc"
