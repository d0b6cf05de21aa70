#include "core/errorreport.h"
#include "testledger.h"

#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

class tst_errorreport : public QObject {
    Q_OBJECT
private slots:
    void reportsWithSixLines();
    void yesGoesOnWithTheNextStep();
    void noEndsThroughTheExitHook();
    void engineFailureShowsEngineNumber();
    void failureWithoutReportKeepsRunning();
    void reportEndsAnOpenTransaction();
};

void tst_errorreport::reportsWithSixLines()
{
    TestLedger ledger;
    ErrorReport report(ledger.context(), QStringLiteral("cmdAnzeigen_Click (frmZelvin)"));
    QVERIFY(!report.step([] { throw ownError(OwnError::TypeMismatch); }));
    QCOMPARE(ledger.messages().shown.size(), 1);
    const Message& box = ledger.messages().shown.first();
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
    QVERIFY(report.step([&] { done << QStringLiteral("eins"); }));
    QVERIFY(!report.step([&] { throw ownError(OwnError::NoCurrentRecord); }));
    QVERIFY(report.step([&] { done << QStringLiteral("drei"); }));
    QCOMPARE(done, (QStringList{QStringLiteral("eins"), QStringLiteral("drei")}));
    QCOMPARE(ledger.messages().shown.size(), 1);
    QVERIFY(ledger.exits.isEmpty());
    QVERIFY(!report.ended());
}

void tst_errorreport::noEndsThroughTheExitHook()
{
    TestLedger ledger;
    ledger.messages().script({Answer::No});
    bool unloaded = false;
    ErrorReport report(ledger.context(), QStringLiteral("SaldoZeigen (frmZelvin)"), [&] { unloaded = true; });
    bool laterStepRan = false;
    report.step([] { throw ownError(OwnError::TypeMismatch); });
    report.step([&] { laterStepRan = true; });
    QCOMPARE(ledger.messages().shown.size(), 2);
    QCOMPARE(ledger.messages().shown.last().lines, QStringList{QStringLiteral("Das Programm wird nun beendet!")});
    QCOMPARE(ledger.messages().shown.last().buttons, MessageButtons::Ok);
    QVERIFY(unloaded);
    QCOMPARE(ledger.exits, QList<int>{1});
    QVERIFY(!laterStepRan);
    // Every other handler's guarded steps stop too: the program is ending.
    ErrorReport other(ledger.context(), QStringLiteral("cmdAnzeigen_Click (frmZelvin)"));
    QVERIFY(!other.step([&] { laterStepRan = true; }));
    QVERIFY(!laterStepRan);
}

void tst_errorreport::engineFailureShowsEngineNumber()
{
    TestLedger ledger;
    ErrorReport report(ledger.context(), QStringLiteral("cmdBuchen_Click (frmBuchungen)"));
    report.step([&] { ledger.db().run(QStringLiteral("INSERT INTO Nirgendwo VALUES (1)")); });
    QVERIFY2(ledger.messages().shown.first().lines[2].startsWith(QStringLiteral("10001 - Die Datenbank meldet einen Fehler. (")),
             qPrintable(ledger.messages().shown.first().lines[2]));
    QVERIFY(ledger.messages().shown.first().lines[2].contains(QStringLiteral("Nirgendwo")));
}

void tst_errorreport::failureWithoutReportKeepsRunning()
{
    TestLedger ledger;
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
    QVERIFY(!report.independentStep([&] {
        ledger.db().run(QStringLiteral("BEGIN"));
        ledger.addKonto(QStringLiteral("halb"));
        throw ownError(OwnError::NoCurrentRecord);
    }));
    QVERIFY(!ledger.db().inTransaction());
    QCOMPARE(ledger.db().value(QStringLiteral("SELECT count(*) FROM Konto")).toInt(), 0);
}

QTEST_GUILESS_MAIN(tst_errorreport)
#include "tst_errorreport.moc"
