// bench_posting: what a user waits for after "Buchen" in a ledger of a million bookings.
//
//   bench_posting [--ledger=FILE] [Google Benchmark flags]
//
// Each iteration is one user command of the booking dialog on a copy of the ledger: the entry checks
// (with the frozen-period test) and the posting routine, in its own transaction written through to
// the disk (synchronous=FULL). 10,000 single bookings and 10,000 transfers (a booking with its
// counter-booking) are posted one after the other; the counters give the median, the 99th percentile
// and the slowest command in milliseconds.

#include "bookings/entrycheck.h"
#include "bookings/posting.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/names.h"
#include "ledgergenerator.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

QString ledgerFile;

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// recorded: as the booking dialog posts (the command recorded for undo); otherwise inside an unnamed
// outer transaction, which records nothing: the difference is what the recording costs.
void postCommands(benchmark::State& state, bool transfer, bool recorded)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("zelvin.mdb"));
    if (!QFile::copy(ledgerFile, copy)) {
        state.SkipWithError("cannot copy the ledger");
        return;
    }
    const auto db = Database::open(copy);
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
    const int account = *idForName(*db, MasterTable::Konto, busyAccount(), now);
    const int counterAccount = *idForName(*db, MasterTable::Konto, QStringLiteral("Bargeld"), now);
    const int category = *idForName(*db, MasterTable::Rubrik, busyCategory(), now);
    const BookingEntry entry{QStringLiteral("16.12.2026"), busyAccount(), busyCategory(), transfer,
                             transfer ? QStringLiteral("Bargeld") : QString(), QStringLiteral("12,34")};

    std::vector<double> milliseconds;
    milliseconds.reserve(size_t(state.max_iterations));
    qint64 cents = 100;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (Eingabefehler(*db, entry))
            throw std::runtime_error("the entry was refused");
        const Posting posting{-cents, account, counterAccount, category, QDate(2026, 12, 16), QStringLiteral("-"), 0, transfer};
        if (recorded) {
            postBooking(*db, posting);
        } else {
            Transaction unrecorded(*db);
            postBooking(*db, posting);
            unrecorded.commit();
        }
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        ++cents;
    }
    state.counters["median_ms"] = percentile(milliseconds, 0.5);
    state.counters["p99_ms"] = percentile(milliseconds, 0.99);
    state.counters["max_ms"] = *std::max_element(milliseconds.begin(), milliseconds.end());
}

} // namespace

BENCHMARK_CAPTURE(postCommands, Booking, false, true)->Iterations(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(postCommands, Transfer, true, true)->Iterations(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(postCommands, BookingUnrecorded, false, false)->Iterations(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(postCommands, TransferUnrecorded, true, false)->Iterations(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    ledgerFile = takeLedgerArgument(argc, argv);
    if (ledgerFile.isEmpty())
        ledgerFile = cachedLedger(1'000'000);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
