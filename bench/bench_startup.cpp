// bench_startup: from the start of the program to the main window on the screen, on a generated ledger.
//
//   bench_startup [--ledger=FILE] [Google Benchmark flags]
//
// First the program's own start is timed once, phase by phase, as main() does it: QApplication with
// the German texts, opening the ledger, building frmZelvin, start() (the warning query, the account and
// category lists, show) and the window's first paint. Then the benchmark StartMainWindow repeats
// opening the ledger, building the window, start() and the first paint, on the ledgers of 100000
// and 1000000 bookings (or the one given). Runs offscreen unless QT_QPA_PLATFORM says otherwise. The
// clock stands on the ledgers' last day, so no booking is old enough for the warning.

#include "core/clock.h"
#include "core/context.h"
#include "core/database.h"
#include "common/german.h"
#include "ledgergenerator.h"
#include "mainwindow/frmzelvin.h"
#include "program.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

using Stopwatch = std::chrono::steady_clock;

double millisecondsSince(Stopwatch::time_point start)
{
    return std::chrono::duration<double, std::milli>(Stopwatch::now() - start).count();
}

// Notices the first paint of a window.
class PaintProbe : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
};

// Builds the main window and calls start() with the probe watching; then waits for the first paint.
void startAndWaitForPaint(frmZelvin& window, PaintProbe& probe, const std::function<void()>& started = {})
{
    window.installEventFilter(&probe);
    window.start();
    if (started)
        started();
    const QDeadlineTimer deadline(10'000);
    while (!probe.painted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    window.removeEventFilter(&probe);
    if (!probe.painted)
        throw std::runtime_error("the main window was not painted within 10 s");
}

void BM_StartMainWindow(benchmark::State& state, const QString& path)
{
    try {
        for (auto _ : state) {
            auto program = std::make_unique<Program>(path);
            auto window = std::make_unique<frmZelvin>(program->context);
            PaintProbe probe;
            startAndWaitForPaint(*window, probe);

            state.PauseTiming();
            window.reset(); // closes the ledger
            program.reset();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

} // namespace

int main(int argc, char* argv[])
{
    const QString path = takeLedgerArgument(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    try {
        // The ledgers are generated before any time is taken.
        std::vector<std::pair<std::string, QString>> ledgers;
        if (!path.isEmpty())
            ledgers.emplace_back(QFileInfo(path).fileName().toStdString(), path);
        else
            for (const qint64 bookings : {100'000, 1'000'000})
                ledgers.emplace_back(std::to_string(bookings), cachedLedger(bookings));

        // The first start in this process, as main() does it.
        const Stopwatch::time_point start = Stopwatch::now();
        QApplication app(argc, argv);
        installGerman(app);
        const double applicationReady = millisecondsSince(start);
        {
            const Stopwatch::time_point opening = Stopwatch::now();
            Program program(ledgers.back().second);
            const double opened = millisecondsSince(opening);
            const Stopwatch::time_point building = Stopwatch::now();
            frmZelvin window(program.context);
            const double built = millisecondsSince(building);
            const Stopwatch::time_point starting = Stopwatch::now();
            double started = 0;
            PaintProbe probe;
            startAndWaitForPaint(window, probe, [&] { started = millisecondsSince(starting); });
            const double painted = millisecondsSince(starting) - started;
            std::printf("First start in this process on %s (ms): QApplication and German texts %.1f, "
                        "Database::open %.1f, frmZelvin %.1f, start() %.1f, first paint %.1f; total %.1f\n\n",
                        qPrintable(ledgers.back().second), applicationReady, opened, built, started, painted,
                        millisecondsSince(start));
            std::fflush(stdout);
        }
        QCoreApplication::processEvents();

        for (const auto& [name, ledger] : ledgers) {
            benchmark::RegisterBenchmark(("StartMainWindow/" + name).c_str(), BM_StartMainWindow, ledger)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
