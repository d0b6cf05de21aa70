#pragma once

struct sqlite3;
class QString;

namespace zelvin {

// The collation "DEUTSCH": German alphabetical order without regard to letter case (Ä beside A,
// "bank" before "Zeitung"), the way every list, grid and report sorts names.
inline constexpr const char* germanCollationName = "DEUTSCH";

int registerGermanCollation(sqlite3* handle);

// The same order for code that sorts in memory: <0, 0, >0.
int compareGerman(const QString& a, const QString& b);

} // namespace zelvin
