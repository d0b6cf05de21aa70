#pragma once

#include <QString>

namespace zelvin {

class Database;

// The currency a ledger keeps its amounts in. Every amount of the file is in it.
struct Currency {
    QString label; // as the program shows it: "DM", "EUR"
    QString iso;   // as bank files write it (ISO 4217): "DEM", "EUR"

    bool operator==(const Currency&) const = default;
};

Currency dmCurrency();
Currency euroCurrency();

// The currency of the open ledger: DM unless the file states another.
Currency ledgerCurrency(const Database& db);
// The currency a ledger file states in its row 'Waehrung' of Merkmal (for a reader with a connection
// of its own, the report engine): EUR for "EUR", DM for anything else.
Currency statedCurrency(const QString& stated);

// True when a currency a file names ("DEM", "DM", "eur", …) is the given one; an empty name is none.
bool namesCurrency(const QString& named, const Currency& currency);

} // namespace zelvin
