#pragma once

struct sqlite3;
class QString;

namespace zelvin {

// The collation "DEUTSCH": German alphabetical order without regard to letter case (Ä beside A,
// "bank" before "Zeitung"), the way every list, grid and report sorts names.
inline constexpr const char* germanCollationName = "DEUTSCH";

// The collation "NAME": names equal without regard to letter case, umlauts included ("girokonto" is
// "Girokonto", "ÄRZTE" is "ärzte"), the way every name test compares them (the uniqueness of a new
// name, the search and the overview by name).
inline constexpr const char* nameCollationName = "NAME";

// Registers both collations on the connection; SQLITE_OK when both are there.
int registerGermanCollation(sqlite3* handle);

// The same order for code that sorts in memory: <0, 0, >0.
int compareGerman(const QString& a, const QString& b);

// A name as the name tests compare it: two names are the same when their folded forms are equal.
QString foldedName(const QString& name);

} // namespace zelvin
