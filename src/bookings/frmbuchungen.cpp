#include "frmbuchungen.h"

#include "bookings/entrycheck.h"
#include "bookings/posting.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/dates.h"
#include "core/errorreport.h"
#include "core/names.h"
#include "core/texts.h"
#include "core/widgets/datacontrol.h"
#include "core/widgets/dialogs.h"
#include "common/optiongroup.h"
#include "core/widgets/fields.h"
#include "core/widgets/helptopics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zelvin {

namespace {

QLabel* label(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = named(new QLabel(text, parent), name);
    l->setWordWrap(true);
    return l;
}

// Keeps a hidden control's place, so that showing it moves nothing.
void keepPlaceWhenHidden(QWidget* control)
{
    QSizePolicy policy = control->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    control->setSizePolicy(policy);
}

} // namespace

frmBuchungen::frmBuchungen(Context& context, DataControl& overview, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint),
      m_context(context), m_overview(overview)
{
    setObjectName(QStringLiteral("frmBuchungen"));
    setWindowTitle(QStringLiteral("Buchungen"));
    setHelpTopic(this, HelpTopic::Booking);

    auto* label1 = label(this, QStringLiteral("Label1"),
                         QStringLiteral("Bitte markieren Sie, ob es sich um eine Einnahme oder um eine Ausgabe handelt:"));
    optEinnahme = named(new QRadioButton(QStringLiteral("Einnahme"), this), QStringLiteral("optEinnahme"));
    optAusgabe = named(new QRadioButton(QStringLiteral("Ausgabe"), this), QStringLiteral("optAusgabe"));
    optAusgabe->setChecked(true);
    optionGroup(this, {optEinnahme, optAusgabe});
    auto* label2 = label(this, QStringLiteral("Label2"), QStringLiteral("Wählen Sie hier das betreffende Konto aus"));
    cboKonto = named(new QComboBox(this), QStringLiteral("cboKonto"));
    auto* label7 = label(this, QStringLiteral("Label7"), QStringLiteral("und hier die betreffende Rubrik"));
    cboRubrik = named(new QComboBox(this), QStringLiteral("cboRubrik"));
    chkGegenbuchung = named(new QCheckBox(QStringLiteral("Die Gegenbuchung soll auf einem von mir angelegten Konto erfolgen"), this),
                            QStringLiteral("chkGegenbuchung"));
    lblGegenbuchung = label(this, QStringLiteral("lblGegenbuchung"), QStringLiteral("Bitte hier das entsprechende Konto auswählen"));
    cboGegenkonto = named(new QComboBox(this), QStringLiteral("cboGegenkonto"));
    auto* label4 = label(this, QStringLiteral("Label4"), QStringLiteral("Welcher Betrag soll gebucht werden?"));
    txtBetrag = named(new QLineEdit(this), QStringLiteral("txtBetrag"));
    auto* label5 = label(this, QStringLiteral("Label5"), QStringLiteral("DM"));
    auto* label6 = label(this, QStringLiteral("Label6"),
                         QStringLiteral("Bitte geben Sie hier noch das Datum ein, unter welchem der Betrag gebucht werden soll"));
    txtDatum = named(new QLineEdit(this), QStringLiteral("txtDatum"));
    auto* label3 = label(this, QStringLiteral("Label3"), QStringLiteral("Zusätzliche Bemerkung"));
    txtBemerkung = named(new QLineEdit(this), QStringLiteral("txtBemerkung"));
    cmdBuchen = named(new QPushButton(QStringLiteral("&Buchen"), this), QStringLiteral("cmdBuchen"));
    cmdEnde = named(new QPushButton(QStringLiteral("&Ende"), this), QStringLiteral("cmdEnde"));
    txtKontoID = named(new QLineEdit(this), QStringLiteral("txtKontoID"));
    txtRubrikID = named(new QLineEdit(this), QStringLiteral("txtRubrikID"));
    txtGegenkontoID = named(new QLineEdit(this), QStringLiteral("txtGegenkontoID"));
    for (QLineEdit* hidden : {txtKontoID, txtRubrikID, txtGegenkontoID})
        hidden->hide();

    // Accessible names: the text of the label beside each control.
    cboKonto->setAccessibleName(label2->text());
    cboRubrik->setAccessibleName(label7->text());
    cboGegenkonto->setAccessibleName(lblGegenbuchung->text());
    txtBetrag->setAccessibleName(label4->text());
    txtBetrag->setAccessibleDescription(label5->text());
    txtDatum->setAccessibleName(label6->text());
    txtBemerkung->setAccessibleName(label3->text());

    txtBetrag->setMaxLength(10);
    txtDatum->setMaxLength(10);
    limitLength(txtBemerkung, 50);
    makeAmountField(txtBetrag);
    makeDateField(txtDatum);
    selectAllOnFocus(txtBemerkung);
    const int fieldWidth = twips(this, 1500);
    txtBetrag->setFixedWidth(fieldWidth);
    txtDatum->setFixedWidth(fieldWidth);

    keepPlaceWhenHidden(lblGegenbuchung);
    keepPlaceWhenHidden(cboGegenkonto);
    lblGegenbuchung->hide();
    cboGegenkonto->hide();

    cmdBuchen->setDefault(true); // Enter books, unless another button has the focus

    auto* options = new QHBoxLayout;
    options->addWidget(optEinnahme);
    options->addWidget(optAusgabe);
    options->addStretch();
    auto* amount = new QHBoxLayout;
    amount->addWidget(txtBetrag);
    amount->addWidget(label5);
    amount->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdBuchen);
    buttons->addWidget(cmdEnde);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addLayout(options);
    layout->addWidget(label2);
    layout->addWidget(cboKonto);
    layout->addWidget(label7);
    layout->addWidget(cboRubrik);
    layout->addWidget(chkGegenbuchung);
    layout->addWidget(lblGegenbuchung);
    layout->addWidget(cboGegenkonto);
    layout->addWidget(label4);
    layout->addLayout(amount);
    layout->addWidget(label6);
    layout->addWidget(txtDatum);
    layout->addWidget(label3);
    layout->addWidget(txtBemerkung);
    layout->addSpacing(twips(this, 120));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(twips(this, 6000));

    setTabChain({optEinnahme, optAusgabe, cboKonto, cboRubrik, chkGegenbuchung, cboGegenkonto,
                 txtBetrag, txtDatum, txtBemerkung, cmdBuchen, cmdEnde});

    // A chosen name puts its ID into the hidden field (the live entry of that name first).
    const auto rememberId = [this](QComboBox* list, MasterTable table, QLineEdit* idField) {
        connect(list, &QComboBox::activated, this, [this, list, table, idField] {
            if (!list->currentText().isEmpty())
                runShowingFailure(m_context, [&] { chosenId(m_context, list, table, idField); });
        });
    };
    rememberId(cboKonto, MasterTable::Konto, txtKontoID);
    rememberId(cboRubrik, MasterTable::Rubrik, txtRubrikID);
    rememberId(cboGegenkonto, MasterTable::Konto, txtGegenkontoID);
    connect(chkGegenbuchung, &QCheckBox::clicked, this, &frmBuchungen::showCounterAccount);
    connect(cmdBuchen, &QPushButton::clicked, this, &frmBuchungen::cmdBuchen_Click);
    connect(cmdEnde, &QPushButton::clicked, this, &frmBuchungen::cmdEnde_Click);

    // Opening.
    txtDatum->setText(formatDate(m_context.clock.today()));
    runShowingFailure(m_context, [this] { fillAccountAndCategoryLists(this, m_context); });
    adjustSize();
    centreOnScreen(this);
}

void frmBuchungen::showCounterAccount(bool ticked)
{
    showCounterAccountList(m_context, cboGegenkonto, lblGegenbuchung, ticked);
}

QWidget* frmBuchungen::fieldFor(EntryField field) const
{
    switch (field) {
    case EntryField::Date:
        return txtDatum;
    case EntryField::Account:
        return cboKonto;
    case EntryField::Category:
        return cboRubrik;
    case EntryField::CounterAccount:
        return cboGegenkonto;
    case EntryField::Amount:
        return txtBetrag;
    }
    return nullptr;
}

void frmBuchungen::cmdBuchen_Click()
{
    ErrorReport report(m_context, QStringLiteral("cmdBuchen_Click (frmBuchungen)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        // The checks, the values of the booking and the write each depend on the step before: after a
        // failure the handler stops, also on "Ja", so that nothing unchecked or half-read is booked.
        std::optional<EntryRefusal> refusal;
        const BookingEntry entry{txtDatum->text(),
                                 cboKonto->currentText(),
                                 cboRubrik->currentText(),
                                 chkGegenbuchung->isChecked(),
                                 cboGegenkonto->currentText(),
                                 txtBetrag->text()};
        step.required([&] { refusal = Eingabefehler(m_context.db, entry); });
        if (refusal) {
            m_context.messages.notice(refusal->lines);
            fieldFor(refusal->focus)->setFocus();
            return;
        }

        Posting posting;
        step.required([&] {
            posting.amount = parseAmount(txtBetrag->text(), AmountStyle::Unsigned,
                                         optAusgabe->isChecked() ? Sign::Negate : Sign::Keep)
                                 .value();
            if (txtBemerkung->text().isEmpty())
                txtBemerkung->setText(QStringLiteral("-"));
            posting.remark = txtBemerkung->text();
            // The IDs of the names shown now, whatever an earlier choice left in the hidden fields.
            posting.account = chosenId(m_context, cboKonto, MasterTable::Konto, txtKontoID);
            posting.category = chosenId(m_context, cboRubrik, MasterTable::Rubrik, txtRubrikID);
            posting.withCounterBooking = chkGegenbuchung->isChecked();
            if (posting.withCounterBooking)
                posting.counterAccount = chosenId(m_context, cboGegenkonto, MasterTable::Konto, txtGegenkontoID);
            posting.date = parseDate(txtDatum->text()).value();
        });
        // The checks another ledger on the file can undo are made again with the write. The success
        // notice only follows a booking that was stored.
        std::optional<EntryRefusal> refusedNow;
        step.required([&] { refusedNow = postIfStillAllowed(m_context.db, posting, m_context.clock.now()); });
        if (refusedNow) {
            m_context.messages.notice(refusedNow->lines);
            fieldFor(refusedNow->focus)->setFocus();
            return;
        }
        m_context.messages.show({{QStringLiteral("Buchung wurde durchgeführt.")}, MessageIcon::Information});
    });
}

void frmBuchungen::cmdEnde_Click()
{
    const Answer answer =
        m_context.messages.show({texts::reallyLeave(QStringLiteral("Wollen Sie wirklich keine weitere Buchung mehr vornehmen?")),
                                 MessageIcon::Exclamation, MessageButtons::YesNo});
    if (answer != Answer::Yes)
        return;
    runShowingFailure(m_context, [this] { m_overview.refresh(); });
    accept();
}

void frmBuchungen::keyPressEvent(QKeyEvent* event)
{
    // The dialog has no cancel button: Escape leaves nothing unasked.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zelvin
