#include "euroconversion.h"

#include "core/database.h"
#include "core/errors.h"

#include <sqlite3.h>

namespace zelvin {

namespace {

void euroFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    switch (sqlite3_value_type(arguments[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_int64(context, euroFromDm(sqlite3_value_int64(arguments[0])));
        return;
    default:
        sqlite3_result_error(context, "Ein Betrag ist keine ganze Zahl von Pfennigen.", -1);
        return;
    }
}

} // namespace

Cents euroFromDm(Cents dm)
{
    // The amount's size as an unsigned number (so that even the smallest qint64 has one), split so
    // that no product leaves 64 bits: size = whole × 195583 + rest, and
    // size × 100000 / 195583 = whole × 100000 + rest × 100000 / 195583, with rest × 100000 < 2^35.
    const quint64 size = dm < 0 ? 0 - quint64(dm) : quint64(dm);
    const quint64 whole = size / dmPerEuroNumerator;
    const quint64 rest = size % dmPerEuroNumerator;
    const quint64 scaledRest = rest * dmPerEuroDenominator;
    quint64 cents = whole * dmPerEuroDenominator + scaledRest / dmPerEuroNumerator;
    // Rounded to the nearest cent: up when the remainder is half the divisor or more.
    if (2 * (scaledRest % dmPerEuroNumerator) >= quint64(dmPerEuroNumerator))
        ++cents;
    return dm < 0 ? -Cents(cents) : Cents(cents);
}

void registerEuroFunction(const Database& db)
{
    const int rc = sqlite3_create_function_v2(db.handle(), "zelvin_euro", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              euroFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw engineError(sqlite3_extended_errcode(db.handle()), QString::fromUtf8(sqlite3_errmsg(db.handle())));
}

} // namespace zelvin
