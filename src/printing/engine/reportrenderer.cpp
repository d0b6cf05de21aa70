#include "reportrenderer.h"

#include "engineerrors.h"
#include "preparedreport.h"
#include "reportdatabase.h"
#include "core/dates.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zelvin::report {

namespace {

const QMarginsF marginsMm(18, 14, 14, 12);

// The page's rows in millimetres, the same on every device.
constexpr double titleMm = 8.5;
constexpr double headingMm = 5.5;
constexpr double gapMm = 3;
constexpr double rowMm = 4.6;
constexpr double footerMm = 9;
constexpr double paddingMm = 1.2;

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

double tableTopMm(const PreparedReport& report)
{
    return titleMm + report.heading.size() * headingMm + gapMm;
}

int linesPerPage(const PreparedReport& report)
{
    const double room = printableAreaMm().height() - footerMm - tableTopMm(report) - rowMm - 0.6;
    return std::max(1, int(std::floor(room / rowMm)));
}

// Paints pages on one device: positions in the device's units, text at the device's resolution.
class PagePainter {
public:
    PagePainter(const PreparedReport& report, QPainter& painter, int pages, int linesPerPage,
                const QList<QList<Cents>>& sums)
        : m_report(report), m_p(painter), m_pages(pages), m_linesPerPage(linesPerPage), m_sums(sums),
          m_mm(painter.device()->logicalDpiX() / 25.4), m_width(printableAreaMm().width() * m_mm),
          m_height(printableAreaMm().height() * m_mm), m_row(rowMm * m_mm), m_padding(paddingMm * m_mm),
          m_bodyMetrics(m_body, painter.device()), m_boldMetrics(m_bold, painter.device()),
          m_headerMetrics(m_header, painter.device())
    {
        m_tableTop = tableTopMm(report) * m_mm;
        m_firstRowTop = m_tableTop + m_row + 0.6 * m_mm;
        double fixed = 0;
        int flexible = 0;
        for (const ReportColumn& column : report.layout.columns) {
            fixed += column.widthMm * m_mm;
            flexible += column.widthMm == 0 ? 1 : 0;
        }
        const double rest = flexible > 0 ? std::max(0.0, m_width - fixed) / flexible : 0;
        double left = 0;
        for (const ReportColumn& column : report.layout.columns) {
            const double width = column.widthMm > 0 ? column.widthMm * m_mm : rest;
            m_left << left;
            m_widths << width;
            left += width;
        }
    }

    void beginPage(int page, qint64 firstRow)
    {
        m_page = page;
        m_line = 0;
        m_rowIndex = firstRow;
        m_p.setPen(Qt::black);
        m_p.setFont(m_title);
        m_p.drawText(QRectF(0, 0, m_width, titleMm * m_mm), Qt::AlignLeft | Qt::AlignVCenter, m_report.layout.title);
        m_p.setFont(m_heading);
        double y = titleMm * m_mm;
        for (const QString& line : m_report.heading) {
            m_p.drawText(QRectF(0, y, m_width, headingMm * m_mm), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += headingMm * m_mm;
        }
        use(m_header, m_headerMetrics);
        const auto& columns = m_report.layout.columns;
        for (int i = 0; i < columns.size(); ++i)
            drawCell(i, m_tableTop, columns[i].title, columns[i].kind == CellKind::Amount);
        m_p.setPen(QPen(ruleGrey, 0.25 * m_mm));
        const double rule = m_tableTop + m_row + 0.2 * m_mm;
        m_p.drawLine(QPointF(0, rule), QPointF(m_width, rule));
        m_p.setPen(Qt::black);
        use(m_body, m_bodyMetrics);
    }

    void endPage()
    {
        const double top = m_height - footerMm * m_mm;
        m_p.setPen(QPen(ruleGrey, 0.15 * m_mm));
        m_p.drawLine(QPointF(0, top + 0.3 * m_mm), QPointF(m_width, top + 0.3 * m_mm));
        m_p.setPen(Qt::black);
        m_p.setFont(m_footer);
        const QRectF area(0, top + 0.8 * m_mm, m_width, (footerMm - 0.8) * m_mm);
        m_p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Gedruckt am %1").arg(formatDate(m_report.printedAt.date())));
        m_p.drawText(area, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Seite %1 von %2").arg(m_page).arg(m_pages));
        use(m_body, m_bodyMetrics);
    }

    bool pageFull() const { return m_line >= m_linesPerPage; }

    void drawRow(const ReportRow& row)
    {
        const double top = lineTop();
        if (m_rowIndex++ % 2 == 1)
            m_p.fillRect(QRectF(0, top, m_width, m_row), stripe);
        const auto& columns = m_report.layout.columns;
        for (int i = 0; i < columns.size(); ++i) {
            const ReportColumn& column = columns[i];
            if (row.isNull(column.field))
                continue;
            switch (column.kind) {
            case CellKind::Text:
                drawCell(i, top, row.text(column.field), false);
                break;
            case CellKind::Date:
                drawCell(i, top, formatStoredDate(row.text(column.field)), false);
                break;
            case CellKind::Amount:
                drawAmount(i, top, row.integer(column.field));
                break;
            }
        }
        ++m_line;
    }

    void drawTotal(int index)
    {
        const TotalLine& line = m_report.layout.totals[index];
        const double top = lineTop();
        if (index == 0) {
            m_p.setPen(QPen(ruleGrey, 0.25 * m_mm));
            m_p.drawLine(QPointF(0, top + 0.1 * m_mm), QPointF(m_width, top + 0.1 * m_mm));
            m_p.setPen(Qt::black);
        }
        use(m_bold, m_boldMetrics);
        // The label runs from the left edge up to the first figure.
        double labelRight = m_width;
        for (const TotalFigure& figure : line.figures)
            labelRight = std::min(labelRight, m_left[figure.column]);
        drawText(0, labelRight, top, line.label, false);
        for (int i = 0; i < line.figures.size(); ++i)
            drawAmount(line.figures[i].column, top, m_sums[index][i]);
        use(m_body, m_bodyMetrics);
        ++m_line;
    }

private:
    double lineTop() const { return m_firstRowTop + m_line * m_row; }

    void use(const QFont& font, const QFontMetricsF& metrics)
    {
        m_p.setFont(font);
        m_metrics = &metrics;
    }

    void drawCell(int column, double top, const QString& text, bool right)
    {
        drawText(m_left[column], m_left[column] + m_widths[column], top, text, right);
    }

    // One line of text between left and right, cut with "…" where it is too long; drawn at a
    // point, which is much cheaper than laying the text out in a rectangle.
    void drawText(double left, double right, double top, const QString& text, bool alignRight)
    {
        const QFontMetricsF& metrics = *m_metrics;
        const double room = right - left - 2 * m_padding;
        double advance = metrics.horizontalAdvance(text);
        QString shown = text;
        if (advance > room) {
            shown = metrics.elidedText(text, Qt::ElideRight, room);
            advance = metrics.horizontalAdvance(shown);
        }
        const double x = alignRight ? right - m_padding - advance : left + m_padding;
        const double baseline = top + (m_row + metrics.ascent() - metrics.descent()) / 2;
        m_p.drawText(QPointF(x, baseline), shown);
    }

    void drawAmount(int column, double top, Cents amount)
    {
        if (amount < 0)
            m_p.setPen(negativeRed);
        drawCell(column, top, formatAmount(amount), true);
        if (amount < 0)
            m_p.setPen(Qt::black);
    }

    const PreparedReport& m_report;
    QPainter& m_p;
    int m_pages;
    int m_linesPerPage;
    const QList<QList<Cents>>& m_sums;
    QFont m_title = reportFont(14, true);
    QFont m_heading = reportFont(10);
    QFont m_header = reportFont(9, true);
    QFont m_body = reportFont(9);
    QFont m_bold = reportFont(9, true);
    QFont m_footer = reportFont(8);
    double m_mm, m_width, m_height, m_row, m_padding;
    double m_tableTop = 0, m_firstRowTop = 0;
    QFontMetricsF m_bodyMetrics, m_boldMetrics, m_headerMetrics;
    const QFontMetricsF* m_metrics = &m_bodyMetrics;
    QList<double> m_left, m_widths;
    int m_page = 0;
    int m_line = 0;
    qint64 m_rowIndex = 0;
};

} // namespace

void useA4(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, marginsMm, QPageLayout::Millimeter));
}

QMarginsF pageMarginsMm()
{
    return marginsMm;
}

QSizeF printableAreaMm()
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    return {a4.width() - marginsMm.left() - marginsMm.right(), a4.height() - marginsMm.top() - marginsMm.bottom()};
}

ReportPages::ReportPages(const PreparedReport& report) : m_report(report)
{
    m_linesPerPage = linesPerPage(report);
    const auto& totals = report.layout.totals;
    ReportDatabase db(report.databasePath);
    {
        // One more row than a page holds tells whether the report is longer than one page.
        ReportStatement rows(db, report.rowsSql + QStringLiteral(" LIMIT ?"),
                             QVariantList(report.values) << qint64(m_linesPerPage + 1));
        QList<KeptRow> kept;
        while (kept.size() <= m_linesPerPage && rows.next())
            kept << KeptRow(rows, int(report.layout.fields.size()));
        if (kept.size() <= m_linesPerPage) {
            m_rows = kept.size();
            for (const TotalLine& line : totals) {
                QList<Cents> sums;
                for (const TotalFigure& figure : line.figures) {
                    Cents sum = 0;
                    for (const KeptRow& row : kept)
                        sum += row.isNull(figure.field) ? 0 : row.integer(figure.field);
                    sums << sum;
                }
                m_sums << sums;
            }
            m_kept = std::move(kept);
        }
    }
    if (!m_kept) {
        ReportStatement summary(db, report.summarySql, report.values);
        int column = 1;
        const bool found = summary.next();
        m_rows = found ? summary.integer(0) : 0;
        for (const TotalLine& line : totals) {
            QList<Cents> sums;
            for (int i = 0; i < line.figures.size(); ++i, ++column)
                sums << (found ? summary.integer(column) : 0); // an empty sum (NULL) is 0
            m_sums << sums;
        }
    }
    const qint64 lines = m_rows + totals.size();
    m_pages = int(std::max<qint64>(1, (lines + m_linesPerPage - 1) / m_linesPerPage));
}

void ReportPages::paintPage(int page, QPainter& painter) const
{
    const qint64 firstLine = qint64(page - 1) * m_linesPerPage;
    PagePainter pagePainter(m_report, painter, m_pages, m_linesPerPage, m_sums);
    pagePainter.beginPage(page, firstLine);
    if (m_kept) {
        for (qint64 i = firstLine; i < m_rows && !pagePainter.pageFull(); ++i)
            pagePainter.drawRow(m_kept->at(i));
    } else if (firstLine < m_rows) {
        ReportDatabase db(m_report.databasePath);
        QVariantList values = m_report.values;
        values << qint64(std::min<qint64>(m_linesPerPage, m_rows - firstLine)) << firstLine;
        ReportStatement rows(db, m_report.rowsSql + QStringLiteral(" LIMIT ? OFFSET ?"), values);
        while (!pagePainter.pageFull() && rows.next())
            pagePainter.drawRow(rows);
    }
    for (int t = 0; t < m_report.layout.totals.size(); ++t) {
        const qint64 line = m_rows + t;
        if (line >= firstLine && line < firstLine + m_linesPerPage)
            pagePainter.drawTotal(t);
    }
    pagePainter.endPage();
}

int ReportPages::print(QPagedPaintDevice& device) const
{
    QPainter painter;
    if (!painter.begin(&device)) {
        throw engineError(EngineError::PrintFailed,
                          QStringLiteral("Der Bericht „%1“ kann nicht ausgegeben werden: Der Drucker oder die "
                                         "Datei steht nicht zur Verfügung.")
                              .arg(m_report.layout.title));
    }
    PagePainter page(m_report, painter, m_pages, m_linesPerPage, m_sums);
    int pageNumber = 1;
    page.beginPage(pageNumber, 0);
    const auto nextPageIfFull = [&] {
        if (!page.pageFull())
            return;
        page.endPage();
        device.newPage();
        ++pageNumber;
        page.beginPage(pageNumber, qint64(pageNumber - 1) * m_linesPerPage);
    };

    if (m_kept) {
        for (const KeptRow& row : *m_kept) {
            nextPageIfFull();
            page.drawRow(row);
        }
    } else {
        ReportDatabase db(m_report.databasePath);
        ReportStatement rows(db, m_report.rowsSql, m_report.values);
        // Never more rows than counted, so that the page numbers hold whatever happens to the file.
        for (qint64 printed = 0; printed < m_rows && rows.next(); ++printed) {
            nextPageIfFull();
            page.drawRow(rows);
        }
    }
    for (int t = 0; t < m_report.layout.totals.size(); ++t) {
        nextPageIfFull();
        page.drawTotal(t);
    }
    page.endPage();
    painter.end();
    return pageNumber;
}

int renderReport(const PreparedReport& report, QPagedPaintDevice& device)
{
    return ReportPages(report).print(device);
}

} // namespace zelvin::report
