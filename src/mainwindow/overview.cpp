#include "overview.h"

#include "core/database.h"
#include "core/dates.h"

namespace zelvin {

namespace {

const auto overviewHead = QStringLiteral(
    "SELECT Buchung.Datum AS Buchungsdatum, Konto.Bezeichnung AS Konto, Rubrik.Bezeichnung AS Rubrik,"
    " Buchung.Betrag AS [gebuchter Betrag], Buchung.Bemerkung AS Bemerkung, Buchung.ID AS ID"
    " FROM Buchung INNER JOIN Konto ON Buchung.KontoID = Konto.ID"
    " INNER JOIN Rubrik ON Buchung.RubrikID = Rubrik.ID"
    " WHERE Buchung.Datum >= ? AND Buchung.Datum <= ?");

// Within one date the bookings keep the order in which they were written.
const auto byDate = QStringLiteral(" ORDER BY Buchung.Datum, Buchung.ID");
const auto byAccountThenDate =
    QStringLiteral(" ORDER BY Konto.Bezeichnung COLLATE DEUTSCH, Buchung.Datum, Buchung.ID");

Cents total(const Database& db, const RecordSource& source)
{
    return db.value(source.sql, source.values).toLongLong(); // an empty sum (NULL) reads as 0
}

} // namespace

RecordSource overviewSource(const QDate& from, const QDate& to, OverviewMode mode, const QString& name,
                            OverviewOrder order)
{
    RecordSource source{overviewHead, {isoDate(from), isoDate(to)}};
    switch (mode) {
    case OverviewMode::AllBookings:
        source.sql += order == OverviewOrder::ByAccountThenDate ? byAccountThenDate : byDate;
        break;
    case OverviewMode::Category:
        source.sql += QStringLiteral(" AND Rubrik.Bezeichnung = ?") + byDate;
        source.values << name;
        break;
    case OverviewMode::Account:
        source.sql += QStringLiteral(" AND Konto.Bezeichnung = ?") + byDate;
        source.values << name;
        break;
    }
    return source;
}

QList<ColumnKind> overviewColumns()
{
    return {ColumnKind::Date, ColumnKind::Text, ColumnKind::Text, ColumnKind::Amount, ColumnKind::Text,
            ColumnKind::Text};
}

RecordSource accountTotalSource(const QDate& from, const QDate& to, const QString& accountName)
{
    return {QStringLiteral("SELECT sum(Buchung.Betrag) FROM Buchung INNER JOIN Konto ON Buchung.KontoID = Konto.ID"
                           " WHERE Buchung.Datum >= ? AND Buchung.Datum <= ? AND Konto.Bezeichnung = ?"),
            {isoDate(from), isoDate(to), accountName}};
}

RecordSource categoryTotalSource(const QDate& from, const QDate& to, const QString& categoryName)
{
    return {QStringLiteral("SELECT sum(Buchung.Betrag) FROM Buchung INNER JOIN Rubrik ON Buchung.RubrikID = Rubrik.ID"
                           " WHERE Buchung.Datum >= ? AND Buchung.Datum <= ? AND Rubrik.Bezeichnung = ?"),
            {isoDate(from), isoDate(to), categoryName}};
}

Cents accountTotal(const Database& db, const QDate& from, const QDate& to, const QString& accountName)
{
    return total(db, accountTotalSource(from, to, accountName));
}

Cents categoryTotal(const Database& db, const QDate& from, const QDate& to, const QString& categoryName)
{
    return total(db, categoryTotalSource(from, to, categoryName));
}

} // namespace zelvin
