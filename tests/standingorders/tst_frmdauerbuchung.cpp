/*
 * Drives the frmDauerbuchung dialog through its own widgets and checks the result in four places:
 * the widgets themselves, the messages recorded by the test ledger, the focus, and the rows in
 * Dauerbuchung and Buchung. Each test run starts with a new ledger and a new dialog built on its
 * context, so rows written by one run are not seen by the next. Tests that depend on focus or key
 * presses first show the window and wait until it is active; the others work on the hidden dialog.
 * Setting txtErste by code does not rebuild cboLetzte, so a test that does so must trigger the
 * rebuild by LetztesDatum(), by an option button or by leaving the field before it picks a last
 * date.
 */
#include "bookings/frozenperiod.h"
#include "core/dates.h"
#include "core/widgets/helptopics.h"
#include "driving.h"
#include "standingorderrows.h"
#include "standingorders/frmdauerbuchung.h"
#include "testledger.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::choose;
using zelvin::test::count;
using zelvin::test::datesOf;
using zelvin::test::orderRow;
using zelvin::test::seriesOf;

namespace {

// Reads the entries by index in the order shown, so comparisons also cover the sorting. An empty
// list gives an empty QStringList, on which first() and last() must not be called.
QStringList items(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

} // namespace

// Qt Test finds the tests through the private slots: a slot ending in _data supplies the rows for
// the slot of the same name, and init() and cleanup() run around every single row, not just once
// per function. A new test therefore has to be declared here as a slot, while helpers such as
// fillIn() must stay outside the slots section or they would be taken for tests.
class tst_frmdauerbuchung : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithTheMonthlyListFromTheFirstOfTheMonth();
    void tabReachesEveryControl_data();
    void tabReachesEveryControl();
    void keysChooseTheOptions_data();
    void keysChooseTheOptions();
    void intervalsRebuildTheList_data();
    void intervalsRebuildTheList();
    void leavingTheFirstDate_data();
    void leavingTheFirstDate();
    void withoutFirstDateTheListStaysEmptyAndNothingIsWritten();
    void passingThroughTheFirstDateKeepsTheChosenLastDate_data();
    void passingThroughTheFirstDateKeepsTheChosenLastDate();
    void nothingAfterTheOpenEnd_data();
    void nothingAfterTheOpenEnd();
    void refusesBadEntries_data();
    void refusesBadEntries();
    void freezeBoundaryOnTheFirstDateOnly_data();
    void freezeBoundaryOnTheFirstDateOnly();
    void setUpWithCounterAccountWritesBothSeriesAndStaysOpen();
    void setUpOfAnIncomeChosenFromTheList_data();
    void setUpOfAnIncomeChosenFromTheList();
    void staleListAfterEnterInTheFirstDate();
    void failureHalfWayLeavesNothingAndNoSuccess();
    void failedRequiredStepSetsUpNothing_data();
    void failedRequiredStepSetsUpNothing();
    void endAsks_data();
    void endAsks();
    void escapeDoesNothing();

private:
    void fillIn(const QString& account, const QString& category, const QString& amount);

    // Declared before m_dialog because the dialog is built on this ledger's context; members are
    // destroyed in reverse order, so the ledger outlives the dialog even without cleanup().
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<frmDauerbuchung> m_dialog;
    // IDs of the two accounts as returned by addKonto() in init(); tests use them to tell the two
    // sides of a standing order apart in the stored rows.
    int m_giro = 0, m_spar = 0;
};

// The accounts and categories are added before the dialog is constructed, because its lists
// already hold them without the dialog ever being shown. A test that adds an account later cannot
// count on finding it in cboKonto.
void tst_frmdauerbuchung::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_spar = m_ledger->addKonto(QStringLiteral("Sparbuch"));
    // An account the dialog must not offer: the opening test expects only Girokonto and Sparbuch
    // in cboKonto.
    m_ledger->addKonto(QStringLiteral("Geschlossen"), QStringLiteral("1997-01-01"));
    m_ledger->addRubrik(QStringLiteral("Miete"));
    m_ledger->addRubrik(QStringLiteral("Ärztliches"));
    m_dialog = std::make_unique<frmDauerbuchung>(m_ledger->context());
}

// The dialog goes first, since it was built on the context of the ledger that is destroyed after
// it.
void tst_frmdauerbuchung::cleanup()
{
    m_dialog.reset();
    m_ledger.reset();
}

// Enters the three values that the set-up tests share. An empty account or category leaves that
// list untouched, which is how refusesBadEntries() gets a missing choice, whereas the amount is
// written even when empty.
void tst_frmdauerbuchung::fillIn(const QString& account, const QString& category, const QString& amount)
{
    if (!account.isEmpty())
        choose(m_dialog->cboKonto, account);
    if (!category.isEmpty())
        choose(m_dialog->cboRubrik, category);
    m_dialog->txtBetrag->setText(amount);
}

// Checks the state directly after construction, without showing the dialog, so it covers what the
// constructor sets up and not what a show event might add.
void tst_frmdauerbuchung::opensWithTheMonthlyListFromTheFirstOfTheMonth()
{
    frmDauerbuchung& d = *m_dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("Dauerbuchungen"));
    QCOMPARE(helpTopicOf(&d), HelpTopic::StandingOrder);
    QVERIFY(d.optAusgabe->isChecked());
    QVERIFY(d.optM->isChecked());
    QCOMPARE(d.Frame1->title(), QStringLiteral("Zahlweise"));
    QCOMPARE(d.optV->text(), QStringLiteral("&vierteljährlich"));
    QCOMPARE(d.chkGegenbuchung->text(), QStringLiteral("Die Gegenbuchung soll auf einem von mir angelegten Konto erfolgen."));
    QCOMPARE(d.txtErste->text(), QStringLiteral("01.05.1997"));
    const QStringList offered = items(d.cboLetzte);
    // Five years of months after the first date: 01.06.1997 is entry 1 and 01.05.2002 is entry 60.
    // The first date itself is not offered, so a standing order has at least two bookings.
    QCOMPARE(offered.size(), 60);
    QCOMPARE(offered.first(), QStringLiteral("01.06.1997"));
    QCOMPARE(offered.last(), QStringLiteral("01.05.2002"));
    QCOMPARE(d.cboLetzte->currentIndex(), 0);
    // isHidden() is used because the dialog is not shown: isVisible() would be false for all of
    // its controls here, while isHidden() is true only for those hidden explicitly.
    QVERIFY(d.cboGegenkonto->isHidden());
    QVERIFY(d.lblGegenbuchung->isHidden());
    QVERIFY(d.cmdEinrichten->isDefault());
    QCOMPARE(d.cmdEinrichten->text(), QStringLiteral("&Einrichten"));
    QCOMPARE(d.cmdEnde->text(), QStringLiteral("&Ende"));
    QCOMPARE(d.txtBetrag->maxLength(), 10);
    QCOMPARE(d.txtErste->maxLength(), 10);
    // Types one character more than the field takes: of 101 only 100 may arrive.
    QTest::keyClicks(d.txtBemerkung, QString(101, QLatin1Char('x')));
    QCOMPARE(d.txtBemerkung->text(), QString(100, QLatin1Char('x')));
    d.txtBemerkung->clear();
    QCOMPARE(d.txtErste->accessibleName(), QStringLiteral("Wann soll die Buchung zum ersten Mal erfolgen?"));
    QCOMPARE(d.cboLetzte->accessibleName(), QStringLiteral("und wann zum letzten Mal?"));
    // Geschlossen from init() is missing here on purpose.
    QCOMPARE(items(d.cboKonto), (QStringList{"Girokonto", "Sparbuch"}));
    // Ärztliches comes before Miete, so the umlaut sorts with the letter A; a plain comparison by
    // character code would put it last. Saldo is present although init() does not add it.
    QCOMPARE(items(d.cboRubrik), (QStringList{"Ärztliches", "Miete", "Saldo"}));
}

// The control names in the rows are object names, which tabReachesEveryControl() uses to find the
// widgets, so renaming a control in the dialog means changing them here too.
void tst_frmdauerbuchung::tabReachesEveryControl_data()
{
    QTest::addColumn<QString>("sign");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("counterAccountClicks"); // on chkGegenbuchung
    QTest::addColumn<QStringList>("expected");
    // Each option group is one stop, at the chosen option; the counter-account list only while shown.
    QTest::newRow("as opened") << "optAusgabe" << "optM" << 0
                               << QStringList{"optAusgabe", "cboKonto",  "cboRubrik",    "chkGegenbuchung",
                                              "txtBetrag",  "txtErste",  "cboLetzte",    "optM",
                                              "txtBemerkung", "cmdEinrichten", "cmdEnde"};
    // The stop for an option group moves with the choice: optEinnahme and optV stand where
    // optAusgabe and optM stood. One click on the check box adds cboGegenkonto right after it,
    // giving 12 stops instead of 11.
    QTest::newRow("income, quarterly, with counter-account")
        << "optEinnahme" << "optV" << 1
        << QStringList{"optEinnahme", "cboKonto",  "cboRubrik", "chkGegenbuchung", "cboGegenkonto", "txtBetrag",
                       "txtErste",    "cboLetzte", "optV",      "txtBemerkung",    "cmdEinrichten", "cmdEnde"};
    // Two clicks tick and clear the box, so the counter-account list has been shown once and must
    // drop out of the Tab order again.
    QTest::newRow("yearly, counter-account ticked and cleared")
        << "optAusgabe" << "optJ" << 2
        << QStringList{"optAusgabe", "cboKonto", "cboRubrik", "chkGegenbuchung", "txtBetrag",    "txtErste",
                       "cboLetzte",  "optJ",     "txtBemerkung", "cmdEinrichten", "cmdEnde"};
}

// Sets the options by click(), which runs the dialog's click handling as a user's click would, and
// then compares the stops starting from the chosen sign option, the first expected name.
void tst_frmdauerbuchung::tabReachesEveryControl()
{
    QFETCH(QString, sign);
    QFETCH(QString, interval);
    QFETCH(int, counterAccountClicks);
    QFETCH(QStringList, expected);
    frmDauerbuchung& d = *m_dialog;
    // findChild() looks the button up by object name and returns null for a name that does not
    // exist, so a misspelt row would crash here instead of failing with a message.
    d.findChild<QRadioButton*>(sign)->click();
    d.findChild<QRadioButton*>(interval)->click();
    for (int i = 0; i < counterAccountClicks; ++i)
        d.chkGegenbuchung->click();
    ZELVIN_COMPARE_TAB_ORDER(d.findChild<QWidget*>(expected.first()), expected);
}

// The expected number of last dates shows that a key not only moves the mark but also rebuilds the
// list: five years give 60 monthly, 20 quarterly, 10 half-yearly and 5 yearly dates.
void tst_frmdauerbuchung::keysChooseTheOptions_data()
{
    QTest::addColumn<QString>("start"); // the control with the focus
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("lastDates"); // entries of cboLetzte afterwards
    QTest::newRow("Down from monthly") << "optM" << int(Qt::Key_Down) << int(Qt::NoModifier) << "optV" << 20;
    // Starts at optV and presses Down once, which stands for the second of two presses from optM.
    QTest::newRow("Down twice: Down from quarterly") << "optV" << int(Qt::Key_Down) << int(Qt::NoModifier) << "optH" << 10;
    QTest::newRow("Up from quarterly") << "optV" << int(Qt::Key_Up) << int(Qt::NoModifier) << "optM" << 60;
    QTest::newRow("Alt+M from the amount") << "txtBetrag" << int(Qt::Key_M) << int(Qt::AltModifier) << "optM" << 60;
    QTest::newRow("Alt+V") << "txtBetrag" << int(Qt::Key_V) << int(Qt::AltModifier) << "optV" << 20;
    QTest::newRow("Alt+H") << "txtBemerkung" << int(Qt::Key_H) << int(Qt::AltModifier) << "optH" << 10;
    QTest::newRow("Alt+J") << "cboKonto" << int(Qt::Key_J) << int(Qt::AltModifier) << "optJ" << 5;
    // Changing between expense and income must leave the list of last dates alone, hence still 60
    // entries.
    QTest::newRow("Left from expense") << "optAusgabe" << int(Qt::Key_Left) << int(Qt::NoModifier) << "optEinnahme" << 60;
}

// Brings the dialog to the row's starting option, sends one key to the focused control and expects
// the chosen option to be checked, to hold the focus and to have rebuilt the list.
void tst_frmdauerbuchung::keysChooseTheOptions()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, chosen);
    QFETCH(int, lastDates);
    frmDauerbuchung& d = *m_dialog;
    // The dialog opens with optM and optAusgabe checked, so only a start at another interval needs
    // clicks first. Otherwise the focus would sit on an option that is not the checked one of its
    // group.
    if (start == QLatin1String("optV") || start == QLatin1String("optH")) {
        d.optV->click();
        if (start == QLatin1String("optH"))
            d.optH->click();
    }
    d.show();
    // Without an active window QApplication::focusWidget() returns null, and the key press below
    // would have no receiver.
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.findChild<QWidget*>(start)->setFocus();
    // The key goes to whichever control has the focus, as real typing does, so Alt+M is tried from
    // inside the amount field and not sent to the option itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    auto* option = d.findChild<QRadioButton*>(chosen);
    QTRY_VERIFY(option->isChecked()); // an access key clicks as a mouse does, a moment later
    QCOMPARE(QApplication::focusWidget(), option);
    QCOMPARE(d.cboLetzte->count(), lastDates);
}

// Covers both outcomes for the chosen last date. From 01.05.1997, quarterly dates fall in August,
// November, February and May: 01.01.1998 is not among them and gives way to 01.08.1997, while
// 01.05.1998 is the fourth entry and stays.
void tst_frmdauerbuchung::intervalsRebuildTheList_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("chosenBefore");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("chosen");
    // A last date that the new interval offers too stays chosen; otherwise the first entry is.
    QTest::newRow("vierteljährlich") << "optV" << "01.01.1998" << 20 << "01.08.1997" << "01.05.2002" << "01.08.1997";
    QTest::newRow("vierteljährlich, still offered") << "optV" << "01.05.1998" << 20 << "01.08.1997" << "01.05.2002"
                                                    << "01.05.1998";
    QTest::newRow("halbjährlich") << "optH" << "01.01.1998" << 10 << "01.11.1997" << "01.05.2002" << "01.11.1997";
    QTest::newRow("jährlich") << "optJ" << "01.01.1998" << 5 << "01.05.1998" << "01.05.2002" << "01.05.1998";
    QTest::newRow("jährlich, still offered") << "optJ" << "01.05.2000" << 5 << "01.05.1998" << "01.05.2002" << "01.05.2000";
}

// Picks a last date in the monthly list, switches to the coarser interval and then back again,
// checking the choice after both changes.
void tst_frmdauerbuchung::intervalsRebuildTheList()
{
    QFETCH(QString, option);
    QFETCH(QString, chosenBefore);
    QFETCH(int, entries);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, chosen);
    // The date must be in the monthly list: findText() gives -1 for an unknown one, and
    // setCurrentIndex(-1) would clear the choice, so the row would test something else.
    m_dialog->cboLetzte->setCurrentIndex(m_dialog->cboLetzte->findText(chosenBefore));
    m_dialog->findChild<QRadioButton*>(option)->click();
    const QStringList offered = items(m_dialog->cboLetzte);
    QCOMPARE(offered.size(), entries);
    QCOMPARE(offered.first(), first);
    QCOMPARE(offered.last(), last);
    QCOMPARE(m_dialog->cboLetzte->currentText(), chosen);
    // Back to monthly: every date of the coarser list is offered again and stays chosen.
    m_dialog->optM->click();
    QCOMPARE(m_dialog->cboLetzte->count(), 60);
    QCOMPARE(m_dialog->cboLetzte->currentText(), chosen);
}

// A valid date is rewritten as dd.MM.yyyy and the list restarts one interval later. An invalid or
// empty one keeps the text as typed and the old list, which still begins with 01.06.1997.
void tst_frmdauerbuchung::leavingTheFirstDate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("firstOffered");
    QTest::addColumn<QString>("message");
    QTest::newRow("short date") << "1.3.97" << "01.03.1997" << "01.04.1997" << "";
    // One month after 31.01.1997 is cut to the last day of February, so the first entry is
    // 28.02.1997 and not a day in March.
    QTest::newRow("31.01.") << "31.1.1997" << "31.01.1997" << "28.02.1997" << "";
    QTest::newRow("impossible date") << "32.01.1997" << "32.01.1997" << "01.06.1997" << "Bitte geben Sie ein korrektes Datum ein.";
    QTest::newRow("empty") << "" << "" << "01.06.1997" << "Bitte geben Sie ein korrektes Datum ein.";
}

// Leaves the field with Tab, because the check and the rebuilding hang on the field losing the
// focus and not on its text changing.
void tst_frmdauerbuchung::leavingTheFirstDate()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, firstOffered);
    QFETCH(QString, message);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_dialog->txtErste->setFocus();
    m_dialog->txtErste->setText(typed);
    QTest::keyClick(m_dialog->txtErste, Qt::Key_Tab);
    QCOMPARE(m_dialog->txtErste->text(), shown);
    QCOMPARE(m_dialog->cboLetzte->itemText(0), firstOffered);
    if (message.isEmpty()) {
        QVERIFY(m_ledger->messages().shown.isEmpty());
        QCOMPARE(QApplication::focusWidget(), m_dialog->cboLetzte);
    } else {
        QCOMPARE(m_ledger->messages().lastText(), message);
        QCOMPARE(m_ledger->messages().shown.last().icon, MessageIcon::None);
        // The focus comes back to the date field with a delay, so this waits for it; a plain
        // QCOMPARE could look too early.
        QTRY_COMPARE(QApplication::focusWidget(), m_dialog->txtErste);
    }
}

// Rebuilding the list by an option button differs from leaving the field: with the impossible
// month 13 the old entries are removed, not kept, and no date is left to choose.
void tst_frmdauerbuchung::withoutFirstDateTheListStaysEmptyAndNothingIsWritten()
{
    fillIn(QStringLiteral("Girokonto"), QStringLiteral("Miete"), QStringLiteral("10"));
    m_dialog->txtErste->setText(QStringLiteral("1.13.97"));
    // click() does not move the focus, so the check on leaving the first date does not come in
    // between; the later refusal comes from cmdEinrichten alone.
    m_dialog->optV->click();
    QCOMPARE(m_dialog->cboLetzte->count(), 0);
    m_dialog->cmdEinrichten->click();
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Sie haben kein korrektes Datum eingegeben. Bitte berichtigen."));
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Dauerbuchung")), 0);
    QCOMPARE(m_ledger->countBuchungen(), 0);
}

// Each row starts with 01.04.1998 chosen as last date and lists the bookings expected at the end,
// so the last element is also the date that must be shown in cboLetzte.
void tst_frmdauerbuchung::passingThroughTheFirstDateKeepsTheChosenLastDate_data()
{
    QTest::addColumn<QString>("typed"); // into the first date on the way back; empty: passed through unchanged
    QTest::addColumn<QStringList>("dates");
    // Counts the months from the first date each time instead of from the previous entry. The days
    // used here, 1 and 15, exist in every month, so no date is shortened.
    const auto monthly = [](const QDate& from, int count) {
        QStringList dates;
        for (int i = 0; i < count; ++i)
            dates << from.addMonths(i).toString(QStringLiteral("dd.MM.yyyy"));
        return dates;
    };
    QTest::newRow("passed through") << "" << monthly(QDate(1997, 5, 1), 12);
    QTest::newRow("the same date, short") << "1.5.97" << monthly(QDate(1997, 5, 1), 12);
    // From August 1997 to the kept date 01.04.1998 makes nine bookings.
    QTest::newRow("later, date still offered") << "1.8.97" << monthly(QDate(1997, 8, 1), 9);
    // With the 15th as day, 01.04.1998 is no longer offered, so the choice falls back to the first
    // entry, 15.06.1997, and leaves two bookings.
    QTest::newRow("another day, not offered") << "15.5.97" << monthly(QDate(1997, 5, 15), 2);
}

// The user chooses the last date, goes back through the first date with Shift+Tab and Tab, and sets up.
void tst_frmdauerbuchung::passingThroughTheFirstDateKeepsTheChosenLastDate()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, dates);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    fillIn(QStringLiteral("Girokonto"), QStringLiteral("Miete"), QStringLiteral("10"));
    m_dialog->cboLetzte->setFocus();
    // The list opens at entry 0, 01.06.1997, so ten steps down lead to 01.04.1998.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(m_dialog->cboLetzte, Qt::Key_Down);
    QCOMPARE(m_dialog->cboLetzte->currentText(), QStringLiteral("01.04.1998"));
    QTest::keyClick(m_dialog->cboLetzte, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), m_dialog->txtErste);
    if (!typed.isEmpty()) {
        // Selects the old text first, so that typing replaces it instead of being added to it.
        QTest::keyClick(m_dialog->txtErste, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m_dialog->txtErste, typed);
    }
    QTest::keyClick(m_dialog->txtErste, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_dialog->cboLetzte);
    QCOMPARE(m_dialog->cboLetzte->currentText(), dates.last());
    QTest::mouseClick(m_dialog->cmdEinrichten, Qt::LeftButton);
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Dauerbuchung wurde eingerichtet."));
    // No counter-account was chosen, so there is just one standing order and the query needs no
    // condition.
    const qint64 m = m_ledger->db().value(QStringLiteral("SELECT ID FROM Dauerbuchung")).toLongLong();
    QCOMPARE(formatStoredDate(m_ledger->db().value(QStringLiteral("SELECT Letzte FROM Dauerbuchung")).toString()), dates.last());
    QCOMPARE(datesOf(m_ledger->db(), m), dates);
}

// The last possible booking date is 31.12.3999. A first date in the year 9999 is refused on
// leaving the field, one in December 3999 is accepted but has no later date, and one in September
// 3999 gets a list cut to three months.
void tst_frmdauerbuchung::nothingAfterTheOpenEnd_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("message");    // on leaving the first date
    QTest::addColumn<QStringList>("offered"); // then
    QTest::newRow("year 9999") << "01.12.9999" << "Bitte geben Sie ein korrektes Datum ein." << QStringList{};
    QTest::newRow("last month") << "01.12.3999" << "" << QStringList{};
    QTest::newRow("last year") << "01.09.3999" << "" << QStringList{"01.10.3999", "01.11.3999", "01.12.3999"};
}

// Follows three paths by row: refusal on leaving the field, refusal on setting up because the list
// is empty, and a set-up that reaches exactly to the end.
void tst_frmdauerbuchung::nothingAfterTheOpenEnd()
{
    QFETCH(QString, first);
    QFETCH(QString, message);
    QFETCH(QStringList, offered);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    fillIn(QStringLiteral("Girokonto"), QStringLiteral("Miete"), QStringLiteral("10"));
    m_dialog->txtErste->setFocus();
    QTest::keyClick(m_dialog->txtErste, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(m_dialog->txtErste, first);
    QTest::keyClick(m_dialog->txtErste, Qt::Key_Tab);
    if (!message.isEmpty()) {
        QCOMPARE(m_ledger->messages().lastText(), message);
        // The first date was already refused, so there is nothing to set up in this row.
        return;
    }
    // An empty list is no error while leaving the field; the message comes only when the user
    // tries to set up.
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(items(m_dialog->cboLetzte), offered);
    if (!offered.isEmpty())
        m_dialog->cboLetzte->setCurrentIndex(offered.size() - 1);
    QTest::mouseClick(m_dialog->cmdEinrichten, Qt::LeftButton);
    Database& db = m_ledger->db();
    if (offered.isEmpty()) {
        QCOMPARE(m_ledger->messages().lastText(),
                 QStringLiteral("Nach dem ersten Datum ist bis zum 31.12.3999 keine weitere Buchung möglich."));
        QCOMPARE(count(db, QStringLiteral("Dauerbuchung")), 0);
        QCOMPARE(m_ledger->countBuchungen(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), m_dialog->txtErste);
        return;
    }
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Dauerbuchung wurde eingerichtet."));
    // Dates are stored as yyyy-MM-dd text, whose alphabetical order is the order in time, so max()
    // finds the latest one.
    QCOMPARE(db.value(QStringLiteral("SELECT max(Datum) FROM Buchung")).toString(), QStringLiteral("3999-12-01"));
    // The first date counts as well: September, October, November and December.
    QCOMPARE(m_ledger->countBuchungen(), 4);
}

// Each row spoils one entry and leaves the others valid, so the message can be tied to that entry.
// The last column names the control that must have the focus afterwards, for the user to correct
// it.
void tst_frmdauerbuchung::refusesBadEntries_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("counter");
    QTest::addColumn<QString>("counterAccount");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no account") << "" << "Miete" << false << "" << "1" << "Bitte wählen Sie noch ein Konto aus." << "cboKonto";
    QTest::newRow("no category") << "Girokonto" << "" << false << "" << "1" << "Bitte wählen Sie noch eine Rubrik aus." << "cboRubrik";
    QTest::newRow("same counter-account") << "Girokonto" << "Miete" << true << "Girokonto" << "1"
                                          << "Gegenkonto kann nicht gleich Konto sein. Bitte korrigieren." << "cboGegenkonto";
    QTest::newRow("no counter-account") << "Girokonto" << "Miete" << true << "" << "1"
                                        << "Bitte wählen Sie noch ein Gegenkonto aus." << "cboGegenkonto";
    QTest::newRow("empty amount") << "Girokonto" << "Miete" << false << "" << ""
                                  << "Sie haben keinen korrekten Betrag eingegeben. Bitte berichtigen." << "txtBetrag";
}

// Expects exactly one message per attempt, the focus on the faulty control and no row in either
// table.
void tst_frmdauerbuchung::refusesBadEntries()
{
    QFETCH(QString, account);
    QFETCH(QString, category);
    QFETCH(bool, counter);
    QFETCH(QString, counterAccount);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    fillIn(account, category, amount);
    if (counter) {
        // The click shows cboGegenkonto; if the row names no counter-account, the list stays
        // without a choice, which is the case to be refused.
        m_dialog->chkGegenbuchung->click();
        if (!counterAccount.isEmpty())
            choose(m_dialog->cboGegenkonto, counterAccount);
    }
    m_dialog->cmdEinrichten->click();
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().lastText(), message);
    QCOMPARE(m_ledger->messages().shown.last().icon, MessageIcon::None);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Dauerbuchung")), 0);
    QCOMPARE(m_ledger->countBuchungen(), 0);
    // A successful set-up turns an empty remark into "-", so a remark that is still empty shows
    // that a refusal does not touch the entries.
    QVERIFY(m_dialog->txtBemerkung->text().isEmpty());
}

// The freeze date itself is still open for bookings: with a balance on 31.03.1997, the 30th is
// refused and the 31st accepted.
void tst_frmdauerbuchung::freezeBoundaryOnTheFirstDateOnly_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("day before the freeze date") << "30.03.1997" << false;
    QTest::newRow("freeze date") << "31.03.1997" << true;
    QTest::newRow("after") << "01.04.1997" << true;
}

void tst_frmdauerbuchung::freezeBoundaryOnTheFirstDateOnly()
{
    QFETCH(QString, first);
    QFETCH(bool, accepted);
    // The balance booking sets the freeze date and is itself a row in Buchung, which is why the
    // counts below are 1 after a refusal and 1 + 2 = 3 after a set-up.
    m_ledger->addBalanceBooking(m_giro, 0, QDate(1997, 3, 31));
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    fillIn(QStringLiteral("Girokonto"), QStringLiteral("Miete"), QStringLiteral("1"));
    m_dialog->txtErste->setText(first);
    // Setting the text by code leaves the list as it was. Without this call cmdEinrichten would
    // meet a list that does not fit the first date, and staleListAfterEnterInTheFirstDate() shows
    // that it then only rebuilds the list and writes nothing.
    m_dialog->LetztesDatum();
    m_dialog->cboLetzte->setCurrentIndex(0); // two bookings
    m_dialog->cmdEinrichten->click();
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Dauerbuchung")), accepted ? 1 : 0);
    QCOMPARE(m_ledger->countBuchungen(), accepted ? 3 : 1);
    if (!accepted) {
        QCOMPARE(m_ledger->messages().shown.last().lines,
                 (QStringList{"Nach dem von Ihnen eingegebenen Datum erfolgte", "bereits eine Saldenermittlung. Eine Buchung",
                              "ist unter diesem Datum daher nicht möglich."}));
        QCOMPARE(QApplication::focusWidget(), m_dialog->txtErste);
    }
}

// One set-up with a counter-account writes two standing orders, one per account, with opposite
// amounts and each holding the other's ID, plus a full series of bookings for both.
void tst_frmdauerbuchung::setUpWithCounterAccountWritesBothSeriesAndStaysOpen()
{
    fillIn(QStringLiteral("Girokonto"), QStringLiteral("Miete"), QStringLiteral("50"));
    m_dialog->txtErste->setText(QStringLiteral("01.01.1997"));
    m_dialog->LetztesDatum();
    m_dialog->chkGegenbuchung->click();
    choose(m_dialog->cboGegenkonto, QStringLiteral("Sparbuch"));
    // The last of the 60 entries offered from 01.01.1997; together with the first date that makes
    // 61 bookings per account, 122 in all.
    m_dialog->cboLetzte->setCurrentIndex(m_dialog->cboLetzte->findText(QStringLiteral("01.01.2002")));
    m_dialog->cmdEinrichten->click();

    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Dauerbuchung wurde eingerichtet."));
    QCOMPARE(m_ledger->messages().shown.last().icon, MessageIcon::Information);
    Database& db = m_ledger->db();
    // The order of the chosen account gets the lower ID and its partner the next one, so m and m +
    // 1 name the pair.
    const qint64 m = db.value(QStringLiteral("SELECT min(ID) FROM Dauerbuchung")).toLongLong();
    // The amount 50 entered as an expense is stored as -5000 cents for the chosen account and as
    // 5000 for the counter-account.
    QCOMPARE(orderRow(db, m), QStringLiteral("%1 %2 -5000 1997-01-01 2002-01-01 m %3 -")
                                  .arg(m_giro).arg(m_dialog->txtRubrikID->text()).arg(m + 1));
    QCOMPARE(orderRow(db, m + 1), QStringLiteral("%1 %2 5000 1997-01-01 2002-01-01 m %3 -")
                                      .arg(m_spar).arg(m_dialog->txtRubrikID->text()).arg(m));
    QCOMPARE(seriesOf(db, m).size(), 61);
    QCOMPARE(seriesOf(db, m + 1).size(), 61);
    // Only the standing orders refer to each other; the single booking carries 0 as
    // GegenbuchungID.
    QCOMPARE(seriesOf(db, m + 1).last(), QStringLiteral("01.01.2002 %1 5000 0 -").arg(m_spar));
    QCOMPARE(m_ledger->countBuchungen(), 122);
    // Everything stays for the next standing order; the empty remark now shows "-".
    QCOMPARE(m_dialog->txtBemerkung->text(), QStringLiteral("-"));
    QCOMPARE(m_dialog->cboLetzte->currentText(), QStringLiteral("01.01.2002"));
    QCOMPARE(m_dialog->cboGegenkonto->currentText(), QStringLiteral("Sparbuch"));
    // accept() would have set the result to 1; 0 shows that the set-up did not close the dialog
    // that way.
    QCOMPARE(m_dialog->result(), 0);
}

// Both rows begin on 31.01.1997. Yearly to 1999 gives three bookings, and 12,345 is cut after the
// second decimal place to 1234 cents, not rounded up to 1235.
void tst_frmdauerbuchung::setUpOfAnIncomeChosenFromTheList_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<Cents>("stored");
    QTest::newRow("yearly, 12,345 cut") << "optJ" << "12,345" << "31.01.1999" << QStringList{"31.01.1997", "31.01.1998", "31.01.1999"}
                                        << Cents(1234);
    // March returns to the 31st after 28.02.1997: the dates are counted from the first date and
    // not from the previous booking, which would give 28.03.1997.
    QTest::newRow("monthly from 31.01.") << "optM" << "7" << "31.03.1997" << QStringList{"31.01.1997", "28.02.1997", "31.03.1997"}
                                         << Cents(700);
}

// Sets up an income without a counter-account, so a single standing order with a positive amount
// is expected.
void tst_frmdauerbuchung::setUpOfAnIncomeChosenFromTheList()
{
    QFETCH(QString, option);
    QFETCH(QString, amount);
    QFETCH(QString, last);
    QFETCH(QStringList, dates);
    QFETCH(Cents, stored);
    m_dialog->optEinnahme->click();
    fillIn(QStringLiteral("Sparbuch"), QStringLiteral("Ärztliches"), amount);
    m_dialog->txtErste->setText(QStringLiteral("31.01.1997"));
    // Also rebuilds the list for the first date set above, even where the option was already
    // chosen, as in the monthly row; otherwise the last date looked up next would be missing.
    m_dialog->findChild<QRadioButton*>(option)->click();
    m_dialog->cboLetzte->setCurrentIndex(m_dialog->cboLetzte->findText(last));
    // The double quotes check that such characters in a remark reach the database unchanged.
    m_dialog->txtBemerkung->setText(QStringLiteral("Zuschuss \"Kasse\""));
    m_dialog->cmdEinrichten->click();
    Database& db = m_ledger->db();
    const qint64 m = db.value(QStringLiteral("SELECT ID FROM Dauerbuchung")).toLongLong();
    QCOMPARE(count(db, QStringLiteral("Dauerbuchung")), 1);
    // Compares the dates themselves; the query after it then checks that the same number of
    // bookings has the expected amount, account and remark.
    QCOMPARE(datesOf(db, m), dates);
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE Betrag = ? AND KontoID = ? AND Bemerkung = ?"),
                      {stored, m_spar, QStringLiteral("Zuschuss \"Kasse\"")}).toInt(),
             dates.size());
    QCOMPARE(db.value(QStringLiteral("SELECT GegenbuchungID FROM Dauerbuchung")).toInt(), 0);
}

// Pressing Enter triggers the default button without leaving the field, so the list still belongs
// to the old first date. Setting up with it would use a last date the user never saw for the new
// one, so the first Enter only rebuilds the list and moves the focus there.
void tst_frmdauerbuchung::staleListAfterEnterInTheFirstDate()
{
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    fillIn(QStringLiteral("Girokonto"), QStringLiteral("Miete"), QStringLiteral("10"));
    m_dialog->txtErste->setFocus();
    m_dialog->txtErste->setText(QStringLiteral("15.1.97")); // the list still offers 01.06.1997, ...
    QTest::keyClick(m_dialog->txtErste, Qt::Key_Return);
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Dauerbuchung")), 0);
    QCOMPARE(m_ledger->countBuchungen(), 0);
    QCOMPARE(m_dialog->cboLetzte->itemText(0), QStringLiteral("15.02.1997"));
    QCOMPARE(m_dialog->cboLetzte->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), m_dialog->cboLetzte);
    // The rebuilding happens without a message; the focus on the new list is the only sign to the
    // user.
    QVERIFY(m_ledger->messages().shown.isEmpty());

    // With the list rebuilt, Enter sets the standing order up.
    QTest::keyClick(m_dialog->cboLetzte, Qt::Key_Return);
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Dauerbuchung wurde eingerichtet."));
    const qint64 m = m_ledger->db().value(QStringLiteral("SELECT ID FROM Dauerbuchung")).toLongLong();
    // The first entry of the rebuilt list, 15.02.1997, was taken, so the series has two dates.
    QCOMPARE(datesOf(m_ledger->db(), m), (QStringList{"15.01.1997", "15.02.1997"}));
}

// Lets the database refuse one booking in the middle of a series and expects that nothing of the
// whole set-up remains, neither the standing orders nor the bookings written before the failure.
void tst_frmdauerbuchung::failureHalfWayLeavesNothingAndNoSuccess()
{
    // RAISE(ABORT) undoes only the failing INSERT and leaves the transaction open, so the earlier
    // rows vanish only if the dialog rolls back. The account ID is put into the text because
    // SQLite allows no bound parameters in a trigger.
    m_ledger->db().run(QStringLiteral("CREATE TRIGGER Sperre BEFORE INSERT ON Buchung WHEN NEW.KontoID = %1 AND NEW.Datum = '1997-09-01' "
                                      "BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END")
                           .arg(m_spar));
    fillIn(QStringLiteral("Girokonto"), QStringLiteral("Miete"), QStringLiteral("10"));
    m_dialog->txtErste->setText(QStringLiteral("01.06.1997"));
    m_dialog->LetztesDatum();
    // Entry 5 is 01.12.1997, so the series has seven dates and the blocked 01.09.1997 is the
    // fourth.
    m_dialog->cboLetzte->setCurrentIndex(5);
    m_dialog->chkGegenbuchung->click();
    choose(m_dialog->cboGegenkonto, QStringLiteral("Sparbuch"));
    m_dialog->cmdEinrichten->click();
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    const Message report = m_ledger->messages().shown.first();
    // Checked before the lines are read by index, as an index beyond the end would abort the test
    // program.
    QCOMPARE(report.lines.size(), 6);
    QCOMPARE(report.lines[1], QStringLiteral("cmdEinrichten_Click (frmDauerbuchung) aufgetreten:"));
    QVERIFY2(report.lines[2].endsWith(QStringLiteral("(Datenträger voll)")), qPrintable(report.lines[2]));
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Dauerbuchung")), 0);
    QCOMPARE(m_ledger->countBuchungen(), 0);
    QVERIFY(m_ledger->exits.isEmpty());
}

// Each fault is an SQL statement that is run after the dialog has been filled in, so the lists and
// fields still hold values that fitted the database before.
void tst_frmdauerbuchung::failedRequiredStepSetsUpNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reported");
    // The entry checks cannot finish: the frozen-period query fails.
    QTest::newRow("entry check") << "ALTER TABLE Buchung RENAME COLUMN Datum TO Tag" << "10001 - ";
    // The chosen account no longer bears its name: its ID cannot be found.
    QTest::newRow("name gone") << "UPDATE Konto SET Bezeichnung = 'Portemonnaie' WHERE Bezeichnung = 'Girokonto'"
                               << "3021 - Kein aktueller Datensatz.";
}

// Breaks the database behind the filled-in dialog, answers the error report with "Ja" and expects
// that going on after the report does not mean carrying on with the set-up.
void tst_frmdauerbuchung::failedRequiredStepSetsUpNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, reported);
    fillIn(QStringLiteral("Girokonto"), QStringLiteral("Miete"), QStringLiteral("10"));
    m_ledger->db().run(fault);
    // The answer has to be ready before the click, because the report is asked and answered while
    // click() is still running.
    m_ledger->messages().script({Answer::Yes});
    m_dialog->cmdEinrichten->click();
    // One report, and after "Ja" neither a standing order nor a success notice.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QVERIFY2(m_ledger->messages().shown.first().lines[2].startsWith(reported),
             qPrintable(m_ledger->messages().shown.first().lines[2]));
    QCOMPARE(count(m_ledger->db(), QStringLiteral("Dauerbuchung")), 0);
    QCOMPARE(m_ledger->db().value(QStringLiteral("SELECT count(*) FROM Buchung")).toInt(), 0);
    // A transaction still open after the failed attempt would take in whatever is written next.
    QVERIFY(!m_ledger->db().inTransaction());
    QVERIFY(m_ledger->exits.isEmpty());
}

// Only "Ja" closes the dialog; "Nein" must leave it open with the entries in place.
void tst_frmdauerbuchung::endAsks_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("Ja") << Answer::Yes << true;
    QTest::newRow("Nein") << Answer::No << false;
}

// The dialog is shown first, since isVisible() at the end could not tell closed from never opened
// otherwise.
void tst_frmdauerbuchung::endAsks()
{
    QFETCH(Answer, answer);
    QFETCH(bool, closed);
    m_dialog->show();
    m_ledger->messages().script({answer});
    m_dialog->cmdEnde->click();
    const Message& question = m_ledger->messages().shown.last();
    QCOMPARE(question.lines, (QStringList{"Wollen Sie wirklich keine weitere Dauerbuchung vornehmen?",
                                          "Alle nicht gespeicherten Daten gehen", "verloren, wenn Sie auf 'Ja' klicken!"}));
    QCOMPARE(question.icon, MessageIcon::Exclamation);
    QCOMPARE(question.buttons, MessageButtons::YesNo);
    QCOMPARE(m_dialog->isVisible(), !closed);
}

// Qt closes a QDialog on Escape by default, which here would skip the question that cmdEnde asks.
// The key must therefore neither close the window nor raise a message.
void tst_frmdauerbuchung::escapeDoesNothing()
{
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_ledger->messages().shown.isEmpty());
}

// The include that follows is needed because the Q_OBJECT class is defined in a .cpp file: its
// generated meta-object code has to be compiled after the class definition, or linking fails.
ZELVIN_WIDGET_TEST_MAIN(tst_frmdauerbuchung)
#include "tst_frmdauerbuchung.moc"
