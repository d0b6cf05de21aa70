#pragma once

#include "recordsource.h"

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

    // The number of rows of the whole result (counted on the first call).
    virtual int count() = 0;
    // One step of counting, over at most that many parts of the result; true once the count is
    // complete.
    virtual bool countStep(int parts) = 0;
    // After the count, one step of finding the places that later reads of rows anywhere start from:
    // over at most that many stretches of rows (see makeResultReader); true once all are found.
    virtual bool markStep(int) { return true; }
    // Up to n rows after row, which stands at position; from the first row when row is null.
    virtual std::vector<ResultRow> after(const ResultRow* row, int position, int n) = 0;
    // Up to n rows before row, nearest first; ending with the last row when row is null.
    virtual std::vector<ResultRow> before(const ResultRow* row, int position, int n) = 0;
    // Up to n rows from position on.
    virtual std::vector<ResultRow> from(int position, int n) = 0;

protected:
    QStringList m_headings;
};

// The rows of a stretch of a keyed result: where each stretch ends is kept, and a row anywhere is read
// by walking on from the end of the stretch before it, past fewer rows than a stretch.
inline constexpr int defaultRowsPerMark = 4096;

// The reader for a source: by seeking from keys when the source says how its result is ordered,
// else by LIMIT/OFFSET over its query. Prepares the query once (throws on a faulty query).
std::unique_ptr<ResultReader> makeResultReader(const Database& db, const RecordSource& source,
                                               int rowsPerMark = defaultRowsPerMark);

} // namespace zelvin
