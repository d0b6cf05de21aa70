/*
 * Drives the search dialog frmSuchen with a freshly filled ledger for each test: its defaults, the
 * criteria it refuses, and the rows a valid search hands to the result dialog. The result opens as
 * a modal window inside the click or key press that starts the search, so that call does not
 * return until the window is closed. A test therefore calls onModal() first; its timer fires
 * inside the modal window's event loop, reads the rows and closes the window. Tests of refused
 * input use the same watcher as a trap that must stay unsprung. The last test goes through the
 * main window and chains three watchers.
 */
#include "core/widgets/dialogs.h"
#include "mainwindow/frmzelvin.h"
#include "mainwindow/uncheckedwarning.h"
#include "search/frmsuchen.h"
#include "search/frmsuchergebnis.h"
#include "driving.h"
#include "hostiletexts.h"
#include "testledger.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::choose;

namespace {

// Acts on the next modal window with this object name as soon as it is shown. Returns the watching
// timer, which a test deletes when the window is not expected to come.
template <typename Action>
QPointer<QTimer> onModal(const QString& name, Action action)
{
    // The timer has no parent. It frees itself after acting; if the window does not come, the
    // caller has to delete it, or it goes on polling and may act on a window of a later test, with
    // references to locals that are gone.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The action is copied into the lambda, and mutable lets that copy change its own state. What
    // the action captures by reference must live until it has run or the timer is deleted.
    QObject::connect(timer, &QTimer::timeout, [timer, name, action]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->objectName() != name)
            return;
        // Stopped before the action runs, because the action may block in another modal loop where
        // this timer would fire again. In the main window test a second frmSuchen opens during the
        // first one's action and would be caught twice.
        timer->stop();
        // The timer is still emitting its signal here, so it must not be deleted at once.
        timer->deleteLater();
        action(modal);
    });
    timer->start();
    return timer;
}

// The remarks of a result grid's rows.
QStringList resultRows(QWidget* result)
{
    // The grid is found by its object name. Column 5 is the remark, which differs for each booking
    // of init() and so serves to name the rows.
    const QAbstractItemModel* model = result->findChild<QTableView*>(QStringLiteral("dbgSuchergebnis"))->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 5).data().toString();
    return rows;
}

// Keeps the order of the list, so a comparison checks the sorting as well as the contents.
QStringList listEntries(const QComboBox* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and around each data row, so the
// recorded messages start afresh and no row sees the criteria typed by the one before.
class tst_frmsuchen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithItsDefaults();
    void refusesBadCriteria_data();
    void refusesBadCriteria();
    void validSearchHandsOverToTheResult();
    void enterSearches();
    void findsTheWordsTypedIntoTheRemarkField();
    void startWarningPathListsOldUncheckedBookings();
    void endClosesWithoutQuestion();
    void hostileTextGetsTheFieldsMessage_data();
    void hostileTextGetsTheFieldsMessage();
    void mainWindowOpensTheSearchAndNewSearchStartsAfresh_data();
    void mainWindowOpensTheSearchAndNewSearchStartsAfresh();

private:
    // The dialog is built from the ledger's context, so the ledger is declared first: members are
    // destroyed in reverse order and the dialog goes before it.
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<frmSuchen> m_dialog;
};

// 31.05.1997: bookings of May (one ticked off), of April and an old unchecked one of February.
void tst_frmsuchen::init()
{
    m_ledger = std::make_unique<TestLedger>();
    TestLedger& l = *m_ledger;
    const int giro = l.addKonto(QStringLiteral("Girokonto"));
    // The apostrophes would break an SQL text into which the name was pasted unescaped.
    const int oma = l.addKonto(QStringLiteral("Omas 'Sparbuch'"));
    // The date given here lies before May 1997, and opensWithItsDefaults() expects this account to
    // be absent from the list.
    l.addKonto(QStringLiteral("Alt"), QStringLiteral("1997-01-01"));
    const int miete = l.addRubrik(QStringLiteral("Miete"));
    const int gehalt = l.addRubrik(QStringLiteral("Gehalt"));
    // Amounts are whole cents with their sign: -5000 is an expense of 50,00.
    l.addBuchung(giro, miete, -5000, QDate(1997, 5, 2), QStringLiteral("Mai Miete"));
    l.addBuchung(oma, gehalt, 1000, QDate(1997, 5, 15), QStringLiteral("Mai Oma"), true);
    l.addBuchung(giro, gehalt, 300000, QDate(1997, 4, 28), QStringLiteral("April"), true);
    // This booking and the next lie on either side of the limit three months before 31.05.1997, so
    // startWarningPathListsOldUncheckedBookings() must find the first and leave out the second.
    l.addBuchung(oma, miete, -1000, QDate(1997, 2, 10), QStringLiteral("Februar offen"));
    l.addBuchung(giro, miete, -1000, QDate(1997, 3, 10), QStringLiteral("März offen"));
    m_dialog = std::make_unique<frmSuchen>(l.context());
}

void tst_frmsuchen::cleanup()
{
    // The dialog must go before the ledger whose context it was given.
    m_dialog.reset();
    m_ledger.reset();
}

void tst_frmsuchen::opensWithItsDefaults()
{
    frmSuchen& d = *m_dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("Suchen von Buchungen"));
    QCOMPARE(d.chkOK->text(), QStringLiteral("Alle Buchungen, die noch nicht gecheckt sind"));
    QVERIFY(!d.chkOK->isChecked());
    QCOMPARE(listEntries(d.cboKonto), (QStringList{QStringLiteral("Girokonto"), QStringLiteral("Omas 'Sparbuch'")}));
    // Sorted by name, not by entry: "Gehalt" was added after "Miete" but stands first. "Saldo" is
    // listed although init() does not add it.
    QCOMPARE(listEntries(d.cboRubrik), (QStringList{QStringLiteral("Gehalt"), QStringLiteral("Miete"), QStringLiteral("Saldo")}));
    // An index of -1 means that nothing is chosen, and the search is then not limited to an
    // account or category.
    QCOMPARE(d.cboKonto->currentIndex(), -1);
    QCOMPARE(d.cboRubrik->currentIndex(), -1);
    QVERIFY(!d.cboKonto->isEditable());
    QCOMPARE(d.txtVonDatum->text(), QStringLiteral("01.05.1997"));
    QCOMPARE(d.txtBisDatum->text(), QStringLiteral("31.05.1997"));
    QVERIFY(d.txtVonBetrag->text().isEmpty());
    QVERIFY(d.txtBisBetrag->text().isEmpty());
    // The default button is what lets Enter in a text field start the search, see enterSearches().
    QVERIFY(d.cmdSuchen->isDefault());
    QCOMPARE(d.cmdSuchen->text(), QStringLiteral("&Suchen"));
    QCOMPARE(d.cmdEnde->text(), QStringLiteral("&Ende"));
    for (QLineEdit* field : {d.txtVonDatum, d.txtBisDatum, d.txtVonBetrag, d.txtBisBetrag})
        QCOMPARE(field->maxLength(), 10);
    QCOMPARE(d.cboKonto->accessibleName(), QStringLiteral("Buchungen auf dem Konto"));
    QCOMPARE(d.cboRubrik->accessibleName(), QStringLiteral("Buchungen unter der Rubrik"));
    QCOMPARE(d.txtVonDatum->accessibleName(), QStringLiteral("Buchungen ab (Datum)"));
    QCOMPARE(d.txtBisDatum->accessibleName(), QStringLiteral("Buchungen bis (Datum)"));
    QCOMPARE(d.txtVonBetrag->accessibleName(), QStringLiteral("Buchungen von DM"));
    QCOMPARE(d.txtBisBetrag->accessibleName(), QStringLiteral("Buchungen bis DM"));
    // The expected places are written in twips, 1440 to the inch, and converted with the dialog as
    // argument, so no pixel numbers are fixed here.
    QCOMPARE(d.cboKonto->geometry(), QRect(twips(&d, 2775), twips(&d, 900), twips(&d, 2565), twips(&d, 315)));
    QCOMPARE(d.txtBisBetrag->geometry().topLeft(), QPoint(twips(&d, 2790), twips(&d, 2880)));
    QCOMPARE(d.txtText->geometry(), QRect(twips(&d, 2790), twips(&d, 3240), twips(&d, 2550), twips(&d, 285)));
    QCOMPARE(d.txtText->maxLength(), 100);
    QCOMPARE(d.txtText->accessibleName(), QStringLiteral("Bemerkung enthält"));
    QCOMPARE(d.cmdEnde->geometry(), QRect(twips(&d, 3870), twips(&d, 3870), twips(&d, 1545), twips(&d, 375)));

    ZELVIN_COMPARE_TAB_ORDER(d.chkOK, (QStringList{"chkOK", "cboKonto", "cboRubrik", "txtVonDatum", "txtBisDatum",
                                                   "txtVonBetrag", "txtBisBetrag", "txtText", "cmdSuchen", "cmdEnde"}));
}

void tst_frmsuchen::refusesBadCriteria_data()
{
    QTest::addColumn<QString>("fromDate");
    QTest::addColumn<QString>("toDate");
    QTest::addColumn<QString>("fromAmount");
    QTest::addColumn<QString>("toAmount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString amount = QStringLiteral("Sie haben keinen korrekten Betrag eingegeben. Bitte berichtigen.");
    const QString date = QStringLiteral("Sie haben kein korrektes Datum eingegeben. Bitte berichtigen.");
    // The number in a row's name gives the order of the checks. Both amounts are bad here, and the
    // lower one must be reported and get the focus.
    QTest::newRow("1 lower amount") << "01.05.1997" << "31.05.1997" << "1,2,3" << "x" << amount << "txtVonBetrag";
    QTest::newRow("2 upper amount") << "01.05.1997" << "31.05.1997" << "5" << "--5" << amount << "txtBisBetrag";
    // The dates are reversed too, yet the message is about the amounts: these are compared first.
    QTest::newRow("3 amounts reversed") << "31.05.1997" << "01.05.1997" << "50" << "10"
                                        << "Bis-Betrag ist kleiner Von-Betrag. Bitte korrigieren" << "txtBisBetrag";
    // Cut to whole cents both amounts would be 12,34 and pass as equal, so the comparison has to
    // use the amounts as typed.
    QTest::newRow("3 amounts reversed within one cent") << "01.05.1997" << "31.05.1997" << "12,349" << "12,341"
                                                        << "Bis-Betrag ist kleiner Von-Betrag. Bitte korrigieren" << "txtBisBetrag";
    // Signs count: -50 is less than -10, so these amounts are in order and the check goes on to
    // the dates.
    QTest::newRow("4 dates reversed") << "31.05.1997" << "01.05.1997" << "-50" << "-10"
                                      << "Bis-Datum ist kleiner Von-Datum. Bitte korrigieren." << "txtBisDatum";
    // The upper date lies before any day of 1997, but a lower date that does not exist cannot be
    // compared, so the message is about the date itself.
    QTest::newRow("5 lower date 31.02.1997") << "31.02.1997" << "01.01.1990" << "" << "" << date << "txtVonDatum";
    // An empty lower date is allowed and means an open start; the fault found is in the upper
    // field.
    QTest::newRow("6 upper date a word") << "" << "Pfingsten" << "" << "" << date << "txtBisDatum";
    QTest::newRow("7 upper date after the open end") << "01.05.1997" << "01.01.4000" << "" << "" << date << "txtBisDatum";
}

void tst_frmsuchen::refusesBadCriteria()
{
    QFETCH(QString, fromDate);
    QFETCH(QString, toDate);
    QFETCH(QString, fromAmount);
    QFETCH(QString, toAmount);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    m_dialog->show();
    // QApplication::focusWidget() returns null unless a window of the program is active, so the
    // focus check below depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_dialog->txtVonDatum->setText(fromDate);
    m_dialog->txtBisDatum->setText(toDate);
    m_dialog->txtVonBetrag->setText(fromAmount);
    m_dialog->txtBisBetrag->setText(toAmount);
    // A result dialog that opened would be closed and counted here.
    int opened = 0;
    const QPointer<QTimer> watcher = onModal(QStringLiteral("frmSuchergebnis"), [&opened](QWidget* result) {
        ++opened;
        static_cast<QDialog*>(result)->reject();
    });
    m_dialog->cmdSuchen->click();
    // The lambda refers to the local variable opened, so the watcher must not outlive this
    // function. If it has already freed itself the QPointer is null, and deleting null does
    // nothing.
    delete watcher.data();
    QCOMPARE(opened, 0);
    // One message although a row may hold several faults: the checks stop at the first.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().lastText(), message);
    QCOMPARE(m_ledger->messages().shown.first().icon, MessageIcon::None);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_dialog->txtBisBetrag->text(), toAmount); // the criteria stay as typed
}

void tst_frmsuchen::validSearchHandsOverToTheResult()
{
    m_dialog->show();
    choose(m_dialog->cboKonto, QStringLiteral("Girokonto"));
    m_dialog->txtVonDatum->clear();
    QStringList rows;
    // Starts as true so that the test fails if the watcher never ran.
    bool searchVisible = true;
    onModal(QStringLiteral("frmSuchergebnis"), [&](QWidget* result) {
        rows = resultRows(result);
        searchVisible = m_dialog->isVisible();
        result->findChild<QPushButton*>(QStringLiteral("cmdEnde"))->click(); // the recording service answers Ja
    });
    m_dialog->cmdSuchen->click();
    // With the lower date cleared the start is open. The rows come by date, 10.03., 28.04.,
    // 02.05., although init() wrote them in another order, and the bookings of the other account
    // are missing.
    QCOMPARE(rows, (QStringList{QStringLiteral("März offen"), QStringLiteral("April"), QStringLiteral("Mai Miete")}));
    QVERIFY(!searchVisible); // the result dialog closed the search while it loaded
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(!m_dialog->newSearchWanted());
}

void tst_frmsuchen::enterSearches()
{
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_dialog->txtVonBetrag->setFocus();
    QTest::keyClicks(m_dialog->txtVonBetrag, QStringLiteral("-50"));
    QTest::keyClicks(m_dialog->txtBisBetrag, QStringLiteral("-10"));
    QStringList rows;
    onModal(QStringLiteral("frmSuchergebnis"), [&](QWidget* result) {
        rows = resultRows(result);
        static_cast<QDialog*>(result)->reject();
    });
    // Like a click on the button, this returns only after the watcher has closed the result.
    QTest::keyClick(m_dialog->txtVonBetrag, Qt::Key_Return);
    // From -50 to -10 fits -50,00 in May. The bookings of -10,00 fit the amounts too, but lie
    // before the default lower date 01.05.1997.
    QCOMPARE(rows, QStringList{QStringLiteral("Mai Miete")});
}

void tst_frmsuchen::findsTheWordsTypedIntoTheRemarkField()
{
    // Tab from the upper amount to the remark field; two words in any letter case and order, each
    // found inside a remark.
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_dialog->txtVonDatum->setFocus();
    m_dialog->txtVonDatum->clear();
    // From the lower date four steps lead over the upper date, the lower and the upper amount to
    // the remark. Each key goes to whichever widget has the focus by then.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_dialog->txtText);
    // Both words lie in "offen" and overlap there: o-ffe-n and of-fen. The double blank must not
    // count as a further word.
    QTest::keyClicks(m_dialog->txtText, QStringLiteral("FEN  ffe"));
    QStringList rows;
    onModal(QStringLiteral("frmSuchergebnis"), [&](QWidget* result) {
        rows = resultRows(result);
        static_cast<QDialog*>(result)->reject();
    });
    QTest::keyClick(m_dialog->txtText, Qt::Key_Return);
    QCOMPARE(rows, (QStringList{QStringLiteral("Februar offen"), QStringLiteral("März offen")}));
}

void tst_frmsuchen::startWarningPathListsOldUncheckedBookings()
{
    // What the start-up warning tells: clear the lower date, the upper date three months back, tick.
    const QDate limit = oldBookingsLimit(m_ledger->clock().today());
    m_dialog->show();
    m_dialog->txtVonDatum->clear();
    m_dialog->txtBisDatum->setText(limit.toString(QStringLiteral("dd.MM.yyyy")));
    m_dialog->chkOK->click();
    QStringList rows;
    onModal(QStringLiteral("frmSuchergebnis"), [&](QWidget* result) {
        rows = resultRows(result);
        static_cast<QDialog*>(result)->reject();
    });
    m_dialog->cmdSuchen->click();
    // March is later than the limit, and the May booking of the same account is ticked off and
    // later as well.
    QCOMPARE(rows, QStringList{QStringLiteral("Februar offen")});
}

void tst_frmsuchen::endClosesWithoutQuestion()
{
    m_dialog->show();
    // A criterion typed but not used must not lead to a question, unlike the result dialog, whose
    // End button asks each time.
    m_dialog->txtVonBetrag->setText(QStringLiteral("5"));
    m_dialog->cmdEnde->click();
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(m_ledger->messages().shown.isEmpty());
}

void tst_frmsuchen::hostileTextGetsTheFieldsMessage_data()
{
    QTest::addColumn<QString>("text");
    for (const auto& hostile : test::hostileTexts())
        QTest::newRow(hostile.name) << hostile.text;
}

void tst_frmsuchen::hostileTextGetsTheFieldsMessage()
{
    QFETCH(QString, text);
    // Nothing opens: a result dialog that did would be closed and counted here.
    int opened = 0;
    const QPointer<QTimer> watcher = onModal(QStringLiteral("frmSuchergebnis"), [&opened](QWidget* result) {
        ++opened;
        static_cast<QDialog*>(result)->reject();
    });
    m_dialog->txtBisBetrag->setText(text);
    m_dialog->cmdSuchen->click();
    // The amounts are checked before the dates, so a bad amount left here would bring the amount
    // message a second time.
    m_dialog->txtBisBetrag->clear();
    m_dialog->txtBisDatum->setText(text);
    m_dialog->cmdSuchen->click();
    delete watcher.data();
    QCOMPARE(opened, 0);
    QCOMPARE(m_ledger->messages().shown.size(), 2);
    QCOMPARE(m_ledger->messages().shown[0].lines.first(), QStringLiteral("Sie haben keinen korrekten Betrag eingegeben. Bitte berichtigen."));
    QCOMPARE(m_ledger->messages().shown[1].lines.first(), QStringLiteral("Sie haben kein korrektes Datum eingegeben. Bitte berichtigen."));
}

void tst_frmsuchen::mainWindowOpensTheSearchAndNewSearchStartsAfresh_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("button") << false;
    QTest::newRow("menu") << true;
}

void tst_frmsuchen::mainWindowOpensTheSearchAndNewSearchStartsAfresh()
{
    QFETCH(bool, fromMenu);
    m_ledger->clock().set(QDateTime(QDate(1997, 5, 31), QTime(12, 0)));
    frmZelvin window(m_ledger->context());
    window.start();
    m_ledger->messages().shown.clear(); // the start-up warning

    QStringList seen;
    // Each watcher sets up the next one before it clicks, because the click blocks until the
    // windows opened by it are closed.
    onModal(QStringLiteral("frmSuchen"), [&](QWidget* search) {
        search->findChild<QCheckBox*>(QStringLiteral("chkOK"))->click();
        search->findChild<QLineEdit*>(QStringLiteral("txtVonDatum"))->clear();
        onModal(QStringLiteral("frmSuchergebnis"), [&](QWidget* result) {
            seen << resultRows(result).join(u',');
            // The first search was already closed when the result loaded, so this name can match
            // only the new one.
            onModal(QStringLiteral("frmSuchen"), [&](QWidget* fresh) {
                const auto* tick = fresh->findChild<QCheckBox*>(QStringLiteral("chkOK"));
                seen << QStringLiteral("fresh: %1 %2").arg(tick->isChecked() ? QStringLiteral("ticked") : QStringLiteral("unticked"),
                                                           fresh->findChild<QLineEdit*>(QStringLiteral("txtVonDatum"))->text());
                // Ends the chain: the nested calls return one after the other up to the button or
                // menu item that began it.
                fresh->findChild<QPushButton*>(QStringLiteral("cmdEnde"))->click();
            });
            result->findChild<QPushButton*>(QStringLiteral("cmdNeueSuche"))->click();
        });
        search->findChild<QPushButton*>(QStringLiteral("cmdSuchen"))->click();
    });
    (fromMenu ? window.mnuEinzelBearbeiten->trigger() : window.cmdBBearbeiten->click());
    // Without a lower date the ticked search finds the three open bookings up to 31.05.1997. The
    // new dialog shows its defaults again, not the criteria used before.
    QCOMPARE(seen, (QStringList{QStringLiteral("Februar offen,März offen,Mai Miete"), QStringLiteral("fresh: unticked 01.05.1997")}));
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// The class with Q_OBJECT stands in a .cpp file, so the code generated by moc must be included
// below it; without that the test does not link.
ZELVIN_WIDGET_TEST_MAIN(tst_frmsuchen)
#include "tst_frmsuchen.moc"
