#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QSizeF>

#include "core/money.h"
#include "printedpages.h"
#include "reportdatabase.h"

#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPainter;

namespace zelvin::report {

struct PreparedReport;

// Sets the device to A4 portrait with the margins the reports are laid out for.
void useA4(QPagedPaintDevice& device);

// The font of the report pages (Liberation Sans or what stands in for it), in points.
QFont reportFont(double points, bool bold = false);
// The colours of the report pages: negative amounts, every other row, the rules.
extern const QColor negativeRed;
extern const QColor stripe;
extern const QColor ruleGrey;

// The margins of the report pages and the area of an A4 page inside them, in millimetres.
QMarginsF pageMarginsMm();
QSizeF printableAreaMm();

// The pages of a prepared report. Every page shows the title, the heading lines and the table's
// header row, then as many rows as fit, and in its footer the print date and "Seite n von m". The
// layout's opening line stands before the first row; its total lines follow the last row and are
// kept together on the page of at least the last two rows. A row is as tall as the longest text
// of its wrapping columns, and never split across pages. The page breaks are fixed in millimetres
// (texts are wrapped as measured on one reference device), so the preview on the screen and the
// printed pages break alike.
//
// Construction reads, on the engine's own read-only connection, every row once to measure it and
// to sum the totals (a report that fits on about one page keeps its rows), and the opening line's
// figure; then the connection is closed. A page is painted from its own rows only (read when it
// is painted); print() reads all rows in one pass. Memory grows only by a few bytes a page.
// Failures are zelvin::Error (EngineError).
class ReportPages final : public PrintedPages {
public:
    explicit ReportPages(const PreparedReport& report);

    QString title() const override;
    int pageCount() const override { return int(m_plan.size()); }
    qint64 rowCount() const { return m_rows; }

    // Paints page number page (from 1) with the painter, whose device shows the printable area at
    // its origin with its own resolution (fonts in points follow the device).
    void paintPage(int page, QPainter& painter) const override;

    // Prints every page on the device (set to A4 before) and returns the number of pages printed:
    // all of them, or those before the page at which progress answered false.
    int print(QPagedPaintDevice& device, const PageProgress& progress = {}) const override;

    // The rows of one page: from the row of that index, so many.
    struct PageRows {
        qint64 first = 0;
        qint64 count = 0;
    };

private:
    const PreparedReport& m_report;
    qint64 m_rows = 0;
    Cents m_opening = 0;
    QList<QList<Cents>> m_sums; // per total line, per figure
    QList<PageRows> m_plan;
    // A report that fits on one page is read once, here: its rows are kept.
    std::optional<QList<KeptRow>> m_kept;
};

// Prints the whole report on the device: ReportPages(report).print(device).
int renderReport(const PreparedReport& report, QPagedPaintDevice& device);

} // namespace zelvin::report
