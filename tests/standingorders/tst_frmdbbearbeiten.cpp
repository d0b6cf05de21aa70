/*
 * Tests the dialog that lists standing orders and changes their remark, last date and grid cells,
 * against a ledger database built afresh for each test run. init() stores a linked pair of orders,
 * a single order and one booking made by hand; the tests then drive the dialog by clicks, keys or
 * direct model calls and compare the database, the grid and the recorded messages. Answers to
 * questions are scripted before the click that asks them, and a handler for a modal dialog is
 * registered before the click that opens it. Amounts in the database are whole cents, and the
 * expected booking counts start from the 27 bookings of the fixture.
 */
#include "bookings/frozenperiod.h"
#include "core/dates.h"
#include "core/widgets/datacontrol.h"
#include "core/widgets/helptopics.h"
#include "driving.h"
#include "gridcheck.h"
#include "mainwindow/frmzelvin.h"
#include "standingorderrows.h"
#include "standingorders/frmdbbearbeiten.h"
#include "standingorders/orderlist.h"
#include "standingorders/orderlistmodel.h"
#include "standingorders/standingorder.h"
#include "testledger.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::count;
using zelvin::test::datesOf;
using zelvin::test::orderRow;

namespace {

// Turns a literal such as "01.12.1997" into a date. The result of parseDate() is dereferenced
// without a check, so the text has to be a date that exists; the tests of refused dates pass their
// text to the grid instead.
QDate d(const char* text)
{
    return *parseDate(QString::fromLatin1(text));
}

} // namespace

// Qt Test runs the private slots as tests in the order declared here, apart from init(), cleanup()
// and the slots ending in _data. A _data slot runs once, before init(), and fills the table of its
// test; init() and cleanup() then frame each row of it. So a test does not inherit the ledger of
// the one before, and a _data slot cannot use the IDs that init() sets.
class tst_frmdbbearbeiten : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void columnsShowTheirTextsWhole();
    void opensWithEveryStandingOrder();
    void tabLeavesTheGridForTheButtons_data();
    void tabLeavesTheGridForTheButtons();
    void navigationBarMovesTheSelection();
    void navigationReachesTheEndOfALongList();
    void longListIsCountedOnceShown();
    void remarkChangeReachesThePartnerButNoBooking();
    void modesExcludeEachOther();
    void abbruchReturnsToIdle();
    void escapeKeepsTheChangeUnderWay();
    void lastDatesOfferedAsAtSetUp();
    void shortening_data();
    void shortening();
    void extensionForOrderWithAndWithoutPartner_data();
    void extensionForOrderWithAndWithoutPartner();
    void currentLastDateChangesNothing();
    void extensionIntoFrozenPeriodIsRefused();
    void unknownIntervalOffersNothingAndSavesNothing();
    void failureLeavesNothingAndGoesToTheReport();
    void failedRequiredStepChangesNothing_data();
    void failedRequiredStepChangesNothing();
    void saveInIdleDoesNothing();
    void saveOnTheNewLineDoesNothing_data();
    void saveOnTheNewLineDoesNothing();
    void ende_data();
    void ende();
    void gridOwnCellsAreCheckedAndStored();
    void gridEditorCommitsThroughTheRules();
    void gridAccountAndIdCellsAreReadOnly();
    void gridLastDateChangesOnlyWithItsBookings();
    void gridAppendStoresANewStandingOrder();
    void gridDeleteAsksAndUnlinksThePartner_data();
    void gridDeleteAsksAndUnlinksThePartner();
    void neuAnlegenOpensTheSetUpAndClosesAfterIt();
    void mainWindowOpensBothDialogs_data();
    void mainWindowOpensBothDialogs();

private:
    int rowOf(qint64 id) const;
    void select(qint64 id);
    void chooseLast(const QString& date);
    QString cell(qint64 id, OrderColumn column) const;

    // Declared before the dialog made from its context: members are destroyed in reverse order, so
    // the dialog goes first even where cleanup() has not run.
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<frmDBBearbeiten> m_dialog;
    // The IDs of the accounts and of the category, needed where a test compares raw columns, as
    // orderRow() returns them, rather than the names in the grid.
    int m_giro = 0, m_spar = 0, m_bar = 0, m_miete = 0;
    // order is the ID of the standing order set up, partner that of its counterpart on the other
    // account. The two orders of m_pair name each other in GegenbuchungID; m_single has 0 there.
    SetUpOrders m_pair, m_single;
};

// Builds the state the expected numbers rest on: 12 + 12 bookings for the pair, 2 for the single
// order and 1 made by hand, 27 in all. A change here shifts the counts in nearly the whole class.
void tst_frmdbbearbeiten::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_spar = m_ledger->addKonto(QStringLiteral("Sparbuch"));
    m_bar = m_ledger->addKonto(QStringLiteral("Bargeld"));
    m_miete = m_ledger->addRubrik(QStringLiteral("Miete"));
    Database& db = m_ledger->db();
    // Monthly from January to December 1997: 12 bookings of -50,00 on Girokonto and 12 of 50,00 on
    // Sparbuch for the partner. The quotes in the remark would break a statement that had the text
    // pasted in instead of bound.
    m_pair = setUpStandingOrder(db, {-5000, m_giro, m_spar, m_miete, d("01.01.1997"), d("01.12.1997"), QStringLiteral("m"),
                                     QStringLiteral("Omas 'Miete'"), true});
    // Yearly with two dates, 15.05.1997 and 15.05.1998, and no partner. It serves as the order
    // that changes to the pair must leave alone.
    m_single = setUpStandingOrder(db, {1999, m_bar, 0, m_miete, d("15.05.1997"), d("15.05.1998"), QStringLiteral("j"),
                                       QStringLiteral("-"), false});
    // Shares account and category with the pair and lies after 01.06.1997, so a deletion that went
    // by account and date instead of by standing order would take it too; shortening() checks that
    // it stays.
    m_ledger->addBuchung(m_giro, m_miete, -100, d("01.11.1997"), QStringLiteral("von Hand"));
    // Made last, because the dialog reads its list on construction. Tests that change the tables
    // behind its back refresh the list or make a new dialog.
    m_dialog = std::make_unique<frmDBBearbeiten>(m_ledger->context());
}

// The dialog works on the ledger's database through the context, so it has to go before the ledger
// does.
void tst_frmdbbearbeiten::cleanup()
{
    m_dialog.reset();
    m_ledger.reset();
}

// Looks the row up anew on each call. The list is read again after a change, so a row number kept
// across a save may point to another order. Returns -1 if the order is not among the rows read so
// far; the new line is covered by the loop too.
int tst_frmdbbearbeiten::rowOf(qint64 id) const
{
    for (int row = 0; row < m_dialog->orderList()->rowCount(); ++row) {
        if (m_dialog->orderList()->orderId(row) == id)
            return row;
    }
    return -1;
}

// Makes the order's row the current one and checks that the hidden ID field followed, since the
// buttons act on the selected order. A failed check leaves just this helper: the test counts as
// failed, but its next statement still runs.
void tst_frmdbbearbeiten::select(qint64 id)
{
    m_dialog->dbgDauerbuchung->setCurrentIndex(m_dialog->orderList()->index(rowOf(id), 0));
    QCOMPARE(m_dialog->txtDBID->text(), QString::number(id));
}

// Picks a date by its text as the list offers it, "dd.MM.yyyy". The list is filled by the click on
// cmdLetzteAendern, so that click comes first; a date not offered fails with the date as the
// message.
void tst_frmdbbearbeiten::chooseLast(const QString& date)
{
    const int index = m_dialog->cboLetzte->findText(date);
    QVERIFY2(index >= 0, qPrintable(date));
    m_dialog->cboLetzte->setCurrentIndex(index);
}

// The text the grid shows for one column of an order. Comparing it after a save shows that the
// list was read again, which a look at the database alone would not.
QString tst_frmdbbearbeiten::cell(qint64 id, OrderColumn column) const
{
    return m_dialog->orderList()->index(rowOf(id), int(column)).data().toString();
}

void tst_frmdbbearbeiten::opensWithEveryStandingOrder()
{
    frmDBBearbeiten& dlg = *m_dialog;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Dauerbuchung bearbeiten"));
    QCOMPARE(helpTopicOf(&dlg), HelpTopic::StandingOrderMaintenance);
    QStringList headings;
    for (int column = 0; column < dlg.orderList()->columnCount(); ++column)
        headings << dlg.orderList()->headerData(column, Qt::Horizontal).toString();
    // The column positions used as plain numbers further down follow this order: 2 is Konto, 4
    // Betrag, 5 Bemerkung. ID2 is the order's own ID and ID1 that of its partner.
    QCOMPARE(headings, (QStringList{"Erste Buchung", "Letzte Buchung", "Konto", "Rubrik", "Betrag", "Bemerkung", "Zahlweise",
                                    "ID2", "ID1"}));
    // Sorted by account name; the last line is the new one.
    QCOMPARE(dlg.orderList()->rowCount(), 4);
    QStringList rows;
    for (int row = 0; row < 3; ++row) {
        QStringList cells;
        for (int column = 0; column < 9; ++column)
            cells << dlg.orderList()->index(row, column).data().toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    // By account name: Bargeld, Girokonto, Sparbuch. The partner's row carries the same dates and
    // remark with the amount turned round, -50,00 against 50,00, and the two IDs swapped; the
    // order without a partner shows 0.
    QCOMPARE(rows, (QStringList{
                        QStringLiteral("15.05.1997 | 15.05.1998 | Bargeld | Miete | 19,99 | - | j | %1 | 0").arg(m_single.order),
                        QStringLiteral("01.01.1997 | 01.12.1997 | Girokonto | Miete | -50,00 | Omas 'Miete' | m | %1 | %2")
                            .arg(m_pair.order).arg(m_pair.partner),
                        QStringLiteral("01.01.1997 | 01.12.1997 | Sparbuch | Miete | 50,00 | Omas 'Miete' | m | %1 | %2")
                            .arg(m_pair.partner).arg(m_pair.order)}));
    QCOMPARE(dlg.orderList()->headerData(3, Qt::Vertical).toString(), QStringLiteral("*"));
    // The first row is selected and bound to the hidden fields.
    QCOMPARE(dlg.txtDBID->text(), QString::number(m_single.order));
    QCOMPARE(dlg.txtZahlweise->text(), QStringLiteral("j"));
    QCOMPARE(dlg.txtErste->text(), QStringLiteral("15.05.1997"));

    // isHidden() and not isVisible(): the dialog itself has not been shown, so isVisible() would
    // be false for its other fields too and the check would prove nothing.
    for (QWidget* hidden : std::initializer_list<QWidget*>{dlg.lblBemerkung, dlg.txtBemerkung, dlg.lblAenderung, dlg.cboLetzte,
                                                           dlg.txtDBID, dlg.txtZahlweise, dlg.txtErste})
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    // The object names keep the umlauts that the C++ members spell out. Other tests find the
    // buttons by these names with findChild() and click the result directly, so a renamed object
    // would give them a null pointer.
    QCOMPARE(dlg.cmdBemerkungAendern->objectName(), QStringLiteral("cmdBemerkungÄndern"));
    QCOMPARE(dlg.cmdLetzteAendern->objectName(), QStringLiteral("cmdLetzteÄndern"));
    QCOMPARE(dlg.lblAenderung->objectName(), QStringLiteral("lblÄnderung"));
    QCOMPARE(dlg.lblAenderung->text(), QStringLiteral("Wann soll die letzte Buchung ausgeführt werden?"));
    QCOMPARE(dlg.cmdBemerkungAendern->text(), QStringLiteral("Be&merkung ändern"));
    QCOMPARE(dlg.cmdLetzteAendern->text(), QStringLiteral("&Letztes Datum änd."));
    QCOMPARE(dlg.cmdSpeichern->text(), QStringLiteral("Änderung &speichern"));
    QCOMPARE(dlg.cmdNeuAnlegen->text(), QStringLiteral("&Neu anlegen"));
    QCOMPARE(dlg.cmdAbbruch->text(), QStringLiteral("&Abbruch"));
    QCOMPARE(dlg.cmdEnde->text(), QStringLiteral("&Ende"));
    dlg.txtBemerkung->clear();
    // 101 characters typed, 100 kept: the field cuts the remark at its maximum length instead of
    // refusing the text.
    QTest::keyClicks(dlg.txtBemerkung, QString(101, QLatin1Char('x')));
    QCOMPARE(dlg.txtBemerkung->text(), QString(100, QLatin1Char('x')));
    QCOMPARE(dlg.dtcDauerbuchung->objectName(), QStringLiteral("dtcDauerbuchung"));
    QCOMPARE(dlg.dtcDauerbuchung->accessibleName(), QStringLiteral("Dauerbuchung"));
}

// One row for each state of the dialog. The first name of a list is also the widget from which the
// walk through the tab order starts, so it has to be one that takes the focus in that state.
void tst_frmdbbearbeiten::tabLeavesTheGridForTheButtons_data()
{
    QTest::addColumn<QString>("mode"); // the mode button pressed first; empty: idle
    QTest::addColumn<QStringList>("expected");
    // The grid is one stop; the field of a mode only while it is shown, its disabled button passed over,
    // and the grid too while a change is under way (its row stays the one being changed).
    QTest::newRow("idle") << QString()
                          << QStringList{"dbgDauerbuchung", "cmdBemerkungÄndern", "cmdLetzteÄndern", "cmdSpeichern",
                                         "cmdAbbruch", "cmdNeuAnlegen", "cmdEnde"};
    QTest::newRow("remark") << "cmdBemerkungÄndern"
                            << QStringList{"txtBemerkung", "cmdLetzteÄndern", "cmdSpeichern",
                                           "cmdAbbruch", "cmdNeuAnlegen", "cmdEnde"};
    QTest::newRow("last date") << "cmdLetzteÄndern"
                               << QStringList{"cmdBemerkungÄndern", "cboLetzte", "cmdSpeichern",
                                              "cmdAbbruch", "cmdNeuAnlegen", "cmdEnde"};
}

void tst_frmdbbearbeiten::tabLeavesTheGridForTheButtons()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, expected);
    frmDBBearbeiten& dlg = *m_dialog;
    if (!mode.isEmpty())
        dlg.findChild<QPushButton*>(mode)->click();
    QTableView* grid = dlg.dbgDauerbuchung;
    // The current cell is set to the top left so that the arrow keys below have a known start:
    // Right leads to row 0, column 1, and Down from there to row 1, column 1.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    ZELVIN_COMPARE_TAB_ORDER(dlg.findChild<QWidget*>(expected.first()), expected);
    if (!mode.isEmpty())
        return;
    // Inside the grid the arrow keys move from cell to cell.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->currentIndex(), grid->model()->index(1, 1));
}

// The rows are m_single.order, m_pair.order and m_pair.partner, followed by the new line. "Last"
// has to stop at the partner, row 2, and not on the new line; the other three steps then go to
// rows 1, 0 and 1.
void tst_frmdbbearbeiten::navigationBarMovesTheSelection()
{
    const auto press = [this](const char* name) {
        m_dialog->dtcDauerbuchung->findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
    };
    press("cmdLetzter");
    QCOMPARE(m_dialog->txtDBID->text(), QString::number(m_pair.partner));
    press("cmdVoriger");
    QCOMPARE(m_dialog->txtDBID->text(), QString::number(m_pair.order));
    press("cmdErster");
    QCOMPARE(m_dialog->txtDBID->text(), QString::number(m_single.order));
    press("cmdNaechster");
    QCOMPARE(m_dialog->txtDBID->text(), QString::number(m_pair.order));
}

void tst_frmdbbearbeiten::navigationReachesTheEndOfALongList()
{
    // More standing orders than the list reads at first: "Letzter Datensatz" and "Nächster Datensatz"
    // past the rows read have the list counted first.
    Database& db = m_ledger->db();
    // Twice the size of one read, so the first read cannot reach the end whatever value the
    // constant has.
    const int added = 2 * FormattedQueryModel::rowsPerRead;
    // The recursive query counts from 1 to the first bound value and inserts one order per number.
    // The placeholders are filled in the order they stand in the text: the limit, then account and
    // category. GegenbuchungID 0 makes them orders without a partner, and no bookings are written
    // for them.
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                          " INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung,"
                          " GegenbuchungID) SELECT ?, ?, -i, '1997-01-01', '1997-12-01', 'm', 'Nr. ' || i, 0 FROM n"),
           {added, m_spar, m_miete});
    const qint64 last = db.value(QStringLiteral("SELECT max(ID) FROM Dauerbuchung")).toLongLong();
    // The list of the dialog from init() was read before the insert, so a new dialog is needed to
    // start from the first rows of the long list.
    m_dialog = std::make_unique<frmDBBearbeiten>(m_ledger->context());
    QVERIFY(m_dialog->orderList()->rowCount() < added); // only the first rows are read
    const auto press = [this](const char* name) {
        m_dialog->dtcDauerbuchung->findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
    };
    press("cmdLetzter"); // Sparbuch comes last, its orders in the order they were made
    QCOMPARE(m_dialog->txtDBID->text(), QString::number(last));
    QCOMPARE(m_dialog->orderList()->rowCount(), added + 3 + 1); // with the three of the fixture and the new line

    // The grid asks for more when it shows the last row read: the list is counted from the event
    // loop, and the row after it is a standing order, not the new line.
    m_dialog = std::make_unique<frmDBBearbeiten>(m_ledger->context());
    // One less than the row count, because the new line stands after the rows read. firstRows is
    // thus the number of orders read and at the same time the row the new line occupies for now.
    const int firstRows = m_dialog->orderList()->rowCount() - 1;
    // The rows do not grow inside this call; the waiting comparison after it lets the event loop
    // run until the whole list is counted. Afterwards row firstRows - 1 is still the last of the
    // first read, and "next" must land on a real order at firstRows.
    m_dialog->orderList()->fetchMore();
    QTRY_COMPARE(m_dialog->orderList()->rowCount(), added + 3 + 1);
    m_dialog->dbgDauerbuchung->setCurrentIndex(m_dialog->orderList()->index(firstRows - 1, 0));
    press("cmdNaechster");
    QCOMPARE(m_dialog->dbgDauerbuchung->currentIndex().row(), firstRows);
    QVERIFY(!m_dialog->orderList()->isNewRow(firstRows));
}

void tst_frmdbbearbeiten::longListIsCountedOnceShown()
{
    // The list shown is counted between the user's events, as the other grids are: its scroll bar
    // spans every standing order before the user has scrolled to the end, and the new line comes
    // after the last order, not in its place.
    Database& db = m_ledger->db();
    const int added = 3 * FormattedQueryModel::rowsPerRead;
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                          " INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung,"
                          " GegenbuchungID) SELECT ?, ?, -i, '1997-01-01', '1997-12-01', 'm', 'Nr. ' || i, 0 FROM n"),
           {added, m_spar, m_miete});
    const qint64 last = db.value(QStringLiteral("SELECT max(ID) FROM Dauerbuchung")).toLongLong();
    m_dialog = std::make_unique<frmDBBearbeiten>(m_ledger->context());
    OrderListModel* list = m_dialog->orderList();
    QVERIFY(list->rowCount() < added);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    const int rows = added + 3 + 1; // with the three of the fixture and the new line
    QTRY_COMPARE(list->rowCount(), rows);
    // With row-wise scrolling the maximum is the row count less the rows that fit on a page, so
    // maximum plus page step gives the rows the bar spans. For 100 rows with 20 visible that is 80
    // + 20.
    QTRY_COMPARE(m_dialog->dbgDauerbuchung->verticalScrollBar()->maximum()
                     + m_dialog->dbgDauerbuchung->verticalScrollBar()->pageStep(),
                 rows);
    // The new line is the very last row and the order with the highest ID stands directly before
    // it, since the added orders are on Sparbuch, the last account by name.
    QVERIFY(list->isNewRow(rows - 1));
    QCOMPARE(list->orderId(rows - 2), last);
}

void tst_frmdbbearbeiten::remarkChangeReachesThePartnerButNoBooking()
{
    Database& db = m_ledger->db();
    // Starts from the partner, the side not entered at set-up, to show that a remark travels from
    // either order of the pair to the other.
    select(m_pair.partner);
    m_dialog->cmdBemerkungAendern->click();
    QVERIFY(!m_dialog->txtBemerkung->isHidden());
    QVERIFY(!m_dialog->lblBemerkung->isHidden());
    QVERIFY(!m_dialog->cmdBemerkungAendern->isEnabled());
    QCOMPARE(m_dialog->txtBemerkung->text(), QStringLiteral("Omas 'Miete'"));
    // Double quotes here and apostrophes in the old remark: both have to arrive in the table
    // character for character.
    m_dialog->txtBemerkung->setText(QStringLiteral("neu \"vereinbart\""));
    m_dialog->cmdSpeichern->click();
    QCOMPARE(readStandingOrder(db, m_pair.order)->remark, QStringLiteral("neu \"vereinbart\""));
    QCOMPARE(readStandingOrder(db, m_pair.partner)->remark, QStringLiteral("neu \"vereinbart\""));
    QCOMPARE(readStandingOrder(db, m_single.order)->remark, QStringLiteral("-"));
    // 12 bookings on each of the two accounts still carry the old remark. The change is made to
    // the orders alone, and bookings already written keep the text they were made with.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE Bemerkung = ?"), {QStringLiteral("Omas 'Miete'")}).toInt(), 24);
    // Back to idle, the list read again with the same order selected.
    QVERIFY(m_dialog->cmdBemerkungAendern->isEnabled());
    QVERIFY(m_dialog->txtBemerkung->isHidden());
    QCOMPARE(cell(m_pair.order, OrderColumn::Bemerkung), QStringLiteral("neu \"vereinbart\""));
    QCOMPARE(m_dialog->txtDBID->text(), QString::number(m_pair.partner));

    // An empty remark stays empty.
    m_dialog->cmdBemerkungAendern->click();
    m_dialog->txtBemerkung->clear();
    m_dialog->cmdSpeichern->click();
    QCOMPARE(db.value(QStringLiteral("SELECT Bemerkung FROM Dauerbuchung WHERE ID = ?"), {m_pair.order}), QVariant(QStringLiteral("")));
    QVERIFY(m_ledger->messages().shown.isEmpty());
}

// A click on the other mode button during a change is ignored, although that button stays enabled;
// only the button of the running mode is disabled. Abbruch between the two halves brings the
// dialog back to idle, so that the second mode can be entered.
void tst_frmdbbearbeiten::modesExcludeEachOther()
{
    m_dialog->cmdBemerkungAendern->click();
    m_dialog->cmdLetzteAendern->click();
    QVERIFY(m_dialog->cboLetzte->isHidden());
    QVERIFY(m_dialog->cmdLetzteAendern->isEnabled());
    m_dialog->cmdAbbruch->click();
    m_dialog->cmdLetzteAendern->click();
    m_dialog->cmdBemerkungAendern->click();
    QVERIFY(m_dialog->txtBemerkung->isHidden());
    QVERIFY(!m_dialog->cboLetzte->isHidden());
    QVERIFY(m_dialog->cmdBemerkungAendern->isEnabled());
    QVERIFY(!m_dialog->cmdLetzteAendern->isEnabled());
}

void tst_frmdbbearbeiten::abbruchReturnsToIdle()
{
    select(m_pair.order);
    m_dialog->cmdBemerkungAendern->click();
    m_dialog->txtBemerkung->setText(QStringLiteral("verworfen"));
    m_dialog->cmdAbbruch->click();
    QVERIFY(m_dialog->txtBemerkung->isHidden());
    QVERIFY(m_dialog->lblBemerkung->isHidden());
    QVERIFY(m_dialog->cmdBemerkungAendern->isEnabled());
    QVERIFY(m_dialog->cmdLetzteAendern->isEnabled());
    // Saving after Abbruch must find no change to store. If the discarded text were still pending,
    // "verworfen" would reach the order here.
    m_dialog->cmdSpeichern->click();
    QCOMPARE(readStandingOrder(m_ledger->db(), m_pair.order)->remark, QStringLiteral("Omas 'Miete'"));
}

// By default Escape closes a QDialog, which would throw the typed text away without a question.
// The dialog has to be shown and active, because focus and key handling depend on it.
void tst_frmdbbearbeiten::escapeKeepsTheChangeUnderWay()
{
    select(m_pair.order);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_dialog->cmdBemerkungAendern->click();
    m_dialog->txtBemerkung->setFocus();
    // The field held the old remark when the mode began, yet the check below expects the typed
    // words alone: typing has to replace the old text, not add to it.
    QTest::keyClicks(m_dialog->txtBemerkung, QStringLiteral("halb fertig"));
    QTest::keyClick(m_dialog->txtBemerkung, Qt::Key_Escape);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_ledger->messages().shown.isEmpty());
    // The change is still under way with what was typed, and nothing is stored.
    QVERIFY(!m_dialog->txtBemerkung->isHidden());
    QCOMPARE(m_dialog->txtBemerkung->text(), QStringLiteral("halb fertig"));
    QCOMPARE(readStandingOrder(m_ledger->db(), m_pair.order)->remark, QStringLiteral("Omas 'Miete'"));
}

// The list starts one interval after the first booking and covers five years. Monthly from
// 01.01.1997 gives 60 dates, 01.02.1997 to 01.01.2002; yearly from 15.05.1997 gives 5, beginning
// with 15.05.1998. Other tests may pick only dates inside these ranges.
void tst_frmdbbearbeiten::lastDatesOfferedAsAtSetUp()
{
    select(m_pair.order);
    m_dialog->cmdLetzteAendern->click();
    QVERIFY(!m_dialog->lblAenderung->isHidden());
    QCOMPARE(m_dialog->cboLetzte->count(), 60);
    QCOMPARE(m_dialog->cboLetzte->currentText(), QStringLiteral("01.02.1997"));
    QCOMPARE(m_dialog->cboLetzte->itemText(59), QStringLiteral("01.01.2002"));
    m_dialog->cmdAbbruch->click();
    select(m_single.order);
    m_dialog->cmdLetzteAendern->click();
    QCOMPARE(m_dialog->cboLetzte->count(), 5);
    QCOMPARE(m_dialog->cboLetzte->itemText(0), QStringLiteral("15.05.1998"));
}

void tst_frmdbbearbeiten::shortening_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("OK") << Answer::Ok;
    QTest::newRow("Abbrechen") << Answer::Cancel;
}

void tst_frmdbbearbeiten::shortening()
{
    QFETCH(Answer, answer);
    Database& db = m_ledger->db();
    select(m_pair.order);
    m_dialog->cmdLetzteAendern->click();
    chooseLast(QStringLiteral("01.06.1997"));
    // Queued before the click, because the question is asked and answered while the click is being
    // handled; by the next statement the save is over.
    m_ledger->messages().script({answer});
    m_dialog->cmdSpeichern->click();
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    const Message& question = m_ledger->messages().shown.first();
    QCOMPARE(question.lines, (QStringList{"Alle Buchungen nach dem von Ihnen eingegebenen Datum", "werden gelöscht."}));
    QCOMPARE(question.icon, MessageIcon::Exclamation);
    QCOMPARE(question.buttons, MessageButtons::OkCancel);
    const bool ok = answer == Answer::Ok;
    // Shortened to 01.06.1997, the bookings of January to June stay, 6 of 12 on each account. The
    // chosen date itself is kept: only what lies after it is deleted.
    QCOMPARE(datesOf(db, m_pair.order).size(), ok ? 6 : 12);
    QCOMPARE(datesOf(db, m_pair.partner).size(), ok ? 6 : 12);
    QCOMPARE(datesOf(db, m_pair.partner).last(), ok ? QStringLiteral("01.06.1997") : QStringLiteral("01.12.1997"));
    QCOMPARE(datesOf(db, m_single.order).size(), 2);
    // The booking made by hand belongs to no standing order, DauerbuchungID 0, and survives
    // although its date, account and category match the deleted ones.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE DauerbuchungID = 0")).toInt(), 1);
    const QString last = ok ? QStringLiteral("01.06.1997") : QStringLiteral("01.12.1997");
    QCOMPARE(cell(m_pair.order, OrderColumn::Letzte), last);
    QCOMPARE(cell(m_pair.partner, OrderColumn::Letzte), last);
    // Either way back to idle.
    QVERIFY(m_dialog->cboLetzte->isHidden());
    QVERIFY(m_dialog->cmdLetzteAendern->isEnabled());
}

// added counts the new bookings of one account: January to March 1998 for the pair, and 1999 to
// 2001 for the yearly order.
void tst_frmdbbearbeiten::extensionForOrderWithAndWithoutPartner_data()
{
    QTest::addColumn<bool>("pair");
    QTest::addColumn<QString>("newLast");
    QTest::addColumn<int>("added");
    QTest::newRow("with partner") << true << "01.03.1998" << 3;
    QTest::newRow("without partner") << false << "15.05.2001" << 3;
}

void tst_frmdbbearbeiten::extensionForOrderWithAndWithoutPartner()
{
    QFETCH(bool, pair);
    QFETCH(QString, newLast);
    QFETCH(int, added);
    Database& db = m_ledger->db();
    const qint64 id = pair ? m_pair.order : m_single.order;
    const int before = m_ledger->countBuchungen();
    select(id);
    m_dialog->cmdLetzteAendern->click();
    chooseLast(newLast);
    m_dialog->cmdSpeichern->click();
    QVERIFY(m_ledger->messages().shown.isEmpty());
    // A pair is booked on both accounts, so 2 * 3 = 6 bookings are added and 27 becomes 33; the
    // single order adds 3 and gives 30.
    QCOMPARE(m_ledger->countBuchungen(), before + (pair ? 2 : 1) * added);
    QCOMPARE(datesOf(db, id).last(), newLast);
    QCOMPARE(cell(id, OrderColumn::Letzte), newLast);
    if (pair) {
        // mid(12) skips the twelve bookings of 1997, leaving just those written by the extension.
        // Their sum of 3 * 5000 = 15000 below shows that the partner's bookings keep its positive
        // sign.
        QCOMPARE(datesOf(db, m_pair.partner).mid(12), (QStringList{"01.01.1998", "01.02.1998", "01.03.1998"}));
        QCOMPARE(cell(m_pair.partner, OrderColumn::Letzte), newLast);
        QCOMPARE(db.value(QStringLiteral("SELECT sum(Betrag) FROM Buchung WHERE DauerbuchungID = ? AND Datum > '1997-12-31'"),
                          {m_pair.partner}).toLongLong(), 15000);
    } else {
        QCOMPARE(datesOf(db, id), (QStringList{"15.05.1997", "15.05.1998", "15.05.1999", "15.05.2000", "15.05.2001"}));
        QCOMPARE(cell(m_pair.order, OrderColumn::Letzte), QStringLiteral("01.12.1997"));
    }
}

void tst_frmdbbearbeiten::currentLastDateChangesNothing()
{
    select(m_pair.order);
    m_dialog->cmdLetzteAendern->click();
    // The date already stored neither shortens nor extends the order, so there must be no question
    // about deletion and no second booking for 01.12.1997.
    chooseLast(QStringLiteral("01.12.1997"));
    m_dialog->cmdSpeichern->click();
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(m_ledger->countBuchungen(), 27);
    QCOMPARE(cell(m_pair.order, OrderColumn::Letzte), QStringLiteral("01.12.1997"));
}

void tst_frmdbbearbeiten::extensionIntoFrozenPeriodIsRefused()
{
    // The balance booking freezes the ledger up to 31.01.1998 and is itself a booking, so the
    // count expected below is 28, not 27. An extension to March would have to start on 01.01.1998,
    // inside that period, and is refused as a whole.
    m_ledger->addBalanceBooking(m_giro, 0, d("31.01.1998"));
    select(m_pair.order);
    m_dialog->cmdLetzteAendern->click();
    chooseLast(QStringLiteral("01.03.1998"));
    m_dialog->cmdSpeichern->click();
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    // The chosen date lies after the freeze date; the first new booking does not.
    QCOMPARE(m_ledger->messages().shown.first().lines,
             (QStringList{"Die erste neue Buchung am 01.01.1998 fiele in den", "festgeschriebenen Zeitraum vor dem 31.01.1998.",
                          "Eine Verlängerung ist daher nicht möglich."}));
    QCOMPARE(m_ledger->messages().shown.first().icon, MessageIcon::None);
    QCOMPARE(m_ledger->countBuchungen(), 28);
    QCOMPARE(readStandingOrder(m_ledger->db(), m_pair.order)->last, d("01.12.1997"));
    QVERIFY(!m_dialog->cboLetzte->isHidden()); // the user may choose another date
}

void tst_frmdbbearbeiten::unknownIntervalOffersNothingAndSavesNothing()
{
    // Written directly to the table, since the grid refuses this interval, and followed by a
    // refresh so that the dialog sees it. Without a known interval no dates can be worked out: the
    // list stays empty and saving has nothing to store.
    m_ledger->db().run(QStringLiteral("UPDATE Dauerbuchung SET Zahlweise = 'w' WHERE ID = ?"), {m_single.order});
    m_dialog->dtcDauerbuchung->refresh();
    select(m_single.order);
    m_dialog->cmdLetzteAendern->click();
    QCOMPARE(m_dialog->cboLetzte->count(), 0);
    m_dialog->cmdSpeichern->click();
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(m_ledger->countBuchungen(), 27);
    QCOMPARE(readStandingOrder(m_ledger->db(), m_single.order)->last, d("15.05.1998"));
}

void tst_frmdbbearbeiten::failureLeavesNothingAndGoesToTheReport()
{
    // Lets bookings be inserted but aborts the update of a standing order. The extension would
    // write 6 bookings; that 27 remain afterwards shows that none of them outlives the failed
    // update of the order.
    m_ledger->db().run(QStringLiteral("CREATE TRIGGER Sperre BEFORE UPDATE ON Dauerbuchung BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END"));
    select(m_pair.order);
    m_dialog->cmdLetzteAendern->click();
    chooseLast(QStringLiteral("01.03.1998"));
    m_dialog->cmdSpeichern->click();
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    const Message report = m_ledger->messages().shown.first();
    QCOMPARE(report.lines.size(), 6);
    QCOMPARE(report.lines[1], QStringLiteral("cmdSpeichern_Click (frmDBBearbeiten) aufgetreten:"));
    QVERIFY2(report.lines[2].endsWith(QStringLiteral("(Datenträger voll)")), qPrintable(report.lines[2]));
    QCOMPARE(m_ledger->countBuchungen(), 27);
    QCOMPARE(readStandingOrder(m_ledger->db(), m_pair.partner)->last, d("01.12.1997"));
    QVERIFY(m_ledger->exits.isEmpty());
    // "Ja" goes on: the list is read again and the dialog is idle.
    QVERIFY(m_dialog->cmdLetzteAendern->isEnabled());
    QVERIFY(m_dialog->cboLetzte->isHidden());
}

// reported is the beginning of the third line of the report. The text :order stands for the ID of
// the selected order, which is not known yet when this table is filled.
void tst_frmdbbearbeiten::failedRequiredStepChangesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reported");
    // Another ledger deleted the selected standing order: it can no longer be read.
    QTest::newRow("order gone") << "DELETE FROM Dauerbuchung WHERE ID = :order" << "3021 - Kein aktueller Datensatz.";
    // Whether the new date shortens or extends the order cannot be decided: its bookings cannot be read.
    QTest::newRow("shorten or extend") << "ALTER TABLE Buchung RENAME COLUMN DauerbuchungID TO Serie" << "10001 - ";
}

void tst_frmdbbearbeiten::failedRequiredStepChangesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, reported);
    Database& db = m_ledger->db();
    select(m_pair.order);
    m_dialog->cmdLetzteAendern->click();
    chooseLast(QStringLiteral("01.06.1997")); // shortens the order
    // The fault strikes after the date was chosen and before it is saved, because choosing needs
    // the order to be readable. The ID is put into the text by replacement; the second statement
    // has no :order and runs unchanged.
    db.run(fault.replace(QStringLiteral(":order"), QString::number(m_pair.order)));
    // Puts the ID and last date of the orders into one text, so that a single comparison finds an
    // order changed, added or lost. It is taken after the fault, so the order deleted by the fault
    // itself is in neither text.
    const auto orders = [&db] {
        return db.value(QStringLiteral("SELECT group_concat(ID || ' ' || Letzte, ', ') FROM Dauerbuchung")).toString();
    };
    const QString ordersBefore = orders();
    const int bookingsBefore = m_ledger->countBuchungen();
    m_ledger->messages().script({Answer::Yes});
    m_dialog->cmdSpeichern->click();

    // The report alone: after "Ja" no question, no write, and no second report of a later step.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    const Message report = m_ledger->messages().shown.first();
    QCOMPARE(report.lines[1], QStringLiteral("cmdSpeichern_Click (frmDBBearbeiten) aufgetreten:"));
    QVERIFY2(report.lines[2].startsWith(reported), qPrintable(report.lines[2]));
    QCOMPARE(orders(), ordersBefore);
    QCOMPARE(m_ledger->countBuchungen(), bookingsBefore);
    // A step that fails must not leave a transaction open, or later writes would hang on its
    // outcome.
    QVERIFY(!db.inTransaction());
    QVERIFY(m_ledger->exits.isEmpty());
    // The chosen date stays, to be saved again or cancelled.
    QVERIFY(!m_dialog->cboLetzte->isHidden());
    QCOMPARE(m_dialog->cboLetzte->currentText(), QStringLiteral("01.06.1997"));
    QVERIFY(!m_dialog->cmdLetzteAendern->isEnabled());
}

void tst_frmdbbearbeiten::saveInIdleDoesNothing()
{
    // With this trigger a stray update of an order would fail and be reported. No message
    // therefore means that no order was updated, which unchanged values alone could not show.
    m_ledger->db().run(QStringLiteral("CREATE TRIGGER Sperre BEFORE UPDATE ON Dauerbuchung BEGIN SELECT RAISE(ABORT, 'x'); END"));
    m_dialog->cmdSpeichern->click();
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(m_ledger->countBuchungen(), 27);
}

void tst_frmdbbearbeiten::saveOnTheNewLineDoesNothing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("Bemerkung ändern") << "cmdBemerkungÄndern";
    QTest::newRow("Letztes Datum änd.") << "cmdLetzteÄndern";
}

// The user clicks into the grid's empty new line, then on a mode button and on "Änderung speichern".
void tst_frmdbbearbeiten::saveOnTheNewLineDoesNothing()
{
    QFETCH(QString, mode);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QTableView* grid = m_dialog->dbgDauerbuchung;
    const int newLine = m_dialog->orderList()->rowCount() - 1;
    // Real mouse events instead of click(), so that focus and current cell move as they do for a
    // user. Column 2 is Konto, a cell that can be edited on the new line.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(m_dialog->orderList()->index(newLine, 2)).center());
    QCOMPARE(grid->currentIndex().row(), newLine);
    QTest::mouseClick(m_dialog->findChild<QPushButton*>(mode), Qt::LeftButton);
    QTest::mouseClick(m_dialog->cmdSpeichern, Qt::LeftButton);
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QVERIFY(m_ledger->exits.isEmpty());
    QCOMPARE(m_ledger->countBuchungen(), 27);
    // The dialog stays idle and usable: the next standing order is changed as usual.
    QVERIFY(m_dialog->cmdBemerkungAendern->isEnabled());
    QVERIFY(m_dialog->cmdLetzteAendern->isEnabled());
    QVERIFY(m_dialog->txtBemerkung->isHidden());
    QVERIFY(m_dialog->cboLetzte->isHidden());
    QVERIFY(grid->isEnabled());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(m_dialog->orderList()->index(rowOf(m_single.order), 2)).center());
    QCOMPARE(m_dialog->txtDBID->text(), QString::number(m_single.order));
    QTest::mouseClick(m_dialog->cmdBemerkungAendern, Qt::LeftButton);
    // Selects the old remark "-" so that the typed text replaces it.
    QTest::keyClick(m_dialog->txtBemerkung, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(m_dialog->txtBemerkung, QStringLiteral("Zins"));
    QTest::mouseClick(m_dialog->cmdSpeichern, Qt::LeftButton);
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(readStandingOrder(m_ledger->db(), m_single.order)->remark, QStringLiteral("Zins"));
    // Ende closes without asking: no change is under way.
    QTest::mouseClick(m_dialog->cmdEnde, Qt::LeftButton);
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QVERIFY(!m_dialog->isVisible());
}

// In the idle row the scripted answer is not used: no question is asked and the dialog closes.
// With a change under way the answer decides, Nein keeps the dialog open and Ja closes it and
// drops the change.
void tst_frmdbbearbeiten::ende_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("idle") << "" << Answer::No << false << true;
    QTest::newRow("remark, Nein") << "cmdBemerkungÄndern" << Answer::No << true << false;
    QTest::newRow("last date, Ja") << "cmdLetzteÄndern" << Answer::Yes << true << true;
}

void tst_frmdbbearbeiten::ende()
{
    QFETCH(QString, mode);
    QFETCH(Answer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    // The dialog has to be visible first, or the last check could not tell a closed dialog from
    // one that was not opened.
    m_dialog->show();
    if (!mode.isEmpty())
        m_dialog->findChild<QPushButton*>(mode)->click();
    m_ledger->messages().script({answer});
    m_dialog->cmdEnde->click();
    QCOMPARE(m_ledger->messages().shown.size(), asked ? 1 : 0);
    if (asked) {
        const Message& question = m_ledger->messages().shown.first();
        QCOMPARE(question.lines, (QStringList{"Wollen Sie wirklich keine weiteren Änderungen vornehmen?",
                                              "Alle nicht gespeicherten Daten gehen", "verloren, wenn Sie auf 'Ja' klicken!"}));
        QCOMPARE(question.icon, MessageIcon::Exclamation);
        QCOMPARE(question.buttons, MessageButtons::YesNo);
    }
    QCOMPARE(m_dialog->isVisible(), !closed);
}

void tst_frmdbbearbeiten::gridOwnCellsAreCheckedAndStored()
{
    OrderListModel* list = m_dialog->orderList();
    Database& db = m_ledger->db();
    select(m_pair.order);
    QVERIFY(list->flags(list->index(rowOf(m_pair.order), int(OrderColumn::Betrag))) & Qt::ItemIsEditable);
    QCOMPARE(list->index(rowOf(m_pair.order), int(OrderColumn::Erste)).data(Qt::EditRole).toString(), QStringLiteral("01.01.1997"));

    // Three refused entries: no number, an unknown interval and a day that does not exist. Each
    // has to return false, show one message and leave the stored row as it was.
    QVERIFY(!list->setData(list->index(rowOf(m_pair.order), int(OrderColumn::Betrag)), QStringLiteral("zwölf")));
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Sie haben keinen korrekten Betrag eingegeben. Bitte berichtigen."));
    QVERIFY(!list->setData(list->index(rowOf(m_pair.order), int(OrderColumn::Zahlweise)), QStringLiteral("w")));
    QVERIFY(!list->setData(list->index(rowOf(m_pair.order), int(OrderColumn::Letzte)), QStringLiteral("31.02.1997")));
    QCOMPARE(m_ledger->messages().shown.size(), 3);
    QCOMPARE(orderRow(db, m_pair.order), QStringLiteral("%1 %2 -5000 1997-01-01 1997-12-01 m %3 Omas 'Miete'")
                                             .arg(m_giro).arg(m_miete).arg(m_pair.partner));

    // Rounded to whole cents: -60,555 is -6055.5 cents, stored as -6056 and shown as -60,56. The
    // halfway case goes away from zero.
    QVERIFY(list->setData(list->index(rowOf(m_pair.order), int(OrderColumn::Betrag)), QStringLiteral("-60,555")));
    QCoreApplication::processEvents(); // the list is read again once the editor is gone
    QVERIFY(list->setData(list->index(rowOf(m_pair.order), int(OrderColumn::Zahlweise)), QStringLiteral("v")));
    QCoreApplication::processEvents();
    QCOMPARE(orderRow(db, m_pair.order), QStringLiteral("%1 %2 -6056 1997-01-01 1997-12-01 v %3 Omas 'Miete'")
                                             .arg(m_giro).arg(m_miete).arg(m_pair.partner));
    QCOMPARE(cell(m_pair.order, OrderColumn::Betrag), QStringLiteral("-60,56"));
    QCOMPARE(m_dialog->txtDBID->text(), QString::number(m_pair.order));
    QCOMPARE(m_dialog->txtZahlweise->text(), QStringLiteral("v"));
    // Not carried over to the partner, no booking touched.
    QCOMPARE(readStandingOrder(db, m_pair.partner)->amount, 5000);
    QCOMPARE(readStandingOrder(db, m_pair.partner)->zahlweise, QStringLiteral("m"));
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE Betrag = -5000")).toInt(), 12);
}

// The way a user edits: the cell's editor opens on a key, Enter commits it, the list is read again.
void tst_frmdbbearbeiten::gridEditorCommitsThroughTheRules()
{
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QTableView* grid = m_dialog->dbgDauerbuchung;
    const QModelIndex amount = m_dialog->orderList()->index(rowOf(m_pair.order), int(OrderColumn::Betrag));
    grid->setFocus();
    grid->setCurrentIndex(amount);
    QTest::keyClick(grid, Qt::Key_F2);
    // The editor that F2 opens is a child of the grid and takes the focus, so it is found as the
    // focus widget. The check after it guards the pointer in case no editor was opened.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("-50,00"));
    editor->setText(QStringLiteral("-75,5"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The waiting comparison is needed because the list is read again from the event loop after
    // the editor closes. The text comes back in full form, -75,5 as -75,50, since it is formatted
    // from the stored -7550 cents.
    QTRY_COMPARE(cell(m_pair.order, OrderColumn::Betrag), QStringLiteral("-75,50"));
    QCOMPARE(readStandingOrder(m_ledger->db(), m_pair.order)->amount, -7550);
    QCOMPARE(m_dialog->txtDBID->text(), QString::number(m_pair.order));

    // A refused text: the message, and the stored value stays.
    grid->setCurrentIndex(m_dialog->orderList()->index(rowOf(m_pair.order), int(OrderColumn::Erste)));
    QTest::keyClick(grid, Qt::Key_F2);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->setText(QStringLiteral("30.02.1997"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(m_ledger->messages().lastText(), QStringLiteral("Sie haben kein korrektes Datum eingegeben. Bitte berichtigen."));
    QCOMPARE(readStandingOrder(m_ledger->db(), m_pair.order)->first, d("01.01.1997"));
    QTRY_COMPARE(cell(m_pair.order, OrderColumn::Erste), QStringLiteral("01.01.1997"));
}

// The flags keep an editor from opening, but setData() can be called without one, so it has to
// refuse on its own as well.
void tst_frmdbbearbeiten::gridAccountAndIdCellsAreReadOnly()
{
    OrderListModel* list = m_dialog->orderList();
    const int row = rowOf(m_pair.order);
    for (OrderColumn column : {OrderColumn::Konto, OrderColumn::Rubrik, OrderColumn::ID2, OrderColumn::ID1}) {
        QVERIFY(!(list->flags(list->index(row, int(column))) & Qt::ItemIsEditable));
        QVERIFY(!list->setData(list->index(row, int(column)), QStringLiteral("Sparbuch")));
    }
    QCOMPARE(readStandingOrder(m_ledger->db(), m_pair.order)->account, m_giro);
    // The account name in the grid comes from the table Konto. A write that went through to it
    // would have renamed the account for the whole ledger instead of moving this order.
    QCOMPARE(m_ledger->db().value(QStringLiteral("SELECT count(*) FROM Konto WHERE Bezeichnung = 'Girokonto'")).toInt(), 1);
}

// The last date edited in the grid would leave the bookings after it standing (and a later extension
// would write them again) or leave the order's interval: it changes only through "Letztes Datum änd.".
void tst_frmdbbearbeiten::gridLastDateChangesOnlyWithItsBookings()
{
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    Database& db = m_ledger->db();
    QTableView* grid = m_dialog->dbgDauerbuchung;
    grid->setFocus();
    grid->setCurrentIndex(m_dialog->orderList()->index(rowOf(m_pair.order), int(OrderColumn::Letzte)));
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    // An existing day that does not fit a monthly order booked on the 1st, and one that would
    // leave the bookings of July to December behind.
    QTest::keyClicks(editor, QStringLiteral("15.06.1997"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(m_ledger->messages().lastText(),
                 QStringLiteral("Das letzte Datum ändern Sie bitte mit \"Letztes Datum änd.\": dort werden die Buchungen mit geändert."));
    QCOMPARE(readStandingOrder(db, m_pair.order)->last, d("01.12.1997"));
    QTRY_COMPARE(cell(m_pair.order, OrderColumn::Letzte), QStringLiteral("01.12.1997"));

    // Extended by the button afterwards, each month is booked once on each account.
    select(m_pair.order);
    QTest::mouseClick(m_dialog->cmdLetzteAendern, Qt::LeftButton);
    chooseLast(QStringLiteral("01.03.1998"));
    QTest::mouseClick(m_dialog->cmdSpeichern, Qt::LeftButton);
    QCOMPARE(datesOf(db, m_pair.order).size(), 15);
    QCOMPARE(datesOf(db, m_pair.partner).size(), 15);
    // Counts the distinct pairs of order and date and compares them with the number of bookings of
    // standing orders. Both are 15 + 15 + 2 = 32; a month booked twice on one account would raise
    // the second number alone.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT DauerbuchungID, Datum FROM Buchung WHERE DauerbuchungID > 0)"))
                 .toInt(),
             db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE DauerbuchungID > 0")).toInt());
}

void tst_frmdbbearbeiten::gridAppendStoresANewStandingOrder()
{
    OrderListModel* list = m_dialog->orderList();
    Database& db = m_ledger->db();
    const int row = list->rowCount() - 1;
    QVERIFY(list->isNewRow(row));
    QVERIFY(list->flags(list->index(row, int(OrderColumn::Konto))) & Qt::ItemIsEditable);
    QVERIFY(!(list->flags(list->index(row, int(OrderColumn::ID2))) & Qt::ItemIsEditable));
    // Enters one cell of the new line through the model, as the grid's editor would. The row
    // number stays valid through the entries, since nothing is stored until the last required cell
    // is filled.
    const auto type = [&](OrderColumn column, const QString& text) { return list->setData(list->index(row, int(column)), text); };
    QVERIFY(!type(OrderColumn::Konto, QStringLiteral("Sparschwein")));
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Es gibt kein Konto dieses Namens."));
    QVERIFY(type(OrderColumn::Konto, QStringLiteral("Sparbuch")));
    QVERIFY(type(OrderColumn::Rubrik, QStringLiteral("Miete")));
    QVERIFY(type(OrderColumn::Erste, QStringLiteral("1.7.97")));
    QVERIFY(type(OrderColumn::Letzte, QStringLiteral("1.7.98")));
    QVERIFY(type(OrderColumn::Zahlweise, QStringLiteral("h")));
    QCOMPARE(count(db, QStringLiteral("Dauerbuchung")), 3); // not complete yet
    QCOMPARE(list->index(row, int(OrderColumn::Konto)).data().toString(), QStringLiteral("Sparbuch"));
    // The amount completes the required cells, so this entry stores the whole line. The remark was
    // not entered and is stored as "-", the partner as 0; the short dates become 1997-07-01 and
    // 1998-07-01.
    QVERIFY(type(OrderColumn::Betrag, QStringLiteral("-7,5")));
    QCoreApplication::processEvents();
    QCOMPARE(count(db, QStringLiteral("Dauerbuchung")), 4);
    const qint64 id = db.value(QStringLiteral("SELECT max(ID) FROM Dauerbuchung")).toLongLong();
    QCOMPARE(orderRow(db, id), QStringLiteral("%1 %2 -750 1997-07-01 1998-07-01 h 0 -").arg(m_spar).arg(m_miete));
    // Still 27: an order entered in the grid is stored without bookings, unlike one made by
    // setUpStandingOrder().
    QCOMPARE(m_ledger->countBuchungen(), 27);
    QCOMPARE(list->rowCount(), 5);
    QVERIFY(list->index(list->rowCount() - 1, int(OrderColumn::Konto)).data().toString().isEmpty());
    QCOMPARE(m_dialog->txtDBID->text(), QString::number(id));
}

void tst_frmdbbearbeiten::gridDeleteAsksAndUnlinksThePartner_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Ja") << Answer::Yes;
    QTest::newRow("Nein") << Answer::No;
}

// Ja removes the order and sets the link of its counterpart to 0; Nein leaves both as they are. In
// either case the 27 bookings stay, those of the deleted order included.
void tst_frmdbbearbeiten::gridDeleteAsksAndUnlinksThePartner()
{
    QFETCH(Answer, answer);
    Database& db = m_ledger->db();
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    select(m_pair.partner);
    m_dialog->dbgDauerbuchung->setFocus();
    m_ledger->messages().script({answer});
    QTest::keyClick(m_dialog->dbgDauerbuchung, Qt::Key_Delete);
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown.first().icon, MessageIcon::Question);
    QCOMPARE(m_ledger->messages().shown.first().buttons, MessageButtons::YesNo);
    const bool deleted = answer == Answer::Yes;
    QCOMPARE(orderRow(db, m_pair.partner) == QStringLiteral("none"), deleted);
    QCOMPARE(readStandingOrder(db, m_pair.order)->partner, deleted ? 0 : m_pair.partner);
    QCOMPARE(m_ledger->countBuchungen(), 27);
    QCOMPARE(m_dialog->orderList()->rowCount(), deleted ? 3 : 4);
    if (!deleted)
        return;
    // The order left alone is extended without its former partner.
    select(m_pair.order);
    QCOMPARE(cell(m_pair.order, OrderColumn::ID1), QStringLiteral("0"));
    m_dialog->cmdLetzteAendern->click();
    chooseLast(QStringLiteral("01.01.1998"));
    m_dialog->cmdSpeichern->click();
    // One booking is added, for 01.01.1998 on Girokonto. With the former partner still linked it
    // would be two; the partner's old series also keeps its 12 bookings.
    QCOMPARE(m_ledger->countBuchungen(), 28);
    QCOMPARE(datesOf(db, m_pair.partner).size(), 12);
}

void tst_frmdbbearbeiten::neuAnlegenOpensTheSetUpAndClosesAfterIt()
{
    m_dialog->show();
    QString opened;
    // Registered before the click, because a modal dialog blocks the click until it is closed. The
    // handler notes which dialog came up and closes it, so that the click can return.
    zelvin::test::onNextModal([&](QWidget* modal) {
        opened = modal->objectName();
        modal->close();
    });
    m_dialog->cmdNeuAnlegen->click();
    QCOMPARE(opened, QStringLiteral("frmDauerbuchung"));
    QVERIFY(!m_dialog->isVisible());
}

// Each row fills either button or menu and leaves the other empty; the test presses the one that
// is given. Both ways have to lead to the same dialog.
void tst_frmdbbearbeiten::mainWindowOpensBothDialogs_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Dauerbuchung einrichten") << "cmdDBeinrichten" << "" << "frmDauerbuchung";
    QTest::newRow("menu einrichten") << "" << "mnuDauerEinrichten" << "frmDauerbuchung";
    QTest::newRow("Dauerbuchung bearbeiten") << "cmdDBBearbeiten" << "" << "frmDBBearbeiten";
    QTest::newRow("menu bearbeiten") << "" << "mnuDauerBearbeiten" << "frmDBBearbeiten";
}

void tst_frmdbbearbeiten::mainWindowOpensBothDialogs()
{
    QFETCH(QString, button);
    QFETCH(QString, menu);
    QFETCH(QString, dialog);
    m_dialog.reset();
    frmZelvin window(m_ledger->context());
    window.start();
    QString opened;
    // Stays -1 unless the dialog opened contains the grid, so a missing grid cannot pass for an
    // empty one. The 4 expected below are the three orders and the new line.
    int rows = -1;
    zelvin::test::onNextModal([&](QWidget* modal) {
        opened = modal->objectName();
        if (auto* grid = modal->findChild<QTableView*>(QStringLiteral("dbgDauerbuchung")))
            rows = grid->model()->rowCount();
        modal->close();
    });
    if (!button.isEmpty())
        window.findChild<QPushButton*>(button)->click();
    else
        window.findChild<QAction*>(menu)->trigger();
    QCOMPARE(opened, dialog);
    if (dialog == QLatin1String("frmDBBearbeiten"))
        QCOMPARE(rows, 4);
}

// A ledger that has seen a million standing orders, one of them over billions: every heading, date,
// amount and seven-digit ID shows whole; the remark takes the rest of the grid and shows its whole text
// when the mouse rests on it.
void tst_frmdbbearbeiten::columnsShowTheirTextsWhole()
{
    const QString remark = QStringLiteral("Miete für die Wohnung in der Lindenstraße 12, dritter Stock links, "
                                          "mit Garage und Kellerraum");
    m_ledger->db().run(QStringLiteral("UPDATE Dauerbuchung SET ID = 9999999, GegenbuchungID = 9999998,"
                                      " Betrag = -999999999999, Bemerkung = ? WHERE ID = ?"),
                       {remark, m_single.order});
    // A new dialog is made so that the list and the column widths are worked out from the changed
    // row. The local name d hides the date helper of the same name in this function.
    m_dialog = std::make_unique<frmDBBearbeiten>(m_ledger->context());
    frmDBBearbeiten& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTableView* grid = d.dbgDauerbuchung;
    const int row = rowOf(9999999);
    grid->setCurrentIndex(grid->model()->index(row, 0));
    QCOMPARE(grid->model()->index(row, 4).data().toString(), QStringLiteral("-9.999.999.999,99"));

    QCOMPARE(zelvin::test::cutTexts(grid, 5), QStringList());
    QCOMPARE(zelvin::test::emptyRoomRightOfColumns(grid), 0);
    QCOMPARE(zelvin::test::toolTipOf(grid, row, 5), remark);
}

// The .moc file has to be included below, because the class with Q_OBJECT is declared in this
// source file and not in a header.
ZELVIN_WIDGET_TEST_MAIN(tst_frmdbbearbeiten)
#include "tst_frmdbbearbeiten.moc"
