#pragma once

#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace zelvin::report {

// Told before each page is printed: its number (from 1) and the number of pages. Answers false to
// stop printing there.
using PageProgress = std::function<bool(int page, int pages)>;

// Pages that the preview window shows and that go to a printer or into a PDF file: the pages of a
// report, or a page of its own such as the chart of the months.
class PrintedPages {
public:
    virtual ~PrintedPages() = default;

    virtual QString title() const = 0;
    virtual int pageCount() const = 0;

    // Paints page number page (from 1) with the painter, whose device shows the printable area at
    // its origin with its own resolution (fonts in points follow the device).
    virtual void paintPage(int page, QPainter& painter) const = 0;

    // Prints every page on the device (set to A4 before) and returns the number of pages printed:
    // all of them, or those before the page at which progress answered false. This one paints page
    // after page; failures are zelvin::Error (EngineError::PrintFailed).
    virtual int print(QPagedPaintDevice& device, const PageProgress& progress = {}) const;

protected:
    // Begins painting on the device; a device that cannot be painted on is EngineError::PrintFailed.
    void beginPainting(QPainter& painter, QPagedPaintDevice& device) const;
};

} // namespace zelvin::report
