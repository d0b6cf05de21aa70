#pragma once

#include <QColor>
#include <QPalette>

namespace zelvin {

// A text colour that marks something (red for a loss or a difference, green and red for the two
// directions of a copy), as it reads on the window background of palette: on a light background the
// colour itself, as the windows were drawn; on a dark background (a dark desktop theme) the colour
// lightened until it stands out from the background as plainly as body text must (a contrast ratio of
// at least 4.5 : 1, WCAG's measure).
QColor readableOn(const QPalette& palette, const QColor& colour);

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

} // namespace zelvin
