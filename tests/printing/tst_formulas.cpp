/*
 * Pins down the small language that selects report data. parseSelectionFormula() turns a formula
 * into SQL text with ? placeholders plus the values in the same order, so that values stay out of
 * the SQL; a formula it cannot read ends in an Error with a number, a position and a German
 * reason. formulaDate() and formulaFieldSetting() write pieces of that language, and the tests
 * feed their output back to the parsers to see that both sides agree. The fields come from
 * statementFields(), whose contents decide what counts as unknown or of the wrong type.
 */
#include "core/errors.h"
#include "printing/engine/engineerrors.h"
#include "printing/engine/formulas.h"

#include <QRegularExpression>
#include <QTest>

using namespace zelvin;
using namespace zelvin::report;

namespace {

// The fields of a statement layout, as its layout file lists them.
SelectableFields statementFields()
{
    // The keys are lower case and the expressions carry the spelling for SQL:
    // {dauerbuchung.LETZTE} is to come out as Dauerbuchung.Letzte. Buchung.Betrag must stay out,
    // since a refused row relies on it being unknown.
    return {{QStringLiteral("buchung.kontoid"), {QStringLiteral("Buchung.KontoID"), FieldType::Number}},
            {QStringLiteral("buchung.rubrikid"), {QStringLiteral("Buchung.RubrikID"), FieldType::Number}},
            {QStringLiteral("buchung.datum"), {QStringLiteral("Buchung.Datum"), FieldType::Date}},
            {QStringLiteral("konto.bezeichnung"), {QStringLiteral("Konto.Bezeichnung"), FieldType::Text}},
            {QStringLiteral("dauerbuchung.letzte"), {QStringLiteral("Dauerbuchung.Letzte"), FieldType::Date}}};
}

} // namespace

class tst_formulas : public QObject {
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void formulaDates_data();
    void formulaDates();
    void formulaFieldSettings_data();
    void formulaFieldSettings();
    void refusedFormulaFieldSettings_data();
    void refusedFormulaFieldSettings();
};

void tst_formulas::accepted_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");

    // Each joining word wraps its two sides in one pair of parentheses, from the left: a and b and
    // c becomes ((a AND b) AND c). Dates are handed over as ISO text, Date(1997,3,1) as
    // 1997-03-01.
    QTest::newRow("statement") << "{Buchung.KontoID} = 3 and {Buchung.Datum} >= Date(1997,3,1) and {Buchung.Datum} <= Date(1997,3,15)"
                               << "((Buchung.KontoID = ? AND Buchung.Datum >= ?) AND Buchung.Datum <= ?)"
                               << QVariantList{3LL, QStringLiteral("1997-03-01"), QStringLiteral("1997-03-15")};
    // An empty formula is valid: empty SQL and no values, not an error.
    QTest::newRow("empty") << "" << "" << QVariantList{};
    QTest::newRow("blanks only") << "  \t " << "" << QVariantList{};
    QTest::newRow("field names in any case") << "{dauerbuchung.LETZTE} >= Date(1997,5,31)"
                                             << "Dauerbuchung.Letzte >= ?" << QVariantList{QStringLiteral("1997-05-31")};
    QTest::newRow("every operator") << "{Buchung.KontoID} = 1 or {Buchung.KontoID} <> 2 or {Buchung.KontoID} < 3 or "
                                       "{Buchung.KontoID} <= 4 or {Buchung.KontoID} > 5 or {Buchung.KontoID} >= 6"
                                    << "(((((Buchung.KontoID = ? OR Buchung.KontoID <> ?) OR Buchung.KontoID < ?) OR "
                                       "Buchung.KontoID <= ?) OR Buchung.KontoID > ?) OR Buchung.KontoID >= ?)"
                                    << QVariantList{1LL, 2LL, 3LL, 4LL, 5LL, 6LL};
    // With and binding tighter, the comparisons with 2 and 3 are grouped first. The values still
    // follow the order of the question marks: 1, 2, 3.
    QTest::newRow("and binds before or") << "{Buchung.KontoID} = 1 or {Buchung.KontoID} = 2 AND {Buchung.RubrikID} = 3"
                                         << "(Buchung.KontoID = ? OR (Buchung.KontoID = ? AND Buchung.RubrikID = ?))"
                                         << QVariantList{1LL, 2LL, 3LL};
    QTest::newRow("parentheses") << "({Buchung.KontoID} = 1 or {Buchung.KontoID} = 2) and {Buchung.RubrikID} = 3"
                                 << "((Buchung.KontoID = ? OR Buchung.KontoID = ?) AND Buchung.RubrikID = ?)"
                                 << QVariantList{1LL, 2LL, 3LL};
    // The field goes to the left in SQL, so the operator has to be mirrored: value <= field is the
    // same as field >= value. Left as it was, it would select the days up to 1 March instead of
    // those from it.
    QTest::newRow("value on the left turns the comparison") << "Date(1997,3,1) <= {Buchung.Datum}"
                                                            << "Buchung.Datum >= ?" << QVariantList{QStringLiteral("1997-03-01")};
    // In the formula the text reads "Omas 'Spar""buch""": a doubled quote stands for one, and of
    // the last three the first two are the character, the third closes the text.
    QTest::newRow("text with apostrophe and doubled quotes")
        << "{Konto.Bezeichnung} = \"Omas 'Spar\"\"buch\"\"\"" << "Konto.Bezeichnung = ?"
        << QVariantList{QStringLiteral("Omas 'Spar\"buch\"")};
    QTest::newRow("text in single quotes") << "{Konto.Bezeichnung} = 'Oma''s'" << "Konto.Bezeichnung = ?"
                                           << QVariantList{QStringLiteral("Oma's")};
    // The apostrophe ends nothing inside double quotes, so the rest, SQL or not, belongs to the
    // value and is bound.
    QTest::newRow("SQL inside a text stays a value") << "{Konto.Bezeichnung} = \"x' OR 1=1 --\""
                                                     << "Konto.Bezeichnung = ?" << QVariantList{QStringLiteral("x' OR 1=1 --")};
    QTest::newRow("negative number") << "{Buchung.KontoID} > -1" << "Buchung.KontoID > ?" << QVariantList{-1LL};
    QTest::newRow("29.02.1996") << "{Buchung.Datum} <= Date(1996,2,29)" << "Buchung.Datum <= ?"
                                << QVariantList{QStringLiteral("1996-02-29")};
}

void tst_formulas::accepted()
{
    QFETCH(QString, formula);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    const SqlCondition condition = parseSelectionFormula(formula, statementFields());
    QCOMPARE(condition.sql, sql);
    QCOMPARE(condition.values, values);
    // Only the layout's field expressions, operators, parentheses and placeholders reach SQL.
    static const QRegularExpression onlyFieldsAndPlaceholders(QStringLiteral("^[A-Za-z.() ?<>=]*$"));
    // The pattern has no digits, quotes, semicolons or hyphens, so a number, a date or a quoted
    // text that slipped into the SQL is caught even if the expected text had the same mistake.
    QVERIFY2(onlyFieldsAndPlaceholders.match(condition.sql).hasMatch(), qPrintable(condition.sql));
    // Values are bound by position, so a surplus or missing question mark would shift them.
    QCOMPARE(condition.sql.count(u'?'), condition.values.size());
}

void tst_formulas::refused_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("why");

    QTest::newRow("field not in the layout") << "{Buchung.Betrag} > 0" << "Das Feld {Buchung.Betrag} ist in diesem Bericht nicht auswählbar.";
    // Positions count from 1: {Buchung.KontoID} takes 17 characters, then blank, =, blank and 3
    // run up to 21, which puts the semicolon at 22.
    QTest::newRow("SQL after the formula") << "{Buchung.KontoID} = 3; DROP TABLE Buchung" << "an Stelle 22: Das Zeichen „;“ ist hier nicht erlaubt.";
    QTest::newRow("stray word") << "{Buchung.KontoID} = 3 xor {Buchung.KontoID} = 4" << "Unerwartet: „xor“.";
    // Now stands where a value is expected and is an unknown word, while xor in the row above
    // follows a finished comparison and is unexpected.
    QTest::newRow("function not known") << "{Buchung.Datum} = Now()" << "Unbekanntes Wort „Now“.";
    QTest::newRow("impossible date") << "{Buchung.Datum} = Date(1997,2,29)" << "Date(1997,2,29) ist kein gültiges Datum.";
    QTest::newRow("date with two parts") << "{Buchung.Datum} = Date(1997,2)" << "„,“ wird erwartet.";
    QTest::newRow("number for a date") << "{Buchung.Datum} >= 19970301" << "Typen unverträglich: {Buchung.Datum} ist ein Datum, verglichen wird mit einer Zahl.";
    QTest::newRow("text for a number") << "{Buchung.KontoID} = \"3\"" << "Typen unverträglich";
    QTest::newRow("two fields") << "{Buchung.KontoID} = {Buchung.RubrikID}" << "Ein Vergleich braucht ein Feld auf der einen";
    QTest::newRow("two values") << "1 = 1" << "Ein Vergleich braucht ein Feld auf der einen";
    QTest::newRow("open text") << "{Konto.Bezeichnung} = \"abc" << "Der Text wird nicht mit \" abgeschlossen.";
    QTest::newRow("open brace") << "{Buchung.KontoID = 3" << "Die Klammer „{“ wird nicht geschlossen.";
    QTest::newRow("missing parenthesis") << "({Buchung.KontoID} = 3" << "„)“ wird erwartet.";
    QTest::newRow("ends early") << "{Buchung.KontoID} = 3 and" << "Die Formel endet vorzeitig.";
    QTest::newRow("no comparison") << "{Buchung.KontoID}" << "Ein Vergleich (=, <>, <, <=, >, >=) wird erwartet.";
    QTest::newRow("like is no operator") << "{Konto.Bezeichnung} like \"a\"" << "Ein Vergleich (=, <>, <, <=, >, >=) wird erwartet.";
    QTest::newRow("bad number") << "{Buchung.KontoID} = 1.2.3" << "„1.2.3“ ist keine gültige Zahl.";
    QTest::newRow("not is not offered") << "not {Buchung.KontoID} = 3" << "Unbekanntes Wort „not“.";
}

void tst_formulas::refused()
{
    QFETCH(QString, formula);
    QFETCH(QString, why);
    try {
        parseSelectionFormula(formula, statementFields());
        // QFAIL leaves the function after noting the failure, so a formula accepted by mistake
        // does not pass silently.
        QFAIL("the formula was accepted");
    } catch (const Error& error) {
        QCOMPARE(error.number(), int(EngineError::Formula));
        QVERIFY2(error.text().startsWith(QStringLiteral("Fehler in der Auswahlformel an Stelle ")), qPrintable(error.text()));
        QVERIFY2(error.text().contains(why), qPrintable(error.text()));
    }
}

void tst_formulas::formulaDates_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    // Month and day come without padding, 1 and not 01, whereas the value the parser returns is
    // padded ISO text.
    QTest::newRow("no leading zeros") << QDate(1997, 3, 1) << "Date(1997,3,1)";
    QTest::newRow("two digits") << QDate(1997, 12, 31) << "Date(1997,12,31)";
    QTest::newRow("leap day") << QDate(1996, 2, 29) << "Date(1996,2,29)";
}

void tst_formulas::formulaDates()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(formulaDate(date), text);
    // What the jobs write, the parser reads back as the same day.
    const SqlCondition condition = parseSelectionFormula(QStringLiteral("{Buchung.Datum} = ") + text, statementFields());
    QCOMPARE(condition.values, QVariantList{date.toString(Qt::ISODate)});
}

void tst_formulas::formulaFieldSettings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("setting");
    QTest::newRow("date") << "Von" << "01.03.1997" << "Von = \"01.03.1997\"";
    QTest::newRow("apostrophe") << "Konto" << "Omas 'Sparbuch'" << "Konto = \"Omas 'Sparbuch'\"";
    // The value Der "Notgroschen" ends in three quotes: two for the quote in the text, one that
    // closes the setting.
    QTest::newRow("double quotes doubled") << "Konto" << "Der \"Notgroschen\"" << "Konto = \"Der \"\"Notgroschen\"\"\"";
    QTest::newRow("umlauts") << "Monat" << "für den Monat März 1997" << "Monat = \"für den Monat März 1997\"";
    // An empty value still has its pair of quotes and reads back with its name, unlike an empty
    // setting, which has none.
    QTest::newRow("empty value") << "Per" << "" << "Per = \"\"";
}

void tst_formulas::formulaFieldSettings()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, setting);
    // Writing and reading are checked against the same text, so the two functions cannot drift
    // apart together.
    QCOMPARE(formulaFieldSetting(name, value), setting);
    const FormulaFieldValue read = parseFormulaFieldSetting(setting);
    QCOMPARE(read.name, name);
    QCOMPARE(read.value, value);
}

void tst_formulas::refusedFormulaFieldSettings_data()
{
    QTest::addColumn<QString>("setting");
    QTest::newRow("value not quoted") << "Von = 01.03.1997";
    QTest::newRow("no equals sign") << "Von \"01.03.1997\"";
    QTest::newRow("text after the value") << "Von = \"a\" + \"b\"";
    // The quote after a ends the value, so b and the last quote are left over and refused.
    QTest::newRow("inner quote not doubled") << "Konto = \"a\"b\"";
    QTest::newRow("no name") << "= \"a\"";
}

void tst_formulas::refusedFormulaFieldSettings()
{
    QFETCH(QString, setting);
    try {
        parseFormulaFieldSetting(setting);
        QFAIL("the setting was accepted");
    } catch (const Error& error) {
        // A number of its own separates field settings from selection formulas, whose errors carry
        // EngineError::Formula.
        QCOMPARE(error.number(), int(EngineError::FormulaField));
        QVERIFY2(error.text().startsWith(QStringLiteral("Fehler im Formelfeld an Stelle ")), qPrintable(error.text()));
    }
    // No setting at all is no override, not an error.
    QVERIFY(parseFormulaFieldSetting(u"").name.isEmpty());
}

QTEST_GUILESS_MAIN(tst_formulas)
#include "tst_formulas.moc"
