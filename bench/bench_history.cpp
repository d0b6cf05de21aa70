// bench_history: the chart of the months (frmVerlauf) on a ledger of a million bookings.
//
//   bench_history [--ledger=FILE] [--plans] [Google Benchmark flags]
//
// For twelve months of the busiest account and for all forty years of all accounts:
//   …/figures  monthlyHistory alone (the grouped query, and for an account the balance before);
//   …/click    "Anzeigen" clicked in the dialog, offscreen, until the window has been painted again
//              (figures, chart, table and their painting).
// The clock stands on 03.01.2027, so the dialog's default period is January to December 2026. Before
// the benchmarks the query plans are printed.

#include "answeringmessages.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/database.h"
#include "core/names.h"
#include "common/german.h"
#include "history/frmverlauf.h"
#include "history/monthlyhistory.h"
#include "ledgergenerator.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

// Everything the benchmarks share. The context is built from the database, messages and clock and
// is declared after them, so it is destroyed before any of them.
struct Ledger {
    std::unique_ptr<Database> db;
    AnsweringMessages messages;
    FixedClock clock{QDateTime(QDate(2027, 1, 3), QTime(12, 0))};
    std::unique_ptr<Context> context;
    int account = 0;
};
// Points at a local of main, which sets it before the plans are printed and before any benchmark
// runs. The functions below dereference it without a check.
Ledger* ledger = nullptr;

struct Case {
    const char* name;
    bool account;
    // Both ends are dates, but the dialog gets them as months: 01.12.2026 is typed as "12.2026".
    QDate from;
    QDate to;
};

const Case cases[] = {
    {"AccountYear", true, QDate(2026, 1, 1), QDate(2026, 12, 1)},
    {"AllAccounts40Years", false, ledgerFirstDay(), QDate(2026, 12, 1)},
    {"Account40Years", true, ledgerFirstDay(), QDate(2026, 12, 1)},
    {"AllAccountsYear", false, QDate(2026, 1, 1), QDate(2026, 12, 1)},
};

// A default-constructed choice stands for all accounts. The account's ID comes from the open
// ledger, so this must not be called before main has looked it up.
HistoryChoice choiceOf(const Case& c)
{
    return c.account ? HistoryChoice{HistoryChoice::Kind::Account, ledger->account} : HistoryChoice{};
}

// Runs a benchmark body and turns an exception into a skipped benchmark with its message, so that
// the remaining benchmarks still run.
template <typename Body>
void guarded(benchmark::State& state, Body body)
{
    try {
        body();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void figures(benchmark::State& state, const Case& c)
{
    guarded(state, [&] {
        // Declared outside the loop so that the last result is still there for the counter, which
        // is set after timing has ended.
        qsizetype months = 0;
        for (auto _ : state)
            months = monthlyHistory(*ledger->db, choiceOf(c), c.from, c.to).months.size();
        state.counters["months"] = double(months);
    });
}

void click(benchmark::State& state, const Case& c)
{
    guarded(state, [&] {
        // The dialog is built, shown and filled in before the loop, so none of that is timed; each
        // iteration clicks again in the same window.
        frmVerlauf dialog(*ledger->context, nullptr);
        dialog.resize(960, 760);
        dialog.show();
        QApplication::processEvents();
        if (c.account) {
            // findText gives -1 for a name that is not in the list, and setCurrentIndex(-1) then
            // leaves nothing selected.
            dialog.cboKonto->setCurrentIndex(dialog.cboKonto->findText(busyAccount()));
            dialog.optKonto->setChecked(true);
        } else {
            dialog.optAlleKonten->setChecked(true);
        }
        dialog.txtVon->setText(c.from.toString(QStringLiteral("MM.yyyy")));
        dialog.txtBis->setText(c.to.toString(QStringLiteral("MM.yyyy")));
        for (auto _ : state) {
            dialog.cmdAnzeigen->click();
            dialog.repaint(); // chart and table painted before the click counts as answered
        }
        state.counters["months"] = double(dialog.history().months.size());
    });
}

void printPlans(const QString& file)
{
    std::printf("Query plans on %s\n", qPrintable(file));
    for (const Case& c : cases) {
        // A case can need more than one statement; each is printed under the case's name.
        for (const RecordSource& statement : historyStatements(choiceOf(c), c.from, c.to)) {
            std::printf("  %s\n", c.name);
            QSqlQuery plan = ledger->db->run(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.values);
            // Column 3 of SQLite's plan rows is the readable detail. The parent in column 1 is not
            // used, so nested steps are printed at the same indent.
            while (plan.next())
                std::printf("    %s\n", qPrintable(plan.value(3).toString()));
        }
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char* argv[])
{
    // Must come before the QApplication, which picks its platform plug-in when constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installGerman(app);

    QString ledgerFile = takeLedgerArgument(argc, argv);
    const auto plans = std::find_if(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--plans") == 0; });
    const bool plansOnly = plans != argv + argc;
    // Removes --plans before Google Benchmark sees it and would report it as unrecognized. With
    // {prog, --plans, --x} and argc 3, --x moves to index 1 and argc becomes 2.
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
        opened.context.reset(new Context{*opened.db, opened.messages, opened.clock, QString(), [](int) {}});
        // An account name that is not found gives ID 0 and no error.
        opened.account = idForName(*opened.db, MasterTable::Konto, busyAccount(), opened.clock.now()).value_or(0);
        ledger = &opened;
        printPlans(ledgerFile);
        if (plansOnly)
            return 0;
        for (const Case& c : cases) {
            // Only registers; the body runs later in RunSpecifiedBenchmarks, so the lambda holds
            // its own copy of the case. The first name becomes "History/AccountYear/figures".
            benchmark::RegisterBenchmark((std::string("History/") + c.name + "/figures").c_str(),
                                         [c](benchmark::State& state) { figures(state, c); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("History/") + c.name + "/click").c_str(),
                                         [c](benchmark::State& state) { click(state, c); })
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // Cleared while the ledger still exists, so the pointer does not outlast it.
        ledger = nullptr;
    } catch (const std::exception& error) {
        // Reached when opening the ledger or printing the plans fails. Standard exceptions inside
        // a benchmark body stop in guarded and leave the exit code at 0.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
