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
    const QString byKey = QStringLiteral("%1, %2").arg(result.sortKey, result.idKey);
    if (parts.isEmpty())
        return {result.select + QStringLiteral(" WHERE 0"), {}};
    if (parts.size() == 1) {
        const ResultPart rows = keyedCondition(result, parts.first(), {result.from, result.to});
        return {QStringLiteral("%1 WHERE %2 ORDER BY %3").arg(result.select, rows.condition, byKey), rows.values};
    }
    // The rows of any part, each row in the place of the part it meets (the parts do not overlap).
    QStringList any, place;
    QVariantList anyValues, placeValues;
    for (int i = 0; i < parts.size(); ++i) {
        const ResultPart rows = keyedCondition(result, parts[i], {result.from, result.to});
        any << QStringLiteral("(%1)").arg(rows.condition);
        anyValues << rows.values;
        place << QStringLiteral("WHEN %1 THEN %2").arg(rows.condition, QString::number(i));
        placeValues << rows.values;
    }
    return {QStringLiteral("%1 WHERE %2 ORDER BY CASE %3 END, %4")
                .arg(result.select, any.join(QStringLiteral(" OR ")), place.join(u' '), byKey),
            anyValues + placeValues};
}

} // namespace zelvin
