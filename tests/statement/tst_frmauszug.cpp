// "Kontoauszug abgleichen" as the user works it: opened from the main window's menu, the account
// chosen and the file typed or picked, read, the lists and balances looked at, a category chosen for
// a missing line, taken over.

#include "core/database.h"
#include "core/widgets/helptopics.h"
#include "mainwindow/frmzelvin.h"
#include "statement/csvcolumnstore.h"
#include "statement/frmauszug.h"
#include "statement/frmspalten.h"
#include "statement/statementlists.h"
#include "statement/takeover.h"
#include "statement/statementfile.h"
#include "driving.h"
#include "gridcheck.h"
#include "statementledger.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zelvin;
using zelvin::test::StatementLedger;
using zelvin::test::statementFixture;

namespace {

// The rows of a list as the user reads them, cells joined by " | " (the check box as [x] or [ ]).
QStringList rows(const QTableView* grid)
{
    // The cells come from the model and not from the painted view, so a row scrolled out of sight
    // or a text cut short on screen still counts as the model gives it. An empty model gives an
    // empty list, which the tests use as "nothing is shown".
    const QAbstractItemModel* model = grid->model();
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // A cell without a check box gives an invalid value for this role and gets no
            // brackets. That separates an unticked line, "[ ]", from a frozen one, whose first
            // cell is empty and whose row therefore begins with " | ".
            const QVariant check = index.data(Qt::CheckStateRole);
            QString cell = index.data().toString();
            if (check.isValid())
                cell = (check.toInt() == Qt::Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]")) + cell;
            cells << cell;
        }
        shown << cells.join(QStringLiteral(" | "));
    }
    return shown;
}

// The last message box shown; an empty one when none was.
Message lastBox(const zelvin::test::RecordingMessages& messages)
{
    // Returned by value, so the caller keeps the box even if further ones are recorded. With the
    // empty Message, a check of its lines fails as a comparison instead of reading past the end of
    // the list.
    return messages.shown.isEmpty() ? Message{} : messages.shown.constLast();
}

// Looks at the label's own palette, the colour its text is drawn with. The tests expect red for a
// difference such as -15,90 and no red for 0,00 or for the dash of an unknown balance.
bool isRed(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

// Chooses an entry of a list with the keyboard: Home, then Down until it shows.
void chooseByKeys(QComboBox* list, const QString& text)
{
    // Real key presses go through the same signals as a user's choice, which setting the index
    // from code would not prove. The check at the end leaves this helper alone when it fails: the
    // failure is recorded, but the calling test goes on with its next line.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    // The count bounds the loop, so a text that is not in the list ends in a failed comparison and
    // not in an endless run. In a list of 4 entries, 3 steps down reach the last one.
    for (int i = 0; i < list->count() && list->currentText() != text; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), text);
}

// Closes every modal dialog that comes up while it lives, and keeps their names.
class ModalWatch {
public:
    // Lets a test run code that might open a dialog nobody expects. A modal dialog runs its own
    // event loop and would hold the test until it is closed; the timer fires inside that loop and
    // closes it, and the test then looks at what was seen.
    ModalWatch()
    {
        m_timer.setInterval(10);
        // The lambda holds this object's address, so the watch must stay where it was made. No
        // context object is needed, as the connection ends with the timer, which is a member.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The visibility test skips a dialog that is still being set up or already closing, so
            // that one dialog is not noted twice.
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()); modal && modal->isVisible()) {
                seen << modal->objectName();
                // Rejecting is the same as cancelling, so the code under test goes on as if the
                // user had declined.
                modal->reject();
            }
        });
        m_timer.start();
    }
    // The object names in the order the dialogs were closed. Empty means that none came up.
    QStringList seen;

private:
    // Declared after the list, so it is destroyed first and cannot fire into a list that is
    // already gone.
    QTimer m_timer;
};

} // namespace

// Every test gets a ledger of its own from init(), but opens the dialog itself with open(). That
// leaves room to change the ledger first, for instance to freeze a period or delete a category,
// before the dialog reads it. Qt Test calls init() and cleanup() around each data row too, so rows
// do not affect each other.
class tst_frmauszug : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensFromTheBookingsMenu();
    void controlsTabOrderAndHelp();
    void readsComparesAndTakesOver();
    void choosesTheCategoryOfALine();
    void aLineWithoutCategoryCannotBeChosen();
    void frozenLineCanBeNeitherChosenNorBooked();
    void csvColumnsAreAssignedOnceForTheAccount();
    void csvColumnsDialogTabOrder();
    void aSettingsFileThatCannotBeUsedIsSaidOnceNotAtEveryRead();
    void csvColumnsOfDateAndAmountsDiffer_data();
    void csvColumnsOfDateAndAmountsDiffer();
    void takeoverByAnotherLedgerMeanwhileIsRefusedAndComparedAnew();
    void signColumnIsAssignedAndNeverReadAsIncome();
    void pendingRowsAreLeftOutAndSaid();
    void deletedCategoryIsNotProposedForAMissingLine();
    void lineOutsideThePeriodIsMarkedAndALongTextCut();
    void badFileIsRefusedAndNothingWritten();
    void engineFailureGoesToTheErrorReportAndNothingIsWritten();
    void asksForAccountAndFile();
    void fileDialogStartsInTheLastFolder();
    void endAsksOnlyWhenSomethingIsLeftToTakeOver();
    void fileOfSeveralAccountsReadsTheChosenOne();
    void statementThatDoesNotAddUpIsSaidSoFirst_data();
    void statementThatDoesNotAddUpIsSaidSoFirst();
    void statementInAnotherCurrencyIsRefused();

private:
    void open();
    void readFile(const QString& account, const QString& path);

    // The dialog is built on this ledger's context, so the ledger has to outlive it. The order of
    // the two members ensures this at destruction, and cleanup() keeps the same order between
    // tests.
    std::unique_ptr<StatementLedger> m_l;
    std::unique_ptr<frmAuszug> m_dialog;
};

void tst_frmauszug::init()
{
    m_l = std::make_unique<StatementLedger>();
}

void tst_frmauszug::cleanup()
{
    // The dialog goes first, since it works on the context of the ledger released in the next
    // line.
    m_dialog.reset();
    m_l.reset();
}

void tst_frmauszug::open()
{
    // Calling this a second time in a test replaces the dialog: the new one is built first, then
    // the old one is destroyed. References to the old dialog or its controls are invalid from then
    // on.
    m_dialog = std::make_unique<frmAuszug>(m_l->ledger.context());
    m_dialog->show();
    // Keyboard focus belongs to the active window, and many tests compare
    // QApplication::focusWidget(). Without an active dialog those checks would find no widget at
    // all.
    QApplication::setActiveWindow(m_dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

// The account chosen by typing, the file's path typed, "Einlesen" clicked.
void tst_frmauszug::readFile(const QString& account, const QString& path)
{
    // The click at the end runs the whole reading before it returns, including dialogs and message
    // boxes that come up on the way. A handler for the next modal dialog or a scripted answer must
    // therefore be in place before this is called.
    frmAuszug& d = *m_dialog;
    chooseByKeys(d.cboKonto, account);
    d.txtDatei->setFocus();
    // The field may still hold the path of an earlier read. With the old text selected, the first
    // key typed replaces it; otherwise the new path would be added to the old one.
    d.txtDatei->selectAll();
    QTest::keyClicks(d.txtDatei, path);
    QTest::mouseClick(d.cmdEinlesen, Qt::LeftButton);
}

void tst_frmauszug::opensFromTheBookingsMenu()
{
    // Starts from the real main window, so that the wiring of the menu entry is tested along with
    // the dialog it opens. The other tests build the dialog directly.
    frmZelvin window(m_l->ledger.context());
    window.start();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* bookings = window.findChild<QMenu*>(QStringLiteral("mnuBuchungen"));
    auto* entry = window.findChild<QAction*>(QStringLiteral("mnuAuszug"));
    // Both were looked up by object name and may be null; stopping here keeps the next lines from
    // using a null pointer.
    QVERIFY(bookings && entry);
    QCOMPARE(entry->text(), QStringLiteral("&Kontoauszug abgleichen ..."));
    // The entry stands at the very end of the bookings menu, so adding another one below it makes
    // this fail.
    QCOMPARE(bookings->actions().constLast(), entry);

    QString opened, title;
    QStringList accounts;
    bool modal = false;
    // Registered before the menu is used, because the dialog is modal and blocks the code that
    // opens it. What is to be compared is copied out here and checked after the dialog has closed.
    zelvin::test::onNextModal([&](QWidget* dialog) {
        opened = dialog->objectName();
        title = dialog->windowTitle();
        modal = dialog->isModal();
        const auto* list = dialog->findChild<QComboBox*>(QStringLiteral("cboKonto"));
        for (int i = 0; i < list->count(); ++i)
            accounts << list->itemText(i);
        // Ends the dialog from within, which lets the menu action return. Nothing has been read
        // yet, so "Ende" closes it without a question.
        dialog->findChild<QPushButton*>(QStringLiteral("cmdEnde"))->click();
    });
    // The menu opened and its entry chosen by mouse.
    QTest::mouseClick(window.menuBar(), Qt::LeftButton, {}, window.menuBar()->actionGeometry(bookings->menuAction()).center());
    // The menu pops up through the event loop, so its entry can be clicked once it is visible and
    // not straight after the click on the bar.
    QTRY_VERIFY(bookings->isVisible());
    QTest::mouseClick(bookings, Qt::LeftButton, {}, bookings->actionGeometry(entry).center());
    // Waits until the handler above has run and filled in the name. The values compared after it
    // were set in the same run, before the dialog was closed.
    QTRY_COMPARE(opened, QStringLiteral("frmAuszug"));
    QCOMPARE(title, QStringLiteral("Kontoauszug abgleichen"));
    QVERIFY(modal);
    // The live accounts in German order.
    QCOMPARE(accounts, (QStringList{"Girokonto", "Omas 'Sparbuch'"}));
}

void tst_frmauszug::controlsTabOrderAndHelp()
{
    // Looks at what a keyboard or screen reader user depends on: captions with their access keys,
    // labels tied to lists, names for assistive tools and the tab order before and after a
    // statement is read.
    open();
    frmAuszug& d = *m_dialog;
    QCOMPARE(helpTopicOf(&d), HelpTopic::Statement);
    // Pins the number as well as the name, so that inserting a topic further up in the enumeration
    // is noticed here.
    QCOMPARE(int(HelpTopic::Statement), 15);
    QStringList captions;
    for (QPushButton* b : {d.cmdDurchsuchen, d.cmdEinlesen, d.cmdSpalten, d.cmdRegel, d.cmdUebernehmen, d.cmdEnde}) {
        captions << b->objectName() + u':' + b->text();
        // Qt makes push buttons in a dialog auto-default unless told otherwise, and Enter would
        // then press one of them. Here Enter in the file field has a meaning of its own, so none
        // of these buttons may take it.
        QVERIFY(!b->isDefault() && !b->autoDefault());
    }
    QCOMPARE(captions, (QStringList{"cmdDurchsuchen:D&urchsuchen ...", "cmdEinlesen:Ein&lesen", "cmdSpalten:S&palten zuordnen ...",
                                    "cmdRegel:Regel anle&gen ...", "cmdÜbernehmen:&Übernehmen", "cmdEnde:&Ende"}));
    QCOMPARE(d.chkBuchen->text(), QStringLiteral("Zeile &buchen"));
    // Before a statement is read, the headings stand without a count. Afterwards the number of
    // lines follows the same text, as in "&Zugeordnet: 5 Zeilen, ...".
    QCOMPARE(d.lblZugeordnet->text(), QStringLiteral("&Zugeordnet"));
    QCOMPARE(d.lblFehlt->text(), QStringLiteral("&Fehlt im Haushaltsbuch"));
    QCOMPARE(d.lblOhneZeile->text(), QStringLiteral("Fehlt im &Auszug"));
    // The buddy is what makes the access key in the label's text work: Alt+Z moves the focus to
    // the list of matched lines.
    QCOMPARE(d.lblZugeordnet->buddy(), d.dbgZugeordnet);
    QCOMPARE(d.cboKonto->accessibleName(), QStringLiteral("Konto"));
    // The caption goes into the description because the accessible name carries the amount itself,
    // for example "-15,90" once a statement is shown.
    QCOMPARE(d.lblEndeDifferenz->accessibleDescription(), QStringLiteral("Differenz des Endsaldos:"));
    // Before a line is shown, its category and choice are not to be had.
    ZELVIN_COMPARE_TAB_ORDER(d.cboKonto, (QStringList{"cboKonto", "txtDatei", "cmdDurchsuchen", "cmdEinlesen", "cmdSpalten",
                                                      "dbgZugeordnet", "dbgFehlt", "dbgOhneZeile", "cmdÜbernehmen", "cmdEnde"}));
    readFile(QStringLiteral("Girokonto"), statementFixture(QStringLiteral("girokonto-mai.camt053.xml")));
    // The statement has a missing line, which becomes the current one, so category, check box and
    // rule button can now be reached. They come right after the list they belong to and before the
    // list of bookings without a line.
    ZELVIN_COMPARE_TAB_ORDER(d.cboKonto, (QStringList{"cboKonto", "txtDatei", "cmdDurchsuchen", "cmdEinlesen", "cmdSpalten",
                                                      "dbgZugeordnet", "dbgFehlt", "cboRubrik", "chkBuchen", "cmdRegel",
                                                      "dbgOhneZeile", "cmdÜbernehmen", "cmdEnde"}));
}

void tst_frmauszug::readsComparesAndTakesOver()
{
    // The main path from beginning to end with one statement: what is shown after reading, what is
    // asked and reported on taking over, what the ledger holds afterwards, and that a second
    // attempt changes nothing.
    open();
    frmAuszug& d = *m_dialog;
    readFile(QStringLiteral("Girokonto"), statementFixture(QStringLiteral("girokonto-mai.camt053.xml")));
    QVERIFY2(m_l->ledger.messages().shown.isEmpty(), qPrintable(m_l->ledger.messages().lastText()));

    QCOMPARE(d.lblFormat->text(), QStringLiteral("CAMT.053, Währung DEM"));
    QCOMPARE(d.lblZeitraum->text(), QStringLiteral("01.05.1997 bis 31.05.1997"));
    QCOMPARE((QStringList{d.lblAnfangAuszug->text(), d.lblAnfangBuch->text(), d.lblAnfangDifferenz->text()}),
             (QStringList{"955,00", "955,00", "0,00"}));
    // The difference is statement minus ledger: 2.579,10 - 2.595,00 = -15,90. It comes from the
    // two unmatched entries: the line of -45,90 missing in the ledger and the booking of -30,00
    // missing on the statement, since -45,90 + 30,00 = -15,90.
    QCOMPARE((QStringList{d.lblEndeAuszug->text(), d.lblEndeBuch->text(), d.lblEndeDifferenz->text()}),
             (QStringList{"2.579,10", "2.595,00", "-15,90"}));
    QVERIFY(!isRed(d.lblAnfangDifferenz));
    QVERIFY(isRed(d.lblEndeDifferenz));
    QCOMPARE(d.lblEndeDifferenz->accessibleName(), QStringLiteral("-15,90"));

    QCOMPARE(d.lblZugeordnet->text(), QStringLiteral("&Zugeordnet: 5 Zeilen, davon 1 bereits gecheckt"));
    // Two cases deserve attention. The rent is matched although the line is dated one day after
    // its booking. The two payments of -25,00 on 10.05. have the same date and amount, yet each
    // stands beside the booking whose text fits it.
    QCOMPARE(rows(d.dbgZugeordnet),
             (QStringList{"02.05.1997 | -680,00 | Hausverwaltung Müller | Miete Mai | 01.05.1997 | Miete Mai | wird gecheckt",
                          "05.05.1997 | -100,00 | Anna Beispiel | Übertrag auf das Sparbuch | 05.05.1997 | Übertrag | wird gecheckt",
                          "10.05.1997 | -25,00 | Bäckerei Kraus | Brötchen Mai | 10.05.1997 | Bäckerei Kraus | wird gecheckt",
                          "10.05.1997 | -25,00 | Zeitungsverlag | Zeitung Abo Mai 1997 | 10.05.1997 | Zeitung Abo | wird gecheckt",
                          "20.05.1997 | 2.500,00 | Arbeitgeber AG | Gehalt Mai | 20.05.1997 | Gehalt Mai | bereits gecheckt"}));
    // Nothing but the line's text (whose tooltip shows it whole) is cut.
    QCOMPARE(zelvin::test::cutTexts(d.dbgZugeordnet, MatchedLinesModel::Text), QStringList{});
    // For these two lists as well the column of free text is named as the one that may be cut; a
    // date, an amount or a status that does not fit its column fails the test.
    QCOMPARE(zelvin::test::cutTexts(d.dbgFehlt, MissingLinesModel::Text), QStringList{});
    QCOMPARE(zelvin::test::cutTexts(d.dbgOhneZeile, UnmatchedBookingsModel::Bemerkung), QStringList{});
    QCOMPARE(d.lblFehlt->text(), QStringLiteral("&Fehlt im Haushaltsbuch: 1 Zeile"));
    // Proposed from the Stadtwerke's booking in April, and chosen for booking with it.
    QCOMPARE(rows(d.dbgFehlt),
             QStringList{"[x] | 28.05.1997 | -45,90 | Stadtwerke Musterstadt | Abschlag Strom 05/97 | Nebenkosten | Vorschlag"});
    QCOMPARE(d.cboRubrik->currentText(), QStringLiteral("Nebenkosten"));
    QVERIFY(d.chkBuchen->isChecked());
    QCOMPARE(d.lblOhneZeile->text(), QStringLiteral("Fehlt im &Auszug: 1 Buchung"));
    QCOMPARE(rows(d.dbgOhneZeile), QStringList{"15.05.1997 | -30,00 | Auto | Tanken"});
    // Nothing is written before "Übernehmen".
    QCOMPARE(m_l->unticked(m_l->giro).size(), 5);

    // The question, the writing and the report all happen within this click, so both boxes are
    // recorded by the time it returns.
    QTest::mouseClick(d.cmdUebernehmen, Qt::LeftButton); // the recording service answers "Ja"
    // A reference to the recorder's list, not a copy, so it also shows the boxes that are added
    // later in this test.
    const auto& shown = m_l->ledger.messages().shown;
    QCOMPARE(shown.size(), 2);
    // The transfer's counter-booking on the savings book is ticked with it, and the user is told so.
    QCOMPARE(shown[0].lines, (QStringList{"4 Buchungen werden als gecheckt markiert,",
                                          "dazu die Gegenbuchung von 1 Umbuchung auf dem anderen Konto,",
                                          "1 Zeile wird neu gebucht und gecheckt.", "Wollen Sie den Kontoauszug so übernehmen?"}));
    QCOMPARE(shown[0].icon, MessageIcon::Question);
    QCOMPARE(shown[0].buttons, MessageButtons::YesNo);
    QCOMPARE(shown[1].lines, (QStringList{"Kontoauszug wurde übernommen:", "4 Buchungen und 1 Gegenbuchung gecheckt, 1 Zeile neu gebucht."}));
    // The transfer of 05.05. has its other half on the savings book. Ticking the current account's
    // half ticked that one too, and nothing else there was left open.
    QCOMPARE(m_l->unticked(m_l->spar), QStringList{});
    QCOMPARE(shown[1].icon, MessageIcon::Information);

    // The amount is in hundredths, so -3000 is the -30,00 for fuel. It has no line on the
    // statement and must stay unticked.
    QCOMPARE(m_l->unticked(m_l->giro), QStringList{"1997-05-15 -3000 Tanken"});
    // The lists show the ledger as it is now: every line matches a ticked booking.
    QCOMPARE(d.lblZugeordnet->text(), QStringLiteral("&Zugeordnet: 6 Zeilen, davon 6 bereits gecheckt"));
    QVERIFY(rows(d.dbgFehlt).isEmpty());
    // The ledger now contains the -45,90 as well: 2.595,00 - 45,90 = 2.549,10, and 2.579,10 -
    // 2.549,10 = 30,00. What remains is the fuel booking the bank has not listed.
    QCOMPARE(d.lblEndeDifferenz->text(), QStringLiteral("30,00"));

    // Once more: nothing left to take over, nothing written.
    const QStringList before = m_l->bookings();
    // All six matched bookings are ticked and no line is missing, so a message takes the place of
    // the question.
    QTest::mouseClick(d.cmdUebernehmen, Qt::LeftButton);
    QCOMPARE(lastBox(m_l->ledger.messages()).lines.value(0),
             QStringLiteral("Es gibt nichts zu übernehmen: Keine zugeordnete Buchung ist noch zu checken,"));
    QCOMPARE(m_l->bookings(), before);
}

void tst_frmauszug::choosesTheCategoryOfALine()
{
    // Uses a statement whose missing lines have no proposal, and follows one line through every
    // way of choosing it: by its category, by the check box in the list and by "Zeile buchen".
    // List and check box must agree after each step.
    open();
    frmAuszug& d = *m_dialog;
    readFile(QStringLiteral("Omas 'Sparbuch'"), statementFixture(QStringLiteral("sparbuch-mai.mt940.sta")));
    QCOMPARE(d.lblFormat->text(), QStringLiteral("MT940, Währung DEM"));
    // No category is proposed for these three, so they start unticked. The first two have no name
    // either, which leaves an empty cell between amount and text.
    QCOMPARE(rows(d.dbgFehlt),
             (QStringList{"[ ] | 29.04.1997 | 5,00 |  | Zinsgutschrift April |  | ", "[ ] | 30.04.1997 | 2,50 |  | Prämie Sparvertrag |  | ",
                          "[ ] | 20.05.1997 | -3,00 | Sparkasse Musterstadt | Kontoführung Mai |  | "}));
    // The second line clicked, its category chosen by keyboard: the line is chosen for booking.
    QTest::mouseClick(d.dbgFehlt->viewport(), Qt::LeftButton, {},
                      d.dbgFehlt->visualRect(d.dbgFehlt->model()->index(1, 3)).center());
    QCOMPARE(d.dbgFehlt->currentIndex().row(), 1);
    QVERIFY(!d.chkBuchen->isChecked());
    // Choosing a category also ticks the line, so the user does not have to do both.
    chooseByKeys(d.cboRubrik, QStringLiteral("Zeitung"));
    QCOMPARE(d.cboRubrik->currentText(), QStringLiteral("Zeitung"));
    QVERIFY(d.chkBuchen->isChecked());
    QCOMPARE(rows(d.dbgFehlt).value(1), QStringLiteral("[x] | 30.04.1997 | 2,50 |  | Prämie Sparvertrag | Zeitung | "));
    // Unticked again with the check box in the list, by Space on the line's first cell.
    d.dbgFehlt->setFocus();
    d.dbgFehlt->setCurrentIndex(d.dbgFehlt->model()->index(1, 0));
    QTest::keyClick(d.dbgFehlt, Qt::Key_Space);
    // The check box below the list follows the one inside it. The category stays with the line,
    // which is why it can be ticked again afterwards without being asked for one.
    QVERIFY(!d.chkBuchen->isChecked());
    // And chosen again with "Zeile buchen".
    QTest::mouseClick(d.chkBuchen, Qt::LeftButton);
    QCOMPARE(rows(d.dbgFehlt).value(1).left(3), QStringLiteral("[x]"));

    QTest::mouseClick(d.cmdUebernehmen, Qt::LeftButton);
    // One of each: every verb agrees with its number.
    const auto& shown = m_l->ledger.messages().shown;
    // The question is the last box but one, followed by the report. An index outside the list
    // would give an empty Message here, not a crash.
    QCOMPARE(shown.value(shown.size() - 2).lines,
             (QStringList{"1 Buchung wird als gecheckt markiert,", "dazu die Gegenbuchung von 1 Umbuchung auf dem anderen Konto,",
                          "1 Zeile wird neu gebucht und gecheckt.", "Wollen Sie den Kontoauszug so übernehmen?"}));
    QCOMPARE(lastBox(m_l->ledger.messages()).lines.value(1), QStringLiteral("1 Buchung und 1 Gegenbuchung gecheckt, 1 Zeile neu gebucht."));
    // The first field of the row is dropped and not compared. The line's 2,50 is stored as 250,
    // under its own date of 30.04., in the category chosen above and already ticked ("ja").
    QCOMPARE(m_l->bookings().constLast().section(u' ', 1),
             QStringLiteral("%1 %2 250 1997-04-30 Prämie Sparvertrag ja 0").arg(m_l->spar).arg(m_l->zeitung));
}

void tst_frmauszug::aLineWithoutCategoryCannotBeChosen()
{
    // The counterpart of the test before: ticking without a category is refused, the line stays as
    // it was, and the focus goes to the control that is missing its entry.
    open();
    frmAuszug& d = *m_dialog;
    readFile(QStringLiteral("Omas 'Sparbuch'"), statementFixture(QStringLiteral("sparbuch-mai.mt940.sta")));
    d.dbgFehlt->setCurrentIndex(d.dbgFehlt->model()->index(2, 0));
    QTest::mouseClick(d.chkBuchen, Qt::LeftButton);
    QCOMPARE(m_l->ledger.messages().lastText(), QStringLiteral("Bitte wählen Sie noch eine Rubrik aus."));
    QVERIFY(!d.chkBuchen->isChecked());
    QCOMPARE(rows(d.dbgFehlt).value(2).left(3), QStringLiteral("[ ]"));
    QCOMPARE(QApplication::focusWidget(), d.cboRubrik);
    // Nothing chosen: only the transfer is ticked off.
    QTest::mouseClick(d.cmdUebernehmen, Qt::LeftButton);
    // The refused line was not kept as chosen in any hidden way: no line is booked, while the
    // matched transfer is still ticked on both accounts.
    QCOMPARE(lastBox(m_l->ledger.messages()).lines.value(1), QStringLiteral("1 Buchung und 1 Gegenbuchung gecheckt, 0 Zeilen neu gebucht."));
}

void tst_frmauszug::frozenLineCanBeNeitherChosenNorBooked()
{
    // Added before the dialog is opened, so that it is already in force when the statement is
    // compared. It closes the time before 30.04.1997 on the savings book, while its own day stays
    // open, as the last check of this test shows.
    m_l->ledger.addBalanceBooking(m_l->spar, 0, QDate(1997, 4, 30));
    open();
    frmAuszug& d = *m_dialog;
    readFile(QStringLiteral("Omas 'Sparbuch'"), statementFixture(QStringLiteral("sparbuch-mai.mt940.sta")));
    // The row begins with an empty cell, without even "[ ]": the model offers no check state for a
    // line that cannot be booked.
    QCOMPARE(rows(d.dbgFehlt).value(0), QStringLiteral(" | 29.04.1997 | 5,00 |  | Zinsgutschrift April |  | festgeschrieben"));
    d.dbgFehlt->setCurrentIndex(d.dbgFehlt->model()->index(0, 0));
    QVERIFY(!d.cboRubrik->isEnabled());
    QVERIFY(!d.chkBuchen->isEnabled());
    // The disabled controls below the list are not enough, as Space on the cell would still tick
    // the line if the model allowed it.
    QVERIFY(!(d.dbgFehlt->model()->flags(d.dbgFehlt->model()->index(0, 0)) & Qt::ItemIsUserCheckable));
    // The ledger's balance of 28.04. is no longer known.
    QCOMPARE(d.lblAnfangBuch->text(), QStringLiteral("festgeschrieben"));
    // With no ledger balance there is nothing to subtract, so a dash stands here and not 0,00,
    // which would claim that both sides agree. It is not red either.
    QCOMPARE(d.lblAnfangDifferenz->text(), QStringLiteral("–"));
    QVERIFY(!isRed(d.lblAnfangDifferenz));
    // The line of 30.04. has the same date as the balance booking and can still be given a
    // category; the one of 29.04. cannot.
    d.dbgFehlt->setCurrentIndex(d.dbgFehlt->model()->index(1, 0));
    QVERIFY(d.cboRubrik->isEnabled());
}

void tst_frmauszug::csvColumnsAreAssignedOnceForTheAccount()
{
    // Follows one CSV file through four reads or attempts: columns asked for, columns remembered,
    // the question repeated and cancelled, and another account that has no assignment yet.
    const QString csv = statementFixture(QStringLiteral("girokonto-mai.volksbank.csv"));
    open();
    QStringList presets;
    QString hint;
    // Runs while the column dialog is open inside readFile(). Its findings are kept in variables
    // of the test and compared afterwards. A failed check in here leaves the handler and not the
    // test.
    zelvin::test::onNextModal([&](QWidget* modal) {
        auto* columns = qobject_cast<frmSpalten*>(modal);
        QVERIFY(columns);
        hint = columns->lblHinweis->text();
        // The presets are guessed from the file's headings. This bank has separate columns for
        // debit and credit, so the single amount column is left at "(keine)".
        for (QComboBox* list : {columns->cboDatum, columns->cboBetrag, columns->cboSoll, columns->cboHaben, columns->cboText, columns->cboName})
            presets << list->currentText();
        // The date taken away: OK refuses and the dialog stays; then given back.
        chooseByKeys(columns->cboDatum, QStringLiteral("(keine)"));
        // The refusal is a recorded message box and the dialog remains open, so the same handler
        // can correct the entry and press OK again.
        QTest::mouseClick(columns->cmdOK, Qt::LeftButton);
        QVERIFY(columns->isVisible());
        QTest::keyClick(columns->cboDatum, Qt::Key_Down);
        QTest::mouseClick(columns->cmdOK, Qt::LeftButton);
    });
    readFile(QStringLiteral("Girokonto"), csv);
    QCOMPARE(presets, (QStringList{"Buchungstag", "(keine)", "Soll", "Haben", "Verwendungszweck", "Empfänger/Auftraggeber"}));
    QVERIFY2(hint.contains(QStringLiteral("„girokonto-mai.volksbank.csv“")) && hint.contains(QStringLiteral("„Girokonto“")), qPrintable(hint));
    QCOMPARE(m_l->ledger.messages().lastText(), QStringLiteral("Bitte wählen Sie die Spalte mit dem Datum aus."));
    // No currency follows here, unlike "CAMT.053, Währung DEM" for the XML statement of the same
    // month.
    QCOMPARE(m_dialog->lblFormat->text(), QStringLiteral("CSV"));
    QCOMPARE(rows(m_dialog->dbgZugeordnet).size(), 5);

    // Another time: the kept assignment reads the file at once.
    m_dialog.reset();
    open();
    {
        // If the dialog did come up, the watch would close it and note its name, so the test would
        // fail and not hang. The block ends its life before the next step, where a dialog is
        // wanted and must not be closed by it.
        const ModalWatch watch;
        readFile(QStringLiteral("Girokonto"), csv);
        QVERIFY(watch.seen.isEmpty());
    }
    QCOMPARE(rows(m_dialog->dbgZugeordnet).size(), 5);

    // "Spalten zuordnen" asks again, with the kept assignment; Abbrechen reads nothing and keeps the
    // comparison shown, which can still be taken over.
    const QString period = m_dialog->lblZeitraum->text();
    const QStringList missingBefore = rows(m_dialog->dbgFehlt);
    QStringList again;
    // The handler notes the kept assignment and then cancels. Cancelling must have no effect at
    // all, which the comparisons of the lists and the period check after it.
    zelvin::test::onNextModal([&](QWidget* modal) {
        auto* columns = qobject_cast<frmSpalten*>(modal);
        again << columns->cboSoll->currentText() << columns->cboHaben->currentText();
        QTest::mouseClick(columns->cmdAbbrechen, Qt::LeftButton);
    });
    QTest::mouseClick(m_dialog->cmdSpalten, Qt::LeftButton);
    QCOMPARE(again, (QStringList{"Soll", "Haben"}));
    QCOMPARE(rows(m_dialog->dbgZugeordnet).size(), 5);
    QCOMPARE(rows(m_dialog->dbgFehlt), missingBefore);
    QCOMPARE(m_dialog->lblZeitraum->text(), period);
    QVERIFY(!period.isEmpty());
    // Shows that the comparison is still complete behind the lists, and not just left on the
    // screen.
    QTest::mouseClick(m_dialog->cmdUebernehmen, Qt::LeftButton);
    QCOMPARE(lastBox(m_l->ledger.messages()).lines.value(0), QStringLiteral("Kontoauszug wurde übernommen:"));

    // Another account is asked for its own.
    const ModalWatch watch;
    // The same file, but the assignment was kept for "Girokonto". The watch cancels the dialog
    // that comes up, so nothing is read here; the dialog's name is the proof that it was asked
    // for.
    readFile(QStringLiteral("Omas 'Sparbuch'"), csv);
    QCOMPARE(watch.seen, QStringList{"frmSpalten"});
}

void tst_frmauszug::aSettingsFileThatCannotBeUsedIsSaidOnceNotAtEveryRead()
{
    // A folder where zelvin.ini should be: no assignment of columns can be kept.
    const QString ini = QDir(m_l->ledger.dir()).filePath(QStringLiteral("zelvin.ini"));
    // A folder can be neither read nor written as a file, which makes the settings unusable
    // without depending on access rights.
    QVERIFY(QDir().mkpath(ini));
    const QString csv = statementFixture(QStringLiteral("girokonto-mai.volksbank.csv"));
    open();
    for (int read = 0; read < 3; ++read) {
        // Asked for the columns each time, since they cannot be kept.
        bool asked = false;
        // Set up anew in every round, because the columns are asked for in every round. The flag
        // is a variable of the loop's body, so each read has to prove its own question.
        zelvin::test::onNextModal([&](QWidget* modal) {
            auto* columns = qobject_cast<frmSpalten*>(modal);
            QVERIFY(columns);
            asked = true;
            QTest::mouseClick(columns->cmdOK, Qt::LeftButton);
        });
        readFile(QStringLiteral("Girokonto"), csv);
        QVERIFY(asked);
        QCOMPARE(rows(m_dialog->dbgZugeordnet).size(), 5);
    }
    // Said once in the run, not at every read.
    QCOMPARE(m_l->ledger.messages().shown.size(), 1);
    QCOMPARE(m_l->ledger.messages().shown[0].lines,
             (QStringList{QStringLiteral("Die Einstellungen in „%1“ können nicht gelesen werden: Das ist keine gewöhnliche Datei.").arg(ini),
                          QStringLiteral("Das Programm nimmt die üblichen Werte und merkt sich in diesem Lauf nichts.")}));
    // The folder is still there: the program did not put a file of its own in its place.
    QVERIFY(QFileInfo(ini).isDir());
}

void tst_frmauszug::csvColumnsOfDateAndAmountsDiffer_data()
{
    // The first column names the combo box to change by its object name, the second the entry to
    // choose in it. Both rows make two fields share one column of the file: credit with debit, and
    // debit with date.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("column");
    QTest::newRow("credit in the debit's column") << "cboHaben" << "Soll";
    QTest::newRow("debit in the date's column") << "cboSoll" << "Buchungstag";
}

void tst_frmauszug::csvColumnsDialogTabOrder()
{
    // The columns of a CSV file, asked for in the order a user reads them; OK is the default button.
    const StatementFile file = openStatementFile(statementFixture(QStringLiteral("girokonto-mai.volksbank.csv")));
    // Built directly from the opened file, without the statement dialog around it. File name and
    // account are plain texts here, and the presets come from the same guess as in normal use.
    frmSpalten columns(m_l->ledger.context(), file.csv, QStringLiteral("auszug.csv"), QStringLiteral("Girokonto"), guessCsvColumns(file.csv));
    QVERIFY(columns.cmdOK->isDefault());
    ZELVIN_COMPARE_TAB_ORDER(columns.cboDatum, (QStringList{"cboDatum", "cboBetrag", "cboVorzeichen", "cboSoll", "cboHaben", "cboText",
                                                            "cboName", "cboZahler", "cmdOK", "cmdAbbrechen"}));
}

void tst_frmauszug::csvColumnsOfDateAndAmountsDiffer()
{
    QFETCH(QString, list);
    QFETCH(QString, column);
    const StatementFile file = openStatementFile(statementFixture(QStringLiteral("girokonto-mai.volksbank.csv")));
    frmSpalten columns(m_l->ledger.context(), file.csv, QStringLiteral("auszug.csv"), QStringLiteral("Girokonto"), guessCsvColumns(file.csv));
    // Shown and not executed, so the test keeps control and can click and check while the dialog
    // is open.
    columns.show();
    QVERIFY(QTest::qWaitForWindowExposed(&columns));
    chooseByKeys(columns.findChild<QComboBox*>(list), column);
    QTest::mouseClick(columns.cmdOK, Qt::LeftButton);
    QCOMPARE(m_l->ledger.messages().lastText(),
             QStringLiteral("Datum, Betrag, Soll und Haben stehen je in einer eigenen Spalte. Bitte wählen Sie eine andere aus."));
    QVERIFY(columns.isVisible());
    // The focus goes to the field that was changed. In the second row that is the debit's list,
    // not the date's, although both name the same column.
    QCOMPARE(QApplication::focusWidget(), columns.findChild<QComboBox*>(list));
    // Given back its own column, OK takes it.
    chooseByKeys(columns.findChild<QComboBox*>(list), list == u"cboHaben" ? QStringLiteral("Haben") : QStringLiteral("Soll"));
    QTest::mouseClick(columns.cmdOK, Qt::LeftButton);
    // A fresh dialog's result is Rejected, so Accepted proves that this second OK went through.
    QCOMPARE(columns.result(), int(QDialog::Accepted));
}

void tst_frmauszug::takeoverByAnotherLedgerMeanwhileIsRefusedAndComparedAnew()
{
    open();
    frmAuszug& d = *m_dialog;
    const QString camt = statementFixture(QStringLiteral("girokonto-mai.camt053.xml"));
    readFile(QStringLiteral("Girokonto"), camt);
    QCOMPARE(rows(d.dbgFehlt).size(), 1);
    // Another ledger on the same file takes the same statement over while this one shows it.
    {
        // A second connection to the same file, opened after the dialog has made its comparison.
        // The dialog's picture of the account is out of date from here on, and the block closes
        // the connection before the dialog acts.
        auto other = Database::open(m_l->ledger.path());
        const StatementFile file = openStatementFile(camt);
        const Reconciliation r = reconcile(*other, m_l->giro, readStatement(file));
        // The pair gives the first missing line, index 0, the category "Nebenkosten". One booked
        // line is expected, the 45,90 of 28.05.
        QCOMPARE(takeOver(*other, takeoverOf(r, {{0, m_l->nebenkosten}}), m_l->ledger.clock().now()).booked, 1);
    }
    // Taken after the other takeover, so equality below means that the dialog itself added or
    // ticked nothing.
    const QStringList before = m_l->bookings();
    QTest::mouseClick(d.cmdUebernehmen, Qt::LeftButton);
    QCOMPARE(lastBox(m_l->ledger.messages()).lines,
             (QStringList{"Ein anderes Programm hat die Buchungen dieses Kontos inzwischen geändert;",
                          "es wurde nichts übernommen. Der Kontoauszug wird neu abgeglichen."}));
    QCOMPARE(m_l->bookings(), before);
    // Compared anew: the line the other ledger booked is no longer missing.
    QVERIFY(rows(d.dbgFehlt).isEmpty());
    // The same state as after an ordinary takeover: the five matched lines and the one the other
    // ledger booked, all ticked.
    QCOMPARE(d.lblZugeordnet->text(), QStringLiteral("&Zugeordnet: 6 Zeilen, davon 6 bereits gecheckt"));
}

void tst_frmauszug::signColumnIsAssignedAndNeverReadAsIncome()
{
    // A cooperative bank's file: unsigned amounts beside S/H in a column with a blank heading.
    const QString csv = statementFixture(QStringLiteral("girokonto-mai.genobank-sh.csv"));
    // Unsigned amounts read without their sign would turn payments into income. The test first
    // takes the sign column away, expects a refusal and no lists, then gives it back and expects
    // the same figures as from the XML statement.
    open();
    frmAuszug& d = *m_dialog;
    QString preset;
    zelvin::test::onNextModal([&](QWidget* modal) {
        auto* columns = qobject_cast<frmSpalten*>(modal);
        preset = columns->cboVorzeichen->currentText();
        // The user takes the sign away: the file cannot be read as it stands.
        chooseByKeys(columns->cboVorzeichen, QStringLiteral("(keine)"));
        QTest::mouseClick(columns->cmdOK, Qt::LeftButton);
    });
    readFile(QStringLiteral("Girokonto"), csv);
    // A column without a heading is offered by its position, and the guess finds it even so.
    QCOMPARE(preset, QStringLiteral("Spalte 13"));
    const QStringList refusal = lastBox(m_l->ledger.messages()).lines;
    QVERIFY2(refusal.value(1).startsWith(QStringLiteral("Kein Betrag der Spalte „Umsatz“ hat ein Vorzeichen")), qPrintable(refusal.join(u'\n')));
    // The refused read leaves nothing to take over: no payment has slipped in as income.
    QVERIFY(rows(d.dbgFehlt).isEmpty());
    QVERIFY(rows(d.dbgZugeordnet).isEmpty());

    // Given the sign again under "Spalten zuordnen": the debits are debits, the one missing line
    // is the Stadtwerke's payment, proposed from their booking of April.
    zelvin::test::onNextModal([&](QWidget* modal) {
        // The read was refused, yet "Spalten zuordnen" still works on the chosen file. That is the
        // way out for a user who assigned the columns wrongly.
        auto* columns = qobject_cast<frmSpalten*>(modal);
        chooseByKeys(columns->cboVorzeichen, QStringLiteral("Spalte 13"));
        // Return in the list presses OK, which is this dialog's default button.
        QTest::keyClick(columns->cboVorzeichen, Qt::Key_Return);
    });
    QTest::mouseClick(d.cmdSpalten, Qt::LeftButton);
    QCOMPARE(rows(d.dbgFehlt), QStringList{"[x] | 28.05.1997 | -45,90 | Stadtwerke Musterstadt | Abschlag Strom 05/97 | Nebenkosten | Vorschlag"});
    QCOMPARE(d.lblZugeordnet->text(), QStringLiteral("&Zugeordnet: 5 Zeilen, davon 1 bereits gecheckt"));
    QCOMPARE((QStringList{d.lblAnfangAuszug->text(), d.lblAnfangBuch->text(), d.lblEndeAuszug->text(), d.lblEndeBuch->text()}),
             (QStringList{"955,00", "955,00", "2.579,10", "2.595,00"}));
    QCOMPARE(d.lblZeitraum->text(), QStringLiteral("01.05.1997 bis 31.05.1997"));
}

void tst_frmauszug::pendingRowsAreLeftOutAndSaid()
{
    open();
    frmAuszug& d = *m_dialog;
    // Accepts the guessed columns as they are. It has to be registered before the read, which does
    // not return until the dialog is closed.
    zelvin::test::onNextModal([&](QWidget* modal) { QTest::mouseClick(qobject_cast<frmSpalten*>(modal)->cmdOK, Qt::LeftButton); });
    readFile(QStringLiteral("Girokonto"), statementFixture(QStringLiteral("girokonto-mai.sparkasse-mt940.csv")));
    // Told after the comparison is shown; the two pending rows are in no list.
    QCOMPARE(lastBox(m_l->ledger.messages()).lines,
             QStringList{"2 vorgemerkte Umsätze sind von der Bank noch nicht gebucht; sie wurden ausgelassen."});
    QCOMPARE(rows(d.dbgFehlt).size(), 1);
    QCOMPARE(rows(d.dbgZugeordnet).size(), 5);
    // The period runs from the first to the last booked line, 02.05. to 28.05. The XML statement
    // of the same month gives 01.05. to 31.05.
    QCOMPARE(d.lblZeitraum->text(), QStringLiteral("02.05.1997 bis 28.05.1997"));
}

void tst_frmauszug::deletedCategoryIsNotProposedForAMissingLine()
{
    // The Stadtwerke's April booking stands under "Nebenkosten", which has been deleted since: the
    // line is proposed in no category and not chosen, and nothing is booked under the deleted one.
    m_l->ledger.db().run(QStringLiteral("UPDATE Rubrik SET bis = '1997-05-01' WHERE ID = ?"), {m_l->nebenkosten});
    open();
    frmAuszug& d = *m_dialog;
    readFile(QStringLiteral("Girokonto"), statementFixture(QStringLiteral("girokonto-mai.camt053.xml")));
    QCOMPARE(rows(d.dbgFehlt), QStringList{"[ ] | 28.05.1997 | -45,90 | Stadtwerke Musterstadt | Abschlag Strom 05/97 |  | "});
    // No entry is selected, which differs from having the first one selected. The deleted category
    // is also missing from the list itself, so it cannot be chosen by hand.
    QCOMPARE(d.cboRubrik->currentIndex(), -1);
    QVERIFY(!d.chkBuchen->isChecked());
    QCOMPARE(d.cboRubrik->findText(QStringLiteral("Nebenkosten")), -1);
    QTest::mouseClick(d.cmdUebernehmen, Qt::LeftButton);
    const auto& shown = m_l->ledger.messages().shown;
    // The third line of the question, after the bookings and the counter-bookings. The matched
    // bookings are still taken over; only the new booking is absent.
    QCOMPARE(shown.value(shown.size() - 2).lines.value(2), QStringLiteral("0 Zeilen werden neu gebucht und gecheckt."));
    QCOMPARE(m_l->ledger.db().value(QStringLiteral("SELECT count(*) FROM Buchung WHERE RubrikID = ? AND Datum = '1997-05-28'"),
                                    {m_l->nebenkosten}).toInt(),
             0);
}

void tst_frmauszug::lineOutsideThePeriodIsMarkedAndALongTextCut()
{
    // A statement of 01.05.–31.05. with a late line of January whose text runs to 5,000 characters.
    QTemporaryDir dir;
    // The file is written here because the test needs a stated period in the first line, a line
    // dated outside it and a very long text. The period stands before the headings, which the
    // reader has to find in the second line.
    const QString path = dir.filePath(QStringLiteral("mai.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The umlaut is given as its two UTF-8 bytes. The escape ends where it should because the "n"
    // after it is no hexadecimal digit; a letter from a to f would be taken into it.
    file.write("Zeitraum;01.05.1997 - 31.05.1997\nBuchungstag;Empf\xc3\xa4nger;Verwendungszweck;Betrag\n"
               "15.01.1997;Stadtwerke Musterstadt;Nachzahlung " + QByteArray(5000, 'x') + ";-3,00\n"
               "28.05.1997;Stadtwerke Musterstadt;Abschlag Strom 05/97;-45,90\n");
    // Writes out what is still buffered, as the dialog opens the file by its path further down.
    file.close();
    open();
    frmAuszug& d = *m_dialog;
    zelvin::test::onNextModal([&](QWidget* modal) { QTest::mouseClick(qobject_cast<frmSpalten*>(modal)->cmdOK, Qt::LeftButton); });
    readFile(QStringLiteral("Girokonto"), path);
    // Taken from the stated period. Going by the dates of the lines, it would begin on 15.01.
    QCOMPARE(d.lblZeitraum->text(), QStringLiteral("01.05.1997 bis 31.05.1997"));
    const QStringList missing = rows(d.dbgFehlt);
    QCOMPARE(missing.size(), 2);
    // Marked, and not chosen for booking (the May line is, in the Stadtwerke's category).
    QVERIFY2(missing[0].startsWith(QStringLiteral("[ ] | 15.01.1997 | -3,00 | Stadtwerke Musterstadt | Nachzahlung xxx")), qPrintable(missing[0].left(80)));
    QVERIFY2(missing[0].endsWith(QStringLiteral(" … |  | außerhalb des Zeitraums")), qPrintable(missing[0].right(80)));
    // The text alone has over 5,000 characters, so a row below 400 shows that the list holds a
    // shortened text, marked by the " … " at its end.
    QVERIFY(missing[0].size() < 400);
    QCOMPARE(missing[1], QStringLiteral("[x] | 28.05.1997 | -45,90 | Stadtwerke Musterstadt | Abschlag Strom 05/97 | Nebenkosten | Vorschlag"));
    // The ledger's bookings missing on the statement are May's alone, and the opening balance is that of 30.04.
    const QStringList onlyInLedger = rows(d.dbgOhneZeile);
    // As many as the account has unticked bookings at the start. Had the line of January widened
    // the period, bookings of earlier months would be listed as missing on the statement.
    QCOMPARE(onlyInLedger.size(), 5);
    // Nine characters from the third on: for "15.05.1997 | ..." that is ".05.1997 " with the blank
    // after it, so month and year are compared and the day is left open.
    for (const QString& row : onlyInLedger)
        QVERIFY2(row.mid(2, 9) == QStringLiteral(".05.1997 "), qPrintable(row));
    QCOMPARE(d.lblAnfangBuch->text(), QStringLiteral("955,00"));
}

void tst_frmauszug::badFileIsRefusedAndNothingWritten()
{
    // A good statement is read first, so that there are lists which the failed read has to clear.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kaputt.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n<BkToCstmrStmt><Stmt>\n");
    file.close();
    open();
    frmAuszug& d = *m_dialog;
    readFile(QStringLiteral("Girokonto"), statementFixture(QStringLiteral("girokonto-mai.camt053.xml")));
    QCOMPARE(rows(d.dbgZugeordnet).size(), 5);
    const QStringList before = m_l->bookings();

    // Typed by hand and not through readFile(), because here Enter starts the reading and not the
    // button.
    d.txtDatei->selectAll();
    QTest::keyClicks(d.txtDatei, path);
    QTest::keyClick(d.txtDatei, Qt::Key_Return); // Enter in the file field reads it
    QCOMPARE(lastBox(m_l->ledger.messages()).lines,
             (QStringList{"Die Datei „kaputt.xml“ kann nicht als Kontoauszug gelesen werden:",
                          "Das XML endet unerwartet (Zeile 4, Spalte 1): Die Datei ist unvollständig.",
                          "Im Haushaltsbuch wurde nichts verändert."}));
    // The lists of the statement before are gone, so that "Übernehmen" cannot take them over for this file.
    QVERIFY(rows(d.dbgZugeordnet).isEmpty());
    QCOMPARE(d.lblZeitraum->text(), QString());
    // Back in the file field, where the user can correct the path at once.
    QCOMPARE(QApplication::focusWidget(), d.txtDatei);
    QTest::mouseClick(d.cmdUebernehmen, Qt::LeftButton);
    QCOMPARE(m_l->ledger.messages().lastText(), QStringLiteral("Bitte lesen Sie zuerst einen Kontoauszug ein."));
    QCOMPARE(m_l->bookings(), before);
}

void tst_frmauszug::engineFailureGoesToTheErrorReportAndNothingIsWritten()
{
    // Lets the database itself refuse in the middle of the takeover, to show that it is one
    // transaction: either all ticks and bookings are written, or none.
    open();
    frmAuszug& d = *m_dialog;
    readFile(QStringLiteral("Girokonto"), statementFixture(QStringLiteral("girokonto-mai.camt053.xml")));
    // Created after the read, so the comparison is made undisturbed. It stops new rows in this
    // table and not changes to existing ones, so ticking would succeed and the booking of the
    // missing line fails.
    m_l->ledger.db().run(QStringLiteral("CREATE TRIGGER voll BEFORE INSERT ON Buchung BEGIN SELECT RAISE(ABORT, 'Platte voll'); END"));
    const QStringList before = m_l->bookings();
    // The answers are used in the order of the boxes.
    m_l->ledger.messages().script({Answer::Yes, Answer::Yes}); // "so übernehmen?" and the report's "fortfahren?"
    QTest::mouseClick(d.cmdUebernehmen, Qt::LeftButton);
    const QStringList report = lastBox(m_l->ledger.messages()).lines;
    QCOMPARE(report.value(0), QStringLiteral("Es ist folgender Fehler im Modul"));
    // The report names the control by its object name, with the umlaut, and the dialog it belongs
    // to.
    QCOMPARE(report.value(1), QStringLiteral("cmdÜbernehmen_Click (frmAuszug) aufgetreten:"));
    QVERIFY2(report.value(2).contains(QStringLiteral("Platte voll")), qPrintable(report.value(2)));
    QCOMPARE(report.value(5), QStringLiteral("Wollen Sie trotzdem fortfahren?"));
    // The ticks were rolled back with the booking; no success is reported; the lists stay as they were.
    QCOMPARE(m_l->bookings(), before);
    // The question and the error report, with no message of success after them.
    QCOMPARE(m_l->ledger.messages().shown.size(), 2);
    QVERIFY(d.isVisible());
    // The seventh and last cell of the row. It still says what would happen, not what has
    // happened.
    QCOMPARE(rows(d.dbgZugeordnet).value(0).section(QStringLiteral(" | "), 6), QStringLiteral("wird gecheckt"));
    // A transaction left open would hold the ledger and take in whatever is written next.
    QVERIFY(!m_l->ledger.db().inTransaction());
}

void tst_frmauszug::asksForAccountAndFile()
{
    open();
    frmAuszug& d = *m_dialog;
    // One thing is asked for at a time, the account before the file, and the focus moves to the
    // field concerned.
    QTest::mouseClick(d.cmdEinlesen, Qt::LeftButton);
    QCOMPARE(m_l->ledger.messages().lastText(), QStringLiteral("Bitte wählen Sie noch ein Konto aus."));
    QCOMPARE(QApplication::focusWidget(), d.cboKonto);
    chooseByKeys(d.cboKonto, QStringLiteral("Girokonto"));
    QTest::mouseClick(d.cmdEinlesen, Qt::LeftButton);
    QCOMPARE(m_l->ledger.messages().lastText(), QStringLiteral("Bitte wählen Sie noch die Datei des Kontoauszugs aus."));
    QCOMPARE(QApplication::focusWidget(), d.txtDatei);
}

void tst_frmauszug::fileDialogStartsInTheLastFolder()
{
    QTemporaryDir folder;
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("mai.xml"));
    QVERIFY(QFile::copy(statementFixture(QStringLiteral("girokonto-mai.camt053.xml")), copy));
    // Stored before the dialog is opened, in the ledger's own folder, as an earlier run would have
    // left it.
    CsvColumnStore(m_l->ledger.dir()).keepFolder(folder.path());
    open();
    frmAuszug& d = *m_dialog;
    QString startedIn, title;
    zelvin::test::onNextModal([&](QWidget* modal) {
        // The cast and the search for "fileNameEdit" need Qt's own file dialog, which is made of
        // widgets; the one of the operating system has no such children.
        auto* files = qobject_cast<QFileDialog*>(modal);
        QVERIFY(files);
        title = files->windowTitle();
        startedIn = files->directory().absolutePath();
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QTest::keyClicks(name, QStringLiteral("mai.xml"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseClick(d.cmdDurchsuchen, Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Kontoauszug öffnen"));
    QCOMPARE(startedIn, QDir(folder.path()).absolutePath());
    QCOMPARE(d.txtDatei->text(), copy);
    // Asks the dialog for its focus widget and not the application, so the answer does not depend
    // on the window being active again after the file dialog has closed.
    QCOMPARE(d.focusWidget(), d.cmdEinlesen);
    chooseByKeys(d.cboKonto, QStringLiteral("Girokonto"));
    QTest::mouseClick(d.cmdEinlesen, Qt::LeftButton);
    QCOMPARE(rows(d.dbgZugeordnet).size(), 5);
}

void tst_frmauszug::endAsksOnlyWhenSomethingIsLeftToTakeOver()
{
    open();
    frmAuszug& d = *m_dialog;
    // Nothing has been read, so there is nothing to lose and no question.
    QTest::mouseClick(d.cmdEnde, Qt::LeftButton);
    QVERIFY(m_l->ledger.messages().shown.isEmpty());
    QVERIFY(!d.isVisible());

    open();
    // A new reference, as open() has destroyed the dialog that the first one stood for.
    frmAuszug& again = *m_dialog;
    readFile(QStringLiteral("Girokonto"), statementFixture(QStringLiteral("girokonto-mai.camt053.xml")));
    m_l->ledger.messages().script({Answer::No});
    // Escape takes the same way as "Ende": with a comparison not yet taken over it asks, and
    // "Nein" keeps the dialog open.
    QTest::keyClick(&again, Qt::Key_Escape);
    QCOMPARE(lastBox(m_l->ledger.messages()).lines.value(0),
             QStringLiteral("Wollen Sie den Abgleich beenden, ohne ihn zu übernehmen?"));
    QCOMPARE(lastBox(m_l->ledger.messages()).icon, MessageIcon::Exclamation);
    QVERIFY(again.isVisible());
    m_l->ledger.messages().script({Answer::Yes});
    QTest::mouseClick(again.cmdEnde, Qt::LeftButton);
    QVERIFY(!again.isVisible());
    // All five are still unticked: ending without taking over has written nothing.
    QCOMPARE(m_l->unticked(m_l->giro).size(), 5);
}

void tst_frmauszug::fileOfSeveralAccountsReadsTheChosenOne()
{
    // A file with statements of two accounts cannot be assigned by itself, so the user is asked.
    // Both ways out are tried in turn, first cancelling and then choosing.
    open();
    frmAuszug& d = *m_dialog;
    // Asked which account, the user cancels: nothing is read.
    QStringList offered;
    zelvin::test::onNextModal([&](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("dlgKontoWahl"));
        const auto* list = dialog->findChild<QComboBox*>(QStringLiteral("cboKontoWahl"));
        for (int i = 0; i < list->count(); ++i)
            offered << list->itemText(i);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    readFile(QStringLiteral("Girokonto"), statementFixture(QStringLiteral("zwei-konten.mt940.sta")));
    QCOMPARE(offered, (QStringList{"10020030/0123456", "10020030/0987654321"}));
    // Cancelling is the user's own decision and needs no message.
    QVERIFY(m_l->ledger.messages().shown.isEmpty());
    QVERIFY(rows(d.dbgZugeordnet).isEmpty() && rows(d.dbgFehlt).isEmpty());

    // Asked again, the user chooses the savings book's number with the keyboard (the list has the
    // focus) and presses Enter.
    bool listHadFocus = false;
    zelvin::test::onNextModal([&listHadFocus](QWidget* dialog) {
        auto* list = dialog->findChild<QComboBox*>(QStringLiteral("cboKontoWahl"));
        // The focus arrives once the window has become active, which may take a moment. This waits
        // up to five seconds while events go on being handled, and notes whether the list got the
        // focus.
        listHadFocus = QTest::qWaitFor([list] { return QApplication::focusWidget() == list; }, 5000);
        chooseByKeys(list, QStringLiteral("10020030/0987654321"));
        QTest::keyClick(list, Qt::Key_Return);
    });
    // The path is still in the file field, so only the account is changed before reading again.
    chooseByKeys(d.cboKonto, QStringLiteral("Omas 'Sparbuch'"));
    QTest::mouseClick(d.cmdEinlesen, Qt::LeftButton);
    QVERIFY(listHadFocus);
    QCOMPARE(lastBox(m_l->ledger.messages()).lines,
             QStringList{"Die Datei enthält auch Auszüge des Kontos 10020030/0123456; seine 2 Zeilen wurden nicht gelesen."});
    QCOMPARE(d.lblZeitraum->text(), QStringLiteral("26.04.1997 bis 31.05.1997"));
    QCOMPARE(d.lblEndeAuszug->text(), QStringLiteral("1.097,00"));
    QCOMPARE(rows(d.dbgZugeordnet),
             QStringList{"05.05.1997 | 100,00 | Anna Beispiel | Übertrag vom Girokonto | 05.05.1997 | Übertrag | wird gecheckt"});
    QCOMPARE(rows(d.dbgFehlt).size(), 1);
}

void tst_frmauszug::statementThatDoesNotAddUpIsSaidSoFirst_data()
{
    // Held as int, since a data column needs a type known to Qt's meta-type system; the test turns
    // it back into an Answer.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("matched");
    QTest::newRow("compared all the same") << int(Answer::Yes) << 5;
    QTest::newRow("not compared") << int(Answer::No) << 0;
}

// Writes a copy of a fixture with one text replaced, into the folder.
static QString changedFixture(const QTemporaryDir& dir, const QString& name, const QByteArray& from, const QByteArray& to)
{
    QFile fixture(statementFixture(name));
    // The function returns a value, so Qt Test's checks, which return without one, cannot be used.
    // A fixture that cannot be prepared ends the whole run.
    if (!fixture.open(QIODevice::ReadOnly))
        qFatal("no fixture");
    QByteArray bytes = fixture.readAll();
    // Without this, a fixture changed later could leave the copy identical to the original, and
    // the test would no longer check what it says.
    if (!bytes.contains(from))
        qFatal("the fixture holds no %s", from.constData());
    // Replaces every occurrence. That is wanted for a currency, which may stand at many amounts;
    // for a single amount the caller adds the brackets around it, as in ">2579.10<", to hit a
    // whole element.
    bytes.replace(from, to);
    const QString path = dir.filePath(name);
    QFile file(path);
    // A partly written file would be reported as damaged too, and for the wrong reason, so the
    // number of bytes is compared.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_frmauszug::statementThatDoesNotAddUpIsSaidSoFirst()
{
    QFETCH(int, answer);
    QFETCH(int, matched);
    // The May statement with one line lost: its closing balance is 25,00 above what its lines give.
    QTemporaryDir dir;
    const QString path = changedFixture(dir, QStringLiteral("girokonto-mai.camt053.xml"), ">2579.10<", ">2604.10<");
    open();
    frmAuszug& d = *m_dialog;
    // Must be set before the read, because the question comes up inside readFile().
    m_l->ledger.messages().script({Answer(answer)});
    readFile(QStringLiteral("Girokonto"), path);
    const Message box = lastBox(m_l->ledger.messages());
    // The sum covers all lines, matched or not: 955,00 plus six amounts totalling 1.624,10 gives
    // 2.579,10, and 2.604,10 - 2.579,10 = 25,00. The message names the period and the place in the
    // file so that the user can find the statement.
    QCOMPARE(box.lines, (QStringList{"Die Zahlen des Kontoauszugs stimmen in sich nicht überein; die Datei ist beschädigt oder unvollständig:",
                                     "Der Auszug vom 01.05.1997 bis 31.05.1997 (ab Zeile 11) geht nicht auf: Anfangssaldo 955,00 und die 6 "
                                     "Umsätze ergeben 2.579,10, der Endsaldo ist aber 2.604,10 (Differenz 25,00).",
                                     "Wollen Sie ihn trotzdem mit dem Haushaltsbuch abgleichen?"}));
    QCOMPARE(int(box.buttons), int(MessageButtons::YesNo));
    QCOMPARE(m_l->ledger.messages().shown.size(), 1);
    // After "Ja" the five lines are matched as in the undamaged statement, since the closing
    // balance plays no part in the matching. After "Nein" nothing is compared.
    QCOMPARE(rows(d.dbgZugeordnet).size(), matched);
}

void tst_frmauszug::statementInAnotherCurrencyIsRefused()
{
    QTemporaryDir dir;
    // The amounts stay as they are and would match the ledger's bookings perfectly, so the
    // currency alone is what stops the comparison.
    const QString path = changedFixture(dir, QStringLiteral("girokonto-mai.camt053.xml"), "DEM", "EUR");
    open();
    frmAuszug& d = *m_dialog;
    readFile(QStringLiteral("Girokonto"), path);
    QCOMPARE(lastBox(m_l->ledger.messages()).lines,
             (QStringList{"Der Kontoauszug ist in EUR, das Haushaltsbuch wird in DM geführt.",
                          "Er wird nicht abgeglichen: Beträge verschiedener Währungen lassen sich nicht vergleichen.",
                          "Ein Haushaltsbuch in DM stellen Sie mit „Service“ › „Euro-Umstellung ...“ auf EUR um."}));
    QVERIFY(rows(d.dbgZugeordnet).isEmpty() && rows(d.dbgFehlt).isEmpty());
    QCOMPARE(d.lblZeitraum->text(), QString());
    QTest::mouseClick(d.cmdUebernehmen, Qt::LeftButton);
    // The refused statement is not kept behind the empty lists: taking over finds none to work on.
    QCOMPARE(m_l->ledger.messages().lastText(), QStringLiteral("Bitte lesen Sie zuerst einen Kontoauszug ein."));
}

// Supplies the program's main function. The generated code for the test class is included after
// it, which a class with Q_OBJECT needs when it is declared in a source file and not in a header.
ZELVIN_WIDGET_TEST_MAIN(tst_frmauszug)
#include "tst_frmauszug.moc"
