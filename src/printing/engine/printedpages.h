#pragma once

#include <QDeadlineTimer>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace zelvin::report {

// Told before each page is printed: its number (from 1) and the number of pages; page 0 while the
// pages are still being laid out (pages: those laid out so far). Answers false to stop printing there.
using PageProgress = std::function<bool(int page, int pages)>;

// Pages that the preview window shows and that go to a printer or into a PDF file: the pages of a
// report, or a page of its own such as the chart of the months.
class PrintedPages {
public:
    virtual ~PrintedPages() = default;

    virtual QString title() const = 0;
    // The number of pages (pages laid out as they are reached are all laid out first).
    virtual int pageCount() const = 0;
    // Whether every page is known. Pages that are laid out as they are reached know it only once
    // layOutSome() (or pageCount()) has gone through the whole report; until then pagesLaidOut()
    // are those that can be painted without laying out further (at least one).
    virtual bool pagesKnown() const { return true; }
    virtual int pagesLaidOut() const { return pageCount(); }
    // Lays out further pages until the budget has run out (at least one short step); true once every
    // page is known. For work between the user's events.
    virtual bool layOutSome(const QDeadlineTimer& budget) const
    {
        Q_UNUSED(budget);
        return true;
    }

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
