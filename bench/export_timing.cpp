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
// resident memory before; the time until the window first handled events after the menu entry
// (first) and the longest it was held without handling them (held, the timer of event-loop gaps);
// and the floor: the same rows as one plain query (plainQuery of the grid's source) stepped through
// SQLite's C API on a second connection, every column read. --keep leaves the files in
// bench-data/export (else they are removed).

#include "benchtimes.h"
#include "core/germancollation.h"
#include "core/keyedquery.h"
#include "eventloopgaps.h"
#include "floorstep.h"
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
#include <limits>
#include <stdexcept>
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

// The floor of an export: the grid's rows as one plain query through SQLite's C API, every column of
// every row read; ms.
double floorMs(sqlite3* plain, const Database& db, const RecordSource& source)
{
    const RecordSource query = plainQuery(db, source);
    const QByteArray sql = query.sql.toUtf8();
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(plain, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(plain));
    for (int i = 0; i < query.values.size(); ++i) {
        const QVariant& value = query.values[i];
        if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        else {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    stepAndFinalize(statement, std::numeric_limits<int>::max());
    return double(clock.nsecsElapsed()) / 1e6;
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
    sqlite3* plain = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &plain, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || registerGermanCollation(plain) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s with SQLite\n", qPrintable(path));
        return 1;
    }
    const DataControl* control = window.findChild<DataControl*>(QStringLiteral("dtcAnzeige"));
    EventLoopGaps gaps;
    std::printf("%-32s %10s %8s %10s %10s %10s %10s %10s %8s %14s %14s\n", "view", "rows", "MB", "wall (ms)", "CPU (ms)",
                "floor (ms)", "first (ms)", "held (ms)", "ratio", "peak RSS (MB)", "rise (MB)");
    for (const Case& c : cases) {
        c.option->click();
        window.chkKonten->setChecked(c.byAccount);
        if (c.list)
            c.list->setCurrentIndex(c.list->findText(c.chosen));
        window.txtVon->setText(ledgerFirstDay().toString(QStringLiteral("dd.MM.yyyy")));
        window.txtBis->setText(ledgerLastDay().toString(QStringLiteral("dd.MM.yyyy")));
        window.cmdAnzeigen->click();
        QApplication::processEvents(); // the first rows painted, as before a user's next click

        std::vector<double> wall, cpu, floor, first, held;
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
            gaps.reset();
            window.mnuAnzeigeExportieren->trigger();
            wall.push_back(double(clock.nsecsElapsed()) / 1e6);
            cpu.push_back(cpuMs() - cpuBefore);
            QApplication::processEvents(); // the gap up to the end of the export
            first.push_back(gaps.first < 0 ? wall.back() : gaps.first);
            held.push_back(gaps.longest);
            peak = std::max(peak, statusKiB("VmHWM"));
            rise = std::max(rise, statusKiB("VmHWM") - before);
            rows = rowsIn(file);
            bytes = QFileInfo(file).size();
            floor.push_back(floorMs(plain, *program.db, control->model()->source()));
        }
        std::printf("%-32s %10lld %8.1f %10.0f %10.0f %10.0f %10.1f %10.1f %8.2f %14.1f %14.1f\n", c.name,
                    static_cast<long long>(rows), double(bytes) / 1e6, median(wall), median(cpu), median(floor),
                    median(first), median(held), median(wall) / median(floor), double(peak) / 1024, double(rise) / 1024);
    }
    sqlite3_close(plain);
    return 0;
}
