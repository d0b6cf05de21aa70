/*
 * Converts twips to whole pixels: 100 twips at 96 dpi give 7.
 */
#include "placement.h"

#include <cmath>

namespace zelvin {

int twipsToPixels(int twips, double logicalDpi)
{
    return int(std::lround(twips / 15.0 * logicalDpi / 96.0));
}

} // namespace zelvin
