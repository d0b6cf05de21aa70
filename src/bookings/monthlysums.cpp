/*
 * Answers questions about income, expenses and balances from the per-month rows of Monatssumme
 * instead of adding up single bookings. The readers run the statement built by their partner
 * function and pass its totals through one check, which throws when a stored sum was too large to
 * hold. The last three functions serve freezing, in a fixed order: pause, delete the bookings,
 * recount with sumsFrozenUpTo, resume.
 */
#include "monthlysums.h"

#include "core/database.h"
#include "core/dates.h"
#include "core/errors.h"

#include <QSqlQuery>

namespace zelvin {

namespace {

// The kinds of booking (Monatssumme.Art).
constexpr int transferKind = 1;
// A booking of neither kind has 0. These numbers must equal those that the CASE in sumsFrozenUpTo
// writes.
constexpr int balanceKind = 2;

// 2024-03-17 gives "2024-03". Such keys sort as text in calendar order, which the conditions on
// Monat rely on.
QString monthKey(const QDate& date)
{
    return isoDate(firstOfMonth(date)).left(7);
}

// `unheld` counts the NULLs among the summed values. SQL's sum() skips NULL, so without this test
// the result would silently be too small.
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
    // Grouped by month and kind, which is cheaper than telling the kinds apart in every row; the
    // months are put together by monthlySums.
    const QString sql = QStringLiteral("SELECT Monat, Art, sum(Einnahmen), sum(Ausgaben), 2 * count(*) - count(Einnahmen) - count(Ausgaben)"
                                       " FROM Monatssumme WHERE %1 GROUP BY Monat, Art ORDER BY Monat, Art")
                            .arg(where.join(QStringLiteral(" AND ")));
    return {sql, values};
}

QList<MonthSums> monthlySums(const Database& db, const SumsChoice& choice, const QDate& from, const QDate& to)
{
    const RecordSource statement = monthlySumsStatement(choice, from, to);
    QSqlQuery query = db.run(statement.sql, statement.values);
    QList<MonthSums> months;
    QString current;
    while (query.next()) {
        const QString month = query.value(0).toString();
        const int kind = query.value(1).toInt();
        // Each stored row has two sums, and count(column) skips NULL: three rows with one NULL in
        // Ausgaben give 2 * 3 - 3 - 2 = 1.
        const qint64 unheld = query.value(4).toLongLong();
        const Cents income = held(query.value(2), unheld);
        const Cents expenses = held(query.value(3), unheld);
        // Rows come sorted by month, so the kinds of one month follow one another and share an
        // entry. A month unequal to the empty `current` opens the first one before last() is
        // called.
        if (month != current) {
            current = month;
            MonthSums sums;
            sums.month = dateFromIso(month + QStringLiteral("-01"));
            months << sums;
        }
        MonthSums& sums = months.last();
        // Added whatever the kind: with income of 500, a balance row of 2000 and uncounted
        // transfers of -300, `moved` ends at 2200 and `income` at 500.
        sums.moved = addAmounts(sums.moved, addAmounts(income, expenses));
        const bool counts = kind != balanceKind && (kind != transferKind || choice.transfersCount);
        if (counts) {
            sums.income = addAmounts(sums.income, income);
            sums.expenses = addAmounts(sums.expenses, expenses);
        }
    }
    months.removeIf([](const MonthSums& sums) { return !sums.month.isValid(); });
    return months;
}

RecordSource categorySumsStatement(const SumsChoice& choice, const QDate& from, const QDate& to)
{
    QString where = QStringLiteral("Monat >= ? AND Monat <= ?");
    QVariantList values{monthKey(from), monthKey(to)};
    if (choice.account) {
        where = QStringLiteral("KontoID = ? AND ") + where;
        // Prepended because the account's placeholder now stands first in the WHERE clause.
        values.prepend(*choice.account);
    }
    // Grouped by category and kind, as monthlySumsStatement; categorySums leaves out the kinds
    // that do not count.
    const QString sql = QStringLiteral("SELECT RubrikID, Art, sum(Einnahmen), sum(Ausgaben), 2 * count(*) - count(Einnahmen) - count(Ausgaben)"
                                       " FROM Monatssumme WHERE %1 GROUP BY RubrikID, Art ORDER BY RubrikID, Art")
                            .arg(where);
    return {sql, values};
}

QList<CategorySums> categorySums(const Database& db, const SumsChoice& choice, const QDate& from, const QDate& to)
{
    const RecordSource statement = categorySumsStatement(choice, from, to);
    QSqlQuery query = db.run(statement.sql, statement.values);
    QList<CategorySums> categories;
    while (query.next()) {
        const int kind = query.value(1).toInt();
        // Skipped before held() is called, so an oversized sum of a kind that does not count
        // throws nothing here; monthlySums needs every row for `moved`.
        if (kind == balanceKind || (kind == transferKind && !choice.transfersCount))
            continue;
        const int category = query.value(0).toInt();
        const qint64 unheld = query.value(4).toLongLong();
        if (categories.isEmpty() || categories.last().category != category) {
            CategorySums sums;
            sums.category = category;
            categories << sums;
        }
        CategorySums& sums = categories.last();
        sums.income = addAmounts(sums.income, held(query.value(2), unheld));
        sums.expenses = addAmounts(sums.expenses, held(query.value(3), unheld));
    }
    return categories;
}

// Einnahmen + Ausgaben is NULL when either is, so the second column counts the rows that cannot be
// added. For any day in March 2024 the last month included is "2024-02".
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

void pauseMonthlySums(const Database& db)
{
    db.run(QStringLiteral("INSERT INTO MonatssummeRuht (Ruht) VALUES (1)"));
}

// Empties the table, so one call ends the pause however many rows it holds.
void resumeMonthlySums(const Database& db)
{
    db.run(QStringLiteral("DELETE FROM MonatssummeRuht"));
}

// Recounts whatever Buchung still holds for the month of `day`, without comparing days, so the
// frozen bookings must be deleted first. Undated bookings (Monat '') and later months keep their
// sums.
void sumsFrozenUpTo(const Database& db, int account, const QDate& day)
{
    const QString month = monthKey(day);
    db.run(QStringLiteral("DELETE FROM Monatssumme WHERE KontoID = ? AND Monat > '' AND Monat <= ?"), {account, month});
    // The bookings of the month after the day, summed as the triggers sum them (data/schema.sql).
    const QString positive = QStringLiteral("max(coalesce(Betrag, 0), 0)");
    const QString negative = QStringLiteral("min(coalesce(Betrag, 0), 0)");
    // Turns a negative x into -1 - x, which fits even for the smallest 64-bit number, where -x
    // would not. -500 becomes 499; the INSERT adds 1 per negative booking and negates the total.
    const QString rest = QStringLiteral("(CASE WHEN %1 < 0 THEN -1 - %1 ELSE 0 END)").arg(negative);
    // The upper and lower 32 bits are summed apart, because SQLite's sum() fails on integer
    // overflow: 5000000000 is 1 * 4294967296 + 705032704. total() adds in floating point; from
    // 9.0e18 on, the CASE yields NULL, which held() reports when the sums are read. "~" sorts
    // after "-", so the date range takes in "2024-03-31" but not "2024-04-01".
    db.run(QStringLiteral("INSERT INTO Monatssumme (KontoID, Monat, RubrikID, Art, Einnahmen, Ausgaben, Anzahl)"
                          " SELECT KontoID, substr(Datum, 1, 7), coalesce(RubrikID, 0),"
                          " CASE WHEN Buchung.RubrikID = 15 AND Buchung.DauerbuchungID IS NULL THEN 2"
                          " WHEN coalesce(Buchung.GegenbuchungID, 0) <> 0"
                          " OR Buchung.DauerbuchungID IN (SELECT ID FROM Dauerbuchung WHERE GegenbuchungID <> 0) THEN 1 ELSE 0 END,"
                          " CASE WHEN total(%1) < 9.0e18 THEN sum(%1 >> 32) * 4294967296 + sum(%1 & 4294967295) END,"
                          " CASE WHEN total(%2) > -9.0e18 THEN -(sum(%3 >> 32) * 4294967296 + sum(%3 & 4294967295) + sum(%2 < 0)) END,"
                          " count(*)"
                          " FROM Buchung WHERE KontoID = ? AND Datum >= ? AND Datum < ? GROUP BY 1, 2, 3, 4")
               .arg(positive, negative, rest),
           {account, month, month + QStringLiteral("~")});
}

} // namespace zelvin
