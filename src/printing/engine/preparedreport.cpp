#include "preparedreport.h"

#include "engineerrors.h"
#include "reportdatabase.h"
#include "core/dates.h"
#include "core/programfiles.h"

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

} // namespace

void buildQueries(PreparedReport& report, const SqlCondition& selection, const QDateTime& now)
{
    const ReportLayout& layout = report.layout;
    QStringList conditions;
    QVariantList values;
    if (!layout.where.isEmpty()) {
        QString where = layout.where;
        const QString moment = QStringLiteral(":jetzt");
        for (qsizetype at = where.indexOf(moment); at >= 0; at = where.indexOf(moment, at + 1)) {
            where.replace(at, moment.size(), u'?');
            values << isoMoment(now);
        }
        conditions << u'(' + where + u')';
    }
    if (!selection.isEmpty()) {
        conditions << u'(' + selection.sql + u')';
        values << selection.values;
    }

    QStringList select;
    for (const QueryField& field : layout.fields)
        select << QStringLiteral("%1 AS \"%2\"").arg(field.sql, field.name);
    QString body = QStringLiteral(" FROM ") + layout.from;
    if (!conditions.isEmpty())
        body += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!layout.groupBy.isEmpty())
        body += QStringLiteral(" GROUP BY ") + layout.groupBy;

    report.rowsSql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + body;
    if (!layout.orderBy.isEmpty())
        report.rowsSql += QStringLiteral(" ORDER BY ") + layout.orderBy;
    // The count and every total figure's sum, in the order of the total lines.
    QStringList inner{QStringLiteral("1")};
    QStringList outer{QStringLiteral("count(*)")};
    for (const TotalLine& line : layout.totals) {
        for (const TotalFigure& figure : line.figures) {
            const QString name = QStringLiteral("s%1").arg(outer.size());
            inner << QStringLiteral("%1 AS %2").arg(layout.fields[figure.field].sql, name);
            outer << QStringLiteral("sum(%1)").arg(name);
        }
    }
    report.summarySql = QStringLiteral("SELECT %1 FROM (SELECT %2").arg(outer.join(QStringLiteral(", ")),
                                                                         inner.join(QStringLiteral(", ")))
                        + body + u')';
    report.values = values;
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
    if (!headingNote.isEmpty())
        report.heading << headingNote;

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
    ReportStatement check(db, report.summarySql, report.values);
    return report;
}

} // namespace zelvin::report
