/*
 * Keeps planned amounts as rows of the table Budget, keyed by category and a month text such as
 * "1997-05", and reads them back as year tables or as sums. budgetOfYear spreads the rows over
 * twelve amounts per category, storeBudget writes such amounts back, and
 * copyBudgetFromPreviousYear moves rows within SQL alone. A month without a row and an amount of 0
 * mean the same: reading fills in 0, storing leaves the row out. Both writers work in a
 * transaction that has to be committed to take effect.
 */
#include "budget.h"

#include "bookings/balancebooking.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/names.h"

namespace zelvin {

namespace {

// The zero padding makes text order equal to time order, which the ranges on Monat rely on:
// "1997-09" sorts before "1997-10", but "1997-9" would sort after it.
QString budgetMonthKey(int year, int month)
{
    return QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

QString budgetMonthKey(const QDate& date)
{
    return budgetMonthKey(date.year(), date.month());
}

} // namespace

Cents BudgetRow::year() const
{
    Cents sum = 0;
    for (Cents month : months)
        sum = addAmounts(sum, month);
    return sum;
}

bool BudgetRow::varies() const
{
    for (Cents month : months) {
        if (month != months[0])
            return true;
    }
    return false;
}

QString BudgetRow::shown() const
{
    return deleted ? name + QStringLiteral(" (gelöscht)") : name;
}

QList<BudgetRow> budgetOfYear(const Database& db, int year, const QDateTime& now)
{
    // The condition goes into the statement twice, so its values are bound twice, with the balance
    // category between them. The list of values must follow the order of the question marks.
    const ResultPart live = liveEntry(MasterTable::Rubrik, now);
    const QVariantList months{budgetMonthKey(year, 1), budgetMonthKey(year, 12)};
    // The live categories, and the deleted ones with something planned in the year.
    QSqlQuery categories = db.run(
        QStringLiteral("SELECT Rubrik.ID, Rubrik.Bezeichnung, CASE WHEN %1 THEN 1 ELSE 0 END AS live FROM Rubrik"
                       " WHERE Rubrik.ID <> ? AND (%1 OR EXISTS (SELECT 1 FROM Budget WHERE Budget.RubrikID = Rubrik.ID"
                       " AND Budget.Monat >= ? AND Budget.Monat <= ?))"
                       " ORDER BY live DESC, Rubrik.Bezeichnung COLLATE DEUTSCH, Rubrik.ID")
            .arg(live.condition),
        live.values + QVariantList{balanceCategoryId} + live.values + months);
    QList<BudgetRow> rows;
    QHash<int, qsizetype> rowOf;
    while (categories.next()) {
        BudgetRow row;
        row.category = categories.value(0).toInt();
        row.name = categories.value(1).toString();
        row.deleted = categories.value(2).toInt() == 0;
        // Keeps the position in rows, because the amounts come from a second query that has no set
        // order.
        rowOf.insert(row.category, rows.size());
        rows << row;
    }
    QSqlQuery planned = db.run(QStringLiteral("SELECT RubrikID, Monat, Betrag FROM Budget WHERE Monat >= ? AND Monat <= ?"),
                               months);
    while (planned.next()) {
        // Amounts of a category that is not listed, such as the balance category, are passed over.
        // Of "1997-05" the two characters from position 5 give month 5, which is stored at index
        // 4.
        const auto at = rowOf.constFind(planned.value(0).toInt());
        const int month = planned.value(1).toString().mid(5, 2).toInt();
        if (at != rowOf.constEnd() && month >= 1 && month <= 12)
            rows[*at].months[size_t(month - 1)] = planned.value(2).toLongLong();
    }
    return rows;
}

void storeBudget(const Database& db, int year, const QList<BudgetRow>& rows)
{
    Transaction transaction(db);
    const QString remove = QStringLiteral("DELETE FROM Budget WHERE RubrikID = ? AND Monat >= ? AND Monat <= ?");
    const QString insert = QStringLiteral("INSERT INTO Budget (RubrikID, Monat, Betrag) VALUES (?, ?, ?)");
    // Clearing the category's whole year first removes the rows of months that are now 0 and keeps
    // the inserts from adding a second row for a month. If a category stands in rows twice, the
    // later one wins.
    for (const BudgetRow& row : rows) {
        db.run(remove, {row.category, budgetMonthKey(year, 1), budgetMonthKey(year, 12)});
        for (int month = 1; month <= 12; ++month) {
            const Cents amount = row.months[size_t(month - 1)];
            if (amount != 0)
                db.run(insert, {row.category, budgetMonthKey(year, month), amount});
        }
    }
    transaction.commit();
}

int copyBudgetFromPreviousYear(const Database& db, int year)
{
    const QVariantList before{budgetMonthKey(year - 1, 1), budgetMonthKey(year - 1, 12)};
    Transaction transaction(db);
    const int copied =
        db.value(QStringLiteral("SELECT count(*) FROM Budget WHERE Monat >= ? AND Monat <= ?"), before).toInt();
    if (copied == 0)
        return 0; // the transaction rolls back: nothing was written
    // Without this, months planned only in the target year would survive beside the copied ones.
    db.run(QStringLiteral("DELETE FROM Budget WHERE Monat >= ? AND Monat <= ?"), {budgetMonthKey(year, 1), budgetMonthKey(year, 12)});
    // substr from the fifth character keeps "-05" of "1996-05", and the new year in front makes it
    // "1997-05". The year is the first question mark, so it stands before the range.
    db.run(QStringLiteral("INSERT INTO Budget (RubrikID, Monat, Betrag)"
                          " SELECT RubrikID, ? || substr(Monat, 5), Betrag FROM Budget WHERE Monat >= ? AND Monat <= ?"
                          " ORDER BY RubrikID, Monat"),
           QVariantList{QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'))} + before);
    transaction.commit();
    return copied;
}

// Days are cut down to their months: 15.03. to 10.04. takes the full plan of March and of April.
QHash<int, Cents> plannedPerCategory(const Database& db, const QDate& from, const QDate& to)
{
    QHash<int, Cents> planned;
    QSqlQuery rows = db.run(QStringLiteral("SELECT RubrikID, sum(Betrag) FROM Budget WHERE Monat >= ? AND Monat <= ?"
                                           " GROUP BY RubrikID"),
                            {budgetMonthKey(from), budgetMonthKey(to)});
    while (rows.next())
        planned.insert(rows.value(0).toInt(), rows.value(1).toLongLong());
    return planned;
}

QList<Cents> plannedPerMonth(const Database& db, std::optional<int> category, const QDate& firstMonth, int count)
{
    QList<Cents> planned(count, 0);
    if (count <= 0)
        return planned;
    const QDate first = firstOfMonth(firstMonth);
    // The last month is included, hence count - 1: three months from March end with May.
    QVariantList values{budgetMonthKey(first), budgetMonthKey(addMonths(first, count - 1))};
    QString sql = QStringLiteral("SELECT Monat, sum(Betrag) FROM Budget WHERE Monat >= ? AND Monat <= ?");
    // Condition and value are added together, so that question marks and values stay in step.
    if (category) {
        sql += QStringLiteral(" AND RubrikID = ?");
        values << *category;
    }
    QSqlQuery rows = db.run(sql + QStringLiteral(" GROUP BY Monat"), values);
    // Only months with rows come back; the others keep the 0 they were filled with.
    while (rows.next()) {
        const QDate month = dateFromIso(rows.value(0).toString() + QStringLiteral("-01"));
        const int i = monthsBetween(first, month);
        if (month.isValid() && i >= 0 && i < count)
            planned[i] = rows.value(1).toLongLong();
    }
    return planned;
}

std::optional<Cents> parsePlannedAmount(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Cents(0);
    const std::optional<Cents> amount = parseAmount(text.trimmed());
    // The limit itself is still accepted, only more than it is refused.
    if (!amount || *amount > maxPlannedAmount)
        return std::nullopt;
    return amount;
}

QString plannedAmountText(Cents amount)
{
    // An empty field is read back as 0 by parsePlannedAmount, so the two agree on it.
    return amount == 0 ? QString() : formatPlainAmount(amount);
}

} // namespace zelvin
