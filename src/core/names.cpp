/*
 * Looks up accounts and categories by name or ID and holds the rule for when an entry is live. The
 * queries here take that rule from liveCondition, as text with one "?" and the moment to bind to
 * it, and must add the value where that mark stands among their own. The moment comes from the
 * caller, so several lookups can share the same one.
 */
#include "names.h"

#include "database.h"
#include "dates.h"

namespace zelvin {

QString tableName(MasterTable table)
{
    return table == MasterTable::Konto ? QStringLiteral("Konto") : QStringLiteral("Rubrik");
}

namespace {

// The live-entry rule on the end-date column bis.
ResultPart liveCondition(const QString& bis, const QDateTime& now)
{
    // An entry without an end is live, and one that ends exactly at now still is. The outer
    // parentheses keep the OR together when isLive puts an AND before it.
    return {QStringLiteral("(%1 IS NULL OR %1 >= ?)").arg(bis), {isoMoment(now)}};
}

} // namespace

ResultPart liveEntry(const QDateTime& now)
{
    return liveCondition(QStringLiteral("bis"), now);
}

// Both tables have a column bis, so a query that joins them needs the table name before it.
ResultPart liveEntry(MasterTable table, const QDateTime& now)
{
    return liveCondition(tableName(table) + QStringLiteral(".bis"), now);
}

RecordSource liveAccountsSource(const QDateTime& now)
{
    const ResultPart live = liveEntry(now);
    return {QStringLiteral("SELECT Bezeichnung AS Konto, Bemerkung FROM Konto WHERE %1 ORDER BY Bezeichnung COLLATE DEUTSCH, ID")
                .arg(live.condition),
            live.values};
}

QStringList liveNames(const Database& db, MasterTable table, const QDateTime& now)
{
    const ResultPart live = liveEntry(now);
    QSqlQuery query = db.run(QStringLiteral("SELECT Bezeichnung FROM %1 WHERE %2 ORDER BY Bezeichnung COLLATE DEUTSCH, ID")
                                 .arg(tableName(table), live.condition),
                             live.values);
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// The live condition sorts here and does not filter: it yields 1 or 0, so DESC puts live entries
// first and the lowest ID wins among equals. An ended entry is returned when no live one has the
// name. The name is bound before the moment, as ORDER BY follows WHERE.
std::optional<int> idForName(const Database& db, MasterTable table, const QString& name, const QDateTime& now)
{
    const ResultPart live = liveEntry(now);
    const QVariant id = db.value(QStringLiteral("SELECT ID FROM %1 WHERE Bezeichnung = ? ORDER BY %2 DESC, ID LIMIT 1")
                                     .arg(tableName(table), live.condition),
                                 QVariantList{name} + live.values);
    if (!id.isValid())
        return std::nullopt;
    return id.toInt();
}

// False for an ended entry and also for an ID that the table does not hold.
bool isLive(const Database& db, MasterTable table, int id, const QDateTime& now)
{
    const ResultPart live = liveEntry(now);
    return db.value(QStringLiteral("SELECT 1 FROM %1 WHERE ID = ? AND %2").arg(tableName(table), live.condition),
                    QVariantList{id} + live.values)
        .isValid();
}

} // namespace zelvin
