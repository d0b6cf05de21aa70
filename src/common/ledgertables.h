#pragma once

#include <initializer_list>

// The tables and fields the ledger relies on, read by both programs: the ledger checks its file at
// start, the backup tool checks a file before it copies it. Field names compare without regard to case.
namespace zelvin {

// What a field holds: whole numbers (ids, amounts in cents), ISO dates, or other text.
enum class FieldKind { Integer, Date, Text };

struct FieldShape {
    const char* name;
    FieldKind kind;
};

struct TableShape {
    const char* name;
    std::initializer_list<FieldShape> fields;
};

namespace shapes {
inline constexpr auto Integer = FieldKind::Integer;
inline constexpr auto Date = FieldKind::Date;
inline constexpr auto Text = FieldKind::Text;
} // namespace shapes

inline constexpr TableShape ledgerTables[] = {
    {"Konto",
     {{"ID", shapes::Integer}, {"Bezeichnung", shapes::Text}, {"Bemerkung", shapes::Text}, {"von", shapes::Date},
      {"bis", shapes::Date}}},
    {"Rubrik",
     {{"ID", shapes::Integer}, {"Bezeichnung", shapes::Text}, {"Bemerkung", shapes::Text}, {"von", shapes::Date},
      {"bis", shapes::Date}}},
    {"Buchung",
     {{"ID", shapes::Integer}, {"KontoID", shapes::Integer}, {"RubrikID", shapes::Integer}, {"Betrag", shapes::Integer},
      {"Datum", shapes::Date}, {"Bemerkung", shapes::Text}, {"DauerbuchungID", shapes::Integer},
      {"GegenbuchungID", shapes::Integer}, {"gecheckt", shapes::Text}}},
    {"Dauerbuchung",
     {{"ID", shapes::Integer}, {"KontoID", shapes::Integer}, {"RubrikID", shapes::Integer}, {"Betrag", shapes::Integer},
      {"Erste", shapes::Date}, {"Letzte", shapes::Date}, {"Zahlweise", shapes::Text}, {"Bemerkung", shapes::Text},
      {"GegenbuchungID", shapes::Integer}}},
};

} // namespace zelvin
