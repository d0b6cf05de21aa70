#include "core/widgets/gridcolumns.h"
#include "core/widgets/gridview.h"
#include "gridcheck.h"
#include "testmain.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocument>

using namespace zelvin;

namespace {

// A small result: date, amount, remark, ID; rows of the same booking repeated.
QStandardItemModel* bookings(int rows, const QString& remark, QObject* parent)
{
    auto* model = new QStandardItemModel(0, 4, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("Buchungsdatum"), QStringLiteral("Betrag"),
                                      QStringLiteral("Bemerkung"), QStringLiteral("ID")});
    for (int row = 0; row < rows; ++row) {
        model->appendRow({new QStandardItem(QStringLiteral("31.12.1999")), new QStandardItem(QStringLiteral("-9.999.999.999,99")),
                          new QStandardItem(remark), new QStandardItem(QStringLiteral("99999999"))});
    }
    return model;
}

QList<int> columnWidths(const QTableView& grid)
{
    QList<int> widths;
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        widths << grid.columnWidth(column);
    return widths;
}

// The text a user reads in the tooltip (a rich-text tooltip as it is rendered).
QString shownText(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace

class tst_gridcolumns : public QObject {
    Q_OBJECT
private slots:
    void remarkTakesTheRestWhateverTheGridsWidth_data();
    void remarkTakesTheRestWhateverTheGridsWidth();
    void narrowGridScrollsAndKeepsEveryTextWhole();
    void newResultKeepsTheWidths();
    void remarkTooltipShowsThePlainText_data();
    void remarkTooltipShowsThePlainText();
    void widenedColumnKeepsItsWidth();
    void cutCellShowsItsWholeTextAsTooltip_data();
    void cutCellShowsItsWholeTextAsTooltip();
};

void tst_gridcolumns::remarkTakesTheRestWhateverTheGridsWidth_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("few rows, no vertical scroll bar") << 2;
    QTest::newRow("more rows than fit: the vertical scroll bar takes its room") << 200;
}

// Widened, narrowed, with or without a vertical scroll bar: the columns fill the grid exactly, and it
// needs no sideways scrolling.
void tst_gridcolumns::remarkTakesTheRestWhateverTheGridsWidth()
{
    QFETCH(int, rows);
    GridView grid;
    grid.setModel(bookings(rows, QStringLiteral("Miete"), &grid));
    fitColumns(&grid, {ColumnShows::Date, ColumnShows::Amount, ColumnShows::Remark, ColumnShows::Id});
    grid.resize(500, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    for (const int width : {500, 800, 450}) {
        grid.resize(width, 200);
        QTRY_COMPARE(grid.horizontalHeader()->length(), grid.viewport()->width());
        QCOMPARE(grid.verticalScrollBar()->isVisible(), rows > 5);
        QVERIFY(!grid.horizontalScrollBar()->isVisible());
        QCOMPARE(zelvin::test::cutTexts(&grid, 2), QStringList());
    }
}

// A grid too narrow for its columns keeps dates, amounts, IDs and headings whole and scrolls sideways;
// the remark keeps at least its heading.
void tst_gridcolumns::narrowGridScrollsAndKeepsEveryTextWhole()
{
    GridView grid;
    grid.setModel(bookings(3, QStringLiteral("Miete"), &grid));
    fitColumns(&grid, {ColumnShows::Date, ColumnShows::Amount, ColumnShows::Remark, ColumnShows::Id});
    grid.resize(150, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QCOMPARE(zelvin::test::cutTexts(&grid), QStringList());
    QTRY_VERIFY(grid.horizontalScrollBar()->isVisible());
}

// A new result (the model reset, its columns made anew at the default width) gets the same widths.
void tst_gridcolumns::newResultKeepsTheWidths()
{
    GridView grid;
    auto* model = bookings(3, QStringLiteral("Miete"), &grid);
    grid.setModel(model);
    fitColumns(&grid, {ColumnShows::Date, ColumnShows::Amount, ColumnShows::Remark, ColumnShows::Id});
    grid.resize(600, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QList<int> widths = columnWidths(grid);

    model->clear();
    model->setHorizontalHeaderLabels({QStringLiteral("Buchungsdatum"), QStringLiteral("Betrag"),
                                      QStringLiteral("Bemerkung"), QStringLiteral("ID")});
    model->appendRow({new QStandardItem(QStringLiteral("01.01.2000")), new QStandardItem(QStringLiteral("1,00")),
                      new QStandardItem(QStringLiteral("-")), new QStandardItem(QStringLiteral("1"))});

    QTRY_COMPARE(columnWidths(grid), widths);
}

void tst_gridcolumns::remarkTooltipShowsThePlainText_data()
{
    QTest::addColumn<QString>("remark");
    QTest::newRow("a long remark") << QStringLiteral("Übertrag für die Urlaubsreise nach Südfrankreich im Sommer");
    QTest::newRow("with a line break") << QStringLiteral("Zeile eins\nZeile zwei");
    QTest::newRow("that looks like markup") << QStringLiteral("<b>fett</b> & <i>schräg</i>");
}

void tst_gridcolumns::remarkTooltipShowsThePlainText()
{
    QFETCH(QString, remark);
    GridView grid;
    grid.setModel(bookings(2, remark, &grid));
    fitColumns(&grid, {ColumnShows::Date, ColumnShows::Amount, ColumnShows::Remark, ColumnShows::Id});
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QCOMPARE(shownText(zelvin::test::toolTipOf(&grid, 1, 2)), remark);
    QCOMPARE(zelvin::test::toolTipOf(&grid, 1, 1), QString()); // an amount shows whole, without a tooltip
}

namespace {

// Date, account, remark: a grid as the windows show them.
QStandardItemModel* namedBookings(const QString& account, QObject* parent)
{
    auto* model = new QStandardItemModel(0, 3, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("Buchungsdatum"), QStringLiteral("Konto"), QStringLiteral("Bemerkung")});
    model->appendRow({new QStandardItem(QStringLiteral("31.12.1999")), new QStandardItem(account), new QStandardItem(QStringLiteral("Miete"))});
    return model;
}

} // namespace

// A column the user widens keeps its width when the grid changes size and when a new result comes;
// the remark still takes what is left.
void tst_gridcolumns::widenedColumnKeepsItsWidth()
{
    GridView grid;
    auto* model = namedBookings(QStringLiteral("Tagesgeldkonto Sparkasse Nord"), &grid);
    grid.setModel(model);
    fitColumns(&grid, {ColumnShows::Date, ColumnShows::Name, ColumnShows::Remark});
    grid.resize(600, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const int fitted = grid.columnWidth(1);

    zelvin::test::dragHeadingEdge(&grid, 1, 80);
    QCOMPARE(grid.columnWidth(1), fitted + 80);
    QCOMPARE(chosenColumnWidths(&grid), QList<int>({0, fitted + 80, 0}));

    grid.resize(700, 250);
    model->clear();
    model->setHorizontalHeaderLabels({QStringLiteral("Buchungsdatum"), QStringLiteral("Konto"), QStringLiteral("Bemerkung")});
    QTRY_COMPARE(grid.horizontalHeader()->length(), grid.viewport()->width());
    QCOMPARE(grid.columnWidth(1), fitted + 80);

    // Given back (as a window restores what it remembered): the same width, the rest fitted.
    GridView again;
    again.setModel(namedBookings(QStringLiteral("Girokonto"), &again));
    fitColumns(&again, {ColumnShows::Date, ColumnShows::Name, ColumnShows::Remark});
    again.resize(600, 200);
    chooseColumnWidths(&again, {0, fitted + 80, 0});
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.columnWidth(1), fitted + 80);
    QCOMPARE(again.columnWidth(0), grid.columnWidth(0));
    QTRY_COMPARE(again.horizontalHeader()->length(), again.viewport()->width());
}

void tst_gridcolumns::cutCellShowsItsWholeTextAsTooltip_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("cut");
    QTest::newRow("a long name is cut") << QStringLiteral("Tagesgeldkonto der Sparkasse am Marktplatz") << true;
    QTest::newRow("a short name shows whole") << QStringLiteral("Bargeld") << false;
}

// A cell whose text is cut shows it whole when the mouse rests on it; a cell shown whole needs none.
void tst_gridcolumns::cutCellShowsItsWholeTextAsTooltip()
{
    QFETCH(QString, account);
    QFETCH(bool, cut);
    GridView grid;
    grid.setModel(namedBookings(account, &grid));
    fitColumns(&grid, {ColumnShows::Date, ColumnShows::Name, ColumnShows::Remark});
    grid.resize(600, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QCOMPARE(zelvin::test::cutTexts(&grid, 2).isEmpty(), !cut);
    QCOMPARE(shownText(zelvin::test::toolTipOf(&grid, 0, 1)), cut ? account : QString());
    QCOMPARE(zelvin::test::toolTipOf(&grid, 0, 0), QString()); // a date shows whole
}

ZELVIN_WIDGET_TEST_MAIN(tst_gridcolumns)
#include "tst_gridcolumns.moc"
