#include "categoryfigures.h"

#include "bookings/frozenperiod.h"
#include "categories/budget.h"
#include "core/currency.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/names.h"
#include "history/monthlyhistory.h"

#include <cstdlib>

namespace zelvin {

QString CategoryFigures::shown() const
{
    return deleted ? name + QStringLiteral(" (gelöscht)") : name;
}

RecordSource categoryStatement(const CategoryChoice& choice, const QDate& from, const QDate& to, const QDateTime& now)
{
    const ResultPart excluded =
        notIncomeOrExpense(choice.account ? HistoryChoice::Kind::Account : HistoryChoice::Kind::AllAccounts);
    QString chosen = QStringLiteral("Buchung.Datum >= ? AND Buchung.Datum <= ?");
    QVariantList values{isoDate(from), isoDate(to)};
    if (choice.account) {
        chosen = QStringLiteral("Buchung.KontoID = ? AND ") + chosen;
        values.prepend(*choice.account);
    }
    // The sums per category first, then each category's name once, the largest net first.
    const ResultPart live = liveEntry(MasterTable::Rubrik, now);
    const QString sql =
        QStringLiteral("SELECT Summe.RubrikID, Rubrik.Bezeichnung, CASE WHEN %3 THEN 1 ELSE 0 END,"
                       " Summe.Einnahmen, Summe.Ausgaben FROM ("
                       "SELECT Buchung.RubrikID AS RubrikID,"
                       " sum(CASE WHEN Buchung.Betrag <= 0 THEN 0 WHEN %1 THEN 0 ELSE Buchung.Betrag END) AS Einnahmen,"
                       " sum(CASE WHEN Buchung.Betrag >= 0 THEN 0 WHEN %1 THEN 0 ELSE Buchung.Betrag END) AS Ausgaben"
                       " FROM Buchung WHERE %2 GROUP BY Buchung.RubrikID"
                       ") AS Summe LEFT JOIN Rubrik ON Rubrik.ID = Summe.RubrikID"
                       " WHERE Summe.Einnahmen <> 0 OR Summe.Ausgaben <> 0"
                       " ORDER BY abs(Summe.Einnahmen + Summe.Ausgaben) DESC, Rubrik.Bezeichnung COLLATE DEUTSCH, Summe.RubrikID")
            .arg(excluded.condition, chosen, live.condition);
    return {sql, live.values + excluded.values + excluded.values + values};
}

namespace {

int shareOf(Cents part, Cents whole)
{
    if (whole == 0)
        return 0;
    // Tenths of a percent, rounded half away from zero, in whole numbers.
    const __int128 scaled = static_cast<__int128>(part) * 2000 / whole;
    return static_cast<int>((scaled + (scaled >= 0 ? 1 : -1)) / 2);
}

} // namespace

CategoryReport categoryReport(const Database& db, const CategoryChoice& choice, const QDate& from, const QDate& to,
                              const QDateTime& now)
{
    CategoryReport report;
    report.choice = choice;
    report.from = from;
    report.to = to;
    report.currency = ledgerCurrency(db).label;
    report.frozenUntil = choice.account ? accountReachesIntoFrozenPeriod(db, *choice.account, from)
                                        : reachesIntoFrozenPeriod(db, from);

    const RecordSource statement = categoryStatement(choice, from, to, now);
    {
        QSqlQuery query = db.run(statement.sql, statement.values);
        while (query.next()) {
            CategoryFigures figures;
            figures.id = query.value(0).toInt();
            figures.name = query.value(1).toString();
            figures.deleted = query.value(2).toInt() == 0;
            figures.income = query.value(3).toLongLong();
            figures.expenses = query.value(4).toLongLong();
            report.totalIncome = addAmounts(report.totalIncome, figures.income);
            report.totalExpenses = addAmounts(report.totalExpenses, figures.expenses);
            report.categories << figures;
        }
    }
    for (CategoryFigures& figures : report.categories) {
        figures.shareTenths = figures.net() < 0 ? shareOf(figures.expenses, report.totalExpenses)
                                                : shareOf(figures.income, report.totalIncome);
    }
    return report;
}

CategoryReport categoryReportWithBudget(const Database& db, const CategoryChoice& choice, const QDate& from,
                                        const QDate& to, const QDateTime& now)
{
    CategoryReport report = categoryReport(db, choice, from, to, now);
    QHash<int, Cents> planned = plannedPerCategory(db, from, to);
    if (planned.isEmpty())
        return report;
    Cents total = 0;
    for (auto it = planned.cbegin(); it != planned.cend(); ++it)
        total = addAmounts(total, it.value());
    report.totalPlanned = total;
    for (CategoryFigures& figures : report.categories) {
        if (const auto at = planned.constFind(figures.id); at != planned.constEnd()) {
            figures.planned = *at;
            planned.remove(figures.id);
        }
    }
    if (planned.isEmpty())
        return report;
    // The categories planned for but without bookings, by name.
    const ResultPart live = liveEntry(MasterTable::Rubrik, now);
    QStringList marks;
    QVariantList ids;
    for (auto it = planned.cbegin(); it != planned.cend(); ++it) {
        marks << QStringLiteral("?");
        ids << it.key();
    }
    QSqlQuery names = db.run(QStringLiteral("SELECT ID, Bezeichnung, CASE WHEN %1 THEN 1 ELSE 0 END FROM Rubrik WHERE ID IN (%2)"
                                            " ORDER BY Bezeichnung COLLATE DEUTSCH, ID")
                                 .arg(live.condition, marks.join(u',')),
                             live.values + ids);
    while (names.next()) {
        CategoryFigures figures;
        figures.id = names.value(0).toInt();
        figures.name = names.value(1).toString();
        figures.deleted = names.value(2).toInt() == 0;
        figures.planned = planned.value(figures.id);
        report.categories << figures;
    }
    return report;
}

std::optional<QStringList> refuseCategoryPeriod(const QDate& from, const QDate& to)
{
    if (to < from) {
        return QStringList{QStringLiteral("Das Datum unter „Bis“ liegt vor dem Datum unter „Von“."),
                           QStringLiteral("Bitte berichtigen.")};
    }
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
    const int whole = std::abs(tenths) / 10;
    return QStringLiteral("%1%2,%3 %").arg(tenths < 0 ? QStringLiteral("-") : QString()).arg(whole).arg(std::abs(tenths) % 10);
}

} // namespace zelvin

namespace zelvin {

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
        if (report.totalPlanned)
            row << (c.planned ? formatAmount(*c.planned) : QString()) << (c.left() ? formatAmount(*c.left()) : QString());
        rows << row;
    }
    QStringList sum{QStringLiteral("Summe"), formatAmount(report.totalIncome), formatAmount(report.totalExpenses),
                    formatAmount(report.totalNet()), QString()};
    if (report.totalPlanned) {
        // What is left of the budget: planned less what the planned categories spent.
        Cents left = 0;
        for (const CategoryFigures& c : report.categories)
            left = addAmounts(left, c.left().value_or(0));
        sum << formatAmount(*report.totalPlanned) << formatAmount(left);
    }
    rows << sum;
    return rows;
}

HeldList categoryList(const CategoryReport& report)
{
    HeldList list;
    list.headings = categoryHeadings(report);
    list.headings[4] = QStringLiteral("Anteil (%)");
    list.kinds = {ColumnKind::Text,   ColumnKind::Amount, ColumnKind::Amount, ColumnKind::Amount,
                  ColumnKind::Amount, ColumnKind::Amount, ColumnKind::Amount};
    const auto orNull = [](const std::optional<Cents>& amount) { return amount ? QVariant(*amount) : QVariant(); };
    Cents left = 0;
    for (const CategoryFigures& c : report.categories) {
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
    return QStringLiteral("%1, %2 bis %3").arg(chosen, formatDate(report.from), formatDate(report.to));
}

} // namespace zelvin
