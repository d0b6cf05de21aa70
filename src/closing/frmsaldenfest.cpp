/*
 * Asks for a month and a year and has freezeBalances replace the bookings up to the end of that
 * month. The constructor builds the controls, then fills the lists from the database and the
 * clock. A click on cmdFestschreiben turns away a missing or future month, makes a backup and then
 * runs the freezing, whose progress callback also carries the user's cancel back into the
 * transaction. The account list only informs: nothing selected in it changes what is frozen.
 */
#include "frmsaldenfest.h"

#include "closing/freezing.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/money.h"
#include "core/names.h"
#include "core/dates.h"
#include "core/errorreport.h"
#include "core/widgets/datacontrol.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/gridcolumns.h"
#include "core/widgets/gridview.h"
#include "core/widgets/helptopics.h"
#include "backups/backupjobs.h"
#include "core/widgets/workprogress.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace zelvin {

// CustomizeWindowHint switches the default decorations off and only the title is asked for again,
// so there is no system menu and no close button. The build methods must run before the tab chain
// and the connections, because the control pointers have no value until then.
frmSaldenFest::frmSaldenFest(Context& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_context(context)
{
    setObjectName(QStringLiteral("frmSaldenFest"));
    setWindowTitle(QStringLiteral("Kontostände festschreiben"));
    setHelpTopic(this, HelpTopic::Freezing);

    buildWarning();
    buildMonthChoice();
    buildAccountList();
    buildButtons();

    setTabChain({cboMonat, cboJahr, dbgKonto, cmdFestschreiben, cmdEnde});

    connect(cmdFestschreiben, &QPushButton::clicked, this, &frmSaldenFest::cmdFestschreiben_Click);
    connect(cmdEnde, &QPushButton::clicked, this, &QDialog::accept);

    // Loading: the live accounts in name order, the previous month (none in January) of this year.
    const QDate today = m_context.clock.today();
    // The list shows the accounts live at the moment of opening. The freezing asks the clock again
    // when it starts, so an account that stops being live in between is listed but not frozen.
    runShowingFailure(m_context, [this] {
        dtcKonto->setRecordSource(liveAccountsSource(m_context.clock.now()));
    });
    cboMonat->addItems(germanMonthNames());
    // The months lie at index 0 to 11, so month() - 2 is the one before the current: in March 3 -
    // 2 = 1, February. In January it is -1, which selects nothing, and the click handler then asks
    // for a month.
    cboMonat->setCurrentIndex(today.month() - 2);
    for (int year = today.year() - 2; year <= today.year(); ++year)
        cboJahr->addItem(QString::number(year));
    cboJahr->setCurrentIndex(cboJahr->count() - 1);

    setFixedSize(twips(this, 6000), twips(this, 5130));
    centreOnScreen(this);
}

// The warning in a red frame.
void frmSaldenFest::buildWarning()
{
    // The frame is made before Label2 because both are children of the dialog and the later
    // sibling lies on top; the other way round the frame would be above the text.
    Shape1 = named(new QFrame(this), QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setFrameShadow(QFrame::Plain);
    Shape1->setLineWidth(3);
    // A plain frame is drawn in the WindowText colour. Label2 is no child of the frame, so its
    // text does not turn red with it.
    QPalette red = Shape1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Shape1->setPalette(red);
    placeTwips(Shape1, 120, 120, 5760, 1260);
    Label2 = wrappingLabel(this, QStringLiteral("Label2"),
                           QStringLiteral("Achtung! Wenn die Kontostände festgeschrieben sind können Sie keine Änderungen mehr an "
                                          "den Buchungen vornehmen. Auch eine Ausgabe der einzelnen Buchungen nach Rubrik oder "
                                          "Konto ist dann nicht mehr möglich!"));
    placeTwips(Label2, 270, 225, 5460, 1050);
}

// The question, and the month and year to freeze up to.
void frmSaldenFest::buildMonthChoice()
{
    Label1 = wrappingLabel(this, QStringLiteral("Label1"),
                           QStringLiteral("Bis zu welchem Monat sollen die Kontostände festge- schrieben werden?"));
    placeTwips(Label1, 120, 1530, 5760, 480);
    // The question breaks after its hyphen, as it was written.
    Label1->setFixedWidth(Label1->fontMetrics().horizontalAdvance(
                              QStringLiteral("Bis zu welchem Monat sollen die Kontostände festge-"))
                          + twips(Label1, 60));

    auto* label3 = wrappingLabel(this, QStringLiteral("Label3"), QStringLiteral("Monat"));
    cboMonat = named(new QComboBox(this), QStringLiteral("cboMonat"));
    auto* label4 = wrappingLabel(this, QStringLiteral("Label4"), QStringLiteral("Jahr"));
    cboJahr = named(new QComboBox(this), QStringLiteral("cboJahr"));
    placeTwips(label3, 120, 2100, 2000, 285);
    placeTwips(cboMonat, 120, 2385, 2000, 315);
    placeTwips(label4, 2280, 2100, 1200, 285);
    placeTwips(cboJahr, 2280, 2385, 1200, 315);
    cboMonat->setAccessibleName(label3->text());
    cboJahr->setAccessibleName(label4->text());
}

// The live accounts that a freezing works on.
void frmSaldenFest::buildAccountList()
{
    dtcKonto = named(new DataControl(m_context, QStringLiteral("Konto"), {ColumnKind::Text, ColumnKind::Text}, this),
                     QStringLiteral("dtcKonto"));
    placeTwips(dtcKonto, 120, 2880, 3840, 300);
    dbgKonto = named(new GridView(this), QStringLiteral("dbgKonto"));
    placeTwips(dbgKonto, 120, 3180, 3840, 1830);
    dtcKonto->setView(dbgKonto);
    dbgKonto->setAccessibleName(QStringLiteral("Konto"));
    dbgKonto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgKonto->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgKonto->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgKonto->verticalHeader()->hide();
    dbgKonto->verticalHeader()->setDefaultSectionSize(dbgKonto->fontMetrics().height() + 6);
    // The account's name is what the list is for: it gets more room than in the booking grids.
    fitColumns(dbgKonto, {ColumnShows::Name, ColumnShows::Remark}, 1600);
}

void frmSaldenFest::buildButtons()
{
    cmdFestschreiben = named(new QPushButton(QStringLiteral("&Festschreiben"), this), QStringLiteral("cmdFestschreiben"));
    cmdEnde = named(new QPushButton(QStringLiteral("&Ende"), this), QStringLiteral("cmdEnde"));
    placeTwips(cmdFestschreiben, 4200, 2880, 1680, 375);
    placeTwips(cmdEnde, 4200, 3360, 1680, 375);
    // No default button: Enter in a list must not freeze. Enter on a focused button presses it.
    cmdFestschreiben->setAutoDefault(false);
    cmdEnde->setAutoDefault(false);
}

void frmSaldenFest::cmdFestschreiben_Click()
{
    // The report closes the dialog through done(), since reject() does nothing here.
    ErrorReport report(m_context, QStringLiteral("cmdFestschreiben_Click (frmSaldenFest)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        // Index -1 would otherwise become month 0, for which there is no date.
        if (cboMonat->currentIndex() < 0) {
            m_context.messages.notice(noMonthRefusal().lines);
            cboMonat->setFocus();
            return;
        }
        const int month = cboMonat->currentIndex() + 1;
        int year = 0;
        step.required([&] {
            bool ok = false;
            year = cboJahr->currentText().toInt(&ok);
            if (!ok)
                throw ownError(OwnError::TypeMismatch);
        });
        if (const auto refusal = refuseFutureMonth(year, month, m_context.clock.today())) {
            m_context.messages.notice(refusal->lines);
            return;
        }

        // Freezing replaces most of the ledger's bookings: a backup generation of it first.
        if (!backUpBefore(m_context, this, QStringLiteral("der Saldenermittlung")))
            return;
        // Kept outside the lambda so that the result is judged, and a message shown, only after
        // the busy cursor and the progress window are gone.
        FreezeOutcome outcome;
        step.required([&] {
            const BusyCursor busy;
            // Shown when the freezing takes longer than half a second; "Abbrechen" undoes all of it.
            WorkProgress progress(QStringLiteral("prgFestschreiben"), windowTitle(), this);
            // The chosen month becomes its last day: February 2024 gives 29.02.2024. A false from
            // the callback makes freezeBalances return without committing, so the ledger stays as
            // it was.
            outcome = freezeBalances(m_context.db, freezeDateOf(year, month), m_context.clock.now(),
                                     [&progress](qint64 done, qint64 total) {
                                         // While freezeBalances still counts it passes 0 and -1,
                                         // so there is no total to show yet.
                                         const QString doing =
                                             total < 0 ? QStringLiteral("Die Buchungen werden gezählt ...")
                                                       : QStringLiteral("%1 von %2 Buchungen ersetzt")
                                                             .arg(formatCount(done), formatCount(total));
                                         return progress.report(
                                             QStringLiteral("Die Kontostände werden festgeschrieben ...\n") + doing, done, total);
                                     });
        });
        if (outcome.cancelled)
            return; // nothing changed
        // The only refusal freezeBalances gives itself is the one for bookings not ticked off. It
        // is found inside the transaction, hence after the backup.
        if (outcome.refusal) {
            m_context.messages.notice(outcome.refusal->lines);
            return;
        }
        m_context.messages.show({{QStringLiteral("Saldenermittlung wurde durchgeführt.")}, MessageIcon::Information});
    });
}

// Qt sends both Escape and a request to close the window through reject(), so the empty body is
// what keeps the dialog open; "Ende" goes through accept() instead.
void frmSaldenFest::reject()
{
}

// With autoDefault off a focused button does not react to Enter by itself, so the key arrives here
// and is tried on the button first; the rest goes to QDialog.
void frmSaldenFest::keyPressEvent(QKeyEvent* event)
{
    if (!pressFocusedButtonOnEnter(event))
        QDialog::keyPressEvent(event);
}

} // namespace zelvin
