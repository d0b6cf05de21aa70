#include "preparedreport.h"

#include "engineerrors.h"
#include "reportdatabase.h"
#include "common/findfile.h"
#include "core/currency.h"
#include "core/names.h"

#include <QFileInfo>

namespace zelvin::report {

namespace {

// The heading line with each {Name} of a formula field replaced by its value, in one pass from left
// to right: a value is printed as it is, even when it looks like a field itself ("{Von}"). Braces
// around anything else stay as they are.
QString fillIn(const QString& line, const QList<QPair<QString, QString>>& values)
{
    QString filled;
    qsizetype at = 0;
    for (qsizetype open = line.indexOf(u'{'); open >= 0; open = line.indexOf(u'{', open + 1)) {
        const qsizetype close = line.indexOf(u'}', open + 1);
        if (close < 0)
            break;
        const QStringView name = QStringView(line).sliced(open + 1, close - open - 1);
        for (const auto& [field, value] : values) {
            if (field == name) {
                filled += QStringView(line).sliced(at, open - at);
                filled += value;
                at = close + 1;
                open = close;
                break;
            }
        }
    }
    filled += QStringView(line).sliced(at);
    return filled;
}

// The field {Waehrung} of the column titles ("Betrag ({Waehrung})"): the currency the ledger file
// states (a file of the first format, which states none, is in DM).
void fillInCurrency(PreparedReport& report, const ReportDatabase& db)
{
    QString stated;
    ReportStatement table(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Merkmal'"), {});
    if (table.next()) {
        ReportStatement row(db, QStringLiteral("SELECT Wert FROM Merkmal WHERE Name = 'Waehrung'"), {});
        if (row.next())
            stated = row.text(0);
    }
    const QList<QPair<QString, QString>> currency{{QStringLiteral("Waehrung"), statedCurrency(stated).label}};
    for (ReportColumn& column : report.layout.columns)
        column.title = fillIn(column.title, currency);
}

} // namespace

namespace {

// SQL text with its values in the order of their "?".
struct Bound {
    QString sql;
    QVariantList values;

    void add(const QString& text) { sql += text; }
    void add(const Bound& other)
    {
        sql += other.sql;
        values << other.values;
    }
};

// A layout's fragment with each live(Konto) or live(Rubrik) replaced by the live-entry rule, its
// present moment bound, and {Auswahl} by the selection's condition (true when there is none), in the
// order they stand in the text. The layout's terms were checked when it was read.
Bound bindFragment(const QString& fragment, const QDateTime& now, const SqlCondition& selection)
{
    static const QString choice = QStringLiteral("{Auswahl}");
    Bound out;
    qsizetype at = 0;
    for (;;) {
        const QRegularExpressionMatch live = liveTerm().match(fragment, at);
        const qsizetype m = live.hasMatch() ? live.capturedStart(0) : -1;
        const qsizetype c = fragment.indexOf(choice, at);
        if (m < 0 && c < 0)
            break;
        if (c < 0 || (m >= 0 && m < c)) {
            const ResultPart rule = liveEntry(*liveTable(live.capturedView(1)), now);
            out.add(fragment.sliced(at, m - at));
            out.add(Bound{rule.condition, rule.values});
            at = live.capturedEnd(0);
        } else {
            out.add(fragment.sliced(at, c - at));
            if (selection.isEmpty())
                out.add(QStringLiteral("1"));
            else
                out.add(Bound{u'(' + selection.sql + u')', selection.values});
            at = c + choice.size();
        }
    }
    out.add(fragment.sliced(at));
    return out;
}

// FROM, WHERE, GROUP BY and HAVING of the layout with the selection in its place, and a further
// condition (whose values the caller binds before the body's).
Bound queryBody(const ReportLayout& layout, const SqlCondition& selection, const QDateTime& now,
                const QString& further = {})
{
    const bool selectionInFrom = layout.from.contains(QStringLiteral("{Auswahl}"));
    Bound body;
    body.add(QStringLiteral(" FROM "));
    body.add(bindFragment(layout.from, now, selection));
    QList<Bound> conditions;
    // The further condition first: the engine takes the first bound it finds on an index's column
    // for where its search begins, and a seek must begin at its key, not at the selection's first day.
    if (!further.isEmpty())
        conditions << Bound{further, {}};
    if (!layout.where.isEmpty())
        conditions << bindFragment(u'(' + layout.where + u')', now, {});
    if (!selectionInFrom && !selection.isEmpty())
        conditions << Bound{u'(' + selection.sql + u')', selection.values};
    for (int i = 0; i < conditions.size(); ++i) {
        body.add(i == 0 ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "));
        body.add(conditions[i]);
    }
    if (!layout.groupBy.isEmpty())
        body.add(QStringLiteral(" GROUP BY ") + layout.groupBy);
    if (!layout.having.isEmpty()) {
        body.add(QStringLiteral(" HAVING "));
        body.add(bindFragment(layout.having, now, {}));
    }
    return body;
}

// The terms of an order that rows can be sought from: each an expression, in ascending order, with no
// function call whose commas would split it, the last one a table's ID (so that no two rows have the
// same keys); nothing when the order is not of that kind.
QStringList seekableOrder(const ReportLayout& layout)
{
    if (layout.orderBy.isEmpty() || !layout.groupBy.isEmpty() || !layout.having.isEmpty() || layout.orderBy.contains(u'(')
        || layout.orderBy.contains(u'?'))
        return {};
    QStringList terms;
    for (const QString& term : layout.orderBy.split(u',')) {
        const QString trimmed = term.trimmed();
        const QStringList words = trimmed.split(u' ', Qt::SkipEmptyParts);
        if (trimmed.isEmpty() || words.contains(QStringLiteral("DESC"), Qt::CaseInsensitive)
            || words.contains(QStringLiteral("ASC"), Qt::CaseInsensitive))
            return {};
        terms << trimmed;
    }
    const QString& last = terms.last();
    if (last.compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0 && !last.endsWith(QStringLiteral(".ID"), Qt::CaseInsensitive))
        return {};
    return terms;
}

// The selection of the rows before the first day of the date field before (see buildQueries).
SqlCondition rowsBefore(const SqlCondition& selection, const QString& before, const SelectableField& field)
{
    QStringList kept, earlier;
    QVariantList keptValues, earlierValues;
    for (const SqlTerm& term : selection.terms) {
        if (term.field != before) {
            kept << term.sql;
            keptValues << term.values;
        } else if (term.op == u">=" || term.op == u"=" || term.op == u">") {
            earlier << QStringLiteral("%1 %2 ?").arg(field.sql, term.op == u">" ? QStringLiteral("<=") : QStringLiteral("<"));
            earlierValues << term.values;
        }
    }
    if (earlier.isEmpty())
        return {QStringLiteral("0"), {}, {}};
    // Before the latest lower bound: before at least one of them.
    kept << u'(' + earlier.join(QStringLiteral(" OR ")) + u')';
    return {kept.join(QStringLiteral(" AND ")), keptValues << earlierValues, {}};
}

} // namespace

void buildQueries(PreparedReport& report, const SqlCondition& selection, const QDateTime& now)
{
    const ReportLayout& layout = report.layout;
    const Bound body = queryBody(layout, selection, now);

    Bound rows;
    rows.add(QStringLiteral("SELECT "));
    for (int i = 0; i < layout.fields.size(); ++i) {
        if (i > 0)
            rows.add(QStringLiteral(", "));
        rows.add(bindFragment(QStringLiteral("%1 AS \"%2\"").arg(layout.fields[i].sql, layout.fields[i].name), now, {}));
    }
    rows.add(body);
    if (!layout.orderBy.isEmpty())
        rows.add(QStringLiteral(" ORDER BY ") + layout.orderBy);
    report.rowsSql = rows.sql;
    report.values = rows.values;

    report.windowSql.clear();
    report.seekSql.clear();
    report.keyCount = 0;
    if (const QStringList keys = seekableOrder(layout); !keys.isEmpty()) {
        // The fields and keys as they read (a field with a value of its own to bind is not sought from).
        Bound select;
        select.add(QStringLiteral("SELECT "));
        for (int i = 0; i < layout.fields.size(); ++i)
            select.add(bindFragment(QStringLiteral("%1 AS \"%2\", ").arg(layout.fields[i].sql, layout.fields[i].name), now, {}));
        QStringList keyColumns, places;
        for (int i = 0; i < keys.size(); ++i) {
            keyColumns << QStringLiteral("%1 AS \"Schlüssel%2\"").arg(keys[i]).arg(i + 1);
            places << QStringLiteral("?");
        }
        select.add(keyColumns.join(QStringLiteral(", ")));
        if (select.values.isEmpty()) {
            const QString order = QStringLiteral(" ORDER BY ") + layout.orderBy;
            report.windowSql = select.sql + body.sql + order;
            const QString seek = QStringLiteral("(%1) > (%2)").arg(keys.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")));
            report.seekSql = select.sql + queryBody(layout, selection, now, seek).sql + order;
            report.keyCount = int(keys.size());
        }
    }

    // The count and every total figure's sum, in the order of the total lines.
    const auto sums = [&](const QList<int>& fields, const Bound& from) {
        Bound inner;
        inner.add(QStringLiteral("SELECT 1"));
        QStringList outer{QStringLiteral("count(*)")};
        for (int field : fields) {
            const QString name = QStringLiteral("s%1").arg(outer.size());
            inner.add(QStringLiteral(", "));
            inner.add(bindFragment(QStringLiteral("%1 AS %2").arg(layout.fields[field].sql, name), now, {}));
            outer << QStringLiteral("sum(%1)").arg(name);
        }
        inner.add(from);
        Bound whole;
        whole.add(QStringLiteral("SELECT %1 FROM (").arg(outer.join(QStringLiteral(", "))));
        whole.add(inner);
        whole.add(QStringLiteral(")"));
        return whole;
    };
    QList<int> figures;
    for (const TotalLine& line : layout.totals) {
        for (const TotalFigure& figure : line.figures)
            figures << figure.field;
    }
    const Bound summary = sums(figures, body);
    report.summarySql = summary.sql;
    report.summaryValues = summary.values;

    report.openingSql.clear();
    report.openingValues.clear();
    if (layout.opening) {
        const SqlCondition before =
            rowsBefore(selection, layout.opening->before, layout.selectable.value(layout.opening->before));
        const Bound opening = sums({layout.opening->figure.field}, queryBody(layout, before, now));
        report.openingSql = opening.sql;
        report.openingValues = opening.values;
    }
}

PreparedReport prepareReport(const QString& layoutPath, const QString& selectionFormula,
                             const QStringList& formulaFieldSettings, const QDateTime& now,
                             const QString& headingNote)
{
    PreparedReport report;
    report.layout = loadLayout(layoutPath);
    report.printedAt = now;

    QList<QPair<QString, QString>> formulaValues = report.layout.formulaFields;
    for (const QString& setting : formulaFieldSettings) {
        const FormulaFieldValue value = parseFormulaFieldSetting(setting);
        if (value.name.isEmpty())
            continue;
        bool known = false;
        for (auto& [name, current] : formulaValues) {
            if (name.compare(value.name, Qt::CaseInsensitive) == 0) {
                current = value.value;
                known = true;
            }
        }
        if (!known) {
            throw engineError(EngineError::FormulaField,
                              QStringLiteral("Das Formelfeld „%1“ gibt es im Bericht „%2“ nicht.")
                                  .arg(value.name, QFileInfo(layoutPath).fileName()));
        }
    }
    for (const QString& line : report.layout.heading)
        report.heading << fillIn(line, formulaValues);
    for (const QString& note : headingNote.split(u'\n', Qt::SkipEmptyParts))
        report.heading << note;

    const SqlCondition selection = parseSelectionFormula(selectionFormula, report.layout.selectable);
    buildQueries(report, selection, now);

    const QString folder = QFileInfo(layoutPath).absolutePath();
    report.databasePath = findFileIgnoringCase(folder, report.layout.databaseFile);
    if (report.databasePath.isEmpty()) {
        throw engineError(EngineError::DatabaseUnavailable,
                          QStringLiteral("Die Datenbank „%1“ liegt nicht neben der Berichtsdatei (%2).")
                              .arg(report.layout.databaseFile, folder));
    }
    // Opened once here, so that a missing or foreign file is reported before anything is printed.
    ReportDatabase db(report.databasePath);
    ReportStatement check(db, report.summarySql, report.summaryValues);
    fillInCurrency(report, db);
    return report;
}

} // namespace zelvin::report
