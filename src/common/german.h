#pragma once

class QApplication;

namespace zelvin {

// One German locale for all parsing and formatting, Qt's own dialogs and buttons in German, and the
// 8-point sans serif for which the windows' layouts are measured. Must run before the first widget
// is created.
void installGerman(QApplication& app);

} // namespace zelvin
