#pragma once

#include "core/formattedquerymodel.h"
#include "core/money.h"
#include "core/recordsource.h"

#include <QDeadlineTimer>

#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zelvin {

class Database;
class ResultStretches;

// The three views of the main window's overview.
enum class OverviewMode { AllBookings, Category, Account };

enum class OverviewOrder { ByDate, ByAccountThenDate };

// The overview of the bookings dated from..to (both included): columns Buchungsdatum, Konto,
// Rubrik, gebuchter Betrag, Bemerkung, ID. For a category or account view, name is the chosen
// name; the order only matters for all bookings (the other views list by date).
RecordSource overviewSource(const QDate& from, const QDate& to, OverviewMode mode, const QString& name = {},
                            OverviewOrder order = OverviewOrder::ByDate);

// The bookings of one category (by its ID, also a deleted one) dated from..to, of all accounts or of
// one, with the overview's columns, by date: what "Rubriken auswerten" lists for a category.
RecordSource categoryBookingsSource(const QDate& from, const QDate& to, int category, std::optional<int> account = {});

// The overview's column that holds the booking's ID.
inline constexpr int overviewIdColumn = 5;

// How the overview's columns are shown.
QList<ColumnKind> overviewColumns();

// The total of a view of one account or category (SaldoZeigen, SummeZeigen): the sum of the amounts
// of the bookings dated in its period whose account (or category) has the view's name; 0 when there
// is none. It is added up stretch by stretch of the dates (KeyStretches), so that the total of
// millions of bookings is made in steps between the user's events.
class ViewTotal {
public:
    ViewTotal(const Database& db, const RecordSource& view);
    ~ViewTotal();
    // Sums on until the budget has run out (at least one stretch); true once the total is complete.
    // Throws zelvin::Error.
    bool sumSome(const QDeadlineTimer& budget);
    Cents total() const { return m_total; }

private:
    std::unique_ptr<ResultStretches> m_stretches;
    Cents m_total = 0;
};

// The total of the account (or category) view of that name over from..to, summed at once.
Cents accountTotal(const Database& db, const QDate& from, const QDate& to, const QString& accountName);
Cents categoryTotal(const Database& db, const QDate& from, const QDate& to, const QString& categoryName);

} // namespace zelvin
