#include "historytable.h"

#include "core/dates.h"

namespace zelvin {

QStringList historyHeadings(const MonthlyHistory& history)
{
    QStringList headings{QStringLiteral("Monat"), QStringLiteral("Einnahmen"), QStringLiteral("Ausgaben"),
                         QStringLiteral("Übrig")};
    if (history.choice.kind == HistoryChoice::Kind::Account)
        headings << QStringLiteral("Kontostand");
    return headings;
}

QString frozenCellText()
{
    return QStringLiteral("festgeschrieben");
}

QList<QStringList> historyRows(const MonthlyHistory& history)
{
    const bool account = history.choice.kind == HistoryChoice::Kind::Account;
    QList<QStringList> rows;
    for (const MonthFigures& m : history.months) {
        QStringList row{monthName(m.month)};
        if (m.frozen)
            row << frozenCellText() << QString() << QString();
        else
            row << formatAmount(m.income) << formatAmount(m.expenses) << formatAmount(m.left());
        if (account)
            row << (m.balance ? formatAmount(*m.balance) : QString());
        rows << row;
    }
    QStringList sum{QStringLiteral("Summe"), formatAmount(history.totalIncome()), formatAmount(history.totalExpenses()),
                    formatAmount(history.totalIncome() + history.totalExpenses())};
    if (account)
        sum << QString();
    rows << sum;
    return rows;
}

QString frozenNote(const MonthlyHistory& history)
{
    if (!history.frozenUntil)
        return {};
    return QStringLiteral("Festgeschrieben bis %1: Die Buchungen bis zu diesem Tag sind durch einen Saldo je Konto "
                          "ersetzt. Für diese Monate (schraffiert) gibt es keine Einnahmen und Ausgaben mehr.")
        .arg(formatDate(*history.frozenUntil));
}

QString historyTitle(const QString& chosen, const MonthlyHistory& history)
{
    if (history.months.isEmpty())
        return chosen;
    const QString title = QStringLiteral("%1, %2 bis %3").arg(chosen, monthName(history.months.first().month),
                                                              monthName(history.months.last().month));
    return history.convertedNote.isEmpty() ? title : title + QStringLiteral(" – ") + history.convertedNote;
}

} // namespace zelvin
