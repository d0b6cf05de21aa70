#include "frmdauerbuchung.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/dates.h"
#include "core/errorreport.h"
#include "core/names.h"
#include "core/texts.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/fields.h"
#include "core/widgets/helptopics.h"
#include "common/optiongroup.h"
#include "standingorders/occurrences.h"
#include "standingorders/standingorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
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

frmDauerbuchung::frmDauerbuchung(Context& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint),
      m_context(context)
{
    setObjectName(QStringLiteral("frmDauerbuchung"));
    setWindowTitle(QStringLiteral("Dauerbuchungen"));
    setHelpTopic(this, HelpTopic::StandingOrder);

    auto* label1 = label(this, QStringLiteral("Label1"),
                         QStringLiteral("Bitte markieren Sie, ob es sich um eine dauerhafte Einnahme oder Ausgabe handelt:"));
    optEinnahme = named(new QRadioButton(QStringLiteral("Einnahme"), this), QStringLiteral("optEinnahme"));
    optAusgabe = named(new QRadioButton(QStringLiteral("Ausgabe"), this), QStringLiteral("optAusgabe"));
    optAusgabe->setChecked(true);
    auto* label2 = label(this, QStringLiteral("Label2"), QStringLiteral("Bitte wählen Sie das betreffende Konto aus:"));
    cboKonto = named(new QComboBox(this), QStringLiteral("cboKonto"));
    auto* label3 = label(this, QStringLiteral("Label3"), QStringLiteral("Unter welcher Rubrik soll die Buchung erfolgen?"));
    cboRubrik = named(new QComboBox(this), QStringLiteral("cboRubrik"));
    chkGegenbuchung = named(new QCheckBox(QStringLiteral("Die Gegenbuchung soll auf einem von mir angelegten Konto erfolgen."), this),
                            QStringLiteral("chkGegenbuchung"));
    lblGegenbuchung = label(this, QStringLiteral("lblGegenbuchung"), QStringLiteral("Bitte hier das entsprechende Gegenkonto auswählen"));
    cboGegenkonto = named(new QComboBox(this), QStringLiteral("cboGegenkonto"));
    auto* label4 = label(this, QStringLiteral("Label4"), QStringLiteral("Bitte geben Sie hier den zu buchenden Betrag ein"));
    txtBetrag = named(new QLineEdit(this), QStringLiteral("txtBetrag"));
    auto* label5 = label(this, QStringLiteral("Label5"), QStringLiteral("Wann soll die Buchung zum ersten Mal erfolgen?"));
    txtErste = named(new QLineEdit(this), QStringLiteral("txtErste"));
    auto* label6 = label(this, QStringLiteral("Label6"), QStringLiteral("und wann zum letzten Mal?"));
    cboLetzte = named(new QComboBox(this), QStringLiteral("cboLetzte"));
    Frame1 = named(new QGroupBox(QStringLiteral("Zahlweise"), this), QStringLiteral("Frame1"));
    // The access keys are the letters of the intervals ("m", "v", "h", "j"); no other control of the
    // dialog uses them.
    optM = named(new QRadioButton(QStringLiteral("&monatlich"), Frame1), QStringLiteral("optM"));
    optV = named(new QRadioButton(QStringLiteral("&vierteljährlich"), Frame1), QStringLiteral("optV"));
    optH = named(new QRadioButton(QStringLiteral("&halbjährlich"), Frame1), QStringLiteral("optH"));
    optJ = named(new QRadioButton(QStringLiteral("&jährlich"), Frame1), QStringLiteral("optJ"));
    optM->setChecked(true);
    optionGroup(this, {optEinnahme, optAusgabe});
    optionGroup(this, {optM, optV, optH, optJ});
    auto* label7 = label(this, QStringLiteral("Label7"), QStringLiteral("Bemerkung"));
    txtBemerkung = named(new QLineEdit(this), QStringLiteral("txtBemerkung"));
    cmdEinrichten = named(new QPushButton(QStringLiteral("&Einrichten"), this), QStringLiteral("cmdEinrichten"));
    cmdEnde = named(new QPushButton(QStringLiteral("&Ende"), this), QStringLiteral("cmdEnde"));
    txtKontoID = named(new QLineEdit(this), QStringLiteral("txtKontoID"));
    txtRubrikID = named(new QLineEdit(this), QStringLiteral("txtRubrikID"));
    txtGegenkontoID = named(new QLineEdit(this), QStringLiteral("txtGegenkontoID"));
    for (QLineEdit* hidden : {txtKontoID, txtRubrikID, txtGegenkontoID})
        hidden->hide();

    // Accessible names: the text of the label beside each control.
    cboKonto->setAccessibleName(label2->text());
    cboRubrik->setAccessibleName(label3->text());
    cboGegenkonto->setAccessibleName(lblGegenbuchung->text());
    txtBetrag->setAccessibleName(label4->text());
    txtErste->setAccessibleName(label5->text());
    cboLetzte->setAccessibleName(label6->text());
    txtBemerkung->setAccessibleName(label7->text());
    Frame1->setAccessibleName(Frame1->title());

    txtBetrag->setMaxLength(10);
    txtErste->setMaxLength(10);
    limitLength(txtBemerkung, 100);
    makeAmountField(txtBetrag);
    makeDateField(txtErste);
    selectAllOnFocus(txtBemerkung);
    txtErste->installEventFilter(this);
    const int fieldWidth = twips(this, 1500);
    txtBetrag->setFixedWidth(fieldWidth);
    txtErste->setFixedWidth(fieldWidth);
    cboLetzte->setFixedWidth(twips(this, 1800));

    keepPlaceWhenHidden(lblGegenbuchung);
    keepPlaceWhenHidden(cboGegenkonto);
    lblGegenbuchung->hide();
    cboGegenkonto->hide();

    cmdEinrichten->setDefault(true); // Enter sets up, unless another button has the focus

    auto* options = new QHBoxLayout;
    options->addWidget(optEinnahme);
    options->addWidget(optAusgabe);
    options->addStretch();
    auto* intervals = new QVBoxLayout(Frame1);
    intervals->addWidget(optM);
    intervals->addWidget(optV);
    intervals->addWidget(optH);
    intervals->addWidget(optJ);
    label5->setWordWrap(false);
    label6->setWordWrap(false);
    auto* dates = new QVBoxLayout;
    dates->addWidget(label5);
    dates->addWidget(txtErste);
    dates->addWidget(label6);
    dates->addWidget(cboLetzte);
    dates->addStretch();
    auto* datesAndInterval = new QHBoxLayout;
    datesAndInterval->addLayout(dates);
    datesAndInterval->addStretch();
    datesAndInterval->addWidget(Frame1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdEinrichten);
    buttons->addWidget(cmdEnde);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addLayout(options);
    layout->addWidget(label2);
    layout->addWidget(cboKonto);
    layout->addWidget(label3);
    layout->addWidget(cboRubrik);
    layout->addWidget(chkGegenbuchung);
    layout->addWidget(lblGegenbuchung);
    layout->addWidget(cboGegenkonto);
    layout->addWidget(label4);
    layout->addWidget(txtBetrag);
    layout->addLayout(datesAndInterval);
    layout->addWidget(label7);
    layout->addWidget(txtBemerkung);
    layout->addSpacing(twips(this, 120));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(twips(this, 6000));

    setTabChain({optEinnahme, optAusgabe, cboKonto, cboRubrik, chkGegenbuchung, cboGegenkonto, txtBetrag, txtErste,
                 cboLetzte, optM, optV, optH, optJ, txtBemerkung, cmdEinrichten, cmdEnde});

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
    connect(chkGegenbuchung, &QCheckBox::clicked, this, &frmDauerbuchung::showCounterAccount);
    for (QRadioButton* interval : {optM, optV, optH, optJ})
        connect(interval, &QRadioButton::clicked, this, &frmDauerbuchung::LetztesDatum);
    connect(cmdEinrichten, &QPushButton::clicked, this, &frmDauerbuchung::cmdEinrichten_Click);
    connect(cmdEnde, &QPushButton::clicked, this, &frmDauerbuchung::cmdEnde_Click);

    // Opening.
    runShowingFailure(m_context, [this] { fillAccountAndCategoryLists(this, m_context); });
    txtErste->setText(formatDate(firstOfMonth(m_context.clock.today())));
    LetztesDatum();
    adjustSize();
    centreOnScreen(this);
}

QString frmDauerbuchung::zahlweise() const
{
    if (optV->isChecked())
        return QStringLiteral("v");
    if (optH->isChecked())
        return QStringLiteral("h");
    if (optJ->isChecked())
        return QStringLiteral("j");
    return QStringLiteral("m");
}

void frmDauerbuchung::LetztesDatum()
{
    const auto first = parseDate(txtErste->text());
    // Without a first date there is no last one to offer.
    const QList<QDate> offered = first ? zelvin::LetztesDatum(*first, *intervalMonths(zahlweise())) : QList<QDate>{};
    QList<QDate> shown;
    for (int i = 0; i < cboLetzte->count(); ++i)
        shown << cboLetzte->itemData(i).toDate();
    if (shown == offered)
        return; // the first date and the interval are as before: the chosen last date stays
    const QDate chosen = cboLetzte->currentData().toDate();
    cboLetzte->clear();
    for (const QDate& last : offered)
        cboLetzte->addItem(formatDate(last), last);
    // A chosen last date that is still offered stays chosen, else the first one is.
    cboLetzte->setCurrentIndex(qMax(0, int(offered.indexOf(chosen))));
}

void frmDauerbuchung::txtErste_LostFocus()
{
    if (const auto first = parseDate(txtErste->text())) {
        txtErste->setText(formatDate(*first));
        LetztesDatum();
        return;
    }
    m_context.messages.notice(QStringLiteral("Bitte geben Sie ein korrektes Datum ein."));
    // After the focus change under way has ended.
    QTimer::singleShot(0, txtErste, [this] { txtErste->setFocus(); });
}

bool frmDauerbuchung::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtErste && event->type() == QEvent::FocusOut) {
        // Only a move to another control of the dialog leaves the field; another window taking the
        // focus (a message box, a menu) does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
            txtErste_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void frmDauerbuchung::showCounterAccount(bool ticked)
{
    showCounterAccountList(m_context, cboGegenkonto, lblGegenbuchung, ticked);
}

QWidget* frmDauerbuchung::fieldFor(EntryField field) const
{
    switch (field) {
    case EntryField::Date:
        return txtErste;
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

void frmDauerbuchung::cmdEinrichten_Click()
{
    ErrorReport report(m_context, QStringLiteral("cmdEinrichten_Click (frmDauerbuchung)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        NewStandingOrder order;
        order.zahlweise = zahlweise();

        // The checks, the values of the standing order and the write each depend on the step before:
        // after a failure the handler stops, also on "Ja", so that nothing unchecked or half-read is written.
        std::optional<EntryRefusal> refusal;
        const BookingEntry entry{txtErste->text(),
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

        // The list of last dates may still belong to an earlier first date or interval (Enter pressed in
        // txtErste): only a date offered for these entries is taken.
        order.first = *parseDate(txtErste->text());
        order.last = cboLetzte->currentData().toDate();
        const QList<QDate> offered = zelvin::LetztesDatum(order.first, *intervalMonths(order.zahlweise));
        if (offered.isEmpty()) {
            // Too close to the open end for a second booking.
            m_context.messages.notice(QStringLiteral("Nach dem ersten Datum ist bis zum %1 keine weitere Buchung möglich.")
                                          .arg(formatDate(openEndDate())));
            txtErste->setFocus();
            return;
        }
        if (!offered.contains(order.last)) {
            txtErste->setText(formatDate(order.first));
            LetztesDatum();
            cboLetzte->setFocus();
            return;
        }

        step.required([&] {
            order.amount = parseAmount(txtBetrag->text(), AmountStyle::Unsigned,
                                       optAusgabe->isChecked() ? Sign::Negate : Sign::Keep)
                               .value();
            if (txtBemerkung->text().isEmpty())
                txtBemerkung->setText(QStringLiteral("-"));
            order.remark = txtBemerkung->text();
            // The IDs of the names shown now, whatever an earlier choice left in the hidden fields.
            order.account = chosenId(m_context, cboKonto, MasterTable::Konto, txtKontoID);
            order.category = chosenId(m_context, cboRubrik, MasterTable::Rubrik, txtRubrikID);
            order.withCounterAccount = chkGegenbuchung->isChecked();
            if (order.withCounterAccount)
                order.counterAccount = chosenId(m_context, cboGegenkonto, MasterTable::Konto, txtGegenkontoID);
        });
        // The tests another ledger on the file can undo are made again with the write. The success notice
        // only follows a standing order that was stored with all its bookings.
        std::optional<EntryRefusal> refusedNow;
        step.required([&] { refusedNow = setUpIfStillAllowed(m_context.db, order, m_context.clock.now()); });
        if (refusedNow) {
            m_context.messages.notice(refusedNow->lines);
            fieldFor(refusedNow->focus)->setFocus();
            return;
        }
        m_context.messages.show({{QStringLiteral("Dauerbuchung wurde eingerichtet.")}, MessageIcon::Information});
    });
}

void frmDauerbuchung::cmdEnde_Click()
{
    const Answer answer = m_context.messages.show(
        {texts::reallyLeave(QStringLiteral("Wollen Sie wirklich keine weitere Dauerbuchung vornehmen?")),
         MessageIcon::Exclamation, MessageButtons::YesNo});
    if (answer == Answer::Yes)
        accept();
}

void frmDauerbuchung::keyPressEvent(QKeyEvent* event)
{
    // The dialog has no cancel button: Escape leaves nothing unasked.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zelvin
