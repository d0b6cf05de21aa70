#include "resultreader.h"

#include "database.h"
#include "errors.h"
#include "keyedquery.h"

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
// that delivers the order. The count is one count over the index per part. After it, each part is
// gone through in stretches of at least rowsPerMark rows that end with a sort value (the last of a
// day), marking where each ends, so that the n-th row is read by walking on from the last mark before
// it: past fewer rows than a stretch holds.
class KeyedReader : public ResultReader {
public:
    KeyedReader(const Database& db, std::shared_ptr<const KeyedResult> result, int rowsPerMark)
        : m_db(db), m_result(std::move(result)), m_rowsPerMark(std::max(1, rowsPerMark))
    {
        m_headings = headingsOf(Statement(db, m_result->select, {}));
        for (const ResultPart& part : partsOf(db, *m_result))
            m_parts.push_back({part, 0, 0, {}, false});
    }

    int count() override
    {
        while (!countStep(std::numeric_limits<int>::max())) {
        }
        return m_total;
    }

    // Counts the next parts, each in one statement over its index.
    bool countStep(int parts) override
    {
        for (int step = 0; step < parts && m_counting.part < int(m_parts.size()); ++step) {
            Part& part = m_parts[size_t(m_counting.part++)];
            part.start = m_counting.rows;
            part.count = keys(part, whole(), QStringLiteral("count(*)")).single().toInt();
            m_counting.rows += part.count;
        }
        if (m_counting.part == int(m_parts.size()))
            m_total = m_counting.rows;
        return m_total >= 0;
    }

    // Goes through the next stretches of the part being marked, two short walks over its index
    // each: to the sort value of the row rowsPerMark rows on, and the count of the rows up to the
    // last row of that value. That value and the rows up to it are the stretch's mark.
    bool markStep(int stretches) override
    {
        for (int step = 0; step < stretches && m_marking < int(m_parts.size()); ++step) {
            Part& part = m_parts[size_t(m_marking)];
            const QString& sortKey = m_result->sortKey;
            KeyRange rest = whole(); // the rows after the last mark
            if (!part.marks.empty())
                rest = {part.marks.back().sortValue, m_result->to, true, false};
            const QVariant value =
                keys(part, rest, sortKey, QStringLiteral(" ORDER BY %1 LIMIT 1 OFFSET ?").arg(sortKey), {m_rowsPerMark - 1})
                    .single();
            if (!value.isValid()) { // less than a stretch is left: it is read from the last mark
                part.marked = true;
                ++m_marking;
                continue;
            }
            const int rows = keys(part, {rest.lower, value, rest.lowerOpen, false}, QStringLiteral("count(*)")).single().toInt();
            part.marks.push_back({value, (part.marks.empty() ? 0 : part.marks.back().rowsThrough) + rows});
        }
        return m_marking >= int(m_parts.size());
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
        // On from the last mark before the row (after every row of its sort value), past the rows
        // between them; while the part's marks are still to come, from the row's own sort value.
        const int k = position - part->start;
        const auto following = std::upper_bound(part->marks.begin(), part->marks.end(), k,
                                                [](int offset, const Mark& mark) { return offset < mark.rowsThrough; });
        const int index = int(part - m_parts.begin());
        const int marked = following == part->marks.begin() ? 0 : std::prev(following)->rowsThrough;
        if (!part->marked && following == part->marks.end() && k - marked > m_rowsPerMark) {
            readUnmarked(rows, index, k, n);
        } else if (following == part->marks.begin()) {
            read(rows, index, nullptr, Seek::After, n, k);
        } else {
            const ResultRow key{{}, std::prev(following)->sortValue, std::numeric_limits<qint64>::max(), index};
            read(rows, index, &key, Seek::After, n, k - marked);
        }
        for (int next = index + 1; next < int(m_parts.size()) && int(rows.size()) < n; ++next)
            read(rows, next, nullptr, Seek::After, n - int(rows.size()));
        return rows;
    }

private:
    // The end of a counted stretch: its last sort value, and the rows of the part up to and with it.
    struct Mark {
        QVariant sortValue;
        int rowsThrough;
    };
    struct Part {
        ResultPart part;
        int count = 0;
        int start = 0;
        std::vector<Mark> marks;
        bool marked = false; // all its marks are set
    };
    enum class Seek { After, Before };
    struct Counting {
        int part = 0; // the next part to count
        int rows = 0; // the rows of the parts before it
    } m_counting;
    int m_marking = 0; // the part being marked

    // Every query has exactly one bound of the sort key on each side, so that the index is searched
    // from the one and stops at the other.
    KeyRange whole() const { return {m_result->from, m_result->to}; }

    // " WHERE <range of the sort key> AND <part's condition>" (keyedCondition).
    QString where(const Part& part, QVariantList& values, const KeyRange& range) const
    {
        const ResultPart rows = keyedCondition(*m_result, part.part, range);
        values << rows.values;
        return QStringLiteral(" WHERE ") + rows.condition;
    }

    // The seek on from a key: the range starts at the key's sort value, the row value settles ties.
    QString seek(const ResultRow& key, Seek direction, QVariantList& values) const
    {
        values << key.sortValue << key.id;
        return QStringLiteral(" AND (%1, %2) %3 (?, ?)")
            .arg(m_result->sortKey, m_result->idKey, direction == Seek::After ? QStringLiteral(">") : QStringLiteral("<"));
    }

    // A query over the indexed table alone: "SELECT what FROM table WHERE <range and condition> tail".
    Statement keys(const Part& part, const KeyRange& range, const QString& what, const QString& tail = {},
                   const QVariantList& tailValues = {}) const
    {
        QVariantList values;
        const QString condition = where(part, values, range);
        return Statement(m_db, QStringLiteral("SELECT %1 FROM %2%3%4").arg(what, m_result->table, condition, tail),
                         values + tailValues);
    }

    // Appends up to n rows from the row at offset k of a part whose marks are not set yet: the row's
    // sort value is read through the index from the nearer end of the part, the rows before that
    // value are counted, and the rows are read on from the first of that value. Both walks go over
    // the index in its own order, past at most half the part.
    void readUnmarked(std::vector<ResultRow>& rows, int index, int k, int n) const
    {
        const Part& part = m_parts[size_t(index)];
        const QString& sortKey = m_result->sortKey;
        const bool fromStart = k < part.count / 2;
        const QVariant value =
            keys(part, whole(), sortKey,
                 QStringLiteral(" ORDER BY %1%2 LIMIT 1 OFFSET ?").arg(sortKey, fromStart ? QString() : QStringLiteral(" DESC")),
                 {fromStart ? k : part.count - 1 - k})
                .single();
        if (!value.isValid())
            return; // the part has changed since it was counted
        const int before = fromStart
            ? keys(part, {m_result->from, value, false, true}, QStringLiteral("count(*)")).single().toInt()
            : part.count - keys(part, {value, m_result->to}, QStringLiteral("count(*)")).single().toInt();
        const ResultRow key{{}, value, std::numeric_limits<qint64>::min(), index};
        read(rows, index, &key, Seek::After, n, std::max(0, k - before));
    }

    // Appends up to n rows of one part, after or before the key (from either end of the part without
    // one), leaving out the first skip rows.
    void read(std::vector<ResultRow>& rows, int partIndex, const ResultRow* key, Seek direction, int n, int skip = 0) const
    {
        const Part& part = m_parts[size_t(partIndex)];
        const KeyedResult& result = *m_result;
        const bool backward = direction == Seek::Before;
        QVariantList values;
        QString sql = result.select
            + where(part, values, {key && !backward ? key->sortValue : result.from, key && backward ? key->sortValue : result.to});
        if (key)
            sql += seek(*key, direction, values);
        const QString order = backward ? QStringLiteral(" DESC") : QString();
        sql += QStringLiteral(" ORDER BY %1%2, %3%2 LIMIT ? OFFSET ?").arg(result.sortKey, order, result.idKey);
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
    const int m_rowsPerMark;
    std::vector<Part> m_parts;
    int m_total = -1;
};

} // namespace

std::unique_ptr<ResultReader> makeResultReader(const Database& db, const RecordSource& source, int rowsPerMark)
{
    if (source.keyed)
        return std::make_unique<KeyedReader>(db, source.keyed, rowsPerMark);
    return std::make_unique<OffsetReader>(db, source);
}

} // namespace zelvin
