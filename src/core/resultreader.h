#pragma once

#include "recordsource.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace zelvin {

class Database;

// One row of a result as read: its values, and what a further read seeks from.
struct ResultRow {
    QVariantList values;
    QVariant sortValue; // keyed results: the row's key and the part it belongs to
    qint64 id = 0;
    int part = 0;
};

// Reads windows of a result, each in a short statement that is finalized before the call returns:
// no statement of a reader stays open between two reads. Every read throws zelvin::Error when the
// engine fails. Positions count from 0.
class ResultReader {
public:
    virtual ~ResultReader() = default;

    const QStringList& headings() const { return m_headings; }

    // The number of rows of the whole result (counted on the first call, all at once).
    virtual int count() = 0;
    // Counts on until the budget has run out (at least one short step); true once the count is
    // complete. Each step is a statement of a few milliseconds, so that the window answers between
    // them and no read lock is held longer.
    virtual bool countStep(const QDeadlineTimer& budget) = 0;
    // The rows counted so far, from the first on: rows at these positions can be read by from().
    virtual int counted() const = 0;
    // Up to n rows after row, which stands at position; from the first row when row is null.
    virtual std::vector<ResultRow> after(const ResultRow* row, int position, int n) = 0;
    // Up to n rows before row, nearest first; ending with the last row when row is null.
    virtual std::vector<ResultRow> before(const ResultRow* row, int position, int n) = 0;
    // Up to n rows from position on; position lies among the rows counted.
    virtual std::vector<ResultRow> from(int position, int n) = 0;

protected:
    QStringList m_headings;
};

// Whether row a comes before row b in a keyed result's order: by part, sort value, ID.
bool comesBefore(const ResultRow& a, const ResultRow& b);

// The reader for a source: by seeking from keys when the source says how its result is ordered,
// else by LIMIT/OFFSET over its query. Prepares the query once (throws on a faulty query). A keyed
// result is counted in stretches of its sort key (KeyStretches); stretchLength fixes their length
// in days or numbers instead of sizing them by time (tests).
std::unique_ptr<ResultReader> makeResultReader(const Database& db, const RecordSource& source, qint64 stretchLength = 0);

} // namespace zelvin
