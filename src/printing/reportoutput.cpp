/*
 * Sends finished pages to a printer or into a PDF file while a progress dialog reports each page
 * and offers to cancel. The page source calls back before every page, and the answer false from
 * the dialog ends the work. printPages() hands a printer that writes to a named PDF file over to
 * savePdf(), so both ways of producing a PDF follow the same rules for existing files.
 */
#include "reportoutput.h"

#include "printing/engine/pdffile.h"
#include "printing/engine/reportrenderer.h"
#include "printing/reportpreview.h"
#include "core/money.h"
#include "core/widgets/filetowrite.h"
#include "core/widgets/workprogress.h"

#include <QPrinter>

namespace zelvin {

namespace {

// The progress of pages going out: "Seite n von m wird <doing> ...".
class PageProgressDialog {
public:
    PageProgressDialog(const QString& title, QString doing, QWidget* parent)
        : m_progress(QStringLiteral("prgBericht"), previewTitle(title), parent), m_doing(std::move(doing))
    {
    }

    // Before each page (page 0: while the pages are laid out); false once "Abbrechen" was chosen.
    bool onPage(int page, int pages)
    {
        // While the pages are laid out there is no final count to measure against, so -1 is passed
        // in place of the total.
        if (page == 0)
            return m_progress.report(QStringLiteral("Die Seiten werden eingeteilt (%1) ...").arg(formatCount(pages)), 0, -1);
        // The bar counts finished pages: before page 3 of 10 goes out it stands at 2, and it does
        // not reach 10 before the last page is done.
        return m_progress.report(
            QStringLiteral("Seite %1 von %2 wird %3 ...").arg(formatCount(page), formatCount(pages), m_doing), page - 1,
            pages);
    }

private:
    WorkProgress m_progress;
    QString m_doing;
};

} // namespace

void printPages(const report::PrintedPages& pages, const QString& title, QPrinter& printer, const KeptFiles& kept,
                QWidget* parent)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        savePdf(pages, title, printer.outputFileName(), kept, parent);
        return;
    }
    // Paper size and job name must be set before pages.print() starts the job.
    report::useA4(printer);
    printer.setDocName(title);
    PageProgressDialog progress(title, QStringLiteral("gedruckt"), parent);
    pages.print(printer, [&](int page, int count) {
        if (progress.onPage(page, count))
            return true;
        // Returning false only keeps further pages back; abort() is what asks the print system to
        // drop those already sent.
        printer.abort();
        return false;
    });
}

void savePdf(const report::PrintedPages& pages, const QString& title, const QString& file, const KeptFiles& kept,
             QWidget* parent)
{
    PageProgressDialog progress(title, QStringLiteral("geschrieben"), parent);
    // No clean-up is needed on cancel, because writePdf() itself leaves no partial file behind.
    report::writePdf(pages, title, file, kept, [&](int page, int count) { return progress.onPage(page, count); });
}

QString askPdfFileToWrite(Context& context, QWidget* parent, const QString& proposal)
{
    return askFileToWrite(context, parent,
                          {QStringLiteral("dlgPdf"), QStringLiteral("Bericht als PDF-Datei speichern"), proposal,
                           QStringLiteral("PDF-Dateien (*.pdf)"), QStringLiteral("pdf"), &setting::pdfFolder});
}

} // namespace zelvin
