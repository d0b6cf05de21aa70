// "Bearbeiten" › "Änderungsverlauf ...": the commands listed newest first, and undoing back to the
// chosen one by keys, each undo as the menu's, a refusal shown and stopping there.

#include "bookings/posting.h"
#include "core/commandhistory.h"
#include "core/database.h"
#include "mainwindow/frmaenderungsverlauf.h"
#include "driving.h"
#include "testledger.h"
#include "testmain.h"

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

using namespace zelvin;
using zelvin::test::TestLedger;

// Each test posts recorded commands through post(), drives the dialog, then reads the ledger back
// through rows() and the dialog's own list. Qt Test calls init() before and cleanup() after every
// test function, so no command history is carried from one test to the next.
class tst_frmAenderungsverlauf : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsTheCommandsNewestFirst();
    void tabOrder();
    void undoesBackToTheChosenCommandByKeys();
    void aRefusalIsShownAndStopsThere();

private:
    // Amounts are in cents, negative for money spent; day is a day of May 1997. With -200 and 2
    // the command is listed as "Buchung -2,00 Kasse vom 02.05.1997".
    qint64 post(Cents amount, int day);
    QStringList rows() const;

    std::unique_ptr<TestLedger> m_ledger;
    int m_kasse = 0;
    int m_miete = 0;
};

void tst_frmAenderungsverlauf::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_kasse = m_ledger->addKonto(QStringLiteral("Kasse"));
    m_miete = m_ledger->addRubrik(QStringLiteral("Miete"));
}

void tst_frmAenderungsverlauf::cleanup()
{
    m_ledger.reset();
}

// Posts a booking as the booking dialog does (a recorded command); returns its ID.
qint64 tst_frmAenderungsverlauf::post(Cents amount, int day)
{
    Posting posting;
    posting.amount = amount;
    posting.account = m_kasse;
    posting.category = m_miete;
    posting.date = QDate(1997, 5, day);
    // The apostrophe and the quotation marks go through recording, undo and redo with every
    // booking, so text that needs care in SQL is part of each test.
    posting.remark = QStringLiteral("Bäcker's „Laden“");
    // QVERIFY returns without a value when it fails, which does not compile in a function
    // returning qint64; the lambda gives it a void function to leave. A failure is recorded, but
    // post() itself runs on. An empty result of postIfStillAllowed means the booking was written.
    [&] { QVERIFY(!postIfStillAllowed(m_ledger->db(), posting, m_ledger->clock().now())); }();
    return m_ledger->db().value(QStringLiteral("SELECT max(ID) FROM Buchung")).toLongLong();
}

// The inner SELECT puts the amounts in ID order before they are joined: two bookings give "-100
// -200" and so two entries. An empty table gives NULL, hence an empty text, and SkipEmptyParts
// turns that into an empty list rather than a list of one empty string.
QStringList tst_frmAenderungsverlauf::rows() const
{
    return m_ledger->db().value(QStringLiteral("SELECT group_concat(Betrag, ' ') FROM (SELECT Betrag FROM Buchung ORDER BY ID)")).toString().split(u' ', Qt::SkipEmptyParts);
}

void tst_frmAenderungsverlauf::listsTheCommandsNewestFirst()
{
    post(-100, 1);
    post(-200, 2);
    // Undoes the newest command, -2,00. Its row must stay in the list and only change its state
    // column.
    QVERIFY(!undoCommand(m_ledger->db()));
    frmAenderungsverlauf dialog(m_ledger->context());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Änderungsverlauf"));
    QCOMPARE(dialog.lstVerlauf->topLevelItemCount(), 2);
    const QTreeWidgetItem* newest = dialog.lstVerlauf->topLevelItem(0);
    QCOMPARE(newest->text(1), QStringLiteral("Buchung -2,00 Kasse vom 02.05.1997"));
    QCOMPARE(newest->text(2), QStringLiteral("1"));
    QCOMPARE(newest->text(3), QStringLiteral("rückgängig gemacht"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$")).match(newest->text(0)).hasMatch());
    QCOMPARE(dialog.lstVerlauf->topLevelItem(1)->text(1), QStringLiteral("Buchung -1,00 Kasse vom 01.05.1997"));
    QCOMPARE(dialog.lstVerlauf->topLevelItem(1)->text(3), QString());
    // The newest command not undone is the one chosen at the start.
    QCOMPARE(dialog.lstVerlauf->currentItem(), dialog.lstVerlauf->topLevelItem(1));
    // With "Schließen" as the default button, Enter alone does not undo anything.
    QVERIFY(dialog.cmdSchliessen->isDefault());
    QCOMPARE(dialog.cmdRueckgaengig->text(), QStringLiteral("&Rückgängig bis hier"));
}

void tst_frmAenderungsverlauf::tabOrder()
{
    post(-100, 1);
    frmAenderungsverlauf dialog(m_ledger->context());
    ZELVIN_COMPARE_TAB_ORDER(dialog.lstVerlauf, QStringList({QStringLiteral("lstVerlauf"), QStringLiteral("cmdRueckgaengig"),
                                                              QStringLiteral("cmdSchliessen")}));
}

void tst_frmAenderungsverlauf::undoesBackToTheChosenCommandByKeys()
{
    post(-100, 1);
    post(-200, 2);
    post(-300, 3);
    post(-400, 4);
    frmAenderungsverlauf dialog(m_ledger->context());
    dialog.show();
    // Focus and Tab only work in the active window, so without this wait focusWidget() below could
    // be something else.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.lstVerlauf->setFocus();
    // From the newest down two rows to "-2,00", then Tab to the button and Space, as a user does.
    QTest::keyClick(dialog.lstVerlauf, Qt::Key_Down);
    // The choice starts at row 0, -4,00; the first Down leads to -3,00 and this one to -2,00.
    QTest::keyClick(dialog.lstVerlauf, Qt::Key_Down);
    QCOMPARE(dialog.lstVerlauf->currentItem()->text(1), QStringLiteral("Buchung -2,00 Kasse vom 02.05.1997"));
    QTest::keyClick(dialog.lstVerlauf, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.cmdRueckgaengig);
    QTest::keyClick(dialog.cmdRueckgaengig, Qt::Key_Space);

    // The chosen command is undone as well: -400, -300 and -200 are gone and only -100 is left.
    QCOMPARE(rows(), QStringList({QStringLiteral("-100")}));
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(dialog.lstVerlauf->topLevelItemCount(), 4);
    QCOMPARE(dialog.lstVerlauf->topLevelItem(1)->text(3), QStringLiteral("rückgängig gemacht"));
    // After undoing, the choice moves on to the newest command not undone, here the last of the
    // four rows.
    QCOMPARE(dialog.lstVerlauf->currentItem()->text(1), QStringLiteral("Buchung -1,00 Kasse vom 01.05.1997"));
    // Each was undone as the menu undoes: redo brings back one command.
    QCOMPARE(commandToRedo(m_ledger->db())->command, QStringLiteral("Buchung -2,00 Kasse vom 02.05.1997"));
    // Choosing a command already undone is refused with a message, nothing changes.
    QTest::keyClick(dialog.lstVerlauf, Qt::Key_Up);
    // Space left the focus on the button, so it must return to the list before Tab can reach the
    // button again. The row now chosen is -2,00, which is already undone.
    dialog.lstVerlauf->setFocus();
    QTest::keyClick(dialog.lstVerlauf, Qt::Key_Tab);
    QTest::keyClick(dialog.cmdRueckgaengig, Qt::Key_Space);
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Dieser Befehl ist bereits rückgängig gemacht."));
    QCOMPARE(rows(), QStringList({QStringLiteral("-100")}));
    // Escape closes the dialog.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

void tst_frmAenderungsverlauf::aRefusalIsShownAndStopsThere()
{
    const qint64 first = post(-100, 1);
    post(-200, 2);
    post(-300, 3);
    {
        // A second connection changes the amount without recording a command, so the first booking
        // no longer matches what its command wrote. The block closes that connection before the
        // dialog opens.
        const auto second = Database::open(m_ledger->path());
        second->run(QStringLiteral("UPDATE Buchung SET Betrag = -150 WHERE ID = ?"), {first});
    }
    frmAenderungsverlauf dialog(m_ledger->context());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.lstVerlauf->setFocus();
    // End chooses the oldest command, so -3,00 and -2,00 are undone before the changed booking is
    // reached.
    QTest::keyClick(dialog.lstVerlauf, Qt::Key_End);
    QTest::keyClick(dialog.lstVerlauf, Qt::Key_Tab);
    QTest::keyClick(dialog.cmdRueckgaengig, Qt::Key_Space);
    QCOMPARE(m_ledger->messages().lastText(),
             QStringLiteral("„Buchung -1,00 Kasse vom 01.05.1997“ lässt sich nicht rückgängig machen: die Buchung Nr. %1 wurde "
                            "seitdem geändert. Es wurde nichts verändert.")
                 .arg(first));
    // The refusal covers its own command only: the two newer ones stay undone, and the amount
    // written from outside is kept.
    QCOMPARE(rows(), QStringList({QStringLiteral("-150")}));
    QCOMPARE(dialog.lstVerlauf->topLevelItem(2)->text(3), QString());
    QCOMPARE(dialog.lstVerlauf->topLevelItem(1)->text(3), QStringLiteral("rückgängig gemacht"));
}

// Provides main() for this test program. The moc file is included after it because the Q_OBJECT
// class is declared in a .cpp file.
ZELVIN_WIDGET_TEST_MAIN(tst_frmAenderungsverlauf)
#include "tst_frmaenderungsverlauf.moc"
