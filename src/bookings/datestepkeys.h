#pragma once

class QLineEdit;

namespace zelvin {

class Clock;

// The quick keys of the booking dialog's date field: "+" a day later, "-" a day earlier than the
// date in the field (than today while it holds none), "h" or "t" today (heute). The new date stands
// selected, so that typed digits replace it. Every other key goes to the field's own filter.
void addDateStepKeys(QLineEdit* field, const Clock& clock);

} // namespace zelvin
