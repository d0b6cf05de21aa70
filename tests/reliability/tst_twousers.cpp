// Two users on one ledger file, as on a shared folder: while the other one's command holds the file,
// a command waits for it and then does all its work, or, when the other one does not let go within
// the waiting time, fails with the program's message and writes nothing.

#include "closing/freezing.h"
#include "core/database.h"
#include "core/errors.h"
#include "masterdata/masterentries.h"
#include "search/bookingcorrection.h"
#include "testledger.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

enum class Lock { Write, Read };
enum class Command { Freeze, Correct, Rename };

// What the other user's program holds on the file: a write lock (a command of its own under way)
// or a read transaction. It takes it in a thread of its own and lets go after holdMs milliseconds,
// or (holdMs < 0) when the test says so.
class OtherUser {
public:
    OtherUser(const QString& path, Lock lock, int holdMs)
    {
        std::promise<bool> held;
        std::future<bool> isHeld = held.get_future();
        m_thread = std::thread([this, file = QFile::encodeName(path), lock, holdMs, held = std::move(held)]() mutable {
            sqlite3* db = nullptr;
            bool ok = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
            ok = ok && sqlite3_exec(db, lock == Lock::Write ? "BEGIN IMMEDIATE" : "BEGIN; SELECT count(*) FROM Buchung;",
                                    nullptr, nullptr, nullptr) == SQLITE_OK;
            held.set_value(ok);
            if (holdMs >= 0)
                m_released.wait_for(std::chrono::milliseconds(holdMs));
            else
                m_released.wait();
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        m_held = isHeld.get();
    }
    ~OtherUser() { release(); }

    bool held() const { return m_held; }
    void release()
    {
        if (!m_thread.joinable())
            return;
        m_release.set_value();
        m_thread.join();
    }

private:
    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
    std::thread m_thread;
    bool m_held = false;
};

// Everything the file holds, table by table, row by row.
QString contentOf(const Database& db)
{
    QString content;
    for (const char* table : {"Konto", "Rubrik", "Buchung", "Dauerbuchung"}) {
        QSqlQuery rows = db.run(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(table)));
        content += QLatin1String(table) + u'\n';
        while (rows.next()) {
            QStringList fields;
            for (int i = 0; i < rows.record().count(); ++i)
                fields << (rows.value(i).isNull() ? QStringLiteral("NULL") : rows.value(i).toString());
            content += fields.join(u'|') + u'\n';
        }
    }
    return content;
}

QString describe(Command command)
{
    switch (command) {
    case Command::Freeze:
        return QStringLiteral("freezing March");
    case Command::Correct:
        return QStringLiteral("correcting a transfer");
    case Command::Rename:
        return QStringLiteral("renaming an account");
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Lock)

class tst_twousers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commandWaitsForTheOtherAndIsDoneWhole_data();
    void commandWaitsForTheOtherAndIsDoneWhole();
    void commandFailsCleanlyWhenTheOtherKeepsTheFile_data();
    void commandFailsCleanlyWhenTheOtherKeepsTheFile();
    void renameMeetsTheOtherTakingTheName_data();
    void renameMeetsTheOtherTakingTheName();

private:
    void run(Command command);
    // Checks that the command's whole work is in the file.
    void checkDone(Command command);

    std::unique_ptr<TestLedger> m_ledger;
    int m_giro = 0, m_bar = 0, m_essen = 0, m_umbuchung = 0;
    int m_transfer = 0, m_counter = 0;
};

void tst_twousers::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_bar = m_ledger->addKonto(QStringLiteral("Bargeld"));
    m_essen = m_ledger->addRubrik(QStringLiteral("Lebensmittel"));
    m_umbuchung = m_ledger->addRubrik(QStringLiteral("Umbuchung"));
    // March is ticked off: Girokonto 3.500,00 - 45,10 - 25,00; Bargeld -12,50 + 25,00.
    m_ledger->addBuchung(m_giro, m_essen, 350000, QDate(1997, 3, 1), QStringLiteral("Gehalt"), true);
    m_ledger->addBuchung(m_giro, m_essen, -4510, QDate(1997, 3, 15), QStringLiteral("Wochenmarkt"), true);
    m_ledger->addBuchung(m_bar, m_essen, -1250, QDate(1997, 3, 5), QStringLiteral("Bäcker"), true);
    m_transfer = m_ledger->addBuchung(m_giro, m_umbuchung, -2500, QDate(1997, 3, 20), QStringLiteral("Abhebung"), true);
    m_counter = m_ledger->addBuchung(m_bar, m_umbuchung, 2500, QDate(1997, 3, 20), QStringLiteral("Abhebung"), true);
    m_ledger->db().run(QStringLiteral("UPDATE Buchung SET GegenbuchungID = ? WHERE ID = ?"), {m_counter, m_transfer});
    m_ledger->db().run(QStringLiteral("UPDATE Buchung SET GegenbuchungID = ? WHERE ID = ?"), {m_transfer, m_counter});
    m_ledger->addBuchung(m_giro, m_essen, -1000, QDate(1997, 4, 2), QStringLiteral("April"));
}

void tst_twousers::cleanup()
{
    m_ledger.reset();
}

void tst_twousers::run(Command command)
{
    const Database& db = m_ledger->db();
    switch (command) {
    case Command::Freeze: {
        const FreezeOutcome outcome = freezeBalances(db, QDate(1997, 3, 31), m_ledger->clock().now());
        QVERIFY(!outcome.refusal);
        QCOMPARE(outcome.result.accounts, 2);
        break;
    }
    case Command::Correct:
        QCOMPARE(saveCorrection(db, {m_transfer, QDate(1997, 3, 21), -3000, QStringLiteral("korrigiert"), false}),
                 RowOutcome::Done);
        break;
    case Command::Rename:
        QCOMPARE(MasterEntries(db, MasterTable::Konto)
                     .change(QStringLiteral("Girokonto"), QStringLiteral("Hauptkonto"), QStringLiteral("neu"),
                             m_ledger->clock().now()),
                 ChangeResult::Changed);
        break;
    }
}

void tst_twousers::checkDone(Command command)
{
    const Database& db = m_ledger->db();
    const auto rows = [&](const QString& sql, const QVariantList& values = {}) {
        QStringList found;
        QSqlQuery query = db.run(sql, values);
        while (query.next()) {
            QStringList fields;
            for (int i = 0; i < query.record().count(); ++i)
                fields << query.value(i).toString();
            found << fields.join(u' ');
        }
        return found;
    };
    switch (command) {
    case Command::Freeze:
        // One balance booking per account in place of March's bookings; April stays.
        QCOMPARE(rows(QStringLiteral("SELECT KontoID, Datum, Betrag, RubrikID, Bemerkung FROM Buchung ORDER BY KontoID, Datum")),
                 (QStringList{QStringLiteral("%1 1997-03-31 342990 15 automatisch gebildeter Saldo").arg(m_giro),
                              QStringLiteral("%1 1997-04-02 -1000 %2 April").arg(m_giro).arg(m_essen),
                              QStringLiteral("%1 1997-03-31 1250 15 automatisch gebildeter Saldo").arg(m_bar)}));
        break;
    case Command::Correct:
        // The booking and its counter-booking alike.
        QCOMPARE(rows(QStringLiteral("SELECT ID, Datum, Betrag, Bemerkung FROM Buchung WHERE ID IN (?, ?) ORDER BY ID"),
                      {m_transfer, m_counter}),
                 (QStringList{QStringLiteral("%1 1997-03-21 -3000 korrigiert").arg(m_transfer),
                              QStringLiteral("%1 1997-03-21 3000 korrigiert").arg(m_counter)}));
        break;
    case Command::Rename:
        QCOMPARE(rows(QStringLiteral("SELECT ID, Bezeichnung, Bemerkung FROM Konto ORDER BY ID")),
                 (QStringList{QStringLiteral("%1 Hauptkonto neu").arg(m_giro), QStringLiteral("%1 Bargeld -").arg(m_bar)}));
        break;
    }
}

void tst_twousers::commandWaitsForTheOtherAndIsDoneWhole_data()
{
    // The other user lets go after 100 ms, well within the time a command waits for the file. A
    // command that reads before it writes must have the write lock from its start: asked for only
    // at its first write, the lock would be refused at once, not waited for, since the other
    // program's command could as well be waiting for this one's read to end.
    QTest::addColumn<Command>("command");
    QTest::addColumn<Lock>("lock");
    for (const Command command : {Command::Freeze, Command::Correct, Command::Rename}) {
        QTest::addRow("%s while the other writes", qPrintable(describe(command))) << command << Lock::Write;
        QTest::addRow("%s while the other reads", qPrintable(describe(command))) << command << Lock::Read;
    }
}

void tst_twousers::commandWaitsForTheOtherAndIsDoneWhole()
{
    QFETCH(Command, command);
    QFETCH(Lock, lock);
    QElapsedTimer waited;
    waited.start();
    OtherUser other(m_ledger->path(), lock, 100);
    QVERIFY(other.held());
    try {
        run(command);
    } catch (const Error& error) {
        QFAIL(qPrintable(QStringLiteral("%1 failed: %2").arg(error.number()).arg(error.text())));
    }
    QVERIFY2(waited.elapsed() >= 100, qPrintable(QString::number(waited.elapsed()))); // it did wait for the other
    other.release();
    QVERIFY(!m_ledger->db().inTransaction());
    checkDone(command);
}

void tst_twousers::commandFailsCleanlyWhenTheOtherKeepsTheFile_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<Lock>("lock");
    for (const Command command : {Command::Freeze, Command::Correct, Command::Rename}) {
        QTest::addRow("%s while the other writes", qPrintable(describe(command))) << command << Lock::Write;
        QTest::addRow("%s while the other reads", qPrintable(describe(command))) << command << Lock::Read;
    }
}

void tst_twousers::commandFailsCleanlyWhenTheOtherKeepsTheFile()
{
    QFETCH(Command, command);
    QFETCH(Lock, lock);
    const QString before = contentOf(m_ledger->db());
    m_ledger->db().setBusyTimeout(200); // a short wait keeps the test fast
    OtherUser other(m_ledger->path(), lock, -1);
    QVERIFY(other.held());
    std::optional<Error> failure;
    try {
        run(command);
    } catch (const Error& error) {
        failure = error;
    }
    QVERIFY2(failure, "the command did not meet the other user");
    QCOMPARE(failure->number(), engineErrorBase + SQLITE_BUSY);
    QVERIFY2(failure->text().startsWith(QStringLiteral("Die Datenbank ist gerade von einem anderen Programm gesperrt. "
                                                       "Bitte versuchen Sie es gleich noch einmal.")),
             qPrintable(failure->text()));
    QVERIFY(!m_ledger->db().inTransaction());
    other.release();
    QCOMPARE(contentOf(m_ledger->db()), before);
    // Once the other has let go, the same command is done whole.
    run(command);
    checkDone(command);
}

void tst_twousers::renameMeetsTheOtherTakingTheName_data()
{
    QTest::addColumn<QString>("mine");      // what user 1 does: rename, create or restore
    QTest::addColumn<bool>("otherRenames"); // else the other makes a new account of that name
    for (const char* mine : {"rename", "create", "restore"}) {
        QTest::addRow("%s, the other renames an account to it", mine) << QString::fromLatin1(mine) << true;
        QTest::addRow("%s, the other makes a new account of it", mine) << QString::fromLatin1(mine) << false;
    }
}

void tst_twousers::renameMeetsTheOtherTakingTheName()
{
    // User 1 is about to rename Girokonto to Sparbuch (or make a new Sparbuch, or undo the deletion
    // of an old one) and sees that no account bears the name. User 2 takes the name at that moment;
    // its command is still being written when user 1 saves. User 1's command must find the name
    // taken: never two live accounts named Sparbuch.
    QFETCH(QString, mine);
    QFETCH(bool, otherRenames);
    const QDateTime now = m_ledger->clock().now();
    const MasterEntries accounts(m_ledger->db(), MasterTable::Konto);
    const int oldSparbuch = m_ledger->addKonto(QStringLiteral("Sparbuch"));
    accounts.remove(oldSparbuch, now.date().addDays(-1));
    QVERIFY(!accounts.isTaken(QStringLiteral("Sparbuch"), now));

    std::promise<void> taken;
    std::future<void> nameTaken = taken.get_future();
    QString otherFailure;
    std::thread user2([&, path = m_ledger->path()] {
        try {
            const auto db = Database::open(path);
            Transaction command(*db);
            const MasterEntries entries(*db, MasterTable::Konto);
            if (otherRenames)
                entries.change(QStringLiteral("Bargeld"), QStringLiteral("Sparbuch"), QStringLiteral("-"), now);
            else
                entries.create(QStringLiteral("Sparbuch"), QStringLiteral("-"), now);
            taken.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            command.commit();
        } catch (const Error& error) {
            otherFailure = error.text();
            taken.set_value();
        } catch (const DatabaseOpenError& error) {
            otherFailure = error.message();
            taken.set_value();
        }
    });
    nameTaken.wait();

    std::optional<ChangeResult> result;
    QString failure;
    try {
        if (mine == QLatin1String("rename"))
            result = accounts.change(QStringLiteral("Girokonto"), QStringLiteral("Sparbuch"), QStringLiteral("-"), now);
        else if (mine == QLatin1String("create"))
            result = accounts.create(QStringLiteral("Sparbuch"), QStringLiteral("-"), now) ? ChangeResult::Changed : ChangeResult::NameTaken;
        else
            result = accounts.restore(oldSparbuch, now) ? ChangeResult::Changed : ChangeResult::NameTaken;
    } catch (const Error& error) {
        failure = error.text();
    }
    user2.join();
    QVERIFY2(otherFailure.isEmpty(), qPrintable(otherFailure));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(*result, ChangeResult::NameTaken);
    QStringList names = liveNames(m_ledger->db(), MasterTable::Konto, now);
    QCOMPARE(names.count(QStringLiteral("Sparbuch")), 1);
    QVERIFY(names.contains(QStringLiteral("Girokonto")));
}

QTEST_GUILESS_MAIN(tst_twousers)
#include "tst_twousers.moc"
