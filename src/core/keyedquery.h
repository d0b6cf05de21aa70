#pragma once

#include "recordsource.h"

#include <QList>
#include <QVariant>

namespace zelvin {

class Database;

// A range of a keyed result's sort key; each bound included unless open, an invalid bound is none.
struct KeyRange {
    QVariant lower, upper;
    bool lowerOpen = false, upperOpen = false;
};

// The parts of a keyed result as the database holds them now: one part without condition when the
// result has no parts function.
QList<ResultPart> partsOf(const Database& db, const KeyedResult& result);

// Which rows of one part lie in a range of the sort key, on the indexed table alone: a condition on
// each bound that is given, "sort key IS NOT NULL" when neither is, and the part's own condition,
// joined by AND, with the values in the order of their "?". Every read of a keyed result and its
// plain query (below) state their rows by it.
ResultPart keyedCondition(const KeyedResult& result, const ResultPart& part, const KeyRange& range);

// The whole result of a source as one query, in the order the grid shows it. A source without key
// information is its own query. For a keyed result: its select, the rows of its parts over the
// whole range, part after part (the parts as the database gives them now), ordered by sort key and
// ID within each. No part: no row. Tests compare the grid with it, the benchmarks measure it.
RecordSource plainQuery(const Database& db, const RecordSource& source);

// An aggregate ("sum(Buchung.Betrag)") over the rows of a keyed result's parts (as the database
// gives them now) in its whole range, on the indexed table alone, as one query: what KeyStretches
// adds up stretch by stretch. No part: an aggregate over no row.
RecordSource aggregateQuery(const Database& db, const KeyedResult& result, const QString& aggregate);

} // namespace zelvin
