// zelvin_two_ledgers: a second ledger books on the same file while the first counts a long overview.
//
//   zelvin_two_ledgers [--ledger=FILE] [seconds]
//
// Works on a copy of the ledger (by default the generated one of 10,000,000 bookings). The first ledger
// is the real main window (offscreen), which shows the 40-year overview by date, then sorted by
// account, then Girokonto with its balance, and counts each in steps between its events. Meanwhile a
// second ledger, a connection of its own in another thread as another program on the same file would
// have it, books one booking every 20 ms, each in its own transaction (BEGIN IMMEDIATE ... COMMIT),
// with the program's busy timeout of a few seconds. Printed: how many bookings went through while the
// first counted, how long the slowest waited, and the longest the first held its event loop.

#include "answeringmessages.h"
#include "eventloopgaps.h"
#include "common/german.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/database.h"
#include "core/formattedquerymodel.h"
#include "core/widgets/datacontrol.h"
#include "ledgergenerator.h"
#include "mainwindow/frmzelvin.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

using Stopwatch = std::chrono::steady_clock;

double msSince(Stopwatch::time_point start)
{
    return std::chrono::duration<double, std::milli>(Stopwatch::now() - start).count();
}

// The second ledger: books every 20 ms until told to stop; the time each booking took.
class SecondLedger {
public:
    explicit SecondLedger(const QString& path) : m_path(QFile::encodeName(path)) {}

    void start()
    {
        m_thread = std::thread([this] { run(); });
    }
    void stop()
    {
        m_stop = true;
        m_thread.join();
    }
    std::vector<double> waits() const
    {
        std::lock_guard lock(m_mutex);
        return m_waits;
    }
    int failures() const { return m_failures; }

private:
    void run()
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(m_path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "second ledger: %s\n", sqlite3_errmsg(db));
            ++m_failures;
            return;
        }
        sqlite3_busy_timeout(db, 5000);
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        while (!m_stop) {
            const auto start = Stopwatch::now();
            const bool ok = sqlite3_exec(db,
                                         "BEGIN IMMEDIATE; INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung) "
                                         "VALUES (1, 1, -100, '2026-12-31', 'zweites Buch'); COMMIT;",
                                         nullptr, nullptr, nullptr)
                == SQLITE_OK;
            if (!ok) {
                std::fprintf(stderr, "second ledger: %s\n", sqlite3_errmsg(db));
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                ++m_failures;
            }
            {
                std::lock_guard lock(m_mutex);
                m_waits.push_back(msSince(start));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        sqlite3_close(db);
    }

    QByteArray m_path;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_failures{0};
    mutable std::mutex m_mutex;
    std::vector<double> m_waits;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char* argv[])
{
    QString ledger = takeLedgerArgument(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (ledger.isEmpty())
        ledger = cachedLedger(10'000'000);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QApplication app(argc, argv);
    installGerman(app);
    QTemporaryDir dir(QFileInfo(ledger).absolutePath() + QStringLiteral("/two-ledgers-XXXXXX"));
    const QString copy = dir.filePath(QStringLiteral("zelvin.mdb"));
    if (!QFile::copy(ledger, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(ledger));
        return 1;
    }

    AnsweringMessages messages;
    FixedClock clock{QDateTime(ledgerLastDay(), QTime(12, 0))};
    auto db = Database::open(copy);
    Context context{*db, messages, clock, dir.path(), [](int) {}};
    frmZelvin window(context);
    window.start();

    // The longest the first ledger holds its event loop after each click.
    EventLoopGaps gaps;

    std::printf("%s: %d s for each view, a booking of the second ledger every 20 ms\n", qPrintable(ledger), seconds);
    SecondLedger second(copy);
    second.start();
    struct View {
        const char* name;
        std::function<void()> choose;
        bool withBalance = false;
    };
    const auto period = [&] {
        window.txtVon->setText(QStringLiteral("01.01.1987"));
        window.txtBis->setText(QStringLiteral("31.12.2026"));
    };
    const std::vector<View> views{
        {"40 years by date", [&] { window.optAlleUmsaetze->click(); window.chkKonten->setChecked(false); period(); }},
        {"40 years sortiert nach Konten", [&] { window.optAlleUmsaetze->click(); window.chkKonten->setChecked(true); period(); }},
        {"40 years of Girokonto with its balance", [&] {
             window.cboKonto->setCurrentText(busyAccount());
             window.optKontoUmsaetze->click();
             period();
         },
         true},
    };
    for (const View& view : views) {
        view.choose();
        const size_t before = second.waits().size();
        const auto start = Stopwatch::now();
        window.cmdAnzeigen->click();
        gaps.reset();
        double counted = -1;
        const QDeadlineTimer until(seconds * 1000);
        while (!until.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (counted < 0 && window.dtcAnzeige->model()->isCountComplete()
                && (!view.withBalance || !window.lblSaldo->text().isEmpty()))
                counted = msSince(start);
        }
        const std::vector<double> all = second.waits();
        const std::vector<double> waits(all.begin() + qsizetype(before), all.end());
        std::printf("  %-40s counted in %6.0f ms; %3zu bookings of the second ledger, median %.1f ms, slowest %.1f ms; "
                    "event loop held at most %.1f ms\n",
                    view.name, counted, waits.size(), percentile(waits, 0.5), percentile(waits, 1.0), gaps.longest);
    }
    second.stop();
    std::printf("second ledger: %zu bookings, %d failed\n", second.waits().size(), second.failures());
    window.close();
    return second.failures() == 0 ? 0 : 1;
}
