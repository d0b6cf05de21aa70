#pragma once

// What a grid reads while the user moves through a result: a screenful at a place, the count for the
// scroll bar, "Letzter Datensatz", the scroll bar dragged, Page Down held. Shared by the benchmarks
// of the grids (overview, search result, standing-order list).

#include "core/database.h"
#include "core/formattedquerymodel.h"
#include "core/recordsource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// "Letzter Datensatz": the source run, the whole result counted, the last screenful shown.
inline int showLastScreenful(FormattedQueryModel& model, const Database& db, const RecordSource& source)
{
    model.run(db, source);
    model.countAll();
    showRowsAt(model, std::max(0, model.rowCount() - screenful));
    return model.rowCount();
}

using LedgerAccess = std::function<const Database&()>;

// Registers "<name>/First/zelvin" (the first screenful, as soon as the grid shows it),
// "<name>/Marks/zelvin" (finding the places from which rows anywhere are read, after the count),
// "<name>/MiddleUnmarked/zelvin" (a drag to the middle before those places are found),
// "<name>/Counted/zelvin" (first screenful and count), "<name>/Last/zelvin",
// "<name>/Middle/zelvin" (the scroll bar dragged to the middle of a counted result, alternately two
// places so that every step reads afresh) and "<name>/PageDown/zelvin" (a screenful further each
// step, read on from the key of the last row held). With withEnds false only the last two. The
// counters give the rows of the result and the rows the model held at the end.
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
            for (auto _ : state) {
                showFirstScreenful(model, db(), source);
                model.countAll();
            }
        });
        add("Last", [db, source](benchmark::State& state, FormattedQueryModel& model) {
            for (auto _ : state)
                showLastScreenful(model, db(), source);
        });
    }
    add("Middle", [db, source](benchmark::State& state, FormattedQueryModel& model) {
        model.run(db(), source);
        while (!model.countSome()) { // counted, and the places for reads anywhere found
        }
        int place = 0;
        for (auto _ : state) {
            place = place == model.rowCount() / 2 ? model.rowCount() / 3 : model.rowCount() / 2;
            showRowsAt(model, place);
        }
    });
    // The same before the places for reads anywhere are found (the scroll bar dragged right after the
    // count): every read finds its place over the index.
    add("MiddleUnmarked", [db, source](benchmark::State& state, FormattedQueryModel& model) {
        model.run(db(), source);
        model.countAll();
        int place = 0;
        for (auto _ : state) {
            place = place == model.rowCount() / 2 ? model.rowCount() / 3 : model.rowCount() / 2;
            showRowsAt(model, place);
        }
    });
    // Finding those places after the count, as the grid does it in steps between the user's events.
    add("Marks", [db, source](benchmark::State& state, FormattedQueryModel& model) {
        for (auto _ : state) {
            state.PauseTiming();
            model.run(db(), source);
            model.countAll();
            state.ResumeTiming();
            while (!model.countSome()) {
            }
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
