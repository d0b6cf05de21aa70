#pragma once

#include <QString>
#include <QVariant>

namespace zelvin {

// The check mark of a booking (Buchung.gecheckt), set once it has been ticked off against the bank
// statement. The program writes "ja"; a mark that another program wrote as "Ja" or "JA" counts as
// ticked as well (the text is compared without regard to case, as the original engine did), while an
// empty field, an empty text or any other text counts as not ticked. Freezing, the start-up warning,
// the search for bookings not yet ticked off and the result dialog all go by this one rule.

// The mark the program writes.
QString checkMark();

// Whether a stored gecheckt reads as ticked off.
bool isChecked(const QVariant& gecheckt);

// The condition "not ticked off" on Buchung.gecheckt, as one term of a WHERE. It is the term of the
// partial index BuchungOffen (the same comparison, the same collation), which SQLite uses only for a
// query that repeats it.
QString uncheckedCondition();

// The partial index of the bookings not ticked off: its name, and its statement word for word as
// data/schema.sql creates it.
QString uncheckedIndex();
QString uncheckedIndexStatement();

// The index that ledgers made before held instead: it indexes only the empty marks, which no query
// of the program reads on its own any more.
QString formerUncheckedIndex();

} // namespace zelvin
