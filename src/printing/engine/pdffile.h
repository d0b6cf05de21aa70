#pragma once

#include "printedpages.h"

#include "core/userfile.h"

#include <QString>

namespace zelvin::report {

// Writes pages (of a report, or of the chart of the months) into a PDF file (UserFile): they go to a
// temporary file in the file's folder, which takes the file's name only once the last page is
// written: until then an existing file of that name stays as it was, and when progress stops the
// writing, or the writing fails, it stays untouched and no other file is left behind. Returns false
// when progress stopped it. A file that must not be written (one of kept, no plain file) or cannot
// be (a folder without write permission, a full disk) is FileNotWritten.
bool writePdf(const PrintedPages& pages, const QString& title, const QString& file, const KeptFiles& kept,
              const PageProgress& progress = {});

} // namespace zelvin::report
