/*
 * Asks for the changeover day and leads the user through the conversion of the ledger. The
 * constructor builds the fixed-size form and fills in the suggested day. The click handler then
 * goes through its steps in order: read the day, test it, ask, make a backup, convert beside the
 * window and report the outcome. Each step that fails or is declined returns early, and the
 * handler accepts the dialog only after a finished changeover.
 */
#include "frmeuro.h"

#include "backups/backupjobs.h"
#include "euro/changeover.h"
#include "euro/changeoverbeside.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/errorreport.h"
#include "core/money.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/fields.h"
#include "core/widgets/helptopics.h"
#include "core/widgets/workprogress.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zelvin {

frmEuro::frmEuro(Context& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_context(context)
{
    setObjectName(QStringLiteral("frmEuro"));
    setWindowTitle(QStringLiteral("Euro-Umstellung"));
    setHelpTopic(this, HelpTopic::Euro);

    lblErklaerung = wrappingLabel(this, QStringLiteral("lblErklaerung"),
                                  QStringLiteral("Alle Beträge des Haushaltsbuchs werden von DM in EUR umgerechnet "
                                                 "(1 EUR = 1,95583 DM), auf den Cent gerundet. Wo die umgerechneten Buchungen "
                                                 "eines Kontos nicht den umgerechneten Kontostand ergeben, gleicht eine Buchung "
                                                 "„Rundungsdifferenz Euro-Umstellung“ am Umstellungstag die Differenz aus. "
                                                 "Vorher wird eine geprüfte Kopie der DM-Daten als „zelvin-DM.mdb“ "
                                                 "neben dem Haushaltsbuch abgelegt."));
    placeTwips(lblErklaerung, 120, 120, 5760, 1440);

    Label1 = wrappingLabel(this, QStringLiteral("Label1"), QStringLiteral("Umstellungs&tag:"));
    txtDatum = named(new QLineEdit(this), QStringLiteral("txtDatum"));
    makeDateField(txtDatum);
    // The buddy makes the label's mnemonic, Alt+T, move the focus into the date field.
    Label1->setBuddy(txtDatum);
    // Set separately because the label's text carries the ampersand of the mnemonic.
    txtDatum->setAccessibleName(QStringLiteral("Umstellungstag:"));
    placeTwips(Label1, 120, 1740, 1800, 285);
    placeTwips(txtDatum, 1980, 1700, 1400, 315);

    cmdUmstellen = named(new QPushButton(QStringLiteral("&Umstellen"), this), QStringLiteral("cmdUmstellen"));
    cmdAbbrechen = named(new QPushButton(QStringLiteral("&Abbrechen"), this), QStringLiteral("cmdAbbrechen"));
    placeTwips(cmdUmstellen, 2760, 2280, 1500, 375);
    placeTwips(cmdAbbrechen, 4380, 2280, 1500, 375);
    // Enter in the date field starts the changeover; the question that follows still has to be
    // answered with Yes.
    cmdUmstellen->setDefault(true);

    setTabChain({txtDatum, cmdUmstellen, cmdAbbrechen});
    connect(cmdUmstellen, &QPushButton::clicked, this, &frmEuro::cmdUmstellen_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    // The suggested day depends on the last booking, so filling it in reads the ledger and can
    // fail.
    runShowingFailure(m_context, [this] {
        txtDatum->setText(formatDate(defaultChangeoverDate(m_context.db, m_context.clock.today())));
    });
    setFixedSize(twips(this, 6000), twips(this, 2800));
    centreOnScreen(this);
}

void frmEuro::cmdUmstellen_Click()
{
    ErrorReport report(m_context, QStringLiteral("cmdUmstellen_Click (frmEuro)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        // The day must be readable even for a ledger without bookings, where it is not tested any
        // further.
        const auto date = parseDate(txtDatum->text());
        if (!date) {
            m_context.messages.notice(QStringLiteral("Bitte geben Sie den Umstellungstag als Datum ein (z. B. 01.01.2002)."));
            txtDatum->setFocus();
            return;
        }
        bool empty = false;
        std::optional<QStringList> refusal;
        step.required([&] {
            // Fetching a single row is enough to know whether there are bookings, without counting
            // them all. An empty ledger has no first booking to compare the day with and only
            // changes its currency, so the test of the day is left out.
            empty = !m_context.db.value(QStringLiteral("SELECT 1 FROM Buchung LIMIT 1")).isValid();
            if (!empty)
                refusal = refuseChangeoverDay(m_context.db, *date, m_context.clock.today());
        });
        // A day that cannot be taken is said before the question, not after it.
        if (refusal) {
            // The dialog stays open with the focus on the day, so that another can be entered.
            // changeToEuro repeats the test, as the ledger may have changed by the time it runs.
            m_context.messages.notice(*refusal);
            txtDatum->setFocus();
            return;
        }
        // The wording follows what will happen: without bookings only the currency changes,
        // otherwise every amount is converted and the limits of undoing are named.
        const QStringList question =
            empty ? QStringList{QStringLiteral("Das Haushaltsbuch enthält noch keine Buchungen."),
                                QStringLiteral("Soll es ab jetzt in EUR geführt werden?")}
                  : QStringList{QStringLiteral("Sollen alle Beträge zum %1 von DM in EUR umgerechnet werden?").arg(formatDate(*date)),
                                QStringLiteral("Rückgängig machen lässt es sich nur, solange danach nichts geändert wurde; die DM-Daten bleiben in der Kopie erhalten.")};
        if (m_context.messages.show({question, MessageIcon::Question, MessageButtons::YesNo}) != Answer::Yes)
            return;

        // The changeover rewrites every amount: a backup generation of the ledger first.
        if (!empty && !backUpBefore(m_context, this, QStringLiteral("der Euro-Umstellung")))
            return;
        // Declared outside the step because the messages below need it after the progress window
        // and the busy cursor are gone.
        ChangeoverOutcome outcome;
        step.required([&] {
            const BusyCursor busy;
            // Shown when the changeover takes longer than half a second; "Abbrechen" undoes all of it.
            WorkProgress progress(QStringLiteral("prgEuro"), windowTitle(), this);
            // The work runs beside the window, which stays painted and hears "Abbrechen" throughout.
            outcome = changeToEuroBesideWindow(m_context.db, *date, m_context.clock.now(), progress);
        });
        // The ways of not converting are sorted out first, since the summary below describes a
        // changeover that was done. After a cancel the dialog stays open, and the user can start
        // again or close it.
        if (outcome.cancelled) {
            m_context.messages.notice({QStringLiteral("Die Euro-Umstellung wurde abgebrochen."),
                                       QStringLiteral("Das Haushaltsbuch ist unverändert in DM.")});
            return;
        }
        // This can be a day refused on the second test, but also a ledger file that the work could
        // not open on its own connection; both arrive as finished message lines.
        if (outcome.refusal) {
            m_context.messages.notice(*outcome.refusal);
            txtDatum->setFocus();
            return;
        }
        // The DM copy is made before any amount is converted, so a failure here leaves the ledger
        // in DM.
        if (!outcome.copyFailure.isEmpty()) {
            m_context.messages.show({{outcome.copyFailure, QStringLiteral("Die Euro-Umstellung wurde nicht durchgeführt; das Haushaltsbuch ist unverändert.")},
                                     MessageIcon::Exclamation});
            return;
        }
        m_context.messages.show({changeoverSummary(outcome.result), MessageIcon::Information});
        // Accepted is the result for a changed ledger; cmdAbbrechen ends the dialog with Rejected.
        accept();
    });
}

} // namespace zelvin
