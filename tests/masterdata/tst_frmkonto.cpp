/*
 * Drives the dialog for accounts and categories through its own buttons, list and fields, and
 * checks the dialog's state, the message boxes shown and the rows in the database. init() gives
 * each run a fresh ledger. All tests but the last then open the dialog through open(), many bring
 * it to a starting state through enter(), act, and compare. The last one reaches the dialog
 * through the main window. Answers are scripted before the click that raises the question.
 * Deleting in the dialog only sets an end date, so the list gets shorter while the row count stays
 * the same.
 */
#include "core/database.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/helptopics.h"
#include "mainwindow/frmzelvin.h"
#include "masterdata/frmkonto.h"
#include "driving.h"
#include "testledger.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// The dialog's state, read from the two buttons that carry it.
QString state(const frmKonto& d)
{
    if (d.cmdNeu->isEnabled() && d.cmdBearbeiten->isEnabled())
        return QStringLiteral("browsing");
    if (!d.cmdNeu->isEnabled() && d.cmdBearbeiten->isEnabled())
        return QStringLiteral("new");
    if (d.cmdNeu->isEnabled() && !d.cmdBearbeiten->isEnabled())
        return QStringLiteral("editing");
    // No test expects this text, so a dialog with both buttons disabled fails the comparison
    // instead of passing for one of the three states.
    return QStringLiteral("both disabled");
}

// The names come in the order of the list, so a comparison with them checks the sorting as well as
// the content.
QStringList listed(const frmKonto& d)
{
    QStringList names;
    for (int i = 0; i < d.lstBezeichnung->count(); ++i)
        names << d.lstBezeichnung->item(i)->text();
    return names;
}

// The counterpart of listed() for the two selection lists of the main window.
QStringList items(const QComboBox* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->itemText(i);
    return names;
}

// Marks a name in the list as a click does; an empty name clears the mark.
void select(frmKonto& d, const QString& name)
{
    // clearSelection() takes away the mark but leaves the current item as it is. The tests with
    // nothing marked therefore also catch a dialog that goes by the current item instead of the
    // selection.
    if (name.isEmpty()) {
        d.lstBezeichnung->clearSelection();
        return;
    }
    const QList<QListWidgetItem*> found = d.lstBezeichnung->findItems(name, Qt::MatchExactly);
    // By default a failed check leaves only this helper. The test is recorded as failed, but its
    // caller runs on with whatever was marked before.
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    d.lstBezeichnung->setCurrentItem(found.first());
}

// Mouse events of an item view go to its viewport, and visualItemRect() counts in the viewport's
// coordinates. The item is scrolled into view first, as its centre could otherwise lie outside the
// visible part.
void doubleClick(frmKonto& d, const QString& name)
{
    const QList<QListWidgetItem*> found = d.lstBezeichnung->findItems(name, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    d.lstBezeichnung->scrollToItem(found.first());
    const QPoint centre = d.lstBezeichnung->visualItemRect(found.first()).center();
    // Qt takes a double-click as one only on the item that was pressed before; on another item it
    // counts as a plain press. The single click makes the item the pressed one.
    QTest::mouseClick(d.lstBezeichnung->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(d.lstBezeichnung->viewport(), Qt::LeftButton, {}, centre);
}

// A row as "Bezeichnung|Bemerkung|von|bis".
QString row(Database& db, const QString& table, const QString& where)
{
    // The condition goes into the statement as it stands, so it may also carry an ORDER BY, as in
    // liveAndDeletedEntryOfOneName(). A NULL reads as empty text: a row without end date ends in
    // "|".
    QSqlQuery q = db.run(QStringLiteral("SELECT Bezeichnung, Bemerkung, von, bis FROM %1 WHERE %2").arg(table, where));
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join(u'|');
    // No matching row gives an empty text, and several rows stand side by side, so one comparison
    // also shows a row too many or too few.
    return rows.join(QStringLiteral(" / "));
}

// Counts deleted entries too. An unchanged count after a deletion shows that the row was kept, and
// after an undo that no second row was added.
int count(Database& db, const QString& table)
{
    return db.value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

// The outer heights of the window, in twips, as the layout gives them; the frame of a fixed dialog
// takes 405 of them.
int clientHeight(const QWidget* d, int outerTwips)
{
    // The heights used here are 2800 closed, 4200 open for accounts and 3270 open for categories,
    // which leave 2395, 3795 and 2865 twips inside the frame.
    return twips(d, outerTwips - 405);
}

// These texts are compared with lastText(), which gives the lines of a box joined by line feeds.
// The breaks have to match as well as the words.
const QString noChoiceEdit = QStringLiteral("Sie müssen erst einen Eintrag in\nder Liste 'Bestehende Konten' markieren,\n"
                                            "bevor Sie ihn bearbeiten können.");
const QString noChoiceDelete = QStringLiteral("Sie müssen erst einen Eintrag in\nder Liste 'Bestehende Konten' markieren,\n"
                                              "bevor Sie ihn löschen können.");
const QString emptyName = QStringLiteral("Bitte geben Sie eine Bezeichnung ein!");

} // namespace

class tst_frmkonto : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each data row, not just once for each test
    // function, so no row sees what an earlier one wrote.
    void init();
    void cleanup();
    void opensInItsMode_data();
    void opensInItsMode();
    void controlsCaptionsAndFields();
    void tabLeadsOverTheButtonsIntoTheFields_data();
    void tabLeadsOverTheButtonsIntoTheFields();
    void stateMachine_data();
    void stateMachine();
    void saldoIsRefusedInEveryState_data();
    void saldoIsRefusedInEveryState();
    void emptyNameIsRefused_data();
    void emptyNameIsRefused();
    void newEntryIsStored_data();
    void newEntryIsStored();
    void nameOfALiveEntryIsTakenInAnyLetterCase_data();
    void nameOfALiveEntryIsTakenInAnyLetterCase();
    void nameTakenByAnEntryWithoutEndDateStandsInTheList();
    void nameOfADeletedEntryOffersTheUndo_data();
    void nameOfADeletedEntryOffersTheUndo();
    void deleteAsksAndRefillsTheList_data();
    void deleteAsksAndRefillsTheList();
    void deletingTheLastEntryEmptiesTheList();
    void liveAndDeletedEntryOfOneName();
    void rename_data();
    void rename();
    void editingKeepsALongerStoredName();
    void doubleClickWhileEditingLoadsAnotherEntry();
    void editedEntryNoLongerLive();
    void endAsksOutsideBrowsing_data();
    void endAsksOutsideBrowsing();
    void windowFrameClosesWithoutQuestion();
    void enterPressesOnlyAFocusedButtonAndEscapeEnde();
    void failuresGoToTheErrorReport_data();
    void failuresGoToTheErrorReport();
    void noInTheErrorReportEndsTheProgram();
    void mainWindowListsShowTheChange_data();
    void mainWindowListsShowTheChange();

private:
    // The reference stays good until the next open() or cleanup(), as m_dialog owns the dialog.
    frmKonto& open(MasterTable mode = MasterTable::Konto);
    void enter(const QString& state);

    // Declared before the dialog, which is built on this ledger's context: members are destroyed
    // in reverse order, so the dialog goes first.
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<frmKonto> m_dialog;
};

void tst_frmkonto::init()
{
    m_ledger = std::make_unique<TestLedger>();
    TestLedger& l = *m_ledger;
    // "Bank" is live, with the end date 3999-12-31, and "Alt" was deleted on 14 March 1997. "Bank"
    // gets a day of creation of its own, 1996-02-01, by which the tests find its row again after
    // the name was changed.
    l.db().run(QStringLiteral("INSERT INTO Konto (Bezeichnung, Bemerkung, von, bis) VALUES "
                              "('Bank', 'Hausbank', '1996-02-01', '3999-12-31'), "
                              "('Alt', 'alte Bemerkung', '1990-01-01', '1997-03-14')"));
    l.addKonto(QStringLiteral("Kasse"));
    // The dialog must neither edit nor delete an entry of this name; saldoIsRefusedInEveryState()
    // needs it here. The categories have a "Saldo" without one being added, as opensInItsMode()
    // expects it in their list.
    l.addKonto(QStringLiteral("Saldo"));
    // Added against the alphabet, and with an umlaut: the list has to show "Ärger" before "Miete",
    // which the order of entry would not give.
    l.addRubrik(QStringLiteral("Miete"));
    l.addRubrik(QStringLiteral("Ärger"));
}

void tst_frmkonto::cleanup()
{
    // The order matters: the dialog works on the ledger's context, so it has to go while the
    // ledger still stands.
    m_dialog.reset();
    m_ledger.reset();
}

// Shows the dialog without waiting for it to become the active window. Tests that look at the
// keyboard focus wait for that themselves, as focusWidget() gives nothing before.
frmKonto& tst_frmkonto::open(MasterTable mode)
{
    m_dialog = std::make_unique<frmKonto>(m_ledger->context(), mode);
    m_dialog->show();
    return *m_dialog;
}

// Brings the open dialog into a state: "new" by New, "editing" by Edit on "Bank" (or "Miete").
void tst_frmkonto::enter(const QString& wanted)
{
    // There is no branch for "browsing": the dialog opens in that state, and the comparison at the
    // end confirms it.
    frmKonto& d = *m_dialog;
    if (wanted == QLatin1String("new")) {
        d.cmdNeu->click();
    } else if (wanted == QLatin1String("editing")) {
        // The mode is read from the list: "Bank" is an account only, so where it is missing the
        // dialog shows categories and "Miete" is taken. Edit needs a marked entry, and "Saldo"
        // would be refused.
        select(d, d.lstBezeichnung->findItems(QStringLiteral("Bank"), Qt::MatchExactly).isEmpty() ? QStringLiteral("Miete")
                                                                                                  : QStringLiteral("Bank"));
        d.cmdBearbeiten->click();
    }
    // A wrong state ends only this helper, not the calling test, but the test counts as failed.
    QCOMPARE(state(d), wanted);
}

void tst_frmkonto::opensInItsMode_data()
{
    QTest::addColumn<MasterTable>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("openHeight");
    QTest::addColumn<bool>("remarkShown");
    QTest::addColumn<HelpTopic>("topic");
    // "Ohne Ende" is not part of init(); the test adds it before it opens the dialog. "Alt" is
    // missing because its end date has passed.
    QTest::newRow("Konto") << MasterTable::Konto << "Konto bearbeiten" << "Bestehende Konten"
                           << QStringList{"Bank", "Kasse", "Ohne Ende", "Saldo"} << 4200 << true << HelpTopic::Accounts;
    QTest::newRow("Rubrik") << MasterTable::Rubrik << "Rubrik bearbeiten" << "Bestehende Rubriken"
                            << QStringList{"Ärger", "Miete", "Saldo"} << 3270 << false << HelpTopic::Categories;
}

void tst_frmkonto::opensInItsMode()
{
    QFETCH(MasterTable, mode);
    QFETCH(QString, caption);
    QFETCH(QString, label);
    QFETCH(QStringList, names);
    QFETCH(int, openHeight);
    QFETCH(bool, remarkShown);
    QFETCH(HelpTopic, topic);
    m_ledger->addKonto(QStringLiteral("Ohne Ende"), QVariant()); // no end date: live, as in every list
    // Its end date is the ledger's own today, the day that new entries get as day of creation. An
    // entry ending today already counts as deleted, so the expected categories leave it out.
    m_ledger->addRubrik(QStringLiteral("Heute gelöscht"), QStringLiteral("1997-05-31"));
    frmKonto& d = open(mode);

    QCOMPARE(d.windowTitle(), caption);
    QCOMPARE(d.lblKontoRubrik->text(), label);
    QCOMPARE(d.lstBezeichnung->accessibleName(), label);
    QCOMPARE(listed(d), names);
    QVERIFY(d.lstBezeichnung->selectedItems().isEmpty());
    QCOMPARE(helpTopicOf(&d), topic);
    // width() leaves out the window frame, so 4860 of the 4950 twips are expected.
    QCOMPARE(d.width(), twips(&d, 4950 - 90));
    QCOMPARE(d.height(), clientHeight(&d, 2800));
    QVERIFY(!d.txtBezeichnung->isVisible());
    QVERIFY(!d.txtBemerkung->isVisible());
    QVERIFY(d.rect().contains(d.cmdBeenden->geometry()));
    // A hidden field keeps its geometry. So its place below the lower edge can be checked, which
    // is where it has to lie until the dialog grows.
    QVERIFY(!d.rect().intersects(d.txtBezeichnung->geometry()));

    // New and Edit open the dialog to the same height: the name row, in account mode also the remark row.
    for (QPushButton* opener : {d.cmdNeu, d.cmdBearbeiten}) {
        // The second name is "Kasse" or "Miete", which both may be edited. New would do without a
        // mark, Edit would only show its message. Cancel at the end of the loop brings the dialog
        // back to browsing for the next opener.
        select(d, names[1]);
        opener->click();
        QCOMPARE(d.height(), clientHeight(&d, openHeight));
        QVERIFY(d.txtBezeichnung->isVisible() && d.lblBezeichnung->isVisible() && d.lblMaxZeichen->isVisible());
        QVERIFY(d.rect().contains(d.txtBezeichnung->geometry()));
        QCOMPARE(d.txtBemerkung->isVisible(), remarkShown);
        QCOMPARE(d.lblBemerkung->isVisible(), remarkShown);
        // Two checks, because a field lying half over the edge is neither contained nor apart. In
        // category mode no part of the remark field may reach into the dialog.
        QCOMPARE(d.rect().contains(d.txtBemerkung->geometry()), remarkShown);
        QCOMPARE(d.rect().intersects(d.txtBemerkung->geometry()), remarkShown);
        d.cmdAbbrechen->click();
        QCOMPARE(d.height(), clientHeight(&d, 2800));
        QVERIFY(!d.txtBezeichnung->isVisible());
    }
}

void tst_frmkonto::controlsCaptionsAndFields()
{
    frmKonto& d = open();
    // Without an active window there is no focus widget, and the focus checks below would fail
    // whatever the dialog does.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    const QList<std::pair<QPushButton*, QString>> buttons{
        {d.cmdNeu, "&Neu >>"},          {d.cmdBearbeiten, "&Bearbeiten >>"}, {d.cmdLoeschen, "&Löschen"},
        {d.cmdSpeichern, "&Speichern"}, {d.cmdAbbrechen, "&Abbrechen"},      {d.cmdBeenden, "&Ende"}};
    for (const auto& [button, caption] : buttons) {
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->size(), QSize(twips(button, 1185), twips(button, 375)));
        // With no default button, Return in a field presses nothing;
        // enterPressesOnlyAFocusedButtonAndEscapeEnde() relies on that.
        QVERIFY(!button->isDefault());
    }
    // The object name has the umlaut that the C++ member does without. stateMachine() and
    // saldoIsRefusedInEveryState() find the button by "cmd" + "Löschen", so the name has to stay
    // this way.
    QCOMPARE(d.cmdLoeschen->objectName(), QStringLiteral("cmdLöschen"));
    QCOMPARE(d.lblBezeichnung->text(), QStringLiteral("Bezeichnung"));
    QCOMPARE(d.lblMaxZeichen->text(), QStringLiteral("(max. 20 Zeichen)"));
    // Checks that the hint is not cut off in the font in use: the label has a width of its own
    // that does not follow the text.
    QVERIFY(d.lblMaxZeichen->fontMetrics().horizontalAdvance(d.lblMaxZeichen->text()) <= d.lblMaxZeichen->width());
    QVERIFY(d.lblMaxZeichen->geometry().right() < d.width());
    QCOMPARE(d.lblBemerkung->text(), QStringLiteral("Bemerkung"));
    QCOMPARE(d.txtBezeichnung->accessibleName(), QStringLiteral("Bezeichnung"));
    QCOMPARE(d.txtBemerkung->accessibleName(), QStringLiteral("Bemerkung"));
    // 2550 twips lies below the 2395 of the closed dialog and above the 2865 of the open category
    // dialog, so the name row comes into view in both modes.
    QCOMPARE(d.txtBezeichnung->pos(), QPoint(twips(&d, 1710), twips(&d, 2550)));
    // The field ends at 2970 + 735 = 3705 twips, within the 3795 of the open account dialog. It
    // begins below the 2865 of the category dialog, where it has to stay out of sight.
    QCOMPARE(d.txtBemerkung->geometry(), QRect(twips(&d, 1725), twips(&d, 2970), twips(&d, 3120), twips(&d, 735)));

    d.cmdNeu->click();
    // The name takes 20 characters, the remark 100, also when pasted; both select their text on focus.
    QCOMPARE(QApplication::focusWidget(), d.txtBezeichnung);
    // 26 letters are typed; the last six, "u" to "z", have to be dropped.
    QTest::keyClicks(d.txtBezeichnung, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    QCOMPARE(d.txtBezeichnung->text(), QStringLiteral("abcdefghijklmnopqrst"));
    d.txtBemerkung->setFocus();
    QTest::keyClicks(d.txtBemerkung, QString(98, u'x'));
    QTest::keyClick(d.txtBemerkung, Qt::Key_Return);
    // The 98 characters and the line break make 99, so "y" is the hundredth and "z" finds no room.
    // The line break counts as one character.
    QTest::keyClicks(d.txtBemerkung, QStringLiteral("yz"));
    QCOMPARE(d.txtBemerkung->toPlainText(), QString(98, u'x') + QStringLiteral("\ny"));
    d.txtBezeichnung->setFocus();
    // The text may be marked only some time after the focus has come, so the check waits for it.
    QTRY_COMPARE(d.txtBezeichnung->selectedText(), QStringLiteral("abcdefghijklmnopqrst"));
    d.txtBemerkung->setFocus();
    // A text cursor gives a line break in its selection as one separator character, so the size is
    // 100 here too.
    QTRY_COMPARE(d.txtBemerkung->textCursor().selectedText().size(), 100);
    // The whole remark is marked, so one Backspace empties the field for the paste that follows.
    QTest::keyClick(d.txtBemerkung, Qt::Key_Backspace);
    QApplication::clipboard()->setText(QString(120, u'p'));
    // These six characters stand in the field already, so 94 of the 120 pasted ones fit. The paste
    // has to be cut to the room left, not refused as a whole.
    d.txtBemerkung->appendPlainText(QStringLiteral("Bank: "));
    d.txtBemerkung->paste();
    QCOMPARE(d.txtBemerkung->toPlainText(), QStringLiteral("Bank: ") + QString(94, u'p'));
    QTest::keyClick(d.txtBemerkung, Qt::Key_Tab); // moves on instead of typing a tab
    QCOMPARE(QApplication::focusWidget(), d.cmdSpeichern);
}

void tst_frmkonto::tabLeadsOverTheButtonsIntoTheFields_data()
{
    QTest::addColumn<MasterTable>("mode");
    // The tests name a state as state() returns it; enter() compares the two texts.
    QTest::addColumn<QString>("wanted"); // the state, as enter() takes it
    QTest::addColumn<QStringList>("expected");
    // From the list over the buttons into the fields shown and on to "Speichern"; a disabled button
    // and the fields below the dialog's edge are passed over.
    const QStringList browsing{"lstBezeichnung", "cmdNeu", "cmdBearbeiten", "cmdLöschen", "cmdSpeichern",
                               "cmdAbbrechen", "cmdBeenden"};
    QTest::newRow("accounts, browsing") << MasterTable::Konto << "browsing" << browsing;
    QTest::newRow("categories, browsing") << MasterTable::Rubrik << "browsing" << browsing;
    // "cmdNeu" is missing because New is disabled while a new entry is typed. While editing,
    // "cmdBearbeiten" is missing for the same reason.
    QTest::newRow("accounts, new entry")
        << MasterTable::Konto << "new"
        << QStringList{"lstBezeichnung", "cmdBearbeiten", "cmdLöschen", "txtBezeichnung", "txtBemerkung",
                       "cmdSpeichern", "cmdAbbrechen", "cmdBeenden"};
    // The remark field belongs to accounts only, so Tab goes from the name straight to
    // "Speichern".
    QTest::newRow("categories, new entry")
        << MasterTable::Rubrik << "new"
        << QStringList{"lstBezeichnung", "cmdBearbeiten", "cmdLöschen", "txtBezeichnung", "cmdSpeichern",
                       "cmdAbbrechen", "cmdBeenden"};
    QTest::newRow("accounts, editing")
        << MasterTable::Konto << "editing"
        << QStringList{"lstBezeichnung", "cmdNeu", "cmdLöschen", "txtBezeichnung", "txtBemerkung", "cmdSpeichern",
                       "cmdAbbrechen", "cmdBeenden"};
    QTest::newRow("categories, editing")
        << MasterTable::Rubrik << "editing"
        << QStringList{"lstBezeichnung", "cmdNeu", "cmdLöschen", "txtBezeichnung", "cmdSpeichern", "cmdAbbrechen",
                       "cmdBeenden"};
}

void tst_frmkonto::tabLeadsOverTheButtonsIntoTheFields()
{
    QFETCH(MasterTable, mode);
    QFETCH(QString, wanted);
    QFETCH(QStringList, expected);
    frmKonto& d = open(mode);
    enter(wanted);
    ZELVIN_COMPARE_TAB_ORDER(d.lstBezeichnung, expected);
}

void tst_frmkonto::stateMachine_data()
{
    QTest::addColumn<QString>("from");
    // The entry marked after the starting state was reached; empty stands for no mark.
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("to");
    // Empty means that no box at all may appear.
    QTest::addColumn<QString>("message");
    QTest::newRow("browsing: Neu") << "browsing" << "" << "Neu" << "new" << "";
    QTest::newRow("browsing: Bearbeiten") << "browsing" << "Kasse" << "Bearbeiten" << "editing" << "";
    QTest::newRow("browsing: double-click") << "browsing" << "Kasse" << "Doppelklick" << "editing" << "";
    QTest::newRow("browsing: Bearbeiten, nothing marked") << "browsing" << "" << "Bearbeiten" << "browsing" << noChoiceEdit;
    QTest::newRow("browsing: Löschen, nothing marked") << "browsing" << "" << "Löschen" << "browsing" << noChoiceDelete;
    // Save and Cancel can be clicked while browsing, as the tab order shows them too, but they
    // must do nothing and say nothing.
    QTest::newRow("browsing: Speichern") << "browsing" << "Kasse" << "Speichern" << "browsing" << "";
    QTest::newRow("browsing: Abbrechen") << "browsing" << "Kasse" << "Abbrechen" << "browsing" << "";
    // New is disabled in this state, and click() on a disabled button does nothing.
    QTest::newRow("new: Neu") << "new" << "Kasse" << "Neu" << "new" << "";
    // Edit stays enabled while a new entry is typed, which is how state() tells this state from
    // the others. It must do nothing all the same, with or without a mark; only "Saldo" still
    // brings up its refusal.
    QTest::newRow("new: Bearbeiten") << "new" << "Kasse" << "Bearbeiten" << "new" << "";
    QTest::newRow("new: Bearbeiten, nothing marked") << "new" << "" << "Bearbeiten" << "new" << "";
    QTest::newRow("new: double-click") << "new" << "Kasse" << "Doppelklick" << "new" << "";
    QTest::newRow("new: Löschen") << "new" << "Kasse" << "Löschen" << "new" << "";
    QTest::newRow("new: Löschen, nothing marked") << "new" << "" << "Löschen" << "new" << "";
    QTest::newRow("new: Speichern without name") << "new" << "" << "Speichern" << "new" << emptyName;
    QTest::newRow("new: Abbrechen") << "new" << "" << "Abbrechen" << "browsing" << "";
    QTest::newRow("editing: Neu") << "editing" << "Bank" << "Neu" << "editing" << "";
    QTest::newRow("editing: Löschen") << "editing" << "Bank" << "Löschen" << "editing" << "";
    QTest::newRow("editing: Löschen, nothing marked") << "editing" << "" << "Löschen" << "editing" << "";
    // The one action here that changes the loaded entry without leaving the state: the fields then
    // show "Kasse" instead of "Bank".
    QTest::newRow("editing: double-click another") << "editing" << "Kasse" << "Doppelklick" << "editing" << "";
    QTest::newRow("editing: Abbrechen") << "editing" << "Bank" << "Abbrechen" << "browsing" << "";
}

void tst_frmkonto::stateMachine()
{
    QFETCH(QString, from);
    QFETCH(QString, selected);
    QFETCH(QString, action);
    QFETCH(QString, to);
    QFETCH(QString, message);
    frmKonto& d = open();
    enter(from);
    // Taken before the mark moves: "Bank" after entering by Edit, empty after New. Actions that do
    // nothing are measured against it.
    const QString loaded = d.txtBezeichnung->text();
    // Comes after enter(), which marks an entry of its own for Edit and would otherwise replace
    // this choice.
    select(d, selected);
    // Any other action is the end of a button's object name: "Löschen" leads to "cmdLöschen".
    if (action == QLatin1String("Doppelklick"))
        doubleClick(d, selected);
    else
        d.findChild<QPushButton*>(QStringLiteral("cmd") + action)->click();

    QCOMPARE(state(d), to);
    QCOMPARE(m_ledger->messages().lastText(), message);
    QCOMPARE(m_ledger->messages().shown.size(), message.isEmpty() ? 0 : 1);
    // The height goes with the state: opened by New or Edit, closed again as soon as browsing
    // returns.
    QCOMPARE(d.height(), clientHeight(&d, to == QLatin1String("browsing") ? 2800 : 4200));
    // What Edit loads; an action that does nothing leaves the fields as they were.
    if (to == QLatin1String("editing"))
        QCOMPARE(d.txtBezeichnung->text(), action == u"Neu" || action == u"Löschen" ? loaded : selected);
    else if (to == from)
        QCOMPARE(d.txtBezeichnung->text(), loaded);
    else
        QVERIFY(d.txtBezeichnung->text().isEmpty());
    // Dates are compared as text, and "3999" sorts before "3999-12-31". So the condition leaves
    // out the live entries, and a row besides "Alt" would mean that an action had deleted
    // something.
    QCOMPARE(row(m_ledger->db(), QStringLiteral("Konto"), QStringLiteral("bis < '3999'")),
             QStringLiteral("Alt|alte Bemerkung|1990-01-01|1997-03-14"));
    // "Bank", "Alt", "Kasse" and "Saldo": no action in the table may add a row.
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Konto")), 4);
    QVERIFY(d.isVisible());
}

void tst_frmkonto::saldoIsRefusedInEveryState_data()
{
    QTest::addColumn<MasterTable>("mode");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    const QString noEdit = QStringLiteral("Dieser Eintrag kann nicht bearbeitet werden!");
    const QString noDelete = QStringLiteral("Dieser Eintrag kann nicht gelöscht werden!");
    // Two tables, three states and two actions make twelve rows.
    for (MasterTable mode : {MasterTable::Konto, MasterTable::Rubrik}) {
        const char* table = mode == MasterTable::Konto ? "Konto" : "Rubrik";
        for (const char* from : {"browsing", "new", "editing"}) {
            // In the editing state "Bearbeiten" is disabled; a double-click still edits.
            const QString edit = QLatin1String(from) == QLatin1String("editing") ? QStringLiteral("Doppelklick") : QStringLiteral("Bearbeiten");
            QTest::addRow("%s %s: %s", table, from, qPrintable(edit)) << mode << from << edit << noEdit;
            // Delete does nothing for other entries while a new one is typed or one is edited. For
            // "Saldo" the refusal has to come in these states too.
            QTest::addRow("%s %s: Löschen", table, from) << mode << from << "Löschen" << noDelete;
        }
    }
}

void tst_frmkonto::saldoIsRefusedInEveryState()
{
    QFETCH(MasterTable, mode);
    QFETCH(QString, from);
    QFETCH(QString, action);
    QFETCH(QString, message);
    frmKonto& d = open(mode);
    enter(from);
    // The editing state has "Bank" or "Miete" loaded. The refused attempt must not replace it, nor
    // drop the input.
    const QString loaded = d.txtBezeichnung->text();
    select(d, QStringLiteral("Saldo"));
    if (action == QLatin1String("Doppelklick"))
        doubleClick(d, QStringLiteral("Saldo"));
    else
        d.findChild<QPushButton*>(QStringLiteral("cmd") + action)->click();

    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().lastText(), message);
    QCOMPARE(m_ledger->messages().shown.last().icon, MessageIcon::None);
    QCOMPARE(state(d), from);
    QCOMPARE(d.txtBezeichnung->text(), loaded);
    QVERIFY(listed(d).contains(QStringLiteral("Saldo")));
    // The fourth part of the row is the end date, which shows that the entry is still live.
    QCOMPARE(row(m_ledger->db(), QLatin1String(mode == MasterTable::Konto ? "Konto" : "Rubrik"),
                 QStringLiteral("Bezeichnung = 'Saldo'"))
                 .section(u'|', 3),
             QStringLiteral("3999-12-31"));
}

void tst_frmkonto::emptyNameIsRefused_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("new entry") << "new";
    QTest::newRow("editing") << "editing";
}

void tst_frmkonto::emptyNameIsRefused()
{
    QFETCH(QString, from);
    frmKonto& d = open();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    enter(from);
    // While editing, the field holds "Bank" at first, so clearing it makes both starting states
    // alike.
    d.txtBezeichnung->clear();
    // The refusal must leave the other field alone, so that the user only has to add the name.
    d.txtBemerkung->setPlainText(QStringLiteral("Bemerkung bleibt"));
    d.cmdSpeichern->click();
    QCOMPARE(m_ledger->messages().lastText(), emptyName);
    QCOMPARE(QApplication::focusWidget(), d.txtBezeichnung);
    QCOMPARE(state(d), from);
    QCOMPARE(d.txtBemerkung->toPlainText(), QStringLiteral("Bemerkung bleibt"));
    // In the editing state "Bank" is the entry being saved; neither its name nor its remark may
    // have been written.
    QCOMPARE(row(m_ledger->db(), QStringLiteral("Konto"), QStringLiteral("Bezeichnung = 'Bank'")),
             QStringLiteral("Bank|Hausbank|1996-02-01|3999-12-31"));
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Konto")), 4);
}

void tst_frmkonto::newEntryIsStored_data()
{
    QTest::addColumn<MasterTable>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("stored");
    // The line break in the remark has to reach the table as it is. The third part of the expected
    // row is the ledger's today, the fourth the end date of a live entry.
    QTest::newRow("account with remark") << MasterTable::Konto << "Sparbuch" << "Bank 12\nKto. 345"
                                         << "Sparbuch|Bank 12\nKto. 345|1997-05-31|3999-12-31";
    // Quotes, percent sign and backslash have a meaning in SQL or in patterns, and they have to
    // come back character by character. The empty remark is stored as "-".
    QTest::newRow("account without remark") << MasterTable::Konto << "Omas \"Spar'buch\" 1%\\" << ""
                                            << "Omas \"Spar'buch\" 1%\\|-|1997-05-31|3999-12-31";
    // The blanks at both ends are stored as typed; the name is not trimmed.
    QTest::newRow("category") << MasterTable::Rubrik << " Ökostrom " << "" << " Ökostrom |-|1997-05-31|3999-12-31";
}

void tst_frmkonto::newEntryIsStored()
{
    QFETCH(MasterTable, mode);
    QFETCH(QString, name);
    QFETCH(QString, remark);
    QFETCH(QString, stored);
    const QString table = tableName(mode);
    frmKonto& d = open(mode);
    const int before = count(m_ledger->db(), table);
    d.cmdNeu->click();
    d.txtBezeichnung->setText(name);
    // The remark field is not shown for categories, so there is nothing a user could enter.
    if (mode == MasterTable::Konto)
        d.txtBemerkung->setPlainText(remark);
    d.cmdSpeichern->click();

    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(count(m_ledger->db(), table), before + 1);
    // The highest ID is the row just added. Looking it up by ID avoids having to put a name with
    // quotes into the condition.
    QCOMPARE(row(m_ledger->db(), table, QStringLiteral("ID = (SELECT max(ID) FROM %1)").arg(table)), stored);
    QCOMPARE(state(d), QStringLiteral("browsing"));
    QCOMPARE(d.height(), clientHeight(&d, 2800));
    QVERIFY(d.txtBezeichnung->text().isEmpty());
    QVERIFY(d.txtBemerkung->toPlainText().isEmpty());
    // The list has to be filled again after saving, without the dialog being opened anew.
    QVERIFY(listed(d).contains(name));

    // Edited again, the entry shows what was stored, "-" for a remark left empty.
    select(d, name);
    d.cmdBearbeiten->click();
    QCOMPARE(d.txtBezeichnung->text(), name);
    QCOMPARE(d.txtBemerkung->toPlainText(), remark.isEmpty() ? QStringLiteral("-") : remark);
}

void tst_frmkonto::nameOfALiveEntryIsTakenInAnyLetterCase_data()
{
    QTest::addColumn<MasterTable>("mode");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Bank/bank") << MasterTable::Konto << "bank";
    QTest::newRow("Bank/BANK") << MasterTable::Konto << "BANK";
    // SQLite's own comparison without regard to case folds only the letters A to Z. The umlaut
    // rows fail if the check relies on that alone.
    QTest::newRow("Ärger/ärger") << MasterTable::Rubrik << "ärger";
    QTest::newRow("Ärger/ÄRGER") << MasterTable::Rubrik << "ÄRGER";
    QTest::newRow("Saldo/saldo") << MasterTable::Rubrik << "saldo";
}

void tst_frmkonto::nameOfALiveEntryIsTakenInAnyLetterCase()
{
    QFETCH(MasterTable, mode);
    QFETCH(QString, typed);
    const QString table = tableName(mode);
    frmKonto& d = open(mode);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    const int before = count(m_ledger->db(), table);
    d.cmdNeu->click();
    // Typed key by key: umlauts one at a time, as the keyboard delivers them.
    for (const QChar c : typed)
        QTest::sendKeyEvent(QTest::KeyAction::Click, d.txtBezeichnung, Qt::Key_unknown, QString(c), {});
    QCOMPARE(d.txtBezeichnung->text(), typed);
    d.cmdSpeichern->click();

    QCOMPARE(m_ledger->messages().shown.size(), 1);
    // A reference into the recorded list, good here because no further box comes up before its
    // last use.
    const Message& message = m_ledger->messages().shown.first();
    QCOMPARE(message.lines, (QStringList{"Die von Ihnen eingegebene Bezeichnung", "ist bereits vorhanden."}));
    QCOMPARE(message.icon, MessageIcon::Information);
    QCOMPARE(message.buttons, MessageButtons::Ok);
    QCOMPARE(state(d), QStringLiteral("new"));
    QCOMPARE(QApplication::focusWidget(), d.txtBezeichnung);
    // The refused name stays in the field with the focus on it, so that the user can correct it
    // instead of typing it anew.
    QCOMPARE(d.txtBezeichnung->text(), typed);
    QCOMPARE(count(m_ledger->db(), table), before);
}

void tst_frmkonto::nameTakenByAnEntryWithoutEndDateStandsInTheList()
{
    // Another program wrote an account without end date: the name is refused as taken, and the user
    // finds it in the list, can edit it and delete it.
    const int other = m_ledger->addKonto(QStringLiteral("Tagesgeld"), QVariant());
    frmKonto& d = open();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QVERIFY(listed(d).contains(QStringLiteral("Tagesgeld")));
    QTest::mouseClick(d.cmdNeu, Qt::LeftButton);
    // Small letters on purpose: an entry without end date counts as live also for the comparison
    // without regard to case.
    QTest::keyClicks(d.txtBezeichnung, QStringLiteral("tagesgeld"));
    QTest::mouseClick(d.cmdSpeichern, Qt::LeftButton);
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Die von Ihnen eingegebene Bezeichnung\nist bereits vorhanden."));
    QTest::mouseClick(d.cmdAbbrechen, Qt::LeftButton);

    select(d, QStringLiteral("Tagesgeld"));
    QTest::mouseClick(d.cmdBearbeiten, Qt::LeftButton);
    QCOMPARE(state(d), QStringLiteral("editing"));
    QCOMPARE(d.txtBezeichnung->text(), QStringLiteral("Tagesgeld"));
    // The field has to be marked as a whole, or "Zinsen" would be added to the old remark.
    d.txtBemerkung->selectAll();
    QTest::keyClicks(d.txtBemerkung, QStringLiteral("Zinsen"));
    QTest::mouseClick(d.cmdSpeichern, Qt::LeftButton);
    QCOMPARE(state(d), QStringLiteral("browsing"));
    // Read by ID, so that the check holds for the very row that the other program wrote.
    QCOMPARE(m_ledger->db().value(QStringLiteral("SELECT Bemerkung FROM Konto WHERE ID = ?"), {other}).toString(),
             QStringLiteral("Zinsen"));

    m_ledger->messages().script({Answer::Yes});
    select(d, QStringLiteral("Tagesgeld"));
    QTest::mouseClick(d.cmdLoeschen, Qt::LeftButton);
    QVERIFY(!listed(d).contains(QStringLiteral("Tagesgeld")));
    // Deleting gives the entry its first end date, the ledger's today.
    QCOMPARE(m_ledger->db().value(QStringLiteral("SELECT bis FROM Konto WHERE ID = ?"), {other}).toString(),
             QStringLiteral("1997-05-31"));
}

void tst_frmkonto::nameOfADeletedEntryOffersTheUndo_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Ja") << Answer::Yes;
    QTest::newRow("Nein") << Answer::No;
}

void tst_frmkonto::nameOfADeletedEntryOffersTheUndo()
{
    QFETCH(Answer, answer);
    frmKonto& d = open();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.cmdNeu->click();
    // The deleted entry is called "Alt"; its name has to be found in other letter case too.
    d.txtBezeichnung->setText(QStringLiteral("ALT"));
    d.txtBemerkung->setPlainText(QStringLiteral("neue Bemerkung"));
    // Has to stand before the click, which raises the question and goes on with its answer at
    // once.
    m_ledger->messages().script({answer});
    d.cmdSpeichern->click();

    QCOMPARE(m_ledger->messages().shown.size(), 1);
    const Message& question = m_ledger->messages().shown.first();
    // The day comes from the stored end date 1997-03-14, written the German way.
    QCOMPARE(question.lines, (QStringList{"Die von Ihnen eingegebene Bezeichnung", "wurde am 14.03.1997 gelöscht.",
                                          "Soll die Löschung wieder rückgängig", "gemacht werden?"}));
    QCOMPARE(question.icon, MessageIcon::Question);
    QCOMPARE(question.buttons, MessageButtons::YesNo);
    // Neither answer adds a row: Ja gives the old one its open end date back, Nein writes nothing.
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Konto")), 4);
    if (answer == Answer::Yes) {
        // The old entry is back as it was: its name, its remark, its day of creation.
        QCOMPARE(row(m_ledger->db(), QStringLiteral("Konto"), QStringLiteral("Bezeichnung = 'Alt'")),
                 QStringLiteral("Alt|alte Bemerkung|1990-01-01|3999-12-31"));
        QCOMPARE(listed(d), (QStringList{"Alt", "Bank", "Kasse", "Saldo"}));
        QCOMPARE(state(d), QStringLiteral("browsing"));
    } else {
        QCOMPARE(row(m_ledger->db(), QStringLiteral("Konto"), QStringLiteral("Bezeichnung = 'Alt'")),
                 QStringLiteral("Alt|alte Bemerkung|1990-01-01|1997-03-14"));
        // After Nein the user is still typing the new entry, with the name kept to be changed.
        QCOMPARE(listed(d), (QStringList{"Bank", "Kasse", "Saldo"}));
        QCOMPARE(state(d), QStringLiteral("new"));
        QCOMPARE(d.txtBezeichnung->text(), QStringLiteral("ALT"));
        QCOMPARE(QApplication::focusWidget(), d.txtBezeichnung);
    }
}

void tst_frmkonto::deleteAsksAndRefillsTheList_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Ja") << Answer::Yes;
    QTest::newRow("Nein") << Answer::No;
}

void tst_frmkonto::deleteAsksAndRefillsTheList()
{
    QFETCH(Answer, answer);
    frmKonto& d = open();
    m_ledger->addKonto(QStringLiteral("Anderswo angelegt")); // shows once the list is filled again
    select(d, QStringLiteral("Kasse"));
    m_ledger->messages().script({answer});
    d.cmdLoeschen->click();

    QCOMPARE(m_ledger->messages().shown.size(), 1);
    const Message& question = m_ledger->messages().shown.first();
    QCOMPARE(question.lines, (QStringList{"Wollen Sie den Eintrag", "Kasse wirklich löschen?"}));
    QCOMPARE(question.icon, MessageIcon::Question);
    QCOMPARE(question.buttons, MessageButtons::YesNo);
    const bool deleted = answer == Answer::Yes;
    QCOMPARE(row(m_ledger->db(), QStringLiteral("Konto"), QStringLiteral("Bezeichnung = 'Kasse'")).section(u'|', 3),
             deleted ? QStringLiteral("1997-05-31") : QStringLiteral("3999-12-31"));
    // "Anderswo angelegt" is expected after either answer, so the list is read afresh even when
    // nothing was deleted.
    QCOMPARE(listed(d), deleted ? (QStringList{"Anderswo angelegt", "Bank", "Saldo"})
                                : (QStringList{"Anderswo angelegt", "Bank", "Kasse", "Saldo"}));
    // The four entries of init() and the one added here; the deleted one is still among them.
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Konto")), 5);
    QCOMPARE(state(d), QStringLiteral("browsing"));
}

void tst_frmkonto::deletingTheLastEntryEmptiesTheList()
{
    // Leaves "Kasse" as the only live account; the others end before the ledger's today.
    m_ledger->db().run(QStringLiteral("UPDATE Konto SET bis = '1997-01-01' WHERE Bezeichnung <> 'Kasse'"));
    frmKonto& d = open();
    QCOMPARE(listed(d), QStringList{"Kasse"});
    select(d, QStringLiteral("Kasse"));
    // No answer is scripted, and the question then counts as answered Ja; several tests below
    // build on this.
    d.cmdLoeschen->click();
    QCOMPARE(d.lstBezeichnung->count(), 0);
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Konto")), 4);
}

void tst_frmkonto::liveAndDeletedEntryOfOneName()
{
    // A deleted "Kasse" older than the live one: Edit and Delete both work on the live one.
    m_ledger->db().run(QStringLiteral("UPDATE Konto SET Bemerkung = 'jetzt' WHERE Bezeichnung = 'Kasse'"));
    // The ID -1 puts the deleted row ahead of the live one. A look-up by name that leaves out the
    // end date could then easily hit the wrong row.
    m_ledger->db().run(QStringLiteral("INSERT INTO Konto (ID, Bezeichnung, Bemerkung, von, bis) "
                                      "VALUES (-1, 'Kasse', 'früher', '1990-01-01', '1996-12-31')"));
    frmKonto& d = open();
    select(d, QStringLiteral("Kasse"));
    d.cmdBearbeiten->click();
    QCOMPARE(d.txtBemerkung->toPlainText(), QStringLiteral("jetzt"));
    d.cmdAbbrechen->click();

    select(d, QStringLiteral("Kasse"));
    d.cmdLoeschen->click();
    // The live "Kasse" was created on the ledger's today and is deleted on the same day, so its
    // row shows that date twice. The older row keeps its end date of 1996.
    QCOMPARE(row(m_ledger->db(), QStringLiteral("Konto"), QStringLiteral("Bezeichnung = 'Kasse' ORDER BY ID")),
             QStringLiteral("Kasse|früher|1990-01-01|1996-12-31 / Kasse|jetzt|1997-05-31|1997-05-31"));
    QVERIFY(!listed(d).contains(QStringLiteral("Kasse")));
}

void tst_frmkonto::rename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stored");
    QTest::newRow("a new name") << "Hausbank" << true;
    // The check for a taken name has to leave out the edited entry itself, or a change of letter
    // case alone would be refused.
    QTest::newRow("its own name in other letter case") << "BANK" << true;
    QTest::newRow("another live entry's name") << "Kasse" << false;
    QTest::newRow("another live entry's name, other case") << "kasse" << false;
    // A deleted entry's name is free for a rename and raises no question. Only a new entry of that
    // name is offered the undo.
    QTest::newRow("a deleted entry's name") << "Alt" << true;
}

void tst_frmkonto::rename()
{
    QFETCH(QString, name);
    QFETCH(bool, stored);
    frmKonto& d = open();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    select(d, QStringLiteral("Bank"));
    d.cmdBearbeiten->click();
    QCOMPARE(d.txtBezeichnung->text(), QStringLiteral("Bank"));
    QCOMPARE(d.txtBemerkung->toPlainText(), QStringLiteral("Hausbank"));
    d.txtBezeichnung->setText(name);
    // Shows that an emptied remark is stored as "-" when an entry is edited, as for a new one.
    d.txtBemerkung->clear();
    d.cmdSpeichern->click();

    if (stored) {
        QVERIFY(m_ledger->messages().shown.isEmpty());
        // The row is found by its day of creation, since its name is what has changed. That day
        // has to survive the rename.
        QCOMPARE(row(m_ledger->db(), QStringLiteral("Konto"), QStringLiteral("von = '1996-02-01'")),
                 name + QStringLiteral("|-|1996-02-01|3999-12-31"));
        QVERIFY(listed(d).contains(name));
        QCOMPARE(state(d), QStringLiteral("browsing"));
    } else {
        QCOMPARE(m_ledger->messages().shown.size(), 1);
        QCOMPARE(m_ledger->messages().shown.first().lines,
                 (QStringList{"Die von Ihnen eingegebene Bezeichnung", "ist bereits vorhanden."}));
        QCOMPARE(m_ledger->messages().shown.first().icon, MessageIcon::Information);
        QCOMPARE(row(m_ledger->db(), QStringLiteral("Konto"), QStringLiteral("von = '1996-02-01'")),
                 QStringLiteral("Bank|Hausbank|1996-02-01|3999-12-31"));
        // After a refusal the dialog goes on editing and keeps the refused name; the row still has
        // the old one.
        QCOMPARE(state(d), QStringLiteral("editing"));
        QCOMPARE(d.txtBezeichnung->text(), name);
        QCOMPARE(QApplication::focusWidget(), d.txtBezeichnung);
    }
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Konto")), 4);
}

void tst_frmkonto::editingKeepsALongerStoredName()
{
    // The name field takes 20 characters from the keyboard; a longer name stored by another tool is
    // loaded whole and saved whole when only the remark is changed.
    const QString name = QStringLiteral("Tagesgeldkonto Direktbank Nord");
    // This name has 30 characters, ten more than the field takes from the keyboard.
    m_ledger->addKonto(name);
    frmKonto& d = open();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    doubleClick(d, name);
    // A QLineEdit with a maximum length of 20 would cut a text set by the program too, here to
    // "Tagesgeldkonto Direk". The limit may therefore hold for input only, or saving would shorten
    // the stored name.
    QCOMPARE(d.txtBezeichnung->text(), name);
    QTest::mouseClick(d.txtBemerkung->viewport(), Qt::LeftButton);
    QApplication::processEvents(); // the field selects its whole text once it has the focus
    QTest::keyClicks(d.txtBemerkung, QStringLiteral("Zinsen"));
    QTest::mouseClick(d.cmdSpeichern, Qt::LeftButton);
    QVERIFY(m_ledger->messages().shown.isEmpty());
    // Only name and remark are compared. The condition finds the row by its new remark, so an
    // empty result would mean that it was not saved.
    QCOMPARE(row(m_ledger->db(), QStringLiteral("Konto"), QStringLiteral("Bemerkung = 'Zinsen'")).section(u'|', 0, 1),
             name + QStringLiteral("|Zinsen"));
    QVERIFY(listed(d).contains(name));
}

void tst_frmkonto::doubleClickWhileEditingLoadsAnotherEntry()
{
    frmKonto& d = open();
    select(d, QStringLiteral("Bank"));
    d.cmdBearbeiten->click();
    // Never saved: the double-click that follows replaces it without a question.
    d.txtBezeichnung->setText(QStringLiteral("nicht gespeichert"));
    doubleClick(d, QStringLiteral("Kasse"));
    QCOMPARE(d.txtBezeichnung->text(), QStringLiteral("Kasse"));
    QCOMPARE(d.txtBemerkung->toPlainText(), QStringLiteral("-"));
    // Saving has to go to the entry loaded last. Written to the one opened first, the name would
    // turn up in the row of "Bank".
    d.txtBezeichnung->setText(QStringLiteral("Portemonnaie"));
    d.cmdSpeichern->click();
    QCOMPARE(listed(d), (QStringList{"Bank", "Portemonnaie", "Saldo"}));
    QCOMPARE(row(m_ledger->db(), QStringLiteral("Konto"), QStringLiteral("von = '1996-02-01'")),
             QStringLiteral("Bank|Hausbank|1996-02-01|3999-12-31"));
}

void tst_frmkonto::editedEntryNoLongerLive()
{
    frmKonto& d = open();
    select(d, QStringLiteral("Bank"));
    d.cmdBearbeiten->click();
    // Stands for another program that deletes the entry while the dialog has it loaded.
    m_ledger->db().run(QStringLiteral("UPDATE Konto SET bis = '1997-05-31' WHERE Bezeichnung = 'Bank'"));
    d.txtBezeichnung->setText(QStringLiteral("Neuer Name"));
    d.cmdSpeichern->click();
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("FEHLER in Routine cmdSpeichern!"));
    QCOMPARE(m_ledger->messages().shown.last().icon, MessageIcon::None);
    // Nothing is left to edit, so the dialog returns to browsing and fills the list again. The
    // name typed is given up rather than written to the deleted row.
    QCOMPARE(state(d), QStringLiteral("browsing"));
    QCOMPARE(listed(d), (QStringList{"Kasse", "Saldo"}));
    QCOMPARE(row(m_ledger->db(), QStringLiteral("Konto"), QStringLiteral("von = '1996-02-01'")),
             QStringLiteral("Bank|Hausbank|1996-02-01|1997-05-31"));
}

void tst_frmkonto::endAsksOutsideBrowsing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    // The answer is scripted but not asked for: while browsing the dialog closes at once.
    QTest::newRow("browsing") << "browsing" << Answer::No << false << true;
    QTest::newRow("new, Ja") << "new" << Answer::Yes << true << true;
    QTest::newRow("new, Nein") << "new" << Answer::No << true << false;
    QTest::newRow("editing, Ja") << "editing" << Answer::Yes << true << true;
    QTest::newRow("editing, Nein") << "editing" << Answer::No << true << false;
}

void tst_frmkonto::endAsksOutsideBrowsing()
{
    QFETCH(QString, from);
    QFETCH(Answer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    frmKonto& d = open();
    enter(from);
    // Set while browsing as well, where the field is hidden. The question has to depend on the
    // state, not on text in the field.
    d.txtBezeichnung->setText(QStringLiteral("Ungespeichert"));
    m_ledger->messages().script({answer});
    d.cmdBeenden->click();

    QCOMPARE(m_ledger->messages().shown.size(), asked ? 1 : 0);
    if (asked) {
        const Message& question = m_ledger->messages().shown.first();
        QCOMPARE(question.lines, (QStringList{"Wollen Sie wirklich beenden?", "Alle nicht gespeicherten Daten gehen",
                                              "verloren, wenn Sie auf 'Ja' klicken!"}));
        QCOMPARE(question.icon, MessageIcon::Exclamation);
        QCOMPARE(question.buttons, MessageButtons::YesNo);
    }
    QCOMPARE(d.isVisible(), !closed);
    // Closing only hides the dialog, which m_dialog still owns, so its state can be read
    // afterwards; it has to be the old one after Ja too.
    QCOMPARE(state(d), from);
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Konto")), 4);
}

void tst_frmkonto::windowFrameClosesWithoutQuestion()
{
    frmKonto& d = open();
    enter(QStringLiteral("new"));
    d.txtBezeichnung->setText(QStringLiteral("Ungespeichert"));
    // close() takes the way of the button in the window frame. Unlike "Ende" and Escape this way
    // asks nothing, and the input is lost.
    d.close();
    QVERIFY(!d.isVisible());
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Konto")), 4);
}

void tst_frmkonto::enterPressesOnlyAFocusedButtonAndEscapeEnde()
{
    frmKonto& d = open();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    enter(QStringLiteral("new"));
    d.txtBezeichnung->setText(QStringLiteral("Neu"));
    QTest::keyClick(d.txtBezeichnung, Qt::Key_Return);
    QVERIFY(d.isVisible());
    QCOMPARE(state(d), QStringLiteral("new"));
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Konto")), 4);

    // Escape is "Ende": with input not yet saved it asks first, and "Nein" keeps everything.
    m_ledger->messages().script({Answer::No});
    QTest::keyClick(d.txtBezeichnung, Qt::Key_Escape);
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown.first().lines.first(), QStringLiteral("Wollen Sie wirklich beenden?"));
    QVERIFY(d.isVisible());
    QCOMPARE(state(d), QStringLiteral("new"));
    QCOMPARE(d.txtBezeichnung->text(), QStringLiteral("Neu"));

    // With the focus on the button Return presses it, whereas in the name field above it did
    // nothing.
    d.cmdSpeichern->setFocus();
    QTest::keyClick(d.cmdSpeichern, Qt::Key_Return);
    QTRY_COMPARE(state(d), QStringLiteral("browsing"));
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Konto")), 5);

    // While browsing Escape closes at once, as "Ende" does.
    QTest::keyClick(d.lstBezeichnung, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    // Still the one question from before: neither saving nor closing while browsing brought up
    // another.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
}

void tst_frmkonto::failuresGoToTheErrorReport_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("boxes");
    // After Ja: a failed list keeps what it showed; a failed look-up or save stops the handler and
    // keeps the input; a failed deletion goes on and fills the list again. The boxes are the report
    // and the question asked before it, if any: no later step ran into a second report.
    QTest::newRow("filling the list") << "list" << "SucheBezeichnungen (frmKonto)" << "browsing" << "" << 1;
    QTest::newRow("Edit") << "edit" << "cmdBearbeiten_Click (frmKonto)" << "browsing" << "" << 1;
    // The question whether to delete comes first, then the report.
    QTest::newRow("Delete") << "delete" << "cmdLöschen_Click (frmKonto)" << "browsing" << "" << 2;
    QTest::newRow("Save a new entry") << "create" << "cmdSpeichern_Click (frmKonto)" << "new" << "Neu" << 1;
    QTest::newRow("Save, the name cannot be checked") << "check" << "cmdSpeichern_Click (frmKonto)" << "new" << "Neu" << 1;
    // The first box offers the undo for "Alt"; taking it up leads to the write that fails.
    QTest::newRow("Save restores a deleted entry") << "restore" << "cmdSpeichern_Click (frmKonto)" << "new" << "Alt" << 2;
    QTest::newRow("Save an edited entry") << "change" << "cmdSpeichern_Click (frmKonto)" << "editing" << "Umbenannt" << 1;
}

void tst_frmkonto::failuresGoToTheErrorReport()
{
    QFETCH(QString, failing);
    QFETCH(QString, routine);
    QFETCH(QString, after);
    QFETCH(QString, name);
    QFETCH(int, boxes);
    Database& db = m_ledger->db();
    const QString fault = QStringLiteral("Datenträger voll");
    // Makes the next write of the given kind fail with a text the test knows. The trigger acts
    // before the row is changed, and ABORT takes back the statement but leaves an open transaction
    // open; the check of inTransaction() below is there for that. The trigger's name is fixed, so
    // it can be called once per row of data.
    const auto refuse = [&](const char* statement) {
        db.run(QStringLiteral("CREATE TRIGGER Sperre BEFORE %1 ON Konto BEGIN SELECT RAISE(ABORT, '%2'); END")
                   .arg(QLatin1String(statement), fault));
    };
    // With the table renamed the error text is SQLite's own instead of the fault above, and the
    // rows cannot be read under the old name. The checks of both are left out then.
    const bool tableGone = failing == u"list" || failing == u"edit" || failing == u"check";
    // Has to happen before open(), as the list is filled while the dialog opens.
    if (failing == u"list")
        db.run(QStringLiteral("ALTER TABLE Konto RENAME TO KontoWeg"));
    frmKonto& d = open();
    if (failing == u"edit") {
        // Only after opening, so that the list still has "Bank" to mark and the failure falls to
        // Edit.
        db.run(QStringLiteral("ALTER TABLE Konto RENAME TO KontoWeg"));
        select(d, QStringLiteral("Bank"));
        d.cmdBearbeiten->click();
    } else if (failing == u"delete") {
        refuse("UPDATE");
        select(d, QStringLiteral("Bank"));
        d.cmdLoeschen->click(); // the question is answered Ja
    } else if (failing == u"create" || failing == u"check" || failing == u"restore") {
        // Three ways to fail on one path: "create" at the insert, "check" already at the look-up
        // of the name, "restore" at the update that brings "Alt" back.
        if (failing == u"create")
            refuse("INSERT");
        else if (failing == u"check")
            db.run(QStringLiteral("ALTER TABLE Konto RENAME TO KontoWeg"));
        else
            refuse("UPDATE");
        d.cmdNeu->click();
        d.txtBezeichnung->setText(name);
        d.cmdSpeichern->click(); // a deleted entry's name: the undo is answered Ja
    } else if (failing == u"change") {
        refuse("UPDATE");
        select(d, QStringLiteral("Bank"));
        d.cmdBearbeiten->click();
        d.txtBezeichnung->setText(name);
        d.cmdSpeichern->click();
    }

    const QList<Message>& shown = m_ledger->messages().shown;
    QCOMPARE(shown.size(), boxes);
    const Message& report = shown.last();
    QCOMPARE(report.lines.size(), 6);
    QCOMPARE(report.lines[0], QStringLiteral("Es ist folgender Fehler im Modul"));
    QCOMPARE(report.lines[1], routine + QStringLiteral(" aufgetreten:"));
    if (!tableGone)
        QVERIFY2(report.lines[2].contains(fault), qPrintable(report.lines[2]));
    QCOMPARE(report.buttons, MessageButtons::YesNo);
    // The report is answered Ja here, so the program goes on; noInTheErrorReportEndsTheProgram()
    // has the other answer.
    QVERIFY(m_ledger->exits.isEmpty());
    QVERIFY(d.isVisible());
    QCOMPARE(state(d), after);
    QCOMPARE(d.txtBezeichnung->text(), name);
    // When the first filling fails there was nothing in the list to keep, so it is empty. In the
    // other cases the old names still stand.
    QCOMPARE(listed(d), failing == u"list" ? QStringList() : (QStringList{"Bank", "Kasse", "Saldo"}));
    QVERIFY(!db.inTransaction());
    if (!tableGone) {
        // Nothing was written.
        QCOMPARE(count(db, QStringLiteral("Konto")), 4);
        // No order is asked for; the rows come as init() entered them, "Bank" before "Alt".
        QCOMPARE(row(db, QStringLiteral("Konto"), QStringLiteral("bis < '3999' OR Bezeichnung = 'Bank'")),
                 QStringLiteral("Bank|Hausbank|1996-02-01|3999-12-31 / Alt|alte Bemerkung|1990-01-01|1997-03-14"));
    }
}

void tst_frmkonto::noInTheErrorReportEndsTheProgram()
{
    frmKonto& d = open();
    m_ledger->db().run(QStringLiteral("CREATE TRIGGER Sperre BEFORE UPDATE ON Konto BEGIN SELECT RAISE(ABORT, 'kaputt'); END"));
    select(d, QStringLiteral("Bank"));
    // Ja lets the deletion begin, which the trigger then refuses; Nein answers the report that
    // follows.
    m_ledger->messages().script({Answer::Yes, Answer::No});
    d.cmdLoeschen->click();
    QCOMPARE(m_ledger->messages().shown.size(), 3); // the question, the report, the farewell
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Das Programm wird nun beendet!"));
    // The ledger's context only notes the wish to end the program, with its exit code, so the test
    // can go on and look at the dialog.
    QCOMPARE(m_ledger->exits, QList<int>{1});
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

void tst_frmkonto::mainWindowListsShowTheChange_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("mode");
    QTest::newRow("button Konto bearbeiten") << "cmdKontoBearbeiten" << "Konto";
    QTest::newRow("menu Kontobez. bearbeiten") << "mnuKontobez" << "Konto";
    QTest::newRow("button Rubrik bearbeiten") << "cmdRubrikBearbeiten" << "Rubrik";
    QTest::newRow("menu Rubrikbez. bearbeiten") << "mnuRubrikbez" << "Rubrik";
}

void tst_frmkonto::mainWindowListsShowTheChange()
{
    QFETCH(QString, opener);
    QFETCH(QString, mode);
    frmZelvin window(m_ledger->context());
    window.start();
    QComboBox* list = mode == QLatin1String("Konto") ? window.cboKonto : window.cboRubrik;
    const QString gone = mode == QLatin1String("Konto") ? QStringLiteral("Kasse") : QStringLiteral("Miete");
    QVERIFY(items(list).contains(gone));
    // An entry is chosen that will be deleted, so the index of -1 at the end shows that the choice
    // was dropped and not that there never was one.
    zelvin::test::choose(list, gone);

    QString caption;
    // Has to be set up before the dialog is opened: opening it returns only once it is closed, so
    // the steps run from inside that call.
    zelvin::test::onNextModal([&](QWidget* modal) {
        auto* d = qobject_cast<frmKonto*>(modal);
        // Any other window is closed as well, or the test would wait for it without end. The
        // caption then stays empty and the comparison below fails.
        if (!d) {
            modal->close();
            return;
        }
        caption = d->windowTitle();
        d->cmdNeu->click();
        d->txtBezeichnung->setText(QStringLiteral("Neuzugang"));
        d->cmdSpeichern->click();
        select(*d, gone);
        d->cmdLoeschen->click(); // answered Ja
        d->cmdBeenden->click();
    });
    // The opener is the object name of a button or of a menu entry. The search for a button finds
    // nothing for a menu entry, which is then triggered as an action.
    if (auto* button = window.findChild<QPushButton*>(opener))
        button->click();
    else
        window.findChild<QAction*>(opener)->trigger();

    QCOMPARE(caption, mode + QStringLiteral(" bearbeiten"));
    QCOMPARE(window.txtKontoRubrik->text(), mode);
    QVERIFY(items(list).contains(QStringLiteral("Neuzugang")));
    QVERIFY(!items(list).contains(gone));
    // The list was filled again without the chosen entry and no other one may take its place. The
    // choice of all bookings is expected to be set along with it.
    QCOMPARE(list->currentIndex(), -1);
    QVERIFY(window.optAlleUmsaetze->isChecked());
}

ZELVIN_WIDGET_TEST_MAIN(tst_frmkonto)
#include "tst_frmkonto.moc"
