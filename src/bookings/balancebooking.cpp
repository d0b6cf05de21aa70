/*
 * Both conditions come from one SQL text, so they cannot drift apart; balanceCategoryId fills the
 * single placeholder in each.
 */
#include "balancebooking.h"

namespace zelvin {

namespace {

const auto isBalanceBooking = QStringLiteral("Buchung.RubrikID = ? AND Buchung.DauerbuchungID IS NULL");

} // namespace

ResultPart balanceBookings()
{
    return {isBalanceBooking, {balanceCategoryId}};
}

ResultPart allButBalanceBookings()
{
    return {QStringLiteral("NOT (%1)").arg(isBalanceBooking), {balanceCategoryId}};
}

} // namespace zelvin
