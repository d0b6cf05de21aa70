/*
 * Maps currency names, written in any case, to one of two fixed currencies, with DM as the
 * fallback.
 */
#include "currency.h"

#include "database.h"

namespace zelvin {

Currency dmCurrency()
{
    return {QStringLiteral("DM"), QStringLiteral("DEM")};
}

Currency euroCurrency()
{
    return {QStringLiteral("EUR"), QStringLiteral("EUR")};
}

Currency ledgerCurrency(const Database& db)
{
    // Without such a row the value reads as an empty text, which gives DM.
    return statedCurrency(db.value(QStringLiteral("SELECT Wert FROM Merkmal WHERE Name = 'Waehrung'")).toString());
}

Currency statedCurrency(const QString& stated)
{
    return namesCurrency(stated, euroCurrency()) ? euroCurrency() : dmCurrency();
}

bool namesCurrency(const QString& named, const Currency& currency)
{
    // " eur " becomes "EUR" and matches.
    const QString code = named.trimmed().toUpper();
    return !code.isEmpty() && (code == currency.iso || code == currency.label.toUpper());
}

} // namespace zelvin
