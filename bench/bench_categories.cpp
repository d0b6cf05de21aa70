// bench_categories: "Rubriken auswerten" (frmRubriken) and the budget on a large ledger.
//
//   bench_categories [--ledger=FILE] [--plans] [Google Benchmark flags]
//
//   Categories/<case>/figures  categoryReport alone (whole months from the kept sums, the partial
//                              months at the ends from the bookings);
//   Categories/<case>/click    "Anzeigen" clicked in the window, offscreen, until the figures are
//                              summed (a month at a time between the events) and painted; the
//                              counter longest_step_ms is the longest the event loop was held;
//   Budget/Store200x12         a budget of 200 categories × 12 months stored in one transaction (on a
//                              fresh small ledger: the budget's work does not grow with the bookings).
// The clock stands on 03.01.2027. Before the benchmarks the query plans are printed.

#include "answeringmessages.h"
#include "bookings/monthlysums.h"
#include "categories/budget.h"
#include "categories/categoryfigures.h"
#include "categories/frmrubriken.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/database.h"
#include "core/names.h"
#include "common/german.h"
#include "ledgergenerator.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

struct Ledger {
    std::unique_ptr<Database> db;
    AnsweringMessages messages;
    FixedClock clock{QDateTime(QDate(2027, 1, 3), QTime(12, 0))};
    std::unique_ptr<Context> context;
    int account = 0;
};
Ledger* ledger = nullptr;

struct Case {
    const char* name;
    bool account;
    QDate from;
    QDate to;
};

const Case cases[] = {
    {"AllAccountsYear", false, QDate(2026, 1, 1), QDate(2026, 12, 31)},
    {"AllAccounts40Years", false, ledgerFirstDay(), ledgerLastDay()},
    // Both ends mid-month: two partial months from the bookings, the rest from the kept sums.
    {"AllAccounts40YearsMidMonth", false, ledgerFirstDay().addDays(14), ledgerLastDay().addDays(-16)},
    {"AccountYear", true, QDate(2026, 1, 1), QDate(2026, 12, 31)},
    {"Account40Years", true, ledgerFirstDay(), ledgerLastDay()},
};

CategoryChoice choiceOf(const Case& c)
{
    CategoryChoice choice;
    if (c.account)
        choice.account = ledger->account;
    return choice;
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

void figures(benchmark::State& state, const Case& c)
{
    guarded(state, [&] {
        qsizetype categories = 0;
        for (auto _ : state)
            categories = categoryReport(*ledger->db, choiceOf(c), c.from, c.to, ledger->clock.now()).categories.size();
        state.counters["categories"] = double(categories);
    });
}

void click(benchmark::State& state, const Case& c)
{
    guarded(state, [&] {
        frmRubriken dialog(*ledger->context, nullptr);
        dialog.resize(900, 760);
        dialog.show();
        QApplication::processEvents();
        if (c.account) {
            dialog.cboKonto->setCurrentIndex(dialog.cboKonto->findText(busyAccount()));
            dialog.optKonto->setChecked(true);
        } else {
            dialog.optAlleKonten->setChecked(true);
        }
        dialog.txtVon->setText(c.from.toString(QStringLiteral("dd.MM.yyyy")));
        dialog.txtBis->setText(c.to.toString(QStringLiteral("dd.MM.yyyy")));
        QElapsedTimer hold;
        qint64 longest = 0;
        for (auto _ : state) {
            dialog.cmdAnzeigen->click();
            // The steps between the events, each timed: the longest the window is held.
            while (dialog.isSumming()) {
                hold.start();
                QApplication::processEvents();
                longest = std::max(longest, hold.elapsed());
            }
            dialog.repaint();
        }
        state.counters["longest_step_ms"] = double(longest);
        state.counters["categories"] = double(dialog.report().categories.size());
    });
}

void storeBudget200x12(benchmark::State& state)
{
    guarded(state, [&] {
        QTemporaryDir dir;
        QFile schema(QStringLiteral(ZELVIN_SCHEMA_FILE));
        if (!schema.open(QIODevice::ReadOnly))
            throw std::runtime_error("schema.sql not readable");
        const QString path = QDir(dir.path()).filePath(QStringLiteral("zelvin.mdb"));
        Database::create(path, QString::fromUtf8(schema.readAll()));
        const std::unique_ptr<Database> db = Database::open(path);
        QList<BudgetRow> rows;
        for (int category = 1; category <= 200; ++category) {
            BudgetRow row;
            row.category = 1000 + category;
            for (int m = 0; m < 12; ++m)
                row.months[size_t(m)] = 10000 + category * 100 + m;
            rows << row;
        }
        int year = 2000;
        for (auto _ : state)
            storeBudget(*db, year++, rows); // a new year each time: 2400 rows written
    });
}

void printPlans(const QString& file)
{
    std::printf("Query plans on %s\n", qPrintable(file));
    for (const Case& c : cases) {
        SumsChoice sums;
        sums.account = choiceOf(c).account;
        sums.transfersCount = c.account;
        // A partial month from the bookings, a whole one from the kept sums.
        const RecordSource statements[] = {categoryStatement(choiceOf(c), c.from, c.from.addDays(9)),
                                           categorySumsStatement(sums, c.from, c.from)};
        std::printf("  %s\n", c.name);
        for (const RecordSource& statement : statements) {
            QSqlQuery plan = ledger->db->run(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.values);
            while (plan.next())
                std::printf("    %s\n", qPrintable(plan.value(3).toString()));
        }
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installGerman(app);

    QString ledgerFile = takeLedgerArgument(argc, argv);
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
        opened.context.reset(new Context{*opened.db, opened.messages, opened.clock, QString(), [](int) {}});
        opened.account = idForName(*opened.db, MasterTable::Konto, busyAccount(), opened.clock.now()).value_or(0);
        ledger = &opened;
        printPlans(ledgerFile);
        if (plansOnly)
            return 0;
        for (const Case& c : cases) {
            benchmark::RegisterBenchmark((std::string("Categories/") + c.name + "/figures").c_str(),
                                         [c](benchmark::State& state) { figures(state, c); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("Categories/") + c.name + "/click").c_str(),
                                         [c](benchmark::State& state) { click(state, c); })
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark("Budget/Store200x12", storeBudget200x12)->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        ledger = nullptr;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
