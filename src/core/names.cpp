#include "names.h"

#include "database.h"
#include "dates.h"

namespace zelvin {

QString tableName(MasterTable table)
{
    return table == MasterTable::Konto ? QStringLiteral("Konto") : QStringLiteral("Rubrik");
}

QStringList liveNames(const Database& db, MasterTable table, const QDateTime& now)
{
    QSqlQuery query = db.run(QStringLiteral("SELECT Bezeichnung FROM %1 WHERE bis IS NULL OR bis >= ? "
                                            "ORDER BY Bezeichnung COLLATE DEUTSCH, ID")
                                 .arg(tableName(table)),
                             {isoMoment(now)});
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

std::optional<int> idForName(const Database& db, MasterTable table, const QString& name, const QDateTime& now)
{
    const QVariant id = db.value(QStringLiteral("SELECT ID FROM %1 WHERE Bezeichnung = ? "
                                                "ORDER BY (bis IS NULL OR bis >= ?) DESC, ID LIMIT 1")
                                     .arg(tableName(table)),
                                 {name, isoMoment(now)});
    if (!id.isValid())
        return std::nullopt;
    return id.toInt();
}

bool isLive(const Database& db, MasterTable table, int id, const QDateTime& now)
{
    return db.value(QStringLiteral("SELECT 1 FROM %1 WHERE ID = ? AND (bis IS NULL OR bis >= ?)").arg(tableName(table)),
                    {id, isoMoment(now)})
        .isValid();
}

} // namespace zelvin
