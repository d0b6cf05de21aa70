#include "readablecolour.h"

#include <cmath>

namespace zelvin {

namespace {

// WCAG's relative luminance of a colour.
double luminance(const QColor& colour)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QPalette& palette, const QColor& colour)
{
    const QColor background = palette.color(QPalette::Window);
    if (luminance(background) >= luminance(palette.color(QPalette::WindowText)))
        return colour; // a light background: the colour as drawn
    // Towards white in small steps, keeping the hue, until it reads.
    const QColor rgb = colour.toRgb();
    for (int step = 0; step <= 20; ++step) {
        const double t = step / 20.0;
        const QColor mixed = QColor::fromRgbF(float(rgb.redF() + (1 - rgb.redF()) * t), float(rgb.greenF() + (1 - rgb.greenF()) * t),
                                              float(rgb.blueF() + (1 - rgb.blueF()) * t));
        if (contrastRatio(mixed, background) >= 4.5)
            return mixed;
    }
    return palette.color(QPalette::WindowText);
}

} // namespace zelvin
