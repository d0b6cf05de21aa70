#pragma once

namespace zelvin {

// The ledger's files in the program directory, as the ledger spells them; they are found there
// without regard to letter case (findFileIgnoringCase, common/findfile.h).
inline constexpr auto ledgerFileName = "zelvin.mdb";
inline constexpr auto helpFileName = "zelvin.hlp";
// What the program remembers between two runs (core/programsettings.h).
inline constexpr auto settingsFileName = "zelvin.ini";

} // namespace zelvin
