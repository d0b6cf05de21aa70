#pragma once

// What a grid reads while the user moves through a result: a screenful at a place, the count for the
// scroll bar, "Letzter Datensatz", the scroll bar dragged, Page Down held. Shared by the benchmarks
// of the grids (overview, search result, standing-order list).

#include "core/database.h"
#include "core/formattedquerymodel.h"
#include "core/recordsource.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <string>

namespace zelvin::bench {

// The rows a grid shows before the user scrolls.
inline constexpr int screenful = 30;

// The display texts of a screenful from row first on, as the grid paints them.
inline void showRowsAt(const FormattedQueryModel& model, int first)
{
    const int end = std::min(first + screenful, model.rowCount());
    for (int row = first; row < end; ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            benchmark::DoNotOptimize(model.data(model.index(row, column)));
    }
}

// The source run and its first screenful shown; the rows known so far.
inline int showFirstScreenful(FormattedQueryModel& model, const Database& db, const RecordSource& source)
{
    model.run(db, source);
    showRowsAt(model, 0);
    return model.rowCount();
}

// "Letzter Datensatz" straight after the query: the source run, the last rows read from the end of
// the result before it is counted, the last screenful shown.
inline int showLastScreenful(FormattedQueryModel& model, const Database& db, const RecordSource& source)
{
    model.run(db, source);
    model.showEnd();
    showRowsAt(model, std::max(0, model.rowCount() - screenful));
    return model.rowCount();
}

using LedgerAccess = std::function<const Database&()>;

// Registers for a grid's source, each as "<name>/<what>/zelvin":
// - First: the first screenful, as soon as the grid shows it;
// - Counted: the first screenful and the whole count in the steps the data control runs between the
//   user's events; the counter "longest_step_ms" is the longest of those steps (the longest the
//   count holds the window);
// - Last: "Letzter Datensatz" straight after the first screenful, before the count;
// - LastCounted: the same once the result is counted (the last screenful read from the end);
// - Middle: the scroll bar dragged to the middle of a counted result, alternately two places so
//   that every step reads afresh;
// - MiddleWhileCounting: the same 50 ms after the first screenful, to the middle of the rows counted
//   by then;
// - PageDown: a screenful further each step, read on from the key of the last row held.
// With withEnds false only the last four. The counters give the rows of the result and the rows
// the model held at the end.
inline void registerGridWalks(const std::string& name, const QList<ColumnKind>& columns, LedgerAccess db,
                              const RecordSource& source, bool withEnds = true)
{
    const auto guarded = [](benchmark::State& state, const auto& body) {
        try {
            body();
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
        }
    };
    const auto add = [&](const char* what, std::function<void(benchmark::State&, FormattedQueryModel&)> body) {
        benchmark::RegisterBenchmark((name + "/" + what + "/zelvin").c_str(), [=](benchmark::State& state) {
            guarded(state, [&] {
                FormattedQueryModel model(columns);
                body(state, model);
                state.counters["rows"] = model.rowCount();
                state.counters["rows_held"] = model.heldRows();
            });
        })->Unit(benchmark::kMicrosecond);
    };
    if (withEnds) {
        add("First", [db, source](benchmark::State& state, FormattedQueryModel& model) {
            for (auto _ : state)
                showFirstScreenful(model, db(), source);
        });
        add("Counted", [db, source](benchmark::State& state, FormattedQueryModel& model) {
            double longest = 0;
            for (auto _ : state) {
                showFirstScreenful(model, db(), source);
                for (bool done = false; !done;) {
                    const auto start = std::chrono::steady_clock::now();
                    done = model.countSome();
                    longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                }
            }
            state.counters["longest_step_ms"] = longest;
        });
        add("Last", [db, source](benchmark::State& state, FormattedQueryModel& model) {
            for (auto _ : state) {
                state.PauseTiming();
                showFirstScreenful(model, db(), source);
                state.ResumeTiming();
                model.showEnd();
                showRowsAt(model, std::max(0, model.rowCount() - screenful));
            }
        });
        add("LastCounted", [db, source](benchmark::State& state, FormattedQueryModel& model) {
            showFirstScreenful(model, db(), source);
            model.countAll();
            for (auto _ : state) {
                state.PauseTiming();
                showRowsAt(model, model.rowCount() / 2); // the rows held are elsewhere
                state.ResumeTiming();
                showRowsAt(model, std::max(0, model.rowCount() - screenful));
            }
        });
    }
    add("Middle", [db, source](benchmark::State& state, FormattedQueryModel& model) {
        model.run(db(), source);
        model.countAll();
        int place = 0;
        for (auto _ : state) {
            place = place == model.rowCount() / 2 ? model.rowCount() / 3 : model.rowCount() / 2;
            showRowsAt(model, place);
        }
    });
    add("MiddleWhileCounting", [db, source](benchmark::State& state, FormattedQueryModel& model) {
        model.run(db(), source);
        showRowsAt(model, 0);
        const QDeadlineTimer counting(50);
        while (!counting.hasExpired() && !model.countSome()) {
        }
        int place = 0;
        for (auto _ : state) {
            place = place == model.rowCount() / 2 ? model.rowCount() / 3 : model.rowCount() / 2;
            showRowsAt(model, place);
        }
    });
    add("PageDown", [db, source](benchmark::State& state, FormattedQueryModel& model) {
        model.run(db(), source);
        model.countAll();
        int place = 0;
        for (auto _ : state) {
            place += screenful;
            if (place + screenful > model.rowCount())
                place = 0;
            showRowsAt(model, place);
        }
    });
}

} // namespace zelvin::bench
