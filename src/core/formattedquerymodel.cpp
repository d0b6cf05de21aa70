#include "formattedquerymodel.h"

#include "database.h"
#include "dates.h"
#include "errors.h"
#include "money.h"

#include <algorithm>
#include <limits>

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
        m_rows.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        m_rowCount = int(m_rows.size());
    } catch (const Error&) {
        forget();
        endResetModel();
        throw;
    }
    endResetModel();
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
    m_reader.reset();
    m_headings.clear();
    m_rows.clear();
    m_first = 0;
    m_rowCount = 0;
    m_counted = true;
    m_end = {};
    m_heldAtEnd = false;
    m_growPending = false;
    m_failed = false;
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
    if (m_end.active) {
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
        if (!m_end.active && counted > m_rowCount && (counted >= 2 * m_rowCount || m_sinceRowsGrew.hasExpired(rowsGrowAfterMilliseconds))) {
            setRowCount(counted);
            m_sinceRowsGrew.start();
        }
        return false;
    } catch (const Error& error) {
        m_counted = true;
        m_end = {};
        emit fetchFailed(error); // the grid keeps the rows it has
    }
    return true;
}

void FormattedQueryModel::finishCount(int total)
{
    m_counted = true;
    if (m_end.active) {
        moveEndRegion(total - m_rowCount);
        m_end = {};
    } else {
        setRowCount(total);
    }
}

void FormattedQueryModel::showEnd()
{
    if (!m_reader || m_counted || m_end.active || m_rowCount == 0 || !hold(m_rowCount - 1))
        return;
    try {
        EndRegion end{true, m_rowCount, m_rows[size_t(m_rowCount - 1 - m_first)], false};
        std::vector<ResultRow> last = m_reader->before(nullptr, m_rowCount, rowsPerRead);
        m_end = end;
        if (!keepAfterFrontier(last)) {
            // The rest of the result is among these rows: it is counted.
            m_end = {};
            m_counted = true;
            setRowCount(m_rowCount + int(last.size()));
            return;
        }
        std::reverse(last.begin(), last.end());
        const int room = heldRowsLimit; // for scrolling up from the last row; grows on demand
        beginInsertRows({}, end.seam, end.seam + room - 1);
        m_rowCount += room;
        m_rows.assign(std::make_move_iterator(last.begin()), std::make_move_iterator(last.end()));
        m_first = m_rowCount - int(m_rows.size());
        m_heldAtEnd = true;
        endInsertRows();
    } catch (const Error& error) {
        m_end = {};
        failLater(error);
    }
}

bool FormattedQueryModel::keepAfterFrontier(std::vector<ResultRow>& rows) const
{
    const auto before = std::find_if(rows.begin(), rows.end(), [this](const ResultRow& row) {
        return !comesBefore(m_end.frontier, row);
    });
    const bool all = before == rows.end();
    if (!all) {
        // Read from the end backwards: the rows from here on come before the seam.
        rows.erase(before, rows.end());
        m_end.reachesFront = true;
    }
    return all;
}

void FormattedQueryModel::moveEndRegion(int delta)
{
    const int seam = m_end.seam;
    if (delta > 0) {
        beginInsertRows({}, seam, seam + delta - 1);
        m_rowCount += delta;
        if (m_heldAtEnd)
            m_first += delta;
        endInsertRows();
    } else if (delta < 0) {
        // Room of the end region that no row fills: it stood right after the seam.
        beginRemoveRows({}, seam, seam - delta - 1);
        m_rowCount += delta;
        if (m_heldAtEnd) {
            while (!m_rows.empty() && m_first < seam - delta) {
                m_rows.pop_front();
                ++m_first;
            }
            m_first += delta;
            if (m_rows.empty()) {
                m_first = 0;
                m_heldAtEnd = false;
            }
        }
        endRemoveRows();
    }
}

void FormattedQueryModel::growEndRegionLater() const
{
    if (m_growPending || m_end.reachesFront)
        return;
    m_growPending = true;
    auto* self = const_cast<FormattedQueryModel*>(this);
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        self,
        [self, generation] {
            if (self->m_generation != generation)
                return;
            self->m_growPending = false;
            if (self->m_end.active && !self->m_end.reachesFront)
                self->moveEndRegion(heldRowsLimit);
        },
        Qt::QueuedConnection);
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
        while (!m_rows.empty() && m_first + int(m_rows.size()) > rows)
            m_rows.pop_back();
        if (m_rows.empty())
            m_first = 0;
        endRemoveRows();
    }
}

void FormattedQueryModel::correctCountLater(int rows) const
{
    auto* self = const_cast<FormattedQueryModel*>(this);
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        self,
        [self, generation, rows] {
            if (self->m_generation == generation && self->m_counted)
                self->setRowCount(rows);
        },
        Qt::QueuedConnection);
}

void FormattedQueryModel::failLater(const Error& error) const
{
    m_failed = true;
    auto* self = const_cast<FormattedQueryModel*>(this);
    QMetaObject::invokeMethod(self, [self, error] { emit self->fetchFailed(error); }, Qt::QueuedConnection);
}

bool FormattedQueryModel::hold(int row) const
{
    const bool atEnd = m_end.active && row >= m_end.seam;
    if (m_heldAtEnd == atEnd && !m_rows.empty() && row >= m_first && row < m_first + int(m_rows.size()))
        return true;
    if (!m_reader || m_failed || row < 0 || row >= m_rowCount)
        return false;
    if (m_heldAtEnd != atEnd) {
        m_rows.clear(); // the rows held belong to the other side of the seam
        m_first = 0;
        m_heldAtEnd = atEnd;
    }
    try {
        if (!(atEnd ? holdAtEnd(row) : holdCounted(row)))
            return false;
    } catch (const Error& error) {
        failLater(error);
        return false;
    }
    keepNear(row);
    return row >= m_first && row < m_first + int(m_rows.size());
}

bool FormattedQueryModel::holdCounted(int row) const
{
    const int end = m_first + int(m_rows.size()); // one past the last row held
    // The rows before the end region, or all rows.
    const int rows = m_end.active ? m_end.seam : m_rowCount;
    if (!m_rows.empty() && row >= end && row < end + rowsPerRead) {
        // On from the last row held, one row further than counted to see whether rows were added.
        const int wanted = std::min(row - end + rowsPerRead, rows - end + (m_end.active ? 0 : 1));
        std::vector<ResultRow> read = m_reader->after(&m_rows.back(), end - 1, wanted);
        const int got = int(read.size());
        appendHeld(std::move(read));
        if (got < wanted || end + got > m_rowCount)
            correctCountLater(end + got);
    } else if (!m_rows.empty() && row < m_first && row >= m_first - rowsPerRead) {
        // Back from the first row held.
        const int wanted = std::min(m_first - row + rowsPerRead / 2, m_first);
        const int got = prependHeld(m_reader->before(&m_rows.front(), m_first, wanted));
        if (got < wanted) {
            // Rows before were deleted since they were counted: the first row held is the first.
            const int gone = m_first;
            m_first = 0;
            correctCountLater(m_rowCount - gone);
        }
    } else {
        std::vector<ResultRow> read;
        if (row < rowsPerRead) {
            read = m_reader->after(nullptr, -1, std::min(rowsPerRead, rows));
            m_first = 0;
            if (int(read.size()) < std::min(rowsPerRead, rows))
                correctCountLater(int(read.size()));
        } else if (m_counted && row >= m_rowCount - rowsPerRead) {
            // The last screenful, straight from the end of the result.
            read = m_reader->before(nullptr, m_rowCount, rowsPerRead);
            std::reverse(read.begin(), read.end());
            m_first = m_rowCount - int(read.size());
            if (int(read.size()) < rowsPerRead && m_first > 0) {
                m_first = 0; // fewer rows than counted: they are all
                correctCountLater(int(read.size()));
            }
        } else {
            const int wanted = std::min(rowsPerRead, rows - row);
            read = m_reader->from(row, wanted);
            m_first = row;
            if (int(read.size()) < wanted)
                correctCountLater(row + int(read.size()));
        }
        m_rows.assign(std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    }
    return true;
}

bool FormattedQueryModel::holdAtEnd(int row) const
{
    const int end = m_first + int(m_rows.size());
    if (!m_rows.empty() && row >= end && row < end + rowsPerRead) {
        // On from the last row held, by key: these rows are the last ones.
        appendHeld(m_reader->after(&m_rows.back(), end - 1, std::min(row - end + rowsPerRead, m_rowCount - end)));
    } else if (!m_rows.empty() && row < m_first && row >= m_first - rowsPerRead) {
        // Up from the first row held, not past the frontier.
        std::vector<ResultRow> read =
            m_reader->before(&m_rows.front(), m_first, std::min(m_first - row + rowsPerRead / 2, m_first - m_end.seam));
        keepAfterFrontier(read);
        prependHeld(std::move(read));
    } else {
        // Counted from the end: the rows from this one to the last.
        const int wanted = std::min(m_rowCount - row + rowsPerRead / 2, m_rowCount - m_end.seam);
        std::vector<ResultRow> read = m_reader->before(nullptr, m_rowCount, wanted);
        keepAfterFrontier(read);
        std::reverse(read.begin(), read.end());
        m_rows.assign(std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        m_first = m_rowCount - int(m_rows.size());
    }
    // Near the seam the region grows, so that scrolling up goes on over the rows before these.
    if (row - m_end.seam < rowsPerRead)
        growEndRegionLater();
    return true;
}

void FormattedQueryModel::appendHeld(std::vector<ResultRow>&& rows) const
{
    for (ResultRow& r : rows)
        m_rows.push_back(std::move(r));
}

int FormattedQueryModel::prependHeld(std::vector<ResultRow>&& rows) const
{
    for (ResultRow& r : rows)
        m_rows.push_front(std::move(r));
    m_first -= int(rows.size());
    return int(rows.size());
}

void FormattedQueryModel::keepNear(int row) const
{
    // Drops rows from the end farther from the row the view asked for.
    while (int(m_rows.size()) > heldRowsLimit) {
        if (row - m_first > m_first + int(m_rows.size()) - 1 - row) {
            m_rows.pop_front();
            ++m_first;
        } else {
            m_rows.pop_back();
        }
    }
}

int FormattedQueryModel::rowCount(const QModelIndex& parent) const
{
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
    if (!hold(index.row()))
        return {};

    const QVariant value = m_rows[size_t(index.row() - m_first)].values.value(index.column());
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
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace zelvin
