#pragma once

#include "errors.h"
#include "heldrows.h"
#include "recordsource.h"
#include "resultreader.h"

#include <QAbstractTableModel>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <memory>

namespace zelvin {

class Database;
namespace test {
struct GridTesting;
}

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
// The rows held and how a row is read are the model's HeldRows (heldrows.h): data() asks it, and
// what its reads find (a row count to correct, the end region to grow, a failure) reaches the model
// through its signals once the view's call has returned. The words are explained in recordsource.h.
class FormattedQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The rows read at a time, and the most the model holds.
    static constexpr int rowsPerRead = HeldRows::rowsPerRead;
    static constexpr int heldRowsLimit = HeldRows::heldRowsLimit;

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
    bool showsEndBeforeCount() const { return m_held && m_held->end().active; }

    // True until the whole result is counted; fetchMore() counts nothing itself (that could keep the
    // first rows off the screen) but emits countWanted().
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    // The rows the model holds now, and the first of them.
    int heldRows() const { return m_held ? m_held->size() : 0; }
    int firstHeldRow() const { return m_held ? m_held->first() : 0; }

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
    // Tests shorten the stretches of the count (tests/support/gridtesting.h).
    friend struct test::GridTesting;

    void forget();
    // The reading state for a new reader, its signals handled once the view's call has returned.
    void startHolding();
    // The count is complete: the row count becomes the total, the end region moves to its place.
    void finishCount(int total);
    // Rows put in (or taken out, delta < 0) at the seam: the end region moves with its rows.
    void moveEndRegion(int delta);
    void setRowCount(int rows);

    QList<ColumnKind> m_kinds;
    RecordSource m_source;
    QStringList m_headings;
    std::unique_ptr<ResultReader> m_reader;
    // The rows held and how they are read; data() asks it for a row.
    std::unique_ptr<HeldRows> m_held;
    int m_rowCount = 0;
    // Stretches of this many days (or numbers) for the count, from the next run on; 0: sized by time.
    qint64 m_stretchLength = 0;
    QElapsedTimer m_sinceRowsGrew;
    bool m_counted = true;
    quint64 m_generation = 0; // changes with every run, so that late corrections of an old one are dropped
};

} // namespace zelvin
