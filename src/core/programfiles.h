#pragma once

#include <QString>

namespace zelvin {

inline constexpr auto ledgerFileName = "zelvin.mdb";
inline constexpr auto helpFileName = "zelvin.hlp";

// The path of the file called name in dir, matched without regard to letter case (an exact match
// wins); an empty string when there is none.
QString findFileIgnoringCase(const QString& dir, const QString& name);

} // namespace zelvin
