#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

// How the grids read a result of millions of rows, and the words their code uses for it
// (FormattedQueryModel, ResultReader, KeyStretches):
// - part: one stretch of rows of a KeyedResult shown after the other parts (ResultPart below), e.g. the
//   bookings of one account when the overview lists them account by account.
// - stretch: a range of the sort key (some days, or some numbers) that one short aggregate statement
//   goes through ("count(*)" for the count, "sum(Buchung.Betrag)" for a view's total), sized by time
//   to a few milliseconds, so that long work is done in steps between the user's events.
// - mark: where a counted stretch ends, as its last sort value and the rows of its part up to and with
//   it; a row far from those read (the scroll bar dragged there) is found by walking on over the
//   index from the mark before it, past fewer rows than one stretch holds.
// - held rows: the few hundred rows the model keeps now, those near what the view shows; any other row
//   is read again when asked for, by seeking from the key of a held row.
// - end region: the last rows, read from the end of the result and shown before the count is done,
//   after room for scrolling up; the seam is the first position of that region (the rows before it
//   are counted), and the frontier the last counted row before it: a row up to the frontier belongs
//   before the seam. When the count is done, the rows between are put in at the seam.
namespace zelvin {

class Database;

// One stretch of a keyed result: the rows that also meet condition, shown after the stretches before
// it (the bookings of one account, when the overview lists them account by account).
struct ResultPart {
    QString condition; // on the indexed table alone, e.g. "Buchung.KontoID = ?"
    QVariantList values;
};

// How a grid reads any window of a result without stepping through the rows before it. The rows are
// those of select whose sortKey lies in [from, to] (and that meet their part's condition), ordered by
// (sortKey, idKey) within each part, part after part; idKey is unique. A window is read by seeking
// from the key of a row already read ("the 64 rows after 1997-03-01, ID 4711") in a short statement,
// with the seek as the one bound of the range, so that the index starts there. Counting the rows
// and finding the n-th one run on the table alone, through an index, without the joins of select.
struct KeyedResult {
    QString select;     // "SELECT <columns> FROM <table and joins>", without WHERE and ORDER BY
    QString table;      // the table that sortKey and idKey belong to, e.g. "Buchung"
    QString sortKey;    // e.g. "Buchung.Datum"
    QString idKey;      // e.g. "Buchung.ID"
    QVariant from, to;  // the range of sortKey, both included; an invalid value is no bound
    int sortColumn = 0; // the result columns of select that hold sortKey and idKey
    int idColumn = 0;
    // The parts in the order they are shown, found each time the result is run. Without it the
    // result is one part.
    std::function<QList<ResultPart>(const Database&)> parts;
};

// What a data control runs and re-runs on refresh: either a query with its bound values, which a
// grid reads in windows of LIMIT/OFFSET, or a keyed result, which it reads by seeking from a key (sql
// stays empty; plainQuery in keyedquery.h gives the same rows as one query).
struct RecordSource {
    QString sql;
    QVariantList values;
    std::shared_ptr<const KeyedResult> keyed = nullptr;

    bool isEmpty() const { return sql.isEmpty() && !keyed; }
};

} // namespace zelvin
