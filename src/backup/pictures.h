#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSize>

namespace zezezu {

// The tool's logo: a turtle carrying a diskette.
QPixmap zezezuLogo(const QSize& size);

// The tool's icon, for its windows: the logo, as the menu entry's icon shows it
// (desktop/org.zelvin.Zezezu.svg draws the same).
QIcon zezezuIcon();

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
