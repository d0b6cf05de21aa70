#pragma once

#include "core/recordsource.h"

#include <QString>

#include <optional>

namespace zelvin {

// The search by text in the remark: the bookings whose Bemerkung holds every word of text (words split
// at blanks, each found anywhere in the remark, also inside a longer word, letter case ignored). A word
// of three characters or more is looked up in the index BuchungText (runs of three characters of every
// remark, data/schema.sql); a shorter word is checked with LIKE on the rows the index found, or on
// every row when no word is long enough. Characters such as %, _, quotes and the index's own operators
// are matched as written. Nothing when text holds no word.
std::optional<ResultPart> remarkTextCondition(const QString& text);

} // namespace zelvin
