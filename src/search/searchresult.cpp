#include "searchresult.h"

#include "bookings/frozenperiod.h"
#include "core/dates.h"

namespace zelvin {

RecordSource searchResultSource(const SearchCriteria& criteria)
{
    RecordSource source{QStringLiteral("SELECT Buchung.Datum AS Buchungsdatum, Konto.Bezeichnung AS Konto,"
                                       " Rubrik.Bezeichnung AS Rubrik, Buchung.Betrag AS Betrag,"
                                       " Buchung.gecheckt AS gecheckt, Buchung.Bemerkung AS Bemerkung,"
                                       " Buchung.GegenbuchungID AS ID1, Buchung.DauerbuchungID AS ID2,"
                                       " Buchung.ID AS ID3"
                                       " FROM Buchung INNER JOIN Konto ON Buchung.KontoID = Konto.ID"
                                       " INNER JOIN Rubrik ON Buchung.RubrikID = Rubrik.ID"
                                       " WHERE Buchung.DauerbuchungID IS NOT NULL AND Buchung.RubrikID <> ?"),
                        {balanceCategoryId}};
    const auto condition = [&source](const char* sql, const QVariant& value) {
        source.sql += QLatin1String(sql);
        source.values << value;
    };
    if (!criteria.account.isEmpty())
        condition(" AND Konto.Bezeichnung = ?", criteria.account);
    if (!criteria.category.isEmpty())
        condition(" AND Rubrik.Bezeichnung = ?", criteria.category);
    if (criteria.onlyUnchecked)
        source.sql += QStringLiteral(" AND Buchung.gecheckt IS NULL");
    if (criteria.from)
        condition(" AND Buchung.Datum >= ?", isoDate(*criteria.from));
    if (criteria.to)
        condition(" AND Buchung.Datum <= ?", isoDate(*criteria.to));
    if (criteria.minAmount)
        condition(" AND Buchung.Betrag >= ?", *criteria.minAmount);
    if (criteria.maxAmount)
        condition(" AND Buchung.Betrag <= ?", *criteria.maxAmount);
    source.sql += QStringLiteral(" ORDER BY Buchung.Datum, Buchung.ID");
    return source;
}

QList<ColumnKind> searchResultColumns()
{
    return {ColumnKind::Date, ColumnKind::Text, ColumnKind::Text, ColumnKind::Amount, ColumnKind::Text,
            ColumnKind::Text, ColumnKind::Text, ColumnKind::Text, ColumnKind::Text};
}

} // namespace zelvin
