#pragma once

class QLineEdit;

namespace zelvin {

// The behaviour of typed fields, installed once per field.

// Selects the whole text whenever the field gets the focus.
void selectAllOnFocus(QLineEdit* field);

// A date field: keys through the date-key filter, whole text selected on focus, and on leaving a
// valid date is written back as "dd.MM.yyyy" ("1.3.97" becomes "01.03.1997"); any other text stays.
void makeDateField(QLineEdit* field);

// An amount field: keys through the amount-key filter, whole text selected on focus.
void makeAmountField(QLineEdit* field);

// A free-text field takes at most this many characters as the user sees them (visibleLength): an
// emoji or a letter with a combining accent is one. Typing beyond the limit is refused and pasted
// text is cut to fit, never inside a character. The limit is on the user's input alone: a longer text
// the program puts into the field with setText stays whole (and is saved whole); the user may shorten it. Use it in place of QLineEdit::setMaxLength, which
// counts UTF-16 units (an emoji takes two of them) and cuts pasted text between the two halves of one.
void limitLength(QLineEdit* field, int characters);

} // namespace zelvin
