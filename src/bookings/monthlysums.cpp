#include "monthlysums.h"

#include "core/database.h"
#include "core/dates.h"
#include "core/errors.h"

#include <QSqlQuery>

namespace zelvin {

namespace {

// The kinds of booking (Monatssumme.Art) that are neither income nor expense.
QString notCounted(const SumsChoice& choice)
{
    return choice.transfersCount ? QStringLiteral("(2)") : QStringLiteral("(1, 2)");
}

QString monthKey(const QDate& date)
{
    return isoDate(firstOfMonth(date)).left(7);
}

Cents held(const QVariant& sum, qint64 unheld)
{
    if (unheld > 0)
        throw ownError(OwnError::Overflow);
    return sum.toLongLong();
}

} // namespace

RecordSource monthlySumsStatement(const SumsChoice& choice, const QDate& from, const QDate& to)
{
    QStringList where;
    QVariantList values;
    if (choice.account) {
        where << QStringLiteral("KontoID = ?");
        values << *choice.account;
    }
    if (choice.category) {
        where << QStringLiteral("RubrikID = ?");
        values << *choice.category;
    }
    where << QStringLiteral("Monat >= ? AND Monat <= ?");
    values << monthKey(from) << monthKey(to);
    const QString sql =
        QStringLiteral("SELECT Monat, sum(CASE WHEN Art IN %1 THEN 0 ELSE Einnahmen END),"
                       " sum(CASE WHEN Art IN %1 THEN 0 ELSE Ausgaben END), sum(Einnahmen + Ausgaben),"
                       " 2 * count(*) - count(Einnahmen) - count(Ausgaben)"
                       " FROM Monatssumme WHERE %2 GROUP BY Monat ORDER BY Monat")
            .arg(notCounted(choice), where.join(QStringLiteral(" AND ")));
    return {sql, values};
}

QList<MonthSums> monthlySums(const Database& db, const SumsChoice& choice, const QDate& from, const QDate& to)
{
    const RecordSource statement = monthlySumsStatement(choice, from, to);
    QSqlQuery query = db.run(statement.sql, statement.values);
    QList<MonthSums> months;
    while (query.next()) {
        const qint64 unheld = query.value(4).toLongLong();
        MonthSums month;
        month.month = dateFromIso(query.value(0).toString() + QStringLiteral("-01"));
        month.income = held(query.value(1), unheld);
        month.expenses = held(query.value(2), unheld);
        month.moved = held(query.value(3), unheld);
        if (month.month.isValid())
            months << month;
    }
    return months;
}

RecordSource balanceBeforeStatement(int account, const QDate& month)
{
    // Monat '' holds the bookings without a date, which lie before no day.
    return {QStringLiteral("SELECT coalesce(sum(Einnahmen + Ausgaben), 0), count(*) - count(Einnahmen + Ausgaben)"
                           " FROM Monatssumme WHERE KontoID = ? AND Monat > '' AND Monat < ?"),
            {account, monthKey(month)}};
}

Cents balanceBefore(const Database& db, int account, const QDate& month)
{
    const RecordSource statement = balanceBeforeStatement(account, month);
    QSqlQuery query = db.run(statement.sql, statement.values);
    if (!query.next())
        return 0;
    return held(query.value(0), query.value(1).toLongLong());
}

} // namespace zelvin
