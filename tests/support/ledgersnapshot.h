#pragma once

#include "core/commandhistory.h"
#include "core/database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace zelvin::test {

// Every row of every table of the ledger, as text, table by table in rowid order (a table without rowid,
// as the monthly sums, in the order of its key): two snapshots are
// equal when the files hold the same data. The undo history and the engine's counters are left out
// (an undo never gives a counter back).
inline QStringList ledgerSnapshot(const Database& db)
{
    QStringList tables;
    {
        QSqlQuery names = db.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        while (names.next())
            tables << names.value(0).toString();
    }
    QStringList rows;
    for (const QString& table : tables) {
        if (table == QLatin1String("Aenderungsverlauf") || table == QLatin1String("sqlite_sequence"))
            continue;
        QStringList key;
        {
            QSqlQuery keyColumns = db.run(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {table});
            while (keyColumns.next())
                key << QStringLiteral("\"%1\"").arg(keyColumns.value(0).toString());
        }
        const bool withoutRowid = db.value(QStringLiteral("SELECT sql LIKE '%WITHOUT ROWID' FROM sqlite_master WHERE name = ?"), {table}).toBool();
        // The names come from the file's own schema, never from input.
        QSqlQuery query = db.run(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2")
                                     .arg(table, withoutRowid ? key.join(QStringLiteral(", ")) : QStringLiteral("rowid")));
        while (query.next()) {
            QStringList fields;
            for (int i = 0; i < query.record().count(); ++i)
                fields << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
            rows << table + QLatin1Char(':') + fields.join(QLatin1Char('|'));
        }
    }
    return rows;
}

} // namespace zelvin::test
