/*
 * Makes conditions on a row's account or category from the entries of a master table: a list with
 * one part per entry or per name, in name order, or a single condition for a given name. Each of
 * these functions queries the table when called, so its parts describe the entries of that moment.
 * IDs and names are bound as values, while idColumn goes into the SQL text as it stands.
 */
#include "nameparts.h"

#include "database.h"

#include <QSqlQuery>

namespace zelvin {

// The end date is not looked at, so entries that are no longer live get their part too.
QList<ResultPart> partsByName(const Database& db, MasterTable table, const QString& idColumn)
{
    QSqlQuery entries =
        db.run(QStringLiteral("SELECT ID FROM %1 ORDER BY Bezeichnung COLLATE DEUTSCH, ID").arg(tableName(table)));
    QList<ResultPart> parts;
    while (entries.next())
        parts.append({QStringLiteral("%1 = ?").arg(idColumn), {entries.value(0)}});
    return parts;
}

QList<ResultPart> partsPerName(const Database& db, MasterTable table, const QString& idColumn)
{
    QSqlQuery entries = db.run(
        QStringLiteral("SELECT ID, Bezeichnung FROM %1 ORDER BY Bezeichnung COLLATE DEUTSCH, ID").arg(tableName(table)));
    QList<QVariantList> idsPerName;
    // An empty previous name cannot mark the start, since the first entry may itself have an empty
    // name. The test for an empty list below makes sure that last() has a list to add to.
    QString previous;
    while (entries.next()) {
        const QString name = entries.value(1).toString();
        // The German order sorts equal names together (and no two different names as equal).
        if (idsPerName.isEmpty() || name != previous)
            idsPerName.append(QVariantList{});
        idsPerName.last().append(entries.value(0));
        previous = name;
    }
    QList<ResultPart> parts;
    for (const QVariantList& ids : idsPerName) {
        if (ids.size() == 1) {
            parts.append({QStringLiteral("%1 = ?").arg(idColumn), ids});
            continue;
        }
        // One mark for each ID: three of them give "IN (?, ?, ?)".
        QStringList marks(ids.size(), QStringLiteral("?"));
        parts.append({QStringLiteral("%1 IN (%2)").arg(idColumn, marks.join(QStringLiteral(", "))), ids});
    }
    return parts;
}

std::optional<ResultPart> conditionForName(const Database& db, MasterTable table, const QString& idColumn,
                                           const QString& name)
{
    const QString entries = tableName(table);
    QSqlQuery rows = db.run(QStringLiteral("SELECT ID FROM %1 WHERE Bezeichnung = ? COLLATE NAME").arg(entries), {name});
    QVariantList ids;
    while (rows.next())
        ids << rows.value(0);
    if (ids.isEmpty())
        return std::nullopt;
    // The IDs are read first only to choose the form. A single ID is bound itself; for several the
    // name is bound, and the subquery finds the IDs when the statement runs.
    if (ids.size() == 1)
        return ResultPart{QStringLiteral("%1 = ?").arg(idColumn), ids};
    return ResultPart{QStringLiteral("%1 IN (SELECT ID FROM %2 WHERE Bezeichnung = ? COLLATE NAME)").arg(idColumn, entries), {name}};
}

// The parentheses keep an OR within its own condition. If all conditions are empty, so is the
// result, which keyedCondition takes as no restriction.
ResultPart allOf(const QList<ResultPart>& conditions)
{
    ResultPart joined;
    for (const ResultPart& condition : conditions) {
        if (condition.condition.isEmpty())
            continue;
        if (!joined.condition.isEmpty())
            joined.condition += QStringLiteral(" AND ");
        joined.condition += QStringLiteral("(%1)").arg(condition.condition);
        joined.values += condition.values;
    }
    return joined;
}

} // namespace zelvin
