#pragma once

#include <QList>

class QTableView;

namespace zelvin {

// What a column of a grid shows; it decides the column's width. One rule for every grid:
// - no column is narrower than its heading, in the header's font as it is painted (bold beside a
//   selected row);
// - a date is shown whole, an amount down to -9.999.999.999,99, an id with seven digits, in the grid's
//   font;
// - a name (of an account or category) gets a fixed room (nameTwips), a flag ("ja", "m") its heading;
// - the remark takes what the others leave of the grid's width (at least its heading; the grid
//   scrolls sideways when even that does not fit) and shows its whole text as the tooltip of its cell;
// - any other cell whose text is cut shows it whole as its tooltip;
// - a column the user widens or narrows (dragging the heading's edge) keeps that width from then on,
//   also through a new result and a resized window.
enum class ColumnShows { Date, Amount, Id, Name, Flag, Remark };

// Gives the grid's columns their widths now, whenever its model is reset or its headings change and
// whenever its visible area changes size, and shows the whole remark as a tooltip. Call it once the
// grid has its model. columns: one entry per column of the model, in its order; at most one Remark.
// A name of up to about 17 characters fits the default room; longer names are cut.
inline constexpr int defaultNameTwips = 1500;
void fitColumns(QTableView* grid, const QList<ColumnShows>& columns, int nameTwips = defaultNameTwips);

// The widths the user gave the columns, one per column named to fitColumns (0: fitted by the rule),
// and giving them (a window restoring what it remembered). Empty for a grid without fitColumns.
QList<int> chosenColumnWidths(const QTableView* grid);
void chooseColumnWidths(QTableView* grid, const QList<int>& widths);

// The width in pixels that a column showing this needs in the grid (for the remark: its heading).
int columnWidthNeeded(const QTableView* grid, int column, ColumnShows shows, int nameTwips = defaultNameTwips);

} // namespace zelvin
