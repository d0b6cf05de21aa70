/*
 * Gives a table view its own accessibility tree, in which the rows on screen are the children, so
 * the cost stays that of one screen however many rows the model has. Qt reaches GridAccessible
 * through an installed factory. It passes questions about children to GridView, whose
 * accessibleCell() makes a GridCell on demand, registers it with Qt and keeps its id in m_cells.
 * Model signals, scrolling and resizing refresh m_shown, drop the cells that went stale and queue
 * a single announcement, while focus and selection are told at once. That upkeep does nothing
 * while accessibility is off. Keeping the same rows in view when rows come or go above them works
 * either way.
 */
#include "gridview.h"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QWindow>

namespace zelvin {

namespace {

// A cell of the grid as screen readers see it: a data cell, or a header cell (row -1: the header of
// a column; column -1: the header of a row). It holds the model row and column, not a model index,
// and reads the model whenever it is asked; the grid deletes it when its row leaves the screen or
// the rows move under it.
class GridCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCell(GridView* view, int row, int column) : m_view(view), m_row(row), m_column(column) {}

    const GridView* view() const { return m_view; }
    int row() const { return m_row; }
    int column() const { return m_column; }

    // Checks upper bounds only, so the -1 of a header cell passes: the header of column 2 is valid
    // in a model with three columns even when it has no rows.
    bool isValid() const override
    {
        const QAbstractItemModel* model = m_view ? m_view->model() : nullptr;
        return model && m_row < model->rowCount(m_view->rootIndex()) && m_column < model->columnCount(m_view->rootIndex());
    }
    // A cell has no QObject behind it, so Qt cannot find its interface through an object; it is
    // found by the id kept in the grid's m_cells.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Asks Qt for the grid's interface, which gridViewAccessible() makes on the first request.
    QAccessibleInterface* parent() const override { return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

    QAccessible::Role role() const override
    {
        if (m_row < 0)
            return QAccessible::ColumnHeader;
        return m_column < 0 ? QAccessible::RowHeader : QAccessible::Cell;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const QAbstractItemModel* model = m_view->model();
        // Header cells answer to Name alone, from the model's header data; the index roles read
        // further down need a real row and column.
        if (m_row < 0 || m_column < 0) {
            if (t != QAccessible::Name)
                return {};
            return m_row < 0 ? model->headerData(m_column, Qt::Horizontal).toString()
                             : model->headerData(m_row, Qt::Vertical).toString();
        }
        const QModelIndex at = index();
        switch (t) {
        case QAccessible::Name: {
            // The model can give a spoken form that differs from what is painted; without one, the
            // displayed text is read.
            const QString text = at.data(Qt::AccessibleTextRole).toString();
            return text.isEmpty() ? at.data(Qt::DisplayRole).toString() : text;
        }
        case QAccessible::Description:
            return at.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }

    // Where the cell is on the screen (it may lie outside the grid's viewport).
    QRect rect() const override
    {
        if (!isValid() || !m_view->isVisible())
            return {};
        if (m_row < 0) {
            // Section positions are relative to the header's own viewport, so they are mapped to
            // the screen from there and not from the grid's viewport.
            const QHeaderView* header = m_view->horizontalHeader();
            const QRect inHeader(header->sectionViewportPosition(m_column), 0, header->sectionSize(m_column), header->height());
            return QRect(header->viewport()->mapToGlobal(inHeader.topLeft()), inHeader.size());
        }
        if (m_column < 0) {
            const QHeaderView* header = m_view->verticalHeader();
            const QRect inHeader(0, header->sectionViewportPosition(m_row), header->width(), header->sectionSize(m_row));
            return QRect(header->viewport()->mapToGlobal(inHeader.topLeft()), inHeader.size());
        }
        const QRect inViewport = m_view->visualRect(index());
        return QRect(m_view->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // Both rectangles are in screen coordinates. rect() is empty while the grid is hidden, and
        // an empty rectangle intersects nothing, so the data cells of a hidden grid are told as
        // off screen.
        const QRect shown(m_view->viewport()->mapToGlobal(QPoint(0, 0)), m_view->viewport()->size());
        if (m_row >= 0 && !shown.intersects(rect())) {
            state.invisible = true;
            state.offscreen = true;
        }
        // What follows comes from item flags and the selection, which exist for data cells alone.
        if (m_row < 0 || m_column < 0)
            return state;
        const QModelIndex at = index();
        const Qt::ItemFlags flags = at.flags();
        if (flags & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
            state.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        state.selected = isSelected();
        state.focused = m_view->currentIndex() == at;
        state.editable = (flags & Qt::ItemIsEditable) != 0;
        state.disabled = !(flags & Qt::ItemIsEnabled);
        return state;
    }

    // The class has two bases, and the caller gets a bare void*, so the cast must name the cell
    // interface to yield the right address. Header cells get null, so they are not taken for cells
    // of the table.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface && role() == QAccessible::Cell)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override
    {
        // isValid() comes first because it also proves that the grid and its model exist, which
        // index() and selectionModel() rely on.
        return isValid() && m_row >= 0 && m_column >= 0 && m_view->selectionModel()
            && m_view->selectionModel()->isSelected(index());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        if (!m_view || m_view->horizontalHeader()->isHidden())
            return {};
        return {m_view->accessibleCell(-1, m_column)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override
    {
        if (!m_view || m_view->verticalHeader()->isHidden())
            return {};
        return {m_view->accessibleCell(m_row, -1)};
    }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    // Needs a living grid with a model: callers check isValid() first, and for data roles also
    // that neither number is -1.
    QModelIndex index() const { return m_view->model()->index(m_row, m_column, m_view->rootIndex()); }

    // Turns null when the grid is destroyed, so an interface still held elsewhere answers as
    // invalid instead of reaching into a dead widget.
    QPointer<GridView> m_view;
    const int m_row;
    const int m_column;
};

// The grid as screen readers see it: a table whose children are the header cells and the cells of
// the rows on screen. Its rows and columns are the model's, so that "row 40 of 1000000" stays true,
// and cellAt() answers for any cell.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(GridView* view) : QAccessibleWidget(view, QAccessible::Table) {}

    // The cast holds because the constructor accepts nothing but a GridView.
    GridView* view() const { return static_cast<GridView*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt's widget interface does not know the table interface, so it is answered here;
        // requests for other interfaces go on to the base class.
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return view()->accessibleChildCount(); }
    QAccessibleInterface* child(int index) const override { return view()->accessibleChild(index); }

    // Works from the cell's row and column, not from a search through the children. A foreign
    // interface or a cell of another grid gives -1, and so does a cell whose row has left the
    // screen.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* cell = dynamic_cast<const GridCell*>(child);
        if (!cell || cell->view() != view())
            return -1;
        return view()->accessibleIndexOf(cell->row(), cell->column());
    }

    // Tries the cells first, then the two headers, which lie outside the viewport and have
    // viewports of their own. A point in the empty space below the last row or beyond the last
    // column finds no index and gives null.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        GridView* grid = view();
        const QPoint global(x, y);
        const QPoint inViewport = grid->viewport()->mapFromGlobal(global);
        if (grid->viewport()->rect().contains(inViewport)) {
            const QModelIndex index = grid->indexAt(inViewport);
            return index.isValid() ? grid->accessibleCell(index.row(), index.column()) : nullptr;
        }
        for (QHeaderView* header : {grid->horizontalHeader(), grid->verticalHeader()}) {
            const QPoint inHeader = header->viewport()->mapFromGlobal(global);
            if (header->isHidden() || !header->viewport()->rect().contains(inHeader))
                continue;
            const bool columns = header->orientation() == Qt::Horizontal;
            // A header measures along its own direction: x picks a column, y picks a row. The
            // result is the model's number even if sections were moved, and it is -1 past the last
            // section.
            const int section = header->logicalIndexAt(columns ? inHeader.x() : inHeader.y());
            if (section >= 0)
                return columns ? grid->accessibleCell(-1, section) : grid->accessibleCell(section, -1);
        }
        return nullptr;
    }

    // The current cell may be scrolled out of view; accessibleCell() then makes a short-lived
    // interface for it.
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return current.isValid() ? view()->accessibleCell(current.row(), current.column()) : nullptr;
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }

    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Negative numbers are refused here because accessibleCell() would take -1 as a request
        // for a header cell.
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        return view()->accessibleCell(row, column);
    }

    int columnCount() const override { return model() ? model()->columnCount(view()->rootIndex()) : 0; }
    int rowCount() const override { return model() ? model()->rowCount(view()->rootIndex()) : 0; }
    QString columnDescription(int column) const override
    {
        return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int row) const override
    {
        return model() ? model()->headerData(row, Qt::Vertical).toString() : QString();
    }

    // Multiplies the sides of each selected range instead of visiting cells: rows 2 to 4 across
    // columns 0 to 3 count as 4 * 3 = 12. A fully selected large result therefore costs no more
    // than a small one.
    int selectedCellCount() const override
    {
        int cells = 0;
        for (const QItemSelectionRange& range : selection())
            cells += range.width() * range.height();
        return cells;
    }
    // The selected cells of the rows on screen: interfaces are made only for those (the selected
    // rows elsewhere are told by selectedRows()).
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        const auto [first, last] = view()->rowsOnScreen();
        for (const QItemSelectionRange& range : selection()) {
            // Cuts each range down to the screen. With rows 10 to 29 shown and 25 to 1000
            // selected, rows 25 to 29 are visited; with no row shown the bounds are 0 and -1 and
            // the loop does not run.
            for (int row = qMax(first, range.top()); row <= qMin(last, range.bottom()); ++row) {
                for (int column = range.left(); column <= range.right(); ++column)
                    cells << view()->accessibleCell(row, column);
            }
        }
        return cells;
    }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    // Lists the columns selected from top to bottom; a column with just some of its cells selected
    // is not among them. selectedRows() does the same for rows.
    QList<int> selectedColumns() const override
    {
        QList<int> columns;
        if (selectionModel()) {
            for (const QModelIndex& index : selectionModel()->selectedColumns())
                columns << index.column();
        }
        return columns;
    }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (selectionModel()) {
            for (const QModelIndex& index : selectionModel()->selectedRows())
                rows << index.row();
        }
        return rows;
    }
    bool isColumnSelected(int column) const override
    {
        return selectionModel() && selectionModel()->isColumnSelected(column, view()->rootIndex());
    }
    bool isRowSelected(int row) const override
    {
        return selectionModel() && selectionModel()->isRowSelected(row, view()->rootIndex());
    }
    // The last argument is the selection behavior under which the request is refused: a grid that
    // selects by columns cannot take a single row, and selectColumn() refuses the reverse.
    bool selectRow(int row) override { return select(row, 0, QItemSelectionModel::Rows, QAbstractItemView::SelectColumns); }
    bool selectColumn(int column) override
    {
        return select(0, column, QItemSelectionModel::Columns, QAbstractItemView::SelectRows);
    }
    bool unselectRow(int row) override { return unselect(row, 0, QItemSelectionModel::Rows); }
    bool unselectColumn(int column) override { return unselect(0, column, QItemSelectionModel::Columns); }

    // The grid follows the model's signals itself (GridView::setModel).
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    QAbstractItemModel* model() const { return view()->model(); }
    QItemSelectionModel* selectionModel() const { return view()->selectionModel(); }
    QItemSelection selection() const { return selectionModel() ? selectionModel()->selection() : QItemSelection(); }

    // Returns false, leaving the selection as it was, when the index is invalid, there is no
    // selection model, the mode is NoSelection or the behavior is the refused one.
    bool select(int row, int column, QItemSelectionModel::SelectionFlag whole, QAbstractItemView::SelectionBehavior refused)
    {
        const QModelIndex index = model() ? model()->index(row, column, view()->rootIndex()) : QModelIndex();
        if (!index.isValid() || !selectionModel() || view()->selectionMode() == QAbstractItemView::NoSelection
            || view()->selectionBehavior() == refused)
            return false;
        // The index names one cell; the Rows or Columns flag widens the command to its whole row
        // or column.
        QItemSelectionModel::SelectionFlags command = QItemSelectionModel::Select | whole;
        // The selection model itself does not enforce the view's single selection, so the old
        // selection is cleared in the same command. In the other modes the new row or column is
        // added to what is selected.
        if (view()->selectionMode() == QAbstractItemView::SingleSelection)
            command |= QItemSelectionModel::Clear;
        selectionModel()->select(index, command);
        return true;
    }
    bool unselect(int row, int column, QItemSelectionModel::SelectionFlag whole)
    {
        const QModelIndex index = model() ? model()->index(row, column, view()->rootIndex()) : QModelIndex();
        if (!index.isValid() || !selectionModel())
            return false;
        selectionModel()->select(index, QItemSelectionModel::Deselect | whole);
        return true;
    }
};

// Whether a screen reader's bridge is on. Qt's bridge switches QAccessible::isActive() and tells
// the activation observers; a test without a bridge switches it through QAccessible::setActive().
class ActivityWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override { m_active = active; }
    // Either source is enough: the flag follows the notifications, and isActive() covers
    // accessibility that was already on before the observer was installed.
    bool active() const { return m_active || QAccessible::isActive(); }

private:
    bool m_active = false;
};

// Made on first use, so the constructor that installs the observer and accessibilityOn() share one
// object whichever runs first.
ActivityWatch& activity()
{
    static auto* watch = new ActivityWatch; // lives as long as Qt's list of observers
    return *watch;
}

bool accessibilityOn()
{
    return activity().active();
}

// Qt calls the factory with the object's class name and then with those of its base classes. Null
// lets it go on looking, so a class derived from GridView that has no interface of its own still
// ends up here. Qt owns the returned interface.
QAccessibleInterface* gridViewAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1StringView(GridView::staticMetaObject.className())) {
        if (auto* grid = qobject_cast<GridView*>(object))
            return new GridAccessible(grid);
    }
    return nullptr;
}

} // namespace

GridView::GridView(QWidget* parent) : QTableView(parent)
{
    // The initializer of a static local runs once, so the factory and the observer are installed
    // with the first grid and serve the later ones too.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(gridViewAccessible);
        QAccessible::installActivationObserver(&activity());
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Tab is the key to the next control of the window, not to the next cell.
    setTabKeyNavigation(false);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab and Shift+Tab in an editor arrive as these two hints, on which the base class would open
    // the editor of a neighboring cell. With NoHint it just closes the editor.
    const bool tab = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    QTableView::closeEditor(editor, tab ? QAbstractItemDelegate::NoHint : hint);
    // Comes after the editor is closed, when the focus is back on the grid, so that the move
    // starts from the grid: forward for EditNextItem, backward for EditPreviousItem.
    if (tab)
        focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
}

GridView::~GridView()
{
    // The interfaces are registered with Qt, not owned by the map, so they must be deleted
    // explicitly; otherwise they would stay registered after the grid is gone.
    forgetCells(true, true);
}

void GridView::setModel(QAbstractItemModel* model)
{
    // Without this, a model that was replaced but lives on would keep moving the scroll bar and
    // dropping cells of the new one.
    for (const QMetaObject::Connection& connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    // Connected before the view's own handlers, which already move the scroll bar.
    const auto noteTop = [this] { m_topBeforeChange = verticalScrollBar()->value(); };
    if (model) {
        m_modelConnections << connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, noteTop)
                           << connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, noteTop);
    }
    // The base class connects its own handlers here. Slots run in the order of their connection,
    // so noteTop runs before them and the handlers connected further down run after them, when the
    // view already knows the new rows.
    QTableView::setModel(model);
    contentChanged(true);
    if (!model)
        return;
    // True also drops the column headers' cells, as a reset or a change of columns can give a
    // heading another number. Sorting or moving rows leaves the headings alone, so false keeps
    // those cells.
    m_modelConnections << QList<QMetaObject::Connection>{
        connect(model, &QAbstractItemModel::modelReset, this, [this] { contentChanged(true); }),
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { contentChanged(false); }),
        connect(model, &QAbstractItemModel::rowsMoved, this, [this] { contentChanged(false); }),
        connect(model, &QAbstractItemModel::columnsInserted, this, [this] { contentChanged(true); }),
        connect(model, &QAbstractItemModel::columnsRemoved, this, [this] { contentChanged(true); }),
        connect(model, &QAbstractItemModel::columnsMoved, this, [this] { contentChanged(true); }),
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent, int first, int last) {
                    // The count is signed: rows 5 to 7 inserted give +3, the same rows removed
                    // give -3. The scroll position is settled first, so that rowsAddedOrRemoved()
                    // compares with the rows really on screen.
                    keepRowsOnScreen(parent, first, last - first + 1);
                    rowsAddedOrRemoved(parent, first);
                }),
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& parent, int first, int last) {
                    keepRowsOnScreen(parent, first, -(last - first + 1));
                    rowsAddedOrRemoved(parent, first);
                }),
    };
}

void GridView::keepRowsOnScreen(const QModelIndex& parent, int first, int delta)
{
    // Rows put in or taken out above the top row (a result's last rows moving to their place once it
    // is counted): the screen goes on showing the same rows, as the current row stays the same row.
    // The top row is the one before the change: Qt has already moved the scroll bar into its new range.
    // The scroll bar's range follows at once (Qt would bring it up to date only later), so that a
    // row the program goes to next is scrolled to within the new range.
    const int top = m_topBeforeChange;
    // Used up at once, so that a position noted for one change is never applied to a later one.
    m_topBeforeChange = -1;
    if (parent != rootIndex())
        return;
    updateGeometries();
    // Scrolling by pixels is left alone, because there the bar's value is not a row number. A
    // change that starts below the top row does not shift it either; one that starts exactly at
    // the top row does.
    if (top < 0 || verticalScrollMode() != ScrollPerItem || first > top)
        return;
    // With row 40 on top, three rows inserted at 10 give 43, and three removed there give 37. If
    // rows 38 to 42 go, the top row itself is gone: max(38, 40 - 5) is 38, the first row after the
    // gap.
    verticalScrollBar()->setValue(delta >= 0 ? top + delta : std::max(first, top + delta));
}

void GridView::rowsAddedOrRemoved(const QModelIndex& parent, int first)
{
    if (!accessibilityOn() || parent != rootIndex())
        return;
    // m_shown is already up to date, since keepRowsOnScreen() went through updateGeometries(). A
    // change at or above the last row shown can put other data under the same row numbers, so the
    // cells of all rows are dropped.
    if (first <= m_shown.second) {
        contentChanged(false);
        return;
    }
    // Rows after those on screen (the count of a result growing): the rows shown stay what they
    // are, only an interface held for a later row is stale.
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        // With rows 0 to 19 shown and 100 rows inserted at 500, a cell held for row 600 now names
        // another record, while one for row 300 is still right. Column headers count as row -1 and
        // are never touched here.
        if (rowOf(it.key()) >= first) {
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    rowsOnScreenMayHaveChanged();
}

// Returns the first and last row, both included. Nothing to show is {0, -1}, so that last - first
// + 1 gives 0 and loops from first to last do not run.
std::pair<int, int> GridView::rowsOnScreen() const
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    const int height = viewport()->height();
    if (rows == 0 || height <= 0)
        return {0, -1};
    // The rows are in model order (the grids neither move nor hide rows). rowAt() may name a row of
    // which only the grid line shows (at the end of a result scrolled by rows): that one is left out.
    int first = rowAt(0);
    if (first < 0)
        return {0, -1};
    // A row 20 pixels high at position -19 has just its bottom pixel in view. With a grid line
    // that pixel is the line: -19 + 20 - 1 is 0, and the next row counts as the first.
    const int gridLine = showGrid() ? 1 : 0;
    if (first + 1 < rows && rowViewportPosition(first) + rowHeight(first) - gridLine <= 0)
        ++first;
    int last = rowAt(height - 1);
    // No row at the bottom edge means that the rows end above it, so the last row of the model is
    // on screen.
    if (last < 0)
        last = rows - 1;
    if (last > first && rowViewportPosition(last) >= height)
        --last;
    return {first, last};
}

// A hidden header contributes no children; the child numbering in the methods below starts from
// this count.
int GridView::accessibleColumnHeaderCount() const
{
    return model() && !horizontalHeader()->isHidden() ? model()->columnCount(rootIndex()) : 0;
}

// Column headers come first, then each row on screen with its row header, if shown, ahead of its
// cells. Four columns, both headers and rows 10 to 29 make 4 + 20 * 5 = 104 children.
int GridView::accessibleChildCount() const
{
    if (!model())
        return 0;
    const auto [first, last] = rowsOnScreen();
    const int perRow = model()->columnCount(rootIndex()) + (verticalHeader()->isHidden() ? 0 : 1);
    return accessibleColumnHeaderCount() + (last - first + 1) * perRow;
}

// The inverse of accessibleIndexOf(); both must keep the same order of children, or events would
// name the wrong cell.
QAccessibleInterface* GridView::accessibleChild(int index)
{
    if (!model() || index < 0)
        return nullptr;
    const int headers = accessibleColumnHeaderCount();
    if (index < headers)
        return accessibleCell(-1, index);
    const bool rowHeaders = !verticalHeader()->isHidden();
    const int perRow = model()->columnCount(rootIndex()) + (rowHeaders ? 1 : 0);
    // Without columns and without a row header the division below would be by zero.
    if (perRow == 0)
        return nullptr;
    const auto [first, last] = rowsOnScreen();
    const int row = first + (index - headers) / perRow;
    if (row > last)
        return nullptr;
    // In a grid of four columns with both headers and row 10 on top, child 57 is 53 past the
    // headers: 53 / 5 = 10 gives row 20, and 53 % 5 - 1 = 2 gives column 2. A remainder of 0 gives
    // -1, the row header.
    const int column = (index - headers) % perRow - (rowHeaders ? 1 : 0);
    return accessibleCell(row, column);
}

// Gives -1 for whatever is not a child at the moment: a row off screen, a cell of a hidden header,
// a column past the end. notifyCell() uses that to choose how to send its event.
int GridView::accessibleIndexOf(int row, int column) const
{
    if (!model() || column >= model()->columnCount(rootIndex()))
        return -1;
    if (row < 0)
        return column >= 0 && column < accessibleColumnHeaderCount() ? column : -1;
    const bool rowHeaders = !verticalHeader()->isHidden();
    if (column < 0 && !rowHeaders)
        return -1;
    const auto [first, last] = rowsOnScreen();
    if (row < first || row > last)
        return -1;
    const int perRow = model()->columnCount(rootIndex()) + (rowHeaders ? 1 : 0);
    // The row header takes the first place of its row, which moves the cells by one: row 20,
    // column 2 with row 10 on top and four column headers is 4 + 10 * 5 + 2 + 1 = 57.
    return accessibleColumnHeaderCount() + (row - first) * perRow + column + (rowHeaders ? 1 : 0);
}

// Packs the row into the upper and the column into the lower 32 bits, each raised by one so that
// the -1 of a header becomes 0. The header of column 2 is (0, 3), the header of row 4 is (5, 0);
// rowOf() and columnOf() take the one off again.
quint64 GridView::cellKey(int row, int column)
{
    return (quint64(quint32(row + 1)) << 32) | quint32(column + 1);
}

int GridView::rowOf(quint64 key)
{
    return int(key >> 32) - 1;
}

int GridView::columnOf(quint64 key)
{
    // The narrowing cast drops the row's half of the key before the one is subtracted.
    return int(quint32(key)) - 1;
}

// Returns the same interface for a cell for as long as it is kept. Null means no model, the corner
// (-1, -1) or a number past the model's end.
QAccessibleInterface* GridView::accessibleCell(int row, int column)
{
    if (!model() || (row < 0 && column < 0) || row >= model()->rowCount(rootIndex())
        || column >= model()->columnCount(rootIndex()))
        return nullptr;
    const quint64 key = cellKey(row, column);
    if (const auto it = m_cells.constFind(key); it != m_cells.constEnd()) {
        if (QAccessibleInterface* cell = QAccessible::accessibleInterface(it.value()))
            return cell;
        // Qt no longer knows the id, so the entry is stale; it is dropped and a new cell is made
        // below.
        m_cells.erase(it);
    }
    auto* cell = new GridCell(this, row, column);
    // Registering hands the cell to Qt, and the map keeps just its id. From here on it must be
    // deleted through deleteAccessibleInterface(), not with delete.
    m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
    const auto [first, last] = rowsOnScreen();
    if (row >= 0 && (row < first || row > last)) {
        // A row off screen (a screen reader asked for it by its number): its interface lives until
        // the event loop runs again, and only the newest few are kept meanwhile.
        m_offScreen.push_back(key);
        while (int(m_offScreen.size()) > offScreenCellsKept) {
            // The entry may already be gone, or its row may have been scrolled into view since it
            // was queued. In both cases the key leaves the queue and no interface is deleted.
            if (const auto oldest = m_cells.constFind(m_offScreen.front()); oldest != m_cells.constEnd()) {
                const int oldestRow = rowOf(oldest.key());
                if (oldestRow < first || oldestRow > last) {
                    QAccessible::deleteAccessibleInterface(oldest.value());
                    m_cells.erase(oldest);
                }
            }
            m_offScreen.pop_front();
        }
        // One queued sweep covers all cells made before it runs, so asking for a hundred rows in a
        // loop posts one call.
        if (!m_sweepPending) {
            m_sweepPending = true;
            // Queued, because the caller is still about to use the returned pointer. With the grid
            // as context, the call is dropped if the grid is destroyed first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_sweepPending = false;
                    forgetOffScreenCells();
                },
                Qt::QueuedConnection);
        }
    }
    return cell;
}

void GridView::forgetCells(bool rows, bool columnHeaders)
{
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        const bool header = rowOf(it.key()) < 0;
        // The header flag here means a column header. Row headers have a row of 0 or more and go
        // with the rows, as their number shifts like that of the cells beside them.
        if (header ? columnHeaders : rows) {
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    // The queue holds keys of rows alone, so it is emptied together with them and stays when just
    // the column headers go.
    if (rows)
        m_offScreen.clear();
}

void GridView::forgetOffScreenCells()
{
    const auto [first, last] = rowsOnScreen();
    const int columns = model() ? model()->columnCount(rootIndex()) : 0;
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        const int row = rowOf(it.key());
        const int column = columnOf(it.key());
        // Column headers stay as long as their column exists. Row headers have column -1 and pass
        // the column test, so their row decides. Without a model there are no columns and no rows
        // on screen, and nothing is kept.
        const bool kept = column < columns && (row < 0 || (row >= first && row <= last));
        if (kept) {
            ++it;
        } else {
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_cells.erase(it);
        }
    }
    m_offScreen.clear();
}

// Called on each scroll, resize and geometry update, many of which leave the same rows in view;
// the comparison with m_shown keeps those from being announced.
void GridView::rowsOnScreenMayHaveChanged()
{
    if (!accessibilityOn())
        return;
    const auto rows = rowsOnScreen();
    if (rows == m_shown)
        return;
    m_shown = rows;
    forgetOffScreenCells();
    announceLater();
}

// Unlike rowsOnScreenMayHaveChanged(), this acts even when the range is the same, because the same
// row numbers may now stand for other data.
void GridView::contentChanged(bool columnsToo)
{
    if (!accessibilityOn())
        return;
    forgetCells(true, columnsToo);
    m_shown = rowsOnScreen();
    announceLater();
}

// Several changes in one go, such as an insertion and the scrolling that follows it, end in one
// announcement.
void GridView::announceLater()
{
    if (m_announcePending)
        return;
    m_announcePending = true;
    QMetaObject::invokeMethod(this, &GridView::announceNow, Qt::QueuedConnection);
}

void GridView::announceNow()
{
    // Cleared before the check below; if accessibility was switched off meanwhile, a flag left set
    // would block every later announcement.
    m_announcePending = false;
    if (!accessibilityOn())
        return;
    // The view has settled by now (a reset lays it out afresh): what it shows is what is told.
    m_shown = rowsOnScreen();
    forgetOffScreenCells();
    // Qt's AT-SPI bridge tells screen readers "children changed" for this event, naming each child
    // (the cells on screen); it passes over the table-model events of item views.
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    sendAccessibilityEvent(&event);
}

// A cell that is a child now is told as a numbered child of the grid. One off screen has no such
// number, so the event carries the interface of the cell itself.
void GridView::notifyCell(QAccessible::Event type, const QModelIndex& index)
{
    const int child = accessibleIndexOf(index.row(), index.column());
    if (child >= 0) {
        QAccessibleEvent event(this, type);
        event.setChild(child);
        sendAccessibilityEvent(&event);
    } else if (QAccessibleInterface* cell = accessibleCell(index.row(), index.column())) {
        QAccessibleEvent event(cell, type);
        sendAccessibilityEvent(&event);
    }
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // QTableView's own version would number the cell among all cells of the model; the view's
    // work (editor, scrolling to the cell) is QAbstractItemView's.
    QAbstractItemView::currentChanged(current, previous);
    // The base call above may have scrolled to the cell, so its child number is worked out from
    // the rows now on screen.
    if (accessibilityOn() && current.isValid())
        notifyCell(QAccessible::Focus, current);
}

// However many cells a change covers, at most one event goes out for what was added and one for
// what was removed.
void GridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!accessibilityOn())
        return;
    // The first cell of each, as QTableView tells it.
    if (!selected.isEmpty() && selected.first().isValid())
        notifyCell(QAccessible::SelectionAdd, selected.first().topLeft());
    if (!deselected.isEmpty() && deselected.first().isValid())
        notifyCell(QAccessible::SelectionRemove, deselected.first().topLeft());
}

void GridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Sideways scrolling changes no children: every column of a row on screen counts as one, in
    // view or not.
    if (dy != 0)
        rowsOnScreenMayHaveChanged();
}

void GridView::resizeEvent(QResizeEvent* event)
{
    // The base class lays the view out first, so that the rows are read from the new height.
    QTableView::resizeEvent(event);
    rowsOnScreenMayHaveChanged();
}

// Also reached from keepRowsOnScreen(), which is how m_shown follows a change in the number of
// rows before the cells are sorted out.
void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    rowsOnScreenMayHaveChanged();
}

} // namespace zelvin
