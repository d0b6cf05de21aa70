/*
 * Sums income and expenses per category over a period and turns the result into a table, a CSV
 * list, a note and a title. CategoryReportBuilder walks the period from m_next to its end, gathers
 * the sums in m_sums, and report() then names, totals, shares and sorts them. addBudget works on a
 * finished report: it fills in planned amounts and appends the categories that have only a plan.
 * Whether totalPlanned is set decides for headings, rows and list alike whether the two budget
 * columns exist, so these three must be changed together.
 */
#include "categoryfigures.h"

#include "bookings/frozenperiod.h"
#include "bookings/monthlysums.h"
#include "categories/budget.h"
#include "core/currency.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/names.h"
#include "history/monthlyhistory.h"

#include <QDeadlineTimer>
#include <QSqlQuery>

#include <algorithm>
#include <cstdlib>

namespace zelvin {

QString CategoryFigures::shown() const
{
    return deleted ? name + QStringLiteral(" (gelöscht)") : name;
}

// Bookings that do not count add 0 instead of being filtered out, so a category holding only such
// bookings still gives a row with two zeros, which report() later drops.
RecordSource categoryStatement(const CategoryChoice& choice, const QDate& from, const QDate& to)
{
    const ResultPart excluded =
        notIncomeOrExpense(choice.account ? HistoryChoice::Kind::Account : HistoryChoice::Kind::AllAccounts);
    QString chosen = QStringLiteral("Buchung.Datum >= ? AND Buchung.Datum <= ?");
    QVariantList values{isoDate(from), isoDate(to)};
    if (choice.account) {
        chosen = QStringLiteral("Buchung.KontoID = ? AND ") + chosen;
        // The account's question mark stands before those of the dates, so its value has to go to
        // the front.
        values.prepend(*choice.account);
    }
    const QString sql =
        QStringLiteral("SELECT Buchung.RubrikID,"
                       " sum(CASE WHEN Buchung.Betrag <= 0 THEN 0 WHEN %1 THEN 0 ELSE Buchung.Betrag END),"
                       " sum(CASE WHEN Buchung.Betrag >= 0 THEN 0 WHEN %1 THEN 0 ELSE Buchung.Betrag END)"
                       " FROM Buchung WHERE %2 GROUP BY Buchung.RubrikID")
            .arg(excluded.condition, chosen);
    // The excluding condition appears in both sums, ahead of the WHERE clause, so its values come
    // twice and before the others.
    return {sql, excluded.values + excluded.values + values};
}

namespace {

// Expenses are passed with a negative part and a negative whole, which gives a positive share. The
// wider integer keeps the multiplication by 2000 from overflowing.
int categoryShareOf(Cents part, Cents whole)
{
    if (whole == 0)
        return 0;
    // Tenths of a percent, rounded half away from zero, in whole numbers.
    const __int128 scaled = static_cast<__int128>(part) * 2000 / whole;
    // scaled holds twice the tenths, so adding one and halving rounds: 1 of 16 gives 125, then 126
    // / 2 = 63, that is 6,3 %; 1 of 3 gives 666, then 667 / 2 = 333.
    return static_cast<int>((scaled + (scaled >= 0 ? 1 : -1)) / 2);
}

// The names of the categories, with whether they are live, in German name order.
QList<CategoryFigures> categoriesNamedInOrder(const Database& db, const QList<int>& ids, const QDateTime& now)
{
    QList<CategoryFigures> named;
    if (ids.isEmpty())
        return named;
    const ResultPart live = liveEntry(MasterTable::Rubrik, now);
    QStringList marks;
    QVariantList values;
    for (int id : ids) {
        marks << QStringLiteral("?");
        values << id;
    }
    // The values of the live condition come first because it stands in the SELECT list, before the
    // IDs. An ID without a row in Rubrik gives no entry.
    QSqlQuery names = db.run(QStringLiteral("SELECT ID, Bezeichnung, CASE WHEN %1 THEN 1 ELSE 0 END FROM Rubrik WHERE ID IN (%2)"
                                            " ORDER BY Bezeichnung COLLATE DEUTSCH, ID")
                                 .arg(live.condition, marks.join(u',')),
                             live.values + values);
    while (names.next()) {
        CategoryFigures figures;
        figures.id = names.value(0).toInt();
        figures.name = names.value(1).toString();
        figures.deleted = names.value(2).toInt() == 0;
        named << figures;
    }
    return named;
}

} // namespace

// Keeps a reference to the database, which must therefore outlive the builder. Months are counted
// as calendar months touched: 15.01. to 10.03. makes 3, the number of steps sumSome will take.
CategoryReportBuilder::CategoryReportBuilder(const Database& db, const CategoryChoice& choice, const QDate& from,
                                             const QDate& to, const QDateTime& now)
    : m_db(db), m_choice(choice), m_from(from), m_to(to), m_now(now), m_next(from)
{
    m_months = monthsBetween(firstOfMonth(from), firstOfMonth(to)) + 1;
}

void CategoryReportBuilder::add(int category, Cents income, Cents expenses)
{
    Sums& sums = m_sums[category];
    sums.income = addAmounts(sums.income, income);
    sums.expenses = addAmounts(sums.expenses, expenses);
}

// The deadline is checked only after a step, so even an expired one makes progress and repeated
// calls reach the end. With 15.01. to 10.03. the steps are 15 to 31 January from bookings,
// February from the kept sums, and 1 to 10 March from bookings.
bool CategoryReportBuilder::sumSome(const QDeadlineTimer& budget)
{
    do {
        if (isComplete())
            return true;
        const QDate monthEnd = lastOfMonth(m_next);
        // Kept sums fit only when the step covers the month from its first to its last day; a
        // period ending within the month must not take them.
        if (m_next.day() == 1 && monthEnd <= m_to) {
            // A whole month from the kept sums.
            SumsChoice choice;
            choice.account = m_choice.account;
            // Transfers count for one account only, the same choice categoryStatement makes
            // through notIncomeOrExpense. If the two differed, whole and partial months would
            // follow different rules.
            choice.transfersCount = m_choice.account.has_value();
            for (const CategorySums& sums : categorySums(m_db, choice, m_next, monthEnd))
                add(sums.category, sums.income, sums.expenses);
            // Moving on to the day after the summed part leaves neither a gap nor an overlap
            // between steps.
            m_next = monthEnd.addDays(1);
            ++m_summed;
        } else {
            // The part of a month at either end of the period, from its bookings.
            const QDate last = std::min(monthEnd, m_to);
            // Both ends can fall into the same month, so the part ends at m_to when that comes
            // before the end of the month.
            const RecordSource statement = categoryStatement(m_choice, m_next, last);
            QSqlQuery query = m_db.run(statement.sql, statement.values);
            while (query.next())
                add(query.value(0).toInt(), query.value(1).toLongLong(), query.value(2).toLongLong());
            m_next = last.addDays(1);
            ++m_summed;
        }
    } while (!budget.hasExpired());
    return isComplete();
}

bool CategoryReportBuilder::isComplete() const
{
    return m_next > m_to;
}

// Does not check for completeness: called earlier, it reports only the months summed so far. Names
// and live state are read here, not while summing.
CategoryReport CategoryReportBuilder::report() const
{
    CategoryReport report;
    report.choice = m_choice;
    report.from = m_from;
    report.to = m_to;
    report.currency = ledgerCurrency(m_db).label;
    report.frozenUntil = m_choice.account ? accountReachesIntoFrozenPeriod(m_db, *m_choice.account, m_from)
                                          : reachesIntoFrozenPeriod(m_db, m_from);
    QList<int> ids;
    for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it) {
        // Tests both sums rather than the net, so a category with 100,00 income and -100,00
        // expenses stays in the report although its net is 0.
        if (it->income != 0 || it->expenses != 0)
            ids << it.key();
    }
    for (CategoryFigures figures : categoriesNamedInOrder(m_db, ids, m_now)) {
        const Sums sums = m_sums.value(figures.id);
        figures.income = sums.income;
        figures.expenses = sums.expenses;
        report.totalIncome = addAmounts(report.totalIncome, figures.income);
        report.totalExpenses = addAmounts(report.totalExpenses, figures.expenses);
        report.categories << figures;
    }
    // Needs a loop of its own because the totals are known only after the first one. The sign of
    // the net picks the side, but the share is taken from that side's full sum: with income 20,00
    // and expenses -50,00 it is the -50,00 that is compared with all expenses.
    for (CategoryFigures& figures : report.categories) {
        figures.shareTenths = figures.net() < 0 ? categoryShareOf(figures.expenses, report.totalExpenses)
                                                : categoryShareOf(figures.income, report.totalIncome);
    }
    // The largest net first; a stable sort keeps the German name order among equal ones.
    std::stable_sort(report.categories.begin(), report.categories.end(), [](const CategoryFigures& a, const CategoryFigures& b) {
        // Compares without the sign, so a net of -300,00 comes before one of 200,00.
        const Cents x = a.net() < 0 ? -a.net() : a.net();
        const Cents y = b.net() < 0 ? -b.net() : b.net();
        return x > y;
    });
    return report;
}

CategoryReport categoryReport(const Database& db, const CategoryChoice& choice, const QDate& from, const QDate& to,
                              const QDateTime& now)
{
    CategoryReportBuilder builder(db, choice, from, to, now);
    // A deadline that never expires lets the first call sum the whole period.
    while (!builder.sumSome(QDeadlineTimer(QDeadlineTimer::Forever)))
        ;
    return builder.report();
}

// Expects a report that is already sorted, since the rows added here go to the end without sorting
// again. With nothing planned the report stays as it is, and so does its table without budget
// columns. Plans are not kept per account, so a report on one account gets the same planned
// amounts as one on all accounts.
void addBudget(const Database& db, CategoryReport& report, const QDateTime& now)
{
    QHash<int, Cents> planned = plannedPerCategory(db, report.from, report.to);
    if (planned.isEmpty())
        return;
    // Summed before the loop below removes entries, so that the total covers categories with and
    // without bookings.
    Cents total = 0;
    for (auto it = planned.cbegin(); it != planned.cend(); ++it)
        total = addAmounts(total, it.value());
    report.totalPlanned = total;
    for (CategoryFigures& figures : report.categories) {
        if (const auto at = planned.constFind(figures.id); at != planned.constEnd()) {
            figures.planned = *at;
            // What is left in planned afterwards are the categories that have no row yet. The
            // amount is copied out first, because removing the entry invalidates the iterator.
            planned.remove(figures.id);
        }
    }
    // The categories planned for but without bookings, by name.
    for (CategoryFigures figures : categoriesNamedInOrder(db, planned.keys(), now)) {
        // Income and expenses stay 0 in such a row, so its whole plan is left over.
        figures.planned = planned.value(figures.id);
        report.categories << figures;
    }
}

CategoryReport categoryReportWithBudget(const Database& db, const CategoryChoice& choice, const QDate& from,
                                        const QDate& to, const QDateTime& now)
{
    CategoryReport report = categoryReport(db, choice, from, to, now);
    addBudget(db, report, now);
    return report;
}

std::optional<QStringList> refuseCategoryPeriod(const QDate& from, const QDate& to)
{
    if (to < from) {
        return QStringList{QStringLiteral("Das Datum unter „Bis“ liegt vor dem Datum unter „Von“."),
                           QStringLiteral("Bitte berichtigen.")};
    }
    // Counts the calendar months touched, not the length in days: 01.01.1950 to 31.12.1999 makes
    // 600 and is taken, one day more makes 601 and is refused.
    const int months = monthsBetween(firstOfMonth(from), firstOfMonth(to)) + 1;
    if (months > maxCategoryMonths) {
        return QStringList{QStringLiteral("Der Zeitraum umfasst %1 Monate; ausgewertet werden höchstens %2 Monate (50 Jahre).")
                               .arg(formatCount(months), formatCount(maxCategoryMonths)),
                           QStringLiteral("Bitte wählen Sie einen kürzeren Zeitraum.")};
    }
    return std::nullopt;
}

QString formatShare(int tenths)
{
    // The sign is written separately because whole-number division would lose it: -5 gives 0
    // before the comma, yet must read "-0,5 %".
    const int whole = std::abs(tenths) / 10;
    return QStringLiteral("%1%2,%3 %").arg(tenths < 0 ? QStringLiteral("-") : QString()).arg(whole).arg(std::abs(tenths) % 10);
}

} // namespace zelvin

namespace zelvin {

// The order of the columns is shared with categoryRows and categoryList: five of them, or seven
// with a budget.
QStringList categoryHeadings(const CategoryReport& report)
{
    const QString in = QStringLiteral(" (%1)").arg(report.currency);
    QStringList headings{QStringLiteral("Rubrik"), QStringLiteral("Einnahmen") + in, QStringLiteral("Ausgaben") + in,
                         QStringLiteral("Saldo") + in, QStringLiteral("Anteil")};
    if (report.totalPlanned)
        headings << QStringLiteral("Geplant") + in << QStringLiteral("Rest") + in;
    return headings;
}

QList<QStringList> categoryRows(const CategoryReport& report)
{
    QList<QStringList> rows;
    for (const CategoryFigures& c : report.categories) {
        QStringList row{c.shown(), formatAmount(c.income), formatAmount(c.expenses), formatAmount(c.net()),
                        formatShare(c.shareTenths)};
        // A category without a plan gets two empty cells, which keeps the row as long as the
        // headings.
        if (report.totalPlanned)
            row << (c.planned ? formatAmount(*c.planned) : QString()) << (c.left() ? formatAmount(*c.left()) : QString());
        rows << row;
    }
    // The empty text holds the place of the share, so that the budget totals land under their own
    // headings.
    QStringList sum{QStringLiteral("Summe"), formatAmount(report.totalIncome), formatAmount(report.totalExpenses),
                    formatAmount(report.totalNet()), QString()};
    if (report.totalPlanned) {
        // What is left of the budget: planned less what the planned categories spent.
        Cents left = 0;
        // Categories without a plan add nothing, so this can differ from planned total plus net
        // total: with 500,00 planned, 300,00 spent on it and 100,00 spent on an unplanned
        // category, 200,00 is left, not 100,00.
        for (const CategoryFigures& c : report.categories)
            left = addAmounts(left, c.left().value_or(0));
        sum << formatAmount(*report.totalPlanned) << formatAmount(left);
    }
    rows << sum;
    return rows;
}

// Holds the same rows as categoryRows, but with amounts as numbers in cents and missing values as
// null instead of formatted text.
HeldList categoryList(const CategoryReport& report)
{
    HeldList list;
    list.headings = categoryHeadings(report);
    // Replaces the fifth heading, because the cells of this list hold bare numbers and the unit
    // has to stand here.
    list.headings[4] = QStringLiteral("Anteil (%)");
    // The last two kinds belong to the budget columns, which are there only with a budget.
    list.kinds = {ColumnKind::Text,   ColumnKind::Amount, ColumnKind::Amount, ColumnKind::Amount,
                  ColumnKind::Amount, ColumnKind::Amount, ColumnKind::Amount};
    const auto orNull = [](const std::optional<Cents>& amount) { return amount ? QVariant(*amount) : QVariant(); };
    Cents left = 0;
    for (const CategoryFigures& c : report.categories) {
        // The share is scaled to hundredths of a percent so that it can pass as an amount with two
        // decimals: 123 tenths become 1230, written as 12,30.
        QVariantList row{c.shown(), c.income, c.expenses, c.net(), qint64(c.shareTenths) * 10};
        if (report.totalPlanned)
            row << orNull(c.planned) << orNull(c.left());
        left = addAmounts(left, c.left().value_or(0));
        list.rows << row;
    }
    QVariantList sum{QStringLiteral("Summe"), report.totalIncome, report.totalExpenses, report.totalNet(), QVariant()};
    if (report.totalPlanned)
        sum << *report.totalPlanned << left;
    list.rows << sum;
    return list;
}

QString categoryNote(const CategoryReport& report)
{
    // The two notes are independent of each other, so none, one or both may appear.
    QStringList notes;
    if (!report.choice.account)
        notes << QStringLiteral("Umbuchungen zwischen Ihren eigenen Konten zählen hier weder als Einnahme noch als Ausgabe.");
    if (report.frozenUntil) {
        notes << QStringLiteral("Bis zum %1 sind die Kontostände festgeschrieben: von dieser Zeit zählen nur die Buchungen, "
                                "die das Festschreiben behalten hat (gelöschter Konten), die Salden nie.")
                     .arg(formatDate(*report.frozenUntil));
    }
    return notes.join(u' ');
}

QString categoryTitle(const QString& chosen, const CategoryReport& report)
{
    // Passing all three texts in one call replaces the markers in a single pass, so a "%2" within
    // a chosen name is left as it is.
    return QStringLiteral("%1, %2 bis %3").arg(chosen, formatDate(report.from), formatDate(report.to));
}

} // namespace zelvin
