// libFuzzer target for parseAmount (both styles, both signs) and parseDate. Besides crashes and
// undefined behaviour (the sanitizers), it checks what must hold for every text the parsers accept.

#include "core/dates.h"
#include "core/money.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace zelvin;

namespace {

[[noreturn]] void broken(const char* rule, const QString& text)
{
    std::fprintf(stderr, "broken: %s for \"%s\"\n", rule, text.toUtf8().constData());
    std::abort();
}

void require(bool holds, const char* rule, const QString& text)
{
    if (!holds)
        broken(rule, text);
}

bool onlyOf(QStringView text, QStringView allowed)
{
    for (QChar c : text) {
        if (!allowed.contains(c))
            return false;
    }
    return true;
}

// Negating cuts toward minus infinity too: -c without a cut-off remainder, -c - 1 with one.
bool negatedFloor(Cents value, Cents negated)
{
    return negated == -value || negated == -value - 1;
}

void checkAmount(const QString& text)
{
    const auto plain = parseAmount(text, AmountStyle::Unsigned);
    const auto plainNegated = parseAmount(text, AmountStyle::Unsigned, Sign::Negate);
    const auto signedValue = parseAmount(text, AmountStyle::Signed);
    const auto signedNegated = parseAmount(text, AmountStyle::Signed, Sign::Negate);

    require(plain.has_value() == plainNegated.has_value(), "the sign decides whether a text is an amount", text);
    require(signedValue.has_value() == signedNegated.has_value(), "the sign decides whether a text is an amount", text);
    if (plain) {
        require(*plain >= 0, "an unsigned amount is negative", text);
        require(onlyOf(text.trimmed(), u"0123456789,"), "an unsigned amount holds other characters", text);
        require(signedValue == plain, "a booking amount reads otherwise in a search field", text);
        require(negatedFloor(*plain, *plainNegated), "the negated amount is not cut toward minus infinity", text);
        require(parseAmount(formatPlainAmount(*plain)) == plain, "the edit form of an amount reads back otherwise", text);
    }
    if (signedValue) {
        require(onlyOf(text.trimmed(), u"0123456789,.+-"), "a signed amount holds other characters", text);
        require(negatedFloor(*signedValue, *signedNegated), "the negated amount is not cut toward minus infinity", text);
        require(parseAmount(formatAmount(*signedValue), AmountStyle::Signed) == signedValue,
                "the shown form of an amount reads back otherwise", text);
    }
}

void checkDate(const QString& text)
{
    const auto date = parseDate(text);
    if (!date)
        return;
    require(date->isValid(), "an invalid date", text);
    require(onlyOf(text, u"0123456789."), "a date holds other characters than digits and full stops", text);
    require(parseDate(formatDate(*date)) == date, "the shown form of a date reads back otherwise", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses how the rest is read: as UTF-8 (what a keyboard or paste delivers) or as
    // raw UTF-16 units (lone surrogates and all).
    const bool utf16 = data[0] & 1;
    ++data;
    --size;
    QString text;
    if (utf16) {
        text.resize(qsizetype(size / 2));
        std::memcpy(text.data(), data, (size / 2) * 2);
    } else {
        text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    checkAmount(text);
    checkDate(text);
    return 0;
}
