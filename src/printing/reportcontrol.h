#pragma once

#include "printing/reportengine.h"

#include <functional>

class QPrinter;
class QWidget;

namespace zelvin {

struct Context;

namespace report {
struct PreparedReport;
}

// rptDrucken: the report engine of the report selection dialog. A run reads the layout file, the
// formula fields and the selection formula (every refusal before anything is printed), then
//  - to the preview: shows the report page by page in the preview window, from which it can be
//    printed or saved as PDF;
//  - to the printer: prints on the printer chosen in "Druckereinstellung" (or the system's default).
//    When there is no printer at all, it offers to save the report as a PDF file instead; nothing is
//    printed when that is cancelled.
// Printing and saving show their progress and can be cancelled (reportoutput.h).
class ReportControl final : public ReportEngine {
public:
    // printer: the main window's printer, or nullptr for a printer of the run's own.
    ReportControl(Context& context, QPrinter* printer, QWidget* parent);

    void run() override;

    // Asks for the file to save the report in when there is no printer; empty when cancelled. A file
    // dialog unless replaced.
    std::function<QString(const QString& suggestion)> askPdfFile;

private:
    void preview(const report::PreparedReport& prepared);
    void print(const report::PreparedReport& prepared);

    Context& m_context;
    QPrinter* m_printer;
    QWidget* m_parent;
};

} // namespace zelvin
