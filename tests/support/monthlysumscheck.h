#pragma once

#include "bookings/balancebooking.h"
#include "core/database.h"
#include "history/monthlyhistory.h"

#include <QSqlQuery>
#include <QStringList>

namespace zelvin::test {

// Where the kept monthly sums (Monatssumme) differ from summing the bookings themselves, told by the
// rules the chart has always counted by (balanceBookings, notIncomeOrExpense): one line per account,
// month, category and kind that differs, empty when they agree cent for cent.
inline QStringList monthlySumsMismatches(const Database& db)
{
    const ResultPart balance = balanceBookings();
    const ResultPart notCounted = notIncomeOrExpense(HistoryChoice::Kind::AllAccounts);
    const QString counted =
        QStringLiteral("SELECT coalesce(KontoID, 0), coalesce(substr(Datum, 1, 7), ''), coalesce(RubrikID, 0),"
                       " CASE WHEN %1 THEN 2 WHEN %2 THEN 1 ELSE 0 END AS Art,"
                       " sum(CASE WHEN Betrag > 0 THEN Betrag ELSE 0 END), sum(CASE WHEN Betrag < 0 THEN Betrag ELSE 0 END), count(*)"
                       " FROM Buchung GROUP BY 1, 2, 3, 4")
            .arg(balance.condition, notCounted.condition);
    const QString kept = QStringLiteral("SELECT KontoID, Monat, RubrikID, Art, Einnahmen, Ausgaben, Anzahl FROM Monatssumme");
    QSqlQuery rows = db.run(QStringLiteral("SELECT 'counted', * FROM (%1 EXCEPT %2) UNION ALL SELECT 'kept', * FROM (%2 EXCEPT %1)"
                                           " ORDER BY 3, 4, 2, 5, 1")
                                .arg(counted, kept),
                            balance.values + notCounted.values + balance.values + notCounted.values);
    QStringList mismatches;
    while (rows.next()) {
        QStringList fields;
        for (int i = 0; i < 8; ++i)
            fields << (rows.value(i).isNull() ? QStringLiteral("NULL") : rows.value(i).toString());
        mismatches << fields.join(u'|');
    }
    return mismatches;
}

} // namespace zelvin::test
