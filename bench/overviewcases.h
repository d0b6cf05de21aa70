#pragma once

#include "ledgergenerator.h"
#include "mainwindow/overview.h"

#include <QDate>
#include <QString>

#include <vector>

namespace zelvin::bench {

// The periods the overview is measured on: the last full month and year of a generated ledger, and
// all of it (a user may type any period).
struct Period {
    const char* name;
    QDate from;
    QDate to;
};

inline std::vector<Period> periods()
{
    return {{"Month", QDate(2026, 11, 1), QDate(2026, 11, 30)},
            {"Year", QDate(2025, 1, 1), QDate(2025, 12, 31)},
            {"Ledger", ledgerFirstDay(), ledgerLastDay()}};
}

// The views of the overview: all bookings by date, all bookings by account then date (the check box
// "sortiert nach Konten"), and the bookings of the busiest account or category.
struct View {
    const char* name;
    OverviewMode mode;
    OverviewOrder order;
    QString chosen;

    RecordSource source(const Period& period) const
    {
        return overviewSource(period.from, period.to, mode, chosen, order);
    }
};

inline std::vector<View> views()
{
    return {
        {"AllByDate", OverviewMode::AllBookings, OverviewOrder::ByDate, {}},
        {"AllByAccount", OverviewMode::AllBookings, OverviewOrder::ByAccountThenDate, {}},
        {"Account", OverviewMode::Account, OverviewOrder::ByDate, busyAccount()},
        {"Category", OverviewMode::Category, OverviewOrder::ByDate, busyCategory()},
    };
}

} // namespace zelvin::bench
