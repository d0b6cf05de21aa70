#pragma once

#include "names.h"
#include "recordsource.h"

#include <QList>
#include <QString>

#include <optional>

namespace zelvin {

class Database;

// Parts and conditions of keyed results (see KeyedResult) that go by the accounts or categories of a
// row. idColumn names the row's column that holds the entry's ID, e.g. "Buchung.KontoID"; it is a
// fixed word of the caller, never user input.

// Every entry of the table in German name order (ties by ID), one part each: the rows come entry by
// entry, each entry's through the index on idColumn, and no sort over all rows is needed.
QList<ResultPart> partsByName(const Database& db, MasterTable table, const QString& idColumn);

// Every name of the table in German name order, one part each: the rows of all entries that bear
// the same name (a live and a deleted "Girokonto") form one part, so that within the name they
// come in the result's own order (by date), as "order by Konto.Bezeichnung, Buchung.Datum" lists
// them. A name borne by one entry is read through the index on idColumn, as in partsByName.
QList<ResultPart> partsPerName(const Database& db, MasterTable table, const QString& idColumn);

// The condition "the row belongs to an entry of this name" (in any letter case, as names compare):
// usually one entry has the name, and its
// rows are found through the index on idColumn; for several entries of the same name the ID is looked
// up among them. Nothing when no entry has the name (then no row can belong to it).
std::optional<ResultPart> conditionForName(const Database& db, MasterTable table, const QString& idColumn,
                                           const QString& name);

// All conditions joined by AND into one part.
ResultPart allOf(const QList<ResultPart>& conditions);

} // namespace zelvin
