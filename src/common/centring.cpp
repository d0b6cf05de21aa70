/*
 * Computes a centred position and moves the window there.
 */
#include "centring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zelvin {

QPoint centredTopLeft(const QRect& screen, const QSize& window)
{
    // Screen from 0, 1920 wide, window 800 wide: 960 - 400 = 560.
    return QPoint(screen.left() + screen.width() / 2 - window.width() / 2,
                  screen.top() + screen.height() / 2 - window.height() / 2);
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // frameGeometry includes the title bar and borders.
    window->move(centredTopLeft(screen->geometry(), window->frameGeometry().size()));
}

} // namespace zelvin
