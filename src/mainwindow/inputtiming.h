#pragma once

#include <QString>

class QApplication;

namespace zelvin {

// For measuring the program as a user meets it (bench/measure_clicks.sh): when the environment
// variable ZELVIN_TIMING names a file, the program appends to it
//   "at <objectName> <x> <y>"     the centre of every named control of the shown windows (hidden
//                                 ones where they would show), in screen pixels, once the main
//                                 window has first painted its grid;
//   "input <what> <ms>"           for a mouse click or key press (what: the control's name and the
//                                 key), the milliseconds until a grid begins to paint other rows
//                                 (another count, current row or first row) than it showed before;
//   "held <what> <ms>"            at the next input: the longest the event loop was held (the
//                                 longest gap between the ticks of a one-millisecond timer) from
//                                 that paint until this input.
// Without the variable nothing is installed.
void installInputTiming(QApplication& app);

} // namespace zelvin
