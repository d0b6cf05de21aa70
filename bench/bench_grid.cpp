// bench_grid: the main window's grid as a user works it, click by click, on a generated ledger.
//
//   bench_grid [--ledger=FILE] [runs]
//
// Builds the real main window on the ledger (as main() does) and then, on the platform Qt is given
// (offscreen by default; under Xvfb with QT_QPA_PLATFORM=xcb), clicks through the views a user
// tries: the 40-year overview by date, "sortiert nach Konten", one account, "Letzter Datensatz", the
// scroll bar dragged to the middle, and Page Down held (100 presses). Each time runs from the click
// until the grid has painted its rows (and, for a new overview, until the scroll bar spans the whole
// result, which follows the first rows). The program ends with the peak resident memory and the CPU
// time of the process. Run it with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 under a session bus with the
// AT-SPI bus (dbus-run-session) to see the same with a screen reader's bridge on (the commands are in
// bench/README.md).

#include "answeringmessages.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/database.h"
#include "core/formattedquerymodel.h"
#include "core/widgets/datacontrol.h"
#include "common/german.h"
#include "ledgergenerator.h"
#include "processmemory.h"
#include "mainwindow/frmzelvin.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

using Stopwatch = std::chrono::steady_clock;

// Notices the paints of the grid's viewport.
class PaintProbe : public QObject {
public:
    int paints = 0;
    int awaited = -1;                 // the paint whose time is wanted
    Stopwatch::time_point painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && ++paints == awaited)
            painted = Stopwatch::now();
        return false;
    }
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Grid {
    frmZelvin& window;
    PaintProbe& probe;
    double longestBusy = 0;

    FormattedQueryModel& model() const { return *window.dtcAnzeige->model(); }

    // Runs the action, then the event loop until the grid has painted (and, when asked, until the
    // model has counted the whole result); the milliseconds until that paint (or until the count).
    // The longest time the event loop was busy at a stretch goes to longestBusy.
    double time(const std::function<void()>& action, bool untilCounted = false)
    {
        // Whatever the last step left (the count of a result) is done first.
        const QDeadlineTimer settle(60'000);
        while (model().canFetchMore() && !settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        // Nothing is left to paint: the button's own repaint at the press would otherwise paint the
        // grid's old rows too, and that paint would be taken for the new one.
        window.repaint();
        const int paints = probe.paints;
        probe.awaited = paints + 1;
        const auto start = Stopwatch::now();
        action();
        const QDeadlineTimer deadline(60'000);
        while ((probe.paints == paints || (untilCounted && model().canFetchMore())) && !deadline.hasExpired()) {
            const auto before = Stopwatch::now();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            longestBusy = std::max(longestBusy, std::chrono::duration<double, std::milli>(Stopwatch::now() - before).count());
        }
        if (!untilCounted)
            return std::chrono::duration<double, std::milli>(probe.painted - start).count();
        if (deadline.hasExpired())
            std::fprintf(stderr, "no paint within 60 s\n");
        return std::chrono::duration<double, std::milli>(Stopwatch::now() - start).count();
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QString path = takeLedgerArgument(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (path.isEmpty())
        path = cachedLedger(1'000'000);

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    installGerman(app);
    AnsweringMessages messages;
    FixedClock clock{QDateTime(ledgerLastDay(), QTime(12, 0))};
    auto db = Database::open(path);
    Context context{*db, messages, clock, QFileInfo(path).absolutePath(), [](int) {}};
    frmZelvin window(context);
    window.start();
    PaintProbe probe;
    window.DBGrid1->viewport()->installEventFilter(&probe);
    Grid grid{window, probe};
    auto* last = window.dtcAnzeige->findChild<QToolButton*>(QStringLiteral("cmdLetzter"));

    std::printf("platform %s, accessibility %s, %s\n", qPrintable(QGuiApplication::platformName()),
                QAccessible::isActive() ? "active" : "off", qPrintable(path));
    const auto choose = [&](QRadioButton* option, bool byAccount, const QDate& from, const QDate& to) {
        option->click();
        window.chkKonten->setChecked(byAccount);
        window.txtVon->setText(from.toString(QStringLiteral("dd.MM.yyyy")));
        window.txtBis->setText(to.toString(QStringLiteral("dd.MM.yyyy")));
    };
    const auto click = [](QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); };

    struct Case {
        const char* name;
        std::vector<double> firstRows, counted;
    };
    std::vector<Case> cases{{"40 years sortiert nach Konten", {}, {}},
                            {"40 years by date", {}, {}},
                            {"40 years of one account (Girokonto)", {}, {}},
                            {"one year by date", {}, {}}};
    std::vector<double> lastRow, middle, pageDown, arrowDown;
    for (int run = 0; run < runs; ++run) {
        for (Case& c : cases) {
            const std::string name = c.name;
            if (name == "40 years by date")
                choose(window.optAlleUmsaetze, false, ledgerFirstDay(), ledgerLastDay());
            else if (name == "40 years sortiert nach Konten")
                choose(window.optAlleUmsaetze, true, ledgerFirstDay(), ledgerLastDay());
            else if (name == "one year by date")
                choose(window.optAlleUmsaetze, false, QDate(2025, 1, 1), QDate(2025, 12, 31));
            else {
                window.cboKonto->setCurrentText(busyAccount());
                choose(window.optKontoUmsaetze, false, ledgerFirstDay(), ledgerLastDay());
            }
            c.firstRows.push_back(grid.time([&] { click(window.cmdAnzeigen); }));
            c.counted.push_back(grid.time([&] { click(window.cmdAnzeigen); }, true));
        }
        // "Letzter Datensatz" after a fresh 40-year overview by date.
        choose(window.optAlleUmsaetze, false, ledgerFirstDay(), ledgerLastDay());
        grid.time([&] { click(window.cmdAnzeigen); });
        lastRow.push_back(grid.time([&] { click(last); }));
        // The scroll bar dragged to the middle (a fresh place each run).
        QScrollBar* bar = window.DBGrid1->verticalScrollBar();
        middle.push_back(grid.time([&] { bar->setValue(bar->maximum() / 2 - run * 1000); }));
        // Page Down and the down arrow held: the mean time of a press until the next rows are painted.
        window.DBGrid1->setCurrentIndex(window.DBGrid1->indexAt(QPoint(1, 1))); // the row clicked on
        double total = 0;
        for (int press = 0; press < 100; ++press)
            total += grid.time([&] { QTest::keyClick(window.DBGrid1, Qt::Key_PageDown); });
        pageDown.push_back(total / 100);
        total = 0;
        for (int press = 0; press < 100; ++press)
            total += grid.time([&] { QTest::keyClick(window.DBGrid1, Qt::Key_Down); });
        arrowDown.push_back(total / 100);
    }

    std::printf("medians of %d runs, ms from the click until the grid has painted:\n", runs);
    for (const Case& c : cases)
        std::printf("  %-40s first rows %8.1f   scroll bar spans the result %8.1f\n", c.name, median(c.firstRows),
                    median(c.counted));
    std::printf("  %-40s %8.1f\n", "Letzter Datensatz after 40 years", median(lastRow));
    std::printf("  %-40s %8.1f\n", "scroll bar dragged to the middle", median(middle));
    std::printf("  %-40s %8.2f\n", "Page Down held, per press", median(pageDown));
    std::printf("  %-40s %8.2f\n", "down arrow held, per press", median(arrowDown));
    std::printf("longest stretch the event loop was busy while counting or reading: %.1f ms\n", grid.longestBusy);
    std::printf("accessibility at the end: %s\n", QAccessible::isActive() ? "active" : "off");
    std::printf("rows held by the grid %d of %d; peak resident memory %ld KiB; CPU time %.1f s\n",
                grid.model().heldRows(), grid.model().rowCount(), statusKiB("VmHWM"), cpuSeconds());
    window.close();
    return 0;
}
