/*
 * Drives the main window as a user would, by clicks and keys, and checks its grid, totals, menus,
 * messages and ledger. Each test gets a new ledger with four bookings and a window on it, calls
 * start(), asks for a view and reads the result through gridRows() or the total labels. Messages
 * and program exits are recorded by the test ledger instead of shown, and scripted answers steer
 * the questions. A modal dialog blocks the call that opens it, so its handling must be registered
 * with onNextModal() beforehand. Amounts in the database are cents.
 */
#include "backups/automaticbackup.h"
#include "bookings/posting.h"
#include "core/currency.h"
#include "euro/changeover.h"
#include "core/database.h"
#include "core/widgets/datacontrol.h"
#include "mainwindow/frmzelvin.h"
#include "mainwindow/helpwindow.h"
#include "driving.h"
#include "gridcheck.h"
#include "testledger.h"
#include "testmain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QListWidget>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QAbstractTextDocumentLayout>
#include <QDialog>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::choose;

namespace {

// The grid's rows as the user reads them, cells joined by " | ".
QStringList gridRows(const frmZelvin& window)
{
    const QAbstractItemModel* model = window.DBGrid1->model();
    QStringList rows;
    // rowCount() counts the rows the model has fetched so far, so a result longer than the first
    // batch comes back cut short. The small fixture is read whole; tests with hundreds of bookings
    // look at single cells instead.
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

// Calls itself for submenus, so a nested menu becomes one entry, such as "&Einzelbuchung >
// vornehmen, bearbeiten". Separators come out as "---", which lets a comparison catch a line that
// moved as well as an entry that did.
QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            texts << QStringLiteral("---");
        else if (action->menu())
            texts << action->text() + QStringLiteral(" > ") + menuTexts(action->menu()).join(QStringLiteral(", "));
        else
            texts << action->text();
    }
    return texts;
}

} // namespace

// Qt Test runs the private slots in the order declared, each between init() and cleanup(). A slot
// whose name ends in _data fills the table for the test of the same name, which then runs once per
// row.
class tst_frmzelvin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsWithPeriodAndWarning();
    void noWarningWithoutOldUncheckedBookings();
    void controlsMenusAndAccessKeys();
    void chosenViewModeIsBold();
    void choosingANameSwitchesTheViewWithoutRunning();
    void overviewOfAllBookings();
    void overviewSortedByAccounts();
    void overviewOfACategoryWithItsSum();
    void overviewOfAnAccountWithItsBalance();
    void refusesViewWithoutChoice_data();
    void refusesViewWithoutChoice();
    void badPeriodGoesToTheErrorReport();
    void failedViewKeepsTheGridReadingTheLedger();
    void noInErrorReportClosesTheDatabaseAndEnds();
    void enterRunsTheOverview();
    void gridFocusMovesToAnzeigen();
    void tabWalksThroughEveryControl_data();
    void tabWalksThroughEveryControl();
    void keysMoveTheOverviewFromAnyControl_data();
    void keysMoveTheOverviewFromAnyControl();
    void recordButtonsArePressedFromTheKeyboard();
    void totalsShowTheWholeAmount();
    void totalsOfManyBookingsFollowTheRows();
    void gridColumnsShowTheirTextsWhole();
    void returningFromADialogResetsTheView();
    void dialogThatWroteLeavesTheViewRead_data();
    void dialogThatWroteLeavesTheViewRead();
    void bookingDialogRefreshesTheOverview_data();
    void bookingDialogRefreshesTheOverview();
    void printerSetupIsTheSystemDialog();
    void helpOpensAtTheMainTopic();
    void f1OpensTheTopicOfTheActiveWindow_data();
    void f1OpensTheTopicOfTheActiveWindow();
    void endClosesTheDatabase();
    void undoAndRedoFromTheEditMenu();
    void undoRefusedAfterASecondLedgerChangedTheBooking();
    void changeHistoryFromTheEditMenu();
    void euroChangeoverUndoneAtTheNextStart();

private:
    // Declared before the window because the window works on this ledger's context: members are
    // destroyed in reverse order, so the ledger outlives the window even without cleanup().
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<frmZelvin> m_window;
};

void tst_frmzelvin::init()
{
    m_ledger = std::make_unique<TestLedger>();
    TestLedger& l = *m_ledger;
    const int giro = l.addKonto(QStringLiteral("Girokonto"));
    const int kasse = l.addKonto(QStringLiteral("Bargeld"));
    const int miete = l.addRubrik(QStringLiteral("Miete"));
    const int gehalt = l.addRubrik(QStringLiteral("Gehalt"));
    // The bookings get the IDs 1 to 4 in this order, and the next one made in a test gets 5. The
    // dates are out of order on purpose of the sorting checks: by date, May reads 1, 3, 2. The
    // last argument marks a booking as ticked off, which keeps the warning at the start away.
    l.addBuchung(kasse, miete, -3050, QDate(1997, 5, 2), QStringLiteral("Garage"), true);
    l.addBuchung(giro, gehalt, 10000, QDate(1997, 5, 20), QStringLiteral("Bonus"), true);
    l.addBuchung(giro, miete, -123456, QDate(1997, 5, 3), QStringLiteral("Wohnung"), true);
    // Lies outside May, so it must not appear in the default period or count in its totals.
    l.addBuchung(giro, miete, -80000, QDate(1997, 4, 3), QStringLiteral("April"), true);
    m_window = std::make_unique<frmZelvin>(l.context());
}

void tst_frmzelvin::cleanup()
{
    // The window goes first, while the ledger and the database it reads still exist.
    m_window.reset();
    m_ledger.reset();
}

void tst_frmzelvin::startsWithPeriodAndWarning()
{
    m_ledger->addBuchung(1, 15, 100, QDate(1997, 2, 27)); // unchecked, before 28.02.1997
    m_window->start();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Das Mervandil"));
    QCOMPARE(m_window->txtVon->text(), QStringLiteral("01.05.1997"));
    QCOMPARE(m_window->txtBis->text(), QStringLiteral("31.05.1997"));
    // Exactly one message: the single old booking added above sets it off, while the four of the
    // fixture are ticked off and do not count.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    const Message& warning = m_ledger->messages().shown.first();
    QCOMPARE(warning.lines.size(), 6);
    QCOMPARE(warning.lines[2], QStringLiteral("'Von-Datum' und wählen Sie als 'Bis-Datum' den 28.02.1997 aus."));
    QCOMPARE(warning.icon, MessageIcon::None);
    QCOMPARE(warning.buttons, MessageButtons::Ok);
    QVERIFY(m_window->optAlleUmsaetze->isChecked());
    // Starting fills the lists and the period but does not run a query.
    QCOMPARE(m_window->DBGrid1->model()->rowCount(), 0); // empty until the user asks
    QCOMPARE(m_window->cboKonto->count(), 2);
    // The account list is filled, yet nothing is chosen; the views of one account or category
    // depend on the user choosing first.
    QCOMPARE(m_window->cboKonto->currentIndex(), -1);
}

void tst_frmzelvin::noWarningWithoutOldUncheckedBookings()
{
    m_ledger->addBuchung(1, 15, 100, QDate(1997, 2, 28)); // exactly three months old: not old
    m_window->start();
    QVERIFY2(m_ledger->messages().shown.isEmpty(), qPrintable(m_ledger->messages().lastText()));
}

void tst_frmzelvin::controlsMenusAndAccessKeys()
{
    m_window->start();
    // Each entry is an object name and a caption with its access key, parted by the first colon.
    // The captions are compared with their ampersands, so a changed access key fails as well.
    const QStringList buttons{"cmdRubrikBearbeiten:&Rubrik bearbeiten", "cmdKontoBearbeiten:&Konto bearbeiten",
                              "cmdBvornehmen:Buchung &vornehmen",       "cmdBBearbeiten:&Buchung bearbeiten",
                              "cmdDBeinrichten:Dauerbuchung &einrichten", "cmdDBBearbeiten:&Dauerbuchung bearbeiten",
                              "cmdAnzeigen:Auswahl an&zeigen",          "cmdEnde:Ende"};
    for (const QString& entry : buttons) {
        const auto* button = m_window->findChild<QPushButton*>(entry.section(u':', 0, 0));
        QVERIFY2(button, qPrintable(entry));
        QCOMPARE(button->text(), entry.section(u':', 1));
    }
    QVERIFY(m_window->cmdAnzeigen->isDefault());
    QVERIFY(m_window->cmdAnzeigen->font().bold());
    // Object names may hold umlauts where the C++ member is spelled without: optAlleUmsaetze is
    // found as "optAlleUmsätze". The names must therefore be read as UTF-8 for findChild to match.
    for (const char* name : {"txtVon", "txtBis", "optAlleUmsätze", "optRubrikUmsätze", "optKontoUmsätze", "chkKonten",
                             "cboRubrik", "cboKonto", "lblSumme", "lblSaldo", "dtcAnzeige", "DBGrid1", "Picture1", "Shape1"})
        QVERIFY2(m_window->findChild<QWidget*>(QString::fromUtf8(name)), name);
    QVERIFY(m_window->txtKontoRubrik->isHidden());
    QCOMPARE(m_window->DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(m_window->txtVon->accessibleName(), QStringLiteral("Zeitraum:  vom"));
    QCOMPARE(m_window->lblSaldo->accessibleDescription(), QStringLiteral("Saldo:"));

    // One text per top menu, the title first, then its entries joined by "; ". A new, moved or
    // renamed entry anywhere in the menu bar has to be entered in the list below too.
    QStringList menus;
    for (const QAction* top : m_window->menuBar()->actions())
        menus << top->text() + QStringLiteral(": ") + menuTexts(top->menu()).join(QStringLiteral("; "));
    QCOMPARE(menus, (QStringList{
                        QStringLiteral("Datei: &Drucken ...; &Anzeige exportieren ...; Druckerein&stellung; ---; B&eenden"),
                        QStringLiteral("Bearbeiten: &Rückgängig; &Wiederherstellen; ---; Ä&nderungsverlauf ..."),
                        QStringLiteral("Bezeichnungen: &Kontobez. bearbeiten; &Rubrikbez. bearbeiten"),
                        QStringLiteral("Buchungen: &Einzelbuchung > vornehmen, bearbeiten; &Dauerbuchung > einrichten, bearbeiten; ---; "
                                       "&Kontoauszug abgleichen ..."),
                        QStringLiteral("Service: &Wieviel Geld bleibt übrig?; &Kontostände festschreiben; &Verlauf ...; &Rubriken auswerten ...; &Budget ...; &Euro-Umstellung ...; &Zuordnungsregeln ...; ---; &Sicherungen ..."),
                        QStringLiteral("Hilfe: &Hilfe; ---; &Info"),
                    }));
}

void tst_frmzelvin::chosenViewModeIsBold()
{
    m_window->start();
    QVERIFY(m_window->optAlleUmsaetze->font().bold());
    // The bold type must move with the choice: the option clicked gains it and the one chosen
    // before loses it.
    m_window->optRubrikUmsaetze->click();
    QVERIFY(m_window->optRubrikUmsaetze->font().bold());
    QVERIFY(!m_window->optAlleUmsaetze->font().bold());
    QVERIFY(!m_window->optKontoUmsaetze->font().bold());
}

void tst_frmzelvin::choosingANameSwitchesTheViewWithoutRunning()
{
    m_window->start();
    // Choosing a name stands for choosing its view option too: first the account view, then, with
    // a category, the category view. The grid stays at 0 rows because only "Auswahl anzeigen" runs
    // the query.
    choose(m_window->cboKonto, QStringLiteral("Bargeld"));
    QVERIFY(m_window->optKontoUmsaetze->isChecked());
    QVERIFY(m_window->optKontoUmsaetze->font().bold());
    choose(m_window->cboRubrik, QStringLiteral("Miete"));
    QVERIFY(m_window->optRubrikUmsaetze->isChecked());
    QCOMPARE(m_window->DBGrid1->model()->rowCount(), 0);
    QVERIFY2(m_ledger->messages().shown.isEmpty(), qPrintable(m_ledger->messages().lastText()));
}

void tst_frmzelvin::overviewOfAllBookings()
{
    m_window->start();
    m_window->cmdAnzeigen->click();
    // Sorted by date, not by ID, and without the April booking. The last column is the ID; -123456
    // cents are shown as -1.234,56.
    QCOMPARE(gridRows(*m_window), (QStringList{
                                      QStringLiteral("02.05.1997 | Bargeld | Miete | -30,50 | Garage | 1"),
                                      QStringLiteral("03.05.1997 | Girokonto | Miete | -1.234,56 | Wohnung | 3"),
                                      QStringLiteral("20.05.1997 | Girokonto | Gehalt | 100,00 | Bonus | 2"),
                                  }));
    const QAbstractItemModel* model = m_window->DBGrid1->model();
    QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("gebuchter Betrag"));
    // The alignment is a set of flags, so the right-hand flag is tested by itself, whatever
    // vertical flag comes with it.
    QVERIFY(model->index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);

    QVERIFY(m_window->lblSaldo->text().isEmpty()); // no total in this view
}

void tst_frmzelvin::overviewSortedByAccounts()
{
    const int bargeld = m_ledger->db().value(QStringLiteral("SELECT ID FROM Konto WHERE Bezeichnung = 'Bargeld'")).toInt();
    const int miete = m_ledger->db().value(QStringLiteral("SELECT ID FROM Rubrik WHERE Bezeichnung = 'Miete'")).toInt();
    // Dated last of all in May. By date alone this booking would end the list; sorted by accounts
    // it must come second, right after the other one of "Bargeld".
    m_ledger->addBuchung(bargeld, miete, -500, QDate(1997, 5, 25), QStringLiteral("Keller"));
    m_window->start();
    m_window->chkKonten->setChecked(true);
    m_window->cmdAnzeigen->click();
    // Accounts stand in the order of their names, not of their IDs: "Girokonto" was created first
    // but comes second. Within an account the order is by date.
    QCOMPARE(gridRows(*m_window), (QStringList{
                                      QStringLiteral("02.05.1997 | Bargeld | Miete | -30,50 | Garage | 1"),
                                      QStringLiteral("25.05.1997 | Bargeld | Miete | -5,00 | Keller | 5"),
                                      QStringLiteral("03.05.1997 | Girokonto | Miete | -1.234,56 | Wohnung | 3"),
                                      QStringLiteral("20.05.1997 | Girokonto | Gehalt | 100,00 | Bonus | 2"),
                                  }));
}

void tst_frmzelvin::overviewOfACategoryWithItsSum()
{
    m_window->start();
    choose(m_window->cboRubrik, QStringLiteral("Miete"));
    m_window->cmdAnzeigen->click();
    QCOMPARE(gridRows(*m_window).size(), 2);
    // -3050 and -123456 make -126506 cents. The -80000 of April are also "Miete" but lie outside
    // the period.
    QCOMPARE(m_window->lblSumme->text(), QStringLiteral("-1.265,06"));
    QCOMPARE(m_window->lblSumme->accessibleName(), QStringLiteral("-1.265,06"));

    // A period without bookings must give a total of 0,00 and not an empty label or the sum shown
    // before.
    m_window->txtVon->setText(QStringLiteral("01.01.1997"));
    m_window->txtBis->setText(QStringLiteral("31.01.1997"));
    m_window->cmdAnzeigen->click();
    QCOMPARE(gridRows(*m_window), QStringList());
    QCOMPARE(m_window->lblSumme->text(), QStringLiteral("0,00"));
}

void tst_frmzelvin::overviewOfAnAccountWithItsBalance()
{
    m_window->start();
    choose(m_window->cboKonto, QStringLiteral("Girokonto"));
    m_window->cmdAnzeigen->click();
    QCOMPARE(gridRows(*m_window).size(), 2);
    // 10000 - 123456 = -113456 cents: the balance is that of the chosen period, so April is left
    // out here as well.
    QCOMPARE(m_window->lblSaldo->text(), QStringLiteral("-1.134,56"));
    // Back to all bookings: the last balance stays.
    m_window->optAlleUmsaetze->click();
    m_window->cmdAnzeigen->click();
    QCOMPARE(gridRows(*m_window).size(), 3);
    QCOMPARE(m_window->lblSaldo->text(), QStringLiteral("-1.134,56"));
}

void tst_frmzelvin::totalsOfManyBookingsFollowTheRows()
{
    // A total over more bookings than are summed within the click: the rows are shown at once, the
    // label is empty until the total is known, and then shows it. A total asked for anew replaces
    // the one still being summed for its label; the other label's goes on.
    Database& db = m_ledger->db();
    const int girokonto = db.value(QStringLiteral("SELECT ID FROM Konto WHERE Bezeichnung = 'Girokonto'")).toInt();
    const int bargeld = db.value(QStringLiteral("SELECT ID FROM Konto WHERE Bezeichnung = 'Bargeld'")).toInt();
    const int miete = db.value(QStringLiteral("SELECT ID FROM Rubrik WHERE Bezeichnung = 'Miete'")).toInt();
    {
        // One transaction holds all 1000 inserts, so they are written together instead of each
        // being committed by itself.
        Transaction transaction(db);
        // 500 days from 01.01.1996 reach 14.05.1997, as 1996 has 366 days. So 14 bookings per
        // account fall into May 1997, a number the short total below relies on.
        for (int day = 0; day < 500; ++day) {
            m_ledger->addBuchung(girokonto, miete, -100, QDate(1996, 1, 1).addDays(day));
            m_ledger->addBuchung(bargeld, miete, -7, QDate(1996, 1, 1).addDays(day));
        }
        transaction.commit();
    }
    // Leaves no time for summing within the click, so a long total has to be finished from the
    // event loop. Without this, a fast machine could finish it at once and the empty label could
    // not be observed.
    m_window->setTotalAtOnceMilliseconds(0);
    m_window->start();
    m_ledger->messages().shown.clear(); // the warning about the old bookings not ticked off
    m_window->txtVon->setText(QStringLiteral("01.01.1996"));
    m_window->txtBis->setText(QStringLiteral("31.05.1997"));
    choose(m_window->cboKonto, QStringLiteral("Girokonto"));
    m_window->cmdAnzeigen->click();
    // Checked directly after the click, before the event loop has run: the rows are there and the
    // total is not. QTRY_COMPARE then lets events run until the total arrives.
    QVERIFY(m_window->lblSaldo->text().isEmpty());
    QVERIFY(m_window->DBGrid1->model()->rowCount() > 0);
    // In cents: -50000 of the 500 days, -80000 of April and -113456 of May make -243456.
    QTRY_COMPARE(m_window->lblSaldo->text(), QStringLiteral("-2.434,56")); // 500 × -1,00, then April and May 1997
    QCOMPARE(m_window->lblSaldo->accessibleName(), QStringLiteral("-2.434,56"));

    // Asked anew for May 1997 alone while the long total is still being summed: the short one is
    // summed at once, and the long one, which would end later, never shows.
    m_window->cmdAnzeigen->click();
    // The total shown before is for an earlier request, so the label is emptied as soon as a new
    // one is asked for.
    QVERIFY(m_window->lblSaldo->text().isEmpty());
    m_window->txtVon->setText(QStringLiteral("01.05.1997"));
    m_window->cmdAnzeigen->click();
    // Compared without waiting, since the few bookings of May are summed within the click even
    // with the limit at 0. In cents: -1400 - 113456 = -114856.
    QCOMPARE(m_window->lblSaldo->text(), QStringLiteral("-1.148,56")); // 14 × -1,00 and the fixture of May
    // Gives the replaced long total time to finish. If it were still running, it would overwrite
    // the label now and the next comparison would fail.
    QTest::qWait(100);
    QCOMPARE(m_window->lblSaldo->text(), QStringLiteral("-1.148,56"));

    // Starts a long balance of "Bargeld" and, before it can end, a long sum of "Miete". Each
    // belongs to its own label, so both must arrive, in whichever order.
    m_window->txtVon->setText(QStringLiteral("01.01.1996"));
    choose(m_window->cboKonto, QStringLiteral("Bargeld"));
    m_window->cmdAnzeigen->click();
    m_window->optRubrikUmsaetze->click();
    choose(m_window->cboRubrik, QStringLiteral("Miete"));
    m_window->cmdAnzeigen->click();
    // In cents: 500 times -107 is -53500; with -80000 of April and -126506 of May that is -260006.
    // The balance on the next line is -3500 - 3050 = -6550.
    QTRY_COMPARE(m_window->lblSumme->text(), QStringLiteral("-2.600,06")); // 500 × -1,07, then April and May 1997
    QTRY_COMPARE(m_window->lblSaldo->text(), QStringLiteral("-65,50"));   // 500 × -0,07, then May 1997
    QTest::qWait(50);
    QCOMPARE(m_window->lblSaldo->text(), QStringLiteral("-65,50"));

    // Ended while a total is being summed: nothing is summed on a closed database.
    m_window->cmdAnzeigen->click();
    m_window->cmdEnde->click();
    // Lets the event loop run after the database is closed. A summing step still pending would now
    // fail on it and leave a message, which the check below would find.
    QTest::qWait(50);
    QVERIFY2(m_ledger->messages().shown.isEmpty(), qPrintable(m_ledger->messages().lastText()));
}

void tst_frmzelvin::refusesViewWithoutChoice_data()
{
    QTest::addColumn<bool>("category");
    QTest::addColumn<QString>("message");
    // Each row names the view to choose and the message expected: true stands for the category
    // view, false for the account view.
    QTest::newRow("category") << true << "Bitte wählen Sie noch eine Rubrik aus.";
    QTest::newRow("account") << false << "Bitte wählen Sie noch ein Konto aus.";
}

void tst_frmzelvin::refusesViewWithoutChoice()
{
    QFETCH(bool, category);
    QFETCH(QString, message);
    m_window->start();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Fills the grid first, so that a refusal which emptied it could be told from one that left it
    // alone.
    m_window->cmdAnzeigen->click();
    const QStringList before = gridRows(*m_window);
    (category ? m_window->optRubrikUmsaetze : m_window->optKontoUmsaetze)->click();
    m_window->cmdAnzeigen->click();
    QCOMPARE(m_ledger->messages().lastText(), message);
    QCOMPARE(m_ledger->messages().shown.last().icon, MessageIcon::None);
    // After the message the focus stands in the list where the choice is due, so the user can go
    // on by keys. This needs the active window waited for above.
    QCOMPARE(QApplication::focusWidget(), category ? m_window->cboRubrik : m_window->cboKonto);
    QCOMPARE(gridRows(*m_window), before);
}

void tst_frmzelvin::badPeriodGoesToTheErrorReport()
{
    m_window->start();
    m_window->cmdAnzeigen->click();
    const QStringList before = gridRows(*m_window);
    choose(m_window->cboKonto, QStringLiteral("Girokonto"));
    // There is no 31 February, so the text cannot become a date. The account view uses the period
    // twice, for the balance and for the rows.
    m_window->txtVon->setText(QStringLiteral("31.02.1997"));
    m_window->cmdAnzeigen->click();
    QStringList routines;
    // The second line of an error report names the routine it came from; collecting these lines
    // shows which routines failed and in what order.
    for (const Message& box : m_ledger->messages().shown)
        routines << box.lines.value(1);
    // Both steps report by themselves: the balance fails first, the answer is Yes, and the click
    // goes on to fail at the rows.
    QCOMPARE(routines, (QStringList{QStringLiteral("SaldoZeigen (frmZelvin) aufgetreten:"),
                                    QStringLiteral("cmdAnzeigen_Click (frmZelvin) aufgetreten:")}));
    QCOMPARE(m_ledger->messages().shown.first().lines[2], QStringLiteral("13 - Typen unverträglich"));
    // Yes went on: the program runs, the field keeps its text, grid and balance keep what they showed.
    QVERIFY(m_ledger->exits.isEmpty());
    QCOMPARE(m_window->txtVon->text(), QStringLiteral("31.02.1997"));
    QCOMPARE(gridRows(*m_window), before);
    QVERIFY(m_window->lblSaldo->text().isEmpty());

    // An empty date is an error too, but the view of all bookings makes no total. So one report is
    // added, not two, and the count goes from 2 to 3.
    m_window->txtVon->clear();
    m_window->optAlleUmsaetze->click();
    m_window->cmdAnzeigen->click();
    QCOMPARE(m_ledger->messages().shown.size(), 3);
    QVERIFY(m_ledger->db().isOpen());
}

void tst_frmzelvin::failedViewKeepsTheGridReadingTheLedger()
{
    m_window->start();
    m_window->cmdAnzeigen->click();
    const QStringList before = gridRows(*m_window);
    QCOMPARE(before.size(), 3);
    // The period holds no date: the query cannot be built, and "Ja" goes on.
    m_window->txtVon->setText(QStringLiteral("31.02.1997"));
    // Scripts the answer of the one report expected: without a total only the query for the rows
    // fails.
    m_ledger->messages().script({Answer::Yes});
    m_window->cmdAnzeigen->click();
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown.first().lines[1], QStringLiteral("cmdAnzeigen_Click (frmZelvin) aufgetreten:"));
    QCOMPARE(gridRows(*m_window), before);

    // The grid still runs what it showed: a booking made now appears in it.
    zelvin::test::onNextModal([&](QWidget* modal) {
        choose(modal->findChild<QComboBox*>(QStringLiteral("cboKonto")), QStringLiteral("Bargeld"));
        choose(modal->findChild<QComboBox*>(QStringLiteral("cboRubrik")), QStringLiteral("Gehalt"));
        modal->findChild<QRadioButton*>(QStringLiteral("optEinnahme"))->click();
        modal->findChild<QLineEdit*>(QStringLiteral("txtBetrag"))->setText(QStringLiteral("7"));
        modal->findChild<QLineEdit*>(QStringLiteral("txtDatum"))->setText(QStringLiteral("10.05.1997"));
        modal->findChild<QPushButton*>(QStringLiteral("cmdBuchen"))->click();
        modal->findChild<QPushButton*>(QStringLiteral("cmdEnde"))->click(); // the recording service answers Ja
    });
    m_window->cmdBvornehmen->click();
    QCOMPARE(m_ledger->countBuchungen(), 5);
    // The three rows of May and the new one. The "Von" field still holds 31.02.1997, so the grid
    // is read again with the last query that worked and not with what the fields say now.
    QCOMPARE(gridRows(*m_window).size(), 4);
    // A booking made without a remark is shown with "-".
    QVERIFY(gridRows(*m_window).contains(QStringLiteral("10.05.1997 | Bargeld | Gehalt | 7,00 | - | 5")));
}

void tst_frmzelvin::noInErrorReportClosesTheDatabaseAndEnds()
{
    m_window->start();
    m_window->txtBis->setText(QStringLiteral("gestern"));
    // "Nein" in the error report means ending the program. The exit is only recorded by the test
    // ledger, so the checks below still run.
    m_ledger->messages().script({Answer::No});
    m_window->cmdAnzeigen->click();
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Das Programm wird nun beendet!"));
    // The error report ends with exit code 1 and closes the database before that. An end by "Ende"
    // records no exit code, see endClosesTheDatabase().
    QCOMPARE(m_ledger->exits, QList<int>{1});
    QVERIFY(!m_ledger->db().isOpen());
}

void tst_frmzelvin::enterRunsTheOverview()
{
    m_window->start();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->txtBis->setFocus();
    // Return in a date field reaches the window's default button, "Auswahl anzeigen". The result
    // is waited for, since the button's click need not be done when keyClick returns.
    QTest::keyClick(m_window->txtBis, Qt::Key_Return);
    QTRY_COMPARE(gridRows(*m_window).size(), 3);
}

void tst_frmzelvin::gridFocusMovesToAnzeigen()
{
    m_window->start();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->cmdAnzeigen->click();
    // The click goes to the viewport because that is the widget of an item view which receives the
    // mouse. The focus must not stay in the grid but land on the button.
    QTest::mouseClick(m_window->DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(QApplication::focusWidget(), m_window->cmdAnzeigen);
}

void tst_frmzelvin::tabWalksThroughEveryControl_data()
{
    QTest::addColumn<QString>("mode"); // the view option chosen
    QTest::addColumn<QStringList>("expected");
    // The three view options are one stop, at the chosen one, in its own place; the grid is for
    // looking only and no stop, the record buttons of its data control come last.
    const auto order = [](const QString& stop) {
        // All 20 names in tab order, with the three view options at their own places; removing the
        // two not chosen leaves 18 stops.
        QStringList names{"txtVon", "txtBis", "optAlleUmsätze", "chkKonten", "optRubrikUmsätze", "optKontoUmsätze",
                          "cboRubrik", "cboKonto", "cmdRubrikBearbeiten", "cmdKontoBearbeiten", "cmdBvornehmen",
                          "cmdBBearbeiten", "cmdDBeinrichten", "cmdDBBearbeiten", "cmdAnzeigen", "cmdEnde",
                          "cmdErster", "cmdVoriger", "cmdNaechster", "cmdLetzter"};
        names.removeIf([&](const QString& name) { return name.startsWith(QLatin1String("opt")) && name != stop; });
        return names;
    };
    for (const QString mode : {"optAlleUmsätze", "optRubrikUmsätze", "optKontoUmsätze"})
        QTest::newRow(qPrintable(mode)) << mode << order(mode);
}

void tst_frmzelvin::tabWalksThroughEveryControl()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, expected);
    m_window->start();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->cmdAnzeigen->click();
    // The option is chosen after the view has run, so the walk happens with rows in the grid. Each
    // data row moves the stop of the view options to another place in the order.
    m_window->findChild<QRadioButton*>(mode)->click();
    ZELVIN_COMPARE_TAB_ORDER(m_window->txtVon, expected);
}

namespace {

// 200 more bookings in May than the fixture holds, on the 10th: a result of many screens.
void addManyBookings(TestLedger& ledger)
{
    // Counts from 1 to 200 in SQL, with i used as the amount in cents and in the remark. The 10th
    // lies between the fixture's bookings, so "Garage" stays the first row of May and "Bonus" the
    // last. With 'ja' the bookings are ticked off.
    ledger.db().run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                   "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, gecheckt) "
                                   "SELECT (SELECT min(ID) FROM Konto), 15, i, '1997-05-10', 'Nr. ' || i, 'ja' FROM n"));
}

} // namespace

void tst_frmzelvin::keysMoveTheOverviewFromAnyControl_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("moves");
    // "moves" tells whether the paging keys pressed in this control scroll the grid. A text field
    // and a list need these keys themselves, so there the grid must stay where it is.
    QTest::newRow("Auswahl anzeigen") << "cmdAnzeigen" << true;
    QTest::newRow("a view option") << "optAlleUmsätze" << true;
    QTest::newRow("sortiert nach Konten") << "chkKonten" << true;
    QTest::newRow("Ende") << "cmdEnde" << true;
    QTest::newRow("a record button") << "cmdNaechster" << true;
    QTest::newRow("a date field keeps its keys") << "txtVon" << false;
    QTest::newRow("a list keeps its keys") << "cboKonto" << false;
}

void tst_frmzelvin::keysMoveTheOverviewFromAnyControl()
{
    QFETCH(QString, focus);
    QFETCH(bool, moves);
    // Added before the view is run, so the result has 3 + 200 rows.
    addManyBookings(*m_ledger);
    m_window->start();
    frmZelvin& w = *m_window;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(w.txtBis, Qt::Key_Return); // Enter runs the overview
    QTRY_VERIFY(w.DBGrid1->model()->rowCount() > 0);
    auto* control = w.findChild<QWidget*>(focus);
    QVERIFY2(control, qPrintable(focus));
    control->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), control);
    // Column 4 is the remark. It identifies the booking itself, where a row number would only tell
    // the position.
    const auto currentRemark = [&w] {
        const QModelIndex at = w.DBGrid1->currentIndex();
        return at.isValid() ? at.sibling(at.row(), 4).data().toString() : QString();
    };
    // True only if the whole current cell lies within the visible part of the grid; a cell cut off
    // at the edge does not count.
    const auto inView = [&w] {
        const QRect cell = w.DBGrid1->visualRect(w.DBGrid1->currentIndex());
        return w.DBGrid1->viewport()->rect().contains(cell);
    };

    QTest::keyClick(control, Qt::Key_PageDown);
    QTest::keyClick(control, Qt::Key_PageDown);
    // For controls that keep their keys, no row has become current, the grid still begins at row 0
    // and the focus has not moved.
    if (!moves) {
        QVERIFY(!w.DBGrid1->currentIndex().isValid());
        QCOMPARE(w.DBGrid1->rowAt(0), 0);
        QCOMPARE(QApplication::focusWidget(), control);
        return;
    }
    // A page is the rows the grid shows: two pages down stand well past the first screen.
    const int page = w.DBGrid1->rowAt(w.DBGrid1->viewport()->height() - 1) - w.DBGrid1->rowAt(0);
    QVERIFY2(w.DBGrid1->currentIndex().row() >= page, qPrintable(QString::number(w.DBGrid1->currentIndex().row())));
    QVERIFY(inView());
    QTest::keyClick(control, Qt::Key_PageUp);
    // Only an upper bound: the key must have gone back from two pages down, without fixing the
    // exact row.
    QVERIFY(w.DBGrid1->currentIndex().row() < 2 * page);
    // Must reach the last of all 203 rows. The grid fetches long results in parts, so stopping at
    // the last row fetched so far would end on one of the bookings of the 10th.
    QTest::keyClick(control, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(currentRemark(), QStringLiteral("Bonus")); // the last booking of May, on the 20th
    QVERIFY(inView());
    QTest::keyClick(control, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(w.DBGrid1->currentIndex().row(), 0);
    QCOMPARE(currentRemark(), QStringLiteral("Garage"));
    QVERIFY(inView());
    QCOMPARE(QApplication::focusWidget(), control); // the focus stays where it was
}

void tst_frmzelvin::recordButtonsArePressedFromTheKeyboard()
{
    addManyBookings(*m_ledger);
    m_window->start();
    frmZelvin& w = *m_window;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.cmdAnzeigen->click();
    // After "Ende" Tab reaches the record buttons; Space presses the one with the focus.
    w.cmdEnde->setFocus(Qt::TabFocusReason);
    // Three Tabs from "Ende" pass cmdErster and cmdVoriger and stop at cmdNaechster.
    QTest::keyClick(w.cmdEnde, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(zelvin::test::focusedControlName(), QStringLiteral("cmdNaechster"));
    // With no current row, the first Space leads to row 0 and the second to row 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(w.DBGrid1->currentIndex().row(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(zelvin::test::focusedControlName(), QStringLiteral("cmdLetzter"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // "Bonus" is the last booking of the whole result, behind the 200 added ones.
    QCOMPARE(w.DBGrid1->currentIndex().sibling(w.DBGrid1->currentIndex().row(), 4).data().toString(), QStringLiteral("Bonus"));
}

void tst_frmzelvin::totalsShowTheWholeAmount()
{
    const int kasse = m_ledger->db().value(QStringLiteral("SELECT ID FROM Konto WHERE Bezeichnung = 'Bargeld'")).toInt();
    m_ledger->addBuchung(kasse, 15, -999999999900, QDate(1997, 5, 10));
    m_ledger->addBuchung(kasse, 15, -999999999900, QDate(1997, 5, 11));
    m_window->start();
    choose(m_window->cboKonto, QStringLiteral("Bargeld"));
    m_window->cmdAnzeigen->click();
    QCOMPARE(m_window->lblSaldo->text(), QStringLiteral("-20.000.000.028,50"));
    // Every character fits into the label's place, sign included.
    QVERIFY(m_window->lblSaldo->fontMetrics().horizontalAdvance(m_window->lblSaldo->text())
            <= m_window->lblSaldo->contentsRect().width());
    // A short amount is shown in the full type again.
    choose(m_window->cboKonto, QStringLiteral("Girokonto"));
    // Making a long amount fit may reduce the label's type, and that must not stay. The other
    // label has shown nothing in this test, so its font serves as the measure.
    m_window->cmdAnzeigen->click();
    QCOMPARE(m_window->lblSaldo->font().pointSizeF(), m_window->lblSumme->font().pointSizeF());
}

// A ledger that has seen a million bookings, with a frozen month: every heading, date, amount and
// seven-digit ID shows whole, and so does the remark of a balance booking; the remark takes the rest of
// the grid and shows its whole text when the mouse rests on it.
void tst_frmzelvin::gridColumnsShowTheirTextsWhole()
{
    // The IDs are given explicitly to get seven digits without inserting millions of rows. Both
    // bookings are dated 30.04.1997, so the period below has to begin in April.
    const auto insert = QStringLiteral("INSERT INTO Buchung (ID, KontoID, RubrikID, Betrag, Datum, Bemerkung, gecheckt)"
                                       " VALUES (?, ?, 15, ?, '1997-04-30', 'automatisch gebildeter Saldo', 'ja')");
    const int giro = m_ledger->db().value(QStringLiteral("SELECT ID FROM Konto WHERE Bezeichnung = 'Girokonto'")).toInt();
    m_ledger->db().insert(insert, {9999998, giro, -999999999999LL});
    m_ledger->db().insert(insert, {9999999, giro, 999999999999LL});
    m_window->start();
    // Column widths and cut texts depend on the window being laid out, so it is shown and exposed
    // before anything is measured.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->txtVon->setText(QStringLiteral("01.04.1997"));
    m_window->cmdAnzeigen->click();
    QTableView* grid = m_window->DBGrid1;
    // Row 0 is the April booking of the 3rd; the two of the 30th follow, the one with the smaller
    // ID first.
    QCOMPARE(grid->model()->index(1, 3).data().toString(), QStringLiteral("-9.999.999.999,99"));
    grid->selectRow(0); // headings are shown bold beside a selected row

    QCOMPARE(zelvin::test::cutTexts(grid), QStringList()); // the remarks on screen too
    // No empty strip may remain on the right: the remark column takes up the room the others
    // leave.
    QCOMPARE(zelvin::test::emptyRoomRightOfColumns(grid), 0);
    QCOMPARE(zelvin::test::toolTipOf(grid, 1, 4), QStringLiteral("automatisch gebildeter Saldo"));
    QCOMPARE(zelvin::test::toolTipOf(grid, 0, 4), QStringLiteral("April"));
}

void tst_frmzelvin::returningFromADialogResetsTheView()
{
    m_window->start();
    m_window->cmdAnzeigen->click();
    choose(m_window->cboKonto, QStringLiteral("Girokonto"));
    // Written to the ledger behind the window, whose list was filled at the start. It can only
    // show up once the window fills its lists again on returning from a dialog.
    m_ledger->addKonto(QStringLiteral("Ausland"));

    QString caption, release, button;
    bool isDefault = false;
    // Texts are copied out while the dialog is open. The comparisons come after trigger() has
    // returned, as a failed QVERIFY inside the lambda would leave only the lambda, perhaps with
    // the dialog still open.
    zelvin::test::onNextModal([&](QWidget* modal) {
        caption = modal->windowTitle();
        release = modal->findChild<QLabel*>(QStringLiteral("lblRelease"))->text();
        auto* ende = modal->findChild<QPushButton*>(QStringLiteral("cmdEnde"));
        button = ende->text();
        isDefault = ende->isDefault();
        ende->click();
    });
    m_window->mnuInfo->trigger();

    QCOMPARE(caption, QStringLiteral("Info"));
    QCOMPARE(release, QStringLiteral("Release 1.2.5"));
    QCOMPARE(button, QStringLiteral("Na und?"));
    QVERIFY(isDefault);
    QVERIFY(m_window->optAlleUmsaetze->isChecked());
    // Returning empties the account choice and goes back to the view of all bookings, while the
    // grid keeps the rows it had.
    QCOMPARE(m_window->cboKonto->currentIndex(), -1);
    QCOMPARE(m_window->cboKonto->count(), 3);
    // The list is sorted by name, so the account added last comes first.
    QCOMPARE(m_window->cboKonto->itemText(0), QStringLiteral("Ausland"));
    QCOMPARE(gridRows(*m_window).size(), 3); // the grid keeps the last result
}

void tst_frmzelvin::dialogThatWroteLeavesTheViewRead_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("current"); // the remark of the current booking afterwards
    QTest::addColumn<QString>("saldo");
    // A renamed account must appear under its new name in rows already shown: the booking of the
    // 2nd changes from "Bargeld" to "Kasse".
    QTest::newRow("Konto bearbeiten renames the account")
        << "Konto" << QStringList{"02.05.1997 | Kasse | Miete | -30,50 | Garage | 1", "03.05.1997 | Girokonto | Miete | -1.234,56 | Wohnung | 3",
                                  "20.05.1997 | Girokonto | Gehalt | 100,00 | Bonus | 2"}
        << "Wohnung" << "";
    // The account view starts with "Wohnung" and "Bonus", so "Bonus" is current in the second row.
    // The new booking of the 10th comes in above it, and the balance goes from -1.134,56 to
    // -1.124,56.
    QTest::newRow("Buchungen books on the account shown")
        << "Buchung" << QStringList{"03.05.1997 | Girokonto | Miete | -1.234,56 | Wohnung | 3", "10.05.1997 | Girokonto | Gehalt | 10,00 | - | 5",
                                    "20.05.1997 | Girokonto | Gehalt | 100,00 | Bonus | 2"}
        << "Bonus" << "-1.124,56";
    // Deleting "Garage" moves "Wohnung" from row 1 to row 0. It must stay current, which shows
    // that the booking is kept and not the row number.
    QTest::newRow("another ledger deletes while the Info box is open")
        << "Info" << QStringList{"03.05.1997 | Girokonto | Miete | -1.234,56 | Wohnung | 3", "20.05.1997 | Girokonto | Gehalt | 100,00 | Bonus | 2"}
        << "Wohnung" << "";
}

void tst_frmzelvin::dialogThatWroteLeavesTheViewRead()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, rows);
    QFETCH(QString, current);
    QFETCH(QString, saldo);
    m_window->start();
    frmZelvin& w = *m_window;
    if (dialog == QLatin1String("Buchung"))
        choose(w.cboKonto, QStringLiteral("Girokonto")); // the account view with its balance
    QTest::mouseClick(w.cmdAnzeigen, Qt::LeftButton);
    if (!saldo.isEmpty())
        QCOMPARE(w.lblSaldo->text(), QStringLiteral("-1.134,56"));
    // The second row becomes current through the record buttons.
    auto* next = w.dtcAnzeige->findChild<QToolButton*>(QStringLiteral("cmdNaechster"));
    // The first press makes row 0 current, the second row 1.
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(w.DBGrid1->currentIndex().row(), 1);

    // Set to a failure in advance and cleared by the handler. If no dialog opens, the handler
    // never runs and the check after it reports that instead of passing unnoticed.
    QString failure = QStringLiteral("no dialog");
    zelvin::test::onNextModal([&](QWidget* modal) {
        failure.clear();
        const auto button = [modal](const char* name) { return modal->findChild<QPushButton*>(QString::fromUtf8(name)); };
        if (dialog == QLatin1String("Konto")) {
            auto* list = modal->findChild<QListWidget*>(QStringLiteral("lstBezeichnung"));
            const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("Bargeld"), Qt::MatchExactly);
            if (found.isEmpty()) {
                failure = QStringLiteral("Bargeld is not listed");
                return;
            }
            list->setCurrentItem(found.first());
            QTest::mouseClick(button("cmdBearbeiten"), Qt::LeftButton);
            auto* name = modal->findChild<QLineEdit*>(QStringLiteral("txtBezeichnung"));
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("Kasse"));
            QTest::mouseClick(button("cmdSpeichern"), Qt::LeftButton);
            QTest::mouseClick(button("cmdBeenden"), Qt::LeftButton);
        } else if (dialog == QLatin1String("Buchung")) {
            choose(modal->findChild<QComboBox*>(QStringLiteral("cboKonto")), QStringLiteral("Girokonto"));
            choose(modal->findChild<QComboBox*>(QStringLiteral("cboRubrik")), QStringLiteral("Gehalt"));
            QTest::mouseClick(modal->findChild<QRadioButton*>(QStringLiteral("optEinnahme")), Qt::LeftButton);
            QTest::keyClicks(modal->findChild<QLineEdit*>(QStringLiteral("txtBetrag")), QStringLiteral("10"));
            auto* date = modal->findChild<QLineEdit*>(QStringLiteral("txtDatum"));
            // The field may already hold a date; selecting it all makes the typed text replace it.
            date->selectAll();
            QTest::keyClicks(date, QStringLiteral("10.5.1997"));
            QTest::keyClick(date, Qt::Key_Return);                           // Buchen
            QTest::mouseClick(button("cmdEnde"), Qt::LeftButton);            // the recording service answers Ja
        } else {
            // Works on the same database file through a connection of its own, so the window
            // learns of the deletion only by reading again when the Info box closes.
            std::unique_ptr<Database> second = Database::open(m_ledger->db().path());
            second->run(QStringLiteral("DELETE FROM Buchung WHERE Bemerkung = 'Garage'"));
            second.reset();
            QTest::mouseClick(button("cmdEnde"), Qt::LeftButton);
        }
    });
    if (dialog == QLatin1String("Konto"))
        QTest::mouseClick(w.cmdKontoBearbeiten, Qt::LeftButton);
    else if (dialog == QLatin1String("Buchung"))
        QTest::mouseClick(w.cmdBvornehmen, Qt::LeftButton);
    else
        w.mnuInfo->trigger();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // The view is read again: the same period and mode, the current booking kept, the total made again.
    QCOMPARE(gridRows(w), rows);
    const QModelIndex at = w.DBGrid1->currentIndex();
    // The current booking is recognised by its remark, since rows above it may have come or gone
    // while the dialog was open.
    QCOMPARE(at.sibling(at.row(), 4).data().toString(), current);
    if (!saldo.isEmpty())
        QCOMPARE(w.lblSaldo->text(), saldo);
    QVERIFY(w.optAlleUmsaetze->isChecked()); // activation still resets the mode
}

void tst_frmzelvin::bookingDialogRefreshesTheOverview_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("button Buchung vornehmen") << false;
    QTest::newRow("menu Buchungen, Einzelbuchung, vornehmen") << true;
}

void tst_frmzelvin::bookingDialogRefreshesTheOverview()
{
    QFETCH(bool, fromMenu);
    m_window->start();
    m_window->cmdAnzeigen->click();
    choose(m_window->cboKonto, QStringLiteral("Bargeld"));
    QString dialogName;
    zelvin::test::onNextModal([&](QWidget* modal) {
        // Names the dialog that really opened, so both ways, button and menu, are shown to lead to
        // the same one.
        dialogName = modal->objectName();
        choose(modal->findChild<QComboBox*>(QStringLiteral("cboKonto")), QStringLiteral("Bargeld"));
        choose(modal->findChild<QComboBox*>(QStringLiteral("cboRubrik")), QStringLiteral("Gehalt"));
        modal->findChild<QRadioButton*>(QStringLiteral("optEinnahme"))->click();
        modal->findChild<QLineEdit*>(QStringLiteral("txtBetrag"))->setText(QStringLiteral("1234,5"));
        modal->findChild<QLineEdit*>(QStringLiteral("txtDatum"))->setText(QStringLiteral("10.05.1997"));
        modal->findChild<QPushButton*>(QStringLiteral("cmdBuchen"))->click();
        modal->findChild<QPushButton*>(QStringLiteral("cmdEnde"))->click(); // the recording service answers Ja
    });
    (fromMenu ? m_window->mnuEinzelVornehmen->trigger() : m_window->cmdBvornehmen->click());
    QCOMPARE(dialogName, QStringLiteral("frmBuchungen"));
    // The amount typed as "1234,5" is booked as 1234,50 and shown with a thousands point. The grid
    // shows the booking without a further click on "Auswahl anzeigen".
    QVERIFY(gridRows(*m_window).contains(QStringLiteral("10.05.1997 | Bargeld | Gehalt | 1.234,50 | - | 5")));
    QVERIFY(m_window->optAlleUmsaetze->isChecked());
    QCOMPARE(m_window->cboKonto->currentIndex(), -1);
}

void tst_frmzelvin::printerSetupIsTheSystemDialog()
{
    m_window->start();
    QString caption;
    bool isPrintDialog = false;
    zelvin::test::onNextModal([&](QWidget* modal) {
        caption = modal->windowTitle();
        isPrintDialog = qobject_cast<QPrintDialog*>(modal) != nullptr;
        // Closes the dialog without accepting it, so no printer setting is taken over.
        static_cast<QDialog*>(modal)->reject();
    });
    m_window->mnuDruckereinstellung->trigger();
    QCOMPARE(caption, QStringLiteral("Druckereinstellung"));
    QVERIFY(isPrintDialog);
}

void tst_frmzelvin::helpOpensAtTheMainTopic()
{
    m_window->start();
    // Asked for before the help file is in the folder: the answer is a message naming the file and
    // the folder searched.
    m_window->mnuHilfe->trigger();
    QCOMPARE(m_ledger->messages().lastText(),
             QStringLiteral("Die Hilfedatei „zelvin.hlp“ wurde im Programmverzeichnis „%1“ nicht gefunden.").arg(m_ledger->dir()));

    // Copied under a different spelling from the "zelvin.hlp" of the message, so the file must be
    // found whatever the case of its name, even on a file system that tells them apart.
    QVERIFY(QFile::copy(QStringLiteral(ZELVIN_HELP_FILE), m_ledger->dir() + QStringLiteral("/Zelvin.HLP")));
    QTest::keyClick(m_window->txtVon, Qt::Key_F1);
    // The help is a top-level window of its own, so it is looked for by object name among all such
    // windows. The lambda returns null if none has the name.
    auto* help = QApplication::topLevelWidgets().isEmpty() ? nullptr : [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmHilfe"))
                return w;
        return static_cast<QWidget*>(nullptr);
    }();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    auto* text = help->findChild<QTextBrowser*>(QStringLiteral("txtHilfe"));
    QVERIFY(text->toPlainText().contains(QStringLiteral("Hauptfenster")));

    // Escape in the text closes the help, as its close box does.
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Escape);
    QVERIFY(!help->isVisible());
}

void tst_frmzelvin::f1OpensTheTopicOfTheActiveWindow_data()
{
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("heading");
    // The topic is stored as an int and turned back into a HelpTopic by the test. The heading is
    // the text of the help file that F1 should bring into view.
    QTest::newRow("booking") << int(HelpTopic::Booking) << "2. Buchungen";
    QTest::newRow("categories") << int(HelpTopic::Categories) << "4. Rubriken bearbeiten";
    QTest::newRow("accounts") << int(HelpTopic::Accounts) << "5. Konten bearbeiten";
    QTest::newRow("search result") << int(HelpTopic::SearchResult) << "8. Suchergebnis bearbeiten";
    QTest::newRow("surplus") << int(HelpTopic::Surplus) << "10. Wieviel Geld bleibt übrig?";
    QTest::newRow("printing") << int(HelpTopic::Printing) << "11. Drucken";
    QTest::newRow("chart of the months") << int(HelpTopic::History) << "14. Verlauf der Monate";
    QTest::newRow("statement") << int(HelpTopic::Statement) << "15. Kontoauszug abgleichen";
    QTest::newRow("categories of a period") << int(HelpTopic::CategoryFigures) << "18. Rubriken auswerten";
    QTest::newRow("budget") << int(HelpTopic::Budget) << "19. Budget";
}

void tst_frmzelvin::f1OpensTheTopicOfTheActiveWindow()
{
    QFETCH(int, topic);
    QFETCH(QString, heading);
    QVERIFY(QFile::copy(QStringLiteral(ZELVIN_HELP_FILE), m_ledger->dir() + QStringLiteral("/zelvin.hlp")));
    m_window->start();
    QDialog dialog(m_window.get());
    // The topic is set on the dialog, while F1 is pressed in a field inside it. So the key must
    // lead from the control to its window's topic, not to the main window's.
    setHelpTopic(&dialog, HelpTopic(topic));
    auto* field = new QLineEdit(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(field, Qt::Key_F1);

    QTextBrowser* text = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmHilfe"))
            text = w->findChild<QTextBrowser*>(QStringLiteral("txtHilfe"));
    QVERIFY(text && text->isVisible());
    // The topic's heading stands at the top of the view (or is in view when the file ends below it).
    const QTextCursor top = text->cursorForPosition(QPoint(4, 4));
    const QTextBlock found = text->document()->find(heading).block();
    QVERIFY2(found.isValid(), qPrintable(heading));
    const QRectF place = text->document()->documentLayout()->blockBoundingRect(found);
    // Distance in pixels from the top of the view to the heading: its place in the document less
    // the amount scrolled. At 1200 with the scroll bar at 1190 it is 10.
    const int offset = int(place.top()) - text->verticalScrollBar()->value();
    // Negative means the heading has been scrolled out above. The upper quarter is allowed as
    // tolerance: in a view 400 pixels high the offset may be 0 to 99.
    QVERIFY2(offset >= 0 && offset < text->viewport()->height() / 4,
             qPrintable(QStringLiteral("%1 at %2, top of the view: %3").arg(heading).arg(offset).arg(top.block().text())));
}

void tst_frmzelvin::endClosesTheDatabase()
{
    // More bookings than the grid fetches at first: its statement is still open when the window ends.
    m_ledger->db().run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                      "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, gecheckt) "
                                      "SELECT (SELECT min(ID) FROM Konto), 15, i, '1997-05-10', 'ja' FROM n"));
    // Turns any warning from here on into a failure, such as Qt's own about a database connection
    // removed while still in use. It must stand before the window starts.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    m_window->start();
    m_window->cmdAnzeigen->click();
    // Makes sure the case is the intended one: if all rows had been fetched, the statement would
    // be finished and closing would prove nothing.
    QVERIFY(m_window->DBGrid1->model()->canFetchMore({}));
    m_window->cmdEnde->click();
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_ledger->db().isOpen());
    // An ordinary end closes window and database and asks for no exit code.
    QVERIFY(m_ledger->exits.isEmpty());
}

// main() may stand here although further test functions follow: it needs only the class
// declaration, and those functions are defined in the same source.
ZELVIN_WIDGET_TEST_MAIN(tst_frmzelvin)

namespace {

// A booking of 12,50 on the cash box, as the booking dialog writes it.
void postBread(TestLedger& ledger)
{
    // Goes through postIfStillAllowed, so the booking is recorded as a command that can be undone.
    // The fixture's addBuchung leaves nothing to undo. If the posting fails, QVERIFY leaves only
    // this function and the calling test runs on.
    Posting bread;
    bread.amount = -1250;
    bread.account = ledger.db().value(QStringLiteral("SELECT ID FROM Konto WHERE Bezeichnung = 'Bargeld'")).toInt();
    bread.category = ledger.db().value(QStringLiteral("SELECT ID FROM Rubrik WHERE Bezeichnung = 'Miete'")).toInt();
    bread.date = QDate(1997, 5, 4);
    bread.remark = QStringLiteral("Brot");
    QVERIFY(!postIfStillAllowed(ledger.db(), bread, ledger.clock().now()));
}

} // namespace

void tst_frmzelvin::undoAndRedoFromTheEditMenu()
{
    m_window->start();
    // The four bookings of the fixture are not commands, so there is nothing to undo yet.
    QVERIFY(!m_window->mnuRueckgaengig->isEnabled());
    postBread(*m_ledger);
    // The booking was made past the window; activating it makes the Edit menu name the new
    // command.
    m_window->activate(); // as after the booking dialog
    m_window->cmdAnzeigen->click();
    QVERIFY(gridRows(*m_window).join(u'\n').contains(QStringLiteral("Brot")));
    QCOMPARE(m_window->mnuRueckgaengig->text(), QStringLiteral("&Rückgängig: Buchung -12,50 Bargeld vom 04.05.1997"));
    QCOMPARE(m_window->mnuRueckgaengig->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(m_window->mnuWiederherstellen->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
    QVERIFY(!m_window->mnuWiederherstellen->isEnabled());

    m_window->activateWindow();
    // Shortcuts are only delivered in the active window, so the keys below would have no effect
    // without this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->DBGrid1->setFocus();
    QTest::keyClick(m_window->DBGrid1, Qt::Key_Z, Qt::ControlModifier);
    // The booking itself is gone, back from 5 to 4, and the grid has been read again without a
    // click. As it was the only command, undo is disabled and redo now names it.
    QCOMPARE(m_ledger->countBuchungen(), 4);
    QVERIFY(!gridRows(*m_window).join(u'\n').contains(QStringLiteral("Brot")));
    QVERIFY(!m_window->mnuRueckgaengig->isEnabled());
    QCOMPARE(m_window->mnuWiederherstellen->text(), QStringLiteral("&Wiederherstellen: Buchung -12,50 Bargeld vom 04.05.1997"));

    QTest::keyClick(m_window->DBGrid1, Qt::Key_Y, Qt::ControlModifier);
    // Redo writes the booking again and undo offers the same command as before, so the two can
    // follow one another.
    QCOMPARE(m_ledger->countBuchungen(), 5);
    QVERIFY(gridRows(*m_window).join(u'\n').contains(QStringLiteral("Brot")));
    QCOMPARE(m_window->mnuRueckgaengig->text(), QStringLiteral("&Rückgängig: Buchung -12,50 Bargeld vom 04.05.1997"));
    QVERIFY2(m_ledger->messages().shown.isEmpty(), qPrintable(m_ledger->messages().lastText()));
}

void tst_frmzelvin::undoRefusedAfterASecondLedgerChangedTheBooking()
{
    m_window->start();
    postBread(*m_ledger);
    m_window->activate();
    const qint64 bread = m_ledger->db().value(QStringLiteral("SELECT max(ID) FROM Buchung")).toLongLong();
    {
        // Changes the booking from -1250 to -1350 cents by a connection that records no command.
        // The block closes it before undo is tried.
        const auto second = Database::open(m_ledger->path());
        second->run(QStringLiteral("UPDATE Buchung SET Betrag = -1350 WHERE ID = ?"), {bread});
    }
    // The menu still offers the command; that the booking has changed is found out only when undo
    // is carried out.
    m_window->mnuRueckgaengig->trigger();
    QCOMPARE(m_ledger->messages().lastText(),
             QStringLiteral("„Buchung -12,50 Bargeld vom 04.05.1997“ lässt sich nicht rückgängig machen: die Buchung Nr. %1 "
                            "wurde seitdem geändert. Es wurde nichts verändert.").arg(bread));
    // The amount written by the other connection must survive, and the booking must not be
    // deleted.
    QCOMPARE(m_ledger->db().value(QStringLiteral("SELECT Betrag FROM Buchung WHERE ID = ?"), {bread}).toLongLong(), -1350);
    QCOMPARE(m_ledger->countBuchungen(), 5);
}

void tst_frmzelvin::changeHistoryFromTheEditMenu()
{
    // "Änderungsverlauf ..." undoes back to a command and the overview shows the ledger as it is then.
    m_window->start();
    postBread(*m_ledger);
    m_window->activate();
    m_window->cmdAnzeigen->click();
    QVERIFY(gridRows(*m_window).join(u'\n').contains(QStringLiteral("Brot")));
    QString listed;
    zelvin::test::onNextModal([&listed](QWidget* modal) {
        auto* list = modal->findChild<QTreeWidget*>(QStringLiteral("lstVerlauf"));
        // Read before the undo, which moves the choice. It shows that the dialog opens with the
        // newest command chosen.
        listed = list->currentItem()->text(1);
        list->setFocus();
        // Tab leads from the list to the undo button, so Space presses whatever then has the
        // focus.
        QTest::keyClick(list, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // "Rückgängig bis hier"
        // The dialog stays open after undoing; closing it here lets trigger() return to the test.
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    m_window->findChild<QAction*>(QStringLiteral("mnuAenderungsverlauf"))->trigger();
    QCOMPARE(listed, QStringLiteral("Buchung -12,50 Bargeld vom 04.05.1997"));
    // Undone inside the dialog, yet the main window follows: the grid is read again and its redo
    // entry names the command.
    QCOMPARE(m_ledger->countBuchungen(), 4);
    QVERIFY(!gridRows(*m_window).join(u'\n').contains(QStringLiteral("Brot")));
    QCOMPARE(m_window->mnuWiederherstellen->text(), QStringLiteral("&Wiederherstellen: Buchung -12,50 Bargeld vom 04.05.1997"));
    QVERIFY2(m_ledger->messages().shown.isEmpty(), qPrintable(m_ledger->messages().lastText()));
}

void tst_frmzelvin::euroChangeoverUndoneAtTheNextStart()
{
    // The changeover is run directly on the ledger before the window starts, so the menu must know
    // of it from the database alone.
    QVERIFY(!changeToEuro(m_ledger->db(), QDate(2002, 1, 1), QDateTime(QDate(2002, 2, 15), QTime(12, 0))).refusal);
    m_window->start();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(m_window->mnuRueckgaengig->text(), QStringLiteral("&Rückgängig: Euro-Umstellung zum 01.01.2002"));
    // This file exists only while a restore is waiting for the next start, so its presence tells
    // whether the undo was accepted.
    const QString pending = pendingRestorePath(m_ledger->dir());

    // "Nein" leaves everything as it is.
    m_ledger->messages().script({Answer::No});
    m_window->DBGrid1->setFocus();
    QTest::keyClick(m_window->DBGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown.last().lines.last(), QStringLiteral("Das Programm wird dazu beendet. Wollen Sie fortfahren?"));
    // After "Nein" no restore may be waiting, or the next start would undo the changeover against
    // the user's answer.
    QVERIFY(!QFileInfo::exists(pending));
    QVERIFY(m_window->isVisible());

    m_ledger->messages().script({Answer::Yes});
    QTest::keyClick(m_window->DBGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_ledger->messages().shown.size(), 2);
    // With "Ja" the window does not undo the changeover itself: it leaves the restore waiting and
    // closes. The database file is exchanged later.
    QVERIFY(QFileInfo::exists(pending));
    QVERIFY(!m_window->isVisible()); // the program ends

    // Does what the next start of the program does, five minutes after the changeover: the waiting
    // restore replaces the ledger file.
    const auto swapped = restorePending(m_ledger->dir(), m_ledger->path(), QDateTime(QDate(2002, 2, 15), QTime(12, 5)));
    QVERIFY(swapped && swapped->result == generations::Result::Done);
    const auto restarted = Database::open(m_ledger->path());
    QCOMPARE(ledgerCurrency(*restarted), dmCurrency());
    // The sum is -196506, the exact cents of the fixture. The amounts come back from the saved
    // ledger; converting rounded euro amounts back could be a cent off.
    QCOMPARE(restarted->value(QStringLiteral("SELECT sum(Betrag) FROM Buchung")).toLongLong(), -3050 + 10000 - 123456 - 80000);
}

#include "tst_frmzelvin.moc"
