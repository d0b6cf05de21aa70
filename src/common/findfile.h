#pragma once

#include <QString>

namespace zelvin {

// The path of the file called name in dir, matched without regard to letter case; an empty string
// when there is none. The exact spelling wins; among other spellings the first in code point order
// ("ZELVIN.MDB" before "Zelvin.mdb"), so the ledger and the backup tool always pick the same file.
QString findFileIgnoringCase(const QString& dir, const QString& name);

} // namespace zelvin
