/*
 * Builds the SQL text and bound values for reading a keyed result. plainQuery and aggregateQuery
 * first fold the result's parts into one OR condition and then pass it through keyedCondition,
 * which adds the bounds of the range, so both pick the same rows. Conditions and values are
 * gathered side by side because each "?" is filled by its position: moving a condition means
 * moving its values too.
 */
#include "keyedquery.h"

#include <QStringList>

namespace zelvin {

QList<ResultPart> partsOf(const Database& db, const KeyedResult& result)
{
    return result.parts ? result.parts(db) : QList<ResultPart>{ResultPart{}};
}

ResultPart keyedCondition(const KeyedResult& result, const ResultPart& part, const KeyRange& range)
{
    const QString& sortKey = result.sortKey;
    QStringList conditions;
    QVariantList values;
    if (range.lower.isValid()) {
        conditions << QStringLiteral("%1 %2 ?").arg(sortKey, range.lowerOpen ? QStringLiteral(">") : QStringLiteral(">="));
        values << range.lower;
    }
    if (range.upper.isValid()) {
        conditions << QStringLiteral("%1 %2 ?").arg(sortKey, range.upperOpen ? QStringLiteral("<") : QStringLiteral("<="));
        values << range.upper;
    }
    // Without bounds only the rows without a sort value are left out (and the engine may count by
    // reading the table straight through).
    if (conditions.isEmpty())
        conditions << QStringLiteral("%1 IS NOT NULL").arg(sortKey);
    // The parentheses keep an OR inside the part's condition from breaking out of the AND that
    // ties it to the bounds.
    if (!part.condition.isEmpty()) {
        conditions << QStringLiteral("(%1)").arg(part.condition);
        values << part.values;
    }
    return {conditions.join(QStringLiteral(" AND ")), values};
}

RecordSource plainQuery(const Database& db, const RecordSource& source)
{
    if (!source.keyed)
        return source;
    const KeyedResult& result = *source.keyed;
    const QList<ResultPart> parts = partsOf(db, result);
    ResultPart any{QStringLiteral("0"), {}}; // the rows of any part; no part, no row
    QString order = QStringLiteral("%1, %2").arg(result.sortKey, result.idKey);
    QVariantList orderValues;
    if (parts.size() == 1) {
        any = parts.first();
    } else if (parts.size() > 1) {
        // Each row in the place of the part it meets (the parts do not overlap).
        QStringList anyOf, place;
        // Two parts a and b give the condition "(a) OR (b)" and the order "CASE WHEN (a) THEN 0
        // WHEN (b) THEN 1 END, sort key, ID".
        for (int i = 0; i < parts.size(); ++i) {
            const QString condition = parts[i].condition.isEmpty() ? QStringLiteral("1") : parts[i].condition;
            anyOf << QStringLiteral("(%1)").arg(condition);
            any.values << parts[i].values;
            place << QStringLiteral("WHEN (%1) THEN %2").arg(condition, QString::number(i));
            orderValues << parts[i].values;
        }
        any.condition = anyOf.join(QStringLiteral(" OR "));
        order = QStringLiteral("CASE %1 END, %2").arg(place.join(u' '), order);
    }
    const ResultPart rows = keyedCondition(result, any, {result.from, result.to});
    // With several parts their values are bound twice: in WHERE, after those of the bounds, and
    // again for the CASE, which stands later in the text.
    return {QStringLiteral("%1 WHERE %2 ORDER BY %3").arg(result.select, rows.condition, order), rows.values + orderValues};
}

RecordSource aggregateQuery(const Database& db, const KeyedResult& result, const QString& aggregate)
{
    QStringList anyOf;
    QVariantList values;
    for (const ResultPart& part : partsOf(db, result)) {
        // A part without condition stands for every row, hence "1". An empty list of parts becomes
        // "0" below, which no row meets: count(*) then gives 0 and sum gives NULL.
        anyOf << QStringLiteral("(%1)").arg(part.condition.isEmpty() ? QStringLiteral("1") : part.condition);
        values << part.values;
    }
    const ResultPart any{anyOf.isEmpty() ? QStringLiteral("0") : anyOf.join(QStringLiteral(" OR ")), values};
    const ResultPart rows = keyedCondition(result, any, {result.from, result.to});
    return {QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(aggregate, result.table, rows.condition), rows.values};
}

} // namespace zelvin
