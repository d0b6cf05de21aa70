#pragma once

#include "errors.h"
#include "recordsource.h"
#include "resultreader.h"

#include <QAbstractTableModel>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <deque>
#include <memory>

namespace zelvin {

class Database;

// The kind of a result column decides how it is shown: dates "dd.MM.yyyy", amounts "1.234,56"
// right-aligned, everything else as stored.
enum class ColumnKind { Text, Date, Amount };

// A read-only query result as grids show it, whatever its size. The model holds only the rows near
// what the view shows (at most heldRowsLimit); a row outside them is read when the view asks for it,
// in a short statement that is finalized at once, so no statement stays open between two reads:
// - the rows next to those held are read by seeking on from the key of the last (or first) row held;
// - the first rows and, once counted, the last rows are read directly from either end of the result;
// - any other place (the scroll bar dragged there) is read by walking on from the nearest of the
//   marks that the count kept.
// The result is counted in short steps (countSome), which the data control runs between the user's
// events once the grid has painted the first rows; rowCount() grows with the rows counted, so every
// row the view can reach stands at its true place.
// The last rows are shown before the count is done by showEnd(): they are read from the end of the
// result and stand after the rows counted so far, with room above them for scrolling up (the end
// region); when the count is done, the rows between are put in at the seam, so the rows of the end
// region keep their content and move to their true places.
// Sources without key information are read in windows of LIMIT/OFFSET.
class FormattedQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The rows read at a time, and the most the model holds.
    static constexpr int rowsPerRead = 64;
    static constexpr int heldRowsLimit = 8 * rowsPerRead;

    explicit FormattedQueryModel(QList<ColumnKind> kinds, QObject* parent = nullptr);
    ~FormattedQueryModel() override;

    // Runs the source on the database and reads the first rows (throws zelvin::Error on failure);
    // refresh() runs it again with the values it was built with.
    void run(const Database& db, const RecordSource& source);
    void refresh(const Database& db);
    const RecordSource& source() const { return m_source; }

    // Forgets the result (before the database closes).
    void clear();

    // Counts the whole result now, if that is still to come. countSome() counts on until the budget
    // has run out (at least one short step) and says whether the count is complete.
    void countAll();
    // Counts on until the row is counted (or the whole result, if it has fewer rows): the work grows
    // with the row's place, not with the result.
    void countThrough(int row);
    bool countSome(const QDeadlineTimer& budget = QDeadlineTimer(countStepMilliseconds));
    bool isCountComplete() const { return m_counted; }
    static constexpr int countStepMilliseconds = 4;
    static constexpr int rowsGrowAfterMilliseconds = 100;

    // The last rows of the result at the end of the rows, counted or not (see above): the view then
    // goes to the last row.
    void showEnd();
    // Whether the last rows stand at the end before the count has placed them.
    bool showsEndBeforeCount() const { return m_end.active; }

    // Stretches of this many days (or numbers) for the count, from the next run on, instead of
    // stretches sized by time (tests make them short).
    void setStretchLength(qint64 length) { m_stretchLength = length; }
    // True until the whole result is counted; fetchMore() counts nothing itself (that could keep the
    // first rows off the screen) but emits countWanted().
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    // The rows the model holds now, and the first of them.
    int heldRows() const { return int(m_rows.size()); }
    int firstHeldRow() const { return m_first; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // Reading or counting the result failed while the view scrolled; the rows held stay as they were.
    void fetchFailed(const zelvin::Error& error);
    // A view has reached the last row read before the count.
    void countWanted();

private:
    // The end region while the last rows are shown before the count is done.
    struct EndRegion {
        bool active = false;
        int seam = 0;        // the first position of the region: the rows before it are counted
        ResultRow frontier;  // the row at seam - 1; rows up to it belong before the seam
        bool reachesFront = false; // the region has room for every row after the frontier
    };

    void forget();
    // Makes the model hold row; false when it cannot (past the end, or the read failed).
    bool hold(int row) const;
    bool holdCounted(int row) const;
    bool holdAtEnd(int row) const;
    // The rows of rows that come after the frontier; false when some did not (the end region then
    // reaches the rows before the seam).
    bool keepAfterFrontier(std::vector<ResultRow>& rows) const;
    void keepNear(int row) const;
    // The rows read after the last row held, or before the first (nearest first); how many.
    void appendHeld(std::vector<ResultRow>&& rows) const;
    int prependHeld(std::vector<ResultRow>&& rows) const;
    // The count is complete: the row count becomes the total, the end region moves to its place.
    void finishCount(int total);
    // Rows put in (or taken out, delta < 0) at the seam: the end region moves with its rows.
    void moveEndRegion(int delta);
    void growEndRegionLater() const;
    // Corrects the row count once the view's current call has returned: the result ended earlier or
    // went on further than counted (rows deleted or added since).
    void correctCountLater(int rows) const;
    void setRowCount(int rows);
    void failLater(const Error& error) const;

    QList<ColumnKind> m_kinds;
    RecordSource m_source;
    QStringList m_headings;
    std::unique_ptr<ResultReader> m_reader;
    int m_rowCount = 0;
    qint64 m_stretchLength = 0;
    QElapsedTimer m_sinceRowsGrew;
    bool m_counted = true;
    mutable EndRegion m_end;
    quint64 m_generation = 0; // changes with every run, so that late corrections of an old one are dropped

    // The rows held: those at m_first, m_first + 1, ...
    mutable std::deque<ResultRow> m_rows;
    mutable int m_first = 0;
    mutable bool m_heldAtEnd = false; // the rows held stand in the end region
    mutable bool m_growPending = false;
    mutable bool m_failed = false;
};

} // namespace zelvin
