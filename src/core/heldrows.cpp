#include "heldrows.h"

#include <algorithm>

namespace zelvin {

HeldRows::HeldRows(ResultReader& reader, QObject* parent) : QObject(parent), m_reader(reader)
{
}

void HeldRows::assign(std::vector<ResultRow>&& rows, int first, bool atEnd)
{
    m_rows.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    m_first = first;
    m_heldAtEnd = atEnd;
}

void HeldRows::dropFrom(int rows)
{
    while (!m_rows.empty() && m_first + int(m_rows.size()) > rows)
        m_rows.pop_back();
    if (m_rows.empty())
        m_first = 0;
}

void HeldRows::moveWithEndRegion(int delta)
{
    if (!m_heldAtEnd)
        return;
    if (delta > 0) {
        m_first += delta;
        return;
    }
    // Room of the end region that no row fills: it stood right after the seam.
    while (!m_rows.empty() && m_first < m_end.seam - delta) {
        m_rows.pop_front();
        ++m_first;
    }
    m_first += delta;
    if (m_rows.empty()) {
        m_first = 0;
        m_heldAtEnd = false;
    }
}

bool HeldRows::keepAfterFrontier(std::vector<ResultRow>& rows)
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

void HeldRows::fail(const Error& error)
{
    m_failure = error;
    emit readFailed();
}

void HeldRows::growEndRegion()
{
    if (m_growPending || m_end.reachesFront)
        return;
    m_growPending = true;
    emit endRegionWanted();
}

bool HeldRows::hold(int row, const ShownRows& shown)
{
    const bool atEnd = m_end.active && row >= m_end.seam;
    if (m_heldAtEnd == atEnd && !m_rows.empty() && row >= m_first && row < m_first + int(m_rows.size()))
        return true;
    if (m_failure || row < 0 || row >= shown.rowCount)
        return false;
    if (m_heldAtEnd != atEnd) {
        m_rows.clear(); // the rows held belong to the other side of the seam
        m_first = 0;
        m_heldAtEnd = atEnd;
    }
    try {
        if (!(atEnd ? holdAtEnd(row, shown) : holdCounted(row, shown)))
            return false;
    } catch (const Error& error) {
        fail(error);
        return false;
    }
    keepNear(row);
    return row >= m_first && row < m_first + int(m_rows.size());
}

bool HeldRows::holdCounted(int row, const ShownRows& shown)
{
    const int end = m_first + int(m_rows.size()); // one past the last row held
    // The rows before the end region, or all rows.
    const int rows = m_end.active ? m_end.seam : shown.rowCount;
    if (!m_rows.empty() && row >= end && row < end + rowsPerRead) {
        // On from the last row held, one row further than counted to see whether rows were added.
        const int wanted = std::min(row - end + rowsPerRead, rows - end + (m_end.active ? 0 : 1));
        std::vector<ResultRow> read = m_reader.after(&m_rows.back(), end - 1, wanted);
        const int got = int(read.size());
        appendHeld(std::move(read));
        if (got < wanted || end + got > shown.rowCount)
            emit rowsFound(end + got);
    } else if (!m_rows.empty() && row < m_first && row >= m_first - rowsPerRead) {
        // Back from the first row held.
        const int wanted = std::min(m_first - row + rowsPerRead / 2, m_first);
        const int got = prependHeld(m_reader.before(&m_rows.front(), m_first, wanted));
        if (got < wanted) {
            // Rows before were deleted since they were counted: the first row held is the first.
            const int gone = m_first;
            m_first = 0;
            emit rowsFound(shown.rowCount - gone);
        }
    } else {
        std::vector<ResultRow> read;
        if (row < rowsPerRead) {
            read = m_reader.after(nullptr, -1, std::min(rowsPerRead, rows));
            m_first = 0;
            if (int(read.size()) < std::min(rowsPerRead, rows))
                emit rowsFound(int(read.size()));
        } else if (shown.counted && row >= shown.rowCount - rowsPerRead) {
            // The last screenful, straight from the end of the result.
            read = m_reader.before(nullptr, shown.rowCount, rowsPerRead);
            std::reverse(read.begin(), read.end());
            m_first = shown.rowCount - int(read.size());
            if (int(read.size()) < rowsPerRead && m_first > 0) {
                m_first = 0; // fewer rows than counted: they are all
                emit rowsFound(int(read.size()));
            }
        } else {
            const int wanted = std::min(rowsPerRead, rows - row);
            read = m_reader.from(row, wanted);
            m_first = row;
            if (int(read.size()) < wanted)
                emit rowsFound(row + int(read.size()));
        }
        m_rows.assign(std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    }
    return true;
}

bool HeldRows::holdAtEnd(int row, const ShownRows& shown)
{
    const int end = m_first + int(m_rows.size());
    if (!m_rows.empty() && row >= end && row < end + rowsPerRead) {
        // On from the last row held, by key: these rows are the last ones.
        appendHeld(m_reader.after(&m_rows.back(), end - 1, std::min(row - end + rowsPerRead, shown.rowCount - end)));
    } else if (!m_rows.empty() && row < m_first && row >= m_first - rowsPerRead) {
        // Up from the first row held, not past the frontier.
        std::vector<ResultRow> read =
            m_reader.before(&m_rows.front(), m_first, std::min(m_first - row + rowsPerRead / 2, m_first - m_end.seam));
        keepAfterFrontier(read);
        prependHeld(std::move(read));
    } else {
        // Counted from the end: the rows from this one to the last.
        const int wanted = std::min(shown.rowCount - row + rowsPerRead / 2, shown.rowCount - m_end.seam);
        std::vector<ResultRow> read = m_reader.before(nullptr, shown.rowCount, wanted);
        keepAfterFrontier(read);
        std::reverse(read.begin(), read.end());
        m_rows.assign(std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        m_first = shown.rowCount - int(m_rows.size());
    }
    // Near the seam the region grows, so that scrolling up goes on over the rows before these.
    if (row - m_end.seam < rowsPerRead)
        growEndRegion();
    return true;
}

void HeldRows::appendHeld(std::vector<ResultRow>&& rows)
{
    for (ResultRow& r : rows)
        m_rows.push_back(std::move(r));
}

int HeldRows::prependHeld(std::vector<ResultRow>&& rows)
{
    for (ResultRow& r : rows)
        m_rows.push_front(std::move(r));
    m_first -= int(rows.size());
    return int(rows.size());
}

void HeldRows::keepNear(int row)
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

} // namespace zelvin
