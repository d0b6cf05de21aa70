#pragma once

#include "core/money.h"

namespace zelvin {

class Database;

// The fixed rate of the euro's introduction: 1 EUR = 1,95583 DM, as a fraction of whole numbers.
inline constexpr qint64 dmPerEuroNumerator = 195583;
inline constexpr qint64 dmPerEuroDenominator = 100000;

// A DM amount in EUR: divided by the rate exactly (DM cents × 100000 / 195583, in whole numbers,
// never a rounded inverse, never binary floating point) and rounded to the nearest cent, halves
// away from zero. So a negated amount converts to the negated result, and every amount a ledger can
// hold (the whole range of qint64) converts without overflow.
Cents euroFromDm(Cents dm);

// Makes euroFromDm known to the engine on this connection as the SQL function zelvin_euro(amount),
// so that the changeover converts in the engine, without reading the rows. An amount that is no
// whole number (a text, a fraction written by another program) fails the statement; NULL stays NULL.
void registerEuroFunction(const Database& db);

} // namespace zelvin
