#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QVariantList>

namespace zelvin::report {

enum class FieldType { Number, Text, Date };

// A field a selection formula may name: the SQL expression it stands for and its type.
struct SelectableField {
    QString sql;
    FieldType type = FieldType::Number;
};

// The fields of one layout, keyed by "table.field" in lower case ({Buchung.KontoID} is
// "buchung.kontoid"): field names in formulas are matched without regard to letter case.
using SelectableFields = QHash<QString, SelectableField>;

// One part of a condition; a comparison of a field with a value also names the field (its key in
// SelectableFields) and the operator as the SQL reads it (field first: Date(1997,3,1) <= {x} is >=).
struct SqlTerm {
    QString sql;
    QVariantList values;
    QString field;
    QString op;
};

// A WHERE condition with its values, one "?" for each value in order.
struct SqlCondition {
    QString sql;
    QVariantList values;
    // The parts that the top level joins by "and" (a formula with "or" at its top level is one part).
    QList<SqlTerm> terms;

    bool isEmpty() const { return sql.isEmpty(); }
};

// Reads a record selection formula such as
//   {Buchung.KontoID} = 3 and {Buchung.Datum} >= Date(1997,3,1)
// Comparisons (=, <>, <, <=, >, >=) of an allowed field with a number, a quoted text ("a ""b"" c")
// or Date(year,month,day), joined by "and" / "or" and grouped by parentheses. Every value becomes a
// bound parameter; the SQL text holds only the fields' own expressions. Anything else is refused with
// the engine error EngineError::Formula and a German text that says where and why. An empty formula
// selects everything.
SqlCondition parseSelectionFormula(QStringView formula, const SelectableFields& fields);

// A date as the formulas write it: Date(1997,3,1).
QString formulaDate(const QDate& date);

// A formula field setting: the field's name, " = " and the value as a quoted text with any double
// quotation mark inside doubled: Konto = "Omas ""Sparbuch""".
QString formulaFieldSetting(const QString& name, const QString& value);

struct FormulaFieldValue {
    QString name;
    QString value;
};

// Reads a formula field setting; refuses anything else with EngineError::FormulaField. An empty
// setting (no override) gives an empty name.
FormulaFieldValue parseFormulaFieldSetting(QStringView setting);

} // namespace zelvin::report
