// The crash harness program: every registered command is killed at random moments, and the ledger must
// be whole after every kill. The same program is the child it kills ("--crash-child ...").

#include "core/database.h"
#include "crashharness.h"
#include "testledger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

using namespace zelvin;
namespace crash = zelvin::test::crash;
using zelvin::test::TestLedger;

namespace {

// A transfer written as three separate statements, each stored on its own: what the posting routine
// must not do. The harness has to catch it.
const crash::RoutineRegistration pairWithoutTransaction({QStringLiteral("pair-without-transaction"), [](const QStringList& arguments) {
    // The ledger is opened before the child reports that it runs, so the random kill moments are
    // counted from the loop below and not from the opening.
    const auto db = Database::open(arguments.value(0));
    // The three placeholders are account, amount and partner link; category 1, the date, the
    // remark and the zero standing order are the same in both halves, so only a missing or
    // one-sided link can break the pair.
    const auto insert = QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID,"
                                       " GegenbuchungID) VALUES (?, 1, ?, '1997-03-01', '-', 0, ?)");
    crash::signalRunning();
    for (;;) {
        // The partner's ID is not known yet, so the first half goes in with link 0. A kill right
        // after this line leaves -2500 on account 1 and nothing on account 2.
        const qint64 booking = db->insert(insert, {1, -2500, 0});
        // The second half already knows its partner. A kill before the UPDATE leaves it pointing
        // to a row whose own link is still 0.
        const qint64 counter = db->insert(insert, {2, 2500, booking});
        db->run(QStringLiteral("UPDATE Buchung SET GegenbuchungID = ? WHERE ID = ?"), {counter, booking});
    }
}});

} // namespace

class tst_crash : public QObject {
    Q_OBJECT
private slots:
    void commandSurvivesKills_data();
    void commandSurvivesKills();
    void ledgerInvariantsNameEveryBrokenPair_data();
    void ledgerInvariantsNameEveryBrokenPair();
    void harnessCatchesAPairWrittenWithoutTransaction();
};

void tst_crash::commandSurvivesKills_data()
{
    // The row carries just the command's position in crash::commands(), and the test looks it up
    // again there. The row's name is the command's name, so a single command can be picked on the
    // command line.
    QTest::addColumn<int>("index");
    const auto& commands = crash::commands();
    for (int i = 0; i < int(commands.size()); ++i)
        QTest::newRow(qPrintable(commands[size_t(i)].name)) << i;
}

void tst_crash::commandSurvivesKills()
{
    QFETCH(int, index);
    const crash::Command& command = crash::commands()[size_t(index)];
    QElapsedTimer timer;
    timer.start();
    const crash::KillReport report = crash::crashTest(command);
    qInfo("%s: %d kills (%d inside a write, %d of them during the commit), %d checks of integrity, pairs, "
          "transfer sum and the command's invariant, %d failures, %.1f s",
          qPrintable(command.name), report.kills, report.interruptedWrites, report.hotJournals, report.checks,
          int(report.failures.size()), timer.elapsed() / 1000.0);
    // The failures are printed before the first QVERIFY, because a failed check returns from the
    // test at once and their texts would be lost.
    for (const QString& failure : report.failures)
        qWarning("%s", qPrintable(failure));
    QVERIFY(report.failures.isEmpty());
    // KillReport counts only children that the kill ended, so a child that stopped by itself makes
    // this comparison fail. With kills = 50 and a factor of 4, 200 are expected.
    QCOMPARE(report.kills, crash::scaledKills(command.kills));
    QCOMPARE(report.checks, report.kills);
    // Kills that never met a write in progress would prove nothing.
    QVERIFY2(report.interruptedWrites > 0, "no kill fell inside a write");
}

void tst_crash::ledgerInvariantsNameEveryBrokenPair_data()
{
    // Each row holds the SQL that damages the whole pair and a message that ledgerInvariants must
    // then give; an empty message means that no rule may be reported.
    QTest::addColumn<QString>("breaking");
    QTest::addColumn<QString>("reported");
    // The pair is 1 (-25,00 on account 1) and 2 (+25,00 on account 2).
    QTest::newRow("whole pair") << QString() << QString();
    QTest::newRow("counter-booking gone") << QStringLiteral("DELETE FROM Buchung WHERE ID = 2")
                                          << QStringLiteral("booking 1: its counter-booking 2 does not exist");
    // Row 3 exists but is no part of the pair, so this differs from the missing partner above.
    QTest::newRow("points elsewhere") << QStringLiteral("UPDATE Buchung SET GegenbuchungID = 3 WHERE ID = 2")
                                      << QStringLiteral("booking 1: its counter-booking 2 points to 3");
    // The amount becomes 0 as well: a row that is its own partner then still agrees with its
    // negated amount, which leaves the link to itself as what is wrong with it.
    QTest::newRow("points to itself") << QStringLiteral("UPDATE Buchung SET GegenbuchungID = 1, Betrag = 0 WHERE ID = 1")
                                      << QStringLiteral("booking 1: it points to itself");
    QTest::newRow("amount not negated") << QStringLiteral("UPDATE Buchung SET Betrag = 2400 WHERE ID = 2")
                                        << QStringLiteral("booking 1: amount -2500 against 2400 on 2");
    QTest::newRow("other date") << QStringLiteral("UPDATE Buchung SET Datum = '1997-03-02' WHERE ID = 2")
                                << QStringLiteral("booking 1: date 1997-03-01 against 1997-03-02 on 2");
    // The category's ID is known only once the test has added it, so the message keeps %1 until
    // then.
    QTest::newRow("other category") << QStringLiteral("UPDATE Buchung SET RubrikID = 15 WHERE ID = 2")
                                    << QStringLiteral("booking 1: category %1 against 15 on 2");
    QTest::newRow("other remark") << QStringLiteral("UPDATE Buchung SET Bemerkung = 'x' WHERE ID = 2")
                                  << QStringLiteral("booking 1: remark differs from that of 2");
    // The same damage as in "amount not negated", looked at through another rule: -2500 + 2400 =
    // -100. The single booking of -700 must stay out of this sum, or it would be -800.
    QTest::newRow("transfer sum") << QStringLiteral("UPDATE Buchung SET Betrag = 2400 WHERE ID = 2")
                                  << QStringLiteral("the transfers sum to -100 instead of 0");
    // The index is pointed at a root page that is not its own. Only the start of the message is
    // given, since the rest is the engine's wording.
    QTest::newRow("damaged file") << QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET rootpage = 2"
                                                    " WHERE name = 'BuchungDatum'")
                                  << QStringLiteral("integrity_check: ");
}

void tst_crash::ledgerInvariantsNameEveryBrokenPair()
{
    QFETCH(QString, breaking);
    QFETCH(QString, reported);
    TestLedger ledger;
    const int giro = ledger.addKonto(QStringLiteral("Giro"));
    const int bar = ledger.addKonto(QStringLiteral("Bar"));
    const int rubrik = ledger.addRubrik(QStringLiteral("Umbuchung"));
    Database& db = ledger.db();
    const auto insert = QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID,"
                                       " GegenbuchungID) VALUES (?, ?, ?, '1997-03-01', '-', 0, ?)");
    // The links are written in advance: the first row names partner 2 before that row exists. This
    // relies on a fresh table handing out the IDs 1, 2 and 3 in this order.
    db.insert(insert, {giro, rubrik, -2500, 2});
    db.insert(insert, {bar, rubrik, 2500, 1});
    // An ordinary booking with link 0 belongs to no pair. The "whole pair" row shows that it is
    // not reported, and "points elsewhere" uses it as the wrong target.
    db.insert(insert, {giro, rubrik, -700, 0});
    // The empty text of "whole pair" gives no parts, so nothing is run. Splitting at every
    // semicolon means that no statement in the table may contain one inside a literal.
    for (const QString& statement : breaking.split(u';', Qt::SkipEmptyParts))
        db.run(statement.trimmed());
    if (breaking.contains(QStringLiteral("writable_schema"))) {
        // The damaged schema is read afresh by the next connection.
        db.close();
        const auto reopened = Database::open(ledger.path());
        const QStringList broken = crash::ledgerInvariants(*reopened);
        QVERIFY2(!broken.isEmpty() && broken.first().startsWith(reported), qPrintable(broken.join(u'\n')));
        return;
    }

    const QStringList broken = crash::ledgerInvariants(db);
    // Only the category message has a place to fill; arg() on a text without one would print a
    // warning.
    if (reported.contains(QStringLiteral("%1")))
        reported = reported.arg(rubrik);
    // The whole pair must give no message at all. A damaged one may give several, such as the
    // amount and the transfer sum together, so there it is enough that the expected one is among
    // them.
    if (reported.isEmpty())
        QCOMPARE(broken, QStringList());
    else
        QVERIFY2(broken.contains(reported), qPrintable(broken.join(u'\n')));
}

void tst_crash::harnessCatchesAPairWrittenWithoutTransaction()
{
    TestLedger ledger;
    // The routine books on accounts 1 and 2 by number, so these two must be the first accounts in
    // the ledger.
    ledger.addKonto(QStringLiteral("Giro"));
    ledger.addKonto(QStringLiteral("Bar"));
    ledger.db().close();
    const crash::KillReport report = crash::killRepeatedly(
        crash::routineArguments(QStringLiteral("pair-without-transaction"), {ledger.path()}), 30, [&] {
            // Each check uses a connection of its own, which is gone when the lambda returns. The
            // ledger is not renewed between kills, so a half transfer left by one kill is found
            // again by every later check.
            const auto db = Database::open(ledger.path());
            // A kill between the statements leaves a first row without partner (link 0) or a second
            // row whose partner does not point back.
            QStringList broken = crash::ledgerInvariants(*db);
            // Link 0 is legal for an ordinary booking, so ledgerInvariants does not report these
            // rows. Here each row on account 1 is meant as half of a transfer, so link 0 means
            // that the second or third statement did not happen.
            const qint64 halves = db->value(QStringLiteral("SELECT count(*) FROM Buchung WHERE KontoID = 1 AND"
                                                           " GegenbuchungID = 0")).toLongLong();
            if (halves > 0)
                broken << QStringLiteral("%1 transfers without their counter-booking").arg(halves);
            return broken;
        });
    qInfo("a pair written without a transaction: %d kills, %d failures", report.kills, int(report.failures.size()));
    QVERIFY(report.kills > 0);
    // Here failures are the wanted result: without them, a clean report for the real commands
    // would say nothing.
    QVERIFY(!report.failures.isEmpty());
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // This must come before qExec, which would take the child's arguments for its own. A child
    // that went on to the tests would start children in turn.
    if (const auto status = crash::runChildIfAsked(app.arguments()))
        return *status;
    tst_crash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash.moc"
