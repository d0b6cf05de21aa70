#include "monthlyhistory.h"

#include "bookings/balancebooking.h"
#include "bookings/frozenperiod.h"
#include "bookings/monthlysums.h"
#include "categories/budget.h"
#include "core/currency.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/errors.h"
#include "euro/changeover.h"

#include <algorithm>

namespace zelvin {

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

// What the kept sums are read for.
SumsChoice sumsChoice(const HistoryChoice& choice)
{
    SumsChoice sums;
    switch (choice.kind) {
    case HistoryChoice::Kind::Account:
        sums.account = choice.id;
        sums.transfersCount = true;
        break;
    case HistoryChoice::Kind::Category:
        sums.category = choice.id;
        break;
    case HistoryChoice::Kind::AllAccounts:
        break;
    }
    return sums;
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

Cents MonthlyHistory::totalBudgetLeft() const
{
    Cents sum = 0;
    for (const MonthFigures& m : months)
        sum = addAmounts(sum, m.budgetLeft.value_or(0));
    return sum;
}

QList<RecordSource> historyStatements(const HistoryChoice& choice, const QDate& from, const QDate& to)
{
    QList<RecordSource> statements{monthlySumsStatement(sumsChoice(choice), from, to)};
    if (choice.kind == HistoryChoice::Kind::Account)
        statements << balanceBeforeStatement(choice.id, from);
    return statements;
}

MonthlyHistory monthlyHistory(const Database& db, const HistoryChoice& choice, const QDate& from, const QDate& to)
{
    const QDate first = firstOfMonth(from);
    const QDate last = firstOfMonth(to);
    MonthlyHistory history;
    history.choice = choice;
    history.frozenUntil = frozenUntilFor(db, choice, first);
    history.currency = ledgerCurrency(db).label;
    history.convertedNote = convertedFromDmNote(db, first);
    const int count = monthsBetween(first, last) + 1;
    QList<Cents> moved(count, 0);
    for (int i = 0; i < count; ++i) {
        MonthFigures month;
        month.month = addMonths(first, i);
        history.months << month;
    }

    for (const MonthSums& sums : monthlySums(db, sumsChoice(choice), first, last)) {
        const int i = monthsBetween(first, sums.month);
        if (i < 0 || i >= count)
            continue;
        history.months[i].income = sums.income;
        history.months[i].expenses = sums.expenses;
        moved[i] = sums.moved;
    }

    Cents balance = 0;
    if (choice.kind == HistoryChoice::Kind::Account)
        balance = balanceBefore(db, choice.id, first);
    for (int i = 0; i < count; ++i) {
        MonthFigures& m = history.months[i];
        balance = addAmounts(balance, moved[i]);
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
        if (std::any_of(planned.begin(), planned.end(), [](Cents c) { return c != 0; })) {
            for (int i = 0; i < count; ++i) {
                MonthFigures& m = history.months[i];
                m.planned = planned[i];
                const Cents spent = category ? -m.left() : -m.expenses;
                if (!m.frozen)
                    m.budgetLeft = addAmounts(planned[i], -spent);
            }
        }
    }
    return history;
}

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
    return parseDate(QStringLiteral("1.") + text.toString());
}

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
        if (!entry.live)
            entry.shown += QStringLiteral(" (gelöscht)");
        entries << entry;
    }
    return entries;
}

} // namespace zelvin
