// bench_search: the booking search and its result dialog on a generated ledger of a million bookings.
//
//   bench_search [--ledger=FILE] [--plans] [Google Benchmark flags]
//
// Searches: what the user waits for between "Suchen" and the first rows of the result. Each search is
// measured three ways: ".../floor" runs the result query with the same values straight through
// SQLite's C API on a second connection (prepare, bind, step through a screenful reading every column,
// finalize); ".../zelvin" builds the query from the criteria and runs it through FormattedQueryModel as
// the grid does, reading the first screenful's display texts; ".../dialog" builds and loads the whole
// frmSuchergebnis (offscreen), until its edit fields show the first row. Then the grid's ways through
// the result (gridwalks.h): counted, "Letzter Datensatz", the scroll bar dragged, Page Down.
//
// Commands: a save ("Änderung speichern": the checks, the booking and its counter-booking, the query
// run again) and a deletion ("Buchung löschen": the partner standing order's booking, the
// counter-booking, the booking, the query run again), one user command at a time on a copy of the
// ledger, written through to the disk. The counters give the median, the 99th percentile and the
// slowest command in milliseconds.
//
// Before the benchmarks the EXPLAIN QUERY PLAN of every search is printed; --plans prints only that.

#include "answeringmessages.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/database.h"
#include "core/formattedquerymodel.h"
#include "core/germancollation.h"
#include "common/german.h"
#include "core/keyedquery.h"
#include "floorstep.h"
#include "gridwalks.h"
#include "ledgergenerator.h"
#include "search/bookingcorrection.h"
#include "search/frmsuchergebnis.h"
#include "search/searchcriteria.h"
#include "search/searchresult.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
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

QString ledgerFile;

struct SearchCase {
    const char* name;
    SearchEntry entry;
};

// The searches of a user on the generated ledger (its last day is 31.12.2026).
std::vector<SearchCase> searches()
{
    const QString none;
    return {
        {"AccountMonth", {false, busyAccount(), none, QStringLiteral("01.11.2026"), QStringLiteral("30.11.2026"), none, none}},
        {"CategoryTenYears", {false, none, busyCategory(), QStringLiteral("01.01.2017"), QStringLiteral("31.12.2026"), none, none}},
        {"AmountRangeAllYears", {false, none, none, none, none, QStringLiteral("-20"), QStringLiteral("-10")}},
        {"UncheckedUpToDate", {true, none, none, none, QStringLiteral("31.12.2026"), none, none}},
        // The start-up warning's advice three months after the ledger's end: nothing unchecked is that old.
        {"UncheckedStartWarning", {true, none, none, none, QStringLiteral("30.09.2026"), none, none}},
        // Nothing given: every booking but the balance bookings, a million rows to move through.
        {"Everything", {false, none, none, none, none, none, none}},
        // "Bemerkung enthält": a remark of about 3 % of the bookings, one with an umlaut, a part of
        // words in about 12 % ("Markt", "Getränkemarkt", "Baumarkt", "Flohmarkt"), a rare one, one
        // that no remark holds, two words that stand together in one remark.
        {"TextCommon", {false, none, none, none, none, none, none, QStringLiteral("wocheneinkauf")}},
        {"TextUmlaut", {false, none, none, none, none, none, none, QStringLiteral("BRÖTCHEN")}},
        {"TextPartOfWords", {false, none, none, none, none, none, none, QStringLiteral("markt")}},
        {"TextRare", {false, none, none, none, none, none, none, QStringLiteral("Beleg 1234")}},
        {"TextNowhere", {false, none, none, none, none, none, none, QStringLiteral("Zeppelin")}},
        {"TextTwoWords", {false, none, none, none, none, none, none, QStringLiteral("kino kindern")}},
    };
}

// A second, plain SQLite connection with the German collation, as the program registers it.
struct PlainConnection {
    explicit PlainConnection(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
            || registerGermanCollation(db) != SQLITE_OK) {
            sqlite3_close(db);
            throw std::runtime_error("cannot open " + path.toStdString() + " with SQLite");
        }
    }
    ~PlainConnection() { sqlite3_close(db); }
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;
    sqlite3* db = nullptr;
};

sqlite3_stmt* prepare(sqlite3* db, const RecordSource& source, const char* prefix = "")
{
    const QByteArray sql = QByteArray(prefix) + source.sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (int i = 0; i < source.values.size(); ++i) {
        const QVariant& value = source.values[i];
        if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        } else {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    return statement;
}

int stepThrough(sqlite3* db, const RecordSource& source, int maxRows)
{
    return stepAndFinalize(prepare(db, source), maxRows);
}

template <typename Body>
void guarded(benchmark::State& state, Body body)
{
    try {
        body();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

struct Ledger {
    std::unique_ptr<Database> db;
    std::unique_ptr<PlainConnection> plain;
    AnsweringMessages messages;
    FixedClock clock{QDateTime(QDate(2026, 12, 31), QTime(12, 0))};
    std::unique_ptr<Context> context;
};
Ledger* ledger = nullptr;

void registerSearch(const SearchCase& search)
{
    const RecordSource source = searchResultSource(searchCriteria(search.entry));
    const std::string name = std::string("Search/") + search.name;
    benchmark::RegisterBenchmark((name + "/floor").c_str(), [source](benchmark::State& state) {
        guarded(state, [&] {
            const RecordSource plain = plainQuery(*ledger->db, source);
            int rows = 0;
            for (auto _ : state)
                rows = stepThrough(ledger->plain->db, plain, screenful);
            state.counters["rows"] = rows;
        });
    })->Unit(benchmark::kMicrosecond);
    const SearchEntry entry = search.entry;
    benchmark::RegisterBenchmark((name + "/zelvin").c_str(), [entry](benchmark::State& state) {
        guarded(state, [&] {
            FormattedQueryModel model(searchResultColumns());
            int rows = 0;
            for (auto _ : state)
                rows = showFirstScreenful(model, *ledger->db, searchResultSource(searchCriteria(entry)));
            state.counters["rows_fetched"] = rows;
        });
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + "/dialog").c_str(), [entry](benchmark::State& state) {
        guarded(state, [&] {
            for (auto _ : state) {
                frmSuchergebnis dialog(*ledger->context, searchCriteria(entry), nullptr);
                benchmark::DoNotOptimize(dialog.txtBetrag->text());
            }
        });
    })->Unit(benchmark::kMicrosecond);
    // Moving through the result: counted, "Letzter Datensatz", the scroll bar dragged, Page Down.
    registerGridWalks(name, searchResultColumns(), [] () -> const Database& { return *ledger->db; }, source);
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// One command after the other on a copy of the ledger; each ends with the result query run again and
// its first screenful read, as the dialog does.
template <typename Command>
void commands(benchmark::State& state, const char* targets, Command command, const QStringList& setup = {})
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("zelvin.mdb"));
    if (!QFile::copy(ledgerFile, copy)) {
        state.SkipWithError("cannot copy the ledger");
        return;
    }
    guarded(state, [&] {
        const auto db = Database::open(copy);
        for (const QString& sql : setup)
            db->run(sql);
        std::vector<qint64> ids;
        QSqlQuery q = db->run(QString::fromUtf8(targets));
        while (q.next())
            ids.push_back(q.value(0).toLongLong());
        q.finish();
        if (ids.empty())
            throw std::runtime_error("no booking to work on");
        FormattedQueryModel model(searchResultColumns());
        SearchEntry month{false, busyAccount(), {}, QStringLiteral("01.11.2026"), QStringLiteral("30.11.2026"), {}, {}};
        model.run(*db, searchResultSource(searchCriteria(month)));

        std::vector<double> milliseconds;
        size_t next = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            command(*db, ids[next++ % ids.size()]); // a save may come back to a booking; a deletion never does
            model.refresh(*db);
            showRowsAt(model, 0);
            milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.counters["median_ms"] = percentile(milliseconds, 0.5);
        state.counters["p99_ms"] = percentile(milliseconds, 0.99);
        state.counters["max_ms"] = *std::max_element(milliseconds.begin(), milliseconds.end());
    });
}

void save(benchmark::State& state, bool transfer)
{
    // Bookings of November 2026 (after the last freezing), the main rows of transfers or plain ones.
    const char* targets = transfer ? "SELECT ID FROM Buchung WHERE Datum >= '2026-11-01' AND GegenbuchungID > ID ORDER BY ID"
                                   : "SELECT ID FROM Buchung WHERE Datum >= '2026-11-01' AND GegenbuchungID = 0"
                                     " AND DauerbuchungID = 0 ORDER BY ID";
    int n = 0;
    commands(state, targets, [&n](const Database& db, qint64 id) {
        const CorrectionEntry entry{QStringLiteral("15.11.2026"), QString::number(10 + n++ % 90) + QStringLiteral(",5"), true};
        if (checkCorrection(db, entry))
            throw std::runtime_error("the correction was refused");
        saveCorrection(db, correction(id, entry, QStringLiteral("geändert"), n % 2 == 0));
    });
}

void remove(benchmark::State& state, bool standingOrder)
{
    if (!standingOrder) {
        commands(state, "SELECT ID FROM Buchung WHERE GegenbuchungID > ID ORDER BY ID DESC",
                 [](const Database& db, qint64 id) { deleteBooking(db, id); });
        return;
    }
    // The generated ledger's standing orders have no partners: the rent (order 3, on the current
    // account) gets one on the savings book, with its own booking on every date of the rent.
    const QStringList partner{
        QStringLiteral("INSERT INTO Dauerbuchung (ID, KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung,"
                       " GegenbuchungID) SELECT 100, 3, RubrikID, -Betrag, Erste, Letzte, Zahlweise, Bemerkung, 3"
                       " FROM Dauerbuchung WHERE ID = 3"),
        QStringLiteral("UPDATE Dauerbuchung SET GegenbuchungID = 100 WHERE ID = 3"),
        QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID)"
                       " SELECT 3, RubrikID, -Betrag, Datum, Bemerkung, 100, 0 FROM Buchung WHERE DauerbuchungID = 3")};
    commands(state, "SELECT ID FROM Buchung WHERE DauerbuchungID = 3 ORDER BY ID DESC",
             [](const Database& db, qint64 id) { deleteBooking(db, id); }, partner);
}

void printPlans()
{
    std::printf("Query plans on %s\n\n", qPrintable(ledgerFile));
    for (const SearchCase& search : searches()) {
        const RecordSource source = searchResultSource(searchCriteria(search.entry));
        std::printf("%s\n", search.name);
        sqlite3_stmt* statement = prepare(ledger->plain->db, plainQuery(*ledger->db, source), "EXPLAIN QUERY PLAN ");
        std::map<int, int> depth;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int id = sqlite3_column_int(statement, 0);
            const int parent = sqlite3_column_int(statement, 1);
            depth[id] = parent == 0 ? 0 : depth[parent] + 1;
            std::printf("  %*s%s\n", 2 * depth[id], "", reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
        }
        sqlite3_finalize(statement);
    }
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

BENCHMARK_CAPTURE(save, Booking, false)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(save, Transfer, true)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(remove, Transfer, false)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(remove, StandingOrderWithPartner, true)->Iterations(300)->Unit(benchmark::kMillisecond);

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installGerman(app);

    ledgerFile = takeLedgerArgument(argc, argv);
    const auto plans = std::find_if(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--plans") == 0; });
    const bool plansOnly = plans != argv + argc;
    if (plansOnly)
        std::copy(plans + 1, argv + argc--, plans);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    try {
        if (ledgerFile.isEmpty())
            ledgerFile = cachedLedger(1'000'000);
        Ledger opened;
        opened.db = Database::open(ledgerFile);
        opened.plain = std::make_unique<PlainConnection>(ledgerFile);
        opened.context.reset(new Context{*opened.db, opened.messages, opened.clock, QString(), [](int) {}});
        ledger = &opened;
        printPlans();
        if (plansOnly)
            return 0;
        for (const SearchCase& search : searches())
            registerSearch(search);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        ledger = nullptr;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
