/*
 * Gives a grid a context menu and a command that write the shown list into a CSV file. The menu
 * entry and a window's own command both end in run(), which turns an empty list away, asks askFile
 * for the file and hands source, column kinds and headings to exportCsv as a ShownList. Name,
 * source and row count are read from the data control at each run, so the export follows what the
 * grid shows at that moment.
 */
#include "gridexport.h"

#include "core/context.h"
#include "core/errorreport.h"
#include "core/money.h"
#include "core/widgets/datacontrol.h"
#include "core/widgets/filetowrite.h"
#include "core/widgets/workprogress.h"
#include "export/csvexport.h"

#include <QAbstractItemView>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>

namespace zelvin {

namespace {

// Where the first export proposes its file: the documents folder, else the home folder.
QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folder may be unknown (empty) or named but not there. The empty case needs its own test,
    // because QDir of an empty path means the current directory, which exists.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

GridExport::GridExport(Context& context, DataControl* control, QAbstractItemView* grid, QString window,
                       std::function<void()> unloadWindow)
    : QObject(grid), m_context(context), m_control(control), m_grid(grid), m_window(std::move(window)),
      m_unloadWindow(std::move(unloadWindow))
{
    askFile = [this](const QString& proposal) { return askCsvFile(proposal); };

    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(m_grid);
        menu.setObjectName(QStringLiteral("mnuKontext"));
        QAction* entry = menu.addAction(QStringLiteral("&Exportieren ..."));
        entry->setObjectName(QStringLiteral("mnuExportieren"));
        // A menu closed without a choice returns nullptr, which is never the entry, so nothing
        // runs.
        if (menu.exec(m_grid->viewport()->mapToGlobal(at)) == entry)
            run(QStringLiteral("mnuExportieren_Click"));
    });
}

void GridExport::run(const QString& routine)
{
    ErrorReport report(m_context, QStringLiteral("%1 (%2)").arg(routine, m_window), m_unloadWindow);
    report.run([&](HandlerSteps& step) {
        const QString name = m_control->caption();
        const QString empty = QStringLiteral("Die Liste „%1“ ist leer: Es gibt nichts zu exportieren.").arg(name);
        const FormattedQueryModel* shown = m_control->model();
        if (shown->source().isEmpty() || shown->rowCount() == 0) {
            m_context.messages.notice(empty);
            return;
        }
        const QString file = askFile(QDir(startFolder()).filePath(name + QStringLiteral(".csv")));
        if (file.isEmpty())
            return;

        // An unfinished count is passed as -1, so the progress says "3.000 Zeilen geschrieben ..."
        // instead of naming a total that is still growing.
        ShownList list{name, shown->source(), m_control->columnKinds(), {}, shown->isCountComplete() ? shown->rowCount() : -1};
        const QAbstractItemModel* grid = m_grid->model();
        // The columns are counted on the control's model but the headings come from the grid's
        // model, so both must have the same column order.
        for (int column = 0; column < shown->columnCount(); ++column)
            list.headings << grid->headerData(column, Qt::Horizontal).toString();
        ExportResult result = ExportResult::Written;
        step.required([&] {
            // The progress lives only inside this step and is gone before the notice below can
            // come.
            WorkProgress progress(QStringLiteral("prgExportieren"), name + QStringLiteral(" exportieren"), m_grid->window());
            result = exportCsv(m_context.db, list, file, keptFiles(m_context), [&](qint64 written, qint64 total) {
                const QString label = total < 0 ? QStringLiteral("%1 Zeilen geschrieben ...").arg(formatCount(written))
                                                : QStringLiteral("%1 von %2 Zeilen geschrieben ...")
                                                      .arg(formatCount(written), formatCount(total));
                return progress.report(label, written, total);
            });
        });
        // The list had rows when it was tested above, but the export reads it anew and may find
        // none by then.
        if (result == ExportResult::NothingToWrite)
            m_context.messages.notice(empty);
    });
}

QString GridExport::askCsvFile(const QString& proposal)
{
    // A spreadsheet program opens the file by its ending.
    return askFileToWrite(m_context, m_grid->window(),
                          {QStringLiteral("dlgExportieren"), m_control->caption() + QStringLiteral(" exportieren"), proposal,
                           QStringLiteral("CSV-Dateien (*.csv)"), QStringLiteral("csv"), &setting::exportFolder});
}

} // namespace zelvin
