#pragma once

#include <initializer_list>

// The tables and fields the ledger relies on, read by both programs: the ledger checks its file at
// start, the backup tool checks a file before it copies it. Plain C++, so that the backup tool
// includes it without linking anything of the ledger. Field names compare without regard to case.
namespace zelvin {

struct TableShape {
    const char* name;
    std::initializer_list<const char*> fields;
};

inline constexpr TableShape ledgerTables[] = {
    {"Konto", {"ID", "Bezeichnung", "Bemerkung", "von", "bis"}},
    {"Rubrik", {"ID", "Bezeichnung", "Bemerkung", "von", "bis"}},
    {"Buchung",
     {"ID", "KontoID", "RubrikID", "Betrag", "Datum", "Bemerkung", "DauerbuchungID", "GegenbuchungID",
      "gecheckt"}},
    {"Dauerbuchung",
     {"ID", "KontoID", "RubrikID", "Betrag", "Erste", "Letzte", "Zahlweise", "Bemerkung", "GegenbuchungID"}},
};

} // namespace zelvin
