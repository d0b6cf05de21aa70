#pragma once

#include <QAccessible>
#include <QHash>
#include <QTableView>

#include <deque>
#include <utility>

namespace zelvin {

// The table view of every grid. It looks and works as a QTableView; what differs is the face it shows
// to screen readers. Qt's own accessible table reports every cell of the model as a child, so a
// screen reader that walks a grid of a million bookings is told of millions of cells and has the
// program make an object for each one it asks about. A GridView reports the header cells and the
// cells of the rows on screen only (a few dozen), tells the screen reader once whenever these rows
// change, and keeps no interface for a row that has left the screen.
//
// With accessibility off (no screen reader) none of this runs.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    void setModel(QAbstractItemModel* model) override;

    // The model rows on screen, whole or in part: {first, last}; {0, -1} when there are none.
    std::pair<int, int> rowsOnScreen() const;

    // The children of the grid's accessible interface ("row" is a model row), numbered: the column
    // headers (when the horizontal header shows), then for each row on screen its row header (when
    // the vertical header shows) and its cells.
    int accessibleChildCount() const;
    QAccessibleInterface* accessibleChild(int index);
    int accessibleIndexOf(int row, int column) const; // column -1: the row header; -1 when not a child
    int accessibleColumnHeaderCount() const;

    // The interface of a cell (column -1: the row header; row -1: the column header), made on first
    // use and registered with Qt's accessibility cache. The cells of rows on screen keep theirs while
    // the rows stay there; a cell off screen (asked for by its row and column) keeps its interface
    // only until the event loop runs again, and only the newest offScreenCellsKept meanwhile.
    QAccessibleInterface* accessibleCell(int row, int column);

    // Off-screen interfaces kept at most at a time.
    static constexpr int offScreenCellsKept = 64;

    // Where the grids send their accessibility events: to Qt, which hands them to the screen
    // reader's bridge (and drops them while none is on). Tests without a bridge look at them here.
    static inline QAccessible::UpdateHandler sendAccessibilityEvent = &QAccessible::updateAccessibility;

protected:
    // Tab leaves the grid for the next control of the window (the arrow keys move between cells),
    // also from a cell being edited: the edit is kept, the editor closed.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    // The key of a cell's interface in m_cells, and back.
    static quint64 cellKey(int row, int column);
    static int rowOf(quint64 key);
    static int columnOf(quint64 key);

    // Sends an event of the cell at index: numbered as a child when its row is on screen, else
    // through the cell's own interface.
    void notifyCell(QAccessible::Event type, const QModelIndex& index);

    // The rows on screen may have changed (scrolling, resizing): when they differ from those last
    // looked at, forgets the interfaces of rows that left and announces the change.
    void rowsOnScreenMayHaveChanged();
    // The model's rows moved under the view (reset, layout change, rows added or removed at or
    // above the rows on screen): every row's interface is stale. columnsToo: the headers as well.
    void contentChanged(bool columnsToo);
    void rowsAddedOrRemoved(const QModelIndex& parent, int first);
    void keepRowsOnScreen(const QModelIndex& parent, int first, int delta);
    // Deletes the interfaces held: of rows, of column headers; of cells not on screen.
    void forgetCells(bool rows, bool columnHeaders);
    void forgetOffScreenCells();
    // One ObjectReorder event on the grid once the event loop runs again, however many changes
    // came before it.
    void announceLater();
    void announceNow();

    QList<QMetaObject::Connection> m_modelConnections;
    QHash<quint64, QAccessible::Id> m_cells;
    std::deque<quint64> m_offScreen; // the keys of off-screen interfaces, oldest first
    std::pair<int, int> m_shown{0, -1}; // the rows on screen when last looked at
    bool m_announcePending = false;
    int m_topBeforeChange = -1; // the top row when rows are about to be put in or taken out
    bool m_sweepPending = false;
};

} // namespace zelvin
