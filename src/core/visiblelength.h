#pragma once

#include <QString>
#include <QStringView>

namespace zelvin {

// Lengths as the user sees them: one character is a grapheme cluster, so "👍🏽" (four UTF-16 units)
// and "ü" written as u + combining diaeresis count one each. Length limits of typed texts use these.
int visibleLength(QStringView text);

// The text up to at most this many characters as the user sees them, never cut inside one.
QString leftVisible(QStringView text, int characters);

} // namespace zelvin
