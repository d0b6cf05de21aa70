#include "money.h"

#include <QList>

namespace zelvin {

namespace {

constexpr int maxIntegerDigits = 15; // keeps every amount far inside qint64 cents

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Digits of the integer part with thousands points, which must stand between groups of three.
bool readGroupedInteger(QStringView text, QString& digits)
{
    const auto groups = text.split(u'.');
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView group = groups[i];
        const bool first = i == 0;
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

std::optional<Cents> parseAmount(QStringView text, AmountStyle style, Sign sign)
{
    text = text.trimmed();
    bool negative = false;
    if (style == AmountStyle::Signed && !text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }

    const qsizetype comma = text.indexOf(u',');
    const QStringView integerText = comma < 0 ? text : text.left(comma);
    const QStringView fractionText = comma < 0 ? QStringView() : text.mid(comma + 1);

    QString integerDigits;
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

    while (integerDigits.size() > 1 && integerDigits.front() == u'0')
        integerDigits.remove(0, 1);
    if (integerDigits.size() > maxIntegerDigits)
        return std::nullopt;

    Cents magnitude = 0;
    for (QChar c : integerDigits)
        magnitude = magnitude * 10 + (c.unicode() - u'0');
    for (int i = 0; i < 2; ++i) {
        const int digit = i < fractionText.size() ? fractionText[i].unicode() - u'0' : 0;
        magnitude = magnitude * 10 + digit;
    }
    bool remainder = false;
    for (qsizetype i = 2; i < fractionText.size(); ++i)
        remainder = remainder || fractionText[i] != u'0';

    if (sign == Sign::Negate)
        negative = !negative;
    // Floor toward minus infinity: a cut-off remainder makes a negative amount one cent smaller.
    return negative ? -magnitude - (remainder ? 1 : 0) : magnitude;
}

QString formatAmount(Cents amount)
{
    const bool negative = amount < 0;
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(amount)
                                                  : static_cast<unsigned long long>(amount);
    const QString whole = QString::number(magnitude / 100);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += u'.';
        grouped += whole[i];
    }
    const unsigned cents = magnitude % 100;
    return (negative ? QStringLiteral("-") : QString()) + grouped + u','
        + QString::number(cents).rightJustified(2, u'0');
}

QString formatPlainAmount(Cents amount)
{
    const bool negative = amount < 0;
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(amount)
                                                  : static_cast<unsigned long long>(amount);
    QString text = (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100);
    const unsigned cents = magnitude % 100;
    if (cents != 0) {
        QString fraction = QString::number(cents).rightJustified(2, u'0');
        if (fraction.endsWith(u'0'))
            fraction.chop(1);
        text += u',' + fraction;
    }
    return text;
}

} // namespace zelvin
