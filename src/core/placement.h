#pragma once

namespace zelvin {

// Window sizes and places are given in twips (1/1440 inch): 15 twips are one pixel at 96 dpi,
// scaled to the screen's logical dpi.
int twipsToPixels(int twips, double logicalDpi = 96.0);

} // namespace zelvin
