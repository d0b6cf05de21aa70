// zelvin_overview_memory: how much memory one overview takes, to compare ledgers of different sizes.
//
//   zelvin_overview_memory <bookings> [view] [period] [FirstScreen|Whole]
//
// Opens the generated ledger of that many bookings (bench-data folder, generated on first use), resets
// the process's peak resident memory (/proc/self/clear_refs), runs the overview as the grid does
// (view AllByDate, AllByAccount, Account or Category; period Month or Year; FirstScreen reads the first
// screenful, Whole fetches every row as the "last record" button does) and prints the rows the model
// holds, how far the peak resident memory rose above the resident memory before the query, and
// SQLite's heap high-water mark during the query. Defaults: AllByDate Month FirstScreen.

#include "core/database.h"
#include "core/formattedquerymodel.h"
#include "ledgergenerator.h"
#include "processmemory.h"
#include "gridwalks.h"
#include "overviewcases.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s <bookings> [AllByDate|AllByAccount|Account|Category] [Month|Year] "
                         "[FirstScreen|Whole]\n", program);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 5)
        return usage(argv[0]);
    const long long bookings = std::atoll(argv[1]);
    const std::string viewName = argc > 2 ? argv[2] : "AllByDate";
    const std::string periodName = argc > 3 ? argv[3] : "Month";
    const std::string depth = argc > 4 ? argv[4] : "FirstScreen";

    const View* view = nullptr;
    const auto allViews = views();
    for (const View& candidate : allViews)
        view = viewName == candidate.name ? &candidate : view;
    const Period* period = nullptr;
    const auto allPeriods = periods();
    for (const Period& candidate : allPeriods)
        period = periodName == candidate.name ? &candidate : period;
    if (bookings <= 0 || !view || !period || (depth != "FirstScreen" && depth != "Whole"))
        return usage(argv[0]);

    try {
        const auto db = Database::open(cachedLedger(bookings));
        FormattedQueryModel model(overviewColumns());

        resetPeakResidentMemory();
        sqlite3_memory_highwater(1);
        const long before = statusKiB("VmRSS");

        model.run(*db, view->source(*period));
        if (depth == "Whole") {
            while (model.canFetchMore())
                model.countAll();
        }
        const int rows = depth == "Whole" ? model.rowCount() : std::min(screenful, model.rowCount());
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < model.columnCount(); ++column)
                model.data(model.index(row, column));
        }

        const long peak = statusKiB("VmHWM");
        std::printf("%lld bookings, %s %s %s: model holds %d rows; resident %ld KiB before, peak %ld KiB "
                    "(+%ld KiB); SQLite heap peak %lld KiB\n",
                    bookings, view->name, period->name, depth.c_str(), model.rowCount(), before, peak,
                    peak - before, static_cast<long long>(sqlite3_memory_highwater(0) / 1024));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
