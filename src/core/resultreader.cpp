#include "resultreader.h"

#include "database.h"
#include "errors.h"

#include <sqlite3.h>

#include <algorithm>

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
        m_headings = headingsOf(Statement(db, m_result->select, m_result->values));
        const QList<ResultPart> parts = m_result->parts ? m_result->parts(db) : QList<ResultPart>{ResultPart{}};
        for (const ResultPart& part : parts)
            m_parts.push_back({part, -1, 0});
    }

    int count() override
    {
        if (m_total >= 0)
            return m_total;
        int total = 0;
        for (Part& part : m_parts) {
            part.start = total;
            part.count = keys(part, QStringLiteral("count(*)"), {}, {}).single().toInt();
            total += part.count;
        }
        m_total = total;
        return m_total;
    }

    void recount() override { m_total = -1; }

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
        if (!keyAt(*part, position - part->start, key))
            return rows; // the rows changed since they were counted: nothing to show there
        key.part = int(part - m_parts.begin());
        read(rows, key.part, &key, Seek::From, n);
        for (int next = key.part + 1; next < int(m_parts.size()) && int(rows.size()) < n; ++next)
            read(rows, next, nullptr, Seek::After, n - int(rows.size()));
        return rows;
    }

private:
    struct Part {
        ResultPart part;
        int count;
        int start;
    };
    enum class Seek { After, From, Before };

    QString partCondition(const Part& part) const
    {
        return part.part.condition.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(part.part.condition);
    }

    // A query over the indexed table alone: "SELECT what keysFrom AND <part> tail".
    Statement keys(const Part& part, const QString& what, const QString& tail, const QVariantList& tailValues) const
    {
        return Statement(m_db, QStringLiteral("SELECT %1 %2%3%4").arg(what, m_result->keysFrom, partCondition(part), tail),
                         m_result->values + part.part.values + tailValues);
    }

    // The key of the row at offset k of a part: first its sort value (through the index, which
    // delivers that order), then how many rows of the part come before that value, then the ID
    // among the rows of that value. Each step walks at most half the part, from its nearer end.
    bool keyAt(const Part& part, int k, ResultRow& key) const
    {
        const QString& sortKey = m_result->sortKey;
        const bool fromStart = k < part.count / 2;
        key.sortValue = keys(part, sortKey, QStringLiteral(" ORDER BY %1%2 LIMIT 1 OFFSET ?").arg(sortKey, fromStart ? QString() : QStringLiteral(" DESC")),
                             {fromStart ? k : part.count - 1 - k})
                            .single();
        if (!key.sortValue.isValid())
            return false;
        const int below = fromStart
            ? keys(part, QStringLiteral("count(*)"), QStringLiteral(" AND %1 < ?").arg(sortKey), {key.sortValue}).single().toInt()
            : part.count - keys(part, QStringLiteral("count(*)"), QStringLiteral(" AND %1 >= ?").arg(sortKey), {key.sortValue}).single().toInt();
        const QVariant id = keys(part, m_result->idKey,
                                 QStringLiteral(" AND %1 = ? ORDER BY %2 LIMIT 1 OFFSET ?").arg(sortKey, m_result->idKey),
                                 {key.sortValue, std::max(0, k - below)})
                                .single();
        if (!id.isValid())
            return false;
        key.id = id.toLongLong();
        return true;
    }

    // Appends up to n rows of one part, after, from or before the key (the whole part without one).
    void read(std::vector<ResultRow>& rows, int partIndex, const ResultRow* key, Seek seek, int n) const
    {
        const Part& part = m_parts[size_t(partIndex)];
        const KeyedResult& result = *m_result;
        QString sql = result.select + partCondition(part);
        QVariantList values = result.values + part.part.values;
        const bool backward = seek == Seek::Before;
        if (key) {
            // The plain range on the sort key lets the index start there; the row value settles ties.
            sql += QStringLiteral(" AND %1 %2 ? AND (%1, %3) %4 (?, ?)")
                       .arg(result.sortKey, backward ? QStringLiteral("<=") : QStringLiteral(">="), result.idKey,
                            seek == Seek::After ? QStringLiteral(">") : seek == Seek::From ? QStringLiteral(">=") : QStringLiteral("<"));
            values << key->sortValue << key->sortValue << key->id;
        }
        const QString direction = backward ? QStringLiteral(" DESC") : QString();
        sql += QStringLiteral(" ORDER BY %1%2, %3%2 LIMIT ?").arg(result.sortKey, direction, result.idKey);
        values << n;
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
