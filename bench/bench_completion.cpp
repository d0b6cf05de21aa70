// bench_completion: what the booking dialog's remark field costs per key in a ledger of a million
// bookings (or the one given).
//
//   bench_completion [--ledger=FILE] [Google Benchmark flags]
//
// Each iteration is one key: ".../query" runs the query of the remarks offered for what is typed so
// far (usedRemarks, the bounded walk of the newest bookings); ".../dialog" types the key into the
// remark field of an offscreen frmBuchungen, with the query, the list of offers and its popup, until
// the key has been handled. "LastBooking" is the look-up after an offer is chosen. The counters give
// the median, the 99th percentile and the slowest key in milliseconds.

#include "answeringmessages.h"
#include "bookings/frmbuchungen.h"
#include "bookings/remarkcompletion.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/database.h"
#include "core/widgets/datacontrol.h"
#include "ledgergenerator.h"
#include "mainwindow/overview.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

QString ledgerFile;
std::unique_ptr<Database> db;

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

void report(benchmark::State& state, const std::vector<double>& milliseconds)
{
    state.counters["median_ms"] = percentile(milliseconds, 0.5);
    state.counters["p99_ms"] = percentile(milliseconds, 0.99);
    state.counters["max_ms"] = *std::max_element(milliseconds.begin(), milliseconds.end());
}

// typed: the field's text after the key; a frequent remark, a remark with a number (many distinct
// texts), an umlaut, and a start no remark has (the whole walk is read).
void query(benchmark::State& state, const char* typed)
{
    const QString text = QString::fromUtf8(typed);
    std::vector<double> milliseconds;
    int offered = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        offered = int(usedRemarks(*db, text).size());
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["offered"] = offered;
    report(state, milliseconds);
}

void lastBooking(benchmark::State& state, const char* remark)
{
    const QString text = QString::fromUtf8(remark);
    const QDateTime now(QDate(2026, 12, 31), QTime(12, 0));
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!lastBookingWithRemark(*db, text, now))
            state.SkipWithError("no booking with the remark");
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    report(state, milliseconds);
}

// Types the remark key by key into the dialog, then clears the field; every key is timed.
void dialog(benchmark::State& state, const char* typed)
{
    AnsweringMessages messages;
    FixedClock clock{QDateTime(QDate(2026, 12, 31), QTime(12, 0))};
    Context context{*db, messages, clock, QString(), [](int) {}};
    DataControl overview(context, QStringLiteral("Anzeige"), overviewColumns());
    frmBuchungen form(context, overview);
    form.show();
    form.txtBemerkung->setFocus();
    const QString text = QString::fromUtf8(typed);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        form.txtBemerkung->clear();
        for (const QChar c : text) {
            const auto start = std::chrono::steady_clock::now();
            QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : form.txtBemerkung;
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
            milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    report(state, milliseconds);
}

} // namespace

BENCHMARK_CAPTURE(query, FrequentB, "B")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(query, FrequentBroe, "Brö")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(query, NumberedRe, "Re")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(query, UmlautOe, "öl")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(query, NoneQx, "Qx")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lastBooking, Broetchen, "Brötchen")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lastBooking, Tierarzt, "Tierarzt")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dialog, Broetchen, "Brötchen")->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dialog, Rechnung, "Rechnung 1")->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ledgerFile = takeLedgerArgument(argc, argv);
    if (ledgerFile.isEmpty())
        ledgerFile = cachedLedger(1'000'000);
    db = Database::open(ledgerFile);
    QSqlQuery plan = db->run(QStringLiteral("EXPLAIN QUERY PLAN SELECT ID FROM Buchung INDEXED BY BuchungDatum "
                                            "ORDER BY Datum DESC, ID DESC LIMIT 20000"));
    while (plan.next())
        std::printf("plan: %s\n", qPrintable(plan.value(3).toString()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    db.reset();
    return 0;
}
