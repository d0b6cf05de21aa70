#include "pdffile.h"

#include "reportrenderer.h"

#include <QPdfWriter>

namespace zelvin::report {

bool writePdf(const PrintedPages& pages, const QString& title, const QString& file, const KeptFiles& kept,
              const PageProgress& progress)
{
    UserFile out(file, kept);
    bool complete = false;
    {
        QPdfWriter writer(&out.device());
        writer.setTitle(title);
        useA4(writer);
        // A file that can take no more stops the writing at once.
        const int printed = pages.print(writer, [&](int page, int count) {
            return !out.failed() && (!progress || progress(page, count));
        });
        // Asked after printing: pages laid out as they are reached are all known only then.
        complete = pages.pagesKnown() && printed == pages.pageCount();
    }
    if (!complete && !out.failed())
        return false; // stopped by progress: out leaves no file
    out.commit();     // a failed writing is said here
    return true;
}

} // namespace zelvin::report
