/*
 * Describes the query behind a search's result list: a fixed select with its sort and ID keys, the
 * date range, and a function that builds the remaining conditions once it is given a database.
 * Building the source runs no query; names are resolved and remark matches counted when that
 * function is called. The select list, SearchResultColumn and the column kinds have to keep the
 * same order.
 */
#include "searchresult.h"

#include "bookings/balancebooking.h"
#include "core/checkmark.h"
#include "core/dates.h"
#include "core/nameparts.h"
#include "search/remarktext.h"

namespace zelvin {

namespace {

const auto columnsAndTables = QStringLiteral(
    "SELECT Buchung.Datum AS Buchungsdatum, Konto.Bezeichnung AS Konto, Rubrik.Bezeichnung AS Rubrik,"
    " Buchung.Betrag AS Betrag, Buchung.gecheckt AS gecheckt, Buchung.Bemerkung AS Bemerkung,"
    " Buchung.GegenbuchungID AS ID1, Buchung.DauerbuchungID AS ID2, Buchung.ID AS ID3"
    " FROM Buchung INNER JOIN Konto ON Buchung.KontoID = Konto.ID"
    " INNER JOIN Rubrik ON Buchung.RubrikID = Rubrik.ID");

// The bookings of the criteria, read by seeking on (Datum, ID) through whichever index of Buchung
// suits them: the conditions stand on Buchung alone, names become the IDs of their entries.
std::shared_ptr<KeyedResult> keyedSearchResult(const SearchCriteria& criteria)
{
    auto keyed = std::make_shared<KeyedResult>();
    keyed->select = columnsAndTables;
    keyed->table = QStringLiteral("Buchung");
    keyed->sortKey = QStringLiteral("Buchung.Datum");
    keyed->idKey = QStringLiteral("Buchung.ID");
    // The dates are bounds on the sort key, so they are set here and not among the conditions
    // below.
    if (criteria.from)
        keyed->from = isoDate(*criteria.from);
    if (criteria.to)
        keyed->to = isoDate(*criteria.to);
    // Positions in the select list, 0 for Buchung.Datum and 8 for Buchung.ID, which must name the
    // same columns as the two keys above.
    keyed->sortColumn = ColBuchungsdatum;
    keyed->idColumn = ColID3;
    // The criteria are captured by value because the function can be called after the caller's
    // object is gone.
    keyed->parts = [criteria](const Database& db) -> QList<ResultPart> {
        QList<ResultPart> conditions{allButBalanceBookings()};
        // True lets the search go on: no name was given, or its condition was added. False means
        // that no entry has the name.
        const auto byName = [&](MasterTable table, const QString& column, const QString& name) {
            if (name.isEmpty())
                return true;
            const std::optional<ResultPart> condition = conditionForName(db, table, column, name);
            if (condition)
                conditions << *condition;
            return condition.has_value();
        };
        if (!byName(MasterTable::Konto, QStringLiteral("Buchung.KontoID"), criteria.account)
            || !byName(MasterTable::Rubrik, QStringLiteral("Buchung.RubrikID"), criteria.category))
            return {}; // no entry has the name: nothing is found
        if (criteria.onlyUnchecked)
            conditions << ResultPart{uncheckedCondition(), {}};
        if (criteria.minAmount)
            conditions << ResultPart{QStringLiteral("Buchung.Betrag >= ?"), {*criteria.minAmount}};
        if (criteria.maxAmount)
            conditions << ResultPart{QStringLiteral("Buchung.Betrag <= ?"), {*criteria.maxAmount}};
        if (const std::optional<ResultPart> text = remarkTextCondition(db, criteria.text))
            conditions << *text;
        // One joined part even when no criterion was given, since the balance booking condition is
        // always in the list; this keeps it distinct from the empty list returned above.
        return {allOf(conditions)};
    };
    return keyed;
}

} // namespace

RecordSource searchResultSource(const SearchCriteria& criteria)
{
    return {{}, {}, keyedSearchResult(criteria)};
}

QList<ColumnKind> searchResultColumns()
{
    // One kind for each of the nine selected columns; the check mark and the three IDs count as
    // text.
    return {ColumnKind::Date, ColumnKind::Text, ColumnKind::Text, ColumnKind::Amount, ColumnKind::Text,
            ColumnKind::Text, ColumnKind::Text, ColumnKind::Text, ColumnKind::Text};
}

} // namespace zelvin
