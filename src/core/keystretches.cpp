/*
 * Goes through a keyed result in ranges of its sort key, one aggregate statement for each, and
 * fits the length of the next range to the time the last one took. ResultStretches takes the parts
 * in order and makes a KeyStretches for each, which looks up the ends of the range on its first
 * next(). Every later stretch begins just after the value where the one before ended, so
 * neighbouring stretches share no row and leave no gap.
 */
#include "keystretches.h"

#include "errors.h"
#include "keyedquery.h"
#include "sqlstatement.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <limits>

namespace zelvin {

// Only a reference to the database is kept, so it must outlive this object.
KeyStretches::KeyStretches(const Database& db, std::shared_ptr<const KeyedResult> result, ResultPart part, QString aggregate)
    : m_db(db), m_result(std::move(result)), m_part(std::move(part)), m_aggregate(std::move(aggregate))
{
}

// A fixed length also turns off the interruption. Less than 1 is raised to 1, since a step of zero
// would never get past its own lower bound.
void KeyStretches::setFixedLength(qint64 length)
{
    m_length = std::max<qint64>(1, length);
    m_fixed = true;
}

void KeyStretches::findEnds()
{
    m_started = true;
    // The part is left out here: the ends are those of the whole range, and a part may well have
    // no rows near them.
    const ResultPart range = keyedCondition(*m_result, {}, {m_result->from, m_result->to});
    // Two statements, because SQLite can answer a lone min or max with one index lookup but not
    // both in one SELECT.
    const auto end = [&](const char* function) {
        return SqlStatement(m_db, QStringLiteral("SELECT %1(%2) FROM %3 WHERE %4")
                                   .arg(QLatin1String(function), m_result->sortKey, m_result->table, range.condition),
                         range.values)
            .single();
    };
    m_lower = end("min");
    m_last = end("max");
    m_done = m_lower.isNull() || !m_lower.isValid();
    if (!m_fixed && m_lower.typeId() != QMetaType::QString)
        m_length = 4096; // numbers (IDs) rather than days
}

// "1997-01-31" and 32 days give "1997-03-04"; a number stops at the largest qint64 instead of
// overflowing. For any other text, such as a date with a time, nothing comes back and next() takes
// all the rest as one stretch.
std::optional<QVariant> KeyStretches::advance(const QVariant& value, qint64 length)
{
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        const qint64 number = value.toLongLong();
        return qlonglong(number > std::numeric_limits<qint64>::max() - length ? std::numeric_limits<qint64>::max()
                                                                               : number + length);
    }
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        const QDate date = text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
        if (date.isValid())
            return date.addDays(std::min<qint64>(length, 10'000'000)).toString(Qt::ISODate);
    }
    return std::nullopt;
}

std::optional<KeyStretches::Stretch> KeyStretches::next()
{
    if (!m_started)
        findEnds();
    while (!m_done) {
        std::optional<QVariant> upper = advance(m_lower, m_length);
        const auto before = [](const QVariant& a, const QVariant& b) {
            return QVariant::compare(a, b) == QPartialOrdering::Less;
        };
        // The closing stretch ends exactly at m_last, so rows added beyond it after findEnds are
        // not counted.
        const bool final = !upper || !before(*upper, m_last);
        if (final)
            upper = m_last;
        const ResultPart rows = keyedCondition(*m_result, m_part, {m_lower, *upper, m_lowerOpen, false});
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(m_aggregate, m_result->table, rows.condition);
        QElapsedTimer clock;
        clock.start();
        try {
            // A stretch of one day (or number) cannot be shortened: it runs to its end.
            const bool interruptible = !m_fixed && m_length > 1;
            std::optional<StatementDeadline> deadline;
            if (interruptible)
                deadline.emplace(m_db, QDeadlineTimer(interruptAfterMilliseconds));
            Stretch stretch{*upper, SqlStatement(m_db, sql, rows.values).single()};
            // The position moves only after the statement has succeeded. An interrupted one throws
            // before this point, and the retry starts from the same lower bound.
            m_lower = *upper;
            m_lowerOpen = true;
            m_done = final;
            if (!m_fixed) {
                // With 3 ms as the goal, 0 or 1 ms doubles the length, 7 ms or more halves it, and
                // 2 to 6 ms leave it alone.
                const qint64 took = clock.elapsed();
                if (took * 2 < stretchMilliseconds)
                    m_length = m_length > std::numeric_limits<qint64>::max() / 2 ? m_length : m_length * 2;
                else if (took > 2 * stretchMilliseconds)
                    m_length = std::max<qint64>(1, m_length / 2);
            }
            return stretch;
        } catch (const Error& error) {
            if (!StatementDeadline::wasInterrupted(error))
                throw;
            // An interrupted stretch was far over the goal, so the length drops to an eighth, 256
            // days to 32. The retries come to an end because a length of 1 gets no deadline.
            m_length = std::max<qint64>(1, m_length / 8);
        }
    }
    return std::nullopt;
}

ResultStretches::ResultStretches(const Database& db, std::shared_ptr<const KeyedResult> result, QList<ResultPart> parts,
                                 QString aggregate, qint64 length)
    : m_db(db), m_result(std::move(result)), m_parts(std::move(parts)), m_aggregate(std::move(aggregate)), m_length(length)
{
}

ResultStretches::~ResultStretches() = default;

std::optional<ResultStretches::Step> ResultStretches::next()
{
    if (done())
        return std::nullopt;
    if (!m_current) {
        m_current = std::make_unique<KeyStretches>(m_db, m_result, m_parts[m_part], m_aggregate);
        if (m_length > 0)
            m_current->setFixedLength(m_length);
    }
    Step step{m_part, m_current->next()};
    // Asked right after the step, so that done() turns true together with the last stretch and not
    // one call later. A range without rows is done at once and gives its one step without a
    // stretch.
    if (m_current->done()) {
        m_current.reset();
        ++m_part;
    }
    return step;
}

} // namespace zelvin
