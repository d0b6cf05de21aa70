/*
 * Shows a query result as a table while holding only one run of neighbouring rows: m_rows, whose
 * first element is row m_first of the result. refresh() reads the first rows, countSome() then
 * finds the full row count and the marks in steps, and data() has hold() read whatever row a view
 * asks for. A read that finds more or fewer rows than counted corrects m_rowCount later, through
 * the event loop, because views must not see rows change while they are asking for data. Each
 * refresh or clear starts a new m_generation.
 */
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
    // Without an earlier run() there is nothing to repeat, and the model stays as it is.
    if (m_source.isEmpty())
        return;
    beginResetModel();
    forget();
    try {
        m_reader = makeResultReader(db, m_source, m_rowsPerMark);
        m_headings = m_reader->headings();
        // One row more than a read: whether the result goes on past the first rows.
        std::vector<ResultRow> rows = m_reader->after(nullptr, -1, rowsPerRead + 1);
        // Getting the extra row means the result goes on; it is dropped again, and m_rowCount
        // stays at rowsPerRead until the count is done.
        m_counted = int(rows.size()) <= rowsPerRead;
        m_marked = m_counted; // the first read holds every row
        if (!m_counted)
            rows.pop_back();
        m_rows.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        m_rowCount = int(m_rows.size());
    } catch (const Error&) {
        // Ends the reset with an empty model before the error goes on to the caller, so views are
        // not left inside an open reset.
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

// Callers wrap this in a model reset. The new generation makes count corrections still queued for
// the old result do nothing.
void FormattedQueryModel::forget()
{
    ++m_generation;
    m_reader.reset();
    m_headings.clear();
    m_rows.clear();
    m_first = 0;
    m_rowCount = 0;
    m_counted = true;
    m_marked = true;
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
    // Ends once the count is known or has failed; marks still to be set are left to further
    // countSome() calls.
    while (!m_counted && !countSome(std::numeric_limits<int>::max())) {
    }
}

// One slice of the work, first counting, then marking. True means nothing is left to do, which
// includes a failure and a model without a reader.
bool FormattedQueryModel::countSome(int steps)
{
    if (!m_reader)
        return true;
    try {
        if (!m_counted) {
            if (!m_reader->countStep(steps))
                return false;
            // Set before the rows are announced, so that a view reacting to the insertion finds
            // canFetchMore() false.
            m_counted = true;
            setRowCount(m_reader->count());
            return false; // the places for reads anywhere follow in the next steps
        }
        m_marked = m_reader->markStep(steps);
        return m_marked;
    } catch (const Error& error) {
        m_counted = true;
        m_marked = true;
        emit fetchFailed(error); // the grid keeps the rows it has
    }
    return true;
}

void FormattedQueryModel::setRowCount(int rows)
{
    // New rows are only announced here; hold() reads them when they are asked for.
    if (rows > m_rowCount) {
        beginInsertRows({}, m_rowCount, rows - 1);
        m_rowCount = rows;
        endInsertRows();
    } else if (rows < m_rowCount) {
        beginRemoveRows({}, rows, m_rowCount - 1);
        m_rowCount = rows;
        // Held rows past the new end go too: with m_first 200, 100 rows held and a new count of
        // 250, 50 stay.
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
            // A result not yet counted needs no correction, since the count itself will set the
            // number.
            if (self->m_generation == generation && self->m_counted)
                self->setRowCount(rows);
        },
        Qt::QueuedConnection);
}

void FormattedQueryModel::failLater(const Error& error) const
{
    // Stops hold() from reading again until the next refresh, so one failure is not reported anew
    // for every cell painted.
    m_failed = true;
    auto* self = const_cast<FormattedQueryModel*>(this);
    QMetaObject::invokeMethod(self, [self, error] { emit self->fetchFailed(error); }, Qt::QueuedConnection);
}

// Makes sure the row is among those held, reading on from either end when it is near and replacing
// the whole run when it is far. False means the cell stays empty.
bool FormattedQueryModel::hold(int row) const
{
    const int end = m_first + int(m_rows.size()); // one past the last row held
    if (!m_rows.empty() && row >= m_first && row < end)
        return true;
    if (!m_reader || m_failed || row < 0 || row >= m_rowCount)
        return false;
    try {
        if (!m_rows.empty() && row >= end && row < end + rowsPerRead) {
            // On from the last row held, one row further than counted to see whether rows were added.
            const int wanted = std::min(row - end + rowsPerRead, m_rowCount - end + 1);
            std::vector<ResultRow> rows = m_reader->after(&m_rows.back(), end - 1, wanted);
            const int read = int(rows.size());
            for (ResultRow& r : rows)
                m_rows.push_back(std::move(r));
            // At the unchanged end the extra row is missing too, and the correction then sets the
            // same count. With end 100, a count of 150 and 51 rows read, it becomes 151.
            if (read < wanted || end + read > m_rowCount)
                correctCountLater(end + read);
        } else if (!m_rows.empty() && row < m_first && row >= m_first - rowsPerRead) {
            // Back from the first row held.
            const int wanted = std::min(m_first - row + rowsPerRead / 2, m_first);
            std::vector<ResultRow> rows = m_reader->before(&m_rows.front(), m_first, wanted);
            // before() delivers the nearest row first, so pushing each to the front restores the
            // order.
            for (ResultRow& r : rows)
                m_rows.push_front(std::move(r));
            m_first -= int(rows.size());
            // Example: m_first 10, 10 rows wanted, 7 read. m_first is then 3, so three rows are
            // gone and the count drops by 3.
            if (int(rows.size()) < wanted) {
                // Rows before were deleted since they were counted: the first row held is the first.
                const int gone = m_first;
                m_first = 0;
                correctCountLater(m_rowCount - gone);
            }
        } else {
            // Read into a local first: if the read throws, m_first and m_rows still belong
            // together.
            std::vector<ResultRow> rows;
            if (row < rowsPerRead) {
                rows = m_reader->after(nullptr, -1, std::min(rowsPerRead, m_rowCount));
                m_first = 0;
                if (int(rows.size()) < std::min(rowsPerRead, m_rowCount))
                    correctCountLater(int(rows.size()));
            } else if (row >= m_rowCount - rowsPerRead) {
                // The last screenful, straight from the end of the result.
                rows = m_reader->before(nullptr, m_rowCount, rowsPerRead);
                std::reverse(rows.begin(), rows.end());
                m_first = m_rowCount - int(rows.size());
                if (int(rows.size()) < rowsPerRead && m_first > 0) {
                    m_first = 0; // fewer rows than counted: they are all
                    correctCountLater(int(rows.size()));
                }
            } else {
                rows = m_reader->from(row, rowsPerRead);
                m_first = row;
                if (int(rows.size()) < std::min(rowsPerRead, m_rowCount - row))
                    correctCountLater(row + int(rows.size()));
            }
            m_rows.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        }
    } catch (const Error& error) {
        failLater(error);
        return false;
    }
    keepNear(row);
    // Asked again because the read may have brought fewer rows than counted.
    return row >= m_first && row < m_first + int(m_rows.size());
}

void FormattedQueryModel::keepNear(int row) const
{
    // Drops rows from the end farther from the row the view asked for.
    while (int(m_rows.size()) > heldRowsLimit) {
        // With m_first 100, 500 rows held and row 550 wanted, 450 rows lie before it and 49 after,
        // so the front row goes and m_first moves up with it.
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
    // Answered before hold(), so asking for the alignment never causes a read.
    if (role == Qt::TextAlignmentRole)
        return kind == ColumnKind::Amount ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (!hold(index.row()))
        return {};

    const QVariant value = m_rows[size_t(index.row() - m_first)].values.value(index.column());
    // Editing gets the stored value, unformatted; a null is passed on as it is instead of being
    // formatted as a date or amount.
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
