/*
 * Draws the tool's pictures in code and supplies the label that acts as a button. Each drawing
 * function starts from a transparent pixmap of the requested size and scales its shapes to it; the
 * icon is the logo drawn once per side length. The label turns a left click or a key press into
 * the same clicked() signal, so a receiver need not tell them apart, and paints a focus frame to
 * show where the keys go.
 */
#include "pictures.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace zezezu {

QPixmap zezezuLogo(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // The drawing lives on a 10 by 10 grid fitted to the shorter side and centred. For 48 x 32,
    // unit is 3.2 and origin is (8, 0), so the logo keeps its proportions.
    const qreal unit = qMin(size.width(), size.height()) / 10.0;
    const QPointF origin((size.width() - 10 * unit) / 2, (size.height() - 10 * unit) / 2);
    painter.translate(origin);
    const QColor shell(46, 125, 50);
    const QColor skin(129, 199, 132);

    // Legs and head, then the shell, then the diskette on top.
    painter.setPen(Qt::NoPen);
    painter.setBrush(skin);
    painter.drawEllipse(QRectF(1.2 * unit, 7.0 * unit, 1.8 * unit, 1.8 * unit));
    painter.drawEllipse(QRectF(6.6 * unit, 7.0 * unit, 1.8 * unit, 1.8 * unit));
    painter.drawEllipse(QRectF(7.8 * unit, 5.0 * unit, 2.0 * unit, 1.8 * unit));
    painter.setBrush(shell);
    // Angles count in sixteenths of a degree, so this draws the upper half of the ellipse, with
    // its flat edge at 3.4 + 4.0 = 7.4 units. The rectangle reaches down to 11.4, but its lower
    // half stays undrawn.
    painter.drawChord(QRectF(0.4 * unit, 3.4 * unit, 8.6 * unit, 8.0 * unit), 0, 180 * 16);

    const QRectF disk(2.9 * unit, 0.4 * unit, 3.6 * unit, 3.6 * unit);
    painter.setBrush(QColor(40, 60, 120));
    painter.drawRoundedRect(disk, 0.3 * unit, 0.3 * unit);
    painter.setBrush(QColor(200, 200, 210));
    painter.drawRect(QRectF(disk.left() + 0.9 * unit, disk.top(), 1.8 * unit, 1.2 * unit));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(disk.left() + 0.5 * unit, disk.top() + 1.9 * unit, 2.6 * unit, 1.5 * unit));
    return pixmap;
}

QIcon zezezuIcon()
{
    QIcon icon;
    // Each size is drawn afresh, so small icons are not scaled down from a large one.
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(zezezuLogo(QSize(side, side)));
    return icon;
}

QPixmap arrow(const QSize& size, const QColor& colour, ArrowDirection direction)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    // The head takes a third of the width but is never longer than the height: 20 for 60 x 20, 10
    // for 30 x 20.
    const qreal head = qMin(w / 3, h);
    QPainterPath path;
    path.moveTo(0, h / 2);
    path.lineTo(head, 0);
    path.lineTo(head, h / 4);
    path.lineTo(w, h / 4);
    path.lineTo(w, 3 * h / 4);
    path.lineTo(head, 3 * h / 4);
    path.lineTo(head, h);
    path.closeSubpath();
    // The path points left with its tip at x = 0. Mirroring maps x to w - x, which puts the tip at
    // w.
    if (direction == ArrowDirection::Right)
        painter.setTransform(QTransform(-1, 0, 0, 1, w, 0));
    painter.fillPath(path, colour);
    return pixmap;
}

ClickablePicture::ClickablePicture(QWidget* parent) : QLabel(parent)
{
    // A QLabel takes no focus by default, and without it keyPressEvent would get no keys.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ClickablePicture::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the label does not click, so a press can be called off by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void ClickablePicture::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A key used here stops here; others go on to QLabel.
        event->accept();
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickablePicture::paintEvent(QPaintEvent* event)
{
    // The picture comes first, so that the frame lies on top of it.
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

} // namespace zezezu
