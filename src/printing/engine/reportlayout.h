#pragma once

#include "formulas.h"
#include "core/names.h"

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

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
    bool wrap = false;    // long texts and line breaks continue on further lines of the row
};

// One figure of a total line: the sum of a field over every printed row, shown under a column;
// with plusOpening the figure of the opening line is added (a closing balance).
struct TotalFigure {
    int column = 0;
    int field = 0;
    bool plusOpening = false;
};

struct TotalLine {
    QString label;
    QList<TotalFigure> figures;
};

// The line before the first row that carries a balance forward: the sum of a field over the rows
// the selection would give if it began before its first day. before names the selectable date
// field whose lower bounds mark that day.
struct OpeningLine {
    QString label;
    TotalFigure figure;
    QString before; // key into ReportLayout::selectable, lower case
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
//     "from": "...", "where": "...", "groupBy": "...", "having": "...", "orderBy": "...",
//     "columns": [{"title": "Datum", "field": "Datum", "kind": "date", "width": 22}, ...],
//     "opening": {"label": "Anfangssaldo", "column": "Betrag", "field": "Betrag", "before": "Buchung.Datum"},
//     "totals": [{"label": "Summe", "figures": [{"column": "Betrag", "field": "Betrag"}]},
//                {"label": "Endsaldo", "figures": [{"column": "Betrag", "field": "Betrag", "plusOpening": true}]}]
//   }
//
// "where" is the layout's own restriction. The selection formula's condition joins it there, or,
// where "from" says {Auswahl}, takes that place (e.g. in the ON of an outer join, so that rows
// without a match stay). Fields, "from", "where" and "having" may name the rule of the live
// entries of a table as live(Konto) or live(Rubrik): the engine puts the condition of liveEntry
// there, with the present moment bound. A column with "wrap": true shows its whole text, on as many
// lines as it needs.
// The selection formula of a run may only name the fields listed under "selectable".
struct ReportLayout {
    QString path;
    QString title;
    QString databaseFile;
    QList<QPair<QString, QString>> formulaFields;
    QStringList heading;
    SelectableFields selectable;
    QList<QueryField> fields;
    QString from, where, groupBy, having, orderBy;
    QList<ReportColumn> columns;
    std::optional<OpeningLine> opening;
    QList<TotalLine> totals;
};

// The term live(...) in a layout's SQL; the first capture is what stands between the parentheses.
const QRegularExpression& liveTerm();

// The table a live(...) term names; nothing for anything but Konto or Rubrik.
std::optional<MasterTable> liveTable(QStringView named);

// Reads a layout file. A missing file is EngineError::LayoutMissing; one that cannot be read or is
// not a complete layout is EngineError::LayoutDamaged, with the reason in German.
ReportLayout loadLayout(const QString& path);

} // namespace zelvin::report
