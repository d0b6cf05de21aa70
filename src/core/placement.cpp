#include "placement.h"

#include <cmath>

namespace zelvin {

int twipsToPixels(int twips, double logicalDpi)
{
    return int(std::lround(twips / 15.0 * logicalDpi / 96.0));
}

QPoint centredTopLeft(const QRect& screen, const QSize& window)
{
    return QPoint(screen.left() + screen.width() / 2 - window.width() / 2,
                  screen.top() + screen.height() / 2 - window.height() / 2);
}

} // namespace zelvin
