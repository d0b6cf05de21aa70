/*
 * Judges each key by itself, without the text already typed, so accepted keys can still add up to
 * no valid amount.
 */
#include "keyfilters.h"

namespace zelvin {

namespace {

constexpr char16_t backspace = 8;

bool isDigitKey(char16_t key) { return key >= u'0' && key <= u'9'; }

} // namespace

char16_t dateKeyFilter(char16_t key)
{
    return isDigitKey(key) || key == backspace || key == u'.' ? key : 0;
}

char16_t amountKeyFilter(char16_t key)
{
    return isDigitKey(key) || key == backspace || key == u',' ? key : 0;
}

} // namespace zelvin
