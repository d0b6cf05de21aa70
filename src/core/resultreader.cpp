#include "resultreader.h"

#include "database.h"
#include "errors.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace zelvin {

namespace {

// A prepared statement with its values bound, finalized when it goes out of scope.
class Statement {
public:
    Statement(const Database& db, const QString& sql, const QVariantList& values) : m_db(db.handle())
    {
        const QByteArray text = sql.toUtf8();
        if (!m_db)
            throw Error(0, QStringLiteral("Die Datenbank ist nicht geöffnet."));
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
            throw failure();
        for (int i = 0; i < values.size(); ++i)
            bind(i + 1, values[i]);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool next()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw failure();
        return false;
    }

    int columns() const { return sqlite3_column_count(m_statement); }
    QString name(int column) const { return QString::fromUtf8(sqlite3_column_name(m_statement, column)); }

    QVariant value(int column) const
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_column_int64(m_statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_statement, column);
        case SQLITE_NULL:
            return {};
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                                     sqlite3_column_bytes(m_statement, column));
        }
    }

    // The first column of the first row, or an invalid value when there is none.
    QVariant single() { return next() ? value(0) : QVariant(); }

private:
    Error failure() const { return Error(sqlite3_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db))); }

    void bind(int index, const QVariant& value)
    {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            sqlite3_bind_int64(m_statement, index, value.toLongLong());
            return;
        case QMetaType::Double:
            sqlite3_bind_double(m_statement, index, value.toDouble());
            return;
        default:
            break;
        }
        if (value.isNull()) {
            sqlite3_bind_null(m_statement, index);
            return;
        }
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

QStringList headingsOf(const Statement& statement)
{
    QStringList headings;
    for (int column = 0; column < statement.columns(); ++column)
        headings << statement.name(column);
    return headings;
}

// The query without the semicolon that may end it, so that it can stand in a sub-query.
QString bare(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(u';'))
        sql = sql.chopped(1).trimmed();
    return sql;
}

// Any query, read in windows of LIMIT/OFFSET: each window steps past the rows before it, which
// suits the small results of the other grids.
class OffsetReader : public ResultReader {
public:
    OffsetReader(const Database& db, const RecordSource& source)
        : m_db(db), m_sql(QStringLiteral("SELECT * FROM (%1)").arg(bare(source.sql))), m_values(source.values)
    {
        m_headings = headingsOf(Statement(db, source.sql, source.values));
    }

    int count() override
    {
        if (m_count < 0)
            m_count = Statement(m_db, QStringLiteral("SELECT count(*) FROM (%1)").arg(bare(m_sql)), m_values)
                          .single()
                          .toInt();
        return m_count;
    }

    void recount() override { m_count = -1; }
    bool countStep(int) override
    {
        count();
        return true;
    }

    std::vector<ResultRow> after(const ResultRow*, int position, int n) override { return from(position + 1, n); }

    std::vector<ResultRow> before(const ResultRow* row, int position, int n) override
    {
        const int end = row ? position : count();
        const int start = std::max(0, end - n);
        std::vector<ResultRow> rows = from(start, end - start);
        std::reverse(rows.begin(), rows.end());
        return rows;
    }

    std::vector<ResultRow> from(int position, int n) override
    {
        std::vector<ResultRow> rows;
        if (n <= 0)
            return rows;
        QVariantList values = m_values;
        values << n << std::max(0, position);
        Statement statement(m_db, m_sql + QStringLiteral(" LIMIT ? OFFSET ?"), values);
        while (statement.next()) {
            ResultRow row;
            for (int column = 0; column < statement.columns(); ++column)
                row.values << statement.value(column);
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    const Database& m_db;
    QString m_sql;
    QVariantList m_values;
    int m_count = -1;
};

// A keyed result (see KeyedResult): windows are read by seeking from a row's key through the index
// that delivers the order, the n-th row is found by counting over the index alone.
class KeyedReader : public ResultReader {
public:
    KeyedReader(const Database& db, std::shared_ptr<const KeyedResult> result) : m_db(db), m_result(std::move(result))
    {
        m_headings = headingsOf(Statement(db, m_result->select, {}));
        const QList<ResultPart> parts = m_result->parts ? m_result->parts(db) : QList<ResultPart>{ResultPart{}};
        for (const ResultPart& part : parts)
            m_parts.push_back({part, -1, 0, {}});
    }

    int count() override
    {
        while (!countStep(int(groupsLimit))) {
        }
        return m_total;
    }

    // Counts the rows of the next few sort values (the bookings of some hundred days) of the part
    // being counted, in one short statement: how many rows each sort value has, kept for finding
    // the n-th row (a part with more distinct values than groupsLimit keeps none).
    bool countStep(int groupsPerStep) override
    {
        if (m_total >= 0)
            return true;
        if (m_counting.part >= int(m_parts.size())) {
            m_total = m_counting.rows;
            return true;
        }
        Part& part = m_parts[size_t(m_counting.part)];
        if (!m_counting.last.isValid()) {
            part.start = m_counting.rows;
            part.count = 0;
            part.groups.clear();
        }
        const QString& sortKey = m_result->sortKey;
        Statement statement = keys(part, QStringLiteral("%1, count(*)").arg(sortKey),
                                   QStringLiteral(" GROUP BY %1 ORDER BY %1 LIMIT ?").arg(sortKey), {groupsPerStep},
                                   m_counting.last);
        int groups = 0;
        while (statement.next()) {
            ++groups;
            m_counting.last = statement.value(0);
            if (part.groups.size() < groupsLimit)
                part.groups.push_back({m_counting.last, part.count});
            part.count += statement.value(1).toInt();
        }
        if (part.groups.size() >= groupsLimit)
            std::vector<Group>().swap(part.groups);
        if (groups < groupsPerStep) {
            m_counting.rows += part.count;
            ++m_counting.part;
            m_counting.last = QVariant();
        }
        return false;
    }

    void recount() override
    {
        m_total = -1;
        m_counting = {};
        for (Part& part : m_parts)
            part.groups.clear();
    }

    std::vector<ResultRow> after(const ResultRow* row, int, int n) override
    {
        std::vector<ResultRow> rows;
        for (int part = row ? row->part : 0; part < int(m_parts.size()) && int(rows.size()) < n; ++part) {
            read(rows, part, part == (row ? row->part : -1) ? row : nullptr, Seek::After, n - int(rows.size()));
        }
        return rows;
    }

    std::vector<ResultRow> before(const ResultRow* row, int, int n) override
    {
        std::vector<ResultRow> rows;
        for (int part = row ? row->part : int(m_parts.size()) - 1; part >= 0 && int(rows.size()) < n; --part)
            read(rows, part, part == (row ? row->part : -1) ? row : nullptr, Seek::Before, n - int(rows.size()));
        return rows;
    }

    std::vector<ResultRow> from(int position, int n) override
    {
        count();
        std::vector<ResultRow> rows;
        auto part = std::find_if(m_parts.begin(), m_parts.end(), [position](const Part& p) {
            return position >= p.start && position < p.start + p.count;
        });
        if (part == m_parts.end())
            return rows;
        ResultRow key;
        int skip = 0;
        if (!locateInGroups(*part, position - part->start, key.sortValue, skip)
            && !locate(*part, position - part->start, key.sortValue, skip))
            return rows; // the rows changed since they were counted: nothing to show there
        key.id = std::numeric_limits<qint64>::min();
        key.part = int(part - m_parts.begin());
        read(rows, key.part, &key, Seek::From, n, skip);
        for (int next = key.part + 1; next < int(m_parts.size()) && int(rows.size()) < n; ++next)
            read(rows, next, nullptr, Seek::After, n - int(rows.size()));
        return rows;
    }

private:
    // The rows of one sort value within a part, and how many rows of the part come before them.
    struct Group {
        QVariant value;
        int before;
    };
    struct Part {
        ResultPart part;
        int count;
        int start;
        std::vector<Group> groups; // read with the count
    };
    enum class Seek { After, From, Before };
    static constexpr int valuesPerLocate = 256;
    static constexpr size_t groupsLimit = 100000;
    struct Counting {
        int part = 0;     // the part being counted
        QVariant last;    // the last sort value counted in it
        int rows = 0;     // the rows of the parts before it
    } m_counting;

    // " WHERE <range of the sort key> AND <part's condition>", bounded below by lower and above by
    // upper (the seek replaces the bound of the range on its side: one bound each, for the index).
    QString where(const Part& part, QVariantList& values, const QVariant& lower, const QVariant& upper) const
    {
        values << lower << upper << part.part.values;
        QString text = QStringLiteral(" WHERE %1 >= ? AND %1 <= ?").arg(m_result->sortKey);
        if (!part.part.condition.isEmpty())
            text += QStringLiteral(" AND (%1)").arg(part.part.condition);
        return text;
    }

    // A query over the indexed table alone: "SELECT what FROM table WHERE ... tail", the sort key
    // above after when that is given.
    Statement keys(const Part& part, const QString& what, const QString& tail, const QVariantList& tailValues,
                   const QVariant& after = {}) const
    {
        QVariantList values;
        QString condition = where(part, values, after.isValid() ? after : m_result->from, m_result->to);
        if (after.isValid()) {
            condition += QStringLiteral(" AND %1 > ?").arg(m_result->sortKey);
            values << after;
        }
        return Statement(m_db, QStringLiteral("SELECT %1 FROM %2%3%4").arg(what, m_result->table, condition, tail),
                         values + tailValues);
    }

    // Where the row at offset k of a part stands, from the counts of its sort values: a binary
    // search. False when the part keeps no counts; locate() walks the index then.
    bool locateInGroups(const Part& part, int k, QVariant& sortValue, int& skip) const
    {
        if (part.groups.empty())
            return false;
        auto group = std::upper_bound(part.groups.begin(), part.groups.end(), k,
                                      [](int row, const Group& g) { return row < g.before; });
        if (group == part.groups.begin())
            return false;
        --group;
        sortValue = group->value;
        skip = k - group->before;
        return true;
    }

    // Where the row at offset k of a part stands: its sort value, found by stepping through the
    // index that delivers that order (from the nearer end of the part, so at most half of it), and
    // how many rows of the same sort value come before it. Rows of one value are few (the bookings
    // of one day), so the values just before the k-th tell that; only where more than a read's worth
    // share the value are they counted. Returns false when the part has changed since it was counted.
    bool locate(const Part& part, int k, QVariant& sortValue, int& skip) const
    {
        const QString& sortKey = m_result->sortKey;
        const bool fromStart = k < part.count / 2;
        const int wanted = fromStart ? std::min(k + 1, valuesPerLocate) : valuesPerLocate;
        const int offset = fromStart ? k + 1 - wanted : part.count - 1 - k;
        Statement values = keys(part, sortKey,
                                QStringLiteral(" ORDER BY %1%2 LIMIT ? OFFSET ?").arg(sortKey, fromStart ? QString() : QStringLiteral(" DESC")),
                                {wanted, offset});
        QVariantList found;
        while (values.next())
            found << values.value(0);
        if (found.isEmpty() || (fromStart && found.size() < wanted))
            return false;
        sortValue = fromStart ? found.last() : found.first();
        // The rows of the same value before the k-th, among those read.
        int same = 0;
        if (fromStart) {
            for (auto it = found.rbegin() + 1; it != found.rend() && *it == sortValue; ++it)
                ++same;
        } else {
            for (auto it = found.begin() + 1; it != found.end() && *it == sortValue; ++it)
                ++same;
        }
        const bool sawBlockStart = same + 1 < found.size() || (fromStart ? offset == 0 : found.size() < wanted);
        if (!sawBlockStart)
            same = k - keys(part, QStringLiteral("count(*)"), QStringLiteral(" AND %1 < ?").arg(sortKey), {sortValue}).single().toInt();
        skip = std::max(0, same);
        return true;
    }

    // Appends up to n rows of one part, after, from or before the key (the whole part without one).
    void read(std::vector<ResultRow>& rows, int partIndex, const ResultRow* key, Seek seek, int n, int skip = 0) const
    {
        const Part& part = m_parts[size_t(partIndex)];
        const KeyedResult& result = *m_result;
        const bool backward = seek == Seek::Before;
        QVariantList values;
        QString sql = result.select
            + where(part, values, key && !backward ? key->sortValue : result.from,
                    key && backward ? key->sortValue : result.to);
        if (key) {
            // The range starts at the key's sort value; the row value settles ties within it.
            sql += QStringLiteral(" AND (%1, %2) %3 (?, ?)")
                       .arg(result.sortKey, result.idKey,
                            seek == Seek::After ? QStringLiteral(">") : seek == Seek::From ? QStringLiteral(">=") : QStringLiteral("<"));
            values << key->sortValue << key->id;
        }
        const QString direction = backward ? QStringLiteral(" DESC") : QString();
        sql += QStringLiteral(" ORDER BY %1%2, %3%2 LIMIT ? OFFSET ?").arg(result.sortKey, direction, result.idKey);
        values << n << skip;
        Statement statement(m_db, sql, values);
        while (statement.next()) {
            ResultRow row;
            for (int column = 0; column < statement.columns(); ++column)
                row.values << statement.value(column);
            row.sortValue = row.values.value(result.sortColumn);
            row.id = row.values.value(result.idColumn).toLongLong();
            row.part = partIndex;
            rows.push_back(std::move(row));
        }
    }

    const Database& m_db;
    std::shared_ptr<const KeyedResult> m_result;
    std::vector<Part> m_parts;
    int m_total = -1;
};

} // namespace

std::unique_ptr<ResultReader> makeResultReader(const Database& db, const RecordSource& source)
{
    if (source.keyed)
        return std::make_unique<KeyedReader>(db, source.keyed);
    return std::make_unique<OffsetReader>(db, source);
}

} // namespace zelvin
