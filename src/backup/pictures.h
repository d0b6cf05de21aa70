#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QSize>

namespace zezezu {

// The tool's logo: a turtle carrying a diskette.
QPixmap zezezuLogo(const QSize& size);

// A thick arrow in the given colour, pointing left or right.
enum class ArrowDirection { Left, Right };
QPixmap arrow(const QSize& size, const QColor& colour, ArrowDirection direction);

// A picture that can be clicked, and that Space or Enter clicks when it has the focus.
class ClickablePicture : public QLabel {
    Q_OBJECT
public:
    explicit ClickablePicture(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zezezu
