/*
 * Checks how a handler's failures are shown and what runs after them. ErrorReport::run gives the
 * handler body a HandlerSteps object, and the body wraps its work in independent or required
 * steps; a step that throws brings up a message box, whose answer decides whether the program goes
 * on. Each test builds its own TestLedger, which records the boxes and the exit codes and can be
 * given the answers beforehand. The list "done" records which lines of a body were reached.
 */
#include "core/errorreport.h"
#include "testledger.h"

#include <QTest>

#include <type_traits>

using namespace zelvin;
using zelvin::test::TestLedger;

// Steps are only handed to a handler body by ErrorReport::run: nothing else can make or keep one.
static_assert(!std::is_constructible_v<HandlerSteps, ErrorReport&>);
// Without copies, a body cannot store the steps by value and use them after run has returned.
static_assert(!std::is_copy_constructible_v<HandlerSteps>);

class tst_errorreport : public QObject {
    Q_OBJECT
private slots:
    void reportsWithSixLines();
    void yesGoesOnWithTheNextStep();
    void failedRequiredStepLeavesTheHandler_data();
    void failedRequiredStepLeavesTheHandler();
    void succeededRequiredStepGoesOn();
    void noEndsThroughTheExitHook();
    void engineFailureShowsEngineNumber();
    void failureWithoutReportKeepsRunning();
    void reportEndsAnOpenTransaction();
};

void tst_errorreport::reportsWithSixLines()
{
    TestLedger ledger;
    ErrorReport report(ledger.context(), QStringLiteral("cmdAnzeigen_Click (frmZelvin)"));
    // Starts as true, so the check below proves that the step ran and returned false, and not
    // merely that nothing was assigned.
    bool succeeded = true;
    report.run([&](HandlerSteps& step) { succeeded = step.independent([] { throw ownError(OwnError::TypeMismatch); }); });
    QVERIFY(!succeeded);
    QCOMPARE(ledger.messages().shown.size(), 1);
    const Message& box = ledger.messages().shown.first();
    // The name given to the constructor opens the second line, the error's number and text form
    // the third, and the empty fifth line sets the question apart.
    QCOMPARE(box.lines, (QStringList{QStringLiteral("Es ist folgender Fehler im Modul"),
                                     QStringLiteral("cmdAnzeigen_Click (frmZelvin) aufgetreten:"),
                                     QStringLiteral("13 - Typen unverträglich"),
                                     QStringLiteral("Bitte informieren Sie den Autor!"), QString(),
                                     QStringLiteral("Wollen Sie trotzdem fortfahren?")}));
    QCOMPARE(box.buttons, MessageButtons::YesNo);
    QCOMPARE(box.icon, MessageIcon::None);
}

void tst_errorreport::yesGoesOnWithTheNextStep()
{
    TestLedger ledger;
    ledger.messages().script({Answer::Yes});
    ErrorReport report(ledger.context(), QStringLiteral("Form_Load (frmZelvin)"));
    QStringList done;
    report.run([&](HandlerSteps& step) {
        if (step.independent([&] { done << QStringLiteral("eins"); }))
            done << QStringLiteral("eins gelungen");
        // An independent step returns whether it succeeded, so the body can react to the failure.
        // After "Ja" the body carries on from this very place.
        if (!step.independent([&] { throw ownError(OwnError::NoCurrentRecord); }))
            done << QStringLiteral("zwei misslungen");
        step.independent([&] { done << QStringLiteral("drei"); });
        done << QStringLiteral("Ende");
    });
    QCOMPARE(done, (QStringList{"eins", "eins gelungen", "zwei misslungen", "drei", "Ende"}));
    QCOMPARE(ledger.messages().shown.size(), 1);
    QVERIFY(ledger.exits.isEmpty());
    QVERIFY(!report.ended());
}

void tst_errorreport::failedRequiredStepLeavesTheHandler_data()
{
    // Whatever the body does after a failed required step (a plain line, a further step, a helper
    // that holds the step), none of it runs, also after "Ja".
    QTest::addColumn<bool>("inHelper");
    QTest::newRow("in the body") << false;
    QTest::newRow("in a helper the body calls") << true;
}

void tst_errorreport::failedRequiredStepLeavesTheHandler()
{
    QFETCH(bool, inHelper);
    TestLedger ledger;
    ledger.messages().script({Answer::Yes});
    ErrorReport report(ledger.context(), QStringLiteral("cmdBuchen_Click (frmBuchungen)"));
    QStringList done;
    // The helper gets the steps by reference, so its failed step must leave two levels at once:
    // neither the helper's next line nor the body's line after the call may run.
    const auto lookUp = [&](HandlerSteps& step) {
        step.required([&] { throw ownError(OwnError::NoCurrentRecord); });
        done << QStringLiteral("nach dem Schritt im Helfer");
    };
    report.run([&](HandlerSteps& step) {
        step.independent([&] { done << QStringLiteral("eins"); });
        if (inHelper)
            lookUp(step);
        else
            step.required([&] { throw ownError(OwnError::NoCurrentRecord); });
        done << QStringLiteral("nach dem Schritt");
        step.independent([&] { done << QStringLiteral("drei"); });
        step.required([&] { done << QStringLiteral("vier"); });
    });
    // Just the step before the failure has left its mark. The independent step "drei" is missing
    // too, since a failed required step ends the whole body and not only the steps that need its
    // result.
    QCOMPARE(done, QStringList{QStringLiteral("eins")});
    QCOMPARE(ledger.messages().shown.size(), 1);
    // Index 2 is the box's third line, with the number and the text of the error.
    QCOMPARE(ledger.messages().shown.first().lines[2], QStringLiteral("3021 - Kein aktueller Datensatz."));
    QVERIFY(ledger.exits.isEmpty());
    QVERIFY(!report.ended());

    // The report is not used up: the next click runs its handler afresh.
    report.run([&](HandlerSteps& step) { step.required([&] { done << QStringLiteral("nächster Klick"); }); });
    QCOMPARE(done, (QStringList{"eins", "nächster Klick"}));
}

void tst_errorreport::succeededRequiredStepGoesOn()
{
    TestLedger ledger;
    ErrorReport report(ledger.context(), QStringLiteral("cmdRechnen_Click (frmÜbrig)"));
    int year = 0;
    QStringList done;
    report.run([&](HandlerSteps& step) {
        step.required([&] { year = 1997; });
        // A plain line may rely on what a required step has set: had that step failed, this line
        // would not be reached. It therefore records 1997 and not the initial 0.
        done << QString::number(year);
        step.independent([&] { done << QStringLiteral("gerechnet"); });
    });
    QCOMPARE(done, (QStringList{"1997", "gerechnet"}));
    QVERIFY(ledger.messages().shown.isEmpty());
}

void tst_errorreport::noEndsThroughTheExitHook()
{
    TestLedger ledger;
    // One answer is enough for two boxes, because the second one offers nothing but OK.
    ledger.messages().script({Answer::No});
    bool unloaded = false;
    // The third argument is a callback that runs when this report ends the program; the flag shows
    // that it was called.
    ErrorReport report(ledger.context(), QStringLiteral("SaldoZeigen (frmZelvin)"), [&] { unloaded = true; });
    QStringList done;
    // An independent step answered "Nein": the program ends, and nothing more of the handler runs.
    report.run([&](HandlerSteps& step) {
        step.independent([] { throw ownError(OwnError::TypeMismatch); });
        done << QStringLiteral("nach dem Schritt");
        step.independent([&] { done << QStringLiteral("späterer Schritt"); });
    });
    // The first box is the error report answered with "Nein", the second the notice that the
    // program ends.
    QCOMPARE(ledger.messages().shown.size(), 2);
    QCOMPARE(ledger.messages().shown.last().lines, QStringList{QStringLiteral("Das Programm wird nun beendet!")});
    QCOMPARE(ledger.messages().shown.last().buttons, MessageButtons::Ok);
    QVERIFY(unloaded);
    // Exactly one exit was requested, with code 1.
    QCOMPARE(ledger.exits, QList<int>{1});
    QVERIFY(report.ended());
    QCOMPARE(done, QStringList());

    // Every other handler's steps stop too: the program is ending.
    ErrorReport other(ledger.context(), QStringLiteral("cmdAnzeigen_Click (frmZelvin)"));
    // The new report has had no failure of its own and shares just the ledger's context with the
    // first, yet it counts as ended from the start.
    QVERIFY(other.ended());
    // The two kinds of step need a run each: the first step that is refused leaves the body, so in
    // a single body the second kind would never be tried.
    other.run([&](HandlerSteps& step) {
        step.independent([&] { done << QStringLiteral("unabhängiger Schritt"); });
        done << QStringLiteral("nach dem unabhängigen Schritt");
    });
    other.run([&](HandlerSteps& step) {
        step.required([&] { done << QStringLiteral("erforderlicher Schritt"); });
        done << QStringLiteral("nach dem erforderlichen Schritt");
    });
    QCOMPARE(done, QStringList());
    // Still two boxes and one exit: the refused steps neither report anything nor end the program
    // a second time.
    QCOMPARE(ledger.messages().shown.size(), 2);
    QCOMPARE(ledger.exits, QList<int>{1});
}

void tst_errorreport::engineFailureShowsEngineNumber()
{
    TestLedger ledger;
    ErrorReport report(ledger.context(), QStringLiteral("cmdBuchen_Click (frmBuchungen)"));
    report.run([&](HandlerSteps& step) {
        // The table does not exist, so the database engine itself refuses the statement and no
        // ownError is involved.
        step.independent([&] { ledger.db().run(QStringLiteral("INSERT INTO Nirgendwo VALUES (1)")); });
    });
    // Only the beginning is compared, up to the bracket, because the engine's own wording follows
    // there. The next check asks of that wording no more than the name of the table.
    QVERIFY2(ledger.messages().shown.first().lines[2].startsWith(QStringLiteral("10001 - Die Datenbank meldet einen Fehler. (")),
             qPrintable(ledger.messages().shown.first().lines[2]));
    QVERIFY(ledger.messages().shown.first().lines[2].contains(QStringLiteral("Nirgendwo")));
}

void tst_errorreport::failureWithoutReportKeepsRunning()
{
    TestLedger ledger;
    // Without an ErrorReport the box has no handler name and no question, just the number and the
    // text, and the program is not ended.
    runShowingFailure(ledger.context(), [] { throw ownError(OwnError::NoCurrentRecord); });
    QCOMPARE(ledger.messages().shown.size(), 1);
    QCOMPARE(ledger.messages().lastText(), QStringLiteral("3021 - Kein aktueller Datensatz."));
    QVERIFY(ledger.exits.isEmpty());
}

void tst_errorreport::reportEndsAnOpenTransaction()
{
    TestLedger ledger;
    ledger.messages().script({Answer::Yes});
    ErrorReport report(ledger.context(), QStringLiteral("cmdBuchen_Click (frmBuchungen)"));
    // A write begun outside any Transaction object and never ended: the report undoes it.
    report.run([&](HandlerSteps& step) {
        step.required([&] {
            // The error is thrown after the row is written and before any COMMIT, so the
            // transaction is still open when the step fails.
            ledger.db().run(QStringLiteral("BEGIN"));
            ledger.addKonto(QStringLiteral("halb"));
            throw ownError(OwnError::NoCurrentRecord);
        });
    });
    QVERIFY(!ledger.db().inTransaction());
    // A commit would also have closed the transaction but left one row behind; a count of 0 shows
    // that the write was rolled back.
    QCOMPARE(ledger.db().value(QStringLiteral("SELECT count(*) FROM Konto")).toInt(), 0);
}

QTEST_GUILESS_MAIN(tst_errorreport)
#include "tst_errorreport.moc"
