#pragma once

#include <QPixmap>
#include <QSize>

namespace zelvin {

// The program's logo: a turtle (Czech "želva") carrying a coin, beside the name.
QPixmap zelvinLogo(const QSize& size);

} // namespace zelvin
