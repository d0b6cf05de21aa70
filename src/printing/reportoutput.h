#pragma once

#include "core/userfile.h"

#include <QString>

class QPrinter;
class QWidget;

namespace zelvin {

struct Context;

namespace report {
class PrintedPages;
}

// The pages of a report (or of the chart of the months) going out to a printer or into a PDF file. A progress dialog with the
// report preview's title ("Seite 12 von 3.753 wird geschrieben ...", "Abbrechen") appears when the
// work takes longer than half a second; the windows stay painted meanwhile. Failures are
// zelvin::Error (report::EngineError::PrintFailed); a PDF file that must not or cannot be written is
// FileNotWritten (kept: the files it must never take the place of).

// Prints the pages on the printer (set to A4 here). A printer that writes a PDF file writes it as
// savePdf() does. "Abbrechen" stops printing: no further page goes to the printer, and the job is
// aborted where the print system can abort it.
void printPages(const report::PrintedPages& pages, const QString& title, QPrinter& printer, const KeptFiles& kept,
                QWidget* parent);

// Writes the pages into a PDF file (report::writePdf): the file appears only complete; cancelled or
// failed, an existing file of that name stays as it was and no other file is left.
void savePdf(const report::PrintedPages& pages, const QString& title, const QString& file, const KeptFiles& kept,
             QWidget* parent);

// The save dialog of a PDF file ("Bericht als PDF-Datei speichern", dlgPdf): askFileToWrite with
// ".pdf" added to a name that does not end so, starting in the folder of the last PDF saved.
QString askPdfFileToWrite(Context& context, QWidget* parent, const QString& proposal);

} // namespace zelvin
