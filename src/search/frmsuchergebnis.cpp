#include "frmsuchergebnis.h"

#include "core/context.h"
#include "core/dates.h"
#include "core/checkmark.h"
#include "core/errorreport.h"
#include "common/messages.h"
#include "core/texts.h"
#include "core/widgets/datacontrol.h"
#include "core/widgets/dialogs.h"
#include "common/optiongroup.h"
#include "core/widgets/fields.h"
#include "core/widgets/gridcolumns.h"
#include "core/widgets/gridview.h"
#include "core/widgets/helptopics.h"
#include "core/widgets/windowplace.h"
#include "export/gridexport.h"
#include "search/searchresult.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace zelvin {

namespace {

const auto routineLoad = QStringLiteral("Form_Load (frmSuchergebnis)");
const auto routineDelete = QStringLiteral("cmdLöschen_Click (frmSuchergebnis)");
const auto routineSave = QStringLiteral("cmdSpeichern_Click (frmSuchergebnis)");

} // namespace

frmSuchergebnis::frmSuchergebnis(Context& context, const SearchCriteria& criteria, QDialog* search, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint),
      m_context(context)
{
    setObjectName(QStringLiteral("frmSuchergebnis"));
    setWindowTitle(QStringLiteral("Suchergebnis bearbeiten"));
    setHelpTopic(this, HelpTopic::SearchResult);
    buildControls();
    load(criteria, search);
}

void frmSuchergebnis::buildControls()
{
    buildGrid();
    buildFields();
    buildSignAndTick();
    buildButtons();

    setTabChain({dbgSuchergebnis, txtDatum, txtBetrag, txtBemerkung, optEinnahme, optAusgabe, chkOK,
                 cmdSpeichern, cmdLoeschen, cmdNeueSuche, cmdEnde});

    connect(dbgSuchergebnis->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        cmdSpeichern->setEnabled(true);
        showRow();
    });
    // Whatever the user changes of the shown row can be saved at once, also in the row shown after a
    // save (which did not become current by a move).
    const auto changed = [this] { cmdSpeichern->setEnabled(true); };
    for (QLineEdit* field : {txtDatum, txtBetrag, txtBemerkung})
        connect(field, &QLineEdit::textEdited, this, changed);
    for (QAbstractButton* choice : std::initializer_list<QAbstractButton*>{optEinnahme, optAusgabe, chkOK})
        connect(choice, &QAbstractButton::clicked, this, changed);
    connect(cmdSpeichern, &QPushButton::clicked, this, &frmSuchergebnis::cmdSpeichern_Click);
    connect(cmdLoeschen, &QPushButton::clicked, this, &frmSuchergebnis::cmdLoeschen_Click);
    connect(cmdNeueSuche, &QPushButton::clicked, this, &frmSuchergebnis::cmdNeueSuche_Click);
    connect(cmdEnde, &QPushButton::clicked, this, &frmSuchergebnis::cmdEnde_Click);

    // Drawn at this size, the window may grow: the grid grows with it, the fields and buttons stay below it.
    resize(twips(this, 9255), twips(this, 4365));
    growGridWithWindow(this, dbgSuchergebnis);
}

// The bookings found, across the top of the window.
void frmSuchergebnis::buildGrid()
{
    dtcSuchergebnis = named(new DataControl(m_context, QStringLiteral("Suchergebnis"), searchResultColumns(), this),
                            QStringLiteral("dtcSuchergebnis"));
    dbgSuchergebnis = named(new GridView(this), QStringLiteral("dbgSuchergebnis"));
    placeTwips(dbgSuchergebnis, 0, 90, 9255, 2085);
    dtcSuchergebnis->setView(dbgSuchergebnis);
    // The data source lies below the visible area, as in the window's design; the grid is its face.
    placeTwips(dtcSuchergebnis, 0, 4560, 9255, 300);
    dtcSuchergebnis->hide();
    dbgSuchergebnis->setAccessibleName(QStringLiteral("Suchergebnis"));
    dbgSuchergebnis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgSuchergebnis->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgSuchergebnis->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgSuchergebnis->setWordWrap(false);
    // The record selector column: a narrow row header that cannot be resized.
    QHeaderView* selector = dbgSuchergebnis->verticalHeader();
    selector->setSectionResizeMode(QHeaderView::Fixed);
    selector->setDefaultSectionSize(dbgSuchergebnis->fontMetrics().height() + 6);
    selector->setFixedWidth(twips(this, 240));
    fitColumns(dbgSuchergebnis, {ColumnShows::Date, ColumnShows::Name, ColumnShows::Name, ColumnShows::Amount,
                                 ColumnShows::Flag, ColumnShows::Remark, ColumnShows::Id, ColumnShows::Id, ColumnShows::Id});
    new GridExport(m_context, dtcSuchergebnis, dbgSuchergebnis, QStringLiteral("frmSuchergebnis"), [this] { done(Rejected); });
}

// Date, amount and remark of the current booking, each beside its caption.
void frmSuchergebnis::buildFields()
{
    const auto caption = [this](const QString& name, const QString& text, int top) {
        auto* l = named(new QLabel(text, this), name);
        placeTwips(l, 90, top, 1500, 285);
        return l;
    };
    const auto field = [this](const QString& name, const QLabel* label, int top, int width, int length) {
        auto* f = named(new QLineEdit(this), name);
        limitLength(f, length);
        f->setAccessibleName(label->text());
        selectAllOnFocus(f);
        placeTwips(f, 1710, top, width, 285);
        return f;
    };
    txtDatum = field(QStringLiteral("txtDatum"), caption(QStringLiteral("Label1"), QStringLiteral("Buchungsdatum"), 2340), 2340, 1365, 10);
    txtBetrag = field(QStringLiteral("txtBetrag"), caption(QStringLiteral("Label2"), QStringLiteral("Betrag"), 2790), 2790, 1365, 10);
    txtBemerkung = field(QStringLiteral("txtBemerkung"), caption(QStringLiteral("Label3"), QStringLiteral("Bemerkung"), 3240), 3240, 4155, 50);
}

// Income or expense, and "gecheckt" with its warning in a red frame.
void frmSuchergebnis::buildSignAndTick()
{
    optEinnahme = named(new QRadioButton(QStringLiteral("Einnahme"), this), QStringLiteral("optEinnahme"));
    optAusgabe = named(new QRadioButton(QStringLiteral("Ausgabe"), this), QStringLiteral("optAusgabe"));
    placeTwips(optEinnahme, 4050, 2340, 1695, 285);
    placeTwips(optAusgabe, 4050, 2700, 1695, 285);
    optionGroup(this, {optEinnahme, optAusgabe});
    chkOK = named(new QCheckBox(QStringLiteral("gecheckt"), this), QStringLiteral("chkOK"));
    placeTwips(chkOK, 6030, 2340, 1695, 285);

    shpWarnung = named(new QFrame(this), QStringLiteral("shpWarnung"));
    shpWarnung->setStyleSheet(QStringLiteral("QFrame#shpWarnung { border: 3px solid red; }"));
    placeTwips(shpWarnung, 6030, 2700, 2715, 1005);
    lblWarnung = named(new QLabel(QStringLiteral("Wenn Sie eine Buchung als \"gecheckt\" markieren, kann diese danach "
                                                 "nicht weiter bearbeitet werden!"),
                                  shpWarnung),
                       QStringLiteral("lblWarnung"));
    lblWarnung->setWordWrap(true);
    lblWarnung->setAlignment(Qt::AlignCenter);
    QFont bold = lblWarnung->font();
    bold.setBold(true);
    lblWarnung->setFont(bold);
    auto* warning = new QHBoxLayout(shpWarnung);
    warning->setContentsMargins(6, 3, 6, 3);
    warning->addWidget(lblWarnung);
    chkOK->setAccessibleDescription(lblWarnung->text());
}

// The four buttons in a row along the bottom.
void frmSuchergebnis::buildButtons()
{
    const auto button = [this](const QString& text, const QString& name, int left) {
        auto* b = named(new QPushButton(text, this), name);
        b->setAutoDefault(false); // the dialog has no default button (see keyPressEvent)
        placeTwips(b, left, 3900, 1650, 375);
        return b;
    };
    cmdSpeichern = button(QStringLiteral("Änderung &speichern"), QStringLiteral("cmdSpeichern"), 90);
    cmdLoeschen = button(QStringLiteral("Buchung &löschen"), QStringLiteral("cmdLöschen"), 1890);
    cmdNeueSuche = button(QStringLiteral("&Neue Suche"), QStringLiteral("cmdNeueSuche"), 3690);
    cmdEnde = button(QStringLiteral("&Ende"), QStringLiteral("cmdEnde"), 5490);
    cmdSpeichern->setEnabled(false);
}

void frmSuchergebnis::load(const SearchCriteria& criteria, QDialog* search)
{
    ErrorReport report(m_context, routineLoad, [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        step.independent([this] {
            centreOnScreen(this);
            rememberWindowPlace(this, m_context.programDir, QStringLiteral("Suchergebnis"), {dbgSuchergebnis});
        });
        // Without its query the dialog lists nothing; the search dialog then stays open beneath it.
        RecordSource source;
        step.required([&] { source = searchResultSource(criteria); });
        step.independent([search] {
            if (search)
                search->done(Accepted);
        });
        step.required([&] { dtcSuchergebnis->setRecordSource(source); });
        step.independent([this] { selectRow(0, 0); });
    });
}

std::optional<frmSuchergebnis::Row> frmSuchergebnis::currentRow() const
{
    const QModelIndex current = dbgSuchergebnis->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    const QAbstractItemModel* model = dbgSuchergebnis->model();
    const auto cell = [&](int column) { return model->index(current.row(), column).data(Qt::EditRole); };
    Row row;
    row.date = dateFromIso(cell(ColBuchungsdatum).toString());
    row.amount = cell(ColBetrag).toLongLong();
    row.ticked = isChecked(cell(ColGecheckt));
    row.remark = cell(ColBemerkung).toString();
    row.counterBooking = cell(ColID1).toLongLong(); // empty reads as 0: no counter-booking
    row.standingOrder = cell(ColID2).toLongLong();
    row.booking = cell(ColID3).toLongLong();
    return row;
}

void frmSuchergebnis::showRow()
{
    const auto row = currentRow();
    if (!row) {
        emptyFields();
        return;
    }
    (row->amount < 0 ? optAusgabe : optEinnahme)->setChecked(true);
    txtBetrag->setText(formatPlainAmount(row->amount < 0 ? -row->amount : row->amount));
    txtDatum->setText(formatDate(row->date));
    txtBemerkung->setText(row->remark);
    chkOK->setChecked(row->ticked);

    // A ticked-off booking keeps its date, amount and sign; so does one whose counter-booking is
    // ticked off, since a save would change that reconciled row too. The remark stays editable.
    bool locked = row->ticked;
    if (!locked && row->counterBooking != 0)
        runShowingFailure(m_context, [&] { locked = isTickedOff(m_context.db, row->counterBooking); });
    txtDatum->setReadOnly(locked);
    txtBetrag->setReadOnly(locked);
    optEinnahme->setEnabled(!locked);
    optAusgabe->setEnabled(!locked);
    chkOK->setEnabled(!locked);
}

void frmSuchergebnis::emptyFields()
{
    txtDatum->clear();
    txtBetrag->clear();
    txtBemerkung->clear();
    chkOK->setChecked(false);
}

void frmSuchergebnis::selectRow(qint64 keptBooking, int formerRow)
{
    if (dtcSuchergebnis->selectKept(ColID3, keptBooking, formerRow) < 0) {
        // An empty result: nothing is current, and the fields show nothing that Save could write.
        cmdSpeichern->setEnabled(true);
        emptyFields();
    }
}

void frmSuchergebnis::runQueryAgain(qint64 keptBooking, int formerRow)
{
    dtcSuchergebnis->refresh();
    selectRow(keptBooking, formerRow);
}

QWidget* frmSuchergebnis::fieldFor(CorrectionField field) const
{
    return field == CorrectionField::Date ? txtDatum : txtBetrag;
}

void frmSuchergebnis::cmdSpeichern_Click()
{
    const auto row = currentRow();
    if (!row)
        return; // an empty result: nothing to save
    ErrorReport report(m_context, routineSave, [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        const CorrectionEntry entry{txtDatum->text(), txtBetrag->text(), optAusgabe->isChecked()};
        std::optional<CorrectionRefusal> refusal;
        step.required([&] { refusal = checkCorrection(m_context.db, entry); });
        if (refusal) {
            m_context.messages.notice(refusal->lines);
            fieldFor(refusal->focus)->setFocus();
            return;
        }
        if (txtBemerkung->text().isEmpty())
            txtBemerkung->setText(QStringLiteral("-"));
        const Correction corrected = correction(row->booking, entry, txtBemerkung->text(), chkOK->isChecked());
        const int formerRow = dbgSuchergebnis->currentIndex().row();
        // After a failed save the query still runs again, so that the fields show what is stored.
        RowOutcome outcome = RowOutcome::Done;
        step.independent([&] { outcome = saveCorrection(m_context.db, corrected); });
        if (outcome == RowOutcome::Frozen) {
            // Another ledger froze the month of the new date after the entry was checked.
            m_context.messages.notice(texts::frozenPeriod());
            txtDatum->setFocus();
            return;
        }
        if (outcome == RowOutcome::Gone)
            m_context.messages.notice(texts::bookingGone());
        step.independent([&] { runQueryAgain(row->booking, formerRow); });
        cmdSpeichern->setEnabled(false);
    });
}

void frmSuchergebnis::cmdLoeschen_Click()
{
    const auto row = currentRow();
    if (!row)
        return; // an empty result: nothing to delete
    if (row->standingOrder != 0) {
        const Answer answer = m_context.messages.show({{QStringLiteral("Die zur Löschung anstehende Buchung wurde von "),
                                                        QStringLiteral("einer Dauerbuchung generiert. Soll diese trotzdem"),
                                                        QStringLiteral("gelöscht werden?")},
                                                       MessageIcon::Question,
                                                       MessageButtons::YesNo});
        if (answer != Answer::Yes)
            return;
    }
    const Answer answer = m_context.messages.show(
        {{QStringLiteral("Die Buchung wird nun storniert!")}, MessageIcon::Exclamation, MessageButtons::OkCancel});
    if (answer != Answer::Ok)
        return;

    ErrorReport report(m_context, routineDelete, [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        const int formerRow = dbgSuchergebnis->currentIndex().row();
        // After a failed deletion the query still runs again; the notice only follows a deletion that was stored.
        RowOutcome outcome = RowOutcome::Done;
        const bool deleted = step.independent([&] { outcome = deleteBooking(m_context.db, row->booking); });
        step.independent([&] { runQueryAgain(0, formerRow); });
        if (!deleted)
            return;
        if (outcome == RowOutcome::Gone)
            m_context.messages.notice(texts::bookingGone());
        else
            m_context.messages.notice(QStringLiteral("Buchung und eventuelle Gegenbuchung gelöscht!"));
    });
}

void frmSuchergebnis::cmdNeueSuche_Click()
{
    m_newSearchWanted = true;
    accept();
}

void frmSuchergebnis::cmdEnde_Click()
{
    const Answer answer = m_context.messages.show(
        {texts::reallyLeave(QStringLiteral("Wollen Sie wirklich keine weiteren Änderungen vornehmen?")),
         MessageIcon::Exclamation, MessageButtons::YesNo});
    if (answer == Answer::Yes)
        accept();
}

void frmSuchergebnis::keyPressEvent(QKeyEvent* event)
{
    // "Ende" asks before the dialog is left: Escape does not leave it unasked. Enter presses a focused
    // button; in a field it does nothing, since no button is the default.
    if (!keepOpenOnEscape(event) && !pressFocusedButtonOnEnter(event))
        QDialog::keyPressEvent(event);
}

} // namespace zelvin
