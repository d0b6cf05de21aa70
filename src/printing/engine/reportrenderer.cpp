#include "reportrenderer.h"

#include "engineerrors.h"
#include "fontglyphs.h"
#include "preparedreport.h"
#include "reportdatabase.h"
#include "core/dates.h"

#include <QGlyphRun>
#include <QImage>
#include <QRegularExpression>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace zelvin::report {

const QColor negativeRed(190, 0, 0);
const QColor stripe(242, 242, 242);
const QColor ruleGrey(90, 90, 90);

QFont reportFont(double points, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                      QStringLiteral("Helvetica")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

namespace {

const QMarginsF marginsMm(18, 14, 14, 12);

// The page's rows in millimetres, the same on every device.
constexpr double titleMm = 8.5;
constexpr double headingMm = 5.5;
constexpr double gapMm = 3;
constexpr double rowMm = 4.6;
constexpr double wrapLineMm = 3.8; // each further line of a wrapped row
constexpr double footerMm = 9;
constexpr double paddingMm = 1.2;
constexpr double fitMm = 0.001; // what floating point may add up to

// Texts are wrapped as they measure on this resolution, on every device.
constexpr double referenceDpi = 1200;


double tableTopMm(const PreparedReport& report)
{
    return titleMm + report.heading.size() * headingMm + gapMm;
}

// The height the rows of one page share: below the header row, above the footer.
double tableRoomMm(const PreparedReport& report)
{
    return printableAreaMm().height() - footerMm - tableTopMm(report) - rowMm - 0.6;
}

// The most lines a row may have: a row never grows beyond one page.
int maxLinesPerRow(const PreparedReport& report)
{
    return 1 + std::max(0, int(std::floor((tableRoomMm(report) - rowMm) / wrapLineMm)));
}

double rowHeightMm(int lines)
{
    return rowMm + (lines - 1) * wrapLineMm;
}

QList<double> columnWidthsMm(const ReportLayout& layout)
{
    double fixed = 0;
    int flexible = 0;
    for (const ReportColumn& column : layout.columns) {
        fixed += column.widthMm;
        flexible += column.widthMm == 0 ? 1 : 0;
    }
    const double rest = flexible > 0 ? std::max(0.0, printableAreaMm().width() - fixed) / flexible : 0;
    QList<double> widths;
    for (const ReportColumn& column : layout.columns)
        widths << (column.widthMm > 0 ? column.widthMm : rest);
    return widths;
}

QStringList paragraphsOf(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList paragraphs = text.split(lineBreak);
    while (paragraphs.size() > 1 && paragraphs.last().trimmed().isEmpty())
        paragraphs.removeLast();
    return paragraphs;
}

// The text in lines no wider than room: at its own line breaks, then between words, and a word
// that is wider than the room by itself between its characters.
QStringList wrapText(const QString& text, const FontGlyphs& font, double room)
{
    const auto width = [&font](QStringView part) { return font.width(part); };
    QStringList lines;
    const double blank = width(u" ");
    for (const QString& paragraph : paragraphsOf(text)) {
        if (width(paragraph) <= room) {
            lines << paragraph;
            continue;
        }
        QString line;
        double lineWidth = 0;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const double wordWidth = width(word);
            if (!line.isEmpty() && lineWidth + blank + wordWidth <= room) {
                line += u' ' + word;
                lineWidth += blank + wordWidth;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            line = word;
            lineWidth = wordWidth;
            while (line.size() > 1 && lineWidth > room) {
                // The longest beginning that fits, at least one character.
                qsizetype fits = 1, tooLong = line.size();
                while (tooLong - fits > 1) {
                    const qsizetype middle = (fits + tooLong) / 2;
                    (width(QStringView(line).left(middle)) <= room ? fits : tooLong) = middle;
                }
                if (line.at(fits - 1).isHighSurrogate() && fits > 1)
                    --fits;
                lines << line.left(fits);
                line = line.mid(fits);
                lineWidth = width(line);
            }
        }
        lines << line;
    }
    return lines;
}

// Measures the rows: how many lines each cell of a wrapping column takes, as on the reference
// device, so that every device breaks the lines and the pages alike.
class RowMeasure {
public:
    explicit RowMeasure(const PreparedReport& report)
        : m_layout(report.layout), m_reference(1, 1, QImage::Format_Mono), m_maxLines(maxLinesPerRow(report))
    {
        const int dotsPerMetre = int(std::lround(referenceDpi / 0.0254));
        m_reference.setDotsPerMeterX(dotsPerMetre);
        m_reference.setDotsPerMeterY(dotsPerMetre);
        m_font.emplace(reportFont(9), &m_reference);
        const QList<double> widths = columnWidthsMm(m_layout);
        for (int i = 0; i < m_layout.columns.size(); ++i) {
            if (m_layout.columns[i].wrap)
                m_wrapping << qMakePair(i, (widths[i] - 2 * paddingMm) * referenceDpi / 25.4);
        }
    }

    // The lines of a wrapping column's cell; the last one cut with "…" if the row would outgrow a page.
    QStringList lines(const ReportRow& row, int column) const
    {
        const ReportColumn& c = m_layout.columns[column];
        if (row.isNull(c.field))
            return {};
        for (const auto& [index, room] : m_wrapping) {
            if (index != column)
                continue;
            QStringList lines = wrapText(row.text(c.field), *m_font, room);
            if (lines.size() > m_maxLines) {
                lines.resize(m_maxLines);
                lines.last() = m_font->elided(lines.last() + QStringLiteral(" …"), room);
            }
            return lines;
        }
        return {};
    }

    int lineCount(const ReportRow& row) const
    {
        int most = 1;
        for (const auto& [index, room] : m_wrapping) {
            const int field = m_layout.columns[index].field;
            if (row.isNull(field))
                continue;
            const QString text = row.text(field);
            if (!text.contains(u'\n') && !text.contains(u'\r') && m_font->width(text) <= room)
                continue; // most remarks are short: one line
            most = std::max(most, int(lines(row, index).size()));
        }
        return most;
    }

private:
    const ReportLayout& m_layout;
    QImage m_reference;
    std::optional<FontGlyphs> m_font;
    QList<QPair<int, double>> m_wrapping; // column, room in reference pixels
    int m_maxLines;
};

// Lays the rows out on pages, one at a time: a row that does not fit on the page begins the next
// one. At the end the total lines go on the page of the last two rows: when they do not fit there,
// or that page holds only the last row, the last two rows begin a new page with the totals.
class PagePlanner {
public:
    PagePlanner(double roomMm, double openingMm, double totalsMm)
        : m_room(roomMm), m_used(openingMm), m_totals(totalsMm)
    {
        m_pages << ReportPages::PageRows{};
    }

    void add(double heightMm)
    {
        if (m_used + heightMm > m_room + fitMm && m_pages.last().count > 0) {
            m_pages << ReportPages::PageRows{m_next, 0};
            m_used = 0;
        }
        ++m_pages.last().count;
        m_used += heightMm;
        ++m_next;
        m_lastTwo = {m_lastTwo[1], heightMm};
    }

    // The pages so far; the last two may still change (see finish).
    const QList<ReportPages::PageRows>& pages() const { return m_pages; }

    QList<ReportPages::PageRows> finish()
    {
        const qint64 keep = std::min<qint64>(2, m_next);
        ReportPages::PageRows& last = m_pages.last();
        if (last.count >= keep && m_used + m_totals <= m_room + fitMm)
            return m_pages;
        const double kept = keep == 2 ? m_lastTwo[0] + m_lastTwo[1] : m_lastTwo[1];
        if (kept + m_totals > m_room + fitMm) {
            // Rows so tall that even two of them leave no room: the totals go on a page by themselves.
            m_pages << ReportPages::PageRows{m_next, 0};
            return m_pages;
        }
        if (last.count > keep) {
            last.count -= keep;
            m_pages << ReportPages::PageRows{m_next - keep, keep};
        } else {
            // The last page began with the last row: the one before it joins it.
            ReportPages::PageRows& before = m_pages[m_pages.size() - 2];
            before.count -= keep - last.count;
            last = {m_next - keep, keep};
            if (before.count == 0 && m_pages.size() > 2)
                m_pages.removeAt(m_pages.size() - 2);
        }
        return m_pages;
    }

private:
    double m_room, m_used, m_totals;
    QList<ReportPages::PageRows> m_pages;
    qint64 m_next = 0;
    std::array<double, 2> m_lastTwo{0, 0};
};

// Paints pages on one device: positions in the device's units, text at the device's resolution.
// The cells of a row are drawn as one run of glyphs per font and colour.
class PagePainter {
public:
    PagePainter(const PreparedReport& report, QPainter& painter, int pages, const RowMeasure& measure, Cents opening,
                const QList<QList<Cents>>& sums)
        : m_report(report), m_p(painter), m_pages(pages), m_measure(measure), m_opening(opening), m_sums(sums),
          m_mm(painter.device()->logicalDpiX() / 25.4), m_width(printableAreaMm().width() * m_mm),
          m_height(printableAreaMm().height() * m_mm), m_row(rowMm * m_mm), m_padding(paddingMm * m_mm),
          m_title(reportFont(14, true), painter.device()), m_heading(reportFont(10), painter.device()),
          m_footer(reportFont(8), painter.device()), m_body(reportFont(9), painter.device()),
          m_bold(reportFont(9, true), painter.device())
    {
        m_tableTop = tableTopMm(report) * m_mm;
        m_firstRowTop = m_tableTop + m_row + 0.6 * m_mm;
        double left = 0;
        for (double width : columnWidthsMm(report.layout)) {
            m_left << left;
            m_widths << width * m_mm;
            left += width * m_mm;
        }
    }

    void beginPage(int page, qint64 firstRow)
    {
        m_page = page;
        m_top = m_firstRowTop;
        m_rowIndex = firstRow;
        place(m_title, QRectF(0, 0, m_width, titleMm * m_mm), m_report.layout.title, false);
        double y = titleMm * m_mm;
        for (const QString& line : m_report.heading) {
            place(m_heading, QRectF(0, y, m_width, headingMm * m_mm), line, false);
            y += headingMm * m_mm;
        }
        m_font = &m_bold;
        const auto& columns = m_report.layout.columns;
        for (int i = 0; i < columns.size(); ++i)
            drawCell(i, m_tableTop, columns[i].title, columns[i].kind == CellKind::Amount);
        flush();
        m_p.setPen(QPen(ruleGrey, 0.25 * m_mm));
        const double rule = m_tableTop + m_row + 0.2 * m_mm;
        m_p.drawLine(QPointF(0, rule), QPointF(m_width, rule));
        m_font = &m_body;
    }

    void endPage()
    {
        flush();
        const double top = m_height - footerMm * m_mm;
        m_p.setPen(QPen(ruleGrey, 0.15 * m_mm));
        m_p.drawLine(QPointF(0, top + 0.3 * m_mm), QPointF(m_width, top + 0.3 * m_mm));
        const QRectF area(0, top + 0.8 * m_mm, m_width, (footerMm - 0.8) * m_mm);
        place(m_footer, area, QStringLiteral("Gedruckt am %1").arg(formatDate(m_report.printedAt.date())), false);
        const QString pages = m_pages < 0 ? QStringLiteral("…") : QString::number(m_pages);
        place(m_footer, area, QStringLiteral("Seite %1 von %2").arg(m_page).arg(pages), true);
        flush();
    }

    void drawRow(const ReportRow& row)
    {
        const double top = m_top;
        const double height = rowHeightMm(m_measure.lineCount(row)) * m_mm;
        if (m_rowIndex++ % 2 == 1)
            m_p.fillRect(QRectF(0, top, m_width, height), stripe);
        const auto& columns = m_report.layout.columns;
        for (int i = 0; i < columns.size(); ++i) {
            const ReportColumn& column = columns[i];
            if (row.isNull(column.field))
                continue;
            if (column.wrap) {
                const QStringList lines = m_measure.lines(row, i);
                // Broken to fit as measured on the reference device: drawn as they are.
                for (int line = 0; line < lines.size(); ++line)
                    drawCell(i, top + line * wrapLineMm * m_mm, lines[line], false, false);
                continue;
            }
            switch (column.kind) {
            case CellKind::Text:
                drawCell(i, top, oneLine(row.text(column.field)), false);
                break;
            case CellKind::Date:
                drawCell(i, top, formatStoredDate(row.text(column.field)), false);
                break;
            case CellKind::Amount:
                drawAmount(i, top, row.integer(column.field));
                break;
            }
        }
        flush();
        m_top += height;
    }

    // The line that carries the balance forward, before the first row.
    void drawOpening()
    {
        const OpeningLine& line = *m_report.layout.opening;
        m_font = &m_bold;
        drawText(0, m_left[line.figure.column], m_top, line.label, false);
        drawAmount(line.figure.column, m_top, m_opening);
        flush();
        m_font = &m_body;
        m_top += m_row;
    }

    void drawTotal(int index)
    {
        const TotalLine& line = m_report.layout.totals[index];
        const double top = m_top;
        if (index == 0) {
            m_p.setPen(QPen(ruleGrey, 0.25 * m_mm));
            m_p.drawLine(QPointF(0, top + 0.1 * m_mm), QPointF(m_width, top + 0.1 * m_mm));
        }
        m_font = &m_bold;
        // The label runs from the left edge up to the first figure.
        double labelRight = m_width;
        for (const TotalFigure& figure : line.figures)
            labelRight = std::min(labelRight, m_left[figure.column]);
        drawText(0, labelRight, top, line.label, false);
        for (int i = 0; i < line.figures.size(); ++i)
            drawAmount(line.figures[i].column, top, m_sums[index][i]);
        flush();
        m_font = &m_body;
        m_top += m_row;
    }

private:
    // A text of a column without wrapping: its line breaks become blanks.
    static QString oneLine(const QString& text)
    {
        if (!text.contains(u'\n') && !text.contains(u'\r'))
            return text;
        return paragraphsOf(text).join(u' ');
    }

    void drawCell(int column, double top, const QString& text, bool right, bool cut = true)
    {
        drawText(m_left[column], m_left[column] + m_widths[column], top, text, right, cut);
    }

    // One line of text in the current font between left and right, each side padded.
    void drawText(double left, double right, double top, const QString& text, bool alignRight, bool cut = true)
    {
        place(*m_font, QRectF(left + m_padding, top, right - left - 2 * m_padding, m_row), text, alignRight, cut);
    }

    // One line of text at the left or right edge of the area and in the middle of its height, cut
    // with "…" where it is too long (unless told not to). Its glyphs join the run of their font and
    // colour; flush() draws the runs.
    void place(const FontGlyphs& font, const QRectF& area, const QString& text, bool alignRight, bool cut = true)
    {
        const QString shown = cut ? font.elided(text, area.width()) : text;
        const double x = alignRight ? area.right() - font.width(shown) : area.left();
        const double baseline = area.top() + (area.height() + font.metrics().ascent() - font.metrics().descent()) / 2;
        if (m_run.font != &font || m_run.colour != m_colour)
            flush();
        m_run.font = &font;
        m_run.colour = m_colour;
        if (!font.addGlyphs(shown, x, baseline, m_run.glyphs, m_run.positions)) {
            // A text that needs laying out (a right-to-left script, a mark, a character the font
            // lacks): drawn through the layout, with another font where needed.
            flush();
            m_p.setPen(m_colour);
            m_p.setFont(font.font());
            m_p.drawText(QPointF(x, baseline), shown);
        }
    }

    void drawAmount(int column, double top, Cents amount)
    {
        m_colour = amount < 0 ? negativeRed : QColor(Qt::black);
        drawCell(column, top, formatAmount(amount), true);
        m_colour = Qt::black;
    }

    // Draws the glyphs gathered since the last time.
    void flush()
    {
        if (m_run.glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_run.font->rawFont());
        run.setGlyphIndexes(m_run.glyphs);
        run.setPositions(m_run.positions);
        m_p.setPen(m_run.colour);
        m_p.drawGlyphRun(QPointF(0, 0), run);
        m_run.glyphs.clear();
        m_run.positions.clear();
    }

    const PreparedReport& m_report;
    QPainter& m_p;
    int m_pages;
    const RowMeasure& m_measure;
    Cents m_opening;
    const QList<QList<Cents>>& m_sums;
    double m_mm, m_width, m_height, m_row, m_padding;
    double m_tableTop = 0, m_firstRowTop = 0, m_top = 0;
    FontGlyphs m_title, m_heading, m_footer;
    FontGlyphs m_body, m_bold; // the table's rows; its header row and the totals
    const FontGlyphs* m_font = &m_body;
    QColor m_colour = Qt::black;
    struct {
        const FontGlyphs* font = nullptr;
        QColor colour;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    } m_run;
    QList<double> m_left, m_widths;
    int m_page = 0;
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

// What is laid out of a report so far, and where the layout reads on.
struct ReportPages::Layout {
    explicit Layout(const PreparedReport& report)
        : db(report.databasePath), measure(report),
          planner(tableRoomMm(report), report.layout.opening ? rowMm : 0, report.layout.totals.size() * rowMm),
          keepAtMost(std::max(1, int(std::floor(tableRoomMm(report) / rowMm))) + 1), starts{RowPlace{}}
    {
        for (const TotalLine& line : report.layout.totals)
            sums << QList<Cents>(line.figures.size(), 0);
        if (report.layout.opening) {
            ReportStatement line(db, report.openingSql, report.openingValues);
            opening = line.next() && !line.isNull(1) ? line.integer(1) : 0;
        }
    }

    // The pages laid out: all of them once done, else those so far (the last two may yet change).
    const QList<PageRows>& pages() const { return done ? plan : planner.pages(); }

    // Where the row of that index is read from: the place before it, as recorded.
    RowPlace placeBefore(qint64 row) const
    {
        if (row == place.row)
            return place;
        for (const RowPlace& before : recent) {
            if (before.row == row)
                return before;
        }
        for (auto start = starts.crbegin(); start != starts.crend(); ++start) {
            if (start->row == row)
                return *start;
        }
        return {row, {}}; // read by OFFSET
    }

    ReportDatabase db;
    RowMeasure measure;
    PagePlanner planner;
    qint64 keepAtMost; // no page holds more rows than this; a report of no more rows is kept in memory
    RowPlace place;    // where the layout reads on
    bool done = false;
    qint64 rows = 0;
    Cents opening = 0;
    QList<QList<Cents>> sums; // per total line, per figure
    QList<PageRows> plan;     // every page, once done
    QList<RowPlace> starts;   // where each page's rows begin
    std::array<RowPlace, 3> recent; // the places before the last three rows laid out
    std::optional<QList<KeptRow>> kept;
};

namespace {

// The rows laid out in one step, a statement of a few milliseconds.
constexpr qint64 layoutWindowRows = 1000;
// The pages whose rows print() reads in one statement.
constexpr int printPagesPerRead = 20;

} // namespace

ReportPages::ReportPages(const PreparedReport& report) : m_report(report), m_layout(std::make_unique<Layout>(report))
{
}

ReportPages::~ReportPages() = default;

bool ReportPages::layOut(int page, const QDeadlineTimer& budget) const
{
    Layout& l = *m_layout;
    const auto& layout = m_report.layout;
    const int fields = int(layout.fields.size());
    while (!l.done && (page <= 0 || l.planner.pages().size() < page + 2)) {
        const bool first = l.place.row == 0;
        QList<KeptRow> window;
        const qint64 before = l.place.row;
        l.place = readRows(l.db, m_report, l.place, layoutWindowRows, [&](const ReportRow& row, const RowPlace& at) {
            if (first && window.size() < l.keepAtMost)
                window << KeptRow(row, fields);
            const qsizetype pages = l.planner.pages().size();
            ++l.rows;
            l.planner.add(rowHeightMm(l.measure.lineCount(row)));
            if (l.planner.pages().size() > pages)
                l.starts << at;
            l.recent = {l.recent[1], l.recent[2], at};
            for (int t = 0; t < layout.totals.size(); ++t) {
                for (int f = 0; f < layout.totals[t].figures.size(); ++f) {
                    const int field = layout.totals[t].figures[f].field;
                    l.sums[t][f] = addAmounts(l.sums[t][f], row.isNull(field) ? 0 : row.integer(field));
                }
            }
        });
        if (l.place.row - before < layoutWindowRows) {
            // The end: the totals find their page, and the last pages may begin on other rows.
            l.plan = l.planner.finish();
            // Only the last pages can have changed (see PagePlanner::finish).
            QList<RowPlace> starts = l.starts;
            starts.resize(l.plan.size());
            for (qsizetype i = std::max<qsizetype>(0, l.plan.size() - 3); i < l.plan.size(); ++i)
                starts[i] = l.placeBefore(l.plan[i].first);
            l.starts = std::move(starts);
            for (int t = 0; t < layout.totals.size(); ++t) {
                for (int f = 0; f < layout.totals[t].figures.size(); ++f)
                    l.sums[t][f] = addAmounts(l.sums[t][f], layout.totals[t].figures[f].plusOpening ? l.opening : 0);
            }
            if (first && l.rows <= l.keepAtMost)
                l.kept = std::move(window);
            l.done = true;
        }
        if (budget.hasExpired())
            break;
    }
    return l.done;
}

QString ReportPages::title() const
{
    return m_report.layout.title;
}

int ReportPages::pageCount() const
{
    layOut(0, QDeadlineTimer(QDeadlineTimer::Forever));
    return int(m_layout->plan.size());
}

int ReportPages::pagesLaidOut() const
{
    const Layout& l = *m_layout;
    return l.done ? int(l.plan.size()) : std::max(1, int(l.planner.pages().size()) - 2);
}

bool ReportPages::pagesKnown() const
{
    return m_layout->done;
}

bool ReportPages::layOutSome(const QDeadlineTimer& budget) const
{
    return layOut(0, budget);
}

qint64 ReportPages::rowCount() const
{
    layOut(0, QDeadlineTimer(QDeadlineTimer::Forever));
    return m_layout->rows;
}

void ReportPages::paintPage(int page, QPainter& painter) const
{
    layOut(page, QDeadlineTimer(QDeadlineTimer::Forever));
    const Layout& l = *m_layout;
    const PageRows rows = l.pages().at(page - 1);
    PagePainter pagePainter(m_report, painter, l.done ? pageCount() : -1, l.measure, l.opening, l.sums);
    pagePainter.beginPage(page, rows.first);
    if (page == 1 && m_report.layout.opening)
        pagePainter.drawOpening();
    if (l.kept) {
        for (qint64 i = rows.first; i < rows.first + rows.count && i < l.kept->size(); ++i)
            pagePainter.drawRow(l.kept->at(i));
    } else if (rows.count > 0) {
        readRows(l.db, m_report, l.starts.at(page - 1), rows.count,
                 [&](const ReportRow& row, const RowPlace&) { pagePainter.drawRow(row); });
    }
    if (l.done && page == pageCount()) {
        for (int t = 0; t < m_report.layout.totals.size(); ++t)
            pagePainter.drawTotal(t);
    }
    pagePainter.endPage();
}

int ReportPages::print(QPagedPaintDevice& device, const PageProgress& progress) const
{
    // Every page is laid out first, for the page count in each footer.
    while (!layOut(0, QDeadlineTimer(100))) {
        if (progress && !progress(0, pagesLaidOut()))
            return 0;
    }
    const Layout& l = *m_layout;
    QPainter painter;
    beginPainting(painter, device);
    PagePainter page(m_report, painter, pageCount(), l.measure, l.opening, l.sums);
    // The rows follow the plan, never more than counted, so that the page numbers hold whatever
    // happens to the file meanwhile. They are read a few pages at a time, each read its own statement.
    const int count = pageCount();
    // The progress is told before each read (never while a statement is open, so that another ledger
    // can book whenever it hears of it), which is every few pages.
    const auto begin = [&](int index, bool tell) {
        if (tell && progress && !progress(index + 1, count))
            return false;
        if (index > 0)
            device.newPage();
        page.beginPage(index + 1, l.plan[index].first);
        if (index == 0 && m_report.layout.opening)
            page.drawOpening();
        return true;
    };
    const auto end = [&](int index) {
        if (index + 1 == count) {
            for (int t = 0; t < m_report.layout.totals.size(); ++t)
                page.drawTotal(t);
        }
        page.endPage();
    };
    int p = 0; // the pages printed whole
    bool stopped = false;
    while (p < count && !stopped) {
        const int last = std::min(count, p + printPagesPerRead);
        qint64 rows = 0;
        for (int i = p; i < last; ++i)
            rows += l.plan[i].count;
        int current = p;
        stopped = !begin(current, true);
        // Each row on its page: the pages before it that it has passed are ended first.
        const auto draw = [&](qint64 index, const ReportRow& row) {
            while (!stopped && index >= l.plan[current].first + l.plan[current].count && current + 1 < last) {
                end(current);
                begin(++current, false);
            }
            if (!stopped)
                page.drawRow(row);
        };
        if (l.kept) {
            for (qint64 i = l.plan[p].first; i < l.plan[p].first + rows && i < l.kept->size(); ++i)
                draw(i, l.kept->at(i));
        } else if (rows > 0) {
            readRows(l.db, m_report, l.starts[p], rows, [&](const ReportRow& row, const RowPlace& at) { draw(at.row, row); });
        }
        // The pages of this read that are left (those after the last row, or without rows).
        while (!stopped) {
            end(current);
            if (++current >= last)
                break;
            begin(current, false);
        }
        p = current;
    }
    painter.end();
    return p;
}

int renderReport(const PreparedReport& report, QPagedPaintDevice& device)
{
    return ReportPages(report).print(device);
}

} // namespace zelvin::report
