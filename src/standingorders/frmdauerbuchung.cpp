#include "frmdauerbuchung.h"

#include "bookings/entryform.h"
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

frmDauerbuchung::frmDauerbuchung(Context& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint),
      m_context(context)
{
    setObjectName(QStringLiteral("frmDauerbuchung"));
    setWindowTitle(QStringLiteral("Dauerbuchungen"));
    setHelpTopic(this, HelpTopic::StandingOrder);

    // One column, from the kind of booking at the top to the buttons at the bottom.
    auto* layout = new QVBoxLayout(this);
    buildKindRow(layout);
    buildAccountRows(layout);
    buildAmountRow(layout);
    buildDatesAndInterval(layout);
    buildRemarkRow(layout);
    layout->addSpacing(twips(this, 120));
    buildButtons(layout);
    buildIdFields();
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(twips(this, 6000));

    setTabChain({optEinnahme, optAusgabe, cboKonto, cboRubrik, chkGegenbuchung, cboGegenkonto, txtBetrag, txtErste,
                 cboLetzte, optM, optV, optH, optJ, txtBemerkung, cmdEinrichten, cmdEnde});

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

// Income or expense.
void frmDauerbuchung::buildKindRow(QVBoxLayout* layout)
{
    auto* label1 = wrappingLabel(this, QStringLiteral("Label1"),
                                 QStringLiteral("Bitte markieren Sie, ob es sich um eine dauerhafte Einnahme oder Ausgabe handelt:"));
    optEinnahme = named(new QRadioButton(QStringLiteral("Einnahme"), this), QStringLiteral("optEinnahme"));
    optAusgabe = named(new QRadioButton(QStringLiteral("Ausgabe"), this), QStringLiteral("optAusgabe"));
    optAusgabe->setChecked(true);
    optionGroup(this, {optEinnahme, optAusgabe});

    auto* options = new QHBoxLayout;
    options->addWidget(optEinnahme);
    options->addWidget(optAusgabe);
    options->addStretch();
    layout->addWidget(label1);
    layout->addLayout(options);
}

// The account, the category and the counter-account, which shows only while its box is ticked.
void frmDauerbuchung::buildAccountRows(QVBoxLayout* layout)
{
    auto* label2 = wrappingLabel(this, QStringLiteral("Label2"), QStringLiteral("Bitte wählen Sie das betreffende Konto aus:"));
    cboKonto = named(new QComboBox(this), QStringLiteral("cboKonto"));
    auto* label3 = wrappingLabel(this, QStringLiteral("Label3"), QStringLiteral("Unter welcher Rubrik soll die Buchung erfolgen?"));
    cboRubrik = named(new QComboBox(this), QStringLiteral("cboRubrik"));
    chkGegenbuchung = named(new QCheckBox(QStringLiteral("Die Gegenbuchung soll auf einem von mir angelegten Konto erfolgen."), this),
                            QStringLiteral("chkGegenbuchung"));
    lblGegenbuchung = wrappingLabel(this, QStringLiteral("lblGegenbuchung"),
                                    QStringLiteral("Bitte hier das entsprechende Gegenkonto auswählen"));
    cboGegenkonto = named(new QComboBox(this), QStringLiteral("cboGegenkonto"));
    cboKonto->setAccessibleName(label2->text());
    cboRubrik->setAccessibleName(label3->text());
    cboGegenkonto->setAccessibleName(lblGegenbuchung->text());
    keepPlaceWhenHidden(lblGegenbuchung);
    keepPlaceWhenHidden(cboGegenkonto);
    lblGegenbuchung->hide();
    cboGegenkonto->hide();

    for (QWidget* row : std::initializer_list<QWidget*>{label2, cboKonto, label3, cboRubrik, chkGegenbuchung,
                                                         lblGegenbuchung, cboGegenkonto})
        layout->addWidget(row);
}

void frmDauerbuchung::buildAmountRow(QVBoxLayout* layout)
{
    auto* label4 = wrappingLabel(this, QStringLiteral("Label4"), QStringLiteral("Bitte geben Sie hier den zu buchenden Betrag ein"));
    txtBetrag = named(new QLineEdit(this), QStringLiteral("txtBetrag"));
    txtBetrag->setAccessibleName(label4->text());
    txtBetrag->setMaxLength(10);
    makeAmountField(txtBetrag);
    txtBetrag->setFixedWidth(twips(this, 1500));

    layout->addWidget(label4);
    layout->addWidget(txtBetrag);
}

// The first and the last date on the left, the interval in its frame on the right.
void frmDauerbuchung::buildDatesAndInterval(QVBoxLayout* layout)
{
    auto* label5 = named(new QLabel(QStringLiteral("Wann soll die Buchung zum ersten Mal erfolgen?"), this), QStringLiteral("Label5"));
    txtErste = named(new QLineEdit(this), QStringLiteral("txtErste"));
    auto* label6 = named(new QLabel(QStringLiteral("und wann zum letzten Mal?"), this), QStringLiteral("Label6"));
    cboLetzte = named(new QComboBox(this), QStringLiteral("cboLetzte"));
    txtErste->setAccessibleName(label5->text());
    cboLetzte->setAccessibleName(label6->text());
    txtErste->setMaxLength(10);
    makeDateField(txtErste);
    txtErste->installEventFilter(this);
    txtErste->setFixedWidth(twips(this, 1500));
    cboLetzte->setFixedWidth(twips(this, 1800));

    Frame1 = named(new QGroupBox(QStringLiteral("Zahlweise"), this), QStringLiteral("Frame1"));
    // The access keys are the letters of the intervals ("m", "v", "h", "j"); no other control of the
    // dialog uses them.
    optM = named(new QRadioButton(QStringLiteral("&monatlich"), Frame1), QStringLiteral("optM"));
    optV = named(new QRadioButton(QStringLiteral("&vierteljährlich"), Frame1), QStringLiteral("optV"));
    optH = named(new QRadioButton(QStringLiteral("&halbjährlich"), Frame1), QStringLiteral("optH"));
    optJ = named(new QRadioButton(QStringLiteral("&jährlich"), Frame1), QStringLiteral("optJ"));
    optM->setChecked(true);
    optionGroup(this, {optM, optV, optH, optJ});
    Frame1->setAccessibleName(Frame1->title());

    auto* intervals = new QVBoxLayout(Frame1);
    for (QRadioButton* interval : {optM, optV, optH, optJ})
        intervals->addWidget(interval);
    auto* dates = new QVBoxLayout;
    for (QWidget* row : std::initializer_list<QWidget*>{label5, txtErste, label6, cboLetzte})
        dates->addWidget(row);
    dates->addStretch();
    auto* datesAndInterval = new QHBoxLayout;
    datesAndInterval->addLayout(dates);
    datesAndInterval->addStretch();
    datesAndInterval->addWidget(Frame1);
    layout->addLayout(datesAndInterval);
}

void frmDauerbuchung::buildRemarkRow(QVBoxLayout* layout)
{
    auto* label7 = wrappingLabel(this, QStringLiteral("Label7"), QStringLiteral("Bemerkung"));
    txtBemerkung = named(new QLineEdit(this), QStringLiteral("txtBemerkung"));
    txtBemerkung->setAccessibleName(label7->text());
    limitLength(txtBemerkung, 100);
    selectAllOnFocus(txtBemerkung);

    layout->addWidget(label7);
    layout->addWidget(txtBemerkung);
}

void frmDauerbuchung::buildButtons(QVBoxLayout* layout)
{
    cmdEinrichten = named(new QPushButton(QStringLiteral("&Einrichten"), this), QStringLiteral("cmdEinrichten"));
    cmdEnde = named(new QPushButton(QStringLiteral("&Ende"), this), QStringLiteral("cmdEnde"));
    cmdEinrichten->setDefault(true); // Enter sets up, unless another button has the focus

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdEinrichten);
    buttons->addWidget(cmdEnde);
    layout->addLayout(buttons);
}

// The hidden fields that hold the IDs of the chosen names; a choice in a list fills its field (the
// live entry of that name first).
void frmDauerbuchung::buildIdFields()
{
    txtKontoID = named(new QLineEdit(this), QStringLiteral("txtKontoID"));
    txtRubrikID = named(new QLineEdit(this), QStringLiteral("txtRubrikID"));
    txtGegenkontoID = named(new QLineEdit(this), QStringLiteral("txtGegenkontoID"));
    for (QLineEdit* hidden : {txtKontoID, txtRubrikID, txtGegenkontoID})
        hidden->hide();
    keepChosenId(m_context, cboKonto, MasterTable::Konto, txtKontoID);
    keepChosenId(m_context, cboRubrik, MasterTable::Rubrik, txtRubrikID);
    keepChosenId(m_context, cboGegenkonto, MasterTable::Konto, txtGegenkontoID);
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

EntryControls frmDauerbuchung::entryControls() const
{
    return {.optAusgabe = optAusgabe,
            .cboKonto = cboKonto,
            .txtKontoID = txtKontoID,
            .cboRubrik = cboRubrik,
            .txtRubrikID = txtRubrikID,
            .chkGegenbuchung = chkGegenbuchung,
            .cboGegenkonto = cboGegenkonto,
            .txtGegenkontoID = txtGegenkontoID,
            .txtBetrag = txtBetrag,
            .txtBemerkung = txtBemerkung};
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
            const Posting booking = enteredBooking(m_context, entryControls());
            order.amount = booking.amount;
            order.remark = booking.remark;
            order.account = booking.account;
            order.category = booking.category;
            order.withCounterAccount = booking.withCounterBooking;
            order.counterAccount = booking.counterAccount;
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
    if (!keepOpenOnEscape(event))
        QDialog::keyPressEvent(event);
}

} // namespace zelvin
