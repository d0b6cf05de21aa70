/*
 * Takes in bookings one after another: the user fills the fields, "Buchen" checks and stores the
 * entry, and the dialog stays open for the next one. The constructor builds the form from top to
 * bottom, then adds the hidden ID fields and the remark completion, which rely on the visible
 * controls. Choosing a remark used before fills the other fields from its last booking, except
 * those marked in m_setByUser. m_lastBooked holds the form as last booked, so that an unchanged
 * form isn't booked twice without a question. Leaving through "Ende" refreshes the overview behind
 * the dialog.
 */
#include "frmbuchungen.h"

#include "bookings/datestepkeys.h"
#include "bookings/entrycheck.h"
#include "bookings/entryform.h"
#include "bookings/posting.h"
#include "bookings/remarkcompletion.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/currency.h"
#include "core/dates.h"
#include "core/errorreport.h"
#include "core/money.h"
#include "core/names.h"
#include "core/texts.h"
#include "core/widgets/datacontrol.h"
#include "core/widgets/dialogs.h"
#include "common/optiongroup.h"
#include "core/widgets/fields.h"
#include "core/widgets/helptopics.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace zelvin {

frmBuchungen::frmBuchungen(Context& context, DataControl& overview, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint),
      m_context(context), m_overview(overview)
{
    setObjectName(QStringLiteral("frmBuchungen"));
    setWindowTitle(QStringLiteral("Buchungen"));
    setHelpTopic(this, HelpTopic::Booking);

    // One column, from the kind of booking at the top to the buttons at the bottom.
    auto* layout = new QVBoxLayout(this);
    buildKindRow(layout);
    buildAccountRows(layout);
    buildAmountRow(layout);
    buildDateAndRemarkRows(layout);
    layout->addSpacing(twips(this, 120));
    buildButtons(layout);
    // These two come after the rows because they connect to the lists, the remark and the amount,
    // whose pointers are set only there.
    buildIdFields();
    buildRemarkCompletion();
    // The layout dictates the dialog's size, so the user can't resize it and the dialog follows
    // its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(twips(this, 6000));

    setTabChain({optEinnahme, optAusgabe, cboKonto, cboRubrik, chkGegenbuchung, cboGegenkonto,
                 txtBetrag, txtDatum, txtBemerkung, cmdBuchen, cmdEnde});

    // clicked comes only from the user's action, not from setChecked; code that ticks the box
    // itself has to call showCounterAccount, as fillFromRemark does.
    connect(chkGegenbuchung, &QCheckBox::clicked, this, &frmBuchungen::showCounterAccount);
    connect(cmdBuchen, &QPushButton::clicked, this, &frmBuchungen::cmdBuchen_Click);
    connect(cmdEnde, &QPushButton::clicked, this, &frmBuchungen::cmdEnde_Click);

    // Opening.
    txtDatum->setText(formatDate(m_context.clock.today()));
    // The lists are filled last, once all controls and connections exist. A failed read is
    // reported through runShowingFailure.
    runShowingFailure(m_context, [this] { fillAccountAndCategoryLists(this, m_context); });
    adjustSize();
    centreOnScreen(this);
}

// Income or expense.
void frmBuchungen::buildKindRow(QVBoxLayout* layout)
{
    auto* label1 = wrappingLabel(this, QStringLiteral("Label1"),
                                 QStringLiteral("Bitte markieren Sie, ob es sich um eine Einnahme oder um eine Ausgabe handelt:"));
    optEinnahme = named(new QRadioButton(QStringLiteral("Einnahme"), this), QStringLiteral("optEinnahme"));
    optAusgabe = named(new QRadioButton(QStringLiteral("Ausgabe"), this), QStringLiteral("optAusgabe"));
    // One of the two is always chosen, so the rest of the class can read the kind from optAusgabe
    // alone.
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
void frmBuchungen::buildAccountRows(QVBoxLayout* layout)
{
    auto* label2 = wrappingLabel(this, QStringLiteral("Label2"), QStringLiteral("Wählen Sie hier das betreffende Konto aus"));
    cboKonto = named(new QComboBox(this), QStringLiteral("cboKonto"));
    auto* label7 = wrappingLabel(this, QStringLiteral("Label7"), QStringLiteral("und hier die betreffende Rubrik"));
    cboRubrik = named(new QComboBox(this), QStringLiteral("cboRubrik"));
    chkGegenbuchung = named(new QCheckBox(QStringLiteral("Die Gegenbuchung soll auf einem von mir angelegten Konto erfolgen"), this),
                            QStringLiteral("chkGegenbuchung"));
    lblGegenbuchung = wrappingLabel(this, QStringLiteral("lblGegenbuchung"), QStringLiteral("Bitte hier das entsprechende Konto auswählen"));
    cboGegenkonto = named(new QComboBox(this), QStringLiteral("cboGegenkonto"));
    cboKonto->setAccessibleName(label2->text());
    cboRubrik->setAccessibleName(label7->text());
    cboGegenkonto->setAccessibleName(lblGegenbuchung->text());
    // Both are prepared before they are hidden, so that ticking the box doesn't shift the rows
    // below.
    keepPlaceWhenHidden(lblGegenbuchung);
    keepPlaceWhenHidden(cboGegenkonto);
    // Matches the box, which starts unticked; from then on showCounterAccount keeps the two
    // together.
    lblGegenbuchung->hide();
    cboGegenkonto->hide();

    for (QWidget* row : std::initializer_list<QWidget*>{label2, cboKonto, label7, cboRubrik, chkGegenbuchung,
                                                         lblGegenbuchung, cboGegenkonto})
        layout->addWidget(row);
}

// The amount with its currency.
void frmBuchungen::buildAmountRow(QVBoxLayout* layout)
{
    auto* label4 = wrappingLabel(this, QStringLiteral("Label4"), QStringLiteral("Welcher Betrag soll gebucht werden?"));
    txtBetrag = named(new QLineEdit(this), QStringLiteral("txtBetrag"));
    auto* label5 = wrappingLabel(this, QStringLiteral("Label5"), ledgerCurrency(m_context.db).label);
    txtBetrag->setAccessibleName(label4->text());
    // The currency stands beside the field as a separate label, so a screen reader learns of it
    // only through this description.
    txtBetrag->setAccessibleDescription(label5->text());
    txtBetrag->setMaxLength(10);
    makeAmountField(txtBetrag);
    txtBetrag->setFixedWidth(twips(this, 1500));

    auto* amount = new QHBoxLayout;
    amount->addWidget(txtBetrag);
    amount->addWidget(label5);
    amount->addStretch();
    layout->addWidget(label4);
    layout->addLayout(amount);
}

// The booking date and the remark.
void frmBuchungen::buildDateAndRemarkRows(QVBoxLayout* layout)
{
    auto* label6 = wrappingLabel(this, QStringLiteral("Label6"),
                                 QStringLiteral("Bitte geben Sie hier noch das Datum ein, unter welchem der Betrag gebucht werden soll"));
    txtDatum = named(new QLineEdit(this), QStringLiteral("txtDatum"));
    auto* label3 = wrappingLabel(this, QStringLiteral("Label3"), QStringLiteral("Zusätzliche Bemerkung"));
    txtBemerkung = named(new QLineEdit(this), QStringLiteral("txtBemerkung"));
    txtDatum->setAccessibleName(label6->text());
    txtBemerkung->setAccessibleName(label3->text());
    txtDatum->setMaxLength(10);
    limitLength(txtBemerkung, 50);
    makeDateField(txtDatum);
    // Has to follow makeDateField: Qt asks the filter installed last first, and the step keys must
    // see "+", "-", "h" and "t" before the date filter does.
    addDateStepKeys(txtDatum, m_context.clock);
    selectAllOnFocus(txtBemerkung);
    txtDatum->setFixedWidth(twips(this, 1500));

    for (QWidget* row : std::initializer_list<QWidget*>{label6, txtDatum, label3, txtBemerkung})
        layout->addWidget(row);
}

void frmBuchungen::buildButtons(QVBoxLayout* layout)
{
    cmdBuchen = named(new QPushButton(QStringLiteral("&Buchen"), this), QStringLiteral("cmdBuchen"));
    cmdEnde = named(new QPushButton(QStringLiteral("&Ende"), this), QStringLiteral("cmdEnde"));
    cmdBuchen->setDefault(true); // Enter books, unless another button has the focus

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdBuchen);
    buttons->addWidget(cmdEnde);
    layout->addLayout(buttons);
}

// The hidden fields that hold the IDs of the chosen names; a choice in a list fills its field (the
// live entry of that name first).
void frmBuchungen::buildIdFields()
{
    // They belong to the dialog but to no layout, and stay hidden. They only carry IDs: fieldFor
    // and the tab chain know nothing of them.
    txtKontoID = named(new QLineEdit(this), QStringLiteral("txtKontoID"));
    txtRubrikID = named(new QLineEdit(this), QStringLiteral("txtRubrikID"));
    txtGegenkontoID = named(new QLineEdit(this), QStringLiteral("txtGegenkontoID"));
    for (QLineEdit* hidden : {txtKontoID, txtRubrikID, txtGegenkontoID})
        hidden->hide();
    keepChosenId(m_context, cboKonto, MasterTable::Konto, txtKontoID);
    keepChosenId(m_context, cboRubrik, MasterTable::Rubrik, txtRubrikID);
    keepChosenId(m_context, cboGegenkonto, MasterTable::Konto, txtGegenkontoID);
}

// Sets up the list of earlier remarks and the marks for what the user has set himself.
// offerRemarks supplies the entries while he types, and fillFromRemark takes over once he picks
// one.
void frmBuchungen::buildRemarkCompletion()
{
    m_remarkOffers = new QStringListModel(this);
    m_remarkCompleter = new QCompleter(m_remarkOffers, this);
    m_remarkCompleter->setObjectName(QStringLiteral("remarkCompletion"));
    m_remarkCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    m_remarkCompleter->setModelSorting(QCompleter::UnsortedModel); // the query's order, newest first
    m_remarkCompleter->setMaxVisibleItems(remarkCompletionOffers);
    // setWidget, unlike QLineEdit::setCompleter, only ties the popup to the field. When it opens
    // and what is written into the field is left to offerRemarks and fillFromRemark.
    m_remarkCompleter->setWidget(txtBemerkung);
    m_remarkCompleter->popup()->setObjectName(QStringLiteral("lstBemerkungen"));
    // textEdited reports typing only, so the setText in fillFromRemark doesn't open the list
    // again.
    connect(txtBemerkung, &QLineEdit::textEdited, this, &frmBuchungen::offerRemarks);
    connect(m_remarkCompleter, qOverload<const QString&>(&QCompleter::activated), this, &frmBuchungen::fillFromRemark);

    // Whatever the user sets himself stays when a remark is chosen afterwards.
    connect(optEinnahme, &QRadioButton::clicked, this, [this] { m_setByUser.kind = true; });
    // clicked, activated and textEdited are sent for the user's actions, not for setChecked,
    // setCurrentIndex or setText. Values that fillFromRemark puts in are therefore not marked, and
    // the next remark may replace them.
    connect(optAusgabe, &QRadioButton::clicked, this, [this] { m_setByUser.kind = true; });
    connect(cboKonto, &QComboBox::activated, this, [this] { m_setByUser.account = true; });
    connect(cboRubrik, &QComboBox::activated, this, [this] { m_setByUser.category = true; });
    connect(chkGegenbuchung, &QCheckBox::clicked, this, [this] { m_setByUser.counterBooking = true; });
    connect(cboGegenkonto, &QComboBox::activated, this, [this] { m_setByUser.counterAccount = true; });
    connect(txtBetrag, &QLineEdit::textEdited, this, [this] { m_setByUser.amount = true; });
}

// Runs at each edit of the remark: reads the matching remarks from the ledger, hands them to the
// completer and opens or closes the popup. If the read fails, offers stays empty and the popup
// closes.
void frmBuchungen::offerRemarks(const QString& typed)
{
    QStringList offers;
    runShowingFailure(m_context, [&] { offers = usedRemarks(m_context.db, typed); });
    m_remarkOffers->setStringList(offers);
    // The completer filters the model by this prefix itself, so it must be the text the offers
    // were read for; an old prefix would hide matching entries.
    m_remarkCompleter->setCompletionPrefix(typed);
    // A popup still open from the previous letter has to be closed here, or it would stay without
    // anything to offer.
    if (offers.isEmpty())
        m_remarkCompleter->popup()->hide();
    else
        m_remarkCompleter->complete();
}

// Copies kind, accounts, category, counter-booking and amount from the last booking with this
// remark, field by field, leaving out what the user has set. The date is never touched.
void frmBuchungen::fillFromRemark(const QString& remark)
{
    // The completer doesn't write into the field itself. Done first, so the chosen remark stands
    // even if no booking is found or the read fails.
    txtBemerkung->setText(remark);
    std::optional<RemarkBooking> last;
    runShowingFailure(m_context, [&] { last = lastBookingWithRemark(m_context.db, remark, m_context.clock.now()); });
    if (!last)
        return;
    // A name no longer in its list (deleted since) leaves the list as it is.
    const auto choose = [](QComboBox* list, const QString& name) {
        // An empty name is sorted out beforehand, so that it can't select an entry without text.
        const int index = name.isEmpty() ? -1 : list->findText(name, Qt::MatchExactly);
        if (index >= 0)
            list->setCurrentIndex(index);
    };
    // The sign decides the kind: above zero is income, anything else an expense.
    if (!m_setByUser.kind)
        (last->amount > 0 ? optEinnahme : optAusgabe)->setChecked(true);
    if (!m_setByUser.account)
        choose(cboKonto, last->account);
    if (!m_setByUser.category)
        choose(cboRubrik, last->category);
    // setChecked sends no clicked, so the counter-account list has to be shown or hidden by hand.
    // This comes before the next step, which selects in that list.
    if (!m_setByUser.counterBooking && chkGegenbuchung->isChecked() != last->withCounterBooking) {
        chkGegenbuchung->setChecked(last->withCounterBooking);
        showCounterAccount(last->withCounterBooking);
    }
    // Tests the box as it is now. If the user unticked it himself, no counter-account is chosen,
    // even if the last booking had one.
    if (!m_setByUser.counterAccount && chkGegenbuchung->isChecked())
        choose(cboGegenkonto, last->counterAccount);
    if (!m_setByUser.amount) {
        // The field holds the amount without its sign, which the kind expresses: an expense of
        // -42.50 appears as 42.50. It is selected so that typing a new amount replaces it.
        txtBetrag->setText(formatPlainAmount(last->amount < 0 ? -last->amount : last->amount));
        txtBetrag->selectAll();
    }
}

void frmBuchungen::showCounterAccount(bool ticked)
{
    showCounterAccountList(m_context, cboGegenkonto, lblGegenbuchung, ticked);
}

// Hands out pointers to the controls, not copies of their values, because enteredBooking also
// writes back into the fields. optEinnahme is left out, since optAusgabe settles the kind.
EntryControls frmBuchungen::entryControls() const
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

// Translates the field named in a refusal into the control that gets the focus. cmdBuchen_Click
// uses the result without a null check, so a new EntryField needs its own case here.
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

// A snapshot of everything the user can see and change, for comparison with m_lastBooked. The
// counter-account counts only while its box is ticked, so a leftover choice in the hidden list
// doesn't make two equal bookings look different.
QStringList frmBuchungen::formState() const
{
    const auto ticked = [](bool on) { return on ? QStringLiteral("ja") : QStringLiteral("nein"); };
    return {ticked(optAusgabe->isChecked()), cboKonto->currentText(), cboRubrik->currentText(),
            ticked(chkGegenbuchung->isChecked()), chkGegenbuchung->isChecked() ? cboGegenkonto->currentText() : QString(),
            txtBetrag->text(), txtDatum->text(), txtBemerkung->text()};
}

// Asks about a repeat, checks the entry, reads it into a Posting and stores it. A refusal shows
// its lines, puts the focus on the field concerned and leaves the form as it is for correction.
void frmBuchungen::cmdBuchen_Click()
{
    // A second Enter after "Buchung wurde durchgeführt." must not book the same booking unasked.
    if (m_lastBooked && *m_lastBooked == formState()) {
        Message again{{QStringLiteral("Diese Buchung wurde soeben schon durchgeführt. Noch einmal buchen?")},
                      MessageIcon::Question, MessageButtons::YesNo};
        // "Nein" is preset, so yet another Enter doesn't book again either.
        again.noByDefault = true;
        if (m_context.messages.show(again) != Answer::Yes)
            return;
    }
    // The callback gives the error report a way to close the dialog as rejected.
    ErrorReport report(m_context, QStringLiteral("cmdBuchen_Click (frmBuchungen)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        // The checks, the values of the booking and the write each depend on the step before: after a
        // failure the handler stops, also on "Ja", so that nothing unchecked or half-read is booked.
        std::optional<EntryRefusal> refusal;
        // Takes the texts just as they stand in the fields; they are turned into an amount, a date
        // and IDs only after the check has passed.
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
        // Must follow the check: value() throws on a date that can't be read, and enteredBooking
        // relies on names that have been checked. It also leaves the date to this dialog.
        step.required([&] {
            posting = enteredBooking(m_context, entryControls());
            posting.date = parseDate(txtDatum->text()).value();
        });
        // The checks another ledger on the file can undo are made again with the write. The success
        // notice only follows a booking that was stored.
        std::optional<EntryRefusal> refusedNow;
        // A refusal comes back as a value, as from the first check, while a failed write is an
        // error for the report.
        step.required([&] { refusedNow = postIfStillAllowed(m_context.db, posting, m_context.clock.now()); });
        if (refusedNow) {
            m_context.messages.notice(refusedNow->lines);
            fieldFor(refusedNow->focus)->setFocus();
            return;
        }
        // Taken after the write and not before, because enteredBooking may have changed the form:
        // an empty remark has become "-" in the field by now. A snapshot with the empty remark
        // wouldn't match at the next click, and the repeat would be booked unasked.
        m_lastBooked = formState();
        m_setByUser = {}; // what stays in the fields now is the last booking, free for the next remark to fill
        m_context.messages.show({{QStringLiteral("Buchung wurde durchgeführt.")}, MessageIcon::Information});
    });
}

// Leaves only after a "Ja"; any other answer returns to the form with its contents unchanged.
void frmBuchungen::cmdEnde_Click()
{
    const Answer answer =
        m_context.messages.show({texts::reallyLeave(QStringLiteral("Wollen Sie wirklich keine weitere Buchung mehr vornehmen?")),
                                 MessageIcon::Exclamation, MessageButtons::YesNo});
    if (answer != Answer::Yes)
        return;
    // One refresh at the end covers all bookings made while the dialog was open. It runs before
    // accept(), so the overview is up to date when the dialog closes.
    runShowingFailure(m_context, [this] { m_overview.refresh(); });
    accept();
}

// QDialog would close at once on Escape, without the question or the refresh, so the key is caught
// before it gets there. All other keys go on to QDialog, which also handles Enter for the default
// button.
void frmBuchungen::keyPressEvent(QKeyEvent* event)
{
    // The dialog has no cancel button: Escape presses "Ende", with its question.
    if (!pressEndButtonOnEscape(event, cmdEnde))
        QDialog::keyPressEvent(event);
}

} // namespace zelvin
