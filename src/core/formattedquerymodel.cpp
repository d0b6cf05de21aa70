#include "formattedquerymodel.h"

#include "database.h"
#include "dates.h"
#include "errors.h"
#include "money.h"

#include <algorithm>

namespace zelvin {

FormattedQueryModel::FormattedQueryModel(QList<ColumnKind> kinds, QObject* parent)
    : QAbstractTableModel(parent), m_kinds(std::move(kinds))
{
}

FormattedQueryModel::~FormattedQueryModel() = default;

void FormattedQueryModel::run(const Database& db, const RecordSource& source)
{
    m_source = source;
    refresh(db);
}

void FormattedQueryModel::refresh(const Database& db)
{
    if (m_source.isEmpty())
        return;
    beginResetModel();
    forget();
    try {
        m_reader = makeResultReader(db, m_source, m_stretchLength);
        m_headings = m_reader->headings();
        // One row more than a read: whether the result goes on past the first rows.
        std::vector<ResultRow> rows = m_reader->after(nullptr, -1, rowsPerRead + 1);
        m_counted = int(rows.size()) <= rowsPerRead; // the first read holds every row
        m_sinceRowsGrew.start();
        if (!m_counted)
            rows.pop_back();
        m_rowCount = int(rows.size());
        startHolding();
        m_held->assign(std::move(rows), 0, false);
    } catch (const Error&) {
        forget();
        endResetModel();
        throw;
    }
    endResetModel();
}

void FormattedQueryModel::startHolding()
{
    m_held = std::make_unique<HeldRows>(*m_reader);
    // What a read found out is acted on once the view's call (data(), while it paints) has returned,
    // and only for the run that read it.
    const quint64 generation = m_generation;
    connect(
        m_held.get(), &HeldRows::rowsFound, this,
        [this, generation](int rows) {
            if (m_generation == generation && m_counted)
                setRowCount(rows);
        },
        Qt::QueuedConnection);
    connect(
        m_held.get(), &HeldRows::endRegionWanted, this,
        [this, generation] {
            if (m_generation != generation || !m_held)
                return;
            m_held->grown();
            if (m_held->end().active && !m_held->end().reachesFront)
                moveEndRegion(heldRowsLimit);
        },
        Qt::QueuedConnection);
    connect(
        m_held.get(), &HeldRows::readFailed, this,
        [this, generation] {
            if (m_generation == generation && m_held && m_held->failure())
                emit fetchFailed(*m_held->failure());
        },
        Qt::QueuedConnection);
}

void FormattedQueryModel::clear()
{
    beginResetModel();
    forget();
    endResetModel();
}

void FormattedQueryModel::forget()
{
    ++m_generation;
    m_held.reset();
    m_reader.reset();
    m_headings.clear();
    m_rowCount = 0;
    m_counted = true;
}

bool FormattedQueryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_counted;
}

void FormattedQueryModel::fetchMore(const QModelIndex& parent)
{
    // A view asks as soon as it is laid out, before it has painted; whoever shows the model counts
    // once the first rows are on the screen.
    if (canFetchMore(parent))
        emit countWanted();
}

void FormattedQueryModel::countAll()
{
    while (!countSome(QDeadlineTimer(QDeadlineTimer::Forever))) {
    }
}

void FormattedQueryModel::countThrough(int row)
{
    if (showsEndBeforeCount()) {
        countAll(); // the end region moves to its place only with the whole count
        return;
    }
    while (!m_counted && m_reader && m_reader->counted() <= row) {
        if (countSome(QDeadlineTimer(0)))
            return;
    }
    if (!m_counted && m_reader && m_reader->counted() > m_rowCount)
        setRowCount(m_reader->counted());
}

bool FormattedQueryModel::countSome(const QDeadlineTimer& budget)
{
    if (!m_reader || m_counted)
        return true;
    try {
        if (m_reader->countStep(budget)) {
            finishCount(m_reader->count());
            return true;
        }
        // The rows counted can be reached: the view is told of them when they have doubled or after
        // a while (a view does work for every row it is told of, so not after every step). The end
        // region, when shown, waits for the whole count.
        const int counted = m_reader->counted();
        if (!showsEndBeforeCount() && counted > m_rowCount
            && (counted >= 2 * m_rowCount || m_sinceRowsGrew.hasExpired(rowsGrowAfterMilliseconds))) {
            setRowCount(counted);
            m_sinceRowsGrew.start();
        }
        return false;
    } catch (const Error& error) {
        m_counted = true;
        m_held->end() = {};
        emit fetchFailed(error); // the grid keeps the rows it has
    }
    return true;
}

void FormattedQueryModel::finishCount(int total)
{
    m_counted = true;
    if (showsEndBeforeCount()) {
        moveEndRegion(total - m_rowCount);
        m_held->end() = {};
    } else {
        setRowCount(total);
    }
}

void FormattedQueryModel::showEnd()
{
    if (!m_reader || m_counted || showsEndBeforeCount() || m_rowCount == 0 || !m_held->hold(m_rowCount - 1, {m_rowCount, m_counted}))
        return;
    EndRegion& end = m_held->end();
    try {
        const EndRegion region{true, m_rowCount, m_held->at(m_rowCount - 1), false};
        std::vector<ResultRow> last = m_reader->before(nullptr, m_rowCount, rowsPerRead);
        end = region;
        if (!m_held->keepAfterFrontier(last)) {
            // The rest of the result is among these rows: it is counted.
            end = {};
            m_counted = true;
            setRowCount(m_rowCount + int(last.size()));
            return;
        }
        std::reverse(last.begin(), last.end());
        const int room = heldRowsLimit; // for scrolling up from the last row; grows on demand
        beginInsertRows({}, region.seam, region.seam + room - 1);
        m_rowCount += room;
        const int first = m_rowCount - int(last.size());
        m_held->assign(std::move(last), first, true);
        endInsertRows();
    } catch (const Error& error) {
        end = {};
        m_held->fail(error);
    }
}

void FormattedQueryModel::moveEndRegion(int delta)
{
    const int seam = m_held->end().seam;
    if (delta > 0) {
        beginInsertRows({}, seam, seam + delta - 1);
        m_rowCount += delta;
        m_held->moveWithEndRegion(delta);
        endInsertRows();
    } else if (delta < 0) {
        // Room of the end region that no row fills: it stood right after the seam.
        beginRemoveRows({}, seam, seam - delta - 1);
        m_rowCount += delta;
        m_held->moveWithEndRegion(delta);
        endRemoveRows();
    }
}

void FormattedQueryModel::setRowCount(int rows)
{
    if (rows > m_rowCount) {
        beginInsertRows({}, m_rowCount, rows - 1);
        m_rowCount = rows;
        endInsertRows();
    } else if (rows < m_rowCount) {
        beginRemoveRows({}, rows, m_rowCount - 1);
        m_rowCount = rows;
        m_held->dropFrom(rows);
        endRemoveRows();
    }
}

int FormattedQueryModel::rowCount(const QModelIndex& parent) const
{
    // The counted rows, not those held; a table's cells have no children.
    return parent.isValid() ? 0 : m_rowCount;
}

int FormattedQueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant FormattedQueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_headings.size())
        return {};
    const ColumnKind kind = index.column() < m_kinds.size() ? m_kinds[index.column()] : ColumnKind::Text;
    if (role == Qt::TextAlignmentRole)
        return kind == ColumnKind::Amount ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Reading a row changes what is held, not what the model shows.
    if (!m_held || !m_held->hold(index.row(), {m_rowCount, m_counted}))
        return {};

    const QVariant value = m_held->at(index.row()).values.value(index.column());
    if (role == Qt::EditRole || value.isNull())
        return value;
    switch (kind) {
    case ColumnKind::Date:
        return formatStoredDate(value.toString());
    case ColumnKind::Amount:
        return formatAmount(value.toLongLong());
    case ColumnKind::Text:
        break;
    }
    return value;
}

QVariant FormattedQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_headings.size())
        return m_headings[section];
    // Row headings come from the base class, which numbers them from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace zelvin
