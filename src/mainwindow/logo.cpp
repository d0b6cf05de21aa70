/*
 * Paints the program's turtle in code, once as a wide logo beside the name and once as an icon in
 * several sizes. zelvinLogo and zelvinIcon each prepare a transparent pixmap and hand its painter
 * to drawTurtle, which measures in tenths of the height, so that one drawing serves them all.
 * drawTurtle leaves its last pen, brush and font set in the painter, so what is drawn afterwards
 * must set its own.
 */
#include "logo.h"

#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zelvin {

namespace {

// The turtle with its coin, ten units to the side (desktop/org.zelvin.Zelvin.svg draws the same).
void drawTurtle(QPainter& painter, qreal unit)
{
    const QColor shell(46, 125, 50);
    const QColor skin(129, 199, 132);

    // Legs, head and tail first, the shell on top.
    painter.setPen(Qt::NoPen);
    painter.setBrush(skin);
    painter.drawEllipse(QRectF(1.2 * unit, 6.2 * unit, 2.0 * unit, 2.2 * unit));
    painter.drawEllipse(QRectF(5.6 * unit, 6.2 * unit, 2.0 * unit, 2.2 * unit));
    painter.drawEllipse(QRectF(7.4 * unit, 3.4 * unit, 2.4 * unit, 2.2 * unit));
    QPainterPath tail;
    tail.moveTo(1.0 * unit, 5.6 * unit);
    tail.lineTo(0.1 * unit, 6.4 * unit);
    tail.lineTo(1.2 * unit, 6.6 * unit);
    painter.drawPath(tail);

    painter.setBrush(shell);
    // Angles count in sixteenths of a degree, so this is the upper half of an ellipse reaching
    // from 1.6 to 10.8 units. Its flat edge lies at the middle, 6.2 units, and the darker band
    // from 6.0 to 6.7 covers it.
    painter.drawChord(QRectF(0.6 * unit, 1.6 * unit, 7.6 * unit, 9.2 * unit), 0, 180 * 16);
    painter.fillRect(QRectF(0.6 * unit, 6.0 * unit, 7.6 * unit, 0.7 * unit), shell.darker(130));

    // A coin on the shell.
    painter.setBrush(QColor(249, 199, 79));
    painter.setPen(QPen(QColor(176, 125, 20), unit * 0.25));
    painter.drawEllipse(QRectF(3.1 * unit, 2.6 * unit, 2.6 * unit, 2.6 * unit));
    painter.setPen(QColor(120, 84, 10));
    QFont coinFont;
    // A pixel size must be above zero, hence the lower bound of 1. In the 16 pixel icon the unit
    // is 1.6, which gives 2.24 and so 2 pixels.
    coinFont.setPixelSize(std::max(1, int(unit * 1.4)));
    coinFont.setBold(true);
    painter.setFont(coinFont);
    painter.drawText(QRectF(3.1 * unit, 2.6 * unit, 2.6 * unit, 2.6 * unit), Qt::AlignCenter, QStringLiteral("DM"));
}

} // namespace

QPixmap zelvinLogo(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal h = size.height();
    const qreal unit = h / 10.0;
    const QColor shell(46, 125, 50);
    drawTurtle(painter, unit);

    // The name.
    QFont nameFont;
    nameFont.setPixelSize(int(h * 0.42));
    nameFont.setBold(true);
    nameFont.setItalic(true);
    painter.setFont(nameFont);
    painter.setPen(shell.darker(140));
    // The turtle takes up ten units, so the name begins just right of it: at a height of 50 the
    // unit is 5 and the text starts at 52.
    painter.drawText(QRectF(10.4 * unit, 0, size.width() - 10.4 * unit, h), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Zelvin"));
    return pixmap;
}

QIcon zelvinIcon()
{
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        drawTurtle(painter, side / 10.0);
        // Painting must have ended before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace zelvin
