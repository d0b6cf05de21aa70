/*
 * Puts one extra line for typing under the rows of another model and turns edits into database
 * writes. Stored rows keep the source's row and column numbers, so reads go straight through and
 * the source's change signals are passed on with the same numbers. Edits do not touch the source:
 * setData() checks and writes through the functions of orderlist.h and then emits stored(), and
 * the old values stay on view until the receiver reads the list again.
 */
#include "orderlistmodel.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/formattedquerymodel.h"

namespace zelvin {

OrderListModel::OrderListModel(Context& context, FormattedQueryModel* source, QObject* parent)
    : QAbstractTableModel(parent), m_context(context), m_source(source)
{
    // A begin call must run before the source changes and its end call after, so the "about to"
    // signals are relayed as well as the finished ones.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    // With 4 source rows the new line is row 4; rows inserted as 4 to 5 go in before it and it
    // becomes row 6.
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    // The source's indexes belong to the source, so matching ones of this model are made for the
    // views.
    connect(source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        emit dataChanged(index(from.row(), from.column()), index(to.row(), to.column()));
    });
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { emit layoutAboutToBeChanged(); });
    connect(source, &QAbstractItemModel::layoutChanged, this, [this] { emit layoutChanged(); });
    connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
}

int OrderListModel::sourceRows() const
{
    return m_source->rowCount();
}

int OrderListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : sourceRows() + 1;
}

int OrderListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : orderColumnCount;
}

bool OrderListModel::isNewRow(int row) const
{
    // The new line has no fixed number: it follows the rows the source has loaded so far.
    return row == sourceRows();
}

qint64 OrderListModel::orderId(int row) const
{
    if (row < 0 || row >= sourceRows())
        return 0;
    // The source is asked directly, because data() here would answer EditRole with the display
    // text.
    return m_source->data(m_source->index(row, int(OrderColumn::ID2)), Qt::EditRole).toLongLong();
}

void OrderListModel::clearNewRow()
{
    m_newRow = {};
    const int row = sourceRows();
    emit dataChanged(index(row, 0), index(row, orderColumnCount - 1));
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (isNewRow(index.row())) {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_newRow[size_t(index.column())];
        return {};
    }
    // The editor starts with the text the cell shows ("01.01.1997", "-50,00").
    const QModelIndex cell = m_source->index(index.row(), index.column());
    return m_source->data(cell, role == Qt::EditRole ? Qt::DisplayRole : role);
}

QVariant OrderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return m_source->headerData(section, orientation, role);
    // Record selectors: the new line is marked with a star.
    if (role == Qt::DisplayRole)
        return isNewRow(section) ? QStringLiteral("*") : QString();
    return {};
}

Qt::ItemFlags OrderListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const auto column = OrderColumn(index.column());
    // Account and category can be typed only in the new line, as no bookings hang on it yet.
    const bool editable = isNewRow(index.row()) ? column != OrderColumn::ID1 && column != OrderColumn::ID2
                                                : isOwnCell(column);
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool OrderListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const auto column = OrderColumn(index.column());
    QString text = value.toString();
    // A remark keeps its outer spaces; in the other cells " 50,00 " counts as "50,00".
    if (column != OrderColumn::Bemerkung)
        text = text.trimmed();
    // Leaving a cell as it was is no edit: nothing is checked or written and stored() is not
    // emitted.
    if (data(index, Qt::EditRole).toString() == text)
        return true; // unchanged
    try {
        const QDateTime now = m_context.clock.now();
        if (isNewRow(index.row())) {
            // Empty text skips the check so that a cell of the new line can be cleared; if the
            // order needs that cell, isCompleteNewRow() holds the row back.
            if (!text.isEmpty()) {
                if (auto refusal = cellRefusal(m_context.db, column, text, now)) {
                    emit refused(*refusal);
                    return false;
                }
            }
            m_newRow[size_t(column)] = text;
            emit dataChanged(index, index);
            if (isCompleteNewRow(m_context.db, m_newRow, now)) {
                // If this throws, m_newRow keeps the typed texts. It is emptied before stored() so
                // that the list, when read again, ends in a blank new line.
                const qint64 id = appendStandingOrder(m_context.db, m_newRow, now);
                m_newRow = {};
                emit stored(id);
            }
            return true;
        }
        const qint64 id = orderId(index.row());
        if (auto refusal = storeStandingOrderCell(m_context.db, id, column, text, now)) {
            emit refused(*refusal);
            return false;
        }
        emit stored(id);
        return true;
    } catch (const Error& error) {
        emit failed(error);
    }
    return false;
}

bool OrderListModel::canFetchMore(const QModelIndex& parent) const
{
    // Rows fetched later arrive through the relayed insert signals and push the new line down.
    return !parent.isValid() && m_source->canFetchMore();
}

void OrderListModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        m_source->fetchMore();
}

} // namespace zelvin
