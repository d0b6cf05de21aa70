#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace zelvin {

// Amounts are whole cents (DM × 100): expenses negative, income positive.
using Cents = qint64;

enum class AmountStyle {
    Unsigned, // booking fields: digits with an optional decimal comma ("1250,50")
    Signed,   // search fields: also a leading sign and correctly grouped thousands points ("-1.250,5")
};

enum class Sign { Keep, Negate };

// Reads a typed amount exactly (never through binary floating point), applies the sign and cuts the
// result to whole cents toward minus infinity: "12,345" gives 1234, negated -1235.
// Returns nothing for a text that is no amount in the given style.
std::optional<Cents> parseAmount(QStringView text, AmountStyle style = AmountStyle::Unsigned,
                                 Sign sign = Sign::Keep);

// "1.234,56", "-12,50", "0,00": the form of labels, grids and reports.
QString formatAmount(Cents amount);

// "12,5", "100", "1234,56": a plain number for an edit field, without thousands points or trailing zeros.
QString formatPlainAmount(Cents amount);

} // namespace zelvin
