#pragma once

#include "formulas.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace zelvin::report {

// How a column shows its field's value.
enum class CellKind {
    Text,   // as stored
    Date,   // stored ISO date shown dd.MM.yyyy
    Amount, // whole cents shown 1.234,56, right-aligned, negative in red
};

// One value of the layout's query: its name and the SQL expression it is read from.
struct QueryField {
    QString name;
    QString sql;
};

struct ReportColumn {
    QString title;
    int field = 0;        // index into ReportLayout::fields
    CellKind kind = CellKind::Text;
    double widthMm = 0;   // 0: the rest of the line
};

// One figure of a total line: the sum of a field over every printed row, shown under a column.
struct TotalFigure {
    int column = 0;
    int field = 0;
};

struct TotalLine {
    QString label;
    QList<TotalFigure> figures;
};

// A report layout file (*.rpt): a small JSON document of our own.
//
//   {
//     "title": "Kontoauszug",
//     "database": "zelvin.mdb",                 the database file beside the layout
//     "formulaFields": {"Konto": "", ...},       fields the jobs may set, with their defaults
//     "heading": ["Konto: {Konto}", ...],        lines under the title; {Name} shows a formula field
//     "selectable": {"Buchung.Datum": {"sql": "Buchung.Datum", "type": "date"}, ...},
//     "fields": [{"name": "Datum", "sql": "Buchung.Datum"}, ...],
//     "from": "...", "where": "...", "groupBy": "...", "orderBy": "...",
//     "columns": [{"title": "Datum", "field": "Datum", "kind": "date", "width": 22}, ...],
//     "totals": [{"label": "Summe", "figures": [{"column": "Betrag", "field": "Betrag"}]}]
//   }
//
// "where" is the layout's own restriction; it may name the present moment as :jetzt (bound).
// The selection formula of a run may only name the fields listed under "selectable".
struct ReportLayout {
    QString path;
    QString title;
    QString databaseFile;
    QList<QPair<QString, QString>> formulaFields;
    QStringList heading;
    SelectableFields selectable;
    QList<QueryField> fields;
    QString from, where, groupBy, orderBy;
    QList<ReportColumn> columns;
    QList<TotalLine> totals;
};

// Reads a layout file. A missing file is EngineError::LayoutMissing; one that cannot be read or is
// not a complete layout is EngineError::LayoutDamaged, with the reason in German.
ReportLayout loadLayout(const QString& path);

} // namespace zelvin::report
