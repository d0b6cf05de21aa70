/*
 * Drives the budget dialog by keyboard and mouse and compares two things: the texts its table
 * shows, read by tableRow, and the amounts in the Budget table, read by stored. Each test starts
 * from a new ledger with two categories and a dialog that init has built but not shown, so a test
 * can still store budgets before it calls show(). Typed amounts stay in the dialog until it saves,
 * while copying the previous year stores at once.
 */
#include "categories/frmbudget.h"
#include "categories/budget.h"
#include "core/widgets/helptopics.h"
#include "driving.h"
#include "testledger.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// A row of the table: its cells joined by "|".
QString tableRow(const frmBudget& d, int row)
{
    QStringList cells;
    for (int c = 0; c < d.grdBudget->columnCount(); ++c)
        cells << d.grdBudget->item(row, c)->text();
    return cells.join(u'|');
}

// Goes to a cell with the arrow keys from the table's first cell, then types the text and Enter.
void typeIntoCell(frmBudget& d, int row, int column, const QString& text)
{
    d.grdBudget->setFocus(Qt::TabFocusReason);
    // The start cell is set explicitly, so the number of Down and Right presses is the distance to
    // the target, wherever an earlier call left the cursor.
    d.grdBudget->setCurrentCell(0, frmBudget::everyMonthColumn);
    for (int r = 0; r < row; ++r)
        QTest::keyClick(d.grdBudget, Qt::Key_Down);
    for (int c = frmBudget::everyMonthColumn; c < column; ++c)
        QTest::keyClick(d.grdBudget, Qt::Key_Right);
    // The first key opens the cell's amount field and is its first character.
    QTest::keyClicks(d.grdBudget, text.left(1));
    // Handling the pending events lets the opened editor take the focus, so that focusWidget()
    // yields the amount field and not the table.
    QApplication::processEvents();
    QWidget* editor = QApplication::focusWidget();
    QCOMPARE(editor->objectName(), QStringLiteral("txtBetrag"));
    // Key by key, with the events between them handled, as they come from the keyboard.
    for (const QChar c : text.mid(1)) {
        QApplication::processEvents();
        QTest::keyClicks(editor, QString(c));
    }
    QTest::keyClick(editor, Qt::Key_Return);
    // The view takes the typed amount from its field once the key's event has been handled.
    QApplication::processEvents();
}

QStringList stored(TestLedger& l)
{
    // Amounts come back in cents, in the order of month and then name: 612,5 typed for December
    // reads "Lebensmittel 1997-12 61250".
    QStringList rows;
    QSqlQuery q = l.db().run(QStringLiteral("SELECT Rubrik.Bezeichnung, Monat, Betrag FROM Budget JOIN Rubrik ON Rubrik.ID = Budget.RubrikID"
                                            " ORDER BY Monat, Rubrik.Bezeichnung"));
    while (q.next())
        rows << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString()).arg(q.value(2).toLongLong());
    return rows;
}

} // namespace

class tst_frmbudget : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyMonthAndOneMonthTypedThenStored();
    void tabRoundAndYearByKeys();
    void copiedFromThePreviousYearAfterAsking();

private:
    // The dialog is built from the ledger's context, so it is declared after the ledger and goes
    // first when both are destroyed.
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<frmBudget> m_dialog;
};

void tst_frmbudget::init()
{
    m_ledger = std::make_unique<TestLedger>();
    // Added in this order, yet the tests find Lebensmittel in row 0 and Miete in row 1.
    m_ledger->addRubrik(QStringLiteral("Miete"));
    m_ledger->addRubrik(QStringLiteral("Lebensmittel"));
    m_dialog = std::make_unique<frmBudget>(m_ledger->context(), nullptr);
}

void tst_frmbudget::cleanup()
{
    m_dialog.reset();
    m_ledger.reset();
}

void tst_frmbudget::everyMonthAndOneMonthTypedThenStored()
{
    frmBudget& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(d.shownYear(), 1997);
    QCOMPARE(helpTopicOf(&d), HelpTopic::Budget);
    QCOMPARE(d.grdBudget->rowCount(), 2);
    QCOMPARE(tableRow(d, 0), QStringLiteral("Lebensmittel||||||||||||||0,00"));
    typeIntoCell(d, 0, frmBudget::everyMonthColumn, QStringLiteral("400"));
    QCOMPARE(tableRow(d, 0), QStringLiteral("Lebensmittel|400|400|400|400|400|400|400|400|400|400|400|400|400|4.800,00"));
    // December of its own: the year varies, "Jeder Monat" shows nothing.
    typeIntoCell(d, 0, frmBudget::firstMonthColumn + 11, QStringLiteral("612,5"));
    QCOMPARE(d.grdBudget->item(0, frmBudget::everyMonthColumn)->text(), QString());
    // Eleven months of 400 and one of 612,50 make 5.012,50.
    QCOMPARE(d.grdBudget->item(0, frmBudget::yearColumn)->text(), QStringLiteral("5.012,50"));
    // Letters do not reach an amount cell.
    typeIntoCell(d, 1, frmBudget::firstMonthColumn, QStringLiteral("9x5"));
    QCOMPARE(d.grdBudget->item(1, frmBudget::firstMonthColumn)->text(), QStringLiteral("95"));
    QVERIFY(stored(*m_ledger).isEmpty());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    // The message comes after further events, so the comparison is repeated until it is there.
    QTRY_COMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Das Budget für 1997 wurde gespeichert."));
    const QStringList rows = stored(*m_ledger);
    // Twelve months of Lebensmittel and January of Miete; months left empty get no row.
    QCOMPARE(rows.size(), 13);
    QCOMPARE(rows.first(), QStringLiteral("Lebensmittel 1997-01 40000"));
    QCOMPARE(rows.value(1), QStringLiteral("Miete 1997-01 9500"));
    QCOMPARE(rows.last(), QStringLiteral("Lebensmittel 1997-12 61250"));
}

void tst_frmbudget::tabRoundAndYearByKeys()
{
    frmBudget& d = *m_dialog;
    // Row 1 of the still empty 1998 budget supplies the category of Miete. 1000 cents a month show
    // as 10 and add up to 120,00; being equal, they also fill the column for every month.
    storeBudget(m_ledger->db(), 1998, {BudgetRow{budgetOfYear(m_ledger->db(), 1998, m_ledger->clock().now()).value(1).category, {}, false,
                                                 {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}}});
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), d.cboJahr);
    ZELVIN_COMPARE_TAB_ORDER(d.cboJahr, (QStringList{"cboJahr", "grdBudget", "cmdVorjahr", "cmdSpeichern", "cmdEnde"}));
    d.cboJahr->setFocus();
    QTest::keyClick(d.cboJahr, Qt::Key_Down);
    QCOMPARE(d.shownYear(), 1998);
    QCOMPARE(tableRow(d, 1), QStringLiteral("Miete|10|10|10|10|10|10|10|10|10|10|10|10|10|120,00"));
}

void tst_frmbudget::copiedFromThePreviousYearAfterAsking()
{
    frmBudget& d = *m_dialog;
    // A year without stored amounts still yields a row per category, which serves here as the
    // template for January 1996.
    const QList<BudgetRow> rows = budgetOfYear(m_ledger->db(), 1996, m_ledger->clock().now());
    BudgetRow miete = rows.value(1);
    miete.months[0] = 80000;
    storeBudget(m_ledger->db(), 1996, {miete});
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // The answer is laid down before the click, because the question is asked and answered while
    // the click is handled.
    m_ledger->messages().script({Answer::No});
    QTest::mouseClick(d.cmdVorjahr, Qt::LeftButton);
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown.first().lines.first(),
             QStringLiteral("Das Budget des Jahres 1996 tritt an die Stelle dessen, was für 1997 geplant ist."));
    QCOMPARE(stored(*m_ledger).size(), 1);
    m_ledger->messages().script({Answer::Yes});
    QTest::mouseClick(d.cmdVorjahr, Qt::LeftButton);
    // Yes puts the figures of 1996 under the new year and stores them without a separate save.
    QCOMPARE(stored(*m_ledger), (QStringList{"Miete 1996-01 80000", "Miete 1997-01 80000"}));
    QCOMPARE(tableRow(d, 1), QStringLiteral("Miete||800||||||||||||800,00"));
}

ZELVIN_WIDGET_TEST_MAIN(tst_frmbudget)
#include "tst_frmbudget.moc"
