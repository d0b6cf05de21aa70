#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace zelvin {

// Window sizes and places are given in twips (1/1440 inch): 15 twips are one pixel at 96 dpi,
// scaled to the screen's logical dpi.
int twipsToPixels(int twips, double logicalDpi = 96.0);

// Top left corner that centres a window of the given size on the screen; negative when the window
// is larger than the screen.
QPoint centredTopLeft(const QRect& screen, const QSize& window);

} // namespace zelvin
