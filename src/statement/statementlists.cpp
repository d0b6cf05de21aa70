/*
 * Fills the tables of the statement dialog from lists that stay with their owner: a model keeps
 * only the pointer given to show(), so the list must live and stay unchanged until the next
 * show(). The models for matched lines and unmatched bookings only format cells. The one for
 * missing lines also keeps the user's choice, in m_category, m_chosen and m_proposal, which run
 * parallel to the rows. Its setters hold the rule that a chosen line has a category and is not
 * frozen, and chosenCategories() hands the result on.
 */
#include "statementlists.h"

#include "core/dates.h"
#include "core/money.h"

#include <QFont>

namespace zelvin {

namespace {

// The four cells of a statement line, each list shows them side by side: date, amount, counterparty, text.
QString lineCell(const StatementLine& line, int cell)
{
    // Callers pass their column minus Datum, so both Column enums must keep Datum, Betrag, Name,
    // Text adjacent and in this order. In MissingLinesModel Datum is 1, so Name (3) gives cell 2,
    // the counterparty.
    switch (cell) {
    case 0:
        return formatDate(line.date());
    case 1:
        return formatAmount(line.amount);
    case 2:
        return line.counterparty;
    default:
        break;
    }
    // A text of thousands of characters is shown cut: the list stays quick to draw.
    constexpr int shownCharacters = 300;
    return line.text.size() > shownCharacters ? line.text.left(shownCharacters) + QStringLiteral(" …") : line.text;
}

} // namespace

// --- Zugeordnet

MatchedLinesModel::MatchedLinesModel()
    : RowListModel({QStringLiteral("Datum"), QStringLiteral("Betrag"), QStringLiteral("Auftraggeber/Empfänger"), QStringLiteral("Text"),
                    QStringLiteral("Buchungsdatum"), QStringLiteral("Bemerkung"), QStringLiteral("Stand")},
                   Betrag)
{
}

void MatchedLinesModel::show(const QList<MatchedLine>* lines)
{
    // The reset makes views drop the indexes of the old list; a null pointer gives an empty table.
    beginResetModel();
    m_rows = lines;
    endResetModel();
}

QString MatchedLinesModel::text(const MatchedLine& m, const QModelIndex& index) const
{
    switch (index.column()) {
    case Datum:
    case Betrag:
    case Name:
    case Text:
        return lineCell(m.line, index.column() - Datum);
    case Buchungsdatum:
        return formatDate(m.booking.date);
    case Bemerkung:
        return m.booking.remark;
    case Stand:
        return m.outsidePeriod ? matchStateText(m.state) + QStringLiteral(", ") + outsidePeriodText() : matchStateText(m.state);
    }
    return {};
}

// --- Fehlt im Haushaltsbuch

MissingLinesModel::MissingLinesModel()
    : RowListModel({QStringLiteral("Buchen"), QStringLiteral("Datum"), QStringLiteral("Betrag"), QStringLiteral("Auftraggeber/Empfänger"),
                    QStringLiteral("Text"), QStringLiteral("Rubrik"), QStringLiteral("Stand")},
                   Betrag)
{
}

void MissingLinesModel::show(const QList<MissingLine>* lines, const QHash<int, QString>& categoryNames)
{
    beginResetModel();
    m_rows = lines;
    m_names = categoryNames;
    const qsizetype count = lines ? lines->size() : 0;
    // -1 stands for no category. All three lists are made anew, so earlier choices of the user are
    // lost with each show().
    m_category = QList<int>(count, -1);
    m_chosen = QList<bool>(count, false);
    m_proposal = QList<bool>(count, false);
    for (qsizetype i = 0; i < count; ++i) {
        const MissingLine& line = lines->at(i);
        // A proposal outside the selectable categories is dropped: the line then starts empty and
        // unchosen.
        if (!line.frozen && line.proposedCategory && m_names.contains(*line.proposedCategory)) {
            m_category[i] = *line.proposedCategory;
            m_chosen[i] = true;
            m_proposal[i] = true;
        }
    }
    endResetModel();
}

QVariant MissingLinesModel::more(const MissingLine& m, const QModelIndex& index, int role) const
{
    if (index.column() == Rubrik && role == Qt::FontRole && isProposal(index.row())) {
        QFont proposed;
        proposed.setItalic(true);
        return proposed;
    }
    if ((index.column() == Rubrik || index.column() == Stand) && role == Qt::ToolTipRole && isProposal(index.row()))
        return proposalDetail(m.proposedBy, m.proposingRule);
    // Without a check state a view draws no box, which is how a frozen line goes without one.
    if (index.column() != Buchen || m.frozen)
        return {};
    if (role == Qt::CheckStateRole)
        return m_chosen[index.row()] ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::AccessibleTextRole)
        return m_chosen[index.row()] ? QStringLiteral("wird gebucht") : QStringLiteral("wird nicht gebucht");
    return {};
}

QString MissingLinesModel::text(const MissingLine& m, const QModelIndex& index) const
{
    switch (index.column()) {
    case Datum:
    case Betrag:
    case Name:
    case Text:
        return lineCell(m.line, index.column() - Datum);
    case Rubrik:
        return m_names.value(m_category[index.row()]);
    case Stand:
        // Frozen goes before outside the period, and that before the proposal; a proposal outside
        // the period therefore shows only in the italics and the tool tip.
        if (m.frozen)
            return matchStateText(MatchState::Frozen);
        if (m.outsidePeriod)
            return outsidePeriodText();
        return isProposal(index.row()) ? proposalText(m.proposedBy) : QString();
    }
    return {};
}

void MissingLinesModel::propose(int row, int category)
{
    // Other rows and unknown categories are ignored silently. A category the user set is
    // overwritten, so the caller must pick the rows.
    if (row < 0 || row >= m_category.size() || isFrozen(row) || !m_names.contains(category))
        return;
    m_category[row] = category;
    m_chosen[row] = true;
    m_proposal[row] = true;
    // The whole row, because check box, category and state change together.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool MissingLinesModel::isProposal(int row) const
{
    return m_proposal.value(row, false);
}

Qt::ItemFlags MissingLinesModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == Buchen && !isFrozen(index.row()))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool MissingLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != Buchen)
        return false;
    const bool wanted = value.toInt() == Qt::Checked;
    setChosen(index.row(), wanted);
    // Asked again rather than assumed: setChosen() may have refused. A slot that sets a category
    // directly on choiceRefused makes this true after all.
    return isChosen(index.row()) == wanted;
}

bool MissingLinesModel::isFrozen(int row) const
{
    return m_rows && row >= 0 && row < m_rows->size() && m_rows->at(row).frozen;
}

int MissingLinesModel::category(int row) const
{
    return m_category.value(row, -1);
}

bool MissingLinesModel::isChosen(int row) const
{
    return m_chosen.value(row, false);
}

void MissingLinesModel::setCategory(int row, int category)
{
    if (row < 0 || row >= m_category.size() || isFrozen(row))
        return;
    m_category[row] = category;
    // A negative category takes the choice back, so no chosen line is left without one.
    m_chosen[row] = category >= 0;
    m_proposal[row] = false;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void MissingLinesModel::setChosen(int row, bool chosen)
{
    if (row < 0 || row >= m_chosen.size())
        return;
    m_chosen[row] = chosen && !isFrozen(row) && m_category[row] >= 0;
    // Sent even when nothing changed, so that a view redraws the box from the model after a
    // refusal.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    // Only a missing category is reported; a frozen line is refused without a signal.
    if (chosen && !m_chosen[row] && !isFrozen(row))
        emit choiceRefused(row);
}

QHash<int, int> MissingLinesModel::chosenCategories() const
{
    // The keys are row numbers, the same indexes takeoverOf() uses to look up missingInLedger.
    QHash<int, int> chosen;
    for (int row = 0; row < int(m_chosen.size()); ++row) {
        if (m_chosen[row] && !isFrozen(row) && m_category[row] >= 0)
            chosen.insert(row, m_category[row]);
    }
    return chosen;
}

// --- Fehlt im Auszug

UnmatchedBookingsModel::UnmatchedBookingsModel()
    : RowListModel({QStringLiteral("Datum"), QStringLiteral("Betrag"), QStringLiteral("Rubrik"), QStringLiteral("Bemerkung")}, Betrag)
{
}

void UnmatchedBookingsModel::show(const QList<LedgerBooking>* bookings, const QHash<int, QString>& categoryNames)
{
    beginResetModel();
    m_rows = bookings;
    m_names = categoryNames;
    endResetModel();
}

QString UnmatchedBookingsModel::text(const LedgerBooking& b, const QModelIndex& index) const
{
    switch (index.column()) {
    case Datum:
        return formatDate(b.date);
    case Betrag:
        return formatAmount(b.amount);
    case Rubrik:
        // An ID without a name gives an empty cell.
        return m_names.value(b.category);
    case Bemerkung:
        return b.remark;
    }
    return {};
}

} // namespace zelvin
