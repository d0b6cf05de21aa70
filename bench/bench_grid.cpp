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
#include "eventloopgaps.h"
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
#include <QTimer>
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

// Notices the paints of the grid's viewport: the first paint at which the grid shows what the
// action asked for (by default: any paint after it).
class PaintProbe : public QObject {
public:
    int paints = 0;
    bool awaiting = false;
    std::function<bool()> shows; // whether the grid now shows what is awaited
    Stopwatch::time_point painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (awaiting && (!shows || shows())) {
                painted = Stopwatch::now();
                awaiting = false;
            }
        }
        return false;
    }
};

// The application, which also times the delivery of every event: the longest one of an action is
// what held the event loop, named by its event type and receiver.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const auto start = Stopwatch::now();
        const int type = int(event->type());
        const char* receiverClass = receiver->metaObject()->className(); // the receiver may be gone after
        const bool handled = QApplication::notify(receiver, event);
        const double ms = std::chrono::duration<double, std::milli>(Stopwatch::now() - start).count();
        if (ms > longest) {
            longest = ms;
            longestWhat = std::string(receiverClass) + " event " + std::to_string(type);
        }
        --m_depth;
        return handled;
    }
    double longest = 0;
    std::string longestWhat;

private:
    int m_depth = 0;
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Grid {
    Grid(frmZelvin& w, PaintProbe& p) : window(w), probe(p) {}

    frmZelvin& window;
    PaintProbe& probe;
    EventLoopGaps gaps;
    double longestBusy = 0;    // of every action
    double lastLongestBusy = 0; // of the last action: the longest gap of the event loop after the click

    FormattedQueryModel& model() const { return *window.dtcAnzeige->model(); }

    // Whatever the last step left (the count of a result) is done first.
    void settle()
    {
        const QDeadlineTimer settle(120'000);
        while (model().canFetchMore() && !settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    }

    // Runs the event loop for a while (the count goes on meanwhile).
    void wait(int milliseconds)
    {
        const QDeadlineTimer until(milliseconds);
        while (!until.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }

    // Runs the action, then the event loop until the grid has painted (and, when asked, until the
    // model has counted the whole result); the milliseconds until that paint (or until the count).
    // The longest gap of the event loop after the click (the click's own handler left out: that
    // is the time until the rows are painted) goes to lastLongestBusy.
    double time(const std::function<void()>& action, bool untilCounted = false, bool settleFirst = true,
                std::function<bool()> shows = {})
    {
        if (settleFirst)
            settle();
        // Nothing is left to paint: the button's own repaint at the press would otherwise paint the
        // grid's old rows too, and that paint would be taken for the new one.
        window.repaint();
        probe.shows = std::move(shows);
        probe.awaiting = true;
        const auto start = Stopwatch::now();
        action();
        gaps.reset();
        auto* timing = static_cast<TimingApplication*>(qApp);
        timing->longest = 0;
        const QDeadlineTimer deadline(120'000);
        while ((probe.awaiting || (untilCounted && model().canFetchMore())) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!untilCounted)
            wait(20); // what follows the paint (the count's first steps)
        lastLongestBusy = gaps.longest;
        if (lastLongestBusy > 30)
            std::fprintf(stderr, "held %.1f ms; longest event %.1f ms: %s\n", lastLongestBusy, timing->longest,
                         timing->longestWhat.c_str());
        longestBusy = std::max(longestBusy, lastLongestBusy);
        if (deadline.hasExpired())
            std::fprintf(stderr, "no paint within 120 s\n");
        if (!untilCounted)
            return std::chrono::duration<double, std::milli>(probe.painted - start).count();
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
    TimingApplication app(argc, argv);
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

    struct Figure {
        std::vector<double> ms, busy;
        void add(double value, double longest)
        {
            ms.push_back(value);
            busy.push_back(longest);
        }
    };
    struct Case {
        const char* name;
        Figure firstRows, counted;
    };
    std::vector<Case> cases{{"40 years sortiert nach Konten", {}, {}},
                            {"40 years by date", {}, {}},
                            {"40 years of one account (Girokonto)", {}, {}},
                            {"one year by date", {}, {}}};
    Figure lastRow, lastBeforeCount, middle, middleBeforeCount, pageDown, pageDownBeforeCount, arrowDown;
    QScrollBar* bar = window.DBGrid1->verticalScrollBar();
    const auto pressed = [&](Qt::Key key, Figure& figure, bool settleFirst) {
        double total = 0, longest = 0;
        for (int press = 0; press < 100; ++press) {
            total += grid.time([&] { QTest::keyClick(window.DBGrid1, key); }, false, settleFirst && press == 0);
            longest = std::max(longest, grid.lastLongestBusy);
        }
        figure.add(total / 100, longest);
    };
    const auto fortyYearsByDate = [&] {
        choose(window.optAlleUmsaetze, false, ledgerFirstDay(), ledgerLastDay());
        grid.time([&] { click(window.cmdAnzeigen); });
    };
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
            c.firstRows.add(grid.time([&] { click(window.cmdAnzeigen); }), grid.lastLongestBusy);
            c.counted.add(grid.time([&] { click(window.cmdAnzeigen); }, true), grid.lastLongestBusy);
        }
        // "Letzter Datensatz" after a fresh 40-year overview by date: counted, and straight after
        // the first rows (the count has only begun).
        fortyYearsByDate();
        // Painted once the last row is the current one and stands on the screen.
        const auto onLastRow = [&] {
            const QModelIndex current = window.DBGrid1->currentIndex();
            return current.row() == grid.model().rowCount() - 1
                   && window.DBGrid1->viewport()->rect().contains(window.DBGrid1->visualRect(current));
        };
        lastRow.add(grid.time([&] { click(last); }, false, true, onLastRow), grid.lastLongestBusy);
        choose(window.optAlleUmsaetze, false, ledgerFirstDay(), ledgerLastDay());
        grid.time([&] { click(window.cmdAnzeigen); });
        lastBeforeCount.add(grid.time([&] { click(last); }, false, false, onLastRow), grid.lastLongestBusy);
        grid.settle();
        if (window.DBGrid1->currentIndex().row() != grid.model().rowCount() - 1)
            std::fprintf(stderr, "after the count the current row is %d of %d\n", window.DBGrid1->currentIndex().row(),
                         grid.model().rowCount());
        // The scroll bar dragged to the middle (a fresh place each run), of the counted result and
        // of the rows counted a tenth of a second after the first rows.
        middle.add(grid.time([&] { bar->setValue(bar->maximum() / 2 - run * 1000); }), grid.lastLongestBusy);
        fortyYearsByDate();
        // Page Down and the down arrow held: the mean time of a press until the next rows are painted.
        window.DBGrid1->setCurrentIndex(window.DBGrid1->indexAt(QPoint(1, 1))); // the row clicked on
        pressed(Qt::Key_PageDown, pageDown, true);
        pressed(Qt::Key_Down, arrowDown, true);
        choose(window.optAlleUmsaetze, false, ledgerFirstDay(), ledgerLastDay());
        grid.time([&] { click(window.cmdAnzeigen); });
        grid.wait(100);
        int middleRow = 0;
        const auto atMiddle = [&] { return window.DBGrid1->rowAt(0) == middleRow; };
        middleBeforeCount.add(grid.time([&] { bar->setValue(middleRow = bar->maximum() / 2); }, false, false, atMiddle),
                              grid.lastLongestBusy);
        window.DBGrid1->setCurrentIndex(window.DBGrid1->indexAt(QPoint(1, 1)));
        pressed(Qt::Key_PageDown, pageDownBeforeCount, false);
    }

    std::printf("medians of %d runs, ms from the click until the grid has painted, and the longest the event loop was\n"
                "held after it (until the count was done, for the second column):\n", runs);
    for (const Case& c : cases)
        std::printf("  %-40s first rows %8.1f (held %5.1f)   scroll bar spans the result %8.1f (held %5.1f)\n", c.name,
                    median(c.firstRows.ms), median(c.firstRows.busy), median(c.counted.ms), median(c.counted.busy));
    const auto line = [](const char* name, const Figure& figure) {
        std::printf("  %-52s %8.2f (held %5.1f)\n", name, median(figure.ms), median(figure.busy));
    };
    line("Letzter Datensatz after 40 years, counted", lastRow);
    line("Letzter Datensatz straight after the first rows", lastBeforeCount);
    line("scroll bar dragged to the middle, counted", middle);
    line("scroll bar to the middle 0.1 s after the first rows", middleBeforeCount);
    line("Page Down held, per press", pageDown);
    line("Page Down held while counting, per press", pageDownBeforeCount);
    line("down arrow held, per press", arrowDown);
    std::printf("longest the event loop was held after any click: %.1f ms\n", grid.longestBusy);
    std::printf("accessibility at the end: %s\n", QAccessible::isActive() ? "active" : "off");
    std::printf("rows held by the grid %d of %d; peak resident memory %ld KiB; CPU time %.1f s\n",
                grid.model().heldRows(), grid.model().rowCount(), statusKiB("VmHWM"), cpuSeconds());
    window.close();
    return 0;
}
