#include "reportrenderer.h"

#include "engineerrors.h"
#include "preparedreport.h"
#include "reportdatabase.h"
#include "core/dates.h"
#include "core/money.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zelvin::report {

namespace {

const QColor negativeRed(190, 0, 0);
const QColor stripe(242, 242, 242);
const QColor ruleGrey(90, 90, 90);

QFont reportFont(double points, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                      QStringLiteral("Helvetica")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Everything about the page that does not change from page to page, in device units.
struct PageFrame {
    QFont title = reportFont(14, true);
    QFont heading = reportFont(10);
    QFont header = reportFont(9, true);
    QFont body = reportFont(9);
    QFont bodyBold = reportFont(9, true);
    QFont footer = reportFont(8);

    double mm = 1;
    double width = 0, height = 0;
    double padding = 0;
    double titleHeight = 0, headingHeight = 0, rowHeight = 0, footerHeight = 0;
    double tableTop = 0;      // top of the header row
    double firstRowTop = 0;   // top of the first row under it
    int linesPerPage = 1;
    QList<double> columnLeft, columnWidth;
};

PageFrame measure(const PreparedReport& report, QPagedPaintDevice& device)
{
    PageFrame f;
    f.mm = device.logicalDpiX() / 25.4;
    f.width = device.width();
    f.height = device.height();
    f.padding = 1.2 * f.mm;
    f.titleHeight = QFontMetricsF(f.title, &device).height() * 1.3;
    f.headingHeight = QFontMetricsF(f.heading, &device).height() * 1.3;
    f.rowHeight = QFontMetricsF(f.body, &device).height() * 1.35;
    f.footerHeight = QFontMetricsF(f.footer, &device).height() * 2.2;
    f.tableTop = f.titleHeight + report.heading.size() * f.headingHeight + 3 * f.mm;
    f.firstRowTop = f.tableTop + f.rowHeight + 0.6 * f.mm;
    const double room = f.height - f.footerHeight - f.firstRowTop;
    f.linesPerPage = std::max(1, int(std::floor(room / f.rowHeight)));

    // Fixed widths as given, the rest of the line to the columns without one, shared equally.
    const auto& columns = report.layout.columns;
    double fixed = 0;
    int flexible = 0;
    for (const ReportColumn& column : columns) {
        fixed += column.widthMm * f.mm;
        flexible += column.widthMm == 0 ? 1 : 0;
    }
    const double rest = flexible > 0 ? std::max(0.0, f.width - fixed) / flexible : 0;
    double left = 0;
    for (const ReportColumn& column : columns) {
        const double width = column.widthMm > 0 ? column.widthMm * f.mm : rest;
        f.columnLeft << left;
        f.columnWidth << width;
        left += width;
    }
    return f;
}

class PagePainter {
public:
    PagePainter(const PreparedReport& report, QPainter& painter, const PageFrame& frame, int pages)
        : m_report(report), m_painter(painter), m_f(frame), m_pages(pages),
          m_bodyMetrics(frame.body, painter.device()), m_boldMetrics(frame.bodyBold, painter.device()),
          m_headerMetrics(frame.header, painter.device())
    {
    }

    void beginPage(int page)
    {
        m_page = page;
        m_line = 0;
        QPainter& p = m_painter;
        p.setPen(Qt::black);
        p.setFont(m_f.title);
        p.drawText(QRectF(0, 0, m_f.width, m_f.titleHeight), Qt::AlignLeft | Qt::AlignVCenter, m_report.layout.title);
        p.setFont(m_f.heading);
        double y = m_f.titleHeight;
        for (const QString& line : m_report.heading) {
            p.drawText(QRectF(0, y, m_f.width, m_f.headingHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += m_f.headingHeight;
        }

        p.setFont(m_f.header);
        m_metrics = &m_headerMetrics;
        const auto& columns = m_report.layout.columns;
        for (int i = 0; i < columns.size(); ++i)
            drawCell(i, m_f.tableTop, columns[i].title, alignmentOf(columns[i].kind));
        p.setPen(QPen(ruleGrey, 0.25 * m_f.mm));
        const double rule = m_f.tableTop + m_f.rowHeight + 0.2 * m_f.mm;
        p.drawLine(QPointF(0, rule), QPointF(m_f.width, rule));
        p.setPen(Qt::black);
        p.setFont(m_f.body);
        m_metrics = &m_bodyMetrics;
    }

    void endPage()
    {
        QPainter& p = m_painter;
        const double top = m_f.height - m_f.footerHeight;
        p.setPen(QPen(ruleGrey, 0.15 * m_f.mm));
        p.drawLine(QPointF(0, top + 0.3 * m_f.mm), QPointF(m_f.width, top + 0.3 * m_f.mm));
        p.setPen(Qt::black);
        p.setFont(m_f.footer);
        const QRectF area(0, top + 0.8 * m_f.mm, m_f.width, m_f.footerHeight - 0.8 * m_f.mm);
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Gedruckt am %1").arg(formatDate(m_report.printedAt.date())));
        p.drawText(area, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Seite %1 von %2").arg(m_page).arg(m_pages));
        p.setFont(m_f.body);
    }

    bool pageFull() const { return m_line >= m_f.linesPerPage; }

    void drawRow(const ReportStatement& row)
    {
        const double top = lineTop();
        if (m_rowIndex++ % 2 == 1)
            m_painter.fillRect(QRectF(0, top, m_f.width, m_f.rowHeight), stripe);
        const auto& columns = m_report.layout.columns;
        for (int i = 0; i < columns.size(); ++i) {
            const ReportColumn& column = columns[i];
            if (row.isNull(column.field))
                continue;
            switch (column.kind) {
            case CellKind::Text:
                drawCell(i, top, row.text(column.field), Qt::AlignLeft);
                break;
            case CellKind::Date:
                drawCell(i, top, formatStoredDate(row.text(column.field)), Qt::AlignLeft);
                break;
            case CellKind::Amount:
                drawAmount(i, top, row.integer(column.field));
                break;
            }
        }
        ++m_line;
    }

    void drawTotal(const TotalLine& line, const QList<Cents>& sums, bool first)
    {
        const double top = lineTop();
        QPainter& p = m_painter;
        if (first) {
            p.setPen(QPen(ruleGrey, 0.25 * m_f.mm));
            p.drawLine(QPointF(0, top + 0.1 * m_f.mm), QPointF(m_f.width, top + 0.1 * m_f.mm));
            p.setPen(Qt::black);
        }
        p.setFont(m_f.bodyBold);
        m_metrics = &m_boldMetrics;
        // The label runs from the left edge up to the first figure.
        double labelWidth = m_f.width;
        for (const TotalFigure& figure : line.figures)
            labelWidth = std::min(labelWidth, m_f.columnLeft[figure.column]);
        p.drawText(QRectF(m_f.padding, top, labelWidth - 2 * m_f.padding, m_f.rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   line.label);
        for (int i = 0; i < line.figures.size(); ++i)
            drawAmount(line.figures[i].column, top, sums[i]);
        p.setFont(m_f.body);
        m_metrics = &m_bodyMetrics;
        ++m_line;
    }

private:
    double lineTop() const { return m_f.firstRowTop + m_line * m_f.rowHeight; }

    static Qt::Alignment alignmentOf(CellKind kind) { return kind == CellKind::Amount ? Qt::AlignRight : Qt::AlignLeft; }

    void drawCell(int column, double top, const QString& text, Qt::Alignment alignment)
    {
        const QRectF cell(m_f.columnLeft[column] + m_f.padding, top, m_f.columnWidth[column] - 2 * m_f.padding, m_f.rowHeight);
        const QFontMetricsF& metrics = *m_metrics;
        const QString shown = metrics.horizontalAdvance(text) > cell.width()
                                  ? metrics.elidedText(text, Qt::ElideRight, cell.width())
                                  : text;
        m_painter.drawText(cell, alignment | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

    void drawAmount(int column, double top, Cents amount)
    {
        if (amount < 0)
            m_painter.setPen(negativeRed);
        drawCell(column, top, formatAmount(amount), Qt::AlignRight);
        if (amount < 0)
            m_painter.setPen(Qt::black);
    }

    const PreparedReport& m_report;
    QPainter& m_painter;
    const PageFrame& m_f;
    int m_pages;
    int m_page = 0;
    int m_line = 0;
    qint64 m_rowIndex = 0;
    QFontMetricsF m_bodyMetrics, m_boldMetrics, m_headerMetrics;
    const QFontMetricsF* m_metrics = &m_bodyMetrics;
};

} // namespace

void useA4(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 14, 14, 12),
                                     QPageLayout::Millimeter));
}

int renderReport(const PreparedReport& report, QPagedPaintDevice& device)
{
    ReportDatabase db(report.databasePath);
    db.beginRead(); // the count and the rows see the same state of the file

    qint64 rows = 0;
    {
        ReportStatement count(db, report.countSql, report.values);
        if (count.next())
            rows = count.integer(0);
    }

    const PageFrame frame = measure(report, device);
    const qint64 lines = rows + report.layout.totals.size();
    const int pages = int(std::max<qint64>(1, (lines + frame.linesPerPage - 1) / frame.linesPerPage));

    QPainter painter;
    if (!painter.begin(&device)) {
        throw engineError(EngineError::PrintFailed,
                          QStringLiteral("Der Bericht „%1“ kann nicht ausgegeben werden: Der Drucker oder die "
                                         "Datei steht nicht zur Verfügung.")
                              .arg(report.layout.title));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    PagePainter page(report, painter, frame, pages);
    int pageNumber = 1;
    page.beginPage(pageNumber);
    const auto nextPageIfFull = [&] {
        if (!page.pageFull())
            return;
        page.endPage();
        device.newPage();
        page.beginPage(++pageNumber);
    };

    QList<QList<Cents>> sums;
    for (const TotalLine& line : report.layout.totals)
        sums << QList<Cents>(line.figures.size(), 0);

    ReportStatement statement(db, report.rowsSql, report.values);
    qint64 printed = 0;
    // More rows than counted cannot happen inside the read transaction; the guard keeps the
    // page numbers right whatever happens.
    while (printed < rows && statement.next()) {
        nextPageIfFull();
        page.drawRow(statement);
        for (int t = 0; t < report.layout.totals.size(); ++t) {
            const auto& figures = report.layout.totals[t].figures;
            for (int i = 0; i < figures.size(); ++i) {
                if (!statement.isNull(figures[i].field))
                    sums[t][i] += statement.integer(figures[i].field);
            }
        }
        ++printed;
    }
    for (int t = 0; t < report.layout.totals.size(); ++t) {
        nextPageIfFull();
        page.drawTotal(report.layout.totals[t], sums[t], t == 0);
    }
    page.endPage();
    painter.end();
    return pageNumber;
}

} // namespace zelvin::report
