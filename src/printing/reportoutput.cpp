#include "reportoutput.h"

#include "printing/engine/pdffile.h"
#include "printing/engine/reportrenderer.h"
#include "printing/reportpreview.h"
#include "core/money.h"

#include <QElapsedTimer>
#include <QPrinter>
#include <QProgressDialog>

namespace zelvin {

namespace {

// The progress dialog of one report going out: "Seite n von m wird <doing> ...".
class PageProgressDialog {
public:
    PageProgressDialog(const QString& title, QString doing, int pages, QWidget* parent)
        : m_dialog(parent), m_doing(std::move(doing))
    {
        m_dialog.setObjectName(QStringLiteral("prgBericht"));
        m_dialog.setWindowTitle(previewTitle(title));
        m_dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
        m_dialog.setRange(0, pages);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(500);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
        m_clock.start();
    }

    // Before each page: shows which page is on its way and, once the dialog is shown, handles the
    // events that came meanwhile (the dialog's own value change does). Nothing shows before half a
    // second has passed, so that short work passes without a flicker. False once "Abbrechen" was
    // chosen.
    bool onPage(int page, int pages)
    {
        if (!m_dialog.isVisible() && m_clock.elapsed() < m_dialog.minimumDuration())
            return true;
        m_dialog.setLabelText(
            QStringLiteral("Seite %1 von %2 wird %3 ...").arg(formatCount(page), formatCount(pages), m_doing));
        m_dialog.setValue(page - 1);
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
    QString m_doing;
    QElapsedTimer m_clock;
};

} // namespace

void printPages(const report::ReportPages& pages, const QString& title, QPrinter& printer, QWidget* parent)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        savePdf(pages, title, printer.outputFileName(), parent);
        return;
    }
    report::useA4(printer);
    printer.setDocName(title);
    PageProgressDialog progress(title, QStringLiteral("gedruckt"), pages.pageCount(), parent);
    pages.print(printer, [&](int page, int count) {
        if (progress.onPage(page, count))
            return true;
        printer.abort();
        return false;
    });
}

void savePdf(const report::ReportPages& pages, const QString& title, const QString& file, QWidget* parent)
{
    PageProgressDialog progress(title, QStringLiteral("geschrieben"), pages.pageCount(), parent);
    report::writePdf(pages, title, file, [&](int page, int count) { return progress.onPage(page, count); });
}

} // namespace zelvin
