#pragma once

class QPagedPaintDevice;

namespace zelvin::report {

struct PreparedReport;

// Sets the device to A4 portrait with the margins the reports are laid out for.
void useA4(QPagedPaintDevice& device);

// Prints the report on the device page by page: on every page the title, the heading lines and the
// table's header row, then as many rows as fit, and in the footer the print date and
// "Seite n von m"; after the last row the layout's total lines. Rows are read one at a time from
// the engine's own read-only connection and painted at once, so memory does not grow with the
// report. Returns the number of pages. Throws zelvin::Error (EngineError) when reading fails or the
// device cannot be painted on.
int renderReport(const PreparedReport& report, QPagedPaintDevice& device);

} // namespace zelvin::report
