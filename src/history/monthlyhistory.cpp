/*
 * Reads the bookings of an account, a category or all accounts from the database and sums them up
 * by month. monthlyHistory is the centre: it lays out one entry for each month of the period,
 * fills in the sums from the statements of historyStatements, then carries the balance forward,
 * marks frozen months and adds the budget. Income is kept positive and expenses negative
 * throughout. The totals skip frozen months. The remaining functions read and write months as
 * text, check a period and list the accounts or categories to choose from.
 */
#include "monthlyhistory.h"

#include "bookings/balancebooking.h"
#include "bookings/frozenperiod.h"
#include "categories/budget.h"
#include "core/currency.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/errors.h"
#include "euro/changeover.h"

#include <algorithm>

namespace zelvin {

// Gives an SQL condition for bookings that change a balance but are neither income nor expense.
// For one account these are the balance bookings alone. Otherwise bookings with a GegenbuchungID,
// their own or that of their Dauerbuchung, are left out too; coalesce makes a missing number count
// as 0. The values belong to the placeholders in the condition and must be bound with it.
ResultPart notIncomeOrExpense(HistoryChoice::Kind kind)
{
    const ResultPart balance = balanceBookings();
    if (kind == HistoryChoice::Kind::Account)
        return {QStringLiteral("(%1)").arg(balance.condition), balance.values};
    return {QStringLiteral("(%1) OR coalesce(Buchung.GegenbuchungID, 0) <> 0"
                           " OR Buchung.DauerbuchungID IN (SELECT ID FROM Dauerbuchung WHERE GegenbuchungID <> 0)")
                .arg(balance.condition),
            balance.values};
}

namespace {

// The bookings of the choice in the period, as one term on Buchung that its index serves.
ResultPart chosenBookings(const HistoryChoice& choice, const QDate& first, const QDate& last)
{
    // The end is moved to the last day of its month, so that the whole month counts. Dates are
    // compared as ISO text, which sorts in date order.
    const QVariantList period{isoDate(first), isoDate(lastOfMonth(last))};
    const QString range = QStringLiteral("Buchung.Datum >= ? AND Buchung.Datum <= ?");
    switch (choice.kind) {
    case HistoryChoice::Kind::Account:
        return {QStringLiteral("Buchung.KontoID = ? AND ") + range, QVariantList{choice.id} + period};
    case HistoryChoice::Kind::Category:
        return {QStringLiteral("Buchung.RubrikID = ? AND ") + range, QVariantList{choice.id} + period};
    case HistoryChoice::Kind::AllAccounts:
        break;
    }
    return {range, period};
}

// Per month ("1997-03"): income, expenses and the sum of every booking. The bookings are summed day
// by day in the order of the index first, so that only the few thousand days are grouped into months.
RecordSource monthlyFigures(const HistoryChoice& choice, const QDate& first, const QDate& last)
{
    // The condition stands twice in the statement, once for income and once for expenses, so its
    // values are bound twice, ahead of those of the chosen bookings. Bewegung takes in the
    // excluded bookings as well, because the balance needs them: bookings of 100 and -30 and an
    // excluded one of 500 on one day give 100, -30 and 570.
    const ResultPart excluded = notIncomeOrExpense(choice.kind);
    const ResultPart chosen = chosenBookings(choice, first, last);
    const QString sql =
        QStringLiteral("SELECT substr(Tag, 1, 7) AS Monat, sum(Einnahmen), sum(Ausgaben), sum(Bewegung) FROM ("
                       "SELECT Buchung.Datum AS Tag,"
                       " sum(CASE WHEN Buchung.Betrag <= 0 THEN 0 WHEN %1 THEN 0 ELSE Buchung.Betrag END) AS Einnahmen,"
                       " sum(CASE WHEN Buchung.Betrag >= 0 THEN 0 WHEN %1 THEN 0 ELSE Buchung.Betrag END) AS Ausgaben,"
                       " sum(Buchung.Betrag) AS Bewegung"
                       " FROM Buchung WHERE %2 GROUP BY Buchung.Datum"
                       ") GROUP BY Monat ORDER BY Monat")
            .arg(excluded.condition, chosen.condition);
    return {sql, excluded.values + excluded.values + chosen.values};
}

// The account's balance before the first day (through BuchungKontoDatum alone).
RecordSource balanceBefore(int account, const QDate& first)
{
    // The first day itself is not included, as monthlyFigures already counts it. A sum over no
    // rows is NULL in SQL, which coalesce turns into 0.
    return {QStringLiteral("SELECT coalesce(sum(Betrag), 0) FROM Buchung WHERE KontoID = ? AND Datum < ?"),
            {account, isoDate(first)}};
}

// The freeze date that holds for the choice when the period from first on reaches into it: freezing
// replaces the bookings of the accounts that are live then, and keeps those of deleted accounts.
std::optional<QDate> frozenUntilFor(const Database& db, const HistoryChoice& choice, const QDate& first)
{
    if (choice.kind == HistoryChoice::Kind::Account)
        return accountReachesIntoFrozenPeriod(db, choice.id, first);
    return reachesIntoFrozenPeriod(db, first);
}

} // namespace

Cents MonthlyHistory::totalIncome() const
{
    Cents sum = 0;
    for (const MonthFigures& m : months)
        sum = addAmounts(sum, m.frozen ? 0 : m.income);
    return sum;
}

Cents MonthlyHistory::totalExpenses() const
{
    Cents sum = 0;
    for (const MonthFigures& m : months)
        sum = addAmounts(sum, m.frozen ? 0 : m.expenses);
    return sum;
}

Cents MonthlyHistory::totalPlanned() const
{
    Cents sum = 0;
    for (const MonthFigures& m : months)
        sum = addAmounts(sum, m.frozen ? 0 : m.planned.value_or(0));
    return sum;
}

// Needs no test for frozen months: monthlyHistory leaves their budgetLeft unset, and an unset one
// counts as 0.
Cents MonthlyHistory::totalBudgetLeft() const
{
    Cents sum = 0;
    for (const MonthFigures& m : months)
        sum = addAmounts(sum, m.budgetLeft.value_or(0));
    return sum;
}

// The order matters, because monthlyHistory picks the statements by position: the monthly sums
// come first, the opening balance second and for an account only. Any day of a month may be given,
// since both ends are moved to the first of their month.
QList<RecordSource> historyStatements(const HistoryChoice& choice, const QDate& from, const QDate& to)
{
    const QDate first = firstOfMonth(from);
    const QDate last = firstOfMonth(to);
    QList<RecordSource> statements{monthlyFigures(choice, first, last)};
    if (choice.kind == HistoryChoice::Kind::Account)
        statements << balanceBefore(choice.id, first);
    return statements;
}

// The result has an entry for every month from the first to the last, also for those without
// bookings. The period must not end before it begins; refuseHistoryPeriod turns such a period
// down.
MonthlyHistory monthlyHistory(const Database& db, const HistoryChoice& choice, const QDate& from, const QDate& to)
{
    const QDate first = firstOfMonth(from);
    const QDate last = firstOfMonth(to);
    MonthlyHistory history;
    history.choice = choice;
    history.frozenUntil = frozenUntilFor(db, choice, first);
    history.currency = ledgerCurrency(db).label;
    history.convertedNote = convertedFromDmNote(db, first);
    // Both ends count: May 1996 to April 1997 are 11 months apart and give 12 entries.
    const int count = monthsBetween(first, last) + 1;
    // The net movement of each month, under the same index as history.months; a month without
    // bookings stays at 0.
    QList<Cents> moved(count, 0);
    for (int i = 0; i < count; ++i) {
        MonthFigures month;
        month.month = addMonths(first, i);
        history.months << month;
    }

    const QList<RecordSource> statements = historyStatements(choice, first, last);
    {
        QSqlQuery query = db.run(statements[0].sql, statements[0].values);
        while (query.next()) {
            // The statement returns months such as "1997-03"; with the day added they become
            // dates, whose distance from the first month is the index. In a period from January
            // 1997 that is 2. A row that yields no valid date or lies outside the period is passed
            // over.
            const QDate month = dateFromIso(query.value(0).toString() + QStringLiteral("-01"));
            const int i = monthsBetween(first, month);
            if (!month.isValid() || i < 0 || i >= count)
                continue;
            history.months[i].income = query.value(1).toLongLong();
            history.months[i].expenses = query.value(2).toLongLong();
            moved[i] = query.value(3).toLongLong();
        }
    }

    // For an account the running balance starts with everything booked before the period. An
    // opening balance of 1000 and movements of 200 and -50 give month ends of 1200 and 1150.
    Cents balance = 0;
    if (choice.kind == HistoryChoice::Kind::Account)
        balance = db.value(statements[1].sql, statements[1].values).toLongLong();
    for (int i = 0; i < count; ++i) {
        MonthFigures& m = history.months[i];
        balance = addAmounts(balance, moved[i]);
        // The month is held as its first day, so a freeze date in the middle of a month freezes
        // all of it. With 15 March 1997, March is frozen although its balance at the end is known,
        // while February's balance is not.
        m.frozen = history.frozenUntil && m.month <= *history.frozenUntil;
        // Up to the freeze date the bookings of an account are one balance booking on that day: the
        // balance is known again from the end of the month that holds it.
        const bool known = !history.frozenUntil || lastOfMonth(m.month) >= *history.frozenUntil;
        if (choice.kind == HistoryChoice::Kind::Account && known)
            m.balance = balance;
    }

    // The budget is planned per category for all accounts together: beside one account it would
    // compare a part with the whole.
    if (choice.kind != HistoryChoice::Kind::Account) {
        const std::optional<int> category =
            choice.kind == HistoryChoice::Kind::Category ? std::optional<int>(choice.id) : std::nullopt;
        const QList<Cents> planned = plannedPerMonth(db, category, first, count);
        // If nothing is planned in the whole period, planned and budgetLeft stay unset; otherwise
        // every month gets a planned amount, even if it is 0.
        if (std::any_of(planned.begin(), planned.end(), [](Cents c) { return c != 0; })) {
            for (int i = 0; i < count; ++i) {
                MonthFigures& m = history.months[i];
                m.planned = planned[i];
                // In a category, income makes up for part of the spending; over all accounts only
                // the expenses count. With 300 planned, expenses of -250 and income of 40, a
                // category has spent 210 and has 90 left, while all accounts together have spent
                // 250 and have 50 left.
                const Cents spent = category ? -m.left() : -m.expenses;
                if (!m.frozen)
                    m.budgetLeft = addAmounts(planned[i], -spent);
            }
        }
    }
    return history;
}

// The twelve full months before the current one: any day in May 1997 gives May 1996 to April 1997.
MonthPeriod defaultHistoryPeriod(const QDate& today)
{
    const QDate thisMonth = firstOfMonth(today);
    return {addMonths(thisMonth, -12), addMonths(thisMonth, -1)};
}

std::optional<QDate> parseMonth(QStringView text)
{
    // A month is typed as a date without its day.
    if (text.isEmpty() || !text.at(0).isDigit())
        return std::nullopt;
    // "03.1997" is read as "1.03.1997", so the result is the first day of the month.
    return parseDate(QStringLiteral("1.") + text.toString());
}

// Writes the form that parseMonth reads back, such as "03.1997".
QString formatMonth(const QDate& month)
{
    return month.toString(QStringLiteral("MM.yyyy"));
}

QString monthName(const QDate& month)
{
    return germanMonthName(month.month()) + u' ' + QString::number(month.year());
}

QString monthAmountText(const QDate& month, Cents amount, const QString& currency)
{
    return monthName(month) + QStringLiteral(": ") + formatAmount(amount) + u' ' + currency;
}

QStringList wrongMonthText()
{
    return {QStringLiteral("Sie haben keinen korrekten Monat eingegeben (zum Beispiel 03.1997)."),
            QStringLiteral("Bitte berichtigen.")};
}

// Returns the message to show, or nothing if the period can be used. The same month at both ends
// makes 1 month and is accepted; an end one month before the start makes 0 and is refused. A
// period of exactly maxHistoryMonths still passes.
std::optional<QStringList> refuseHistoryPeriod(const QDate& from, const QDate& to)
{
    const int months = monthsBetween(from, to) + 1;
    if (months < 1) {
        return QStringList{QStringLiteral("Der Monat unter „Bis“ liegt vor dem Monat unter „Von“."),
                           QStringLiteral("Bitte berichtigen.")};
    }
    if (months > maxHistoryMonths) {
        return QStringList{QStringLiteral("Der Zeitraum umfasst %1 Monate; die Grafik zeigt höchstens %2 Monate (50 Jahre).")
                               .arg(formatCount(months), formatCount(maxHistoryMonths)),
                           QStringLiteral("Bitte wählen Sie einen kürzeren Zeitraum.")};
    }
    return std::nullopt;
}

// Lists deleted entries too, so that their history can still be chosen. Live ones come first, then
// the order is by name, with the ID deciding between equal names.
QList<HistoryEntry> historyEntries(const Database& db, MasterTable table, const QDateTime& now)
{
    const ResultPart live = liveEntry(now);
    QSqlQuery query = db.run(QStringLiteral("SELECT ID, Bezeichnung, CASE WHEN %2 THEN 1 ELSE 0 END AS live FROM %1"
                                            " ORDER BY live DESC, Bezeichnung COLLATE DEUTSCH, ID")
                                 .arg(tableName(table), live.condition),
                             live.values);
    QList<HistoryEntry> entries;
    while (query.next()) {
        HistoryEntry entry;
        entry.id = query.value(0).toInt();
        entry.live = query.value(2).toInt() == 1;
        entry.shown = query.value(1).toString();
        // The mark is added after the database has sorted the rows, so it has no effect on their
        // order.
        if (!entry.live)
            entry.shown += QStringLiteral(" (gelöscht)");
        entries << entry;
    }
    return entries;
}

} // namespace zelvin
