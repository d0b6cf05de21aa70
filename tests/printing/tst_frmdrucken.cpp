/*
 * Drives the print dialog frmDrucken through its widgets and checks which report job results. In
 * most tests a RecordingEngine takes the place of the report engine and copies its settings at
 * every run, so file, selection formula, text formulas, destination and heading note can be
 * compared without printing; the preview and printer tests near the end use the real engine with a
 * layout file. init() fills a ledger, a test may change its data, and openDialog() then shows the
 * dialog. Messages, scripted answers and program exits go through the ledger, which records them
 * for the checks.
 */
#include "printing/frmdrucken.h"
#include "printing/reportcontrol.h"
#include "mainwindow/frmzelvin.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/widgets/helptopics.h"
#include "driving.h"
#include "pdftext.h"
#include "testledger.h"
#include "testmain.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <optional>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::choose;

namespace {

// A copy of the report settings at the moment of a run. The dialog puts the destination back to
// the printer afterwards, so reading the engine after the click would be too late. The member
// order must match the braces in RecordingEngine::run().
struct Run {
    QString reportFile;
    QString selectionFormula;
    std::array<QString, 3> formulas;
    ReportDestination destination;
    QString headingNote;
};

// Records every run; fails the next run with the given error when told to.
class RecordingEngine final : public ReportEngine {
public:
    void run() override
    {
        // Recorded before the failure is thrown, so a failed run counts in runs as well.
        runs.append({reportFile(), selectionFormula(), formulas(), destination(), headingNote()});
        if (failure) {
            // The error is copied and the member emptied before the throw. That makes the failure
            // a one-time event: the run after it succeeds unless a test sets a new one.
            const Error error = *failure;
            failure.reset();
            throw error;
        }
    }
    QList<Run> runs;
    std::optional<Error> failure;
};

QStringList itemsOf(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

} // namespace

class tst_frmdrucken : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithItsControls();
    void loadsThePeriodMonthsAndYears();
    void tabOrderAndDefaultButton_data();
    void tabOrderAndDefaultButton();
    void choosingInAListChoosesItsReport();
    void noOptionPrintsNothing();
    void refusedInputs_data();
    void refusedInputs();
    void refusedPreviewThenPrintGoesToThePrinter();
    void eachOptionRunsItsJob_data();
    void eachOptionRunsItsJob();
    void twoRunsInARowCarryNothingOver();
    void frozenPeriodIsRefusedOrMarked();
    void keyDateIsWrittenAsADateBeforeItIsPrinted();
    void dateFieldsKeepTheFocusUntilTheyHoldADate_data();
    void dateFieldsKeepTheFocusUntilTheyHoldADate();
    void engineFailureGoesToTheErrorReport();
    void noInTheErrorReportEndsTheProgram();
    void withoutLiveAccountsTheAccountReportsAreRefused();
    void closedOnlyByEnde();
    void endLeavesWhateverADateFieldHolds_data();
    void endLeavesWhateverADateFieldHolds();
    void escapeIsEnde();
    void previewShowsTheReportInThePrintPreview();
    void printGoesToTheChosenPrinter();
    void mainWindowOpensTheDialog();

private:
    // Call this after the ledger data is prepared. By default the dialog gets a RecordingEngine;
    // with realEngine it gets none and uses its own.
    void openDialog(QPrinter* printer = nullptr, bool realEngine = false);
    // The cast holds only for a dialog opened without realEngine. Tests that use the real engine
    // must not call this.
    RecordingEngine& engine() { return *static_cast<RecordingEngine*>(m_dialog->rptDrucken.get()); }

    std::unique_ptr<TestLedger> m_ledger;
    // Declared after the ledger, so it is also destroyed first: the dialog was built on the
    // ledger's context.
    std::unique_ptr<frmDrucken> m_dialog;
    int m_giro = 0;
};

// Today is 15 March 1997 in all these tests, which fixes the default period, the list selections
// and the dates in the expected formulas.
void tst_frmdrucken::init()
{
    m_ledger = std::make_unique<TestLedger>(QDateTime(QDate(1997, 3, 15), QTime(10, 0)));
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_ledger->addKonto(QStringLiteral("Bargeld"));
    // Ended before today, so this account must be missing from the account lists.
    m_ledger->addKonto(QStringLiteral("Aufgelöst"), QStringLiteral("1997-01-01"));
    m_ledger->addRubrik(QStringLiteral("Miete"));
}

void tst_frmdrucken::cleanup()
{
    // The dialog goes first because it works with the ledger's context.
    m_dialog.reset();
    m_ledger.reset();
}

void tst_frmdrucken::openDialog(QPrinter* printer, bool realEngine)
{
    // A null engine makes the dialog use the real one. The null printer of the default call is
    // enough for tests in which nothing is printed.
    m_dialog = std::make_unique<frmDrucken>(m_ledger->context(), printer, nullptr,
                                            realEngine ? nullptr : std::make_unique<RecordingEngine>());
    m_dialog->show();
    // Focus checks need this wait: QApplication::focusWidget() gives a widget only while a window
    // of the program is active.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

void tst_frmdrucken::opensWithItsControls()
{
    openDialog();
    frmDrucken& d = *m_dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("Druckauswahl"));
    // The title bar offers no way to close the dialog. closedOnlyByEnde() checks the other half,
    // that close() has no effect.
    QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(d.windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(helpTopicOf(&d), HelpTopic::Printing);
    QCOMPARE(d.Label1->text(), QStringLiteral("Bitte wählen Sie nachfolgend aus, was Sie gedruckt haben möchten:"));
    const QList<QPair<QRadioButton*, QString>> options = {
        {d.chkAuszug, QStringLiteral("Auszug für Konto")},
        {d.chkAusEin, QStringLiteral("Übersicht Ausgaben/Einnahmen für Rubrik")},
        {d.chkAktuell, QStringLiteral("Übersicht aller aktuellen Kontostände")},
        {d.chkAllePer, QStringLiteral("Übersicht aller Kontostände per")},
        {d.chkZusammen, QStringLiteral("Zusammenstellung Einnahmen und Ausgaben zum Konto")},
        {d.chkDauerbuchung, QStringLiteral("Aufstellung aller eingerichteten Dauerbuchungen")},
        {d.chkKonto, QStringLiteral("Übersicht aller Konten")},
        {d.chkRubrik, QStringLiteral("Übersicht aller Rubriken")}};
    // No report is chosen at the start, so a click on a print button does nothing until the user
    // picks one.
    for (const auto& [option, caption] : options) {
        QCOMPARE(option->text(), caption);
        QVERIFY2(!option->isChecked(), qPrintable(caption));
    }
    QCOMPARE(d.cmdDrucken->text(), QStringLiteral("&Drucken"));
    QCOMPARE(d.cmdDruckenV->text(), QStringLiteral("Drucken mit &Vorschau"));
    QCOMPARE(d.cmdEnde->text(), QStringLiteral("&Ende"));
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("Für den Zeitraum vom"));
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("für den Monat"));
    QCOMPARE(d.txtVon->parentWidget(), d.Frame1);
    QCOMPARE(d.txtVon->accessibleName(), QStringLiteral("Für den Zeitraum vom"));
    QCOMPARE(d.cboKonto->accessibleName(), QStringLiteral("Auszug für Konto"));
    QCOMPARE(d.txtPer->accessibleName(), QStringLiteral("Übersicht aller Kontostände per"));
    // Ten characters are exactly a full date such as 01.03.1997.
    for (QLineEdit* field : {d.txtVon, d.txtBis, d.txtPer})
        QCOMPARE(field->maxLength(), 10);
    QCOMPARE(d.rptDrucken->destination(), ReportDestination::Printer);
}

void tst_frmdrucken::loadsThePeriodMonthsAndYears()
{
    openDialog();
    frmDrucken& d = *m_dialog;
    // The period runs from the first of the current month to today, and the key date is today.
    QCOMPARE(d.txtVon->text(), QStringLiteral("01.03.1997"));
    QCOMPARE(d.txtBis->text(), QStringLiteral("15.03.1997"));
    QCOMPARE(d.txtPer->text(), QStringLiteral("15.03.1997"));
    QCOMPARE(itemsOf(d.cboMonat), (QStringList{"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August",
                                               "September", "Oktober", "November", "Dezember"}));
    QCOMPARE(d.cboMonat->currentText(), QStringLiteral("März"));
    // With the clock in 1997 the years reach from two before (1995) to five after (2002).
    QCOMPARE(itemsOf(d.cboJahr), (QStringList{"1995", "1996", "1997", "1998", "1999", "2000", "2001", "2002"}));
    QCOMPARE(d.cboJahr->currentText(), QStringLiteral("1997"));
    // In name order, although Girokonto was added first, and without the ended account.
    QCOMPARE(itemsOf(d.cboKonto), (QStringList{"Bargeld", "Girokonto"}));
    QCOMPARE(itemsOf(d.cboKonto2), (QStringList{"Bargeld", "Girokonto"}));
    QCOMPARE(itemsOf(d.cboRubrik), (QStringList{"Miete", "Saldo"}));
    // Index -1 means nothing is selected. An account or category selected beforehand would make
    // the "please choose" messages impossible to reach.
    for (QComboBox* list : {d.cboKonto, d.cboRubrik, d.cboKonto2})
        QCOMPARE(list->currentIndex(), -1);
}

void tst_frmdrucken::tabOrderAndDefaultButton_data()
{
    QTest::addColumn<QString>("report"); // the option chosen before; empty: none
    QTest::addColumn<QStringList>("expected");
    // The eight reports are one option group: one stop, at the chosen report (the first while none
    // is), in its place among the fields.
    const auto order = [](const QString& stop) {
        // The full order with all eight options in it. The lambda takes out every option but the
        // given stop, so 12 of the 19 names remain and the stop keeps its place: for chkAktuell
        // the order starts txtVon, txtBis, chkAktuell, txtPer.
        QStringList names{"txtVon", "txtBis", "chkAuszug", "chkAusEin", "chkAktuell", "chkAllePer", "txtPer",
                          "chkZusammen", "cboMonat", "cboJahr", "chkDauerbuchung", "chkKonto", "chkRubrik",
                          "cmdDruckenV", "cmdDrucken", "cmdEnde", "cboKonto", "cboRubrik", "cboKonto2"};
        names.removeIf([&](const QString& name) { return name.startsWith(QLatin1String("chk")) && name != stop; });
        return names;
    };
    QTest::newRow("none chosen") << QString() << order(QStringLiteral("chkAuszug"));
    QTest::newRow("Aktuell") << "chkAktuell" << order(QStringLiteral("chkAktuell"));
    QTest::newRow("Zusammen") << "chkZusammen" << order(QStringLiteral("chkZusammen"));
    QTest::newRow("Rubrik") << "chkRubrik" << order(QStringLiteral("chkRubrik"));
}

void tst_frmdrucken::tabOrderAndDefaultButton()
{
    QFETCH(QString, report);
    QFETCH(QStringList, expected);
    openDialog();
    frmDrucken& d = *m_dialog;
    // The dialog opens with the focus in the first field; the tab order check below starts there
    // too.
    QCOMPARE(QApplication::focusWidget(), d.txtVon);
    QVERIFY(d.cmdDruckenV->isDefault());
    if (!report.isEmpty())
        d.findChild<QRadioButton*>(report)->click();
    ZELVIN_COMPARE_TAB_ORDER(d.txtVon, expected);
    // The arrow keys move the choice within the group.
    if (!report.isEmpty()) {
        // Up must move the focus and the choice together: the old option loses its mark, and
        // whichever option has the focus now is the checked one.
        d.findChild<QWidget*>(report)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QVERIFY(!d.findChild<QRadioButton*>(report)->isChecked());
        QVERIFY(qobject_cast<QRadioButton*>(QApplication::focusWidget())->isChecked());
    }
    // Enter in a field is the preview.
    d.chkKonto->setChecked(true);
    // The line edit passes Return on to the dialog, which clicks its default button. That is the
    // preview, so a careless Enter does not send anything to the printer.
    d.txtVon->setFocus();
    QTest::keyClick(d.txtVon, Qt::Key_Return);
    QCOMPARE(engine().runs.size(), 1);
    QCOMPARE(engine().runs[0].destination, ReportDestination::Preview);
}

void tst_frmdrucken::choosingInAListChoosesItsReport()
{
    openDialog();
    frmDrucken& d = *m_dialog;
    // Another report is chosen first, so the next checks show that picking an account really moves
    // the choice.
    d.chkKonto->setChecked(true);
    choose(d.cboKonto, QStringLiteral("Girokonto"));
    QVERIFY(d.chkAuszug->isChecked());
    QVERIFY(!d.chkKonto->isChecked());
    choose(d.cboRubrik, QStringLiteral("Miete"));
    QVERIFY(d.chkAusEin->isChecked());
    choose(d.cboKonto2, QStringLiteral("Bargeld"));
    QVERIFY(d.chkZusammen->isChecked());
    choose(d.cboMonat, QStringLiteral("Mai"));
    choose(d.cboJahr, QStringLiteral("1999"));
    QVERIFY(d.chkZusammen->isChecked());
    // Picking from a list only selects a report; the job starts with a print button.
    QVERIFY(engine().runs.isEmpty());
}

void tst_frmdrucken::noOptionPrintsNothing()
{
    openDialog();
    m_dialog->cmdDrucken->click();
    m_dialog->cmdDruckenV->click();
    QVERIFY(engine().runs.isEmpty());
    // Without a chosen report the click is ignored silently, with no message to confirm.
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(m_dialog->rptDrucken->destination(), ReportDestination::Printer);
}

void tst_frmdrucken::refusedInputs_data()
{
    QTest::addColumn<QString>("option");
    // An empty field name means that no date is changed and the lists stay unselected, so the row
    // tests a missing account or category. Otherwise the text goes into that field and the date
    // check is tested.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("preview");
    QTest::newRow("statement without account") << "chkAuszug" << "" << "" << "Bitte wählen Sie noch ein Konto aus." << "cboKonto" << false;
    QTest::newRow("statement without account, preview") << "chkAuszug" << "" << "" << "Bitte wählen Sie noch ein Konto aus." << "cboKonto" << true;
    QTest::newRow("category without category") << "chkAusEin" << "" << "" << "Bitte wählen Sie noch eine Rubrik aus." << "cboRubrik" << false;
    QTest::newRow("key date empty") << "chkAllePer" << "txtPer" << "" << "Bitte geben Sie ein gültiges Datum ein." << "txtPer" << true;
    // Looks like a date but is none, as February 1997 has 28 days. The 1.13.97 row below does the
    // same with the month.
    QTest::newRow("key date 31.02.1997") << "chkAllePer" << "txtPer" << "31.02.1997" << "Bitte geben Sie ein gültiges Datum ein." << "txtPer" << false;
    QTest::newRow("month without account") << "chkZusammen" << "" << "" << "Bitte wählen Sie noch ein Konto aus." << "cboKonto2" << false;
    QTest::newRow("statement from 31.02.1997") << "chkAuszug" << "txtVon" << "31.02.1997"
                                               << "Bitte korrigieren Sie Ihre Eingabe, da kein gültiges Datum." << "txtVon" << true;
    QTest::newRow("statement to nothing") << "chkAuszug" << "txtBis" << ""
                                          << "Bitte korrigieren Sie Ihre Eingabe, da kein gültiges Datum." << "txtBis" << false;
    QTest::newRow("category from 1.13.97") << "chkAusEin" << "txtVon" << "1.13.97"
                                           << "Bitte korrigieren Sie Ihre Eingabe, da kein gültiges Datum." << "txtVon" << false;
}

void tst_frmdrucken::refusedInputs()
{
    QFETCH(QString, option);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(bool, preview);
    openDialog();
    frmDrucken& d = *m_dialog;
    if (!field.isEmpty()) {
        // The date checks come after the list checks: those reports get their names first.
        choose(d.cboKonto, QStringLiteral("Girokonto"));
        choose(d.cboRubrik, QStringLiteral("Miete"));
        // setText() puts in text that a user could not leave behind, since leaving the field by
        // keyboard checks it. The print job therefore has to check the dates again itself.
        d.findChild<QLineEdit*>(field)->setText(text);
    }
    d.findChild<QRadioButton*>(option)->setChecked(true);
    (preview ? d.cmdDruckenV : d.cmdDrucken)->click();
    // Exactly one message: click() does not move the focus, so the field's own check on leaving it
    // does not add a second one.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().lastText(), message);
    QCOMPARE(m_ledger->messages().shown.last().buttons, MessageButtons::Ok);
    QCOMPARE(m_ledger->messages().shown.last().icon, MessageIcon::None);
    // The focus lands on the control that needs the correction.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(engine().runs.isEmpty());
    // Also after a refused preview the destination is the printer again; otherwise the next plain
    // print would open a preview.
    QCOMPARE(d.rptDrucken->destination(), ReportDestination::Printer);
    if (!field.isEmpty())
        QCOMPARE(d.findChild<QLineEdit*>(field)->text(), text); // left as it was
}

// A preview that stops at a check must not leave its destination behind. After the account is
// chosen, the plain print has to reach the printer.
void tst_frmdrucken::refusedPreviewThenPrintGoesToThePrinter()
{
    openDialog();
    frmDrucken& d = *m_dialog;
    d.chkAuszug->setChecked(true);
    d.cmdDruckenV->click();
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Bitte wählen Sie noch ein Konto aus."));
    choose(d.cboKonto, QStringLiteral("Girokonto"));
    d.cmdDrucken->click();
    QCOMPARE(engine().runs.size(), 1);
    QCOMPARE(engine().runs[0].destination, ReportDestination::Printer);
    QVERIFY(engine().runs[0].reportFile.endsWith(QStringLiteral("/Auszug.rpt")));
}

void tst_frmdrucken::eachOptionRunsItsJob_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("formula");
    // %1, %2 and %3 stand for the ids of Girokonto, Miete and Bargeld, which are known only once
    // the ledger of the row exists. The dates are the default period, 1 to 15 March.
    QTest::newRow("statement") << "chkAuszug" << "Auszug.rpt"
                               << "{Buchung.KontoID} = %1 and {Buchung.Datum} >= Date(1997,3,1) and {Buchung.Datum} <= Date(1997,3,15)";
    QTest::newRow("category") << "chkAusEin" << "AusEin.rpt"
                              << "{Buchung.RubrikID} = %2 and {Buchung.Datum} >= Date(1997,3,1) and {Buchung.Datum} <= Date(1997,3,15)";
    QTest::newRow("balances today") << "chkAktuell" << "Aktuell.rpt" << "{Buchung.Datum} <= Date(1997,3,15)";
    // Uses the same report file as the balances of today. The formula is equal here only because
    // the key date field starts with today.
    QTest::newRow("balances per") << "chkAllePer" << "Aktuell.rpt" << "{Buchung.Datum} <= Date(1997,3,15)";
    // Takes the whole month chosen in the lists, up to 31 March, and not the period fields, which
    // end on the 15th.
    QTest::newRow("month") << "chkZusammen" << "Zusammen.rpt"
                           << "{Buchung.KontoID} = %3 and {Buchung.Datum} >= Date(1997,3,1) and {Buchung.Datum} <= Date(1997,3,31)";
    // Standing orders whose last date lies before today are left out; one ending today is still
    // in.
    QTest::newRow("standing orders") << "chkDauerbuchung" << "Dauerbuchung.rpt" << "{Dauerbuchung.letzte} >= Date(1997,3,15)";
    // No formula means no restriction.
    QTest::newRow("accounts") << "chkKonto" << "Konto.rpt" << "";
    QTest::newRow("categories") << "chkRubrik" << "Rubrik.rpt" << "";
}

void tst_frmdrucken::eachOptionRunsItsJob()
{
    QFETCH(QString, option);
    QFETCH(QString, file);
    QFETCH(QString, formula);
    openDialog();
    frmDrucken& d = *m_dialog;
    // All three lists get a selection, with different accounts in the two account lists, so a job
    // that reads the wrong list shows up by its id. The option is set afterwards because each pick
    // from these lists chooses a report of its own.
    choose(d.cboKonto, QStringLiteral("Girokonto"));
    choose(d.cboRubrik, QStringLiteral("Miete"));
    choose(d.cboKonto2, QStringLiteral("Bargeld"));
    d.findChild<QRadioButton*>(option)->setChecked(true);
    d.cmdDruckenV->click();
    QCOMPARE(engine().runs.size(), 1);
    const Run& run = engine().runs[0];
    QCOMPARE(run.reportFile, QDir(m_ledger->dir()).filePath(file));
    const int giro = idForName(m_ledger->db(), MasterTable::Konto, QStringLiteral("Girokonto"), m_ledger->clock().now()).value();
    const int miete = idForName(m_ledger->db(), MasterTable::Rubrik, QStringLiteral("Miete"), m_ledger->clock().now()).value();
    const int bar = idForName(m_ledger->db(), MasterTable::Konto, QStringLiteral("Bargeld"), m_ledger->clock().now()).value();
    // The ids consist of digits, so a replaced value cannot bring in a new placeholder for the
    // next step.
    if (formula.contains(u'%'))
        formula = formula.replace(QStringLiteral("%1"), QString::number(giro))
                      .replace(QStringLiteral("%2"), QString::number(miete))
                      .replace(QStringLiteral("%3"), QString::number(bar));
    QCOMPARE(run.selectionFormula, formula);
    QCOMPARE(run.destination, ReportDestination::Preview);
    QCOMPARE(d.rptDrucken->destination(), ReportDestination::Printer);
    QVERIFY(m_ledger->messages().shown.isEmpty());
}

// The reports use different formula slots of the one shared control. Running five in a row shows
// that each job clears the slots it does not fill.
void tst_frmdrucken::twoRunsInARowCarryNothingOver()
{
    openDialog();
    frmDrucken& d = *m_dialog;
    choose(d.cboKonto, QStringLiteral("Girokonto"));
    d.cmdDrucken->click();
    choose(d.cboRubrik, QStringLiteral("Miete"));
    d.cmdDrucken->click();
    d.chkKonto->setChecked(true);
    d.cmdDrucken->click();
    choose(d.cboKonto2, QStringLiteral("Bargeld"));
    d.cmdDrucken->click();
    d.chkAktuell->setChecked(true);
    d.cmdDrucken->click();
    const auto& runs = engine().runs;
    QCOMPARE(runs.size(), 5);
    QCOMPARE(runs[0].formulas[2], QStringLiteral("Konto = \"Girokonto\""));
    QVERIFY(runs[1].selectionFormula.startsWith(QStringLiteral("{Buchung.RubrikID} = ")));
    // The statement has just put its account into this same slot, so the category has to overwrite
    // it.
    QCOMPARE(runs[1].formulas[2], QStringLiteral("Rubrik = \"Miete\""));
    QVERIFY(!runs[1].selectionFormula.contains(QStringLiteral("KontoID")));
    QCOMPARE(runs[2].selectionFormula, QString());
    // The account list needs no formulas at all, so all three slots must be empty after two
    // reports that filled them.
    QCOMPARE(runs[2].formulas, (std::array<QString, 3>{}));
    QCOMPARE(runs[3].formulas[1], QStringLiteral("Konto = \"Bargeld\""));
    // The month report puts its account in slot 1, while the statement used slot 2.
    QVERIFY(runs[3].formulas[2].isEmpty());
    QCOMPARE(runs[4].formulas[0], QStringLiteral("Per = \"per 15.03.1997\""));
    QVERIFY(runs[4].formulas[1].isEmpty() && runs[4].formulas[2].isEmpty());
    for (const Run& run : runs)
        QCOMPARE(run.destination, ReportDestination::Printer);
}

void tst_frmdrucken::frozenPeriodIsRefusedOrMarked()
{
    // The balance booking of 28 February freezes the balances up to that day, the date that
    // appears in the message and in the note below.
    m_ledger->addBalanceBooking(m_giro, 120000, QDate(1997, 2, 28));
    openDialog();
    frmDrucken& d = *m_dialog;
    // Types as a user does: click into the field, select all, type over it. The text then passes
    // the key filter, and the next mouse click leaves the field, which setText() would not test.
    const auto typeInto = [](QLineEdit* field, const char* text) {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromLatin1(text));
    };

    // Balances per a day before the freeze date are refused, also from the preview.
    typeInto(d.txtPer, "10.02.1997");
    // The key date 10.02.1997 lies before the freeze date 28.02.1997, so the click on the preview
    // brings the refusal and no run.
    QTest::mouseClick(d.chkAllePer, Qt::LeftButton);
    QTest::mouseClick(d.cmdDruckenV, Qt::LeftButton);
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QVERIFY2(m_ledger->messages().lastText().startsWith(QStringLiteral("Die Kontostände sind bis zum 28.02.1997 festgeschrieben")),
             qPrintable(m_ledger->messages().lastText()));
    QVERIFY(engine().runs.isEmpty());
    QCOMPARE(d.rptDrucken->destination(), ReportDestination::Printer);

    // A statement from before the freeze date is marked; the next report carries no such note.
    typeInto(d.txtVon, "01.02.1997");
    // The period from 01.02.1997 begins before the freeze date as well, but a statement is still
    // printed, with a note in its heading. Picking the account also chooses the statement.
    choose(d.cboKonto, QStringLiteral("Girokonto"));
    QTest::mouseClick(d.cmdDrucken, Qt::LeftButton);
    QTest::mouseClick(d.chkAktuell, Qt::LeftButton);
    QTest::mouseClick(d.cmdDrucken, Qt::LeftButton);
    const auto& runs = engine().runs;
    QCOMPARE(runs.size(), 2);
    QVERIFY(runs[0].headingNote.startsWith(QStringLiteral("Festgeschrieben bis 28.02.1997")));
    QCOMPARE(runs[1].formulas[0], QStringLiteral("Per = \"per 15.03.1997\""));
    // An old note on this report would declare balances of today to be frozen ones.
    QCOMPARE(runs[1].headingNote, QString());
    // Still the one message from the refused balances: the mark on the statement is made without
    // asking.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
}

void tst_frmdrucken::keyDateIsWrittenAsADateBeforeItIsPrinted()
{
    openDialog();
    frmDrucken& d = *m_dialog;
    d.chkAllePer->setChecked(true);
    // setText() does not leave the field, so the short date is still there when printing starts.
    // The job itself has to write it in full, 1.3.97 as 01.03.1997, before using it.
    d.txtPer->setText(QStringLiteral("1.3.97"));
    d.cmdDrucken->click();
    QCOMPARE(d.txtPer->text(), QStringLiteral("01.03.1997"));
    // value(0) returns an empty Run when nothing was recorded, so a missing run fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(engine().runs.value(0).formulas[0], QStringLiteral("Per = \"per 01.03.1997\""));
    QCOMPARE(engine().runs.value(0).selectionFormula, QStringLiteral("{Buchung.Datum} <= Date(1997,3,1)"));

    choose(d.cboKonto, QStringLiteral("Girokonto"));
    d.txtVon->setText(QStringLiteral("1.2.1997"));
    d.cmdDrucken->click();
    // The same goes for the period: 1.2.1997 reaches the report as 01.02.1997.
    QCOMPARE(engine().runs.value(1).formulas[0], QStringLiteral("Von = \"01.02.1997\""));
}

void tst_frmdrucken::dateFieldsKeepTheFocusUntilTheyHoldADate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("txtVon") << "txtVon" << "Bitte korrigieren Sie Ihre Eingabe, da kein gültiges Datum.";
    QTest::newRow("txtBis") << "txtBis" << "Bitte korrigieren Sie Ihre Eingabe, da kein gültiges Datum.";
    QTest::newRow("txtPer") << "txtPer" << "Bitte geben Sie ein gültiges Datum ein.";
}

void tst_frmdrucken::dateFieldsKeepTheFocusUntilTheyHoldADate()
{
    QFETCH(QString, field);
    QFETCH(QString, message);
    openDialog();
    auto* edit = m_dialog->findChild<QLineEdit*>(field);
    edit->setFocus();
    edit->clear();
    // Stands for the Tab key. Leaving the emptied field this way shows the message and brings the
    // focus back, so Ende does not get it.
    m_dialog->cmdEnde->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().lastText(), message);
    QCOMPARE(QApplication::focusWidget(), edit);

    // Only date keys reach the field; leaving it writes the date in full.
    QTest::keyClicks(edit, QStringLiteral("1a.3-.1997"));
    // The letter and the hyphen were dropped while typing; digits and dots came through.
    QCOMPARE(edit->text(), QStringLiteral("1.3.1997"));
    m_dialog->cmdEnde->setFocus(Qt::TabFocusReason);
    QCOMPARE(edit->text(), QStringLiteral("01.03.1997"));
    // No second message, since the field could be left this time. The dialog stays open because
    // focusing Ende is not the same as pressing it.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QVERIFY(m_dialog->isVisible());
}

void tst_frmdrucken::endLeavesWhateverADateFieldHolds_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("txtVon") << "txtVon";
    QTest::newRow("txtPer") << "txtPer";
}

void tst_frmdrucken::endLeavesWhateverADateFieldHolds()
{
    QFETCH(QString, field);
    openDialog();
    auto* edit = m_dialog->findChild<QLineEdit*>(field);
    edit->setFocus();
    edit->clear();
    // An unfinished date. Leaving the field with Tab would hold the focus here, but a click on
    // Ende must get through, or the user could not leave the dialog without first repairing a
    // date.
    QTest::keyClicks(edit, QStringLiteral("31."));
    // A mouse user clicks "Ende": the dialog goes without a word about the date.
    QTest::mouseClick(m_dialog->cmdEnde, Qt::LeftButton);
    QVERIFY2(m_ledger->messages().shown.isEmpty(), qPrintable(m_ledger->messages().lastText()));
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
}

void tst_frmdrucken::engineFailureGoesToTheErrorReport()
{
    openDialog();
    frmDrucken& d = *m_dialog;
    engine().failure = Error(20500, QStringLiteral("Die Berichtsdatei „Konto.rpt“ wurde nicht gefunden."));
    d.chkKonto->setChecked(true);
    // The answer is set before the click because the error report asks its question during the
    // click.
    m_ledger->messages().script({Answer::Yes});
    d.cmdDruckenV->click();
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    const Message& report = m_ledger->messages().shown[0];
    QCOMPARE(report.buttons, MessageButtons::YesNo);
    // The preview button was clicked, yet the report names cmdDrucken_Click: both buttons run
    // through the same procedure.
    QCOMPARE(report.lines.value(1), QStringLiteral("cmdDrucken_Click (frmDrucken) aufgetreten:"));
    QCOMPARE(report.lines.value(2), QStringLiteral("20500 - Die Berichtsdatei „Konto.rpt“ wurde nicht gefunden."));
    QCOMPARE(d.rptDrucken->destination(), ReportDestination::Printer);
    // Yes means carry on: the dialog stays open and no exit is requested.
    QVERIFY(d.isVisible());
    QVERIFY(m_ledger->exits.isEmpty());

    // An account deleted while the dialog is open: its look-up finds nothing.
    choose(d.cboKonto, QStringLiteral("Bargeld"));
    // The list in the open dialog still offers Bargeld, but the table no longer has that name. The
    // look-up of its id fails with the "no current record" error before the engine is reached.
    m_ledger->db().run(QStringLiteral("UPDATE Konto SET Bezeichnung = 'Umbenannt' WHERE Bezeichnung = 'Bargeld'"));
    m_ledger->messages().script({Answer::Yes});
    d.cmdDrucken->click();
    QCOMPARE(m_ledger->messages().shown.size(), 2);
    QCOMPARE(m_ledger->messages().shown[1].lines.value(2), QStringLiteral("3021 - Kein aktueller Datensatz."));
    // The one run is the failed one from the first half, which was recorded before it threw.
    QCOMPARE(engine().runs.size(), 1); // the job stopped before its run
    QCOMPARE(d.rptDrucken->destination(), ReportDestination::Printer);
}

void tst_frmdrucken::noInTheErrorReportEndsTheProgram()
{
    openDialog();
    engine().failure = Error(20515, QStringLiteral("Fehler in der Auswahlformel"));
    m_dialog->chkRubrik->setChecked(true);
    // No means stop. The ledger records the exit code instead of ending the process, so the test
    // can go on and check it.
    m_ledger->messages().script({Answer::No});
    m_dialog->cmdDrucken->click();
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Das Programm wird nun beendet!"));
    QCOMPARE(m_ledger->exits, QList<int>{1});
    QVERIFY(!m_dialog->isVisible());
}

void tst_frmdrucken::withoutLiveAccountsTheAccountReportsAreRefused()
{
    // Done before the dialog opens, so that its lists are loaded without any account.
    m_ledger->db().run(QStringLiteral("UPDATE Konto SET bis = '1997-01-01'"));
    openDialog();
    frmDrucken& d = *m_dialog;
    QCOMPARE(d.cboKonto->count(), 0);
    QCOMPARE(d.cboKonto2->count(), 0);
    d.chkZusammen->setChecked(true);
    d.cmdDrucken->click();
    // The empty list needs no special case: nothing can be selected, so the usual message for a
    // missing account appears.
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Bitte wählen Sie noch ein Konto aus."));
    QVERIFY(engine().runs.isEmpty());
}

void tst_frmdrucken::closedOnlyByEnde()
{
    openDialog();
    // close() is what the window system would trigger; the dialog must ignore it and stay visible.
    m_dialog->close();
    QVERIFY(m_dialog->isVisible());
    m_dialog->cmdEnde->click();
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
}

void tst_frmdrucken::escapeIsEnde()
{
    openDialog();
    // Escape in an option, as the user presses it after choosing a report.
    m_dialog->chkKonto->setFocus();
    QTest::keyClick(m_dialog->chkKonto, Qt::Key_Escape);
    QVERIFY(!m_dialog->isVisible());
    // A QDialog normally ends with Rejected on Escape. Accepted shows that the key takes the same
    // way as the Ende button.
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(m_ledger->messages().shown.isEmpty());
}

void tst_frmdrucken::previewShowsTheReportInThePrintPreview()
{
    // The real engine reads its layout from the ledger's folder, so the file has to be there
    // before the job runs.
    m_ledger->installLayouts({QStringLiteral("Konto.rpt")});
    openDialog(nullptr, true);
    QString title, page;
    // Must be set up before the click: the preview is modal, so the click returns only after the
    // preview has been closed. The callback reads title and page label and then presses the close
    // button; without that the test would hang.
    test::onNextModal([&](QWidget* modal) {
        title = modal->windowTitle();
        if (auto* label = modal->findChild<QLabel*>(QStringLiteral("lblSeite")))
            page = label->text();
        if (auto* close = modal->findChild<QPushButton*>(QStringLiteral("cmdSchliessen")))
            close->click();
    });
    m_dialog->chkKonto->setChecked(true);
    m_dialog->cmdDruckenV->click();
    QCOMPARE(title, QStringLiteral("Druckvorschau: Übersicht aller Konten"));
    QCOMPARE(page, QStringLiteral("Seite 1 von 1"));
    QVERIFY(m_ledger->messages().shown.isEmpty());
    // Back to the printer even after a real preview.
    QCOMPARE(m_dialog->rptDrucken->destination(), ReportDestination::Printer);
}

void tst_frmdrucken::printGoesToTheChosenPrinter()
{
    m_ledger->installLayouts({QStringLiteral("Rubrik.rpt")});
    QPrinter printer(QPrinter::HighResolution);
    // With PDF output the printer writes to a file, so the test needs no device and can read the
    // printed text afterwards.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = QDir(m_ledger->dir()).filePath(QStringLiteral("drucker.pdf"));
    printer.setOutputFileName(pdf);
    openDialog(&printer, true);
    m_dialog->chkRubrik->setChecked(true);
    m_dialog->cmdDrucken->click();
    QVERIFY(m_ledger->messages().shown.isEmpty());
    // The chosen report, with the live categories in name order, on the chosen printer.
    const QString text = test::pdfText(pdf);
    QCOMPARE(test::linesWith(text, QStringLiteral("Übersicht aller Rubriken")),
             QStringList{QStringLiteral("Übersicht aller Rubriken")});
    // Category lines are recognised by " - ", the remark stored for an empty one. The first word
    // is the name, so a line beginning "Miete - " gives "Miete".
    QStringList names;
    for (const QString& line : test::linesWith(text, QStringLiteral(" - ")))
        names << line.section(u' ', 0, 0);
    QCOMPARE(names, (QStringList{QStringLiteral("Miete"), QStringLiteral("Saldo")}));
    // The print date comes from the ledger's clock and not from the computer's.
    QVERIFY2(text.contains(QStringLiteral("Gedruckt am 15.03.1997")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Seite 1 von 1")));
}

void tst_frmdrucken::mainWindowOpensTheDialog()
{
    frmZelvin window(m_ledger->context());
    window.start();
    QString seen;
    // Set up before the menu action, which opens the dialog modally and returns only when it is
    // closed. The callback notes the dialog's name and ends it through Ende, since close() would
    // be ignored.
    test::onNextModal([&](QWidget* modal) {
        seen = modal->objectName();
        if (auto* ende = modal->findChild<QPushButton*>(QStringLiteral("cmdEnde")))
            ende->click();
    });
    window.mnuDrucken->trigger();
    QCOMPARE(seen, QStringLiteral("frmDrucken"));
    QVERIFY(window.optAlleUmsaetze->isChecked());
}

ZELVIN_WIDGET_TEST_MAIN(tst_frmdrucken)
#include "tst_frmdrucken.moc"
