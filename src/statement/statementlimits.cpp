/*
 * Checks the amount and the date of one statement line against what the ledger can hold. A value
 * that fits is passed on; one that does not ends in the exception faultAtLine builds from path and
 * line.
 */
#include "statementlimits.h"

#include "core/dates.h"
#include "statement/statementerror.h"

namespace zelvin {

namespace {

// The ledger's currencies (DM, EUR) have cents: two decimals.
constexpr int centDigits = 2;

} // namespace

Cents statementAmount(const TypedAmount& amount, bool negative, const QString& path, int line, QStringView shown)
{
    // Checked before wholeCents, which so gets at most two decimals: 12,5 and 12,50 pass, 12,505
    // is refused.
    if (amount.fractionDigits.size() > centDigits) {
        throw faultAtLine(path, line, QStringLiteral("Der Betrag „%1“ hat mehr als %2 Nachkommastellen; "
                                                     "er wird nicht gerundet, sondern abgelehnt.")
                                          .arg(shown.toString())
                                          .arg(centDigits));
    }
    const Cents cents = wholeCents(amount, negative ? Sign::Negate : Sign::Keep);
    // The sign is already in cents, hence qAbs; the limit itself still passes.
    if (qAbs(cents) > largestStatementAmount) {
        throw faultAtLine(path, line, QStringLiteral("Der Betrag „%1“ ist größer als der größte, den eine Buchung aufnimmt (%2).")
                                          .arg(shown.toString(), formatAmount(largestStatementAmount)));
    }
    return cents;
}

QDate statementDate(const QDate& date, const QString& path, int line)
{
    // The last day itself is still accepted.
    if (date > openEndDate()) {
        throw faultAtLine(path, line, QStringLiteral("Das Datum %1 liegt nach dem letzten Tag, den das Haushaltsbuch kennt (%2).")
                                          .arg(date.toString(QStringLiteral("dd.MM.yyyy")), formatDate(openEndDate())));
    }
    return date;
}

} // namespace zelvin
