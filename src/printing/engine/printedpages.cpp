/*
 * Prints pages in order with one painter kept open across page breaks; a device that refuses it
 * raises the error before progress is first asked.
 */
#include "printedpages.h"

#include "engineerrors.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace zelvin::report {

void PrintedPages::beginPainting(QPainter& painter, QPagedPaintDevice& device) const
{
    if (!painter.begin(&device)) {
        throw engineError(EngineError::PrintFailed,
                          QStringLiteral("Der Bericht „%1“ kann nicht ausgegeben werden: Der Drucker oder die "
                                         "Datei steht nicht zur Verfügung.")
                              .arg(title()));
    }
}

int PrintedPages::print(QPagedPaintDevice& device, const PageProgress& progress) const
{
    QPainter painter;
    beginPainting(painter, device);
    int p = 0;
    for (; p < pageCount(); ++p) {
        // Asked before the page break: a stop at page 3 returns 2 and leaves no blank third page.
        if (progress && !progress(p + 1, pageCount()))
            break;
        // The device already stands on its first page.
        if (p > 0)
            device.newPage();
        paintPage(p + 1, painter);
    }
    painter.end();
    return p;
}

} // namespace zelvin::report
