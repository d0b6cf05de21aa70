#include "statementlists.h"

#include "core/dates.h"
#include "core/money.h"

namespace zelvin {

namespace {

QVariant alignment(bool amount)
{
    return amount ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
}

QVariant heading(const QStringList& headings, int section, Qt::Orientation orientation, int role)
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return headings.value(section);
}

} // namespace

// --- Zugeordnet

void MatchedLinesModel::show(const QList<MatchedLine>* lines)
{
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

int MatchedLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_lines ? 0 : int(m_lines->size());
}

int MatchedLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString MatchedLinesModel::stateText(MatchState state)
{
    switch (state) {
    case MatchState::ToTick:
        return QStringLiteral("wird gecheckt");
    case MatchState::AlreadyTicked:
        return QStringLiteral("bereits gecheckt");
    case MatchState::Frozen:
        break;
    }
    return QStringLiteral("festgeschrieben");
}

QVariant MatchedLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_lines || index.row() >= m_lines->size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return alignment(index.column() == Betrag);
    if (role != Qt::DisplayRole)
        return {};
    const MatchedLine& m = m_lines->at(index.row());
    switch (index.column()) {
    case Datum:
        return formatDate(m.line.date());
    case Betrag:
        return formatAmount(m.line.amount);
    case Name:
        return m.line.counterparty;
    case Text:
        return m.line.text;
    case Buchungsdatum:
        return formatDate(m.booking.date);
    case Bemerkung:
        return m.booking.remark;
    case Stand:
        return stateText(m.state);
    }
    return {};
}

QVariant MatchedLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headings{QStringLiteral("Datum"), QStringLiteral("Betrag"), QStringLiteral("Auftraggeber/Empfänger"),
                                      QStringLiteral("Text"), QStringLiteral("Buchungsdatum"), QStringLiteral("Bemerkung"),
                                      QStringLiteral("Stand")};
    return heading(headings, section, orientation, role);
}

// --- Fehlt im Haushaltsbuch

void MissingLinesModel::show(const QList<MissingLine>* lines, const QHash<int, QString>& categoryNames)
{
    beginResetModel();
    m_lines = lines;
    m_names = categoryNames;
    const qsizetype count = lines ? lines->size() : 0;
    m_category = QList<int>(count, -1);
    m_chosen = QList<bool>(count, false);
    for (qsizetype i = 0; i < count; ++i) {
        const MissingLine& line = lines->at(i);
        if (!line.frozen && line.proposedCategory && m_names.contains(*line.proposedCategory)) {
            m_category[i] = *line.proposedCategory;
            m_chosen[i] = true;
        }
    }
    endResetModel();
}

int MissingLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_lines ? 0 : int(m_lines->size());
}

int MissingLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MissingLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_lines || index.row() >= m_lines->size())
        return {};
    const int row = index.row();
    const MissingLine& m = m_lines->at(row);
    if (role == Qt::TextAlignmentRole)
        return alignment(index.column() == Betrag);
    if (role == Qt::CheckStateRole && index.column() == Buchen && !m.frozen)
        return m_chosen[row] ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::AccessibleTextRole && index.column() == Buchen && !m.frozen)
        return m_chosen[row] ? QStringLiteral("wird gebucht") : QStringLiteral("wird nicht gebucht");
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Datum:
        return formatDate(m.line.date());
    case Betrag:
        return formatAmount(m.line.amount);
    case Name:
        return m.line.counterparty;
    case Text:
        return m.line.text;
    case Rubrik:
        return m_names.value(m_category[row]);
    case Stand:
        return m.frozen ? QStringLiteral("festgeschrieben") : QString();
    }
    return {};
}

QVariant MissingLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headings{QStringLiteral("Buchen"), QStringLiteral("Datum"), QStringLiteral("Betrag"),
                                      QStringLiteral("Auftraggeber/Empfänger"), QStringLiteral("Text"), QStringLiteral("Rubrik"),
                                      QStringLiteral("Stand")};
    return heading(headings, section, orientation, role);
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
    return isChosen(index.row()) == wanted;
}

bool MissingLinesModel::isFrozen(int row) const
{
    return m_lines && row >= 0 && row < m_lines->size() && m_lines->at(row).frozen;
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
    m_chosen[row] = category >= 0;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void MissingLinesModel::setChosen(int row, bool chosen)
{
    if (row < 0 || row >= m_chosen.size())
        return;
    m_chosen[row] = chosen && !isFrozen(row) && m_category[row] >= 0;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    if (chosen && !m_chosen[row] && !isFrozen(row))
        emit choiceRefused(row);
}

QHash<int, int> MissingLinesModel::chosenCategories() const
{
    QHash<int, int> chosen;
    for (int row = 0; row < int(m_chosen.size()); ++row) {
        if (m_chosen[row] && !isFrozen(row) && m_category[row] >= 0)
            chosen.insert(row, m_category[row]);
    }
    return chosen;
}

// --- Fehlt im Auszug

void UnmatchedBookingsModel::show(const QList<LedgerBooking>* bookings, const QHash<int, QString>& categoryNames)
{
    beginResetModel();
    m_bookings = bookings;
    m_names = categoryNames;
    endResetModel();
}

int UnmatchedBookingsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_bookings ? 0 : int(m_bookings->size());
}

int UnmatchedBookingsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UnmatchedBookingsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_bookings || index.row() >= m_bookings->size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return alignment(index.column() == Betrag);
    if (role != Qt::DisplayRole)
        return {};
    const LedgerBooking& b = m_bookings->at(index.row());
    switch (index.column()) {
    case Datum:
        return formatDate(b.date);
    case Betrag:
        return formatAmount(b.amount);
    case Rubrik:
        return m_names.value(b.category);
    case Bemerkung:
        return b.remark;
    }
    return {};
}

QVariant UnmatchedBookingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headings{QStringLiteral("Datum"), QStringLiteral("Betrag"), QStringLiteral("Rubrik"),
                                      QStringLiteral("Bemerkung")};
    return heading(headings, section, orientation, role);
}

} // namespace zelvin
