/*
 * Paints the monthly history as printed pages: a chart on the first page, then a table that can
 * run on over several pages. The constructor turns the history into texts and cells once and works
 * out which table row each page starts with; pageCount and paintPage then rely on that list.
 * tableTopMm is used both to count the rows that fit and to place the table, so a change to the
 * layout must go through it. Measures are kept in millimetres and turned into device units only
 * while painting. The chart image is made when page 1 is first painted and kept for later calls.
 */
#include "historypage.h"

#include "history/historychart.h"
#include "history/historytable.h"
#include "printing/engine/reportrenderer.h"
#include "core/dates.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zelvin {

namespace {

// The page's parts in millimetres, as the reports measure theirs.
constexpr double titleMm = 8.5;
constexpr double headingMm = 5.5;
// Reserved only when there is a note; the note is wrapped within this height, so a longer text
// needs more room here.
constexpr double noteMm = 9;
constexpr double chartMm = 95;
constexpr double gapMm = 3;
constexpr double rowMm = 4.6;
constexpr double footerMm = 9;
constexpr double paddingMm = 1.2;
// The month's column has a fixed width; the amount columns share the rest equally.
constexpr double monthColumnMm = 42;
// The chart is drawn at this resolution, whatever the device.
constexpr double chartDpi = 300;

// The text of a frozen month's row, a little darker on paper than the hatching on the screen.
const QColor frozenRowText(110, 110, 110);

using report::negativeRed;
using report::reportFont;
using report::ruleGrey;
using report::stripe;

QColor toneColour(CellTone tone)
{
    switch (tone) {
    case CellTone::Frozen:
        return frozenRowText;
    case CellTone::Negative:
        return negativeRed;
    case CellTone::Plain:
        break;
    }
    return Qt::black;
}

// With a note the table on page 1 begins at 8.5 + 5.5 + 9 + 95 + 3 = 121 mm, without one at 112
// mm; on later pages, which have no note or chart, at 17 mm.
double tableTopMm(int page, bool withNote)
{
    if (page > 1)
        return titleMm + headingMm + gapMm;
    return titleMm + headingMm + (withNote ? noteMm : 0) + chartMm + gapMm;
}

// How many table rows fit below the table's header row on a page whose table begins there.
int rowsFrom(double topMm)
{
    // Takes off the footer, the header row and the 0.6 mm that paintPage leaves below the header;
    // the two must agree or rows run into the footer. A room of 100 mm holds floor(100 / 4.6) = 21
    // rows.
    const double room = report::printableAreaMm().height() - footerMm - topMm - rowMm - 0.6;
    // At least one row, because the constructor's loop would never end if a page took none.
    return std::max(1, int(std::floor(room / rowMm)));
}

} // namespace

HistoryPages::HistoryPages(const MonthlyHistory& history, const QString& chosen, const QDateTime& printedAt)
    : m_history(history), m_heading(historyTitle(chosen, history)), m_note(frozenNote(history)),
      m_headings(historyHeadings(history)), m_rows(historyCells(history)), m_printedAt(printedAt)
{
    int row = 0;
    // The first page is made even without rows. If page 1 had room for 20 rows and later pages for
    // 40, a table of 70 rows would start its pages at rows 0, 20 and 60.
    for (int page = 1; row < m_rows.size() || page == 1; ++page) {
        m_firstRows << row;
        row += rowsFrom(tableTopMm(page, !m_note.isEmpty()));
    }
}

QString HistoryPages::title() const
{
    return QStringLiteral("Verlauf der Monate");
}

void HistoryPages::paintPage(int page, QPainter& painter) const
{
    // Device units per millimetre, taken from the horizontal resolution and used for heights as
    // well.
    const double mm = painter.device()->logicalDpiX() / 25.4;
    const double width = report::printableAreaMm().width() * mm;
    const double height = report::printableAreaMm().height() * mm;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);

    painter.setFont(reportFont(14, true));
    painter.drawText(QRectF(0, 0, width, titleMm * mm), Qt::AlignLeft | Qt::AlignVCenter, title());
    double y = titleMm * mm;
    painter.setFont(reportFont(10));
    painter.drawText(QRectF(0, y, width, headingMm * mm), Qt::AlignLeft | Qt::AlignVCenter, m_heading);
    y += headingMm * mm;

    if (page == 1) {
        if (!m_note.isEmpty()) {
            painter.setFont(reportFont(8.5));
            painter.drawText(QRectF(0, y, width, noteMm * mm), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_note);
            y += noteMm * mm;
        }
        // The title is left empty because the page prints its own heading above the chart.
        if (m_chart.isNull())
            m_chart = renderHistoryChart(m_history, QString(), QSizeF(report::printableAreaMm().width(), chartMm), chartDpi);
        // The image has a fixed resolution and is scaled to the device, so it needs smoothing.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, y, width, chartMm * mm), m_chart);
    }

    // The table: the month, then the amounts in columns of equal width.
    const double tableTop = tableTopMm(page, !m_note.isEmpty()) * mm;
    const int columns = int(m_headings.size());
    const double amountWidth = (width - monthColumnMm * mm) / std::max(1, columns - 1);
    const double padding = paddingMm * mm;
    // The rectangle of a cell, narrowed by the padding on both sides so that a right-aligned
    // amount keeps its distance from the next column.
    const auto cell = [&](int column, double top) {
        const double left = column == 0 ? 0 : monthColumnMm * mm + (column - 1) * amountWidth;
        const double cellWidth = column == 0 ? monthColumnMm * mm : amountWidth;
        return QRectF(left + padding, top, cellWidth - 2 * padding, rowMm * mm);
    };
    painter.setFont(reportFont(9, true));
    for (int c = 0; c < columns; ++c)
        painter.drawText(cell(c, tableTop), (isAmountColumn(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                         m_headings[c]);
    painter.setPen(QPen(ruleGrey, 0.25 * mm));
    painter.drawLine(QPointF(0, tableTop + rowMm * mm + 0.2 * mm), QPointF(width, tableTop + rowMm * mm + 0.2 * mm));

    // Pages count from 1 and m_firstRows from 0: value(page - 1) is this page's first row and
    // value(page) the next page's, where this one stops.
    const int first = m_firstRows.value(page - 1);
    const int last = page < pageCount() ? m_firstRows.value(page) : int(m_rows.size());
    double top = tableTop + rowMm * mm + 0.6 * mm;
    for (int r = first; r < last; ++r) {
        // The sum is the last row of the whole table, so it gets its line and bold font on the
        // last page only.
        const bool sum = r + 1 == m_rows.size();
        if (sum) {
            painter.setPen(QPen(ruleGrey, 0.25 * mm));
            painter.drawLine(QPointF(0, top), QPointF(width, top));
        } else if ((r - first) % 2 == 1) {
            // Stripes are counted from the page's first row, so every page begins with a plain
            // one.
            painter.fillRect(QRectF(0, top, width, rowMm * mm), stripe);
        }
        painter.setFont(reportFont(9, sum));
        for (int c = 0; c < columns; ++c) {
            const HistoryCell figure = m_rows[r].value(c);
            // Set for each cell, since the previous cell or the line above the sum leaves its own
            // pen behind.
            painter.setPen(toneColour(cellTone(figure)));
            painter.drawText(cell(c, top), (isAmountColumn(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                             cellText(figure));
        }
        top += rowMm * mm;
    }

    // The footer, as on the reports' pages.
    const double footerTop = height - footerMm * mm;
    painter.setPen(QPen(ruleGrey, 0.15 * mm));
    painter.drawLine(QPointF(0, footerTop + 0.3 * mm), QPointF(width, footerTop + 0.3 * mm));
    const QRectF footer(0, footerTop + 0.8 * mm, width, (footerMm - 0.8) * mm);
    painter.setPen(Qt::black);
    painter.setFont(reportFont(8));
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Gedruckt am %1").arg(formatDate(m_printedAt.date())));
    painter.drawText(footer, Qt::AlignRight | Qt::AlignTop, QStringLiteral("Seite %1 von %2").arg(page).arg(pageCount()));
    painter.restore();
}

} // namespace zelvin
