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
#include <memory>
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
// The pages are laid out as they are reached: the rows are read on the engine's own read-only
// connection a window at a time (readRows: each window its own statement, so no read lock is held
// between two windows and another ledger on the file can book meanwhile), measured, and summed for
// the totals. Painting a page lays out the report up to it (and one page further, on which its last
// rows might yet move); layOutSome() lays out on in steps between the user's events. Until every
// page is known the footers read "Seite n von …" and the last page (with the totals) cannot be
// painted without laying out the rest. A report that fits on about one page keeps its rows. A
// page is painted from its own rows only, read from where it begins; print() lays out every page
// first, then reads the rows a few pages at a time. Memory grows by a few dozen bytes a page.
// Failures are zelvin::Error (EngineError).
class ReportPages final : public PrintedPages {
public:
    explicit ReportPages(const PreparedReport& report);
    ~ReportPages() override;

    QString title() const override;
    int pageCount() const override;
    bool pagesKnown() const override;
    int pagesLaidOut() const override;
    bool layOutSome(const QDeadlineTimer& budget) const override;
    // The rows of the report (laid out first, as for pageCount()).
    qint64 rowCount() const;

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
    struct Layout;
    // Lays out until page is final (0: every page) or the budget has run out; true once every page
    // is known.
    bool layOut(int page, const QDeadlineTimer& budget) const;

    const PreparedReport& m_report;
    std::unique_ptr<Layout> m_layout; // what is laid out so far, and where it goes on
};

// Prints the whole report on the device: ReportPages(report).print(device).
int renderReport(const PreparedReport& report, QPagedPaintDevice& device);

} // namespace zelvin::report
