/*
 * Turns a MonthlyHistory into the headings, cells and texts that the table on the screen and the
 * printed page share. historyCells builds the rows as values, and cellText and cellTone derive the
 * text and the colour from a cell when it is shown. Cells are matched to headings by position
 * alone, so historyHeadings and historyCells must add their optional columns under the same
 * conditions and in the same order. The note and the title are made from the same history.
 */
#include "historytable.h"

#include "core/dates.h"

#include <algorithm>

namespace zelvin {

namespace {

HistoryCell textCell(const QString& text)
{
    return {HistoryCell::Kind::Text, text, 0, false};
}

// A frozen amount still shows its figure; the flag only changes its tone.
HistoryCell amountCell(Cents cents, bool frozen = false)
{
    return {HistoryCell::Kind::Amount, QString(), cents, frozen};
}

HistoryCell frozenCell()
{
    return {HistoryCell::Kind::Frozen, QString(), 0, true};
}

// Income, expenses and what is left of a month.
QList<HistoryCell> monthFigureCells(const MonthFigures& m)
{
    if (!m.frozen)
        return {amountCell(m.income), amountCell(m.expenses), amountCell(m.left())};
    // The word stands once, in the income column; the two empty cells keep the later columns in
    // their places.
    if (!m.holdsFigures())
        return {frozenCell(), HistoryCell{}, HistoryCell{}};
    // What freezing kept; what was left in the month is not known.
    return {amountCell(m.income, true), amountCell(m.expenses, true), frozenCell()};
}

} // namespace

QStringList historyHeadings(const MonthlyHistory& history)
{
    QStringList headings{QStringLiteral("Monat"), QStringLiteral("Einnahmen"), QStringLiteral("Ausgaben"),
                         QStringLiteral("Übrig")};
    if (history.choice.kind == HistoryChoice::Kind::Account)
        headings << QStringLiteral("Kontostand");
    if (history.hasBudget())
        headings << QStringLiteral("Geplant") << QStringLiteral("Rest");
    return headings;
}

QString frozenCellText()
{
    return QStringLiteral("festgeschrieben");
}

QList<QList<HistoryCell>> historyCells(const MonthlyHistory& history)
{
    const bool account = history.choice.kind == HistoryChoice::Kind::Account;
    QList<QList<HistoryCell>> rows;
    for (const MonthFigures& m : history.months) {
        QList<HistoryCell> row{textCell(monthName(m.month))};
        row << monthFigureCells(m);
        // A month whose balance is not known gets an empty cell, not a zero that would read as a
        // real balance.
        if (account)
            row << (m.balance ? amountCell(*m.balance) : HistoryCell{});
        // A frozen month still shows its planned amount, in grey, but monthlyHistory sets no
        // budgetLeft for it, so the last cell stays empty.
        if (history.hasBudget())
            row << amountCell(m.planned.value_or(0), m.frozen) << (m.budgetLeft ? amountCell(*m.budgetLeft) : HistoryCell{});
        rows << row;
    }
    // Expenses are negative, so adding them gives what is left: 300000 + (-180000) = 120000 cents.
    QList<HistoryCell> sum{textCell(QStringLiteral("Summe")), amountCell(history.totalIncome()),
                           amountCell(history.totalExpenses()), amountCell(history.totalIncome() + history.totalExpenses())};
    // Balances at month ends cannot be added up; the empty cell keeps the row as long as the
    // headings.
    if (account)
        sum << HistoryCell{};
    if (history.hasBudget())
        sum << amountCell(history.totalPlanned()) << amountCell(history.totalBudgetLeft());
    rows << sum;
    return rows;
}

QString cellText(const HistoryCell& cell)
{
    switch (cell.kind) {
    case HistoryCell::Kind::Text:
        return cell.text;
    case HistoryCell::Kind::Amount:
        return formatAmount(cell.cents);
    case HistoryCell::Kind::Frozen:
        return frozenCellText();
    case HistoryCell::Kind::Empty:
        break;
    }
    return {};
}

// The frozen flag is tested first, so a negative amount of a frozen month is grey and not red.
CellTone cellTone(const HistoryCell& cell)
{
    if (cell.frozen)
        return CellTone::Frozen;
    if (cell.kind == HistoryCell::Kind::Amount && cell.cents < 0)
        return CellTone::Negative;
    return CellTone::Plain;
}

QList<QStringList> historyRows(const MonthlyHistory& history)
{
    QList<QStringList> rows;
    for (const QList<HistoryCell>& cells : historyCells(history)) {
        QStringList row;
        for (const HistoryCell& cell : cells)
            row << cellText(cell);
        rows << row;
    }
    return rows;
}

QString frozenNote(const MonthlyHistory& history)
{
    if (!history.frozenUntil)
        return {};
    const QString replaced = QStringLiteral("Festgeschrieben bis %1: Die Buchungen bis zu diesem Tag sind durch einen "
                                            "Saldo je Konto ersetzt.")
                                 .arg(formatDate(*history.frozenUntil));
    // A single frozen month that still holds figures is enough to choose the second wording for
    // the whole note.
    const bool kept = std::any_of(history.months.begin(), history.months.end(),
                                  [](const MonthFigures& m) { return m.frozen && m.holdsFigures(); });
    if (!kept)
        return replaced + QStringLiteral(" Für diese Monate (schraffiert) gibt es keine Einnahmen und Ausgaben mehr.");
    return replaced + QStringLiteral(" Für diese Monate (schraffiert) zeigt die Grafik nur noch die Buchungen von Konten, "
                                     "die beim Festschreiben schon gelöscht waren; sie zählen nicht zur Summe.");
}

QString historyTitle(const QString& chosen, const MonthlyHistory& history)
{
    // Without months there is no period to name, and first() and last() below need a list that is
    // not empty.
    if (history.months.isEmpty())
        return chosen;
    const QString title = QStringLiteral("%1, %2 bis %3").arg(chosen, monthName(history.months.first().month),
                                                              monthName(history.months.last().month));
    return history.convertedNote.isEmpty() ? title : title + QStringLiteral(" – ") + history.convertedNote;
}

} // namespace zelvin
