#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace zelvin {

// Top left corner that centres a window of the given size on the screen: half the screen's width
// minus half the window's width, and the same for the height; negative for a window larger than
// the screen.
QPoint centredTopLeft(const QRect& screen, const QSize& window);

// Moves a window to the centre of its screen (the primary screen while it has none).
void centreOnScreen(QWidget* window);

} // namespace zelvin
