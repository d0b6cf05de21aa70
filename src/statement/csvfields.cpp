/*
 * Turns single CSV fields into amounts, dates and debit or credit marks, and tells the decimal
 * form of a whole column. Amounts come down to one reading, the German one: csvTypedAmount swaps
 * the separators of a decimal-point field and calls itself, and readAmount parses the tidied text.
 * A column's values go through numberFormOf first and its form is then passed to the amount
 * functions, since "1.234" reads differently in each form. A field that does not read gives an
 * empty optional or 0.
 */
#include "csvfields.h"

#include "core/dates.h"

#include <QRegularExpression>

#include <algorithm>

namespace zelvin {

namespace {

// The number of a field without what surrounds it: blanks, a currency after it, a sign.
QString csvBareNumber(QStringView field)
{
    QString text = field.trimmed().toString();
    text.replace(QChar(0x2212), u'-'); // the minus sign of typeset numbers
    for (const auto* currency : {u"EUR", u"DEM", u"DM", u"€"}) {
        if (text.endsWith(QStringView(currency))) {
            text.chop(QStringView(currency).size());
            break;
        }
    }
    // The result serves to find and count separators, so a trailing minus has to go as well: in
    // "12,50-" it would count as a third decimal and make the comma ambiguous.
    text.remove(u' ');
    if (text.startsWith(u'-') || text.startsWith(u'+'))
        text.remove(0, 1);
    else if (text.endsWith(u'-'))
        text.chop(1);
    return text;
}

// The decimals a number writes after its last point: three in "1.234".
int csvDecimalsAfterPoint(const QString& number)
{
    const qsizetype point = number.lastIndexOf(u'.');
    return point < 0 ? 0 : int(number.size() - point - 1);
}

} // namespace

std::optional<Cents> csvAmount(QStringView field)
{
    const auto amount = csvTypedAmount(field);
    return amount ? std::optional<Cents>(wholeCents(*amount)) : std::nullopt;
}

std::optional<Cents> csvAmount(QStringView field, NumberForm form)
{
    const auto amount = csvTypedAmount(field, form);
    return amount ? std::optional<Cents>(wholeCents(*amount)) : std::nullopt;
}

std::optional<TypedAmount> csvTypedAmount(QStringView field, NumberForm form)
{
    if (form == NumberForm::DecimalPoint) {
        // A decimal point: more than two decimals are no amount in a currency of cents ("1.234" is
        // never read as 1,23); commas group the thousands. Written the German way, the one reading applies.
        if (csvDecimalsAfterPoint(csvBareNumber(field)) > 2)
            return std::nullopt;
        // "1,234.56" becomes "1.234,56" here; the call below takes the default form, DecimalComma,
        // so the recursion ends after one step.
        QString german = field.toString();
        for (QChar& c : german) {
            if (c == u'.')
                c = u',';
            else if (c == u',')
                c = u'.';
        }
        return csvTypedAmount(german);
    }
    QString text = field.trimmed().toString();
    text.replace(QChar(0x2212), u'-'); // the minus sign of typeset numbers
    for (const auto* currency : {u"EUR", u"DEM", u"DM", u"€"}) {
        if (text.endsWith(QStringView(currency))) {
            text.chop(QStringView(currency).size());
            // The blank before the currency must go too, or the minus of "12,00- EUR" would not
            // stand last in the check below.
            text = text.trimmed();
            break;
        }
    }
    // A trailing minus moves to the front, "12,00-" to "-12,00"; a text that already starts with a
    // sign is left for readAmount to judge.
    if (text.endsWith(u'-') && !text.startsWith(u'-') && !text.startsWith(u'+')) {
        text.chop(1);
        text.prepend(u'-');
    }
    text.remove(u' ');
    return readAmount(text, AmountStyle::Signed);
}

bool looksLikeAmount(QStringView field)
{
    // Most fields are texts: a look at their characters tells them apart before they are read.
    const QStringView text = field.trimmed();
    // The set holds the letters of the currencies, so a bare "DEM" passes as well; the two
    // readings below decide.
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) {
            return c.isDigit() || QStringView(u".,+- EURDM€").contains(c) || c == QChar(0x2212);
        }))
        return false;
    return csvAmount(field).has_value() || csvAmount(field, NumberForm::DecimalPoint).has_value();
}

bool hasSign(QStringView field)
{
    const QStringView text = field.trimmed();
    return text.startsWith(u'-') || text.startsWith(u'+') || text.startsWith(QChar(0x2212)) || text.endsWith(u'-');
}

ColumnNumberForm numberFormOf(const QStringList& values)
{
    ColumnNumberForm result;
    std::optional<NumberForm> decided;
    for (int i = 0; i < int(values.size()); ++i) {
        const QString number = csvBareNumber(values[i]);
        const qsizetype comma = number.lastIndexOf(u',');
        const qsizetype point = number.lastIndexOf(u'.');
        std::optional<NumberForm> says;
        // "1.234,56" has its comma last and says DecimalComma; "1,234,567" repeats the comma,
        // which can then only group, and says DecimalPoint; "12,5" has one digit after the comma
        // and says DecimalComma; "1,234" has three and says nothing.
        if (comma >= 0 && point >= 0)
            says = comma > point ? NumberForm::DecimalComma : NumberForm::DecimalPoint;
        else if (comma >= 0)
            says = number.count(u',') > 1 ? NumberForm::DecimalPoint
                   : number.size() - comma - 1 != 3 ? std::optional(NumberForm::DecimalComma) : std::nullopt;
        else if (point >= 0)
            says = number.count(u'.') > 1 ? NumberForm::DecimalComma
                   : number.size() - point - 1 != 3 ? std::optional(NumberForm::DecimalPoint) : std::nullopt;
        if (!says)
            continue;
        // The first telling value fixes the form and is not outvoted: "1,50", "2.75", "3.10" give
        // DecimalComma with contradiction 1.
        if (!decided)
            decided = says;
        else if (*says != *decided && result.contradiction < 0)
            result.contradiction = i;
    }
    result.form = decided.value_or(NumberForm::DecimalComma);
    return result;
}

std::optional<QDate> csvDate(QStringView field)
{
    const QStringView text = field.trimmed();
    // Six characters are the shortest date, "1.5.97"; shorter fields and those not starting with a
    // digit are turned away before any parsing.
    if (text.size() < 6 || !text.front().isDigit())
        return std::nullopt;
    if (const auto german = parseDate(text))
        return german;
    if (text.size() < 10 || text[4] != u'-')
        return std::nullopt;
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch match = iso.match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern checks digits only, so "1997-02-30" matches it and is refused by isValid(). A
    // time of day is matched but dropped.
    const QDate date(match.capturedView(1).toInt(), match.capturedView(2).toInt(), match.capturedView(3).toInt());
    return date.isValid() ? std::optional(date) : std::nullopt;
}

QList<QDate> datesIn(const QString& text)
{
    // The lookarounds keep a date from being cut out of a longer run of digits, points or hyphens.
    // A point after it is allowed unless a digit follows, so a date that ends a sentence is still
    // found.
    static const QRegularExpression dates(QStringLiteral("(?<![\\d.-])(\\d{1,2}\\.\\d{1,2}\\.(?:\\d{4}|\\d{2})|\\d{4}-\\d{2}-\\d{2})(?![\\d-]|\\.\\d)"));
    QList<QDate> found;
    for (auto it = dates.globalMatch(text); it.hasNext();) {
        if (const auto date = csvDate(it.next().capturedView(1)))
            found << *date;
    }
    return found;
}

int signMark(QStringView field)
{
    // The whole field must be the mark; a text that merely contains "Soll" gives 0.
    const QString mark = field.trimmed().toString().toCaseFolded();
    if (mark == u"s" || mark == u"soll" || mark == u"d" || mark == u"debit")
        return -1;
    if (mark == u"h" || mark == u"haben" || mark == u"c" || mark == u"credit")
        return 1;
    return 0;
}

bool isAccountOrCardNumber(QStringView field)
{
    QString text = field.trimmed().toString().toUpper();
    const bool grouped = text.contains(u' ');
    text.remove(u' ');
    static const QRegularExpression iban(QStringLiteral("^[A-Z]{2}\\d{2}[A-Z0-9]{11,30}$"));
    // The lookahead demands at least one X or *, so a number of plain digits is left to the next
    // pattern.
    static const QRegularExpression masked(QStringLiteral("^(?=.*[X*])[\\dX*]{12,19}$"));
    static const QRegularExpression digits(QStringLiteral("^\\d{12,19}$"));
    if (iban.match(text).hasMatch() || masked.match(text).hasMatch())
        return true;
    // Twelve digits and more are no amount of a household; in groups of four they are a card.
    return digits.match(text).hasMatch() && (grouped || text.size() >= 12);
}

} // namespace zelvin
