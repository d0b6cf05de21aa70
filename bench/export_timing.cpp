// zelvin_export_timing: "Datei" > "Anzeige exportieren ..." of the overview on the generated ledger
// of a million bookings, timed and weighed.
//
//   zelvin_export_timing [--ledger=FILE] [--keep] [repetitions]
//
// Builds the main window as the program does (offscreen unless QT_QPA_PLATFORM says otherwise), shows
// the overview of all 40 years by date, "sortiert nach Konten", of the account Girokonto and of the
// category Lebensmittel, and exports each through the menu entry (the file dialog answered with a
// file in a temporary folder; the progress dialog as the user sees it). For each it prints the
// rows and megabytes written, the wall-clock and CPU time from the menu entry to the finished file
// (medians of the repetitions, default 3), and the process's peak resident memory during the export
// (VmHWM, reset through /proc/self/clear_refs before each one) with how far it rose above the
// resident memory before. --keep leaves the files in bench-data/export (else they are removed).

#include "benchtimes.h"
#include "common/german.h"
#include "core/widgets/datacontrol.h"
#include "export/gridexport.h"
#include "ledgergenerator.h"
#include "mainwindow/frmzelvin.h"
#include "processmemory.h"
#include "program.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

// The lines of a file but the headings.
qint64 rowsIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    qint64 lines = 0;
    char buffer[1 << 16];
    qint64 read = 0;
    while ((read = file.read(buffer, sizeof buffer)) > 0)
        lines += std::count(buffer, buffer + read, '\n');
    return lines - 1; // the generated remarks hold no line breaks
}

} // namespace

int main(int argc, char* argv[])
{
    QString path = takeLedgerArgument(argc, argv);
    bool keep = false;
    int repetitions = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0)
            keep = true;
        else
            repetitions = std::max(1, std::atoi(argv[i]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (path.isEmpty())
        path = cachedLedger(1'000'000);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QApplication app(argc, argv);
    installGerman(app);
    Program program(path);
    frmZelvin window(program.context);
    window.start();

    QTemporaryDir temporary(QFileInfo(path).absolutePath() + QStringLiteral("/export-XXXXXX"));
    const QString folder = keep ? QFileInfo(path).absolutePath() + QStringLiteral("/export") : temporary.path();
    QDir().mkpath(folder);
    auto* exporter = window.DBGrid1->findChild<GridExport*>();
    QString file;
    exporter->askFile = [&](const QString&) { return file; };

    struct Case {
        const char* name;
        QRadioButton* option;
        bool byAccount;
        QComboBox* list;
        QString chosen;
    };
    const std::vector<Case> cases{
        {"40 years by date", window.optAlleUmsaetze, false, nullptr, {}},
        {"40 years sortiert nach Konten", window.optAlleUmsaetze, true, nullptr, {}},
        {"40 years of Girokonto", window.optKontoUmsaetze, false, window.cboKonto, busyAccount()},
        {"40 years of Lebensmittel", window.optRubrikUmsaetze, false, window.cboRubrik, busyCategory()},
    };
    std::printf("%s, %d repetitions, platform %s\n", qPrintable(path), repetitions, qPrintable(QGuiApplication::platformName()));
    std::printf("%-32s %10s %8s %10s %10s %14s %14s\n", "view", "rows", "MB", "wall (ms)", "CPU (ms)", "peak RSS (MB)",
                "rise (MB)");
    for (const Case& c : cases) {
        c.option->click();
        window.chkKonten->setChecked(c.byAccount);
        if (c.list)
            c.list->setCurrentIndex(c.list->findText(c.chosen));
        window.txtVon->setText(ledgerFirstDay().toString(QStringLiteral("dd.MM.yyyy")));
        window.txtBis->setText(ledgerLastDay().toString(QStringLiteral("dd.MM.yyyy")));
        window.cmdAnzeigen->click();
        QApplication::processEvents(); // the first rows painted, as before a user's next click

        std::vector<double> wall, cpu;
        long peak = 0, rise = 0;
        qint64 rows = 0, bytes = 0;
        for (int run = 0; run < repetitions; ++run) {
            file = QDir(folder).filePath(QStringLiteral("%1.csv").arg(QString::fromLatin1(c.name).replace(u' ', u'_')));
            QFile::remove(file);
            resetPeakResidentMemory();
            const long before = statusKiB("VmRSS");
            const double cpuBefore = cpuMs();
            QElapsedTimer clock;
            clock.start();
            window.mnuAnzeigeExportieren->trigger();
            wall.push_back(double(clock.nsecsElapsed()) / 1e6);
            cpu.push_back(cpuMs() - cpuBefore);
            peak = std::max(peak, statusKiB("VmHWM"));
            rise = std::max(rise, statusKiB("VmHWM") - before);
            rows = rowsIn(file);
            bytes = QFileInfo(file).size();
        }
        std::printf("%-32s %10lld %8.1f %10.0f %10.0f %14.1f %14.1f\n", c.name, static_cast<long long>(rows),
                    double(bytes) / 1e6, median(wall), median(cpu), double(peak) / 1024, double(rise) / 1024);
    }
    return 0;
}
