#include "resultreader.h"

#include "database.h"
#include "errors.h"
#include "keyedquery.h"
#include "keystretches.h"
#include "sqlstatement.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace zelvin {

namespace {

QStringList headingsOf(const SqlStatement& statement)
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
        m_headings = headingsOf(SqlStatement(db, source.sql, source.values));
    }

    int count() override
    {
        if (m_count < 0)
            m_count = SqlStatement(m_db, QStringLiteral("SELECT count(*) FROM (%1)").arg(bare(m_sql)), m_values)
                          .single()
                          .toInt();
        return m_count;
    }

    bool countStep(const QDeadlineTimer&) override
    {
        count();
        return true;
    }

    int counted() const override { return std::max(0, m_count); }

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
        SqlStatement statement(m_db, m_sql + QStringLiteral(" LIMIT ? OFFSET ?"), values);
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
// that delivers the order. Each part is counted in stretches of its sort key (KeyStretches), part
// after part, and where each stretch ends is kept as a mark, so that the n-th row is found by walking
// on over the index from the mark before it, past fewer rows than a stretch holds.
class KeyedReader : public ResultReader {
public:
    KeyedReader(const Database& db, std::shared_ptr<const KeyedResult> result, qint64 stretchLength)
        : m_db(db), m_result(std::move(result))
    {
        m_headings = headingsOf(SqlStatement(db, m_result->select, {}));
        const QList<ResultPart> parts = partsOf(db, *m_result);
        for (const ResultPart& part : parts)
            m_parts.push_back({part, 0, 0, {}});
        m_stretches = std::make_unique<ResultStretches>(db, m_result, parts, QStringLiteral("count(*)"), stretchLength);
    }

    int count() override
    {
        while (!countStep(QDeadlineTimer(QDeadlineTimer::Forever))) {
        }
        return m_total;
    }

    bool countStep(const QDeadlineTimer& budget) override
    {
        while (!m_stretches->done()) {
            countStretch();
            if (budget.hasExpired())
                break;
        }
        if (m_stretches->done())
            m_total = m_countedRows;
        return m_total >= 0;
    }

    int counted() const override { return m_countedRows; }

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
        while (position >= m_countedRows && !m_stretches->done())
            countStretch(); // not asked for by the grid, which reads only rows counted
        std::vector<ResultRow> rows;
        const auto part = std::find_if(m_parts.begin(), m_parts.end(), [position](const Part& p) {
            return position >= p.start && position < p.start + p.count;
        });
        if (part == m_parts.end() || n <= 0)
            return rows;
        const int index = int(part - m_parts.begin());
        readFromMark(rows, index, position - part->start, n);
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
        int count = 0; // the rows counted so far
        int start = 0; // the position of its first row, once its count has begun
        std::vector<Mark> marks;
    };
    enum class Seek { After, Before };

    // Counts the next stretch; a part's rows begin where those of the parts before it end.
    void countStretch()
    {
        const std::optional<ResultStretches::Step> step = m_stretches->next();
        if (!step)
            return;
        Part& part = m_parts[size_t(step->part)];
        if (step->part != m_begun) {
            part.start = m_countedRows;
            m_begun = step->part;
        }
        const int rows = step->stretch ? step->stretch->value.toInt() : 0;
        if (rows > 0) {
            part.count += rows;
            part.marks.push_back({step->stretch->last, part.count});
            m_countedRows += rows;
        }
    }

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
    SqlStatement keys(const Part& part, const KeyRange& range, const QString& what, const QString& tail = {},
                   const QVariantList& tailValues = {}) const
    {
        QVariantList values;
        const QString condition = where(part, values, range);
        return SqlStatement(m_db, QStringLiteral("SELECT %1 FROM %2%3%4").arg(what, m_result->table, condition, tail),
                         values + tailValues);
    }

    // Appends up to n rows from the row at offset k of a part, found from the mark before it: a few
    // rows on are read straight on from there; further on, the row's sort value is read over the
    // index, the rows between the mark and that value are counted, and the rows are read on from the
    // first of that value. Each walk goes over less than the stretch that holds the row.
    void readFromMark(std::vector<ResultRow>& rows, int index, int k, int n) const
    {
        constexpr int readStraightOn = 128;
        const Part& part = m_parts[size_t(index)];
        const auto following = std::upper_bound(part.marks.begin(), part.marks.end(), k,
                                                [](int offset, const Mark& mark) { return offset < mark.rowsThrough; });
        const bool marked = following != part.marks.begin();
        const int through = marked ? std::prev(following)->rowsThrough : 0;
        const QVariant lower = marked ? std::prev(following)->sortValue : m_result->from;
        const int offset = k - through;
        if (offset < readStraightOn) {
            const ResultRow key{{}, lower, std::numeric_limits<qint64>::max(), index};
            read(rows, index, marked ? &key : nullptr, Seek::After, n, offset);
            return;
        }
        const QVariant upper = following != part.marks.end() ? following->sortValue : m_result->to;
        const QString& sortKey = m_result->sortKey;
        const QVariant value =
            keys(part, {lower, upper, marked, false}, sortKey, QStringLiteral(" ORDER BY %1 LIMIT 1 OFFSET ?").arg(sortKey), {offset})
                .single();
        if (!value.isValid())
            return; // the part has changed since it was counted
        const int before = keys(part, {lower, value, marked, true}, QStringLiteral("count(*)")).single().toInt();
        const ResultRow key{{}, value, std::numeric_limits<qint64>::min(), index};
        read(rows, index, &key, Seek::After, n, std::max(0, offset - before));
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
        SqlStatement statement(m_db, sql, values);
        const int columns = statement.columns();
        while (statement.next()) {
            ResultRow row;
            row.values.reserve(columns);
            for (int column = 0; column < columns; ++column)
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
    std::unique_ptr<ResultStretches> m_stretches; // the count, part after part
    int m_begun = -1;                             // the last part whose count has begun
    int m_countedRows = 0;
    int m_total = -1;
};

} // namespace

bool comesBefore(const ResultRow& a, const ResultRow& b)
{
    if (a.part != b.part)
        return a.part < b.part;
    const QPartialOrdering order = QVariant::compare(a.sortValue, b.sortValue);
    if (order != QPartialOrdering::Equivalent)
        return order == QPartialOrdering::Less;
    return a.id < b.id;
}

std::unique_ptr<ResultReader> makeResultReader(const Database& db, const RecordSource& source, qint64 stretchLength)
{
    if (source.keyed)
        return std::make_unique<KeyedReader>(db, source.keyed, stretchLength);
    return std::make_unique<OffsetReader>(db, source);
}

} // namespace zelvin
