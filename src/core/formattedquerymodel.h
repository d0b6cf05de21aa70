#pragma once

#include "errors.h"
#include "recordsource.h"
#include "resultreader.h"

#include <QAbstractTableModel>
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
// - the first rows and the last rows are read directly from either end of the result;
// - any other place (the scroll bar dragged there) is read by walking on from the nearest of the keys
//   that the count kept.
// rowCount() is the whole result: a count over the index, which follows the first rows. Until
// countAll() has counted, rowCount() is the rows read first; the data control has the count made in
// steps as soon as its grid has painted them, so the first rows are on the screen before it runs.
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

    // Counts the whole result now, if that is still to come. countSome() does a short step of that
    // (a few parts of the result) and, once counted, of finding the places from which rows anywhere
    // are read (a few stretches of rows, see makeResultReader); it says whether both are done.
    void countAll();
    bool countSome(int steps = 4);
    bool isCountComplete() const { return m_counted && m_marked; }

    // The rows between two keys the count keeps, from the next run on (tests make it small).
    void setRowsPerMark(int rows) { m_rowsPerMark = rows; }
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
    void forget();
    // Makes the model hold row; false when it cannot (past the end, or the read failed).
    bool hold(int row) const;
    void keepNear(int row) const;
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
    int m_rowsPerMark = defaultRowsPerMark;
    bool m_counted = true;
    bool m_marked = true;
    quint64 m_generation = 0; // changes with every run, so that late corrections of an old one are dropped

    // The rows held: those at m_first, m_first + 1, ...
    mutable std::deque<ResultRow> m_rows;
    mutable int m_first = 0;
    mutable bool m_failed = false;
};

} // namespace zelvin
