#pragma once

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QTextLayout>
#include <QtMath>
#include <QTest>
#include <QToolTip>

namespace zelvin::test {

// A cell's text as the style paints it: laid out in one line, elided when its natural width exceeds
// the room (which may be more than the sum of the characters' advances).
inline int laidOutWidth(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return qCeil(line.naturalTextWidth());
}

// The texts a grid cuts, one line each: every heading, in the header's font as it is painted beside a
// selected row (bold where the header marks the sections of the selection), between the style's
// header margins; and the text of every cell in the rows on screen, in the grid's font, between the
// style's text margins and beside the grid line, except in the column skip (the remark, whose whole
// text the tooltip shows).
inline QStringList cutTexts(const QTableView* grid, int skip = -1)
{
    QStringList cut;
    const QAbstractItemModel* model = grid->model();
    const QHeaderView* header = grid->horizontalHeader();
    QFont headingFont = header->font();
    if (header->highlightSections())
        headingFont.setBold(true);
    const QFontMetrics headings(headingFont);
    const QFontMetrics cells(grid->font());
    const int headerMargins = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int cellMargins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1)
        + (grid->showGrid() ? 1 : 0);
    const auto check = [&](int column, const QString& what, int needed) {
        if (grid->columnWidth(column) < needed)
            cut << QStringLiteral("column %1, %2: %3 px needed, %4 px given").arg(column).arg(what).arg(needed).arg(grid->columnWidth(column));
    };
    const int first = grid->rowAt(0);
    const int last = grid->rowAt(grid->viewport()->height() - 1) < 0 ? model->rowCount() - 1
                                                                       : grid->rowAt(grid->viewport()->height() - 1);
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString heading = model->headerData(column, Qt::Horizontal).toString();
        check(column, QStringLiteral("heading \"%1\"").arg(heading), headings.horizontalAdvance(heading) + headerMargins);
        if (column == skip || first < 0)
            continue;
        for (int row = first; row <= last; ++row) {
            const QString text = model->index(row, column).data().toString();
            check(column, QStringLiteral("row %1 \"%2\"").arg(row).arg(text), qMax(cells.horizontalAdvance(text), laidOutWidth(text, grid->font())) + cellMargins);
        }
    }
    return cut;
}

// The room left empty right of the grid's last column (0 when the columns fill the grid or go beyond it).
inline int emptyRoomRightOfColumns(const QTableView* grid)
{
    return qMax(0, grid->viewport()->width() - grid->horizontalHeader()->length());
}

// The tooltip a user sees who rests the mouse on a cell; empty when none shows.
inline QString toolTipOf(QTableView* grid, int row, int column)
{
    QToolTip::hideText(); // the tip fades out a moment later
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000))
        return QStringLiteral("(an earlier tooltip stays)");
    const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
    QHelpEvent rest(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &rest);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Drags the right edge of a column's heading by dx pixels, as a user widens a column.
inline void dragHeadingEdge(QTableView* grid, int column, int dx)
{
    QHeaderView* header = grid->horizontalHeader();
    const QPoint edge(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2);
    QTest::mouseMove(header->viewport(), edge);
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(header->viewport(), edge + QPoint(dx * step / 4, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(dx, 0));
}

} // namespace zelvin::test
