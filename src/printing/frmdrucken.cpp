/*
 * Lets the user choose one of eight reports in a fixed-size dialog, enter its account, category,
 * month or dates, and send it to the printer or the preview. The constructor builds the controls,
 * then fills them with defaults around the current day. Both print buttons end in the same click
 * handler: it clears the engine's earlier settings, checks what the chosen report needs, and hands
 * the engine and a snapshot of the fields to that report's function. The engine's destination is
 * shared state: it rests on the printer and is switched to the preview for one run only. Date
 * fields are checked twice, when they lose the focus and again before printing.
 */
#include "frmdrucken.h"

#include "printing/reportcontrol.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/dates.h"
#include "core/errorreport.h"
#include "core/names.h"
#include "core/texts.h"
#include "core/widgets/dialogs.h"
#include "common/optiongroup.h"
#include "core/widgets/fields.h"
#include "core/widgets/helptopics.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace zelvin {

namespace {

// The two refusals are shared by the focus check in eventFilter() and the check before printing,
// so a field gives the same message on both ways: this one for txtVon and txtBis, the next for
// txtPer.
QString periodDateRefused() { return QStringLiteral("Bitte korrigieren Sie Ihre Eingabe, da kein gültiges Datum."); }
QString keyDateRefused() { return QStringLiteral("Bitte geben Sie ein gültiges Datum ein."); }

// The position is the month number minus one, which load() relies on to preselect the month and
// inputs() passes on as monat. The bytes must be UTF-8 because load() converts them with
// fromUtf8(); "März" would come out garbled otherwise.
const char* const monthNames[] = {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August",
                                  "September", "Oktober", "November", "Dezember"};

} // namespace

// CustomizeWindowHint with only the title hint leaves the window without a system menu and close
// button. An engine handed in is used as it is, and printer then plays no part.
frmDrucken::frmDrucken(Context& context, QPrinter* printer, QWidget* parent, std::unique_ptr<ReportEngine> engine)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      rptDrucken(std::move(engine)), m_context(context)
{
    setObjectName(QStringLiteral("frmDrucken"));
    setWindowTitle(QStringLiteral("Druckauswahl"));
    setHelpTopic(this, HelpTopic::Printing);
    // The engine must exist before load(), which sets its destination at once, and the controls
    // must be built before load() fills them.
    if (!rptDrucken)
        rptDrucken = std::make_unique<ReportControl>(context, printer, this);
    buildControls();
    load();
}

frmDrucken::~frmDrucken() = default;

void frmDrucken::buildControls()
{
    Label1 = named(new QLabel(QStringLiteral("Bitte wählen Sie nachfolgend aus, was Sie gedruckt haben möchten:"), this),
                   QStringLiteral("Label1"));
    placeTwips(Label1, 120, 120, 7320, 285);

    // These two create the date fields, options and lists that the loop and the tab chain below
    // use, so they have to run first; likewise buildButtons() before the connections.
    buildPeriodFrame();
    buildReportChoices();
    // The three date fields keep the focus until they hold a date (eventFilter).
    for (QLineEdit* field : {txtVon, txtBis, txtPer}) {
        // Ten characters are just enough for a date written dd.MM.yyyy, such as 17.05.2025.
        field->setMaxLength(10);
        makeDateField(field);
        field->installEventFilter(this);
    }
    buildButtons();

    connect(cmdDrucken, &QPushButton::clicked, this, &frmDrucken::cmdDrucken_Click);
    connect(cmdDruckenV, &QPushButton::clicked, this, &frmDrucken::cmdDruckenV_Click);
    connect(cmdEnde, &QPushButton::clicked, this, &frmDrucken::cmdEnde_Click);

    setTabChain({txtVon, txtBis, chkAuszug, chkAusEin, chkAktuell, chkAllePer, txtPer, chkZusammen,
                 cboMonat, cboJahr, chkDauerbuchung, chkKonto, chkRubrik, cmdDruckenV, cmdDrucken, cmdEnde,
                 cboKonto, cboRubrik, cboKonto2});

    // Sizes and positions are in twips, 1/1440 inch: 7560 by 5280 is 5.25 by about 3.67 inches.
    setFixedSize(twips(this, 7560), twips(this, 5280));
}

// The period of the statements, in a frame of its own.
void frmDrucken::buildPeriodFrame()
{
    // The labels and fields below are children of the frame, so their positions count from its
    // corner: txtVon at 2040, 165 stands at 2160, 645 in the dialog.
    Frame1 = named(new QGroupBox(this), QStringLiteral("Frame1"));
    placeTwips(Frame1, 120, 480, 7320, 600);
    auto* label3 = named(new QLabel(QStringLiteral("Für den Zeitraum vom"), Frame1), QStringLiteral("Label3"));
    txtVon = named(new QLineEdit(Frame1), QStringLiteral("txtVon"));
    auto* label4 = named(new QLabel(QStringLiteral("bis"), Frame1), QStringLiteral("Label4"));
    txtBis = named(new QLineEdit(Frame1), QStringLiteral("txtBis"));
    placeTwips(label3, 120, 165, 1920, 285);
    placeTwips(txtVon, 2040, 165, 1095, 285);
    placeTwips(label4, 3300, 165, 330, 285);
    placeTwips(txtBis, 3660, 165, 1095, 285);
    txtVon->setAccessibleName(label3->text());
    txtBis->setAccessibleName(label4->text());
}

// One option for each report, with the list or field it takes beside it.
void frmDrucken::buildReportChoices()
{
    // The options are all direct children of the dialog, and runChosenReport() reads their checked
    // state to find the report.
    const auto option = [this](const QString& text, const QString& name, int left, int top, int width) {
        auto* o = named(new QRadioButton(text, this), name);
        placeTwips(o, left, top, width, 285);
        return o;
    };
    const auto list = [this](const QString& name, int left, int top, int width) {
        auto* l = named(new QComboBox(this), name);
        placeTwips(l, left, top, width, 315);
        return l;
    };
    chkAuszug = option(QStringLiteral("Auszug für Konto"), QStringLiteral("chkAuszug"), 240, 1260, 4500);
    cboKonto = list(QStringLiteral("cboKonto"), 4860, 1245, 2520);
    chkAusEin = option(QStringLiteral("Übersicht Ausgaben/Einnahmen für Rubrik"), QStringLiteral("chkAusEin"), 240, 1680, 4500);
    cboRubrik = list(QStringLiteral("cboRubrik"), 4860, 1665, 2520);
    chkAktuell = option(QStringLiteral("Übersicht aller aktuellen Kontostände"), QStringLiteral("chkAktuell"), 240, 2100, 4500);
    chkAllePer = option(QStringLiteral("Übersicht aller Kontostände per"), QStringLiteral("chkAllePer"), 240, 2520, 4500);
    txtPer = named(new QLineEdit(this), QStringLiteral("txtPer"));
    placeTwips(txtPer, 4860, 2520, 1095, 285);
    chkZusammen = option(QStringLiteral("Zusammenstellung Einnahmen und Ausgaben zum Konto"), QStringLiteral("chkZusammen"),
                         240, 2940, 4560);
    cboKonto2 = list(QStringLiteral("cboKonto2"), 4860, 2925, 2520);
    auto* label2 = named(new QLabel(QStringLiteral("für den Monat"), this), QStringLiteral("Label2"));
    placeTwips(label2, 600, 3360, 1400, 285);
    cboMonat = list(QStringLiteral("cboMonat"), 2040, 3345, 1500);
    cboJahr = list(QStringLiteral("cboJahr"), 3660, 3345, 900);
    chkDauerbuchung = option(QStringLiteral("Aufstellung aller eingerichteten Dauerbuchungen"),
                             QStringLiteral("chkDauerbuchung"), 240, 3780, 4560);
    chkKonto = option(QStringLiteral("Übersicht aller Konten"), QStringLiteral("chkKonto"), 240, 4200, 3000);
    chkRubrik = option(QStringLiteral("Übersicht aller Rubriken"), QStringLiteral("chkRubrik"), 4020, 4200, 3000);

    // No label names these lists and fields, so each takes the text of the option it belongs to
    // for screen readers.
    cboKonto->setAccessibleName(chkAuszug->text());
    cboRubrik->setAccessibleName(chkAusEin->text());
    txtPer->setAccessibleName(chkAllePer->text());
    cboKonto2->setAccessibleName(chkZusammen->text());
    cboMonat->setAccessibleName(label2->text());
    cboJahr->setAccessibleName(label2->text());
    // Month and year share the accessible name "für den Monat"; the description tells the year
    // list apart.
    cboJahr->setAccessibleDescription(QStringLiteral("Jahr"));

    optionGroup(this, {chkAuszug, chkAusEin, chkAktuell, chkAllePer, chkZusammen, chkDauerbuchung, chkKonto, chkRubrik});

    // Choosing in a list chooses the report that uses it.
    connect(cboKonto, &QComboBox::activated, this, [this] { chkAuszug->setChecked(true); });
    // The activated signal comes only from a choice by the user, even of the entry already shown.
    // Filling the lists or setting an index in load() therefore does not switch the report.
    connect(cboRubrik, &QComboBox::activated, this, [this] { chkAusEin->setChecked(true); });
    connect(cboKonto2, &QComboBox::activated, this, [this] { chkZusammen->setChecked(true); });
}

// The three buttons along the bottom.
void frmDrucken::buildButtons()
{
    const auto button = [this](const QString& text, const QString& name, int left) {
        auto* b = named(new QPushButton(text, this), name);
        // Three buttons of 2280 with gaps of 120 run from 240 to 7320, which leaves 240 free on
        // both sides of the 7560 wide dialog.
        placeTwips(b, left, 4740, 2280, 375);
        return b;
    };
    cmdDrucken = button(QStringLiteral("&Drucken"), QStringLiteral("cmdDrucken"), 240);
    cmdDruckenV = button(QStringLiteral("Drucken mit &Vorschau"), QStringLiteral("cmdDruckenV"), 2640);
    cmdEnde = button(QStringLiteral("&Ende"), QStringLiteral("cmdEnde"), 5040);
    // Enter opens the preview, so a stray key press does not send pages straight to the printer.
    cmdDruckenV->setDefault(true);
}

void frmDrucken::load()
{
    ErrorReport report(m_context, QStringLiteral("Form_Load (frmDrucken)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        step.independent([this] { rptDrucken->setDestination(ReportDestination::Printer); });
        step.independent([this] { centreOnScreen(this); });
        // The day is read once, so the date fields, the month and the year agree even if midnight
        // passes while the dialog loads. On 17 May 2025 the period runs from 01.05.2025 to
        // 17.05.2025.
        const QDate today = m_context.clock.today();
        step.independent([&] {
            txtVon->setText(formatDate(firstOfMonth(today)));
            txtBis->setText(formatDate(today));
            txtPer->setText(formatDate(today));
        });
        step.independent([&] {
            cboMonat->clear();
            for (const char* month : monthNames)
                cboMonat->addItem(QString::fromUtf8(month));
            // QDate counts months from 1 and the list from 0: May is month 5, index 4.
            cboMonat->setCurrentIndex(today.month() - 1);
        });
        step.independent([&] {
            cboJahr->clear();
            // Eight years, from two back to five ahead: in 2025 the list holds 2023 to 2030. The
            // current year is therefore at index 2, and a change of the lower bound must change
            // that index too.
            for (int year = today.year() - 2; year <= today.year() + 5; ++year)
                cboJahr->addItem(QString::number(year));
            cboJahr->setCurrentIndex(2);
        });
        step.independent([this] { fillAccountAndCategoryLists(this, m_context); });
        step.independent([this] {
            // With no account the list is not filled here; an index below 0 is refused in
            // runChosenReport().
            const QStringList accounts = liveNames(m_context.db, MasterTable::Konto, m_context.clock.now());
            if (!accounts.isEmpty())
                fillNameList(cboKonto2, accounts);
        });
        txtVon->setFocus();
    });
}

// Copies the fields as they stand at the call, so it must run after the dates have been checked
// and rewritten. The month goes both as index from 0 and as text, the year as text: May 2025 gives
// 4, "Mai" and "2025".
PrintInputs frmDrucken::inputs() const
{
    PrintInputs in;
    in.konto = cboKonto->currentText();
    in.rubrik = cboRubrik->currentText();
    in.von = txtVon->text();
    in.bis = txtBis->text();
    in.per = txtPer->text();
    in.konto2 = cboKonto2->currentText();
    in.monat = cboMonat->currentIndex();
    in.monatText = cboMonat->currentText();
    in.jahr = cboJahr->currentText();
    return in;
}

void frmDrucken::cmdDrucken_Click()
{
    // The destination is not set on the way in, because cmdDruckenV_Click() may just have chosen
    // the preview; it is put back only after the run.
    ErrorReport report(m_context, QStringLiteral("cmdDrucken_Click (frmDrucken)"), [this] { done(Rejected); });
    report.run([this](HandlerSteps& step) {
        // No report inherits the inputs of an earlier run.
        step.independent([this] {
            for (int i = 0; i < 3; ++i)
                rptDrucken->setFormula(i, QString());
            rptDrucken->setSelectionFormula(QString());
            rptDrucken->setHeadingNote(QString());
        });
        runChosenReport(step);
    });
    // However the command ended: the next "Drucken" goes to the printer.
    rptDrucken->setDestination(ReportDestination::Printer);
}

// The period of the statement and the category overview; a valid date is written dd.MM.yyyy.
bool frmDrucken::periodIsValid()
{
    // The focus check alone is not enough: Enter in a field presses the default button without
    // moving the focus. The loop stops at the first refused date and puts the focus there.
    for (QLineEdit* field : {txtVon, txtBis}) {
        const auto date = parseDate(field->text());
        if (!date) {
            m_context.messages.notice(periodDateRefused());
            field->setFocus();
            return false;
        }
        field->setText(formatDate(*date));
    }
    return true;
}

// A missing choice or a bad date ends the command with a notice and the focus on the control
// concerned, before any report function is called. With no option checked nothing happens.
void frmDrucken::runChosenReport(HandlerSteps& step)
{
    ReportEngine& rpt = *rptDrucken;
    if (chkAuszug->isChecked()) {
        // The index is -1 when the list is empty or nothing in it is selected.
        if (cboKonto->currentIndex() < 0) {
            m_context.messages.notice(texts::chooseAccount());
            cboKonto->setFocus();
            return;
        }
        // The check rewrites both date fields, and inputs() is called after it, so the report
        // receives the dates in their uniform form.
        if (periodIsValid())
            step.independent([&] { AuszugDrucken(m_context, rpt, inputs()); });
    } else if (chkAusEin->isChecked()) {
        if (cboRubrik->currentIndex() < 0) {
            m_context.messages.notice(texts::chooseCategory());
            cboRubrik->setFocus();
            return;
        }
        if (periodIsValid())
            step.independent([&] { AusgabenEinnahmenDrucken(m_context, rpt, inputs()); });
    } else if (chkAktuell->isChecked()) {
        step.independent([&] { AktuelleDrucken(m_context, rpt); });
    } else if (chkAllePer->isChecked()) {
        const auto per = parseDate(txtPer->text());
        if (!per) {
            m_context.messages.notice(keyDateRefused());
            txtPer->setFocus();
            return;
        }
        txtPer->setText(formatDate(*per)); // the heading shows the date as dd.MM.yyyy
        step.independent([&] { AllePerDrucken(m_context, rpt, inputs()); });
    } else if (chkZusammen->isChecked()) {
        if (cboKonto2->currentIndex() < 0) {
            m_context.messages.notice(texts::chooseAccount());
            cboKonto2->setFocus();
            return;
        }
        step.independent([&] { ZusammenstellungDrucken(m_context, rpt, inputs()); });
    } else if (chkKonto->isChecked()) {
        step.independent([&] { KontoDrucken(m_context, rpt); });
    } else if (chkRubrik->isChecked()) {
        step.independent([&] { RubrikDrucken(m_context, rpt); });
    } else if (chkDauerbuchung->isChecked()) {
        step.independent([&] { DauerbuchungDrucken(m_context, rpt); });
    }
}

void frmDrucken::cmdDruckenV_Click()
{
    // Must come before the shared handler, which runs the report with the destination it finds and
    // sets the printer again afterwards.
    rptDrucken->setDestination(ReportDestination::Preview);
    cmdDrucken_Click();
}

void frmDrucken::cmdEnde_Click()
{
    // Set before accept(), so that closeEvent() lets the dialog go; until then it ignores every
    // attempt to close the window.
    m_closing = true;
    accept();
}

// Escape must not reach QDialog, whose own handling would reject the dialog without passing
// through cmdEnde_Click().
void frmDrucken::keyPressEvent(QKeyEvent* event)
{
    // Without a control box the dialog is left only by "Ende", and by Escape, which presses it.
    if (!pressEndButtonOnEscape(event, cmdEnde))
        QDialog::keyPressEvent(event);
}

void frmDrucken::closeEvent(QCloseEvent* event)
{
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

bool frmDrucken::eventFilter(QObject* watched, QEvent* event)
{
    // A date field keeps the focus until it holds a date. Leaving the window (a message box, the
    // preview) is not leaving the field, and a click on "Ende" leaves the dialog, whatever the
    // field holds (the focus has already gone to the button when the field is told).
    if (event->type() == QEvent::FocusOut && !m_checkingDate && isVisible()
        && (watched == txtVon || watched == txtBis || watched == txtPer)) {
        // The cast is valid because the event type was tested above. The isVisible() test there
        // keeps the check from running while the dialog is not yet shown or already hidden.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* field = static_cast<QLineEdit*>(watched);
        // Only a mouse click is exempt; moving to the button with Tab has another focus reason, so
        // a bad date is still refused.
        const bool endClicked = reason == Qt::MouseFocusReason && QApplication::focusWidget() == cmdEnde;
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !endClicked
            && !parseDate(field->text())) {
            // Setting the focus back takes it from the control that just received it. If that is
            // another date field with a bad date, as when tabbing from txtVon to txtBis, its own
            // focus loss would raise a second notice and the two would contend for the focus; the
            // flag stops this.
            m_checkingDate = true;
            m_context.messages.notice(field == txtPer ? keyDateRefused() : periodDateRefused());
            field->setFocus();
            m_checkingDate = false;
        }
    }
    // The event is passed on even after a refusal, so the field still handles its loss of focus.
    return QDialog::eventFilter(watched, event);
}

} // namespace zelvin
