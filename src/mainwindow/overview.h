#pragma once

#include "core/formattedquerymodel.h"
#include "core/money.h"
#include "core/recordsource.h"

#include <QDate>
#include <QList>
#include <QString>

namespace zelvin {

class Database;

// The three views of the main window's overview.
enum class OverviewMode { AllBookings, Category, Account };

enum class OverviewOrder { ByDate, ByAccountThenDate };

// The overview of the bookings dated from..to (both included): columns Buchungsdatum, Konto,
// Rubrik, gebuchter Betrag, Bemerkung, ID. For a category or account view, name is the chosen
// name; the order only matters for all bookings (the other views list by date).
RecordSource overviewSource(const QDate& from, const QDate& to, OverviewMode mode, const QString& name = {},
                            OverviewOrder order = OverviewOrder::ByDate);

// How the overview's columns are shown.
QList<ColumnKind> overviewColumns();

// Sums of the bookings dated from..to of every account (or category) with this name: SaldoZeigen
// and SummeZeigen. 0 when there is none.
RecordSource accountTotalSource(const QDate& from, const QDate& to, const QString& accountName);
RecordSource categoryTotalSource(const QDate& from, const QDate& to, const QString& categoryName);
Cents accountTotal(const Database& db, const QDate& from, const QDate& to, const QString& accountName);
Cents categoryTotal(const Database& db, const QDate& from, const QDate& to, const QString& categoryName);

} // namespace zelvin
