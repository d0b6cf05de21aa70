#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace zelvin {

namespace report {
class PrintedPages;
}

// The pages of a report (or of the chart of the months) going out to a printer or into a PDF file. A progress dialog with the
// report preview's title ("Seite 12 von 3.753 wird geschrieben ...", "Abbrechen") appears when the
// work takes longer than half a second; the windows stay painted meanwhile. Failures are
// zelvin::Error (report::EngineError::PrintFailed).

// Prints the pages on the printer (set to A4 here). A printer that writes a PDF file writes it as
// savePdf() does. "Abbrechen" stops printing: no further page goes to the printer, and the job is
// aborted where the print system can abort it.
void printPages(const report::PrintedPages& pages, const QString& title, QPrinter& printer, QWidget* parent);

// Writes the pages into a PDF file (report::writePdf): the file appears only complete; cancelled or
// failed, an existing file of that name stays as it was and no other file is left.
void savePdf(const report::PrintedPages& pages, const QString& title, const QString& file, QWidget* parent);

} // namespace zelvin
