#include "frmdbbearbeiten.h"

#include "bookings/frozenperiod.h"
#include "core/context.h"
#include "core/dates.h"
#include "core/errorreport.h"
#include "core/texts.h"
#include "core/widgets/datacontrol.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/fields.h"
#include "core/widgets/gridcolumns.h"
#include "core/widgets/gridview.h"
#include "core/widgets/helptopics.h"
#include "core/widgets/windowplace.h"
#include "export/gridexport.h"
#include "standingorders/frmdauerbuchung.h"
#include "standingorders/occurrences.h"
#include "standingorders/orderlist.h"
#include "standingorders/orderlistmodel.h"
#include "standingorders/standingorder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zelvin {

namespace {

// No button of the dialog presses itself on Enter: Enter in the grid edits a cell.
QPushButton* button(QWidget* parent, const QString& text, const QString& name)
{
    auto* b = named(new QPushButton(text, parent), name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmDBBearbeiten::frmDBBearbeiten(Context& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint),
      m_context(context)
{
    setObjectName(QStringLiteral("frmDBBearbeiten"));
    setWindowTitle(QStringLiteral("Dauerbuchung bearbeiten"));
    setHelpTopic(this, HelpTopic::StandingOrderMaintenance);

    // The grid with its navigation bar on top, below it the two changes and the buttons.
    auto* layout = new QVBoxLayout(this);
    buildGrid(layout);
    buildRemarkRow(layout);
    buildLastDateRow(layout);
    buildButtons(layout);
    buildBoundFields();
    // Drawn at this size, the window may grow: the grid takes what it grows by.
    resize(twips(this, 14400), twips(this, 6000));
    setMinimumSize(size());

    setTabChain({dbgDauerbuchung, cmdBemerkungAendern, txtBemerkung, cmdLetzteAendern, cboLetzte,
                 cmdSpeichern,    cmdAbbruch,          cmdNeuAnlegen, cmdEnde});

    connect(cmdBemerkungAendern, &QPushButton::clicked, this, &frmDBBearbeiten::cmdBemerkungAendern_Click);
    connect(cmdLetzteAendern, &QPushButton::clicked, this, &frmDBBearbeiten::cmdLetzteAendern_Click);
    connect(cmdSpeichern, &QPushButton::clicked, this, &frmDBBearbeiten::cmdSpeichern_Click);
    connect(cmdAbbruch, &QPushButton::clicked, this, &frmDBBearbeiten::cmdAbbruch_Click);
    connect(cmdNeuAnlegen, &QPushButton::clicked, this, &frmDBBearbeiten::cmdNeuAnlegen_Click);
    connect(cmdEnde, &QPushButton::clicked, this, &frmDBBearbeiten::cmdEnde_Click);
    connectNavigationBar();
    connectOrderList();

    // Opening.
    runShowingFailure(m_context, [this] {
        dtcDauerbuchung->setRecordSource(standingOrderListSource());
        reread(0);
    });
    centreOnScreen(this);
    rememberWindowPlace(this, m_context.programDir, QStringLiteral("Dauerbuchung"), {dbgDauerbuchung});
}

// The grid edits through the list of standing orders, which shows the data control's rows.
void frmDBBearbeiten::buildGrid(QVBoxLayout* layout)
{
    dtcDauerbuchung = named(new DataControl(m_context, QStringLiteral("Dauerbuchung"), standingOrderListColumns(), this),
                            QStringLiteral("dtcDauerbuchung"));
    dbgDauerbuchung = named(new GridView(this), QStringLiteral("dbgDauerbuchung"));
    m_orderList = new OrderListModel(m_context, dtcDauerbuchung->model(), this);
    dbgDauerbuchung->setModel(m_orderList);
    dtcDauerbuchung->countWhenShownBy(dbgDauerbuchung);
    dbgDauerbuchung->setAccessibleName(QStringLiteral("Dauerbuchung"));
    dbgDauerbuchung->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbgDauerbuchung->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgDauerbuchung->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed);
    dbgDauerbuchung->verticalHeader()->setDefaultSectionSize(dbgDauerbuchung->fontMetrics().height() + 6);
    dbgDauerbuchung->installEventFilter(this);
    fitColumns(dbgDauerbuchung, {ColumnShows::Date, ColumnShows::Date, ColumnShows::Name, ColumnShows::Name,
                                 ColumnShows::Amount, ColumnShows::Remark, ColumnShows::Flag, ColumnShows::Id,
                                 ColumnShows::Id});
    // Exports the stored standing orders, not the new line.
    new GridExport(m_context, dtcDauerbuchung, dbgDauerbuchung, QStringLiteral("frmDBBearbeiten"), [this] { done(Rejected); });

    layout->addWidget(dbgDauerbuchung, 1);
    layout->addWidget(dtcDauerbuchung);
}

// "Bemerkung ändern" with the remark, which shows only while it is being changed.
void frmDBBearbeiten::buildRemarkRow(QVBoxLayout* layout)
{
    cmdBemerkungAendern = button(this, QStringLiteral("Be&merkung ändern"), QStringLiteral("cmdBemerkungÄndern"));
    lblBemerkung = named(new QLabel(QStringLiteral("Bemerkung"), this), QStringLiteral("lblBemerkung"));
    txtBemerkung = named(new QLineEdit(this), QStringLiteral("txtBemerkung"));
    txtBemerkung->setAccessibleName(lblBemerkung->text());
    limitLength(txtBemerkung, 100);
    selectAllOnFocus(txtBemerkung);
    for (QWidget* hidden : std::initializer_list<QWidget*>{lblBemerkung, txtBemerkung}) {
        keepPlaceWhenHidden(hidden);
        hidden->hide();
    }

    auto* remark = new QHBoxLayout;
    remark->addWidget(cmdBemerkungAendern);
    remark->addWidget(lblBemerkung);
    remark->addWidget(txtBemerkung, 1);
    layout->addLayout(remark);
}

// "Letztes Datum ändern" with the list of last dates, which shows only while it is being changed.
void frmDBBearbeiten::buildLastDateRow(QVBoxLayout* layout)
{
    cmdLetzteAendern = button(this, QStringLiteral("&Letztes Datum änd."), QStringLiteral("cmdLetzteÄndern"));
    lblAenderung = named(new QLabel(QStringLiteral("Wann soll die letzte Buchung ausgeführt werden?"), this),
                         QStringLiteral("lblÄnderung"));
    cboLetzte = named(new QComboBox(this), QStringLiteral("cboLetzte"));
    cboLetzte->setAccessibleName(lblAenderung->text());
    for (QWidget* hidden : std::initializer_list<QWidget*>{lblAenderung, cboLetzte}) {
        keepPlaceWhenHidden(hidden);
        hidden->hide();
    }

    auto* lastDate = new QHBoxLayout;
    lastDate->addWidget(cmdLetzteAendern);
    lastDate->addWidget(lblAenderung);
    lastDate->addWidget(cboLetzte);
    lastDate->addStretch();
    layout->addLayout(lastDate);
}

// Saving and cancelling a change on the left, a new standing order and the end on the right.
void frmDBBearbeiten::buildButtons(QVBoxLayout* layout)
{
    cmdSpeichern = button(this, QStringLiteral("Änderung &speichern"), QStringLiteral("cmdSpeichern"));
    cmdAbbruch = button(this, QStringLiteral("&Abbruch"), QStringLiteral("cmdAbbruch"));
    cmdNeuAnlegen = button(this, QStringLiteral("&Neu anlegen"), QStringLiteral("cmdNeuAnlegen"));
    cmdEnde = button(this, QStringLiteral("&Ende"), QStringLiteral("cmdEnde"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSpeichern);
    buttons->addWidget(cmdAbbruch);
    buttons->addStretch();
    buttons->addWidget(cmdNeuAnlegen);
    buttons->addWidget(cmdEnde);
    layout->addLayout(buttons);
}

// The hidden fields bound to the selected standing order.
void frmDBBearbeiten::buildBoundFields()
{
    txtDBID = named(new QLineEdit(this), QStringLiteral("txtDBID"));
    txtZahlweise = named(new QLineEdit(this), QStringLiteral("txtZahlweise"));
    txtErste = named(new QLineEdit(this), QStringLiteral("txtErste"));
    for (QLineEdit* hidden : {txtDBID, txtZahlweise, txtErste})
        hidden->hide();
}

// The data control's navigation bar moves the grid's current row.
void frmDBBearbeiten::connectNavigationBar()
{
    const auto navigate = [this](const QString& button, auto target) {
        if (auto* control = dtcDauerbuchung->findChild<QAbstractButton*>(button))
            connect(control, &QAbstractButton::clicked, this, [this, target] { moveTo(target()); });
    };
    const auto current = [this] { return dbgDauerbuchung->currentIndex().row(); };
    navigate(QStringLiteral("cmdErster"), [] { return 0; });
    navigate(QStringLiteral("cmdVoriger"), [current] { return qMax(0, current() - 1); });
    navigate(QStringLiteral("cmdNaechster"), [current] { return current() + 1; });
    navigate(QStringLiteral("cmdLetzter"), [this] {
        dtcDauerbuchung->model()->countAll();
        return m_orderList->rowCount() - 2; // the last standing order, before the new line
    });
}

// The bound fields follow the grid; what the grid stores, refuses or fails at is shown.
void frmDBBearbeiten::connectOrderList()
{
    connect(dbgDauerbuchung->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &frmDBBearbeiten::showSelected);
    connect(m_orderList, &QAbstractItemModel::modelReset, this, &frmDBBearbeiten::showSelected);
    // A grid edit is stored while the editor commits; the list is read again once the editor is gone.
    connect(m_orderList, &OrderListModel::stored, this, [this](qint64 id) { runShowingFailure(m_context, [&] { reread(id); }); },
            Qt::QueuedConnection);
    connect(m_orderList, &OrderListModel::refused, this, [this](const QString& text) { m_context.messages.notice(text); });
    connect(m_orderList, &OrderListModel::failed, this, [this](const Error& error) { showFailure(m_context, error); });
}

void frmDBBearbeiten::moveTo(int row)
{
    if (!dbgDauerbuchung->isEnabled())
        return; // a change of the selected standing order is under way
    if (row >= m_orderList->rowCount())
        dtcDauerbuchung->model()->countThrough(row);
    if (row < 0 || row >= m_orderList->rowCount())
        return;
    dbgDauerbuchung->setCurrentIndex(m_orderList->index(row, qMax(0, dbgDauerbuchung->currentIndex().column())));
}

bool frmDBBearbeiten::orderSelected() const
{
    return !m_orderList->isNewRow(dbgDauerbuchung->currentIndex().row()) && !txtDBID->text().isEmpty();
}

bool frmDBBearbeiten::changeUnderWay() const
{
    return !cmdBemerkungAendern->isEnabled() || !cmdLetzteAendern->isEnabled();
}

// The bound controls follow the grid's current row.
void frmDBBearbeiten::showSelected()
{
    const int row = dbgDauerbuchung->currentIndex().row();
    const auto cell = [&](OrderColumn column) {
        return row < 0 ? QString() : m_orderList->index(row, int(column)).data(Qt::DisplayRole).toString();
    };
    txtDBID->setText(cell(OrderColumn::ID2));
    txtZahlweise->setText(cell(OrderColumn::Zahlweise));
    txtErste->setText(cell(OrderColumn::Erste));
    txtBemerkung->setText(cell(OrderColumn::Bemerkung));
}

void frmDBBearbeiten::reread(qint64 select)
{
    dtcDauerbuchung->refresh();
    int row = 0;
    for (int r = 0; select != 0 && r < m_orderList->rowCount(); ++r) {
        if (m_orderList->orderId(r) == select) {
            row = r;
            break;
        }
    }
    dbgDauerbuchung->setCurrentIndex(m_orderList->index(row, qMax(0, dbgDauerbuchung->currentIndex().column())));
    showSelected();
}

void frmDBBearbeiten::LetztesDatum()
{
    cboLetzte->clear();
    const auto first = parseDate(txtErste->text());
    const auto interval = intervalMonths(txtZahlweise->text());
    if (!first || !interval)
        return; // no interval, nothing to offer
    for (const QDate& last : zelvin::LetztesDatum(*first, *interval))
        cboLetzte->addItem(formatDate(last), last);
    cboLetzte->setCurrentIndex(0);
}

void frmDBBearbeiten::cmdBemerkungAendern_Click()
{
    // On the new line there is no standing order to change yet.
    if (!cmdLetzteAendern->isEnabled() || !orderSelected())
        return;
    lblBemerkung->show();
    txtBemerkung->show();
    cmdBemerkungAendern->setEnabled(false);
    // The change belongs to the standing order selected now.
    dbgDauerbuchung->setEnabled(false);
    txtBemerkung->setFocus();
}

void frmDBBearbeiten::cmdLetzteAendern_Click()
{
    if (!cmdBemerkungAendern->isEnabled() || !orderSelected())
        return;
    lblAenderung->show();
    cboLetzte->show();
    cmdLetzteAendern->setEnabled(false);
    dbgDauerbuchung->setEnabled(false);
    LetztesDatum();
    cboLetzte->setFocus();
}

void frmDBBearbeiten::cmdAbbruch_Click()
{
    lblBemerkung->hide();
    txtBemerkung->hide();
    lblAenderung->hide();
    cboLetzte->hide();
    cmdBemerkungAendern->setEnabled(true);
    cmdLetzteAendern->setEnabled(true);
    dbgDauerbuchung->setEnabled(true);
    showSelected(); // a remark typed but not stored is forgotten
}

void frmDBBearbeiten::cmdSpeichern_Click()
{
    if (!changeUnderWay() || !orderSelected())
        return;
    ErrorReport report(m_context, QStringLiteral("cmdSpeichern_Click (frmDBBearbeiten)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        // Reading the selected order and deciding between shortening and extending are required steps;
        // the write is the last one (its failure is rolled back whole), after which the list is read
        // again and the dialog returns to idle as after success.
        std::optional<StandingOrder> order;
        step.required([&] {
            order = readStandingOrder(m_context.db, txtDBID->text().toLongLong());
            if (!order)
                throw ownError(OwnError::NoCurrentRecord);
        });

        if (!cmdBemerkungAendern->isEnabled()) {
            step.independent([&] { changeStandingOrderRemark(m_context.db, *order, txtBemerkung->text()); });
        } else if (cboLetzte->count() > 0) {
            const QDate newLast = cboLetzte->currentData().toDate();
            LastDateChange change = LastDateChange::Extend;
            step.required([&] { change = lastDateChange(m_context.db, *order, newLast); });
            if (change == LastDateChange::Shorten) {
                // Ask first, then write: no transaction is open while the question is on the screen.
                const Answer answer = m_context.messages.show({{QStringLiteral("Alle Buchungen nach dem von Ihnen eingegebenen Datum"),
                                                                QStringLiteral("werden gelöscht.")},
                                                               MessageIcon::Exclamation,
                                                               MessageButtons::OkCancel});
                if (answer != Answer::Ok) {
                    cmdAbbruch_Click();
                    return;
                }
                step.independent([&] { shortenStandingOrder(m_context.db, *order, newLast); });
            } else {
                Extension extension;
                step.independent([&] { extension = extendStandingOrder(m_context.db, *order, newLast); });
                if (extension.outcome == ExtensionOutcome::FrozenPeriod) {
                    // The chosen date itself may well lie after the freeze date: what is refused is the
                    // first booking the extension would write.
                    m_context.messages.notice(
                        {QStringLiteral("Die erste neue Buchung am %1 fiele in den").arg(formatDate(extension.firstNew)),
                         QStringLiteral("festgeschriebenen Zeitraum vor dem %1.").arg(formatDate(extension.freezeDate)),
                         QStringLiteral("Eine Verlängerung ist daher nicht möglich.")});
                    cboLetzte->setFocus();
                    return;
                }
            }
        }

        step.independent([&] { reread(order->id); });
        cmdAbbruch_Click();
    });
}

void frmDBBearbeiten::cmdNeuAnlegen_Click()
{
    frmDauerbuchung setUp(m_context, this);
    runModal(setUp);
    accept();
}

void frmDBBearbeiten::cmdEnde_Click()
{
    if (changeUnderWay()) {
        const Answer answer = m_context.messages.show(
            {texts::reallyLeave(QStringLiteral("Wollen Sie wirklich keine weiteren Änderungen vornehmen?")),
             MessageIcon::Exclamation, MessageButtons::YesNo});
        if (answer != Answer::Yes)
            return;
    }
    accept();
}

void frmDBBearbeiten::deleteSelected()
{
    const int row = dbgDauerbuchung->currentIndex().row();
    if (row < 0)
        return;
    if (m_orderList->isNewRow(row)) {
        m_orderList->clearNewRow();
        return;
    }
    const qint64 id = m_orderList->orderId(row);
    const Answer answer = m_context.messages.show({{QStringLiteral("Wollen Sie die markierte Dauerbuchung wirklich löschen?"),
                                                    QStringLiteral("Ihre Buchungen bleiben erhalten.")},
                                                   MessageIcon::Question,
                                                   MessageButtons::YesNo});
    if (answer != Answer::Yes)
        return;
    runShowingFailure(m_context, [&] {
        deleteStandingOrder(m_context.db, id);
        reread(m_orderList->orderId(row + 1));
    });
}

bool frmDBBearbeiten::eventFilter(QObject* watched, QEvent* event)
{
    // While a cell is edited its editor gets the keys, not the grid.
    if (watched == dbgDauerbuchung && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteSelected();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmDBBearbeiten::keyPressEvent(QKeyEvent* event)
{
    // The dialog has no cancel button: Escape leaves nothing unasked.
    if (!keepOpenOnEscape(event))
        QDialog::keyPressEvent(event);
}

} // namespace zelvin
