/*
 * Drives the dialog that sets a month's income against its expenses for one account. init() fills
 * a fresh ledger and then builds the dialog on its context; the tests choose list entries, press
 * cmdRechnen, and read the result from the three value labels and from the recorded message boxes.
 * The ledger's clock stands at 10.12.1997, which decides the month preselected and the years
 * offered. Tests that need the dialog to load under other conditions, or to be opened by the main
 * window, discard the one from init() first.
 */
#include "mainwindow/frmzelvin.h"
#include "surplus/frmuebrig.h"
#include "closing/freezing.h"
#include "driving.h"
#include "testledger.h"
#include "testmain.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::choose;

namespace {

QStringList items(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The order is income, expenses, rest, the same as in the expected lists of the tests.
QStringList values(const frmUebrig& d)
{
    return {d.lblEinnahmen->text(), d.lblAusgaben->text(), d.lblRest->text()};
}

// WindowText is the palette role in which a label paints its text.
bool restIsRed(const frmUebrig& d)
{
    return d.lblRest->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

} // namespace

class tst_frmuebrig : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each test function and each data row, so
    // bookings added or tables renamed in one do not reach the next.
    void init();
    void cleanup();
    void opensWithItsControls();
    void calculates_data();
    void calculates();
    void frozenMonthSaysSoInsteadOfAFigure();
    void enterPressesOnlyAFocusedButton();
    void failedCalculationKeepsTheValues_data();
    void failedCalculationKeepsTheValues();
    void failedLoadingGoesToTheErrorReport();
    void mainWindowOpensItFromTheMenu();

private:
    // The dialog is declared after the ledger, so it is also destroyed before the ledger whose
    // context it was given.
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<frmUebrig> m_dialog;
    // IDs of the rows still in force, for tests that add bookings of their own.
    int m_giro = 0, m_gehalt = 0, m_miete = 0;
};

void tst_frmuebrig::init()
{
    // December 1997: the year list offers 1997 to 2001.
    m_ledger = std::make_unique<TestLedger>(QDateTime(QDate(1997, 12, 10), QTime(12, 0)));
    TestLedger& l = *m_ledger;
    const int old = l.addKonto(QStringLiteral("Girokonto"), QStringLiteral("1997-06-30")); // deleted, same name
    const int giro = m_giro = l.addKonto(QStringLiteral("Girokonto"));
    const int oma = l.addKonto(QStringLiteral("Omas 'Sparbuch'"));
    // Differs from the current account only in case and end date: a lookup that ignores case or
    // the end date could pick this one.
    const int oldCase = l.addKonto(QStringLiteral("GIROKONTO"), QStringLiteral("1997-06-30"));
    l.addKonto(QStringLiteral("Bargeld"));
    const int gehalt = m_gehalt = l.addRubrik(QStringLiteral("Gehalt"));
    const int miete = m_miete = l.addRubrik(QStringLiteral("Miete"));
    // The two bookings lie on the first and the last day of December, so both edges of the month
    // must count: 2.500,00 less 2.750,50 leaves -250,50.
    l.addBuchung(giro, gehalt, 250000, QDate(1997, 12, 1));
    l.addBuchung(giro, miete, -275050, QDate(1997, 12, 31));
    // Bookings of the ended accounts fall in the same month. If this one were counted for
    // Girokonto, income would show 3.499,00 instead of 2.500,00; with the next one it would be
    // 3.388,00.
    l.addBuchung(old, gehalt, 99900, QDate(1997, 12, 5));
    l.addBuchung(oldCase, gehalt, 88800, QDate(1997, 12, 5));
    l.addBuchung(oma, gehalt, 5000, QDate(1997, 12, 2));
    l.addBuchung(oma, miete, -5000, QDate(1997, 12, 3));
    // Comes last because the dialog fills its lists while it is constructed; accounts added
    // afterwards would be missing from cboKonto.
    m_dialog = std::make_unique<frmUebrig>(l.context());
}

void tst_frmuebrig::cleanup()
{
    // The dialog goes first, as it works on the ledger's context.
    m_dialog.reset();
    m_ledger.reset();
}

void tst_frmuebrig::opensWithItsControls()
{
    frmUebrig& d = *m_dialog;
    QCOMPARE(d.objectName(), QStringLiteral("frmÜbrig"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Wieviel bleibt übrig?"));
    QVERIFY(d.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(d.Label1->text(), QStringLiteral("Für welchen Monat wollen Sie eine Gegenüberstellung der Einnahmen und Ausgaben?"));
    QCOMPARE(d.Label4->text(), QStringLiteral("Und für welches Konto?"));
    QCOMPARE(d.cboKonto->accessibleName(), QStringLiteral("Und für welches Konto?"));

    QCOMPARE(items(d.cboMonat), (QStringList{"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August",
                                             "September", "Oktober", "November", "Dezember"}));
    QCOMPARE(d.cboMonat->currentText(), QStringLiteral("Dezember"));
    QCOMPARE(items(d.cboJahr), (QStringList{"1997", "1998", "1999", "2000", "2001"}));
    QCOMPARE(d.cboJahr->currentText(), QStringLiteral("1997"));
    // Bargeld was added last but stands first, so the list is sorted; the two accounts that ended
    // on 30.06.1997 are left out, and Girokonto appears once.
    QCOMPARE(items(d.cboKonto), (QStringList{"Bargeld", "Girokonto", "Omas 'Sparbuch'"}));
    QCOMPARE(d.cboKonto->currentIndex(), -1);
    QVERIFY(!d.cboMonat->isEditable());

    // Captions and values bold, values right-aligned and empty until the first calculation.
    const QStringList captions{"Einnahmen:", "Ausgaben:", "Rest:"};
    const QList<QLabel*> valueLabels{d.lblEinnahmen, d.lblAusgaben, d.lblRest};
    for (int i = 0; i < 3; ++i) {
        // The captions are Label2, Label3 and Label5, since Label4 is the question about the
        // account: i = 0, 1, 2 gives 2, 3, 5.
        auto* caption = d.findChild<QLabel*>(QStringLiteral("Label%1").arg(i == 2 ? 5 : i + 2));
        QCOMPARE(caption->text(), captions[i]);
        QVERIFY(caption->font().bold());
        QVERIFY(valueLabels[i]->font().bold());
        QVERIFY(valueLabels[i]->alignment() & Qt::AlignRight);
        QVERIFY(valueLabels[i]->text().isEmpty());
        QCOMPARE(valueLabels[i]->accessibleDescription(), captions[i]);
    }
    // One rule under the expenses, two under the rest.
    QVERIFY(d.Line1->geometry().top() > d.lblAusgaben->geometry().bottom() && d.Line1->geometry().top() < d.lblRest->geometry().top());
    QVERIFY(d.Line2->geometry().top() > d.lblRest->geometry().bottom());
    QVERIFY(d.Line3->geometry().top() > d.Line2->geometry().top());

    QCOMPARE(d.cmdRechnen->text(), QStringLiteral("&Rechnen"));
    QCOMPARE(d.cmdEnde->text(), QStringLiteral("&Ende"));
    // A default button would be pressed by Enter from the lists as well;
    // enterPressesOnlyAFocusedButton() tries this with the keyboard.
    QVERIFY(!d.cmdRechnen->isDefault() && !d.cmdEnde->isDefault());

    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), d.cboMonat);
    // The account list comes after both buttons. Backwards the round must be cboMonat, cboKonto,
    // cmdEnde, cmdRechnen, cboJahr.
    ZELVIN_COMPARE_TAB_ORDER(d.cboMonat, (QStringList{"cboMonat", "cboJahr", "cmdRechnen", "cmdEnde", "cboKonto"}));
}

void tst_frmuebrig::calculates_data()
{
    QTest::addColumn<QString>("account"); // empty: none chosen
    QTest::addColumn<QString>("month");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("red");
    QTest::newRow("less left than nothing, red")
        << "Girokonto" << "Dezember" << QStringList{"2.500,00", "-2.750,50", "-250,50"} << true;
    // A rest of exactly zero is the border case: only a negative rest is red.
    QTest::newRow("income equal to expenses, black")
        << "Omas 'Sparbuch'" << "Dezember" << QStringList{"50,00", "-50,00", "0,00"} << false;
    QTest::newRow("no bookings in the month") << "Girokonto" << "November" << QStringList{"0,00", "0,00", "0,00"} << false;
    QTest::newRow("no account chosen") << "" << "Dezember" << QStringList{"0,00", "0,00", "0,00"} << false;
}

void tst_frmuebrig::calculates()
{
    QFETCH(QString, account);
    QFETCH(QString, month);
    QFETCH(QStringList, shown);
    QFETCH(bool, red);
    frmUebrig& d = *m_dialog;
    // First a red rest, so that the colour is seen to change back.
    if (!red) {
        choose(d.cboKonto, QStringLiteral("Girokonto"));
        d.cmdRechnen->click();
        QVERIFY(restIsRed(d));
        // Takes the account away again; otherwise the row without an account would still reckon
        // with Girokonto.
        d.cboKonto->setCurrentIndex(-1);
    }
    // Unlike choose(), this changes the list without emitting activated.
    d.cboMonat->setCurrentText(month);
    if (!account.isEmpty())
        choose(d.cboKonto, account);
    d.cmdRechnen->click();
    QCOMPARE(values(d), shown);
    QCOMPARE(restIsRed(d), red);
    QCOMPARE(d.lblRest->accessibleName(), shown.last());
    // Even without an account the calculation gives zeros and no message box.
    QVERIFY(m_ledger->messages().shown.isEmpty());
}

void tst_frmuebrig::frozenMonthSaysSoInsteadOfAFigure()
{
    TestLedger& l = *m_ledger;
    // These two come to 955,09 (2.850,55 less 1.895,46); December's figures below must not change
    // through them.
    l.addBuchung(m_giro, m_gehalt, 285055, QDate(1997, 11, 1), QStringLiteral("-"), true);
    l.addBuchung(m_giro, m_miete, -189546, QDate(1997, 11, 28), QStringLiteral("-"), true);
    // The freeze has to be accepted, or November would be an ordinary month and the message
    // checked below would not come.
    QVERIFY(!freezeBalances(l.db(), QDate(1997, 11, 30), l.clock().now()).refusal);

    frmUebrig& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    choose(d.cboKonto, QStringLiteral("Girokonto"));
    QTest::mouseClick(d.cmdRechnen, Qt::LeftButton);
    // The labels are filled first, so that finding them empty after November shows that they were
    // cleared.
    QCOMPARE(values(d), (QStringList{"2.500,00", "-2.750,50", "-250,50"}));

    // November's income and expenses went into the balance booking of 30.11.1997.
    choose(d.cboMonat, QStringLiteral("November"));
    QTest::mouseClick(d.cmdRechnen, Qt::LeftButton);
    QCOMPARE(l.messages().shown.size(), 1);
    const Message& box = l.messages().shown.first();
    QCOMPARE(box.lines, (QStringList{"Der Monat ist festgeschrieben: Die Buchungen bis zum 30.11.1997",
                                     "sind in einem Saldo je Konto zusammengefasst. Einnahmen und",
                                     "Ausgaben dieses Monats lassen sich daher nicht mehr ermitteln."}));
    QCOMPARE(box.icon, MessageIcon::None);
    QCOMPARE(box.buttons, MessageButtons::Ok);
    QCOMPARE(values(d), (QStringList{"", "", ""}));

    // The month after the freeze date is reckoned as before, without the balance booking.
    choose(d.cboMonat, QStringLiteral("Dezember"));
    QTest::mouseClick(d.cmdRechnen, Qt::LeftButton);
    QCOMPARE(values(d), (QStringList{"2.500,00", "-2.750,50", "-250,50"}));
    // Still the one box from November: December brought no second one.
    QCOMPARE(l.messages().shown.size(), 1);
}

void tst_frmuebrig::enterPressesOnlyAFocusedButton()
{
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    choose(m_dialog->cboKonto, QStringLiteral("Girokonto"));
    m_dialog->cboMonat->setFocus();
    QTest::keyClick(m_dialog->cboMonat, Qt::Key_Return);
    // Enter in the month list must neither calculate, which would fill the rest, nor close the
    // dialog.
    QVERIFY(m_dialog->lblRest->text().isEmpty());
    QVERIFY(m_dialog->isVisible());
    // On a focused button Enter presses it.
    m_dialog->cmdRechnen->setFocus();
    QTest::keyClick(m_dialog->cmdRechnen, Qt::Key_Return);
    QCOMPARE(m_dialog->lblRest->text(), QStringLiteral("-250,50"));
    m_dialog->cmdEnde->setFocus();
    QTest::keyClick(m_dialog->cmdEnde, Qt::Key_Return);
    QVERIFY(!m_dialog->isVisible());
}

void tst_frmuebrig::failedCalculationKeepsTheValues_data()
{
    QTest::addColumn<QString>("table");
    // The sums cannot be read; or, before them, the chosen account's ID cannot be looked up, and
    // after "Ja" nothing is summed without it.
    QTest::newRow("the sums") << "Buchung";
    QTest::newRow("the account") << "Konto";
}

void tst_frmuebrig::failedCalculationKeepsTheValues()
{
    QFETCH(QString, table);
    choose(m_dialog->cboKonto, QStringLiteral("Girokonto"));
    // Leaves Girokonto's figures in the labels, the values that the failure must not touch.
    m_dialog->cmdRechnen->click();
    // With the table renamed, the dialog's next query on it fails, while the connection and the
    // other tables still work.
    m_ledger->db().run(QStringLiteral("ALTER TABLE %1 RENAME TO Weg").arg(table));
    // Another account is chosen because its figures would be 50,00, -50,00 and 0,00: labels that
    // still show Girokonto's prove that nothing was written.
    choose(m_dialog->cboKonto, QStringLiteral("Omas 'Sparbuch'"));
    m_ledger->messages().script({Answer::Yes});
    m_dialog->cmdRechnen->click();
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown.first().lines.mid(1, 1), QStringList{"cmdRechnen_Click (frmÜbrig) aufgetreten:"});
    // The error names the table by its old name, as the dialog's query does, so each row shows
    // which query failed.
    QVERIFY(m_ledger->messages().shown.first().lines.at(2).contains(QStringLiteral("no such table: ") + table));
    QCOMPARE(values(*m_dialog), (QStringList{"2.500,00", "-2.750,50", "-250,50"}));
    // After Yes the program goes on: the exit hook was not called.
    QVERIFY(m_ledger->exits.isEmpty());
}

void tst_frmuebrig::failedLoadingGoesToTheErrorReport()
{
    // The dialog from init() has already loaded its lists, so a second one must be built after the
    // renaming for the loading to fail.
    m_dialog.reset();
    m_ledger->db().run(QStringLiteral("ALTER TABLE Konto RENAME TO Weg"));
    m_dialog = std::make_unique<frmUebrig>(m_ledger->context());
    // The box is there although the dialog was never shown, as the loading runs in the
    // constructor.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown.first().lines.mid(1, 1), QStringList{"Form_Load (frmÜbrig) aufgetreten:"});
    // Ja: the other steps of the loading were done.
    QCOMPARE(m_dialog->cboMonat->currentText(), QStringLiteral("Dezember"));
    QCOMPARE(m_dialog->cboJahr->count(), 5);
    // Only the account list depends on the renamed table, so it alone stays empty.
    QCOMPARE(m_dialog->cboKonto->count(), 0);
}

void tst_frmuebrig::mainWindowOpensItFromTheMenu()
{
    m_dialog.reset();
    frmZelvin window(m_ledger->context());
    window.start();
    QString dialogName, rest;
    // Must be set up before the menu is triggered, as trigger() does not return until the modal
    // dialog is closed. The captured locals outlive the action for the same reason.
    zelvin::test::onNextModal([&](QWidget* modal) {
        dialogName = modal->objectName();
        choose(modal->findChild<QComboBox*>(QStringLiteral("cboKonto")), QStringLiteral("Girokonto"));
        modal->findChild<QPushButton*>(QStringLiteral("cmdRechnen"))->click();
        rest = modal->findChild<QLabel*>(QStringLiteral("lblRest"))->text();
        // Closing the dialog is what lets trigger() return; without this click the test would
        // hang.
        modal->findChild<QPushButton*>(QStringLiteral("cmdEnde"))->click();
    });
    window.mnuUebrig->trigger();
    // Checked out here and not in the action, since a failing check there would leave only the
    // action and might leave the dialog open.
    QCOMPARE(dialogName, QStringLiteral("frmÜbrig"));
    QCOMPARE(rest, QStringLiteral("-250,50"));
}

// The moc output is included below because the class with Q_OBJECT is declared in a .cpp and not
// in a header.
ZELVIN_WIDGET_TEST_MAIN(tst_frmuebrig)
#include "tst_frmuebrig.moc"
