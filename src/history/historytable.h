#pragma once

#include "history/monthlyhistory.h"

#include <QList>
#include <QStringList>

namespace zelvin {

// The figures of the chart as the table below it and the printed page show them: one row a month
// ("März 1997", "2.850,55", "-1.895,46", "955,09" and, for an account, the balance at its end, "Kontostand"), a
// frozen month marked "festgeschrieben" instead of its income and expenses, and a last row "Summe"
// of the months that are not frozen.
QStringList historyHeadings(const MonthlyHistory& history);
QList<QStringList> historyRows(const MonthlyHistory& history);

// The columns that hold amounts (right-aligned): all but the first.
inline bool isAmountColumn(int column) { return column > 0; }

// The text of a frozen month's income cell.
QString frozenCellText();

// The note under a chart that reaches into the frozen period (empty when it does not).
QString frozenNote(const MonthlyHistory& history);

// The title of the chart: what it shows and the period ("Girokonto, Mai 1996 bis April 1997").
QString historyTitle(const QString& chosen, const MonthlyHistory& history);

} // namespace zelvin
