#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace zelvin {

// Amounts are whole cents (DM × 100): expenses negative, income positive.
using Cents = qint64;

enum class AmountStyle {
    Unsigned, // booking fields: digits with an optional decimal comma ("1250,50")
    Signed,   // search fields: also a leading sign and correctly grouped thousands points ("-1.250,5")
};

enum class Sign { Keep, Negate };

// A typed amount exactly as written, nothing cut: its sign and its decimal digits. Two of them compare
// as the numbers they stand for ("12,5" equals "12,50", "12,341" lies below "12,349").
struct TypedAmount {
    bool negative = false;  // never for zero
    QString integerDigits;  // without leading zeros; "0" for none
    QString fractionDigits; // without trailing zeros

    bool operator==(const TypedAmount&) const = default;
    std::strong_ordering operator<=>(const TypedAmount& other) const;
};

// Reads a typed amount exactly. Returns nothing for a text that is no amount in the given style.
std::optional<TypedAmount> readAmount(QStringView text, AmountStyle style = AmountStyle::Unsigned);

// The amount with the sign applied, cut to whole cents toward minus infinity.
Cents wholeCents(const TypedAmount& amount, Sign sign = Sign::Keep);

// Reads a typed amount exactly (never through binary floating point), applies the sign and cuts the
// result to whole cents toward minus infinity: "12,345" gives 1234, negated -1235.
// Returns nothing for a text that is no amount in the given style. (readAmount, then wholeCents.)
std::optional<Cents> parseAmount(QStringView text, AmountStyle style = AmountStyle::Unsigned,
                                 Sign sign = Sign::Keep);

// "1.234,56", "-12,50", "0,00": the form of labels, grids and reports.
QString formatAmount(Cents amount);

// "-1234,56", "0,00": the same without thousands points, as spreadsheet files take them.
QString formatUngroupedAmount(Cents amount);

// "3.753", "0": a whole number (pages, bookings) with the thousands points of the amounts.
QString formatCount(qint64 count);

// "12,5", "100", "1234,56": a plain number for an edit field, without thousands points or trailing zeros.
QString formatPlainAmount(Cents amount);

} // namespace zelvin
