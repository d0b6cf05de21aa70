#pragma once

#include "history/monthlyhistory.h"

#include <QList>
#include <QStringList>

namespace zelvin {

// The figures of the chart as the table below it and the printed page show them: one row a month
// ("März 1997", "2.850,55", "-1.895,46", "955,09" and, for an account, the balance at its end, "Kontostand"), and
// a last row "Summe" of the months that are not frozen. A frozen month shows "festgeschrieben" instead
// of its income and expenses; where the file still holds some for it (bookings of an account deleted
// before the freezing), those, with "festgeschrieben" in place of what is left.
QStringList historyHeadings(const MonthlyHistory& history);

// One cell of that table, kept as a value: the texts are made from it only where it is shown.
struct HistoryCell {
    enum class Kind { Empty, Text, Amount, Frozen };
    Kind kind = Kind::Empty;
    QString text;       // Text: the month's name, "Summe"
    Cents cents = 0;    // Amount
    bool frozen = false; // the cell of a frozen month's figures
};
// How a cell is drawn: a frozen month's figures grey, a negative amount red, the rest plain.
enum class CellTone { Plain, Frozen, Negative };

QList<QList<HistoryCell>> historyCells(const MonthlyHistory& history);
QString cellText(const HistoryCell& cell);
CellTone cellTone(const HistoryCell& cell);
// The texts of historyCells, row by row.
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
