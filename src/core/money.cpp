/*
 * Turns typed amounts into whole cents and cents back into text, without floating point.
 * readAmount checks the text and keeps its digits in a normal form: no leading zeros, no trailing
 * zeros in the fraction, no negative zero. The comparison and wholeCents rely on that form, and
 * parseAmount runs both steps in one. The formatting functions work on the unsigned magnitude and
 * set the sign separately.
 */
#include "money.h"

#include <QList>

#include <algorithm>
#include <iterator>

namespace zelvin {

namespace {

// Fifteen digits and two for the cents stay below 10^17, while qint64 reaches about 9.2 × 10^18,
// so the sums in wholeCents cannot overflow.
constexpr int maxIntegerDigits = 15; // keeps every amount far inside qint64 cents

// Only the ASCII digits count. QChar::isDigit also accepts digits of other scripts, which the
// subtraction of '0' in wholeCents would turn into wrong numbers.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Digits of the integer part with thousands points, which must stand between groups of three.
bool readGroupedInteger(QStringView text, QString& digits)
{
    const auto groups = text.split(u'.');
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView group = groups[i];
        const bool first = i == 0;
        // "1.250" and "12.500.000" pass; "1.25", ".250" and "1250.000" do not.
        if (group.isEmpty() || group.size() > 3 || (!first && group.size() != 3))
            return false;
        for (QChar c : group) {
            if (!isDigit(c))
                return false;
        }
        digits += group;
    }
    return true;
}

} // namespace

std::optional<TypedAmount> readAmount(QStringView text, AmountStyle style)
{
    text = text.trimmed();
    bool negative = false;
    if (style == AmountStyle::Signed && !text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }

    // Either side of the comma may be empty, but not both: "12," reads as 12 and ",5" as 0,5. A
    // second comma ends up in the fraction and is refused there as no digit.
    const qsizetype comma = text.indexOf(u',');
    const QStringView integerText = comma < 0 ? text : text.left(comma);
    const QStringView fractionText = comma < 0 ? QStringView() : text.mid(comma + 1);

    QString integerDigits;
    // In the unsigned style a point goes to the digit check in the other branch, which refuses the
    // text.
    if (style == AmountStyle::Signed && integerText.contains(u'.')) {
        if (!readGroupedInteger(integerText, integerDigits))
            return std::nullopt;
    } else {
        for (QChar c : integerText) {
            if (!isDigit(c))
                return std::nullopt;
        }
        integerDigits = integerText.toString();
    }
    for (QChar c : fractionText) {
        if (!isDigit(c))
            return std::nullopt;
    }
    if (integerDigits.isEmpty() && fractionText.isEmpty())
        return std::nullopt; // "", "," and a lone sign are no numbers

    // Leading zeros go before the length is checked, so they do not use up the fifteen digits. One
    // zero is left standing for "000".
    while (integerDigits.size() > 1 && integerDigits.front() == u'0')
        integerDigits.remove(0, 1);
    if (integerDigits.isEmpty())
        integerDigits = QStringLiteral("0");
    if (integerDigits.size() > maxIntegerDigits)
        return std::nullopt;
    // "12,50" and "12,5" end up with the same digits, which the defaulted == needs to find them
    // equal.
    QString fractionDigits = fractionText.toString();
    while (fractionDigits.endsWith(u'0'))
        fractionDigits.chop(1);

    // "-0,00" becomes plain zero, or it would sort below "0". "-0,001" is not zero and keeps its
    // sign.
    const bool zero = integerDigits == u"0" && fractionDigits.isEmpty();
    return TypedAmount{negative && !zero, integerDigits, fractionDigits};
}

std::strong_ordering TypedAmount::operator<=>(const TypedAmount& other) const
{
    if (negative != other.negative)
        return negative ? std::strong_ordering::less : std::strong_ordering::greater;
    // The magnitudes: more integer digits is more; then digit by digit, the shorter fraction padded with zeros.
    auto magnitude = integerDigits.size() <=> other.integerDigits.size();
    // With equal length and only digits, text order is number order.
    if (magnitude == 0)
        magnitude = integerDigits.compare(other.integerDigits) <=> 0;
    if (magnitude == 0) {
        const qsizetype length = std::max(fractionDigits.size(), other.fractionDigits.size());
        magnitude = fractionDigits.leftJustified(length, u'0').compare(other.fractionDigits.leftJustified(length, u'0')) <=> 0;
    }
    // Of two negative amounts the one with the larger magnitude is the smaller, so the result is
    // turned round: -12,5 lies below -12,4.
    return negative ? 0 <=> magnitude : magnitude;
}

Cents wholeCents(const TypedAmount& amount, Sign sign)
{
    Cents magnitude = 0;
    for (QChar c : amount.integerDigits)
        magnitude = magnitude * 10 + (c.unicode() - u'0');
    for (int i = 0; i < 2; ++i) {
        // A missing digit counts as zero: "12,5" runs through 12, 125 and 1250.
        const int digit = i < amount.fractionDigits.size() ? amount.fractionDigits[i].unicode() - u'0' : 0;
        magnitude = magnitude * 10 + digit;
    }
    // Trailing zeros are gone, so any digit after the second is a remainder.
    const bool remainder = amount.fractionDigits.size() > 2;
    // The sign is settled before the cut because the cut goes downward, not toward zero: "0,001"
    // gives 0 when kept and -1 when negated.
    const bool negative = sign == Sign::Negate ? !amount.negative : amount.negative;
    if (magnitude == 0 && !remainder)
        return 0;
    // Floor toward minus infinity: a cut-off remainder makes a negative amount one cent smaller.
    return negative ? -magnitude - (remainder ? 1 : 0) : magnitude;
}

std::optional<Cents> parseAmount(QStringView text, AmountStyle style, Sign sign)
{
    const auto amount = readAmount(text, style);
    if (!amount)
        return std::nullopt;
    return wholeCents(*amount, sign);
}

namespace {

// The digits of a whole number with a point before every group of three from the right.
QString grouped(unsigned long long number)
{
    const QString digits = QString::number(number);
    QString text;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // digits.size() - i is the number of digits still to come: 1234567 gets its points before
        // the digits at 1 and 4, "1.234.567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += u'.';
        text += digits[i];
    }
    return text;
}

// Negated as unsigned, because the smallest qint64 has no positive counterpart and -number would
// overflow.
unsigned long long magnitudeOf(qint64 number)
{
    return number < 0 ? 0ULL - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
}

} // namespace

QString formatAmount(Cents amount)
{
    const unsigned long long magnitude = magnitudeOf(amount);
    const unsigned cents = magnitude % 100;
    // The sign comes from the amount and not from its whole part, which is 0 for -50 cents:
    // "-0,50".
    return (amount < 0 ? QStringLiteral("-") : QString()) + grouped(magnitude / 100) + u','
        + QString::number(cents).rightJustified(2, u'0');
}

QString formatUngroupedAmount(Cents amount)
{
    // Written from the right into a buffer: lists of millions of amounts are written this way.
    char16_t digits[32];
    // At most 19 digits, a comma and a sign are written, 21 of the 32 places.
    qsizetype at = std::size(digits);
    unsigned long long magnitude = magnitudeOf(amount);
    for (int i = 0; i < 2; ++i) {
        digits[--at] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    }
    digits[--at] = u',';
    // The loop runs at least once, so 5 cents become "0,05" and not ",05".
    do {
        digits[--at] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (amount < 0)
        digits[--at] = u'-';
    return QString(reinterpret_cast<const QChar*>(digits + at), std::size(digits) - at);
}

QString formatCount(qint64 count)
{
    return (count < 0 ? QStringLiteral("-") : QString()) + grouped(magnitudeOf(count));
}

QString formatPlainAmount(Cents amount)
{
    const bool negative = amount < 0;
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(amount)
                                                  : static_cast<unsigned long long>(amount);
    QString text = (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100);
    const unsigned cents = magnitude % 100;
    // 1250 gives "12,5", 1205 gives "12,05" and 10000 gives "100". Padding comes before the chop,
    // or 5 cents would read as 50.
    if (cents != 0) {
        QString fraction = QString::number(cents).rightJustified(2, u'0');
        if (fraction.endsWith(u'0'))
            fraction.chop(1);
        text += u',' + fraction;
    }
    return text;
}

} // namespace zelvin
