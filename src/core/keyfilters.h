#pragma once

namespace zelvin {

// Key filters of the typed fields: a character code comes back unchanged or as 0 (the key is dropped).

// Date fields take digits, backspace and the full stop ("01.03.1997").
char16_t dateKeyFilter(char16_t key);

// Amount fields take digits, backspace and the decimal comma ("1250,50"); the sign comes from the
// dialog's income or expense choice.
char16_t amountKeyFilter(char16_t key);

} // namespace zelvin
