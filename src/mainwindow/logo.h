#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace zelvin {

// The program's logo: a turtle (Czech "želva") carrying a coin, beside the name.
QPixmap zelvinLogo(const QSize& size);

// The program's icon, for its windows: the turtle with its coin, as the menu entry's icon shows it.
QIcon zelvinIcon();

} // namespace zelvin
