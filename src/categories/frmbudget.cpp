/*
 * Shows one year's planned amounts as a table in a dialog, lets the user edit them and stores
 * them. The constructor builds the controls, then load fills the year list and calls showYear,
 * which reads the rows into m_rows and writes the table from them. Edits live as text in the cells
 * until cmdSpeichern_Click has readTable parse them and hands the result to storeBudget. Row r of
 * the table belongs to m_rows[r], so the order of both must stay the same. m_filling marks the
 * times when code writes cells, so that cellChanged reacts to the user's edits alone.
 */
#include "frmbudget.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/dates.h"
#include "core/errorreport.h"
#include "core/texts.h"
#include "core/widgets/dialogs.h"
#include "core/keyfilters.h"
#include "core/widgets/helptopics.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QValidator>
#include <QVBoxLayout>

namespace zelvin {

namespace {

// The amount cells are edited in a field that takes what the booking dialog's amount takes (its key
// filter, for typed and pasted text alike). Not makeAmountField: its selecting the whole text when
// the field gets the focus would select the first key typed into a cell, and the second would
// replace it.
class PlannedAmountValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // There is no Intermediate state: text made up of accepted characters, the empty text
    // included, can be committed. Whether it is an amount is decided later by parsePlannedAmount.
    State validate(QString& input, int&) const override
    {
        // One refused character makes the whole input Invalid, and QLineEdit then drops the
        // change, so a paste containing such a character has no effect at all.
        for (const QChar c : std::as_const(input)) {
            if (amountKeyFilter(c.unicode()) == 0)
                return Invalid;
        }
        return Acceptable;
    }
};

class PlannedAmountDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The view calls this for each edit and disposes of the editor afterwards. Text is moved
    // between cell and field by the base class, which is why nothing else is overridden.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* field = new QLineEdit(parent);
        field->setObjectName(QStringLiteral("txtBetrag"));
        field->setValidator(new PlannedAmountValidator(field));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return field;
    }
};

// The year list depends on this twice: in 2024 it would run from 2019 to 2029, and the entry at
// index 5 would be 2024.
constexpr int budgetYearsOffered = 5; // before and after the current year

} // namespace

frmBudget::frmBudget(Context& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_context(context)
{
    setObjectName(QStringLiteral("frmBudget"));
    setWindowTitle(QStringLiteral("Budget"));
    setHelpTopic(this, HelpTopic::Budget);
    setSizeGripEnabled(true);

    lblJahr = named(new QLabel(QStringLiteral("&Jahr:"), this), QStringLiteral("lblJahr"));
    cboJahr = named(new QComboBox(this), QStringLiteral("cboJahr"));
    lblJahr->setBuddy(cboJahr);
    cboJahr->setAccessibleName(QStringLiteral("Jahr"));
    grdBudget = named(new QTableWidget(this), QStringLiteral("grdBudget"));
    grdBudget->setAccessibleName(QStringLiteral("Geplante Beträge"));
    // Fifteen columns: the name, "Jeder Monat", twelve months and the total. The headings below
    // must add up to the same number.
    grdBudget->setColumnCount(yearColumn + 1);
    QStringList headings{QStringLiteral("Rubrik"), QStringLiteral("Jeder Monat")};
    for (int month = 1; month <= 12; ++month)
        headings << germanShortMonthName(month);
    headings << QStringLiteral("Jahr");
    grdBudget->setHorizontalHeaderLabels(headings);
    grdBudget->verticalHeader()->hide();
    grdBudget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // This exception for the name column has to follow the general Stretch mode, which would
    // otherwise overwrite it.
    grdBudget->horizontalHeader()->setSectionResizeMode(nameColumn, QHeaderView::ResizeToContents);
    // A view does not take ownership of its delegate; the table as parent is what frees it.
    grdBudget->setItemDelegate(new PlannedAmountDelegate(grdBudget));
    grdBudget->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab goes on to the next control; the arrow keys move between the cells, typing edits one.
    grdBudget->setTabKeyNavigation(false);
    grdBudget->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                               | QAbstractItemView::EditKeyPressed);
    cmdVorjahr = named(new QPushButton(QStringLiteral("Aus dem &Vorjahr übernehmen"), this), QStringLiteral("cmdVorjahr"));
    cmdSpeichern = named(new QPushButton(QStringLiteral("&Speichern"), this), QStringLiteral("cmdSpeichern"));
    cmdEnde = named(new QPushButton(QStringLiteral("&Ende"), this), QStringLiteral("cmdEnde"));
    // Buttons in a dialog are auto-default unless told otherwise, and would take over the default
    // role from cmdSpeichern when they get the focus.
    cmdVorjahr->setAutoDefault(false);
    cmdEnde->setAutoDefault(false);
    cmdSpeichern->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(lblJahr);
    top->addWidget(cboJahr);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdVorjahr);
    buttons->addStretch();
    buttons->addWidget(cmdSpeichern);
    buttons->addWidget(cmdEnde);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdBudget, 1);
    layout->addLayout(buttons);
    setTabChain({cboJahr, grdBudget, cmdVorjahr, cmdSpeichern, cmdEnde});

    // Connected before load fills the table, so the first filling already relies on m_filling.
    connect(grdBudget, &QTableWidget::cellChanged, this, &frmBudget::cellChanged);
    connect(cmdSpeichern, &QPushButton::clicked, this, &frmBudget::cmdSpeichern_Click);
    connect(cmdVorjahr, &QPushButton::clicked, this, &frmBudget::cmdVorjahr_Click);
    connect(cmdEnde, &QPushButton::clicked, this, &QDialog::accept);
    resize(1100, 560);
    load();
    cboJahr->setFocus();
}

void frmBudget::load()
{
    ErrorReport report(m_context, QStringLiteral("Form_Load (frmBudget)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        step.independent([this] { centreOnScreen(this); });
        const int year = m_context.clock.today().year();
        for (int y = year - budgetYearsOffered; y <= year + budgetYearsOffered; ++y)
            cboJahr->addItem(QString::number(y), y);
        // The list starts budgetYearsOffered years back, so that offset is also the index of the
        // current year.
        cboJahr->setCurrentIndex(budgetYearsOffered);
        step.required([&] { showYear(year); });
        // Connected after the list is filled: adding the first entry and setting the index both
        // change the current index, and would read years nobody chose.
        connect(cboJahr, &QComboBox::currentIndexChanged, this, [this] {
            ErrorReport change(m_context, QStringLiteral("cboJahr_Click (frmBudget)"), [this] { done(Rejected); });
            change.run([&](HandlerSteps& s) { s.required([&] { showYear(cboJahr->currentData().toInt()); }); });
        });
    });
}

// Replaces the table by what the database holds for the year. Figures typed but not stored are
// gone afterwards, so callers that want to keep them must store first.
void frmBudget::showYear(int year)
{
    // Reading comes before any change: if it throws, m_rows, m_year and the table still belong to
    // the earlier year.
    m_rows = budgetOfYear(m_context.db, year, m_context.clock.now());
    m_year = year;
    // Each setItem below emits cellChanged, whose handler would look up cells of the row that do
    // not exist yet.
    m_filling = true;
    grdBudget->clearContents();
    grdBudget->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const BudgetRow& row = m_rows[r];
        auto* name = new QTableWidgetItem(row.shown());
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grdBudget->setItem(r, nameColumn, name);
        const auto amountItem = [](const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return item;
        };
        // If the months differ the cell stays empty; otherwise January's amount speaks for all
        // twelve.
        grdBudget->setItem(r, everyMonthColumn, amountItem(row.varies() ? QString() : plannedAmountText(row.months[0])));
        for (int m = 0; m < 12; ++m)
            grdBudget->setItem(r, firstMonthColumn + m, amountItem(plannedAmountText(row.months[size_t(m)])));
        auto* total = amountItem(QString());
        // Without ItemIsEditable, the total, like the name, can be selected but not typed over.
        total->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grdBudget->setItem(r, yearColumn, total);
        showTotals(r);
    }
    m_filling = false;
    if (!m_rows.isEmpty())
        grdBudget->setCurrentCell(0, everyMonthColumn);
}

// Keeps "Jeder Monat", the twelve months and the total of a row in step after an edit.
void frmBudget::cellChanged(int row, int column)
{
    if (m_filling)
        return;
    // The setText calls below emit cellChanged again. Without the flag, the first month written
    // from "Jeder Monat" would be taken for a month of its own and blank the figure just typed.
    m_filling = true;
    if (column == everyMonthColumn) {
        // One figure for every month of the year.
        const QString text = grdBudget->item(row, column)->text();
        // The text is copied as typed, without parsing: an emptied cell empties all twelve months,
        // and an unreadable one makes the total "?".
        for (int m = 0; m < 12; ++m)
            grdBudget->item(row, firstMonthColumn + m)->setText(text);
    } else if (column >= firstMonthColumn && column < firstMonthColumn + 12) {
        // A month of its own: "Jeder Monat" shows a figure only while all twelve are alike.
        QString first = grdBudget->item(row, firstMonthColumn)->text();
        // Texts are compared, not amounts, so "10" beside "10,0" counts as different.
        bool alike = true;
        for (int m = 1; m < 12; ++m)
            alike = alike && grdBudget->item(row, firstMonthColumn + m)->text() == first;
        grdBudget->item(row, everyMonthColumn)->setText(alike ? first : QString());
    }
    showTotals(row);
    m_filling = false;
}

// Adds up the texts in the cells rather than m_rows, so the total follows unsaved edits. One month
// that cannot be parsed turns the whole total into "?" instead of a partial sum.
void frmBudget::showTotals(int row)
{
    Cents total = 0;
    bool known = true;
    for (int m = 0; m < 12; ++m) {
        const QTableWidgetItem* item = grdBudget->item(row, firstMonthColumn + m);
        const std::optional<Cents> amount = parsePlannedAmount(item ? item->text() : QString());
        if (!amount)
            known = false;
        else
            total = addAmounts(total, *amount);
    }
    // Both callers come here with the flag already set. Putting back the old value, rather than
    // false, keeps their own protection in force.
    const bool filling = m_filling;
    m_filling = true;
    grdBudget->item(row, yearColumn)->setText(known ? formatAmount(total) : QStringLiteral("?"));
    m_filling = filling;
}

std::optional<QList<BudgetRow>> frmBudget::readTable()
{
    // Works on a copy: the months are replaced, the rest of each row is kept, and m_rows stays
    // unchanged if a cell is refused.
    QList<BudgetRow> rows = m_rows;
    for (int r = 0; r < rows.size(); ++r) {
        for (int m = 0; m < 12; ++m) {
            const std::optional<Cents> amount = parsePlannedAmount(grdBudget->item(r, firstMonthColumn + m)->text());
            // The first wrong cell ends the reading, so one message appears and the cell to
            // correct is the current one.
            if (!amount) {
                m_context.messages.notice(texts::wrongAmount());
                grdBudget->setCurrentCell(r, firstMonthColumn + m);
                grdBudget->setFocus();
                return std::nullopt;
            }
            rows[r].months[size_t(m)] = *amount;
        }
    }
    return rows;
}

void frmBudget::cmdSpeichern_Click()
{
    ErrorReport report(m_context, QStringLiteral("cmdSpeichern_Click (frmBudget)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        // A cell still being edited counts as typed.
        grdBudget->setCurrentCell(grdBudget->currentRow(), grdBudget->currentColumn());
        std::optional<QList<BudgetRow>> rows;
        step.required([&] { rows = readTable(); });
        if (!rows)
            return;
        // Set after storeBudget has returned, so it stays false if storing throws, and the table
        // then keeps what was typed.
        bool stored = false;
        step.required([&] {
            storeBudget(m_context.db, m_year, *rows);
            stored = true;
        });
        if (!stored)
            return;
        // Reads the year back, so the table shows what was stored.
        step.independent([&] { showYear(m_year); });
        m_context.messages.notice(QStringLiteral("Das Budget für %1 wurde gespeichert.").arg(m_year));
    });
}

// Unlike edits in the table, this changes the database at once, without cmdSpeichern; the table is
// then read anew. For 2025 it copies the budget of 2024.
void frmBudget::cmdVorjahr_Click()
{
    ErrorReport report(m_context, QStringLiteral("cmdVorjahr_Click (frmBudget)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        const Answer answer = m_context.messages.show(
            {{QStringLiteral("Das Budget des Jahres %1 tritt an die Stelle dessen, was für %2 geplant ist.").arg(m_year - 1).arg(m_year),
              QStringLiteral("Möchten Sie es übernehmen?")},
             MessageIcon::Question, MessageButtons::YesNo});
        if (answer != Answer::Yes)
            return;
        int copied = 0;
        step.required([&] { copied = copyBudgetFromPreviousYear(m_context.db, m_year); });
        // With nothing copied the table is not read again, so figures typed into it remain.
        if (copied == 0) {
            m_context.messages.notice(QStringLiteral("Für %1 ist nichts geplant: Das Budget für %2 bleibt, wie es ist.")
                                          .arg(m_year - 1)
                                          .arg(m_year));
            return;
        }
        step.independent([&] { showYear(m_year); });
    });
}

} // namespace zelvin
