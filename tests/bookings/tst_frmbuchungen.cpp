/*
 * Drives the booking dialog through its widgets, by clicks, set texts and single keys, and then
 * checks the rows in the ledger, the messages shown, the focus and the dialog's result. init()
 * builds a new ledger, overview and dialog for each test and each data row, so no booking carries
 * over from one case to the next. A slot whose name ends in _data fills the table that the slot of
 * the same name fetches row by row. The usual path is to fill in the fields, script the answers to
 * coming messages, press "Buchen" or "Ende", and compare. Expected dates rest on a clock that
 * stands on 31.05.1997, and amounts are stored in hundredths, so "12,50" becomes 1250.
 */
#include "bookings/frmbuchungen.h"
#include "bookings/frozenperiod.h"
#include "bookings/posting.h"
#include "core/widgets/datacontrol.h"
#include "mainwindow/overview.h"
#include "driving.h"
#include "testledger.h"
#include "testmain.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::choose;

namespace {

// The stored bookings as "account category amount counterLink standingOrder remark date".
QStringList bookings(Database& db)
{
    // The inner joins drop a booking whose account or category ID finds no row. Sorting by ID
    // gives the order of insertion, so a transfer's own row comes before its counter row.
    QSqlQuery q = db.run(QStringLiteral("SELECT Konto.Bezeichnung, Rubrik.Bezeichnung, Betrag, GegenbuchungID, DauerbuchungID, "
                                        "Buchung.Bemerkung, Datum FROM Buchung JOIN Konto ON Konto.ID = KontoID "
                                        "JOIN Rubrik ON Rubrik.ID = RubrikID ORDER BY Buchung.ID"));
    QStringList rows;
    while (q.next()) {
        // The remark goes in with the last call, together with the date, so a percent sign and
        // digit inside a remark are not taken for a place marker. A counter link of NULL or 0 both
        // show as "-", because toLongLong() of a NULL value is 0.
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                    .arg(q.value(0).toString(), q.value(1).toString())
                    .arg(q.value(2).toLongLong())
                    .arg(q.value(3).toLongLong() == 0 ? QStringLiteral("-") : QStringLiteral("linked"))
                    .arg(q.value(4).toInt())
                    .arg(q.value(5).toString(), q.value(6).toString());
    }
    return rows;
}

int idOf(Database& db, const char* table, const QString& name)
{
    // A table name cannot be bound as a parameter, so it is pasted into the text and must come
    // from the test itself. The name searched for is bound, which lets "Omas 'Sparbuch'" through
    // with its quotes.
    return db.value(QStringLiteral("SELECT ID FROM %1 WHERE Bezeichnung = ?").arg(QLatin1String(table)), {name}).toInt();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() before and
// cleanup() after each run. One object serves them all, so a member that init() does not set keeps
// its value from test to test.
class tst_frmbuchungen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensReadyForAnExpense();
    void tabReachesEveryControl_data();
    void tabReachesEveryControl();
    void refusesBadEntries_data();
    void refusesBadEntries();
    void booksAndStaysOpen_data();
    void booksAndStaysOpen();
    void transferWritesALinkedPair();
    void counterAccountListIsIgnoredWhenNotTicked();
    void tickingAgainAsksForTheCounterAccountAgain();
    void enterAgainOnTheSameFormAsksFirst_data();
    void enterAgainOnTheSameFormAsksFirst();
    void dateFieldTakesQuickKeys_data();
    void dateFieldTakesQuickKeys();
    void freezeDateBoundary_data();
    void freezeDateBoundary();
    void chosenNameFindsTheLiveAccount();
    void failedPostingShowsNoSuccess();
    void accountDeletedByAnotherLedgerIsNotBooked();
    void noInTheErrorReportEndsTheProgram();
    void failedRequiredStepBooksNothing_data();
    void failedRequiredStepBooksNothing();
    void endAfterNoRefreshesNothing();
    void fieldsFilterKeysAndSelectOnFocus();
    void enterOnFocusedEndeAsksToEnd();
    void escapeAsksAsEndeDoes_data();
    void escapeAsksAsEndeDoes();
    void endAsksThenRefreshesTheOverview();
    void endAnsweredNoStays();
    void windowFrameClosesWithoutQuestionOrRefresh();
    void remarkOffersTheRemarksUsedBefore_data();
    void remarkOffersTheRemarksUsedBefore();
    void chosenRemarkFillsTheFieldsSelected_data();
    void chosenRemarkFillsTheFieldsSelected();
    void fieldsTheUserSetAreKept();
    void commonBookingTakesFewerKeys();

private:
    // An empty account, category or date leaves that field as it is. The amount is written even
    // when empty, so each caller decides on it.
    void fillIn(const QString& account, const QString& category, const QString& amount, const QString& date = {});

    // Keys as the user presses them: to the open list of offers while there is one, else to the
    // focused control. Each key press is counted in m_keysPressed.
    void press(const QString& keys);
    void press(Qt::Key key);
    QStringList offeredRemarks() const;
    // Declared outside the slots section on purpose: Qt Test would run a slot without parameters
    // and with a void result as a test of its own.
    void addRemarkFixture();

    // Counts on through both press() overloads and is not reset by init(). A test that reads it
    // must set it to 0 first.
    int m_keysPressed = 0;
    // The dialog is given a reference to the overview and the ledger's context, and the overview
    // is given that context too. Members are destroyed in reverse order, so this order of
    // declaration takes the dialog down first and the ledger last.
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<DataControl> m_overview;
    std::unique_ptr<frmBuchungen> m_dialog;
    // IDs of "Girokonto" and "Bargeld" in the current ledger, set again by each init().
    int m_giro = 0, m_bargeld = 0;
};

// Accounts and categories are stored before the dialog is built, so that its lists have them from
// the start. "Girokonto" goes in before "Bargeld", which lets opensReadyForAnExpense() tell
// sorting by name from the order of insertion.
void tst_frmbuchungen::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_bargeld = m_ledger->addKonto(QStringLiteral("Bargeld"));
    // The quotes in the name would break a query that pasted the name into its text.
    m_ledger->addKonto(QStringLiteral("Omas 'Sparbuch'"));
    // Ended before the day on which the clock stands, so the dialog's account list must leave it
    // out.
    m_ledger->addKonto(QStringLiteral("Geschlossen"), QStringLiteral("1997-01-01"));
    m_ledger->addRubrik(QStringLiteral("Miete"));
    m_ledger->addRubrik(QStringLiteral("Ärztliches"));
    m_overview = std::make_unique<DataControl>(m_ledger->context(), QStringLiteral("Anzeige"), overviewColumns());
    // The source covers May 1997 but is only set here, not run. The overview has 0 rows until
    // something refreshes it, and the tests of "Ende" and of closing the window rely on that.
    m_overview->setRecordSource(overviewSource(QDate(1997, 5, 1), QDate(1997, 5, 31), OverviewMode::AllBookings));
    m_dialog = std::make_unique<frmBuchungen>(m_ledger->context(), *m_overview);
}

void tst_frmbuchungen::cleanup()
{
    // The dialog goes first because it refers to the overview and the ledger, and the ledger last
    // because both others were built on its context.
    m_dialog.reset();
    m_overview.reset();
    m_ledger.reset();
}

void tst_frmbuchungen::fillIn(const QString& account, const QString& category, const QString& amount, const QString& date)
{
    if (!account.isEmpty())
        choose(m_dialog->cboKonto, account);
    if (!category.isEmpty())
        choose(m_dialog->cboRubrik, category);
    // setText() reaches the field without key presses, so neither the key filter nor the signal
    // textEdited takes part. Tests that are about typing send keys instead.
    m_dialog->txtBetrag->setText(amount);
    if (!date.isEmpty())
        m_dialog->txtDatum->setText(date);
}

void tst_frmbuchungen::dateFieldTakesQuickKeys_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("after");
    // The clock stands on 31.05.1997.
    QTest::newRow("a day later, into the next month") << "31.05.1997" << "+" << "01.06.1997";
    // Three single steps across the end of a month: 28.02., 27.02., 26.02., as 1997 has no leap
    // day. The next row makes one step from the same day in 1996 and lands on the 29th.
    QTest::newRow("three days earlier") << "01.03.1997" << "---" << "26.02.1997";
    QTest::newRow("into the leap day") << "01.03.1996" << "-" << "29.02.1996";
    QTest::newRow("heute") << "24.12.1996" << "h" << "31.05.1997";
    QTest::newRow("today, capital T") << "24.12.1996" << "T" << "31.05.1997";
    QTest::newRow("no date yet: from today") << "" << "+" << "01.06.1997";
    // "12.0" cannot be read as a date, so the step starts from the clock's day just as with an
    // empty field: 31.05. less one day is 30.05.
    QTest::newRow("half a date: from today") << "12.0" << "-" << "30.05.1997";
    // "+" first turns the field into 01.06.1997. The digit "1" then replaces that whole date, and
    // the other keys are added behind it. The text stays as typed, because the focus does not
    // leave the field.
    QTest::newRow("digits replace the stepped date") << "31.05.1997" << "+1.6.97" << "1.6.97";
}

void tst_frmbuchungen::dateFieldTakesQuickKeys()
{
    QFETCH(QString, before);
    QFETCH(QString, keys);
    QFETCH(QString, after);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_dialog->txtDatum->setFocus();
    m_dialog->txtDatum->setText(before);
    // The keys arrive one after another, so each one meets the text that the key before it left.
    // "---" is therefore three steps of one day.
    QTest::keyClicks(m_dialog->txtDatum, keys);
    QCOMPARE(m_dialog->txtDatum->text(), after);
}

void tst_frmbuchungen::opensReadyForAnExpense()
{
    frmBuchungen& d = *m_dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("Buchungen"));
    QVERIFY(d.optAusgabe->isChecked());
    QCOMPARE(d.txtDatum->text(), QStringLiteral("31.05.1997"));
    QVERIFY(d.txtBetrag->text().isEmpty());
    QVERIFY(d.txtBemerkung->text().isEmpty());
    // The dialog is not shown in this test, so isVisible() would be false for every control in it.
    // isHidden() tells whether the control itself was hidden.
    QVERIFY(d.cboGegenkonto->isHidden());
    QVERIFY(d.lblGegenbuchung->isHidden());
    QVERIFY(d.cmdBuchen->isDefault());
    QCOMPARE(d.cmdBuchen->text(), QStringLiteral("&Buchen"));
    QCOMPARE(d.cmdEnde->text(), QStringLiteral("&Ende"));
    QCOMPARE(d.txtBetrag->maxLength(), 10);
    QCOMPARE(d.txtDatum->maxLength(), 10);
    // Types 60 characters rather than reading maxLength(), so the limit is checked by its effect.
    QTest::keyClicks(d.txtBemerkung, QString(60, u'x'));
    QCOMPARE(d.txtBemerkung->text(), QString(50, u'x')); // typing stops at 50 characters as the user sees them
    d.txtBemerkung->clear();
    QCOMPARE(d.txtBetrag->accessibleName(), QStringLiteral("Welcher Betrag soll gebucht werden?"));
    QStringList accounts;
    for (int i = 0; i < d.cboKonto->count(); ++i)
        accounts << d.cboKonto->itemText(i);
    // Sorted by name and without "Geschlossen", whose end date has passed.
    QCOMPARE(accounts, (QStringList{QStringLiteral("Bargeld"), QStringLiteral("Girokonto"), QStringLiteral("Omas 'Sparbuch'")}));
    // "Ärztliches" has to sort as if it began with A. By plain character codes Ä comes after M,
    // and "Miete" would stand before it.
    QCOMPARE(d.cboRubrik->itemText(0), QStringLiteral("Ärztliches"));
    // No account is chosen in advance. The user has to pick one, or "Buchen" refuses with the
    // message tested in refusesBadEntries().
    QCOMPARE(d.cboKonto->currentIndex(), -1);
}

void tst_frmbuchungen::tabReachesEveryControl_data()
{
    // The strings are object names: "sign" is handed to findChild(), and "expected" lists the
    // stops in order, starting at cboKonto and coming round to the chosen radio button.
    QTest::addColumn<QString>("sign");
    QTest::addColumn<bool>("counterAccount");
    QTest::addColumn<QStringList>("expected");
    // Income and expense are one stop, at the chosen one, also when Tab comes to them from the end of
    // the dialog; the counter-account list only while shown.
    QTest::newRow("as opened") << "optAusgabe" << false
                               << QStringList{"cboKonto", "cboRubrik", "chkGegenbuchung", "txtBetrag", "txtDatum",
                                              "txtBemerkung", "cmdBuchen", "cmdEnde", "optAusgabe"};
    // Ticking the box adds exactly one stop, cboGegenkonto, directly behind the box. The last stop
    // changes to optEinnahme because that button is now the chosen one.
    QTest::newRow("income with counter-account")
        << "optEinnahme" << true
        << QStringList{"cboKonto", "cboRubrik", "chkGegenbuchung", "cboGegenkonto", "txtBetrag", "txtDatum",
                       "txtBemerkung", "cmdBuchen", "cmdEnde", "optEinnahme"};
}

void tst_frmbuchungen::tabReachesEveryControl()
{
    QFETCH(QString, sign);
    QFETCH(bool, counterAccount);
    QFETCH(QStringList, expected);
    frmBuchungen& d = *m_dialog;
    // Choosing the sign first matters, since the pair of radio buttons takes part in the tab order
    // with its checked button.
    d.findChild<QRadioButton*>(sign)->click();
    if (counterAccount)
        d.chkGegenbuchung->click();
    ZELVIN_COMPARE_TAB_ORDER(d.cboKonto, expected);
    // The arrow keys move the choice between income and expense (side by side).
    d.findChild<QWidget*>(sign)->setFocus();
    // Left leads from optAusgabe to optEinnahme and Right leads back. The key goes to whatever
    // holds the focus, so the check below also covers where setFocus() really landed.
    QTest::keyClick(QApplication::focusWidget(), sign == QLatin1String("optAusgabe") ? Qt::Key_Left : Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), d.findChild<QWidget*>(sign == QLatin1String("optAusgabe") ? "optEinnahme" : "optAusgabe"));
    // Moving the focus with an arrow key must move the choice as well, not the focus alone.
    QVERIFY(!d.findChild<QRadioButton*>(sign)->isChecked());
}

// Each row spoils one entry and keeps the others valid, so the message and the focus can be traced
// to that entry. An empty date leaves 31.05.1997 in the field, which is valid.
void tst_frmbuchungen::refusesBadEntries_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("counter");
    QTest::addColumn<QString>("counterAccount");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no account") << "" << "Miete" << false << "" << "1" << "" << "Bitte wählen Sie noch ein Konto aus." << "cboKonto";
    QTest::newRow("no category") << "Bargeld" << "" << false << "" << "1" << "" << "Bitte wählen Sie noch eine Rubrik aus." << "cboRubrik";
    // The counter-account list offers the chosen account too, as
    // tickingAgainAsksForTheCounterAccountAgain() shows, so picking it twice has to be caught when
    // booking.
    QTest::newRow("same counter-account") << "Bargeld" << "Miete" << true << "Bargeld" << "1" << ""
                                          << "Gegenkonto kann nicht gleich Konto sein. Bitte korrigieren." << "cboGegenkonto";
    QTest::newRow("no counter-account") << "Bargeld" << "Miete" << true << "" << "1" << ""
                                        << "Bitte wählen Sie noch ein Gegenkonto aus." << "cboGegenkonto";
    QTest::newRow("empty amount") << "Bargeld" << "Miete" << false << "" << "" << ""
                                  << "Sie haben keinen korrekten Betrag eingegeben. Bitte berichtigen." << "txtBetrag";
    // The key filter of the amount field lets every comma through, so a user can type this text
    // and the check on booking has to refuse it.
    QTest::newRow("two commas") << "Bargeld" << "Miete" << false << "" << "1,2,3" << ""
                                << "Sie haben keinen korrekten Betrag eingegeben. Bitte berichtigen." << "txtBetrag";
    QTest::newRow("31.02.1997") << "Bargeld" << "Miete" << false << "" << "1" << "31.02.1997"
                                << "Sie haben kein korrektes Datum eingegeben. Bitte berichtigen." << "txtDatum";
    // A real day of the calendar, unlike 31.02.1997, but still refused: dates have an upper limit
    // as well as a form.
    QTest::newRow("after the open end") << "Bargeld" << "Miete" << false << "" << "1" << "01.01.4000"
                                        << "Sie haben kein korrektes Datum eingegeben. Bitte berichtigen." << "txtDatum";
}

void tst_frmbuchungen::refusesBadEntries()
{
    QFETCH(QString, account);
    QFETCH(QString, category);
    QFETCH(bool, counter);
    QFETCH(QString, counterAccount);
    QFETCH(QString, amount);
    QFETCH(QString, date);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    m_dialog->show();
    // QApplication::focusWidget() needs an active window. Without the wait, the focus check at the
    // end could meet a null pointer.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    fillIn(account, category, amount, date);
    // With the box ticked and no counter-account given, the list is left without a choice, which
    // is the "no counter-account" row.
    if (counter) {
        m_dialog->chkGegenbuchung->click();
        if (!counterAccount.isEmpty())
            choose(m_dialog->cboGegenkonto, counterAccount);
    }
    m_dialog->cmdBuchen->click();
    // Exactly one message: the first check that fails ends the attempt, and no second complaint or
    // success notice follows.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().lastText(), message);
    QCOMPARE(m_ledger->messages().shown.last().icon, MessageIcon::None);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(m_ledger->countBuchungen(), 0);
    QVERIFY(m_dialog->txtBemerkung->text().isEmpty()); // nothing changed, not even the remark
}

void tst_frmbuchungen::booksAndStaysOpen_data()
{
    QTest::addColumn<bool>("income");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("stored");
    QTest::newRow("expense 12,50") << false << "12,50" << "Bargeld Miete -1250 - 0 - 1997-05-31";
    QTest::newRow("income 12,50") << true << "12,50" << "Bargeld Miete 1250 - 0 - 1997-05-31";
    // 12,345 is 1234.5 hundredths, and the stored value is the floor of the signed amount: 1234.5
    // becomes 1234 as income, while -1234.5 becomes -1235 as expense in the next row. Cutting off
    // the digits in both cases would give -1234 there.
    QTest::newRow("income 12,345 cut") << true << "12,345" << "Bargeld Miete 1234 - 0 - 1997-05-31";
    QTest::newRow("expense 12,345 floored") << false << "12,345" << "Bargeld Miete -1235 - 0 - 1997-05-31";
}

void tst_frmbuchungen::booksAndStaysOpen()
{
    QFETCH(bool, income);
    QFETCH(QString, amount);
    QFETCH(QString, stored);
    if (income)
        m_dialog->optEinnahme->click();
    fillIn(QStringLiteral("Bargeld"), QStringLiteral("Miete"), amount);
    m_dialog->cmdBuchen->click();
    // The "-" before the date is the stored remark. An empty remark field is booked as "-", and
    // the field then shows the same.
    QCOMPARE(bookings(m_ledger->db()), QStringList{stored});
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Buchung wurde durchgeführt."));
    QCOMPARE(m_ledger->messages().shown.last().icon, MessageIcon::Information);
    // The entries stay for the next booking; the empty remark now shows "-".
    QCOMPARE(m_dialog->txtBemerkung->text(), QStringLiteral("-"));
    QCOMPARE(m_dialog->txtBetrag->text(), amount);
    QCOMPARE(m_dialog->cboKonto->currentText(), QStringLiteral("Bargeld"));
    // QDialog::Accepted is 1. A result of 0 shows that booking did not accept the dialog.
    QCOMPARE(m_dialog->result(), 0);
}

void tst_frmbuchungen::transferWritesALinkedPair()
{
    // The short date is accepted as entered and stored as 1997-05-01.
    fillIn(QStringLiteral("Girokonto"), QStringLiteral("Miete"), QStringLiteral("12,345"), QStringLiteral("1.5.97"));
    m_dialog->txtBemerkung->setText(QStringLiteral("an \"Oma\""));
    m_dialog->chkGegenbuchung->click();
    QVERIFY(m_dialog->cboGegenkonto->isVisible() || !m_dialog->cboGegenkonto->isHidden());
    choose(m_dialog->cboGegenkonto, QStringLiteral("Omas 'Sparbuch'"));
    m_dialog->cmdBuchen->click();
    // The counter row is the negated stored amount, 1235, not 12,345 rounded anew as income, which
    // would give 1234. The two rows of a transfer must add up to 0. Both carry the same category,
    // remark and date, and both are linked.
    QCOMPARE(bookings(m_ledger->db()), (QStringList{QStringLiteral("Girokonto Miete -1235 linked 0 an \"Oma\" 1997-05-01"),
                                                    QStringLiteral("Omas 'Sparbuch' Miete 1235 linked 0 an \"Oma\" 1997-05-01")}));
}

void tst_frmbuchungen::counterAccountListIsIgnoredWhenNotTicked()
{
    fillIn(QStringLiteral("Bargeld"), QStringLiteral("Miete"), QStringLiteral("5"));
    m_dialog->chkGegenbuchung->click();
    // Picks the account of the booking itself, which would be refused if the list were used. The
    // booking that follows therefore proves that the hidden choice is ignored.
    choose(m_dialog->cboGegenkonto, QStringLiteral("Bargeld"));
    m_dialog->chkGegenbuchung->click(); // cleared: hidden, its choice kept but not used
    QVERIFY(m_dialog->cboGegenkonto->isHidden());
    QCOMPARE(m_dialog->cboGegenkonto->currentText(), QStringLiteral("Bargeld"));
    m_dialog->cmdBuchen->click();
    QCOMPARE(bookings(m_ledger->db()), QStringList{QStringLiteral("Bargeld Miete -500 - 0 - 1997-05-31")});
}

void tst_frmbuchungen::tickingAgainAsksForTheCounterAccountAgain()
{
    fillIn(QStringLiteral("Bargeld"), QStringLiteral("Miete"), QStringLiteral("5"));
    m_dialog->chkGegenbuchung->click();
    choose(m_dialog->cboGegenkonto, QStringLiteral("Girokonto"));
    m_dialog->chkGegenbuchung->click();
    // Added while the list is hidden. Finding it after the next tick shows that ticking reads the
    // accounts again instead of showing the old list.
    m_ledger->addKonto(QStringLiteral("Tagesgeld"));
    m_dialog->chkGegenbuchung->click();
    // Clearing the box keeps the choice, as the test before this one checks, but ticking it again
    // drops it. "Girokonto" must not slip into a booking from the earlier tick.
    QCOMPARE(m_dialog->cboGegenkonto->currentIndex(), -1);
    QVERIFY(m_dialog->cboGegenkonto->findText(QStringLiteral("Tagesgeld")) >= 0);
    QVERIFY(m_dialog->cboGegenkonto->findText(QStringLiteral("Bargeld")) >= 0); // the account itself is offered too
    m_dialog->cmdBuchen->click();
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Bitte wählen Sie noch ein Gegenkonto aus."));
    QCOMPARE(m_ledger->countBuchungen(), 0);
}

void tst_frmbuchungen::enterAgainOnTheSameFormAsksFirst_data()
{
    QTest::addColumn<QString>("between");  // what the user does between the two Enters
    // Answers are used up one per message, in the order in which messages appear. The success
    // notice of the first Enter takes one too.
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QStringList>("booked");
    const QString once = QStringLiteral("Bargeld Miete -320 - 0 - 1997-05-31");
    QTest::newRow("nothing, Nein is the default") << "" << QList<Answer>{} << true << QStringList{once};
    // Ok goes to the first success notice and Yes to the question. With Yes alone, the notice
    // would use it up and the question would get no scripted answer.
    QTest::newRow("nothing, answered Ja") << "" << QList<Answer>{Answer::Ok, Answer::Yes} << true << QStringList{once, once};
    QTest::newRow("amount typed") << "amount" << QList<Answer>{} << false
                                  << QStringList{once, QStringLiteral("Bargeld Miete -321 - 0 - 1997-05-31")};
    QTest::newRow("Einnahme chosen") << "income" << QList<Answer>{} << false
                                     << QStringList{once, QStringLiteral("Bargeld Miete 320 - 0 - 1997-05-31")};
    // The first booking has put "-" into the empty remark field, so typing "x" at its end gives
    // "-x".
    QTest::newRow("remark typed") << "remark" << QList<Answer>{} << false
                                  << QStringList{once, QStringLiteral("Bargeld Miete -320 - 0 -x 1997-05-31")};
}

void tst_frmbuchungen::enterAgainOnTheSameFormAsksFirst()
{
    QFETCH(QString, between);
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, asked);
    QFETCH(QStringList, booked);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    fillIn(QStringLiteral("Bargeld"), QStringLiteral("Miete"), QStringLiteral("3,20"));
    m_ledger->messages().script(answers);
    m_dialog->txtBemerkung->setFocus();
    // The first Enter is Key_Return, the main key, and the second is Key_Enter, the one on the
    // number pad. Both must reach the default button "Buchen".
    QTest::keyClick(m_dialog->txtBemerkung, Qt::Key_Return);
    if (between == QLatin1String("amount")) {
        m_dialog->txtBetrag->setFocus();
        m_dialog->txtBetrag->selectAll();
        QTest::keyClicks(m_dialog->txtBetrag, QStringLiteral("3,21"));
    } else if (between == QLatin1String("income")) {
        QTest::mouseClick(m_dialog->optEinnahme, Qt::LeftButton);
    } else if (between == QLatin1String("remark")) {
        // The remark is selected when it gets the focus, and a typed "x" would replace it. Moving
        // to the end without marking keeps the "-".
        m_dialog->txtBemerkung->end(false);
        QTest::keyClicks(m_dialog->txtBemerkung, QStringLiteral("x"));
    }
    // Moving the focus is not a change to the form. In the rows without an edit the question must
    // still come.
    m_dialog->txtBemerkung->setFocus();
    QTest::keyClick(m_dialog->txtBemerkung, Qt::Key_Enter);

    const QList<Message>& shown = m_ledger->messages().shown;
    // value() gives a default-made Message when the list is too short, so a message that never
    // came fails the comparison instead of reading past the end.
    QCOMPARE(shown.value(0).lines, QStringList{QStringLiteral("Buchung wurde durchgeführt.")});
    const Message second = shown.value(1);
    if (asked) {
        QCOMPARE(second.lines, QStringList{QStringLiteral("Diese Buchung wurde soeben schon durchgeführt. Noch einmal buchen?")});
        QCOMPARE(second.buttons, MessageButtons::YesNo);
        QCOMPARE(second.icon, MessageIcon::Question);
        QVERIFY(second.noByDefault);
    } else {
        QCOMPARE(second.lines, QStringList{QStringLiteral("Buchung wurde durchgeführt.")});
    }
    QCOMPARE(bookings(m_ledger->db()), booked);
}

void tst_frmbuchungen::freezeDateBoundary_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("booked");
    // The balance booking in the test is dated 31.03.1997. That day itself stays open for
    // bookings, and the day before it is the last frozen one.
    QTest::newRow("day before the freeze date") << "30.03.1997" << false;
    QTest::newRow("freeze date") << "31.03.1997" << true;
    QTest::newRow("after") << "01.04.1997" << true;
}

void tst_frmbuchungen::freezeDateBoundary()
{
    QFETCH(QString, date);
    QFETCH(bool, booked);
    // The balance booking belongs to "Girokonto", while the booking below goes to "Bargeld". The
    // refusal in the first row thus shows that the frozen period is not limited to the account
    // that was balanced.
    m_ledger->addBalanceBooking(m_giro, 0, QDate(1997, 3, 31));
    fillIn(QStringLiteral("Bargeld"), QStringLiteral("Miete"), QStringLiteral("1"), date);
    m_dialog->cmdBuchen->click();
    // The balance booking counts as a row of its own: 1 row means that the new booking was
    // refused, 2 that it was stored.
    QCOMPARE(m_ledger->countBuchungen(), booked ? 2 : 1);
    if (!booked) {
        QCOMPARE(m_ledger->messages().shown.last().lines.size(), 3);
        QCOMPARE(m_ledger->messages().shown.last().lines[2], QStringLiteral("ist unter diesem Datum daher nicht möglich."));
    }
}

void tst_frmbuchungen::chosenNameFindsTheLiveAccount()
{
    // A second account of the same name, ended in 1996. Choosing by name must lead to the ID of
    // the account still in use, since the text alone fits both.
    const int deletedTwin = m_ledger->addKonto(QStringLiteral("Bargeld"), QStringLiteral("1996-12-31"));
    fillIn(QStringLiteral("Bargeld"), QStringLiteral("Miete"), QStringLiteral("1"));
    QVERIFY(deletedTwin != m_bargeld);
    QCOMPARE(m_dialog->txtKontoID->text(), QString::number(m_bargeld));
    QCOMPARE(m_dialog->txtRubrikID->text().toInt(),
             m_ledger->db().value(QStringLiteral("SELECT ID FROM Rubrik WHERE Bezeichnung = 'Miete'")).toInt());
}

void tst_frmbuchungen::accountDeletedByAnotherLedgerIsNotBooked()
{
    // Filled in before the account ends, so the dialog holds a choice that was valid when it was
    // made. The check must therefore look at the database again on "Buchen". The end date set
    // below is the clock's own day, which already counts as deleted.
    fillIn(QStringLiteral("Bargeld"), QStringLiteral("Miete"), QStringLiteral("10"));
    // A second ledger on the same file deletes the account while the dialog is filled in.
    Database::open(m_ledger->path())->run(QStringLiteral("UPDATE Konto SET bis = '1997-05-31' WHERE ID = ?"), {m_bargeld});
    m_dialog->cmdBuchen->click();
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown.first().lines,
             QStringList{QStringLiteral("Das Konto wurde inzwischen gelöscht. Bitte wählen Sie ein anderes Konto aus.")});
    QCOMPARE(m_ledger->countBuchungen(), 0);
    // The refusal must not leave a transaction open, or later work on the same ledger would run
    // inside it.
    QVERIFY(!m_ledger->db().inTransaction());
}

void tst_frmbuchungen::failedPostingShowsNoSuccess()
{
    // The trigger stops only rows for "Girokonto". The row for "Bargeld" is inserted first and
    // succeeds, and then the counter row fails. In SQLite, RAISE(ABORT) undoes just the failing
    // statement, so the first row goes away only if the whole transaction is rolled back.
    m_ledger->db().run(QStringLiteral("CREATE TRIGGER Sperre BEFORE INSERT ON Buchung WHEN NEW.KontoID = %1 "
                                      "BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END")
                           .arg(m_giro));
    fillIn(QStringLiteral("Bargeld"), QStringLiteral("Miete"), QStringLiteral("10"));
    m_dialog->chkGegenbuchung->click();
    choose(m_dialog->cboGegenkonto, QStringLiteral("Girokonto")); // the counter row fails
    m_dialog->cmdBuchen->click();
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    const Message report = m_ledger->messages().shown.first();
    QCOMPARE(report.lines.size(), 6);
    QCOMPARE(report.lines[1], QStringLiteral("cmdBuchen_Click (frmBuchungen) aufgetreten:"));
    QVERIFY2(report.lines[2].endsWith(QStringLiteral("(Datenträger voll)")), qPrintable(report.lines[2]));
    QVERIFY(!m_ledger->db().inTransaction());
    // 0 rather than 1: half a transfer must not remain.
    QCOMPARE(m_ledger->countBuchungen(), 0);
    QVERIFY(m_ledger->exits.isEmpty());
}

void tst_frmbuchungen::noInTheErrorReportEndsTheProgram()
{
    m_dialog->show();
    m_ledger->db().run(QStringLiteral("CREATE TRIGGER Sperre BEFORE INSERT ON Buchung BEGIN SELECT RAISE(ABORT, 'kaputt'); END"));
    fillIn(QStringLiteral("Bargeld"), QStringLiteral("Miete"), QStringLiteral("10"));
    // No answers the error report. The notice that the program ends comes second and is left
    // without a scripted answer.
    m_ledger->messages().script({Answer::No});
    m_dialog->cmdBuchen->click();
    QCOMPARE(m_ledger->messages().shown.size(), 2);
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Das Programm wird nun beendet!"));
    // The ledger's context records the exit code instead of ending the process, which lets the
    // test go on and look at the dialog.
    QCOMPARE(m_ledger->exits, QList<int>{1});
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
}

void tst_frmbuchungen::failedRequiredStepBooksNothing_data()
{
    // SQL that is run after the dialog has been filled in, so the step breaks between choosing the
    // entries and booking them.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reported");
    // The entry checks cannot finish: the frozen-period query fails.
    QTest::newRow("entry check") << "ALTER TABLE Buchung RENAME COLUMN Datum TO Tag" << "10001 - ";
    // The chosen account no longer bears its name: its ID cannot be found.
    QTest::newRow("name gone") << "UPDATE Konto SET Bezeichnung = 'Portemonnaie' WHERE Bezeichnung = 'Bargeld'"
                               << "3021 - Kein aktueller Datensatz.";
}

// Covers failures before the insert, while failedPostingShowsNoSuccess() covers the insert itself.
// Answering Yes means carrying on with the program, but the booking that failed must not carry on
// with it.
void tst_frmbuchungen::failedRequiredStepBooksNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, reported);
    fillIn(QStringLiteral("Bargeld"), QStringLiteral("Miete"), QStringLiteral("10"));
    m_ledger->db().run(fault);
    m_ledger->messages().script({Answer::Yes});
    m_dialog->cmdBuchen->click();
    // One report, and after "Ja" neither a booking nor a success notice.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    // Only the start of the line is compared, that is the error number and, in one row, its text.
    QVERIFY2(m_ledger->messages().shown.first().lines[2].startsWith(reported),
             qPrintable(m_ledger->messages().shown.first().lines[2]));
    // bookings() cannot be used here, because it selects the column Datum, which one of the rows
    // has renamed.
    QCOMPARE(m_ledger->db().value(QStringLiteral("SELECT count(*) FROM Buchung")).toInt(), 0);
    QVERIFY(!m_ledger->db().inTransaction());
    QVERIFY(m_ledger->exits.isEmpty());
}

void tst_frmbuchungen::endAfterNoRefreshesNothing()
{
    // A booking in May, within the range of the overview's source. The empty overview at the end
    // then means that it was not refreshed, and not that there was nothing to show.
    m_ledger->addBuchung(m_bargeld, 15, 100, QDate(1997, 5, 2));
    m_ledger->db().run(QStringLiteral("CREATE TRIGGER Sperre BEFORE INSERT ON Buchung BEGIN SELECT RAISE(ABORT, 'kaputt'); END"));
    fillIn(QStringLiteral("Bargeld"), QStringLiteral("Miete"), QStringLiteral("10"));
    // No goes to the error report and Ok to the notice that the program ends. Yes stands ready for
    // the question of "Ende", so a refresh would not be held back by a lack of consent.
    m_ledger->messages().script({Answer::No, Answer::Ok, Answer::Yes});
    m_dialog->cmdBuchen->click();
    QCOMPARE(m_ledger->exits, QList<int>{1});
    const int rowsBefore = m_overview->model()->rowCount();
    m_dialog->cmdEnde_Click();
    // The program is ending: the overview is not run again.
    QCOMPARE(m_overview->model()->rowCount(), rowsBefore);
    // Together with the comparison above, this shows that the overview was empty before and after
    // "Ende".
    QCOMPARE(rowsBefore, 0);
}

void tst_frmbuchungen::fieldsFilterKeysAndSelectOnFocus()
{
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_dialog->txtBetrag->setFocus();
    QTest::keyClicks(m_dialog->txtBetrag, QStringLiteral("-12.5,x0"));
    // Digits and the comma remain; the minus sign, the point and the letter are dropped. The sign
    // of a booking comes from the radio buttons, so the amount needs none.
    QCOMPARE(m_dialog->txtBetrag->text(), QStringLiteral("125,0"));
    m_dialog->txtDatum->setFocus();
    // The selection is waited for, not compared at once, since it may follow the change of focus
    // with a delay. It must be there before typing, or the keys below would not replace the old
    // date.
    QTRY_COMPARE(m_dialog->txtDatum->selectedText(), QStringLiteral("31.05.1997"));
    // The first digit replaces the selected date. Of the rest, the comma and the letter are
    // dropped, which leaves "13.97". Here the point is allowed and the comma is not, the reverse
    // of the amount field.
    QTest::keyClicks(m_dialog->txtDatum, QStringLiteral("1,3.9a7"));
    QCOMPARE(m_dialog->txtDatum->text(), QStringLiteral("13.97"));
    m_dialog->txtDatum->setText(QStringLiteral("1.5.97"));
    m_dialog->txtBemerkung->setText(QStringLiteral("Notiz"));
    m_dialog->txtBemerkung->setFocus();
    // Leaving the field writes the short date out in full. Until then the text stays as it was
    // entered.
    QCOMPARE(m_dialog->txtDatum->text(), QStringLiteral("01.05.1997"));
    QTRY_COMPARE(m_dialog->txtBemerkung->selectedText(), QStringLiteral("Notiz"));
    m_dialog->txtBetrag->setFocus();
    QTRY_COMPARE(m_dialog->txtBetrag->selectedText(), QStringLiteral("125,0"));
}

void tst_frmbuchungen::enterOnFocusedEndeAsksToEnd()
{
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    fillIn(QStringLiteral("Bargeld"), QStringLiteral("Miete"), QStringLiteral("7"));
    m_dialog->cmdBuchen->click();
    // Scripted after the booking, so the success notice does not use up the No that is meant for
    // the question.
    m_ledger->messages().script({Answer::No});
    m_dialog->cmdEnde->setFocus();
    // "Buchen" is the default button, but Return on the focused "Ende" must press "Ende".
    // Otherwise the question about booking the same entries again would appear here.
    QTest::keyClick(m_dialog->cmdEnde, Qt::Key_Return);
    QCOMPARE(m_ledger->messages().shown.last().lines.first(),
             QStringLiteral("Wollen Sie wirklich keine weitere Buchung mehr vornehmen?"));
    QCOMPARE(m_ledger->countBuchungen(), 1);
}

void tst_frmbuchungen::escapeAsksAsEndeDoes_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("left");
    QTest::newRow("Ja leaves") << int(Answer::Yes) << true;
    QTest::newRow("Nein stays") << int(Answer::No) << false;
}

void tst_frmbuchungen::escapeAsksAsEndeDoes()
{
    QFETCH(int, answer);
    QFETCH(bool, left);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_ledger->messages().script({Answer(answer)});
    // Escape from a field, as the user presses it while typing.
    QTest::keyClick(m_dialog->txtBetrag, Qt::Key_Escape);
    // A plain QDialog closes at once on Escape. Here Escape has to ask first, and the answer
    // decides whether the window stays.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown.first().lines.first(),
             QStringLiteral("Wollen Sie wirklich keine weitere Buchung mehr vornehmen?"));
    QCOMPARE(m_dialog->isVisible(), !left);
}

void tst_frmbuchungen::endAsksThenRefreshesTheOverview()
{
    fillIn(QStringLiteral("Bargeld"), QStringLiteral("Miete"), QStringLiteral("7"));
    m_dialog->cmdBuchen->click();
    QCOMPARE(m_overview->model()->rowCount(), 0); // not refreshed while booking
    // Set after the booking for the same reason as in enterOnFocusedEndeAsksToEnd(): the success
    // notice comes first and would take the answer.
    m_ledger->messages().script({Answer::Yes});
    m_dialog->cmdEnde->click();
    const Message& question = m_ledger->messages().shown.last();
    QCOMPARE(question.lines, (QStringList{QStringLiteral("Wollen Sie wirklich keine weitere Buchung mehr vornehmen?"),
                                          QStringLiteral("Alle nicht gespeicherten Daten gehen"),
                                          QStringLiteral("verloren, wenn Sie auf 'Ja' klicken!")}));
    QCOMPARE(question.icon, MessageIcon::Exclamation);
    QCOMPARE(question.buttons, MessageButtons::YesNo);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    // The row appears because the booking is dated 31.05.1997, the last day of the range that
    // init() gave the overview.
    QCOMPARE(m_overview->model()->rowCount(), 1);
}

void tst_frmbuchungen::endAnsweredNoStays()
{
    m_dialog->show();
    m_ledger->messages().script({Answer::No});
    m_dialog->cmdEnde->click();
    QVERIFY(m_dialog->isVisible());
    // Still 0, so the dialog was not accepted and a later "Ende" can ask again.
    QCOMPARE(m_dialog->result(), 0);
}

void tst_frmbuchungen::windowFrameClosesWithoutQuestionOrRefresh()
{
    m_dialog->show();
    fillIn(QStringLiteral("Bargeld"), QStringLiteral("Miete"), QStringLiteral("7"));
    m_dialog->cmdBuchen->click();
    // The booking has already shown its notice, so the test compares the number of messages before
    // and after closing.
    const qsizetype before = m_ledger->messages().shown.size();
    // QDialog answers a close event with reject(), the same call that Escape leads to. The dialog
    // has to tell the two apart, since Escape asks the question and the window frame does not.
    m_dialog->close();
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_ledger->messages().shown.size(), before);
    // The booking is stored, yet the overview stays as it was: the refresh belongs to "Ende" and
    // not to closing in general.
    QCOMPARE(m_overview->model()->rowCount(), 0);
}


void tst_frmbuchungen::press(const QString& keys)
{
    // The target is looked up again for every character, because the list of offers can open or
    // close between two keys of the same text. For "ä" the key code is that of "Ä", 0xC4, which is
    // Qt::Key_Adiaeresis, and the text sent with it is "ä".
    for (const QChar c : keys) {
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
        // QVERIFY returns from press() only. The failure is recorded, but the calling test runs on
        // to its next line.
        QVERIFY(target);
        // keyClicks takes ASCII only: the key of an umlaut is its capital's code, with the typed text.
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        ++m_keysPressed;
    }
}

// For keys without a character, such as Tab, Down and Return. It picks its target as the other
// overload does and counts one key.
void tst_frmbuchungen::press(Qt::Key key)
{
    QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, key);
    ++m_keysPressed;
}

// The remarks the open list under the remark field offers, top to bottom; empty while it is closed.
QStringList tst_frmbuchungen::offeredRemarks() const
{
    QAbstractItemView* list = m_dialog->findChild<QCompleter*>(QStringLiteral("remarkCompletion"))->popup();
    QStringList shown;
    // A closed list can still hold the rows of an earlier search, so they are read only while it
    // is visible.
    if (!list->isVisible())
        return shown;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        shown << list->model()->index(row, 0).data().toString();
    return shown;
}

// Bookings of May 1997 and before, the newest last, among them remarks with characters that SQL
// patterns would read as wildcards, and their decoys.
void tst_frmbuchungen::addRemarkFixture()
{
    const int miete = idOf(m_ledger->db(), "Rubrik", "Miete");
    int day = 0;
    // Each call moves on by one day, whatever the month, so no two bookings share a date and those
    // of May grow newer in the order written. The 17 calls stay within the length of every month
    // used.
    const auto book = [&](const QString& remark, int month = 5) {
        m_ledger->addBuchung(m_giro, miete, -100, QDate(1997, month, ++day), remark);
    };
    book(QStringLiteral("Miete Mai"), 2);
    book(QStringLiteral("MIETE März"), 3);
    book(QStringLiteral("miete April"), 4);
    // The same remark as on the first of February. It must be offered once, and its place is set
    // by this later use: ahead of "miete April" from the third of April.
    book(QStringLiteral("Miete Mai"));
    book(QStringLiteral("Wohnungsmiete"));
    book(QStringLiteral("Öl-Müller"));
    // Decoy for "100%": read as a pattern, the percent sign would find this remark too. In the
    // same way "axb" answers to "a_", "Stern" to "*", and "1 Zahl" to a bracket read as a set of
    // characters.
    book(QStringLiteral("1000 Rabatt"));
    book(QStringLiteral("100% Rabatt"));
    book(QStringLiteral("axb"));
    book(QStringLiteral("a_b"));
    book(QStringLiteral("Omas \"Rente\""));
    book(QStringLiteral("Oma's Geschenk"));
    book(QStringLiteral("Stern"));
    book(QStringLiteral("*Stern"));
    book(QStringLiteral("1 Zahl"));
    book(QStringLiteral("[1] Zahl"));
    book(QStringLiteral("-"));
    m_ledger->addBalanceBooking(m_giro, 500, QDate(1997, 1, 31));
}

void tst_frmbuchungen::remarkOffersTheRemarksUsedBefore_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("offered");
    // By their latest use the three stand in May, April and March. "Wohnungsmiete" contains the
    // letters too, but not at its start.
    QTest::newRow("case ignored, newest first, each once, only at the start")
        << "mie" << QStringList{"Miete Mai", "miete April", "MIETE März"};
    QTest::newRow("narrowed as the user types") << "MIETE M" << QStringList{"Miete Mai", "MIETE März"};
    // SQLite's own LIKE ignores case for ASCII letters only, so a match between "ö" and "Ö" needs
    // more than the plain operator.
    QTest::newRow("umlaut in the other case") << "öL" << QStringList{"Öl-Müller"};
    QTest::newRow("percent as written") << "100%" << QStringList{"100% Rabatt"};
    QTest::newRow("underscore as written") << "a_" << QStringList{"a_b"};
    QTest::newRow("double quote") << "Omas \"" << QStringList{"Omas \"Rente\""};
    // The apostrophe is part of the search, so "Omas "Rente"" drops out at the fourth character.
    QTest::newRow("single quote") << "oma'" << QStringList{"Oma's Geschenk"};
    QTest::newRow("star as written") << "*" << QStringList{"*Stern"};
    QTest::newRow("bracket as written") << "[1" << QStringList{"[1] Zahl"};
    QTest::newRow("balance bookings are not offered") << "automatisch" << QStringList{};
    QTest::newRow("nothing used before") << "Zahnarzt" << QStringList{};
}

void tst_frmbuchungen::remarkOffersTheRemarksUsedBefore()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, offered);
    // The dialog already exists at this point, since init() built it. The offers must therefore be
    // read from the ledger later than its construction.
    addRemarkFixture();
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_dialog->txtBemerkung->setFocus();
    // Once the list is open, press() sends the keys to the list. They have to end up in the remark
    // field all the same, which the next line checks.
    press(typed);
    QCOMPARE(m_dialog->txtBemerkung->text(), typed); // nothing is put into the field unasked
    QCOMPARE(offeredRemarks(), offered);
}

void tst_frmbuchungen::chosenRemarkFillsTheFieldsSelected_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("remark");
    // The rows expected from the new booking, joined by "|" where a transfer writes two.
    QTest::addColumn<QString>("stored");
    // The form as it is booked: kind, account, category, counter-booking, counter-account, amount.
    QTest::newRow("last of two bookings with the remark") << "bä" << 1 << "Bäcker"
                                                          << "Bargeld Miete -450 - 0 Bäcker 1997-05-31";
    QTest::newRow("income") << "GEH" << 1 << "Gehalt" << "Girokonto Ärztliches 250000 - 0 Gehalt 1997-05-31";
    QTest::newRow("a transfer, with its counter-account") << "spa" << 1 << "Sparen"
                                                          << "Girokonto Miete -10000 linked 0 Sparen 1997-05-31|"
                                                             "Omas 'Sparbuch' Miete 10000 linked 0 Sparen 1997-05-31";
    // Newest by date comes first: "Bäcker" of 2 May, then "Brot" of 1 May. "Brot" is stored later
    // and has the higher ID, so sorting by ID would turn the two round and the second offer would
    // be the wrong one.
    QTest::newRow("the second offer") << "b" << 2 << "Brot" << "Girokonto Miete -100 - 0 Brot 1997-05-31";
}

void tst_frmbuchungen::chosenRemarkFillsTheFieldsSelected()
{
    QFETCH(QString, typed);
    QFETCH(int, downs);
    QFETCH(QString, remark);
    QFETCH(QString, stored);
    const int miete = idOf(m_ledger->db(), "Rubrik", "Miete");
    const int aerztliches = idOf(m_ledger->db(), "Rubrik", "Ärztliches");
    const int sparbuch = idOf(m_ledger->db(), "Konto", "Omas 'Sparbuch'");
    // An older "Bäcker" with another account, category and amount. If it were used for filling,
    // the result would be "Girokonto Ärztliches -300".
    m_ledger->addBuchung(m_giro, aerztliches, -300, QDate(1997, 4, 1), QStringLiteral("Bäcker"));
    m_ledger->addBuchung(m_bargeld, miete, -450, QDate(1997, 5, 2), QStringLiteral("Bäcker"));
    m_ledger->addBuchung(m_giro, aerztliches, 250000, QDate(1997, 4, 30), QStringLiteral("Gehalt"));
    m_ledger->addBuchung(m_giro, miete, -100, QDate(1997, 5, 1), QStringLiteral("Brot"));
    // Posted as a real transfer, so that the two linked rows exist from which the counter-account
    // can be filled in.
    postBooking(m_ledger->db(), {.amount = -10000, .account = m_giro, .counterAccount = sparbuch, .category = miete,
                                 .date = QDate(1997, 5, 3), .remark = QStringLiteral("Sparen"), .withCounterBooking = true});
    // Only the rows added after this point are compared at the end, so the prepared bookings need
    // not be listed.
    const int before = m_ledger->countBuchungen();

    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_dialog->txtBemerkung->setFocus();
    press(typed);
    // The open list starts without a marked row: the first Down marks the first offer, and the
    // second Down the next one.
    for (int i = 0; i < downs; ++i)
        press(Qt::Key_Down);
    press(Qt::Key_Return);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(m_dialog->txtBemerkung->text(), remark);
    // The focus stays in the remark field although the amount is the text selected. The next
    // Return thus books directly, and one Shift+Tab or click is needed only to change something.
    QCOMPARE(QApplication::focusWidget(), m_dialog->txtBemerkung);
    // The amount stands selected, so that typing replaces it.
    QVERIFY(!m_dialog->txtBetrag->text().isEmpty());
    QCOMPARE(m_dialog->txtBetrag->selectedText(), m_dialog->txtBetrag->text());
    press(Qt::Key_Return); // "Buchen"
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Buchung wurde durchgeführt."));
    QCOMPARE(bookings(m_ledger->db()).mid(before), stored.split(u'|'));
}

// A field that the user has changed since the last booking wins over the remark's earlier booking.
// A field that was merely passed with Tab does not count as changed.
void tst_frmbuchungen::fieldsTheUserSetAreKept()
{
    const int miete = idOf(m_ledger->db(), "Rubrik", "Miete");
    const int aerztliches = idOf(m_ledger->db(), "Rubrik", "Ärztliches");
    m_ledger->addBuchung(m_bargeld, miete, -450, QDate(1997, 5, 2), QStringLiteral("Bäcker"));
    m_ledger->addBuchung(m_bargeld, aerztliches, 900, QDate(1997, 5, 3), QStringLiteral("Kino"));
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_dialog->cboKonto->setFocus();
    press(QStringLiteral("G")); // Girokonto
    // Three Tabs pass the category and the box for the counter-booking and reach the amount. Two
    // more, after the amount, pass the date and reach the remark.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_dialog->txtBetrag);
    press(QStringLiteral("7"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(QStringLiteral("bä"));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    QCOMPARE(m_dialog->cboKonto->currentText(), QStringLiteral("Girokonto"));
    QCOMPARE(m_dialog->txtBetrag->text(), QStringLiteral("7"));
    QCOMPARE(m_dialog->cboRubrik->currentText(), QStringLiteral("Miete")); // not set by the user: filled
    QVERIFY(m_dialog->optAusgabe->isChecked());
    press(Qt::Key_Return);
    // The user's account and amount of 7, with the category from the booking of 2 May. Its account
    // "Bargeld" and amount 450 were not taken over.
    QCOMPARE(bookings(m_ledger->db()).last(), QStringLiteral("Girokonto Miete -700 - 0 Bäcker 1997-05-31"));

    // Once booked, the fields are the last booking's and the next remark fills them all.
    m_dialog->txtBemerkung->clear();
    // The focus is still in the remark field, and "Kino" differs from the form in every respect:
    // income, "Bargeld", "Ärztliches" and 900.
    press(QStringLiteral("ki"));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    QVERIFY(m_dialog->optEinnahme->isChecked());
    QCOMPARE(m_dialog->cboKonto->currentText(), QStringLiteral("Bargeld"));
    QCOMPARE(m_dialog->cboRubrik->currentText(), QStringLiteral("Ärztliches"));
    // 900 hundredths are filled in as "9", without ",00".
    QCOMPARE(m_dialog->txtBetrag->text(), QStringLiteral("9"));
}

void tst_frmbuchungen::commonBookingTakesFewerKeys()
{
    // A cash purchase at the baker's, booked first by hand and then again with the completion.
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QCOMPARE(QApplication::focusWidget(), m_dialog->optAusgabe); // where the dialog opens
    // Set to 0 after the window is ready, so that just the keys of the booking count.
    m_keysPressed = 0;
    press(Qt::Key_Tab);
    press(QStringLiteral("B")); // Bargeld
    press(Qt::Key_Tab);
    press(QStringLiteral("M")); // Miete
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(QStringLiteral("4,5"));
    press(Qt::Key_Tab); // the date stays today's
    press(Qt::Key_Tab);
    press(QStringLiteral("Bäcker"));
    // No earlier remark exists, so no list is open and this Return goes to "Buchen" at once.
    press(Qt::Key_Return);
    const int byHand = m_keysPressed;
    QCOMPARE(bookings(m_ledger->db()), QStringList{QStringLiteral("Bargeld Miete -450 - 0 Bäcker 1997-05-31")});

    // The next day, in a new dialog.
    m_dialog = std::make_unique<frmBuchungen>(m_ledger->context(), *m_overview);
    // A new dialog with the clock unmoved, so the second booking equals the first to the day. It
    // is still stored without the question about booking twice, since that concerns entries just
    // booked in the same dialog.
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QCOMPARE(QApplication::focusWidget(), m_dialog->optAusgabe);
    m_keysPressed = 0;
    // Six stops from optAusgabe: account, category, box, amount, date, remark.
    for (int i = 0; i < 6; ++i)
        press(Qt::Key_Tab);
    press(QStringLiteral("bä"));
    press(Qt::Key_Down);
    press(Qt::Key_Return); // takes the offer
    press(Qt::Key_Return); // "Buchen"
    const int completed = m_keysPressed;
    QCOMPARE(bookings(m_ledger->db()), (QStringList{QStringLiteral("Bargeld Miete -450 - 0 Bäcker 1997-05-31"),
                                                    QStringLiteral("Bargeld Miete -450 - 0 Bäcker 1997-05-31")}));
    qInfo("Keys for a cash purchase: %d by hand, %d with the completion", byHand, completed);
    // By hand: 6 Tabs, "B", "M", 3 keys for the amount, 6 for "Bäcker" and Return make 18. With
    // the completion: 6 Tabs, 2 letters, Down and 2 Returns make 11. A new stop in the tab order
    // changes both numbers.
    QCOMPARE(byHand, 18);
    QCOMPARE(completed, 11);
}

// The Q_OBJECT class is declared in a .cpp file, so the code that moc makes for it has to be
// included at the end, where the class is already known.
ZELVIN_WIDGET_TEST_MAIN(tst_frmbuchungen)
#include "tst_frmbuchungen.moc"
