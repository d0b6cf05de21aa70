#pragma once

#include "errors.h"
#include "resultreader.h"

#include <QObject>

#include <deque>
#include <optional>
#include <vector>

namespace zelvin {

// The end region while the last rows are shown before the count is done (see recordsource.h).
struct EndRegion {
    bool active = false;
    int seam = 0;              // the first position of the region: the rows before it are counted
    ResultRow frontier;        // the row at seam - 1; rows up to it belong before the seam
    bool reachesFront = false; // the region has room for every row after the frontier
};

// What the grid model shows when it asks for a row: its rows, and whether they are all counted.
struct ShownRows {
    int rowCount = 0;
    bool counted = true;
};

// The reading state of a grid model (FormattedQueryModel): the few rows it holds now, the end region,
// and how a row that is not held is read through the result's reader. The model owns it and asks it
// for rows while a view paints; what the reads find out about the result (fewer or more rows than
// counted, the end region to grow, a failed read) it tells by its signals, which the model handles
// once the view's call has returned.
class HeldRows : public QObject {
    Q_OBJECT
public:
    // The rows read at a time, and the most it holds.
    static constexpr int rowsPerRead = 64;
    static constexpr int heldRowsLimit = 8 * rowsPerRead;

    explicit HeldRows(ResultReader& reader, QObject* parent = nullptr);

    // Makes it hold row; false when it cannot (past the end, or after a failed read).
    bool hold(int row, const ShownRows& shown);
    const ResultRow& at(int row) const { return m_rows[size_t(row - m_first)]; }
    int size() const { return int(m_rows.size()); }
    int first() const { return m_first; }

    // Holds these rows, standing from position first on, before the seam or (atEnd) in the end region.
    void assign(std::vector<ResultRow>&& rows, int first, bool atEnd);
    // The rows of the result have become fewer: those held from position rows on are dropped.
    void dropFrom(int rows);
    // Rows put in (or room taken out, delta < 0) at the seam: the rows of the end region move with it.
    void moveWithEndRegion(int delta);

    EndRegion& end() { return m_end; }
    const EndRegion& end() const { return m_end; }
    // Leaves out of rows, read from the end backwards, those that come up to the frontier; false
    // when some did (the end region then reaches the rows before the seam).
    bool keepAfterFrontier(std::vector<ResultRow>& rows);

    // The end region's growth asked for by endRegionWanted is done (or no longer wanted).
    void grown() { m_growPending = false; }
    // A read failed: no further row is read, and readFailed tells it.
    void fail(const Error& error);
    const std::optional<Error>& failure() const { return m_failure; }

signals:
    // The result ended earlier or went on further than counted: it holds this many rows.
    void rowsFound(int rows);
    // A view has come near the seam: the end region should grow, so that scrolling up goes on.
    void endRegionWanted();
    // A read failed (failure()); the rows held stay as they were, no further row is read.
    void readFailed();

private:
    bool holdCounted(int row, const ShownRows& shown);
    bool holdAtEnd(int row, const ShownRows& shown);
    void appendHeld(std::vector<ResultRow>&& rows);
    int prependHeld(std::vector<ResultRow>&& rows);
    void keepNear(int row);
    void growEndRegion();

    ResultReader& m_reader;
    std::deque<ResultRow> m_rows; // those at m_first, m_first + 1, ...
    int m_first = 0;
    bool m_heldAtEnd = false;     // the rows held stand in the end region
    EndRegion m_end;
    bool m_growPending = false;
    std::optional<Error> m_failure;
};

} // namespace zelvin
