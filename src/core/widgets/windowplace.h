#pragma once

#include <QList>
#include <QString>

class QTableView;
class QWidget;

namespace zelvin {

// A window drawn at a fixed size (its controls placed in twips) that may grow: the grid grows with the
// window by as much as the window grows beyond its drawn size; the controls below the grid keep their
// distance to the window's bottom edge, all others keep their places; no control changes its size.
// The drawn size is the least size. Call it once every control of client has its place and client
// has its drawn size.
void growGridWithWindow(QWidget* client, QWidget* grid);

// Remembers in zelvin.ini (ProgramSettings, the window's own group) where the user left a window,
// how large, whether maximised, and the column widths the user gave its grids (chosenColumnWidths),
// and gives them back the next time the window is made, also in a later run. Keys of the group
// (setting::windowFrame, windowMaximised, gridColumnWidths):
//   "Fenster"  the window's place and size (QRect: top left corner of the frame, size of the window)
//   "Maximiert" true while it was left maximised
//   "Spalten/<grid's objectName>"  the widths the user chose, one per column, 0 where the grid fits
//                                   the column itself
// Call it once the window has its drawn size and is centred: a remembered size smaller than the
// window's least size, or larger than the screen, is brought into bounds; a place where the window's
// title bar would lie off every screen leaves the window centred. Only what the user changed is written (when the window is hidden), so
// a window nobody moved keeps being centred and a run that changed nothing writes no file.
void rememberWindowPlace(QWidget* window, const QString& programDir, const QString& group,
                         const QList<QTableView*>& grids = {});

} // namespace zelvin
