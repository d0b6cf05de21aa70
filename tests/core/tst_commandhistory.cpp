// Undo and redo of the commands that write: every command leaves one entry in the ledger's history;
// undo brings the whole file back to what it was before, redo to what it was after; an undo that would
// overwrite a later change is refused whole.

#include "bookings/posting.h"
#include "closing/freezing.h"
#include "core/commandhistory.h"
#include "core/database.h"
#include "core/errors.h"
#include "masterdata/masterentries.h"
#include "search/bookingcorrection.h"
#include "standingorders/orderlist.h"
#include "standingorders/standingorder.h"
#include "statement/takeover.h"
#include "ledgersnapshot.h"
#include "testledger.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <functional>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::ledgerSnapshot;

namespace {

// A fixed clock, noon on 31 May 1997, handed to the commands that take a time. The bookings the
// tests post through expense() are dated in May 1997, so none lies after this day whenever the
// tests run. The ages of the history's entries are a different matter: they are set against the
// machine's clock.
const QDateTime now(QDate(1997, 5, 31), QTime(12, 0));

// A small ledger to work on: two accounts, two categories, a booking and a transfer, a standing order.
struct Fixture {
    // Amounts are in cents, so -1250 appears as -12,50 in the command names. The ids filled in
    // below are what the tests use to address rows.
    TestLedger ledger;
    int kasse = 0, giro = 0, lebensmittel = 0, umbuchung = 0;
    qint64 booking = 0, transfer = 0, order = 0;

    // Sets the ledger up without leaving anything in the history: the tests count entries from
    // zero and expect their own first command to be the oldest one that can be undone.
    Fixture()
    {
        kasse = ledger.addKonto(QStringLiteral("Kasse"));
        giro = ledger.addKonto(QStringLiteral("Giro"));
        lebensmittel = ledger.addRubrik(QStringLiteral("Lebensmittel"));
        umbuchung = ledger.addRubrik(QStringLiteral("Umbuchung"));
        booking = ledger.addBuchung(kasse, lebensmittel, -1250, QDate(1997, 3, 5), QStringLiteral("Markt"), true);
        Posting move;
        move.amount = -20000;
        move.account = giro;
        move.counterAccount = kasse;
        move.category = umbuchung;
        move.date = QDate(1997, 3, 10);
        move.remark = QStringLiteral("an die Kasse");
        move.withCounterBooking = true;
        // A plain transaction around postBooking() and the UPDATE, so that both are committed
        // together and no entry is made. The transfer writes two rows, -20000 on Giro and +20000
        // on Kasse.
        Transaction unrecorded(ledger.db());
        transfer = postBooking(ledger.db(), move);
        // Without a WHERE this reaches all bookings so far: the one at the market and both rows of
        // the transfer. The standing order's bookings do not exist yet and get an update of their
        // own further down.
        ledger.db().run(QStringLiteral("UPDATE Buchung SET gecheckt = 'ja'"));
        unrecorded.commit();
        NewStandingOrder rent;
        rent.amount = -80000;
        rent.account = giro;
        rent.category = lebensmittel;
        rent.first = QDate(1997, 1, 1);
        rent.last = QDate(1997, 12, 1);
        rent.zahlweise = QStringLiteral("m");
        rent.remark = QStringLiteral("Miete");
        Transaction unrecordedOrder(ledger.db());
        // The first standing order in a new ledger gets number 1, and the expected names "Änderung
        // Dauerbuchung Nr. 1" and "Löschen Dauerbuchung Nr. 1" rely on it. A second order set up
        // before this one would break them.
        order = setUpStandingOrder(ledger.db(), rent).order;
        // Only the rents of 1 January, 1 February and 1 March fall under this date; from 1 April
        // on they stay as they were set up. Up to 31 March every booking of the fixture is
        // therefore checked.
        ledger.db().run(QStringLiteral("UPDATE Buchung SET gecheckt = 'ja' WHERE Datum <= '1997-03-31'"));
        unrecordedOrder.commit();
    }
    const Database& db() { return ledger.db(); }
    // Reads the order anew on each call, so a second change in the same test starts from what the
    // first one left and not from an old copy.
    StandingOrder rent() { return *readStandingOrder(db(), order); }
    // Counts undone commands too, as long as they are still held for redo.
    int entries() { return db().value(QStringLiteral("SELECT count(*) FROM Aenderungsverlauf")).toInt(); }
};

using Command = std::function<void(Fixture&)>;

// The amount keeps its sign, so a positive one is money coming into Kasse. The remark carries an
// apostrophe, an umlaut and German quotation marks on purpose: a value put into SQL or into the
// history without proper quoting or encoding would come back different and fail the snapshot
// comparison.
Posting expense(const Fixture& f, Cents amount, const QDate& date)
{
    Posting posting;
    posting.amount = amount;
    posting.account = f.kasse;
    posting.category = f.lebensmittel;
    posting.date = date;
    posting.remark = QStringLiteral("Bäcker's „Laden“");
    return posting;
}

} // namespace

// Each test builds its own Fixture and with it a new ledger, so no bookings or history carry over
// and the tests can run singly or in another order.
class tst_CommandHistory : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds this by its name: the suffix _data makes it the source of rows for the
    // function declared next, which then runs once for each row.
    void undoAndRedoEveryCommand_data();
    void undoAndRedoEveryCommand();
    void undoIsRefusedWhenASecondLedgerChangedTheRow();
    void undoIsRefusedAfterALaterCommandThatWasNotUndone();
    void aFailedCommandLeavesNoEntry();
    void historyLastsAcrossARestart();
    void aNewCommandDropsWhatWasUndone();
    void historyKeepsTwoHundredCommandsOrNinetyDays();
    void freezingKeepsTheReplacedBookingsInTheArchive();
    void freezingsAreUndoneOneAfterTheOther();
    void redoOfAFreezingIsRefusedWhenItsBookingsChanged();
    void undoBackToAChosenCommand();
    void undoBackStopsAtTheFirstRefusal();
    void everyTableIsRecordedOrKnowinglyNot();
};

// Each row pairs a command with the name its history entry must bear. A new command that writes
// needs a row here, else nothing in this table checks its undo and redo.
void tst_CommandHistory::undoAndRedoEveryCommand_data()
{
    // The column's type is Command, so the rows wrap their lambdas in Command(...). A bare lambda
    // has a type of its own, which would not match the column.
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("name");

    QTest::newRow("Buchung") << Command([](Fixture& f) { postIfStillAllowed(f.db(), expense(f, -1250, QDate(1997, 5, 3)), now); })
                             << QStringLiteral("Buchung -12,50 Kasse vom 03.05.1997");
    // The positive amount turns the transfer round: Kasse gets 5000 and Giro the counter-booking
    // of -5000. One command writes two rows here and still has to make a single entry.
    QTest::newRow("Umbuchung") << Command([](Fixture& f) {
        Posting move = expense(f, 5000, QDate(1997, 5, 4));
        move.counterAccount = f.giro;
        move.withCounterBooking = true;
        postIfStillAllowed(f.db(), move, now);
    }) << QStringLiteral("Umbuchung 50,00 Kasse vom 04.05.1997");
    QTest::newRow("Dauerbuchung") << Command([](Fixture& f) {
        NewStandingOrder order;
        order.amount = -3000;
        order.account = f.kasse;
        order.counterAccount = f.giro;
        order.withCounterAccount = true;
        order.category = f.umbuchung;
        order.first = QDate(1997, 4, 15);
        order.last = QDate(1998, 4, 15);
        order.zahlweise = QStringLiteral("v");
        order.remark = QStringLiteral("Taschengeld");
        setUpIfStillAllowed(f.db(), order, now);
    }) << QStringLiteral("Dauerbuchung -30,00 Kasse vom 15.04.1997");
    // The fixture's rent runs to 1 December 1997. This row ends it earlier, the next one later, so
    // undo has to restore what a shortening takes away and remove what an extension adds.
    QTest::newRow("Verkürzung") << Command([](Fixture& f) { shortenStandingOrder(f.db(), f.rent(), QDate(1997, 6, 1)); })
                                << QStringLiteral("Verkürzung Dauerbuchung -800,00 Giro bis 01.06.1997");
    QTest::newRow("Verlängerung") << Command([](Fixture& f) { extendStandingOrder(f.db(), f.rent(), QDate(1998, 3, 1)); })
                                  << QStringLiteral("Verlängerung Dauerbuchung -800,00 Giro bis 01.03.1998");
    QTest::newRow("Bemerkung") << Command([](Fixture& f) { changeStandingOrderRemark(f.db(), f.rent(), QStringLiteral("Wohnung")); })
                               << QStringLiteral("Bemerkung Dauerbuchung -800,00 Giro");
    // The amount goes in as text, the way it is typed into the list, and an empty result means it
    // was accepted. A QVERIFY or QCOMPARE that fails inside a lambda returns from the lambda only;
    // the test function goes on, but the row is already marked as failed.
    QTest::newRow("Listenfeld") << Command([](Fixture& f) {
        QVERIFY(!storeStandingOrderCell(f.db(), f.order, OrderColumn::Betrag, QStringLiteral("-810,00"), now));
    }) << QStringLiteral("Änderung Dauerbuchung Nr. 1");
    QTest::newRow("Dauerbuchung gelöscht") << Command([](Fixture& f) { deleteStandingOrder(f.db(), f.order); })
                                           << QStringLiteral("Löschen Dauerbuchung Nr. 1");
    // The name shows the booking as it was before the command: -200,00 on 10 March, though the
    // correction makes it -210,00 on 11 March. The last field, true, is what adds "und Haken" to
    // the name; with false it is "Korrektur" alone.
    QTest::newRow("Korrektur mit Haken") << Command([](Fixture& f) {
        Correction change{f.transfer, QDate(1997, 3, 11), -21000, QStringLiteral("an die Kasse"), true};
        QCOMPARE(saveCorrection(f.db(), change), RowOutcome::Done);
    }) << QStringLiteral("Korrektur und Haken -200,00 Giro vom 10.03.1997");
    QTest::newRow("Löschen einer Umbuchung") << Command([](Fixture& f) { QCOMPARE(deleteBooking(f.db(), f.transfer), RowOutcome::Done); })
                                             << QStringLiteral("Löschen -200,00 Giro vom 10.03.1997");
    QTest::newRow("neues Konto") << Command([](Fixture& f) { MasterEntries(f.db(), MasterTable::Konto).create(QStringLiteral("Sparbuch"), {}, now); })
                                 << QStringLiteral("Neues Konto „Sparbuch“");
    QTest::newRow("umbenannte Rubrik") << Command([](Fixture& f) {
        MasterEntries(f.db(), MasterTable::Rubrik).change(QStringLiteral("Lebensmittel"), QStringLiteral("Essen"), QStringLiteral("Markt"), now);
    }) << QStringLiteral("Änderung Rubrik „Lebensmittel“");
    // Kasse is an account in use, with -1250 and the transfer's +20000 on it, so undo has to give
    // back whatever its removal took along.
    QTest::newRow("gelöschtes Konto") << Command([](Fixture& f) { MasterEntries(f.db(), MasterTable::Konto).remove(f.kasse, now.date()); })
                                      << QStringLiteral("Löschen Konto „Kasse“");
    QTest::newRow("Saldenermittlung") << Command([](Fixture& f) {
        QVERIFY(!freezeBalances(f.db(), QDate(1997, 3, 31), now).refusal);
    }) << QStringLiteral("Saldenermittlung bis 31.03.1997");
    QTest::newRow("Übernahme") << Command([](Fixture& f) {
        Takeover takeover;
        takeover.account = f.kasse;
        LinePosting line;
        // Assigns only the Posting part of the line; what LinePosting adds to it keeps its default
        // values.
        static_cast<Posting&>(line) = expense(f, -499, QDate(1997, 5, 20));
        takeover.book << line;
        QCOMPARE(takeOver(f.db(), takeover, now).outcome, TakeoverOutcome::Done);
    }) << QStringLiteral("Übernahme Kontoauszug Kasse");
}

// Walks one command through its whole round: run, undo, redo. The state is compared as a full
// snapshot each time, so a side effect in another row counts as much as the row the command was
// meant for.
void tst_CommandHistory::undoAndRedoEveryCommand()
{
    QFETCH(Command, command);
    QFETCH(QString, name);
    Fixture f;
    const QStringList before = ledgerSnapshot(f.db());
    QCOMPARE(f.entries(), 0);

    command(f);
    const QStringList after = ledgerSnapshot(f.db());
    // Without this a command that did nothing would pass, since every later comparison would hold
    // trivially.
    QVERIFY(after != before);
    QCOMPARE(f.entries(), 1);
    QCOMPARE(commandToUndo(f.db())->command, name);
    QVERIFY(!commandToRedo(f.db()));

    QCOMPARE(undoCommand(f.db()), std::nullopt);
    // Equal to the state before, although the undone command is still kept for redo: the history's
    // own bookkeeping must not show up in the snapshot.
    QCOMPARE(ledgerSnapshot(f.db()), before);
    QVERIFY(!commandToUndo(f.db()));
    QCOMPARE(commandToRedo(f.db())->command, name);

    QCOMPARE(redoCommand(f.db()), std::nullopt);
    QCOMPARE(ledgerSnapshot(f.db()), after);
    QCOMPARE(commandToUndo(f.db())->command, name);
    // A transaction left open by undo or redo would swallow the next command, so the connection
    // has to be free again afterwards.
    QVERIFY(!f.db().inTransaction());
}

// Undo compares the row with what the command left behind. The correction wrote -1350, the second
// connection makes it -1450, so putting back -1250 would wipe out a change the history knows
// nothing of.
void tst_CommandHistory::undoIsRefusedWhenASecondLedgerChangedTheRow()
{
    Fixture f;
    Correction change{f.booking, QDate(1997, 3, 6), -1350, QStringLiteral("Markt"), false};
    saveCorrection(f.db(), change);
    const QStringList corrected = ledgerSnapshot(f.db());
    {
        const auto second = Database::open(f.ledger.path());
        second->run(QStringLiteral("UPDATE Buchung SET Betrag = -1450 WHERE ID = ?"), {f.booking});
    }
    // Read through the first connection. That it differs from the corrected state proves the other
    // connection's write has arrived, so the refusal below has a real cause.
    const QStringList changedElsewhere = ledgerSnapshot(f.db());
    QVERIFY(changedElsewhere != corrected);

    const std::optional<QString> refusal = undoCommand(f.db());
    QCOMPARE(refusal, QStringLiteral("„Korrektur -12,50 Kasse vom 05.03.1997“ lässt sich nicht rückgängig machen: "
                                     "die Buchung Nr. %1 wurde seitdem geändert. Es wurde nichts verändert.")
                          .arg(f.booking));
    // A refusal leaves both the data and the history alone: the later change stays, and the
    // correction is still the next command to undo.
    QCOMPARE(ledgerSnapshot(f.db()), changedElsewhere);
    QCOMPARE(commandToUndo(f.db())->command, QStringLiteral("Korrektur -12,50 Kasse vom 05.03.1997"));
    QVERIFY(!f.db().inTransaction());
}

void tst_CommandHistory::undoIsRefusedAfterALaterCommandThatWasNotUndone()
{
    // The standing order's remark is changed twice, then the first change is to be undone while the
    // second stands: no remark may go back over the later one. Undoing the later first works.
    Fixture f;
    postIfStillAllowed(f.db(), expense(f, -100, QDate(1997, 5, 1)), now);
    const QStringList start = ledgerSnapshot(f.db());
    changeStandingOrderRemark(f.db(), f.rent(), QStringLiteral("Wohnung"));
    const QStringList first = ledgerSnapshot(f.db());
    // Kept to recognise the first change later: both changes have the same kind of name, which
    // does not contain the remark, so only the id tells them apart.
    const qint64 firstEntry = commandToUndo(f.db())->id;
    changeStandingOrderRemark(f.db(), f.rent(), QStringLiteral("Wohnung und Garage"));
    const QStringList second = ledgerSnapshot(f.db());

    // The second is taken back by a command that is not recorded: the history cannot know it.
    f.db().run(QStringLiteral("UPDATE Dauerbuchung SET Bemerkung = 'Garage' WHERE ID = ?"), {f.order});
    const QStringList edited = ledgerSnapshot(f.db());
    // The undo expects the remark "Wohnung und Garage", finds "Garage" and refuses.
    QVERIFY(undoCommand(f.db())->contains(QStringLiteral("die Dauerbuchung Nr. %1 wurde seitdem geändert").arg(f.order)));
    QCOMPARE(ledgerSnapshot(f.db()), edited);

    // Once the remark is back by hand, the same undo succeeds. The check goes by the row's
    // contents, not by whether somebody has touched it in between.
    f.db().run(QStringLiteral("UPDATE Dauerbuchung SET Bemerkung = 'Wohnung und Garage' WHERE ID = ?"), {f.order});
    QCOMPARE(ledgerSnapshot(f.db()), second);
    QCOMPARE(undoCommand(f.db()), std::nullopt);
    QCOMPARE(ledgerSnapshot(f.db()), first);
    QCOMPARE(commandToUndo(f.db())->id, firstEntry);
    QCOMPARE(undoCommand(f.db()), std::nullopt);
    QCOMPARE(ledgerSnapshot(f.db()), start);
}

// With -5000 on Kasse and +5000 on Giro, the trigger lets the first row pass and stops the second.
// In SQLite, RAISE(ABORT) takes back only the failing statement, so the first row disappears only
// if the command rolls back its whole transaction.
void tst_CommandHistory::aFailedCommandLeavesNoEntry()
{
    Fixture f;
    const QStringList before = ledgerSnapshot(f.db());
    // The counter-booking of a transfer fails half-way: neither booking nor entry stays.
    f.db().run(QStringLiteral("CREATE TRIGGER Fails BEFORE INSERT ON Buchung WHEN NEW.Betrag > 0 "
                              "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    Posting move = expense(f, -5000, QDate(1997, 5, 4));
    move.counterAccount = f.giro;
    move.withCounterBooking = true;
    QVERIFY_THROWS_EXCEPTION(Error, postIfStillAllowed(f.db(), move, now));
    f.db().run(QStringLiteral("DROP TRIGGER Fails"));
    QCOMPARE(ledgerSnapshot(f.db()), before);
    QCOMPARE(f.entries(), 0);
    QVERIFY(!f.db().inTransaction());
}

void tst_CommandHistory::historyLastsAcrossARestart()
{
    Fixture f;
    const QStringList before = ledgerSnapshot(f.db());
    postIfStillAllowed(f.db(), expense(f, -1250, QDate(1997, 5, 3)), now);
    // Closed through the ledger, since the fixture's db() hands out a const reference. The
    // reopened connection can know only what was written to the file.
    f.ledger.db().close();

    const auto reopened = Database::open(f.ledger.path());
    QCOMPARE(commandToUndo(*reopened)->command, QStringLiteral("Buchung -12,50 Kasse vom 03.05.1997"));
    QCOMPARE(undoCommand(*reopened), std::nullopt);
    QCOMPARE(ledgerSnapshot(*reopened), before);
}

// Of three commands two entries remain, -1,00 and -3,00. The one of -2,00 was undone and goes when
// the next command is recorded, as redoing it would no longer start from the state it was made on.
void tst_CommandHistory::aNewCommandDropsWhatWasUndone()
{
    Fixture f;
    postIfStillAllowed(f.db(), expense(f, -100, QDate(1997, 5, 1)), now);
    postIfStillAllowed(f.db(), expense(f, -200, QDate(1997, 5, 2)), now);
    QCOMPARE(undoCommand(f.db()), std::nullopt);
    QCOMPARE(commandToRedo(f.db())->command, QStringLiteral("Buchung -2,00 Kasse vom 02.05.1997"));
    postIfStillAllowed(f.db(), expense(f, -300, QDate(1997, 5, 3)), now);
    QVERIFY(!commandToRedo(f.db()));
    QCOMPARE(redoCommand(f.db()), QStringLiteral("Es gibt keinen Befehl, der wiederhergestellt werden kann."));
    QCOMPARE(f.entries(), 2);
}

// An entry goes only when it is both outside the newest 200 and older than 90 days. The first half
// of the test shows old entries kept to fill up the 200, the second shows recent ones kept beyond
// it.
void tst_CommandHistory::historyKeepsTwoHundredCommandsOrNinetyDays()
{
    Fixture f;
    // 250 commands: the oldest 100 long ago, the rest within the last 90 days.
    for (int i = 0; i < 250; ++i)
        postIfStillAllowed(f.db(), expense(f, -(i + 1), QDate(1997, 5, 1)), now);
    // The ages are counted from the machine's clock, not from the fixed time above, so they hold
    // on whatever day the test runs. The posting after it gives the history its occasion to drop
    // old entries.
    f.db().run(QStringLiteral("UPDATE Aenderungsverlauf SET Zeitpunkt = datetime('now', 'localtime', '-100 days') WHERE ID <= 100"));
    postIfStillAllowed(f.db(), expense(f, -999, QDate(1997, 5, 2)), now);
    // 151 recent ones are fewer than 200: the newest 49 of the old ones stay too.
    QCOMPARE(f.entries(), 200);
    // The ids run from 1 to 251; the newest 200 of them are 52 to 251, so 1 to 51 have gone.
    QCOMPARE(f.db().value(QStringLiteral("SELECT min(ID) FROM Aenderungsverlauf")).toInt(), 52);

    // All within 90 days: none goes.
    f.db().run(QStringLiteral("UPDATE Aenderungsverlauf SET Zeitpunkt = datetime('now', 'localtime', '-10 days')"));
    for (int i = 0; i < 20; ++i)
        postIfStillAllowed(f.db(), expense(f, -1, QDate(1997, 5, 3)), now);
    // The 200 that were left and the 20 new ones: 200 is no upper limit while the entries are
    // recent.
    QCOMPARE(f.entries(), 220);
}

namespace {

// One list for Buchung and Buchungsarchiv, so their rows can be compared field by field. The
// archive's SaldoID is not in it; the freezing test checks that with a join.
const auto bookingColumns = QStringLiteral("ID, KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID, gecheckt");

// Turns a result into one line of text per row. The order is the query's, so a caller that
// compares two lists needs an ORDER BY. NULL is written out, as otherwise a missing reference and
// an empty text would look the same.
QStringList rows(const Database& db, const QString& sql)
{
    QStringList result;
    QSqlQuery query = db.run(sql);
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i)
            fields << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
        result << fields.join(QLatin1Char('|'));
    }
    return result;
}

} // namespace

void tst_CommandHistory::freezingKeepsTheReplacedBookingsInTheArchive()
{
    Fixture f;
    const QStringList start = ledgerSnapshot(f.db());
    const QStringList replaced = rows(f.db(), QStringLiteral("SELECT %1 FROM Buchung WHERE Datum <= '1997-03-31' ORDER BY ID").arg(bookingColumns));
    QCOMPARE(replaced.size(), 6); // the booking, the transfer's two rows, three months' rent

    // Kasse's -1250 and +20000 become one balance of 18750; Giro's -20000 and three rents of
    // -80000 become -260000. Those are the two sums expected below.
    QVERIFY(!freezeBalances(f.db(), QDate(1997, 3, 31), now).refusal);
    const QStringList frozen = ledgerSnapshot(f.db());
    // Every replaced booking in the archive as it was, under the balance booking of its account.
    QCOMPARE(rows(f.db(), QStringLiteral("SELECT %1 FROM Buchungsarchiv ORDER BY ID").arg(bookingColumns)), replaced);
    // An inner join: an archived row whose SaldoID points nowhere, or to the balance of another
    // account or day, drops out of the count. Only with all six in place does it come to 6.
    QCOMPARE(f.db().value(QStringLiteral("SELECT count(*) FROM Buchungsarchiv a JOIN Buchung b ON b.ID = a.SaldoID "
                                         "WHERE b.KontoID = a.KontoID AND b.RubrikID = 15 AND b.Datum = '1997-03-31' "
                                         "AND b.DauerbuchungID IS NULL"))
                 .toInt(),
             6);
    // The live ledger holds only the two balance bookings up to the day, as before there was an archive.
    QCOMPARE(rows(f.db(), QStringLiteral("SELECT KontoID, Betrag FROM Buchung WHERE Datum <= '1997-03-31' ORDER BY KontoID")),
             QStringList({QStringLiteral("%1|18750").arg(f.kasse), QStringLiteral("%1|-260000").arg(f.giro)}));
    // What the history holds of the freezing is its two balance bookings; the archive holds the rest.
    QCOMPARE(commandToUndo(f.db())->rows, 2);

    // Undo has to move the rows out of the archive, not copy them, hence the empty archive
    // afterwards. Redo then has to arrive at the same frozen state again.
    QCOMPARE(undoCommand(f.db()), std::nullopt);
    QCOMPARE(ledgerSnapshot(f.db()), start);
    QCOMPARE(f.db().value(QStringLiteral("SELECT count(*) FROM Buchungsarchiv")).toInt(), 0);
    QCOMPARE(redoCommand(f.db()), std::nullopt);
    QCOMPARE(ledgerSnapshot(f.db()), frozen);
}

// On Giro the first freezing sums the rents of January and February to -160000. The second adds
// March's rent and the transfer, -80000 and -20000, and arrives at -260000, the same as freezing
// once to 31 March.
void tst_CommandHistory::freezingsAreUndoneOneAfterTheOther()
{
    // The second freezing replaces the first one's balance bookings too; undone in turn, each gets back
    // what it replaced.
    Fixture f;
    const QStringList start = ledgerSnapshot(f.db());
    QVERIFY(!freezeBalances(f.db(), QDate(1997, 2, 28), now).refusal);
    const QStringList february = ledgerSnapshot(f.db());
    QVERIFY(!freezeBalances(f.db(), QDate(1997, 3, 31), now).refusal);
    const QStringList march = ledgerSnapshot(f.db());
    // A February balance still standing beside the March ones would make this more than 2 and
    // count its amount twice.
    QCOMPARE(f.db().value(QStringLiteral("SELECT count(*) FROM Buchung WHERE Datum <= '1997-03-31'")).toInt(), 2);

    QCOMPARE(undoCommand(f.db()), std::nullopt);
    QCOMPARE(ledgerSnapshot(f.db()), february);
    QCOMPARE(undoCommand(f.db()), std::nullopt);
    QCOMPARE(ledgerSnapshot(f.db()), start);
    QCOMPARE(redoCommand(f.db()), std::nullopt);
    QCOMPARE(ledgerSnapshot(f.db()), february);
    QCOMPARE(redoCommand(f.db()), std::nullopt);
    QCOMPARE(ledgerSnapshot(f.db()), march);
}

// The freezing is undone first so that the single bookings are back and can be changed. With -1350
// instead of -1250 Kasse would sum to 18650, while the recorded balance says 18750. The refusal
// names the account, since the balance depends on all its bookings up to the day.
void tst_CommandHistory::redoOfAFreezingIsRefusedWhenItsBookingsChanged()
{
    Fixture f;
    QVERIFY(!freezeBalances(f.db(), QDate(1997, 3, 31), now).refusal);
    QCOMPARE(undoCommand(f.db()), std::nullopt);
    // A change nothing recorded (a second program on the file): the balance would no longer be the sum.
    f.db().run(QStringLiteral("UPDATE Buchung SET Betrag = -1350 WHERE ID = ?"), {f.booking});
    const QStringList changed = ledgerSnapshot(f.db());

    const std::optional<QString> refusal = redoCommand(f.db());
    // Checked before the text is read, as a redo that went through would leave nothing to
    // dereference.
    QVERIFY(refusal);
    QCOMPARE(*refusal, QStringLiteral("„Saldenermittlung bis 31.03.1997“ lässt sich nicht wiederherstellen: die Buchungen des "
                                      "Kontos Nr. %1 bis 31.03.1997 wurden seitdem geändert. Es wurde nichts verändert.")
                           .arg(f.kasse));
    QCOMPARE(ledgerSnapshot(f.db()), changed);
    // The refused command still waits for redo; a refusal does not use it up.
    QVERIFY(commandToRedo(f.db()));
    QVERIFY(!f.db().inTransaction());
}

void tst_CommandHistory::undoBackToAChosenCommand()
{
    Fixture f;
    postIfStillAllowed(f.db(), expense(f, -100, QDate(1997, 5, 1)), now);
    const QStringList afterFirst = ledgerSnapshot(f.db());
    // The id is read right after the posting, while this command is still the newest. Later it
    // would be that of another one.
    const qint64 second = [&] {
        postIfStillAllowed(f.db(), expense(f, -200, QDate(1997, 5, 2)), now);
        return commandToUndo(f.db())->id;
    }();
    postIfStillAllowed(f.db(), expense(f, -300, QDate(1997, 5, 3)), now);
    postIfStillAllowed(f.db(), expense(f, -400, QDate(1997, 5, 4)), now);

    // The chosen command is undone as well, not only those after it: -4,00, -3,00 and -2,00 go,
    // and -1,00 is the next to undo.
    QCOMPARE(undoBackTo(f.db(), second), std::nullopt);
    QCOMPARE(ledgerSnapshot(f.db()), afterFirst);
    QCOMPARE(commandToUndo(f.db())->command, QStringLiteral("Buchung -1,00 Kasse vom 01.05.1997"));
    QCOMPARE(commandToRedo(f.db())->command, QStringLiteral("Buchung -2,00 Kasse vom 02.05.1997"));
    // Each was undone as a command of its own: redo brings them back one at a time.
    QCOMPARE(redoCommand(f.db()), std::nullopt);
    QCOMPARE(commandToRedo(f.db())->command, QStringLiteral("Buchung -3,00 Kasse vom 03.05.1997"));
}

void tst_CommandHistory::undoBackStopsAtTheFirstRefusal()
{
    Fixture f;
    postIfStillAllowed(f.db(), expense(f, -100, QDate(1997, 5, 1)), now);
    const qint64 first = commandToUndo(f.db())->id;
    // Must be read before the next two postings, while the highest id is still that of the first
    // command's booking.
    const qint64 booking = f.db().value(QStringLiteral("SELECT max(ID) FROM Buchung")).toLongLong();
    postIfStillAllowed(f.db(), expense(f, -200, QDate(1997, 5, 2)), now);
    postIfStillAllowed(f.db(), expense(f, -300, QDate(1997, 5, 3)), now);
    // A second program changes the first command's booking: its undo is refused, the later two not.
    {
        const auto second = Database::open(f.ledger.path());
        second->run(QStringLiteral("UPDATE Buchung SET Betrag = -150 WHERE ID = ?"), {booking});
    }
    // Goes from the newest back: -3,00 and -2,00 are undone, then -1,00 is refused because its
    // booking now holds -150. The two already undone stay undone and wait for redo.
    const std::optional<QString> refusal = undoBackTo(f.db(), first);
    QCOMPARE(refusal, std::optional<QString>(QStringLiteral("„Buchung -1,00 Kasse vom 01.05.1997“ lässt sich nicht rückgängig machen: "
                                                            "die Buchung Nr. %1 wurde seitdem geändert. Es wurde nichts verändert.")
                                                 .arg(booking)));
    QCOMPARE(commandToUndo(f.db())->id, first);
    QCOMPARE(commandToRedo(f.db())->command, QStringLiteral("Buchung -2,00 Kasse vom 02.05.1997"));
    // The later two bookings have higher ids than this one, so a count of 0 shows that both are
    // gone.
    QCOMPARE(f.db().value(QStringLiteral("SELECT count(*) FROM Buchung WHERE ID > ?"), {booking}).toInt(), 0);
    QCOMPARE(f.db().value(QStringLiteral("SELECT Betrag FROM Buchung WHERE ID = ?"), {booking}).toLongLong(), -150);
    QVERIFY(!f.db().inTransaction());
}

void tst_CommandHistory::everyTableIsRecordedOrKnowinglyNot()
{
    // A new table must be placed: either commands write it and undo restores it, or it is the history
    // itself or something triggers keep from the recorded tables (core/commandhistory.cpp).
    Fixture f;
    QSqlQuery names = f.db().run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (names.next()) {
        const QString table = names.value(0).toString();
        // Comparing the two answers with != demands exactly one yes: a table in neither group
        // fails, and so does one in both. SQLite's own tables are listed too where they exist,
        // such as sqlite_sequence with AUTOINCREMENT, and need a place as well. The message gives
        // the table's name.
        QVERIFY2(isRecordedTable(table) != isUnrecordedTable(table), qPrintable(table));
    }
}

// Runs the tests under a QCoreApplication, without a display. The moc file has to be included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_CommandHistory)
#include "tst_commandhistory.moc"
