// bench_closing: freezing the balances and the monthly surplus on a ledger of a million bookings.
//
//   bench_closing [--ledger=FILE] [Google Benchmark flags]
//
// Freeze20Years/zelvin freezes the first twenty years of the ledger (01.01.1987-31.12.2006, about half
// of its bookings) with the program's own rule on a fresh copy of the ledger each time, as the
// dialog runs it: one transaction, for every live account one sum, its bookings deleted in steps of a
// few thousand (so that the progress can be told and a cancel heard) and one INSERT, written through
// to the disk (synchronous=FULL). Freeze20Years/floor runs the same work straight through SQLite's C
// API in one transaction on another fresh copy, with the same settings but one DELETE per account (and
// once more with SQLite's default page cache). Surplus runs the
// surplus of one month of the busiest account, and FreezeDate the frozen-period test's query. Before
// the benchmarks the query plans of all of them are printed.

#include "bookings/frozenperiod.h"
#include "closing/freezing.h"
#include "core/commandhistory.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/germancollation.h"
#include "core/names.h"
#include "ledgergenerator.h"
#include "surplus/surplus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

QString ledgerFile;
const QDate freezeDate(2006, 12, 31);
const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));

// A fresh copy of the ledger for one freezing, removed afterwards.
class LedgerCopy {
public:
    LedgerCopy() : m_path(m_dir.filePath(QStringLiteral("zelvin.mdb")))
    {
        if (!QFile::copy(ledgerFile, m_path))
            throw std::runtime_error("cannot copy the ledger");
    }
    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql)
{
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

// The floor: the live accounts' ids, then in one transaction per account its sum, one DELETE and one
// INSERT, with prepared statements and the program's settings.
qint64 freezeDirectly(const QString& path, bool largeCache)
{
    sqlite3* db = nullptr;
    check(db, sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr));
    registerGermanCollation(db);
    exec(db, "PRAGMA journal_mode=DELETE");
    exec(db, "PRAGMA synchronous=FULL");
    if (largeCache)
        exec(db, "PRAGMA cache_size=-262144");
    const std::string upTo = isoDate(freezeDate).toStdString();
    const std::string moment = isoMoment(now).toStdString();
    const auto prepare = [db](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        check(db, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr));
        return statement;
    };
    const std::string liveAccounts = QStringLiteral("SELECT ID FROM Konto WHERE %1 ORDER BY Bezeichnung COLLATE DEUTSCH DESC, ID DESC")
                                         .arg(liveEntry(now).condition)
                                         .toStdString();
    sqlite3_stmt* accounts = prepare(liveAccounts.c_str());
    sqlite3_stmt* sum = prepare("SELECT count(*), sum(Betrag) FROM Buchung WHERE KontoID = ? AND Datum <= ?");
    sqlite3_stmt* remove = prepare("DELETE FROM Buchung WHERE KontoID = ? AND Datum <= ?");
    sqlite3_stmt* insert = prepare("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, "
                                   "GegenbuchungID, gecheckt) VALUES (?, 15, ?, ?, 'automatisch gebildeter Saldo', NULL, NULL, 'ja')");
    exec(db, "BEGIN");
    sqlite3_bind_text(accounts, 1, moment.data(), int(moment.size()), SQLITE_STATIC);
    std::vector<qint64> ids;
    while (sqlite3_step(accounts) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(accounts, 0));
    qint64 replaced = 0;
    for (const qint64 id : ids) {
        sqlite3_bind_int64(sum, 1, id);
        sqlite3_bind_text(sum, 2, upTo.data(), int(upTo.size()), SQLITE_STATIC);
        check(db, sqlite3_step(sum));
        const qint64 count = sqlite3_column_int64(sum, 0);
        const qint64 total = sqlite3_column_int64(sum, 1);
        sqlite3_reset(sum);
        if (count == 0)
            continue;
        sqlite3_bind_int64(remove, 1, id);
        sqlite3_bind_text(remove, 2, upTo.data(), int(upTo.size()), SQLITE_STATIC);
        check(db, sqlite3_step(remove));
        sqlite3_reset(remove);
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_int64(insert, 2, total);
        sqlite3_bind_text(insert, 3, upTo.data(), int(upTo.size()), SQLITE_STATIC);
        check(db, sqlite3_step(insert));
        sqlite3_reset(insert);
        replaced += count;
    }
    exec(db, "COMMIT");
    for (sqlite3_stmt* statement : {accounts, sum, remove, insert})
        sqlite3_finalize(statement);
    sqlite3_close(db);
    return replaced;
}

template <typename Freeze>
void freezeOnCopies(benchmark::State& state, Freeze freeze)
{
    try {
        qint64 replaced = 0;
        for (auto _ : state) {
            state.PauseTiming();
            auto copy = std::make_unique<LedgerCopy>();
            state.ResumeTiming();
            replaced = freeze(copy->path());
            state.PauseTiming();
            copy.reset();
            state.ResumeTiming();
        }
        state.counters["replaced"] = double(replaced);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void Freeze20Years_zelvin(benchmark::State& state)
{
    // Also how long until the progress is first told, the longest time between two of its reports
    // (the window is held that long at most) and the time after the last one (the commit).
    double first = 0, longest = 0, commit = 0;
    freezeOnCopies(state, [&](const QString& path) {
        const auto db = Database::open(path);
        QElapsedTimer clock;
        clock.start();
        qint64 last = -1;
        const FreezeOutcome outcome = freezeBalances(*db, freezeDate, now, [&](qint64, qint64) {
            const qint64 at = clock.nsecsElapsed();
            if (last < 0)
                first = std::max(first, at / 1e6);
            else
                longest = std::max(longest, (at - last) / 1e6);
            last = at;
            return true;
        });
        commit = std::max(commit, (clock.nsecsElapsed() - last) / 1e6);
        if (outcome.refusal)
            throw std::runtime_error("the freezing was refused");
        return outcome.result.replaced;
    });
    state.counters["first_progress_ms"] = first;
    state.counters["longest_step_ms"] = longest;
    state.counters["commit_ms"] = commit;
}

// The floor with the page cache the program gives a freezing (256 MiB), and with SQLite's default.
void Freeze20Years_floor(benchmark::State& state)
{
    freezeOnCopies(state, [](const QString& path) { return freezeDirectly(path, true); });
}

void Freeze20Years_floor_defaultCache(benchmark::State& state)
{
    freezeOnCopies(state, [](const QString& path) { return freezeDirectly(path, false); });
}

// "Bearbeiten" › "Rückgängig: Saldenermittlung bis 31.12.2006" after the freezing of twenty years: the
// 500,000 bookings moved back from the archive, the balance bookings removed, in one transaction.
void UndoFreeze20Years(benchmark::State& state)
{
    try {
        for (auto _ : state) {
            state.PauseTiming();
            auto copy = std::make_unique<LedgerCopy>();
            auto db = Database::open(copy->path());
            if (freezeBalances(*db, freezeDate, now).refusal)
                throw std::runtime_error("the freezing was refused");
            state.ResumeTiming();
            if (const std::optional<QString> refusal = undoCommand(*db))
                throw std::runtime_error(refusal->toStdString());
            state.PauseTiming();
            state.counters["restored"] = double(db->value(QStringLiteral("SELECT count(*) FROM Buchung WHERE Datum <= ?"), {isoDate(freezeDate)}).toLongLong());
            db.reset();
            copy.reset();
            state.ResumeTiming();
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void Surplus(benchmark::State& state)
{
    const auto db = Database::open(ledgerFile);
    const int account = *idForName(*db, MasterTable::Konto, busyAccount(), now);
    for (auto _ : state)
        benchmark::DoNotOptimize(monthlySurplus(*db, account, 2026, 11));
}

void FreezeDate(benchmark::State& state)
{
    const auto db = Database::open(ledgerFile);
    for (auto _ : state)
        benchmark::DoNotOptimize(latestFreezeDate(*db));
}

void printPlans()
{
    const auto db = Database::open(ledgerFile);
    const auto print = [&db](const char* title, const QString& sql, const QVariantList& values) {
        std::printf("%s\n", title);
        QSqlQuery plan = db->run(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values);
        while (plan.next())
            std::printf("  %s\n", qPrintable(plan.value(3).toString()));
    };
    const QStringList statements = freezingStatements();
    const QString upTo = isoDate(freezeDate);
    print("freezing: unchecked bookings", statements[0], {upTo});
    print("freezing: the first day of an account", statements[1], {1, upTo});
    print("freezing: sum of a year of an account", statements[2], {1, QStringLiteral("1995-12-31"), QStringLiteral("1996-12-31")});
    print("freezing: the end of a step", statements[3], {1, upTo, 4999});
    print("freezing: delete of an account up to a day (moved into the archive)", statements[4],
          QVariantList{1, upTo, 0}.mid(0, statements[4].count(u'?')));
    const RecordSource freezeDateQuery = freezeDateSource();
    print("frozen-period test", freezeDateQuery.sql, freezeDateQuery.values);
    print("surplus",
          QStringLiteral("SELECT coalesce(sum(CASE WHEN Betrag > 0 THEN Betrag END), 0), coalesce(sum(CASE WHEN Betrag < 0 "
                         "THEN Betrag END), 0) FROM Buchung WHERE KontoID = ? AND Datum >= ? AND Datum <= ?"),
          {1, QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30")});
}

} // namespace

BENCHMARK(Freeze20Years_zelvin)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Freeze20Years_floor)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Freeze20Years_floor_defaultCache)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UndoFreeze20Years)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Surplus)->Unit(benchmark::kMicrosecond);
BENCHMARK(FreezeDate)->Unit(benchmark::kMicrosecond);

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    ledgerFile = takeLedgerArgument(argc, argv);
    if (ledgerFile.isEmpty())
        ledgerFile = cachedLedger(1'000'000);
    printPlans();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
