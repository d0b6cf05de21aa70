// bench_overview: the main window's overview, its two totals and the start-up warning query on a
// generated ledger of a million bookings.
//
//   bench_overview [--ledger=FILE] [--plans] [Google Benchmark flags]
//
// Every operation is measured twice: ".../zelvin" runs the program's own code (Database, the query
// builders, FormattedQueryModel as the grid uses it); ".../floor" runs the same SQL with the same values
// straight through SQLite's C API (prepare, bind, step, finalize), which no program can beat. For the
// first screenful ".../same_rows" also lets SQLite alone step through as many rows as the model
// fetched. The run ends with a table of each pair and its ratio. Before the benchmarks the EXPLAIN
// QUERY PLAN of every query is printed; --plans prints only that. Without --ledger the ledger of
// 1000000 bookings in the build's bench-data folder is used (generated on first use).

#include "core/database.h"
#include "core/dates.h"
#include "core/formattedquerymodel.h"
#include "core/germancollation.h"
#include "core/keyedquery.h"
#include "floorstep.h"
#include "gridwalks.h"
#include "ledgergenerator.h"
#include "mainwindow/overview.h"
#include "mainwindow/uncheckedwarning.h"
#include "overviewcases.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

// The ledger as the program opens it, and a second, plain SQLite connection to the same file with the
// German collation registered, as the program registers it.
struct Ledger {
    explicit Ledger(const QString& path) : db(Database::open(path))
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &plain, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
            || registerGermanCollation(plain) != SQLITE_OK) {
            sqlite3_close(plain);
            throw std::runtime_error("cannot open " + path.toStdString() + " with SQLite");
        }
    }
    ~Ledger() { sqlite3_close(plain); }
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

    std::unique_ptr<Database> db;
    sqlite3* plain = nullptr;
};
const Ledger* ledger = nullptr; // open while main() runs the benchmarks

// A record source as plain SQLite takes it, its whole result as one query (plainQuery): UTF-8 text,
// every value bound as text (as the program binds its dates and names).
struct PlainStatement {
    explicit PlainStatement(const RecordSource& source)
    {
        const RecordSource plain = plainQuery(*ledger->db, source);
        sql = plain.sql.toStdString();
        for (const QVariant& value : plain.values)
            values.push_back(value.toString().toStdString());
    }
    std::string sql;
    std::vector<std::string> values;
};

sqlite3_stmt* prepare(const std::string& sql, const std::vector<std::string>& values)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(ledger->plain, sql.c_str(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(ledger->plain));
    for (size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(statement, int(i) + 1, values[i].data(), int(values[i].size()), SQLITE_STATIC);
    return statement;
}

// The floor: prepare, bind, step through at most maxRows rows reading every column, finalize.
int stepThrough(const PlainStatement& plain, int maxRows)
{
    return stepAndFinalize(prepare(plain.sql, plain.values), maxRows);
}

// The better plan for "all by account", straight through SQLite: the accounts in German name order,
// then each account's bookings of the period in date order through its index, until maxRows rows
// (from the end when backwards).
int walkAccounts(const Period& period, int maxRows, bool backwards)
{
    const std::string direction = backwards ? " DESC" : "";
    sqlite3_stmt* accounts = prepare("SELECT ID FROM Konto ORDER BY Bezeichnung COLLATE DEUTSCH" + direction
                                         + ", ID" + direction,
                                     {});
    const std::string bookings =
        "SELECT Buchung.Datum, Konto.Bezeichnung, Rubrik.Bezeichnung, Buchung.Betrag, Buchung.Bemerkung, Buchung.ID"
        " FROM Buchung INNER JOIN Konto ON Buchung.KontoID = Konto.ID INNER JOIN Rubrik ON Buchung.RubrikID = Rubrik.ID"
        " WHERE Buchung.Datum >= ? AND Buchung.Datum <= ? AND Buchung.KontoID = ?"
        " ORDER BY Buchung.Datum" + direction + ", Buchung.ID" + direction + " LIMIT ?";
    int rows = 0;
    while (rows < maxRows && sqlite3_step(accounts) == SQLITE_ROW) {
        sqlite3_stmt* statement = prepare(bookings, {isoDate(period.from).toStdString(), isoDate(period.to).toStdString()});
        sqlite3_bind_int64(statement, 3, sqlite3_column_int64(accounts, 0));
        sqlite3_bind_int(statement, 4, maxRows - rows);
        rows += stepStatement(statement, maxRows - rows);
        sqlite3_finalize(statement);
    }
    sqlite3_finalize(accounts);
    return rows;
}

// The count of the bookings the view lists, over the index alone, straight through SQLite.
void countOverIndex(const View& view, const Period& period)
{
    std::vector<std::string> values{isoDate(period.from).toStdString(), isoDate(period.to).toStdString()};
    std::string sql = "SELECT count(*) FROM Buchung WHERE Buchung.Datum >= ? AND Buchung.Datum <= ?";
    if (view.mode == OverviewMode::Account) {
        sql += " AND Buchung.KontoID IN (SELECT ID FROM Konto WHERE Bezeichnung = ?)";
        values.push_back(view.chosen.toStdString());
    } else if (view.mode == OverviewMode::Category) {
        sql += " AND Buchung.RubrikID IN (SELECT ID FROM Rubrik WHERE Bezeichnung = ?)";
        values.push_back(view.chosen.toStdString());
    }
    sqlite3_stmt* statement = prepare(sql, values);
    sqlite3_step(statement);
    benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
}

// The floor of a screenful at either end: the view's own query read forwards, or its order reversed
// and read from the end; by account the walk over the accounts.
int floorScreenful(const View& view, const Period& period, bool last)
{
    if (view.order == OverviewOrder::ByAccountThenDate && view.mode == OverviewMode::AllBookings)
        return walkAccounts(period, screenful, last);
    PlainStatement plain(view.source(period));
    if (last) {
        const std::string by = " ORDER BY ";
        plain.sql = plain.sql.substr(0, plain.sql.rfind(by)) + " ORDER BY Buchung.Datum DESC, Buchung.ID DESC";
    }
    return stepThrough(plain, screenful);
}

// Runs one benchmark body; a failure ends the benchmark with the engine's message.
template <typename Body>
void guarded(benchmark::State& state, Body body)
{
    try {
        body();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// A pair: the program's code and the floor for the same query.
template <typename Zelvin, typename Floor>
void registerPair(const std::string& name, Zelvin zelvin, Floor floor)
{
    benchmark::RegisterBenchmark((name + "/zelvin").c_str(), zelvin)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + "/floor").c_str(), floor)->Unit(benchmark::kMicrosecond);
}

void registerOverview(const View& view, const Period& period)
{
    const RecordSource source = view.source(period);
    const std::string name = std::string("Overview/") + view.name + "/" + period.name;

    // The first screenful, as soon as the grid shows it (the count of the whole result follows).
    registerPair(
        name + "/FirstScreen",
        [source](benchmark::State& state) {
            guarded(state, [&] {
                FormattedQueryModel model(overviewColumns());
                int held = 0;
                for (auto _ : state)
                    held = showFirstScreenful(model, *ledger->db, source);
                state.counters["rows_held"] = held;
            });
        },
        [view, period](benchmark::State& state) {
            guarded(state, [&] {
                int rows = 0;
                for (auto _ : state)
                    rows = floorScreenful(view, period, false);
                state.counters["rows_fetched"] = rows;
            });
        });
    // The first screenful and the count, so that the scroll bar spans the whole result.
    registerPair(
        name + "/Counted",
        [source](benchmark::State& state) {
            guarded(state, [&] {
                FormattedQueryModel model(overviewColumns());
                for (auto _ : state) {
                    showFirstScreenful(model, *ledger->db, source);
                    model.countAll();
                }
                state.counters["rows"] = model.rowCount();
            });
        },
        [view, period](benchmark::State& state) {
            guarded(state, [&] {
                for (auto _ : state) {
                    floorScreenful(view, period, false);
                    countOverIndex(view, period);
                }
            });
        });
    // "Letzter Datensatz" straight after the query: the last rows read from the end before the count
    // (the floor: counted, then the last screenful).
    registerPair(
        name + "/Last",
        [source](benchmark::State& state) {
            guarded(state, [&] {
                FormattedQueryModel model(overviewColumns());
                for (auto _ : state)
                    showLastScreenful(model, *ledger->db, source);
                state.counters["rows_held"] = model.heldRows();
            });
        },
        [view, period](benchmark::State& state) {
            guarded(state, [&] {
                for (auto _ : state) {
                    countOverIndex(view, period);
                    floorScreenful(view, period, true);
                }
            });
        });
    // The scroll bar dragged to the middle of a counted result, and Page Down held (no floor: SQLite
    // alone has no way to the n-th row but stepping over the rows before it).
    registerGridWalks(name, overviewColumns(), [] () -> const Database& { return *ledger->db; }, source, false);
}

using TotalFunction = Cents (*)(const Database&, const QDate&, const QDate&, const QString&);
using TotalSourceFunction = RecordSource (*)(const QDate&, const QDate&, const QString&);

// The floor of a total: the sum over the view's rows as one query (the program sums it stretch by
// stretch of the dates).
RecordSource totalQuery(OverviewMode mode, const QDate& from, const QDate& to, const QString& name)
{
    return aggregateQuery(*ledger->db, *overviewSource(from, to, mode, name).keyed, QStringLiteral("sum(Buchung.Betrag)"));
}
RecordSource accountTotalSource(const QDate& from, const QDate& to, const QString& name)
{
    return totalQuery(OverviewMode::Account, from, to, name);
}
RecordSource categoryTotalSource(const QDate& from, const QDate& to, const QString& name)
{
    return totalQuery(OverviewMode::Category, from, to, name);
}

void registerTotal(const char* name, TotalFunction total, TotalSourceFunction totalSource, const QString& chosen,
                   const Period& period)
{
    registerPair(
        std::string("Total/") + name + "/" + period.name,
        [=](benchmark::State& state) {
            guarded(state, [&] {
                for (auto _ : state)
                    benchmark::DoNotOptimize(total(*ledger->db, period.from, period.to, chosen));
            });
        },
        [plain = PlainStatement(totalSource(period.from, period.to, chosen))](benchmark::State& state) {
            guarded(state, [&] {
                for (auto _ : state)
                    stepThrough(plain, 1);
            });
        });
}

// The start-up warning: on the ledger's last day no unchecked booking is old, so the query must show
// that none exists; three months later the first one it meets is old.
void registerWarning(const char* name, const QDate& today)
{
    const QDate limit = oldBookingsLimit(today);
    registerPair(
        std::string("UncheckedWarning/") + name,
        [limit](benchmark::State& state) {
            guarded(state, [&] {
                for (auto _ : state)
                    benchmark::DoNotOptimize(hasUncheckedBookingsBefore(*ledger->db, limit));
            });
        },
        [plain = PlainStatement(uncheckedBookingsSource(limit))](benchmark::State& state) {
            guarded(state, [&] {
                for (auto _ : state)
                    stepThrough(plain, 1);
            });
        });
}

void registerAll()
{
    registerWarning("NoneOld", ledgerLastDay());
    registerWarning("SomeOld", ledgerLastDay().addMonths(3));
    for (const Period& period : periods()) {
        for (const View& view : views())
            registerOverview(view, period);
    }
    for (const Period& period : periods()) {
        registerTotal("Account", accountTotal, accountTotalSource, busyAccount(), period);
        registerTotal("Category", categoryTotal, categoryTotalSource, busyCategory(), period);
    }
}

void printPlan(const char* title, const RecordSource& source)
{
    const PlainStatement plain(source);
    std::printf("%s\n  %s\n", title, plain.sql.c_str());
    sqlite3_stmt* statement = prepare("EXPLAIN QUERY PLAN " + plain.sql, plain.values);
    std::map<int, int> depth; // of each plan node, by its id
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const int id = sqlite3_column_int(statement, 0);
        const int parent = sqlite3_column_int(statement, 1);
        depth[id] = parent == 0 ? 0 : depth[parent] + 1;
        std::printf("    %*s%s\n", 2 * depth[id], "", reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
    }
    sqlite3_finalize(statement);
}

void printPlans(const QString& path)
{
    sqlite3_stmt* statistics = prepare("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'", {});
    sqlite3_step(statistics);
    const bool analyzed = sqlite3_column_int(statistics, 0) > 0;
    sqlite3_finalize(statistics);
    std::printf("Query plans on %s (%s)\n\n", qPrintable(path),
                analyzed ? "with statistics from ANALYZE" : "without statistics, as delivered");

    const Period month = periods().front();
    for (const View& view : views())
        printPlan((std::string("Overview ") + view.name).c_str(), view.source(month));
    printPlan("accountTotal", accountTotalSource(month.from, month.to, busyAccount()));
    printPlan("categoryTotal", categoryTotalSource(month.from, month.to, busyCategory()));
    printPlan("Start-up warning", uncheckedBookingsSource(oldBookingsLimit(ledgerLastDay())));
    std::printf("\n");
    std::fflush(stdout);
}

// The usual console output, and at the end one line per pair: the program's time, the floor's and
// their ratio (medians when the benchmarks were repeated).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median))
                continue;
            const std::string name = run.run_name.str();
            const size_t slash = name.rfind('/');
            const std::string pair = name.substr(0, slash);
            const std::string side = name.substr(slash + 1);
            if (!m_times.contains(pair))
                m_order.push_back(pair);
            Time& time = m_times[pair][side];
            if (median || !time.median)
                time = {run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6, median};
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::FILE* out = stdout;
        std::fprintf(out, "\n%-42s %12s %12s %7s   %s\n", "real time (median if repeated)", "zelvin us", "floor us",
                     "ratio", "(SQLite alone on the rows the model fetched: us, ratio)");
        for (const std::string& pair : m_order) {
            auto& sides = m_times[pair];
            if (!sides.contains("zelvin") || !sides.contains("floor"))
                continue;
            const double zelvin = sides["zelvin"].micros;
            const double floor = sides["floor"].micros;
            std::fprintf(out, "%-42s %12.1f %12.1f %7.2f%s", pair.c_str(), zelvin, floor, zelvin / floor,
                         zelvin > 1.5 * floor ? " > 1.5" : "      ");
            if (sides.contains("same_rows"))
                std::fprintf(out, "   (%.1f, %.2f)", sides["same_rows"].micros, zelvin / sides["same_rows"].micros);
            std::fprintf(out, "\n");
        }
        std::fflush(out);
    }

private:
    struct Time {
        double micros = 0;
        bool median = false;
    };
    std::vector<std::string> m_order;
    std::map<std::string, std::map<std::string, Time>> m_times;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv); // Qt SQL loads its SQLite driver as a plug-in

    QString path = takeLedgerArgument(argc, argv);
    const auto plans = std::find_if(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--plans") == 0; });
    const bool plansOnly = plans != argv + argc;
    if (plansOnly)
        std::copy(plans + 1, argv + argc--, plans);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    try {
        if (path.isEmpty())
            path = cachedLedger(1'000'000);
        const Ledger opened(path);
        ledger = &opened;
        printPlans(path);
        if (plansOnly)
            return 0;
        registerAll();
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
