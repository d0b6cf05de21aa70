#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAbstractItemView;

namespace zelvin {

struct Context;
class DataControl;

// "Exportieren ..." of a grid: the rows its data control shows, in their order, written into a CSV
// file the user names (exportCsv). The grid gets a context menu with the entry "Exportieren ..."
// (mnuExportieren); a window may offer the command in its own menu as well (run()).
// - A list that shows nothing is said to be empty; no file dialog comes and no file is written.
// - The file dialog (askFileToWrite) proposes the list's caption as the name ("Anzeige.csv") in the
//   folder of the last export (kept in zelvin.ini, setting::exportFolder), else the documents folder;
//   ".csv" is added to a name that does not end so; the ledger, the program's files and what is no
//   plain file are refused there.
// - Work of more than half a second shows its progress ("Anzeige exportieren", prgExportieren) with
//   "Abbrechen"; a cancelled or failed export leaves no file. A file that cannot be written (a
//   folder without write permission, a full disk) is said in a plain message; a failure of the
//   ledger's reading goes to the error report.
class GridExport : public QObject {
    Q_OBJECT
public:
    // window: the window's name as the error report gives it ("frmZelvin"); unloadWindow: what the
    // window does when the user ends the program there.
    GridExport(Context& context, DataControl* control, QAbstractItemView* grid, QString window,
               std::function<void()> unloadWindow);

    // The command; routine: the handler's name in the error report ("mnuAnzeigeExportieren_Click").
    void run(const QString& routine);

    // Asks for the file to write, starting with the proposed one; empty when cancelled. The file
    // dialog unless replaced.
    std::function<QString(const QString& proposal)> askFile;

private:
    QString askCsvFile(const QString& proposal);

    Context& m_context;
    DataControl* m_control;
    QAbstractItemView* m_grid;
    QString m_window;
    std::function<void()> m_unloadWindow;
};

} // namespace zelvin
