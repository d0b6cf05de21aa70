#pragma once

#include "core/recordsource.h"

#include <QString>

#include <optional>

namespace zelvin {

class Database;

// From how many bookings on a text search reads the bookings in date order and checks each remark,
// instead of collecting the matches from the index BuchungText and sorting them by date.
inline constexpr int denseRemarkMatches = 20000;

// text as a GLOB pattern without wildcards that matches it in any letter case, umlauts too: each
// letter as the class of its small and capital forms ("[mM][üÜ]"), *, ?, [ and ] each in a class of
// its own, so that they stand for themselves; every other character as it is.
QString caseFreeGlob(const QString& text);

// The search by text in the remark: the bookings whose Bemerkung holds every word of text (words split
// at blanks, each found anywhere in the remark, also inside a longer word, letter case ignored). Words
// of three characters or more are looked up together in the index BuchungText (runs of three
// characters of every remark, data/schema.sql), and the matches are sorted by date; a shorter word is
// checked on each row with GLOB, each letter as the class of its small and capital forms. When the
// index finds the words together in denseFrom bookings or more, collecting and sorting that many
// matches would take long: then every word is checked with GLOB on the rows in date order, where the
// first screenful is close at hand. Characters such as %, _, *, quotes and the index's own operators
// are matched as written. Nothing when text holds no word.
std::optional<ResultPart> remarkTextCondition(const Database& db, const QString& text, int denseFrom = denseRemarkMatches);

} // namespace zelvin
