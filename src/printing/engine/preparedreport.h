#pragma once

#include "formulas.h"
#include "reportlayout.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zelvin::report {

// What one run of a layout prints: the layout, the heading lines with the formula fields filled in,
// the query with every value bound, and the database file it reads.
struct PreparedReport {
    ReportLayout layout;
    QStringList heading;
    QString databasePath;
    QString rowsSql;    // the rows in print order
    QVariantList values; // bound to rowsSql
    // The same rows read a window at a time: windowSql gives the first rows, seekSql the rows after a
    // row, each with the keys of the order (keyCount columns after the fields) and " LIMIT ?" to be
    // added; seekSql takes the keys of the row to read on from, then the values. Empty when the order
    // cannot be sought from (no order, or the layout groups its rows): the windows then read on by
    // OFFSET.
    QString windowSql;
    QString seekSql;
    int keyCount = 0;
    QString summarySql; // how many rows that is, then the sum of every total figure in order
    QVariantList summaryValues;
    QString openingSql; // the figure of the opening line (empty without one)
    QVariantList openingValues;
    QDateTime printedAt;
};

// Prepares a run: reads the layout, the formula field settings (up to three, empty ones ignored) and
// the selection formula, in this order and before any database is touched; then makes sure the
// database beside the layout can be opened for reading. A heading note that is not empty becomes
// the last heading lines, one for each of its lines. The field {Waehrung} of the column titles shows
// the currency the database states (core/currency.h). Throws zelvin::Error with the engine's numbers (EngineError) for every
// refusal.
PreparedReport prepareReport(const QString& layoutPath, const QString& selectionFormula,
                             const QStringList& formulaFieldSettings, const QDateTime& now,
                             const QString& headingNote = QString());

// The SQL of a layout with a selection: the layout's own restriction (its live terms bound to now) and
// the formula's condition, each in parentheses. The opening line sums what the selection gives
// when each lower bound of its date field is turned round (>= d becomes < d, > d becomes <= d,
// = d becomes < d) and its upper bounds are left out: the rows before the first day. A selection
// without a lower bound there has nothing before it.
void buildQueries(PreparedReport& report, const SqlCondition& selection, const QDateTime& now);

} // namespace zelvin::report
