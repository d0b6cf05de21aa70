#include "core/widgets/gridview.h"
#include "driving.h"
#include "testmain.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

using zelvin::GridView;

namespace {

// A million rows of three columns. Row r shows "Zeile n Spalte c" with n = r + offset, so that rows
// added or removed at the top, a new order or a new result show as other texts in the same rows.
class Rows : public QAbstractTableModel {
public:
    explicit Rows(int rows) : m_rows(rows) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? textOf(index.row(), index.column()) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return orientation == Qt::Horizontal ? QStringLiteral("Spalte %1").arg(section)
                                             : QStringLiteral("Nr. %1").arg(section + 1);
    }

    QString textOf(int row, int column) const
    {
        return QStringLiteral("Zeile %1 Spalte %2").arg(row + m_offset).arg(column);
    }

    void addAtTop(int count)
    {
        beginInsertRows({}, 0, count - 1);
        m_rows += count;
        m_offset -= count;
        endInsertRows();
    }
    void addAtEnd(int count)
    {
        beginInsertRows({}, m_rows, m_rows + count - 1);
        m_rows += count;
        endInsertRows();
    }
    void removeAtTop(int count)
    {
        beginRemoveRows({}, 0, count - 1);
        m_rows -= count;
        m_offset += count;
        endRemoveRows();
    }
    void reorder()
    {
        emit layoutAboutToBeChanged();
        m_offset += 1000;
        emit layoutChanged();
    }
    void reset(int rows)
    {
        beginResetModel();
        m_rows = rows;
        m_offset += 5000;
        endResetModel();
    }

private:
    int m_rows;
    int m_offset = 0;
};

// What the accessibility framework was told about the grid under test.
struct Told {
    QAccessible::Event type;
    int child;         // the child number the event gives, -1 for none
    bool childExists;  // that number is one of the grid's children when the event is sent
    QString text;      // the text of what the event names
    int row;           // the model row of the cell the event names, -1 when it names no cell
};

QPointer<GridView> s_view;
QList<Told> s_told;

void recordEvent(QAccessibleEvent* event)
{
    if (!s_view || (event->object() && event->object() != s_view))
        return;
    QAccessibleInterface* named = event->accessibleInterface();
    if (!event->object()) {
        // An event through a cell's own interface: keep it when the cell is one of the grid's.
        QAccessibleInterface* parent = named ? named->parent() : nullptr;
        if (!parent || parent->object() != s_view)
            return;
    }
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(s_view);
    Told told{event->type(), event->child(), event->child() >= 0 && event->child() < grid->childCount(), {}, -1};
    if (named) {
        told.text = named->text(QAccessible::Name);
        if (QAccessibleTableCellInterface* cell = named->tableCellInterface())
            told.row = cell->rowIndex();
    }
    s_told << told;
}

int countTold(QAccessible::Event type)
{
    return int(std::count_if(s_told.cbegin(), s_told.cend(), [type](const Told& told) { return told.type == type; }));
}

// The model rows whose rectangles meet the viewport: what the user sees of the grid.
QList<int> rowsSeen(const GridView& view)
{
    QList<int> rows;
    const int height = view.viewport()->height();
    const int from = qMax(0, view.rowAt(0) - 3);
    for (int row = from; row < qMin(from + 200, view.model()->rowCount()); ++row) {
        const QRect cell = view.visualRect(view.model()->index(row, 0));
        if (cell.bottom() >= 0 && cell.top() < height)
            rows << row;
    }
    return rows;
}

// Runs the event loop until what the view and the grid had still to do is done.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class tst_gridview : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void childrenAreTheRowsOnScreen_data();
    void childrenAreTheRowsOnScreen();
    void childNumbersAndCellsAgree_data();
    void childNumbersAndCellsAgree();
    void eventsNameCellsOnScreen_data();
    void eventsNameCellsOnScreen();
    void interfacesOfRowsGoneFromTheScreenAreDeleted();
    void cellsAskedForFarAwayAreNotKept();
    void aChangeOfTheRowsShownIsToldOnce_data();
    void aChangeOfTheRowsShownIsToldOnce();
    void nothingIsToldWithAccessibilityOff();
    void editingWorksWithAccessibilityOn();
    void tabLeavesTheGridAndArrowsMoveWithin();
    void tabLeavesACellBeingEditedAndKeepsTheEdit_data();
    void tabLeavesACellBeingEditedAndKeepsTheEdit();

private:
    QAccessibleInterface* grid() const { return QAccessible::queryAccessibleInterface(m_view.get()); }
    void scrollTo(int row);
    void checkChildrenShow(const QList<int>& rows);

    std::unique_ptr<Rows> m_model;
    std::unique_ptr<GridView> m_view;
};

void tst_gridview::init()
{
    m_model = std::make_unique<Rows>(1'000'000);
    m_view = std::make_unique<GridView>();
    m_view->setModel(m_model.get());
    m_view->resize(380, 260);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_view->verticalHeader()->hide();
    // As a screen reader's bridge does when it starts (the grids watch for it from the first one on).
    // QAccessible::isActive() stays false without a bridge, and Qt then drops every event before an
    // update handler would see it: the test looks at what the grid sends instead.
    GridView::sendAccessibilityEvent = recordEvent;
    QAccessible::setActive(true);
    s_view = m_view.get();
    settle();
    s_told.clear();
}

void tst_gridview::cleanup()
{
    s_view = nullptr;
    m_view.reset();
    m_model.reset();
    s_told.clear();
}

void tst_gridview::scrollTo(int row)
{
    if (row < 0)
        m_view->scrollToBottom();
    else
        m_view->scrollTo(m_model->index(row, 0), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
}

// The grid's children are the three column headers and then the cells of rows, row by row.
void tst_gridview::checkChildrenShow(const QList<int>& rows)
{
    QAccessibleInterface* table = grid();
    QCOMPARE(table->childCount(), 3 + 3 * rows.size());
    for (int column = 0; column < 3; ++column) {
        QAccessibleInterface* header = table->child(column);
        QVERIFY(header);
        QCOMPARE(header->role(), QAccessible::ColumnHeader);
        QCOMPARE(header->text(QAccessible::Name), QStringLiteral("Spalte %1").arg(column));
    }
    for (int line = 0; line < rows.size(); ++line) {
        for (int column = 0; column < 3; ++column) {
            QAccessibleInterface* cell = table->child(3 + 3 * line + column);
            QVERIFY(cell);
            QCOMPARE(cell->role(), QAccessible::Cell);
            QCOMPARE(cell->text(QAccessible::Name), m_model->textOf(rows[line], column));
            QCOMPARE(cell->tableCellInterface()->rowIndex(), rows[line]);
            QCOMPARE(cell->tableCellInterface()->columnIndex(), column);
        }
    }
}

void tst_gridview::childrenAreTheRowsOnScreen_data()
{
    QTest::addColumn<int>("scrolledTo"); // the row scrolled to the top; -1: to the end
    QTest::addColumn<int>("rowShown");
    QTest::addColumn<QString>("cellText"); // its text in column 1
    QTest::newRow("top") << 0 << 0 << QStringLiteral("Zeile 0 Spalte 1");
    QTest::newRow("middle") << 500'000 << 500'000 << QStringLiteral("Zeile 500000 Spalte 1");
    QTest::newRow("end") << -1 << 999'999 << QStringLiteral("Zeile 999999 Spalte 1");
}

void tst_gridview::childrenAreTheRowsOnScreen()
{
    QFETCH(int, scrolledTo);
    QFETCH(int, rowShown);
    QFETCH(QString, cellText);
    scrollTo(scrolledTo);

    QAccessibleInterface* table = grid();
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QVERIFY(table->tableInterface());
    // The table has the model's rows and columns ("row 500001 of 1000000") ...
    QCOMPARE(table->tableInterface()->rowCount(), 1'000'000);
    QCOMPARE(table->tableInterface()->columnCount(), 3);
    QCOMPARE(table->text(QAccessible::Name), m_view->accessibleName());
    // ... and as children the header cells and the cells of the few rows the user sees.
    const QList<int> rows = rowsSeen(*m_view);
    QVERIFY(rows.size() >= 4 && rows.size() <= 20);
    QVERIFY(rows.contains(rowShown));
    QVERIFY(table->childCount() <= 3 * (1 + m_view->viewport()->height() / m_view->rowHeight(rowShown) + 2));
    checkChildrenShow(rows);

    const int line = int(rows.indexOf(rowShown));
    QCOMPARE(table->child(3 + 3 * line + 1)->text(QAccessible::Name), cellText);
    const QRect shown = m_view->visualRect(m_model->index(rowShown, 1));
    QCOMPARE(table->child(3 + 3 * line + 1)->rect(), QRect(m_view->viewport()->mapToGlobal(shown.topLeft()), shown.size()));
}

void tst_gridview::childNumbersAndCellsAgree_data()
{
    QTest::addColumn<bool>("rowHeaders");
    QTest::newRow("row headers hidden") << false;
    QTest::newRow("row headers shown") << true;
}

void tst_gridview::childNumbersAndCellsAgree()
{
    QFETCH(bool, rowHeaders);
    m_view->verticalHeader()->setVisible(rowHeaders);
    scrollTo(300'000);
    QAccessibleInterface* table = grid();
    const QList<int> rows = rowsSeen(*m_view);
    const int perRow = rowHeaders ? 4 : 3;
    QCOMPARE(table->childCount(), 3 + perRow * rows.size());

    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface* child = table->child(i);
        QVERIFY(child);
        QCOMPARE(table->indexOfChild(child), i);
        QCOMPARE(table->child(i), child); // the same interface when asked again
        QCOMPARE(child->parent(), table);
        if (i < 3)
            continue;
        const int row = rows[(i - 3) / perRow];
        const int column = (i - 3) % perRow - (rowHeaders ? 1 : 0);
        if (column < 0) {
            QCOMPARE(child->role(), QAccessible::RowHeader);
            QCOMPARE(child->text(QAccessible::Name), QStringLiteral("Nr. %1").arg(row + 1));
            continue;
        }
        QCOMPARE(child->role(), QAccessible::Cell);
        QCOMPARE(child->text(QAccessible::Name), m_model->textOf(row, column));
        QCOMPARE(table->tableInterface()->cellAt(row, column), child);
        QAccessibleTableCellInterface* cell = child->tableCellInterface();
        QCOMPARE(cell->table(), table);
        QCOMPARE(cell->columnHeaderCells(), QList<QAccessibleInterface*>{table->child(column)});
        QCOMPARE(cell->rowHeaderCells().size(), rowHeaders ? 1 : 0);
        if (rowHeaders)
            QCOMPARE(cell->rowHeaderCells().first(), table->child(i - column - 1));
        if (m_view->viewport()->rect().contains(m_view->visualRect(m_model->index(row, column)))) {
            const QPoint centre = child->rect().center();
            QCOMPARE(table->childAt(centre.x(), centre.y()), child);
        }
    }
    QVERIFY(!table->child(table->childCount()));
    QVERIFY(!table->child(-1));

    // A cell far away answers by its row and column, and is no child.
    QAccessibleInterface* far = table->tableInterface()->cellAt(10, 2);
    QVERIFY(far);
    QCOMPARE(far->text(QAccessible::Name), QStringLiteral("Zeile 10 Spalte 2"));
    QCOMPARE(far->tableCellInterface()->rowIndex(), 10);
    QCOMPARE(table->indexOfChild(far), -1);
    QVERIFY(far->state().offscreen);
    QVERIFY(!table->tableInterface()->cellAt(1'000'000, 0));
}

void tst_gridview::eventsNameCellsOnScreen_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("a row on the screen") << 2;
    QTest::newRow("a row far below (the grid scrolls)") << 700'000;
    QTest::newRow("the last row") << 999'999;
}

void tst_gridview::eventsNameCellsOnScreen()
{
    QFETCH(int, row);
    m_view->setCurrentIndex(m_model->index(row, 1));
    QCoreApplication::processEvents();

    const QString text = m_model->textOf(row, 1);
    for (const QAccessible::Event type : {QAccessible::Focus, QAccessible::SelectionAdd}) {
        const auto told = std::find_if(s_told.cbegin(), s_told.cend(), [type](const Told& t) { return t.type == type; });
        QVERIFY2(told != s_told.cend(), qPrintable(QStringLiteral("no event %1").arg(int(type))));
        QCOMPARE(told->text, text);
        QCOMPARE(told->row, row);
    }
    // The focus names the current cell by its number among the grid's children.
    const Told focus = *std::find_if(s_told.cbegin(), s_told.cend(), [](const Told& t) { return t.type == QAccessible::Focus; });
    QVERIFY(focus.child >= 0);
    QVERIFY(focus.childExists);
    QCOMPARE(grid()->child(focus.child)->text(QAccessible::Name), text);
    // No event gives a number that is no child (as numbers among all cells of the model would be).
    for (const Told& told : std::as_const(s_told))
        QVERIFY2(told.child < 0 || told.childExists, qPrintable(QString::number(told.child)));
}

void tst_gridview::interfacesOfRowsGoneFromTheScreenAreDeleted()
{
    QAccessibleInterface* table = grid();
    const QList<int> rowsBefore = rowsSeen(*m_view);
    QList<QAccessible::Id> ids;
    for (int i = 0; i < table->childCount(); ++i)
        ids << QAccessible::uniqueId(table->child(i));
    ids << QAccessible::uniqueId(table->tableInterface()->cellAt(600'000, 2));
    QCOMPARE(ids.size(), 3 + 3 * rowsBefore.size() + 1);

    scrollTo(500'000);
    const QList<int> rowsAfter = rowsSeen(*m_view);
    QVERIFY(rowsAfter.contains(500'000));
    int headers = 0;
    for (const QAccessible::Id id : std::as_const(ids)) {
        QAccessibleInterface* still = QAccessible::accessibleInterface(id);
        if (!still)
            continue;
        if (still->role() == QAccessible::ColumnHeader) {
            ++headers; // the headers stay on the screen
            continue;
        }
        // Qt may hand a freed number to a new interface; then it is one of a row shown now.
        QVERIFY(still->tableCellInterface());
        QVERIFY2(rowsAfter.contains(still->tableCellInterface()->rowIndex()),
                 qPrintable(QStringLiteral("row %1 is off the screen").arg(still->tableCellInterface()->rowIndex())));
    }
    QCOMPARE(headers, 3);
    checkChildrenShow(rowsAfter);
}

void tst_gridview::cellsAskedForFarAwayAreNotKept()
{
    QAccessibleTableInterface* table = grid()->tableInterface();
    const QList<int> rows = rowsSeen(*m_view);
    QSet<QAccessible::Id> ids;
    for (int row = 1000; row < 6000; ++row) {
        QAccessibleInterface* cell = table->cellAt(row, row % 3);
        QVERIFY(cell);
        if (row % 997 == 0)
            QCOMPARE(cell->text(QAccessible::Name), m_model->textOf(row, row % 3));
        ids << QAccessible::uniqueId(cell);
    }
    const auto offScreenCellsAlive = [&] {
        int alive = 0;
        for (const QAccessible::Id id : std::as_const(ids)) {
            QAccessibleInterface* cell = QAccessible::accessibleInterface(id);
            if (cell && cell->tableCellInterface() && cell->tableCellInterface()->table() == grid()
                && !rows.contains(cell->tableCellInterface()->rowIndex()))
                ++alive;
        }
        return alive;
    };
    // 5000 cells asked for: a few stay until the event loop runs again, none after that.
    QVERIFY(offScreenCellsAlive() <= GridView::offScreenCellsKept);
    QCoreApplication::processEvents();
    QCOMPARE(offScreenCellsAlive(), 0);
    checkChildrenShow(rows);
}

namespace {
enum class Change { PageDown, Sideways, AddedAfterEnd, AddedAtTop, RemovedAtTop, NewOrder, NewResult, Taller, CurrentOnScreen };
}
Q_DECLARE_METATYPE(Change)

void tst_gridview::aChangeOfTheRowsShownIsToldOnce_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("told"); // ObjectReorder events on the grid
    QTest::newRow("a page down") << Change::PageDown << 1;
    QTest::newRow("scrolled sideways") << Change::Sideways << 0;
    QTest::newRow("rows added after the end (the count grows)") << Change::AddedAfterEnd << 0;
    QTest::newRow("rows added at the top") << Change::AddedAtTop << 1;
    QTest::newRow("rows removed at the top") << Change::RemovedAtTop << 1;
    QTest::newRow("rows in a new order") << Change::NewOrder << 1;
    QTest::newRow("a new result") << Change::NewResult << 1;
    QTest::newRow("the grid made taller") << Change::Taller << 1;
    QTest::newRow("another current row on the screen") << Change::CurrentOnScreen << 0;
}

void tst_gridview::aChangeOfTheRowsShownIsToldOnce()
{
    QFETCH(Change, change);
    QFETCH(int, told);
    for (int column = 0; column < 3; ++column)
        m_view->setColumnWidth(column, 200); // wider than the grid, so that it scrolls sideways
    settle();
    // The cells on the screen have interfaces, as after a screen reader has read them.
    const QList<int> rowsBefore = rowsSeen(*m_view);
    checkChildrenShow(rowsBefore);
    s_told.clear();

    switch (change) {
    case Change::PageDown:
        m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value() + m_view->verticalScrollBar()->pageStep());
        break;
    case Change::Sideways:
        m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->maximum());
        break;
    case Change::AddedAfterEnd:
        m_model->addAtEnd(256);
        break;
    case Change::AddedAtTop:
        m_model->addAtTop(2);
        break;
    case Change::RemovedAtTop:
        m_model->removeAtTop(2);
        break;
    case Change::NewOrder:
        m_model->reorder();
        break;
    case Change::NewResult:
        m_model->reset(400);
        break;
    case Change::Taller:
        m_view->resize(m_view->width(), m_view->height() + 120);
        break;
    case Change::CurrentOnScreen:
        m_view->setCurrentIndex(m_model->index(1, 0));
        break;
    }
    settle();

    QCOMPARE(countTold(QAccessible::ObjectReorder), told);
    // What the grid tells is what the screen shows now, with the model's texts of now.
    checkChildrenShow(rowsSeen(*m_view));
}

void tst_gridview::nothingIsToldWithAccessibilityOff()
{
    QAccessible::setActive(false);
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->pageStep());
    m_view->setCurrentIndex(m_model->index(40, 1));
    m_model->addAtTop(3);
    m_model->reset(100);
    QCoreApplication::processEvents();
    QCOMPARE(s_told.size(), 0);

    // Switched on again, the grid answers for what it shows then.
    QAccessible::setActive(true);
    m_view->setCurrentIndex(m_model->index(2, 0));
    QCOMPARE(countTold(QAccessible::Focus), 1);
    checkChildrenShow(rowsSeen(*m_view));
}

// The standing-order grid edits its cells: the editor opens, and moving to another row commits it.
void tst_gridview::editingWorksWithAccessibilityOn()
{
    QStandardItemModel orders(3, 2);
    for (int row = 0; row < 3; ++row)
        orders.setItem(row, 1, new QStandardItem(QStringLiteral("Miete %1").arg(row)));
    m_view->setModel(&orders);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_view->setFocus();
    m_view->setCurrentIndex(orders.index(0, 1));
    QTest::keyClick(m_view.get(), Qt::Key_F2);
    auto* editor = m_view->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("Pacht"));
    m_view->setCurrentIndex(orders.index(1, 1));
    QCOMPARE(orders.item(0, 1)->text(), QStringLiteral("Pacht"));
    QCOMPARE(countTold(QAccessible::Focus), 2);
    QCOMPARE(grid()->tableInterface()->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("Pacht"));
    m_view->setModel(m_model.get());
}

namespace {

// A window with a field, a grid of three editable rows and a button, in this tab order.
struct GridBetweenControls {
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    GridView* grid = new GridView(&window);
    QPushButton* after = new QPushButton(QStringLiteral("Weiter"), &window);
    QStandardItemModel cells{3, 3};

    GridBetweenControls()
    {
        before->setObjectName(QStringLiteral("before"));
        grid->setObjectName(QStringLiteral("grid"));
        after->setObjectName(QStringLiteral("after"));
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                cells.setItem(row, column, new QStandardItem(QStringLiteral("%1/%2").arg(row).arg(column)));
        }
        grid->setModel(&cells);
        grid->setEditTriggers(QAbstractItemView::EditKeyPressed);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        window.resize(400, 300);
    }
};

} // namespace

void tst_gridview::tabLeavesTheGridAndArrowsMoveWithin()
{
    GridBetweenControls w;
    w.grid->setCurrentIndex(w.cells.index(0, 0));
    ZELVIN_COMPARE_TAB_ORDER(w.before, (QStringList{"before", "grid", "after"}));
    ZELVIN_COMPARE_TAB_ORDER(w.grid, (QStringList{"grid", "after", "before"}));
    w.grid->setFocus();
    QTest::keyClick(w.grid, Qt::Key_Right);
    QTest::keyClick(w.grid, Qt::Key_Down);
    QCOMPARE(w.grid->currentIndex(), w.cells.index(1, 1));
    QTest::keyClick(w.grid, Qt::Key_Left);
    QCOMPARE(w.grid->currentIndex(), w.cells.index(1, 0));
    QCOMPARE(QApplication::focusWidget(), w.grid);
}

void tst_gridview::tabLeavesACellBeingEditedAndKeepsTheEdit_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QString>("reached");
    QTest::newRow("Tab") << false << "after";
    QTest::newRow("Shift+Tab") << true << "before";
}

void tst_gridview::tabLeavesACellBeingEditedAndKeepsTheEdit()
{
    QFETCH(bool, backwards);
    QFETCH(QString, reached);
    GridBetweenControls w;
    w.window.show();
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.grid->setFocus();
    w.grid->setCurrentIndex(w.cells.index(1, 1));
    QTest::keyClick(w.grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit*>(editor));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("neu"));
    QTest::keyClick(editor, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(zelvin::test::focusedControlName(), reached);
    QCOMPARE(w.cells.item(1, 1)->text(), QStringLiteral("neu"));
    QCOMPARE(w.grid->currentIndex(), w.cells.index(1, 1));
    QVERIFY(!w.grid->indexWidget(w.cells.index(1, 1))); // the editor is closed
}

ZELVIN_WIDGET_TEST_MAIN(tst_gridview)

#include "tst_gridview.moc"
