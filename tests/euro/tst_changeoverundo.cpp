/*
 * Changes a ledger to EUR and then tries to take that back, once with nothing written in between
 * and once after a later write or the loss of the DM copy. Taking it back has two steps:
 * undoChangeoverAtNextStart only checks and leaves a pending restore, and restorePending swaps the
 * files once all connections are closed. The tests play the program's end and next start
 * themselves by closing and reopening the file. Snapshots of the ledger before and after show
 * whether every row came back or, on a refusal, stayed as it was.
 */
#include "backups/automaticbackup.h"
#include "core/commandhistory.h"
#include "core/currency.h"
#include "core/database.h"
#include "euro/changeover.h"
#include "euro/changeoverundo.h"
#include "ledgersnapshot.h"
#include "testledger.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace zelvin;
using zelvin::test::ledgerSnapshot;
using zelvin::test::TestLedger;

namespace {

const QDate changeoverDay(2002, 1, 1);
const QDateTime february2002(QDate(2002, 2, 15), QTime(12, 0));

} // namespace

// The Euro changeover taken back: the DM copy it kept goes back in the ledger's place at the next
// start, but only while nothing was written after the changeover.
class tst_changeoverundo : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void changeoverIsNamedInTheHistory();
    void undoBringsBackTheDmLedgerRowByRow_data();
    void undoBringsBackTheDmLedgerRowByRow();
    void undoIsRefusedWhenAnythingWasWrittenAfter_data();
    void undoIsRefusedWhenAnythingWasWrittenAfter();

private:
    // The reopened connection takes precedence, as the ledger's own is closed by then. Between
    // closing and reopening there is no usable connection, so nothing may call this there.
    Database& db() { return m_reopened ? *m_reopened : m_ledger->db(); }
    // Ends the ledger's connection and opens the file again, as a restart of the program does.
    void restart();
    void changeOver();

    // Both connections refer to the same file; m_reopened is empty until a test restarts.
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<Database> m_reopened;
    int m_giro = 0;
    int m_haushalt = 0;
};

// Sets up a ledger whose changeover has to add a row as well as change rows, and whose history
// already holds a command. The nine amounts of -1002 to -1010 Pfennig convert to -4628 cents in
// all, while their balance of -9054 Pfennig is -4629: a rounding booking of -1.
void tst_changeoverundo::init()
{
    m_ledger = std::make_unique<TestLedger>(february2002);
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    const int spar = m_ledger->addKonto(QStringLiteral("Omas 'Sparbuch'"));
    m_haushalt = m_ledger->addRubrik(QStringLiteral("Haushalt"));
    // Amounts whose single conversions do not add up to the converted balance: a rounding booking follows.
    for (int day = 1; day <= 9; ++day)
        m_ledger->addBuchung(m_giro, m_haushalt, -1001 - day, QDate(2001, 3, day), QStringLiteral("Brötchen „frisch“"));
    m_ledger->addBuchung(spar, m_haushalt, 50000, QDate(2001, 12, 24), QStringLiteral("Geschenk"), true);
    // A command of the history from before the changeover.
    Transaction booking(db(), QStringLiteral("Buchung -7,00 Girokonto vom 02.01.2002"));
    // Dated after the changeover day, so it is converted but does not count toward the balance
    // there. The named transaction around it is what puts it into the history.
    db().run(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID, gecheckt)"
                            " VALUES (?, ?, -700, '2002-01-02', '-', 0, 0, 0)"),
             {m_giro, m_haushalt});
    booking.commit();
}

// The second connection goes first, before the ledger whose file it has open.
void tst_changeoverundo::cleanup()
{
    m_reopened.reset();
    m_ledger.reset();
}

// Whatever lived only in memory or in the old connection is gone afterwards, so an undo that
// follows has to rely on what the file holds. Both connections are closed before the file is
// opened again.
void tst_changeoverundo::restart()
{
    const QString path = m_ledger->path();
    m_reopened.reset();
    m_ledger->db().close();
    m_reopened = Database::open(path);
}

void tst_changeoverundo::changeOver()
{
    // A failed check in this helper returns from the helper alone; the calling test is marked as
    // failed but runs on.
    const ChangeoverOutcome outcome = changeToEuro(db(), changeoverDay, february2002);
    QVERIFY(!outcome.refusal && !outcome.cancelled && outcome.copyFailure.isEmpty());
    // Makes sure that the undo has an added row to deal with, not just changed amounts.
    QVERIFY(outcome.result.roundedAccounts > 0);
}

// The changeover stands in the history like any command, but it is undone by exchanging the file.
// The ordinary undo therefore has to refuse it and point to the menu.
void tst_changeoverundo::changeoverIsNamedInTheHistory()
{
    changeOver();
    const std::optional<UndoEntry> entry = commandToUndo(db());
    QVERIFY(entry);
    QCOMPARE(entry->command, QStringLiteral("Euro-Umstellung zum 01.01.2002"));
    // The nine small bookings, the gift and the booking of 2 January; the rounding booking is not
    // counted.
    QCOMPARE(entry->rows, 11);
    QVERIFY(isChangeoverToUndo(db()));
    QCOMPARE(commandToRedo(db()), std::nullopt);
    // Not through a changeset: the ordinary undo refuses it and writes nothing.
    const QStringList after = ledgerSnapshot(db());
    // undoCommand answers with a text when it refuses. The entry must then still be the one to
    // undo, as the check at the end shows, or the way back would be lost.
    const std::optional<QString> refusal = undoCommand(db());
    QVERIFY(refusal);
    QVERIFY2(refusal->startsWith(QStringLiteral("„Euro-Umstellung zum 01.01.2002“ lässt sich nur mit „Bearbeiten“ › „Rückgängig“")),
             qPrintable(*refusal));
    QCOMPARE(ledgerSnapshot(db()), after);
    QCOMPARE(commandToUndo(db())->command, QStringLiteral("Euro-Umstellung zum 01.01.2002"));
}

void tst_changeoverundo::undoBringsBackTheDmLedgerRowByRow_data()
{
    QTest::addColumn<bool>("restarted");
    QTest::newRow("in the same session") << false;
    QTest::newRow("after a restart") << true;
}

// Goes the whole way back and compares the ledger with its snapshot from before the changeover.
void tst_changeoverundo::undoBringsBackTheDmLedgerRowByRow()
{
    QFETCH(bool, restarted);
    const QStringList before = ledgerSnapshot(db());
    changeOver();
    // Without a visible change here, the comparison at the end would prove nothing.
    QVERIFY(ledgerSnapshot(db()) != before);
    if (restarted)
        restart();

    // An empty optional means accepted. The ledger is still in EUR at this point; only the pending
    // restore has been laid down.
    QCOMPARE(undoChangeoverAtNextStart(db(), m_ledger->dir()), std::nullopt);
    QVERIFY(QFileInfo::exists(pendingRestorePath(m_ledger->dir())));
    // The program ends; its next start puts the DM copy in the ledger's place.
    const QString path = m_ledger->path();
    // The file is about to be replaced, so neither connection may still hold it open.
    m_reopened.reset();
    m_ledger->db().close();
    // The time passed is a minute after the changeover and stands for the moment of the next
    // start.
    const std::optional<generations::Swapped> swapped = restorePending(m_ledger->dir(), path, february2002.addSecs(60));
    QVERIFY(swapped);
    // The swap can be attempted and still not succeed, so a present result is not enough.
    QCOMPARE(swapped->result, generations::Result::Done);
    QVERIFY(QFileInfo::exists(swapped->kept.path)); // the EUR ledger, kept as a generation
    m_reopened = Database::open(path);

    QCOMPARE(ledgerSnapshot(db()), before);
    QCOMPARE(ledgerCurrency(db()), dmCurrency());
    // The history is the DM ledger's: the command before the changeover is the one to undo.
    QCOMPARE(commandToUndo(db())->command, QStringLiteral("Buchung -7,00 Girokonto vom 02.01.2002"));
    // The restore must not use up the DM copy; it stays beside the ledger.
    QVERIFY(QFileInfo::exists(QDir(m_ledger->dir()).filePath(QStringLiteral("zelvin-DM.mdb"))));
}

// Two reasons have to be told apart. A booking made as a named command becomes the last entry of
// the history, so the changeover is no longer the last. A write by a second program without such a
// name leaves the history as it is and has to be noticed by the changed data.
void tst_changeoverundo::undoIsRefusedWhenAnythingWasWrittenAfter_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("restarted");
    QTest::addColumn<QString>("message");
    const QString notLast = QStringLiteral("Der letzte Befehl ist keine Euro-Umstellung. Es wurde nichts verändert.");
    const QString changed = QStringLiteral("„Euro-Umstellung zum 01.01.2002“ lässt sich nicht rückgängig machen: das Haushaltsbuch "
                                           "wurde seitdem geändert. Es wurde nichts verändert.");
    QTest::newRow("a later booking") << QStringLiteral("booking") << false << notLast;
    QTest::newRow("a later booking, after a restart") << QStringLiteral("booking") << true << notLast;
    QTest::newRow("a remark changed by a second program") << QStringLiteral("remark") << false << changed;
    QTest::newRow("a remark changed, after a restart") << QStringLiteral("remark") << true << changed;
    // A deletion leaves no changed row to find, so looking at the remaining rows for new content
    // would miss it.
    QTest::newRow("a booking deleted by a second program") << QStringLiteral("delete") << true << changed;
    QTest::newRow("the DM copy gone") << QStringLiteral("copy") << false
                                      << QStringLiteral("„Euro-Umstellung zum 01.01.2002“ lässt sich nicht rückgängig machen: die Kopie "
                                                        "der DM-Daten „zelvin-DM.mdb“ ist nicht mehr vorhanden. Es wurde nichts verändert.");
}

// Whatever was written after the changeover would be lost if the DM copy took the ledger's place,
// so the undo has to decline and prepare nothing.
void tst_changeoverundo::undoIsRefusedWhenAnythingWasWrittenAfter()
{
    QFETCH(QString, write);
    QFETCH(bool, restarted);
    QFETCH(QString, message);
    changeOver();
    if (write == QLatin1String("booking")) {
        Transaction booking(db(), QStringLiteral("Buchung -2,50 Girokonto vom 03.01.2002"));
        db().run(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID, gecheckt)"
                                " VALUES (?, ?, -250, '2002-01-03', '-', 0, 0, 0)"),
                 {m_giro, m_haushalt});
        booking.commit();
    } else if (write == QLatin1String("remark") || write == QLatin1String("delete")) {
        // A connection of its own, closed at the end of this block, writes past the program's
        // history as another program would.
        const auto second = Database::open(m_ledger->path());
        if (write == QLatin1String("remark"))
            second->run(QStringLiteral("UPDATE Buchung SET Bemerkung = 'Semmeln' WHERE ID = (SELECT min(ID) FROM Buchung)"));
        else
            second->run(QStringLiteral("DELETE FROM Buchung WHERE Bemerkung = 'Geschenk'"));
        // changes() counts the rows of the last write on this connection. It guards against a
        // condition that matches nothing, in which case the test would expect a refusal without a
        // reason.
        QCOMPARE(second->value(QStringLiteral("SELECT changes()")).toInt(), 1);
    } else {
        QVERIFY(QFile::remove(QDir(m_ledger->dir()).filePath(QStringLiteral("zelvin-DM.mdb"))));
    }
    if (restarted)
        restart();
    // Taken after the foreign write, since the refusal has to preserve that as well.
    const QStringList after = ledgerSnapshot(db());

    QCOMPARE(undoChangeoverAtNextStart(db(), m_ledger->dir()), std::optional<QString>(message));
    // A pending restore left here would still replace the ledger at the next start, in spite of
    // the refusal.
    QVERIFY(!QFileInfo::exists(pendingRestorePath(m_ledger->dir())));
    QCOMPARE(ledgerSnapshot(db()), after);
    QCOMPARE(ledgerCurrency(db()), euroCurrency());
}

QTEST_GUILESS_MAIN(tst_changeoverundo)
#include "tst_changeoverundo.moc"
