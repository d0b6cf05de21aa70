#pragma once

#include "core/database.h"

#include <QSqlQuery>
#include <QStringList>

namespace zelvin::test {

// The bookings of one standing order as "dd.MM.yyyy account amount GegenbuchungID remark", by date.
inline QStringList seriesOf(const Database& db, qint64 order)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT Datum, KontoID, Betrag, GegenbuchungID, Bemerkung FROM Buchung "
                                        "WHERE DauerbuchungID = ? ORDER BY Datum, ID"),
                         {order});
    QStringList rows;
    while (q.next()) {
        const QDate date = QDate::fromString(q.value(0).toString(), Qt::ISODate);
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(date.toString(QStringLiteral("dd.MM.yyyy")))
                    .arg(q.value(1).toInt())
                    .arg(q.value(2).toLongLong())
                    .arg(q.value(3).isNull() ? QStringLiteral("NULL") : q.value(3).toString(), q.value(4).toString());
    }
    return rows;
}

// The dates of one standing order's bookings, "dd.MM.yyyy".
inline QStringList datesOf(const Database& db, qint64 order)
{
    QStringList dates;
    for (const QString& row : seriesOf(db, order))
        dates << row.section(QLatin1Char(' '), 0, 0);
    return dates;
}

// A stored standing order as "account category amount Erste Letzte Zahlweise GegenbuchungID remark".
inline QString orderRow(const Database& db, qint64 id)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, GegenbuchungID, Bemerkung "
                                        "FROM Dauerbuchung WHERE ID = ?"),
                         {id});
    if (!q.next())
        return QStringLiteral("none");
    QStringList fields;
    for (int i = 0; i < 8; ++i)
        fields << q.value(i).toString();
    return fields.join(QLatin1Char(' '));
}

inline int count(const Database& db, const QString& table)
{
    return db.value(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

} // namespace zelvin::test
