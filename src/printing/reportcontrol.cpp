/*
 * Turns the settings held by the engine base class into a prepared report and sends it to the
 * preview window, a printer or a PDF file. run() finishes preparing before it looks at the
 * destination, so a refused layout or formula ends the run with no window opened and no page sent.
 * Both output paths use the caller's printer if there is one and otherwise create one that lives
 * for that single call.
 */
#include "reportcontrol.h"

#include "printing/engine/preparedreport.h"
#include "printing/engine/reportrenderer.h"
#include "printing/reportoutput.h"
#include "printing/reportpreview.h"
#include "common/findfile.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/filetowrite.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>
#include <exception>

namespace zelvin {

namespace {

// The layout of that name in its folder, matched without regard to letter case.
QString findLayout(const QString& path)
{
    const QFileInfo info(path);
    const QString found = findFileIgnoringCase(info.absolutePath(), info.fileName());
    // Without a match the path goes on unchanged, so the missing layout is met by prepareReport()
    // under the name that was asked for.
    return found.isEmpty() ? path : found;
}

bool needsFileName(const QPrinter& printer)
{
    // A printer set to PDF lacks a name only until one is set, whatever printers the system has;
    // any other format depends on the system listing at least one printer.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.outputFileName().isEmpty();
    return QPrinterInfo::availablePrinterNames().isEmpty();
}

} // namespace

ReportControl::ReportControl(Context& context, QPrinter* printer, QWidget* parent)
    : m_context(context), m_printer(printer), m_parent(parent)
{
    // The function holds this, so a copy of the object would still ask through the original one.
    askPdfFile = [this](const QString& suggestion) { return askPdfFileToWrite(m_context, m_parent, suggestion); };
}

void ReportControl::run()
{
    QStringList settings;
    for (const QString& setting : formulas())
        settings << setting;
    const report::PreparedReport prepared =
        report::prepareReport(findLayout(reportFile()), selectionFormula(), settings, m_context.clock.now(), headingNote());
    if (destination() == ReportDestination::Preview)
        preview(prepared);
    else
        print(prepared);
}

void ReportControl::preview(const report::PreparedReport& prepared)
{
    // Declared outside the if so that a printer made here outlives showPreview(), which returns
    // only after its window has closed.
    std::unique_ptr<QPrinter> own;
    QPrinter* printer = m_printer;
    if (!printer) {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = own.get();
    }
    showPreview(report::ReportPages(prepared), *printer, askPdfFile, m_context, m_parent);
}

void ReportControl::print(const report::PreparedReport& prepared)
{
    std::unique_ptr<QPrinter> own;
    QPrinter* printer = m_printer;
    if (!printer) {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = own.get();
    }
    if (needsFileName(*printer)) {
        // No printer on this system: the report can still be kept as a PDF file.
        const QString suggestion = QDir::home().filePath(fileNameOf(prepared.layout.title) + QStringLiteral(".pdf"));
        const QString file = askPdfFile(suggestion);
        // Cancelling is no failure: the run ends normally with nothing written.
        if (file.isEmpty())
            return;
        savePdf(report::ReportPages(prepared), prepared.layout.title, file, keptFiles(m_context), m_parent);
        return;
    }
    printPages(report::ReportPages(prepared), prepared.layout.title, *printer, keptFiles(m_context), m_parent);
}

} // namespace zelvin
