#pragma once

#include "core/commandhistory.h"
#include "core/database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace zelvin::test {

// Every row of every table of the ledger, as text, table by table in rowid order: two snapshots are
// equal when the files hold the same data. The undo history, the engine's counters (an undo never
// gives a counter back) and the text index kept by triggers (the same words may be stored otherwise)
// are left out.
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
        if (isUnrecordedTable(table))
            continue;
        // The name comes from the file's own schema, never from input.
        QSqlQuery query = db.run(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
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
