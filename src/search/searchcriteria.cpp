/*
 * Turns the raw texts of a search entry into typed criteria in two steps: checkSearchEntry finds
 * the first entry that cannot be used and names the field to focus, then searchCriteria converts
 * an accepted entry. Both parse the texts afresh and share no state, so the check has to be run
 * first.
 */
#include "searchcriteria.h"

#include "core/dates.h"
#include "core/texts.h"

namespace zelvin {

namespace {

// The largest whole-cent amount at or below the typed number: "12,349" gives 1234.
std::optional<Cents> amountFloor(const QString& text)
{
    return parseAmount(text, AmountStyle::Signed);
}

// The smallest whole-cent amount at or above the typed number: -floor(-x).
std::optional<Cents> amountCeiling(const QString& text)
{
    // "12,341" is read as -12,341, rounded down to -1235 and negated back to 1235.
    const auto negated = parseAmount(text, AmountStyle::Signed, Sign::Negate);
    if (!negated)
        return std::nullopt;
    return -*negated;
}

bool isEmptyOrAmount(const QString& text)
{
    return text.isEmpty() || readAmount(text, AmountStyle::Signed).has_value();
}

bool isEmptyOrDate(const QString& text)
{
    return text.isEmpty() || parseDate(text).has_value();
}

std::optional<QDate> dateOrNothing(const QString& text)
{
    return text.isEmpty() ? std::nullopt : parseDate(text);
}

} // namespace

std::optional<SearchRefusal> checkSearchEntry(const SearchEntry& entry)
{
    if (!isEmptyOrAmount(entry.fromAmount))
        return SearchRefusal{texts::wrongAmount(), SearchField::FromAmount};
    // Both amounts must have passed by the time the comparison below dereferences their readings.
    if (!isEmptyOrAmount(entry.toAmount))
        return SearchRefusal{texts::wrongAmount(), SearchField::ToAmount};
    // The bounds are compared as typed, exactly: "12,341" lies below "12,349" though both hold 12,34 DM.
    if (!entry.fromAmount.isEmpty() && !entry.toAmount.isEmpty()
        && *readAmount(entry.toAmount, AmountStyle::Signed) < *readAmount(entry.fromAmount, AmountStyle::Signed)) {
        return SearchRefusal{QStringLiteral("Bis-Betrag ist kleiner Von-Betrag. Bitte korrigieren"), SearchField::ToAmount};
    }
    // An unreadable date becomes nullopt here, just as an empty one does, so the order test is
    // skipped and the checks below report it.
    const auto from = dateOrNothing(entry.fromDate);
    const auto to = dateOrNothing(entry.toDate);
    if (from && to && *to < *from)
        return SearchRefusal{QStringLiteral("Bis-Datum ist kleiner Von-Datum. Bitte korrigieren."), SearchField::ToDate};
    if (!isEmptyOrDate(entry.fromDate))
        return SearchRefusal{texts::wrongDate(), SearchField::FromDate};
    if (!isEmptyOrDate(entry.toDate))
        return SearchRefusal{texts::wrongDate(), SearchField::ToDate};
    return std::nullopt;
}

SearchCriteria searchCriteria(const SearchEntry& entry)
{
    SearchCriteria criteria;
    criteria.onlyUnchecked = entry.onlyUnchecked;
    criteria.account = entry.account;
    criteria.category = entry.category;
    criteria.from = dateOrNothing(entry.fromDate);
    criteria.to = dateOrNothing(entry.toDate);
    // From "12,341" to "12,349" passes the check but gives a minimum of 1235 and a maximum of
    // 1234: no whole-cent amount lies between, so no booking matches.
    if (!entry.fromAmount.isEmpty())
        criteria.minAmount = amountCeiling(entry.fromAmount);
    if (!entry.toAmount.isEmpty())
        criteria.maxAmount = amountFloor(entry.toAmount);
    criteria.text = entry.text;
    return criteria;
}

} // namespace zelvin
