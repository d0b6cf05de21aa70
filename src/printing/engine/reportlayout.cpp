/*
 * Reads a JSON layout file into a ReportLayout and checks its entries on the way. loadLayout
 * parses the file once and passes the root object and one growing layout through five readers,
 * whose order matters: columns look up fields, figures look up fields and columns, and the opening
 * line looks up a selectable field. Reader supplies the typed access to entries and the error for
 * a damaged file; the first fault found ends the reading. liveTerm and liveTable recognise the
 * live(...) terms in the layout's SQL.
 */
#include "reportlayout.h"

#include "engineerrors.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace zelvin::report {

namespace {

// Typed access to the entries of one file, whose path it keeps for the messages. Since fail
// throws, code after a failed check can rely on the value.
class Reader {
public:
    explicit Reader(QString path) : m_path(std::move(path)) {}

    [[noreturn]] void fail(const QString& why) const
    {
        throw engineError(EngineError::LayoutDamaged,
                          QStringLiteral("Die Berichtsdatei „%1“ ist fehlerhaft: %2").arg(m_path, why));
    }

    // A required entry must be a text that is not empty. An optional one may be absent or empty,
    // but one of another type still fails.
    QString text(const QJsonObject& object, const char* key, bool required = true) const
    {
        const QJsonValue value = object.value(QLatin1String(key));
        // Only an absent entry counts as undefined; "where": null is present, is no text and fails
        // below.
        if (value.isUndefined() && !required)
            return {};
        if (!value.isString() || (required && value.toString().isEmpty()))
            fail(QStringLiteral("Der Eintrag „%1“ fehlt oder ist kein Text.").arg(QLatin1String(key)));
        return value.toString();
    }

    // An absent list reads as an empty one, so callers that need at least one entry check that
    // themselves.
    QJsonArray array(const QJsonObject& object, const char* key) const
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            return {};
        if (!value.isArray())
            fail(QStringLiteral("Der Eintrag „%1“ ist keine Liste.").arg(QLatin1String(key)));
        return value.toArray();
    }

    // what is the subject of the German message, so it has to fit at the start of a sentence.
    QJsonObject object(const QJsonValue& value, const QString& what) const
    {
        if (!value.isObject())
            fail(QStringLiteral("%1 ist kein Objekt.").arg(what));
        return value.toObject();
    }

private:
    QString m_path;
};

// Compares names exactly, including case, and gives -1 when there is none.
int indexOf(const QList<QueryField>& fields, const QString& name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name == name)
            return i;
    }
    return -1;
}

} // namespace

const QRegularExpression& liveTerm()
{
    // The word boundary keeps a longer name such as alive(...) from matching, and the capture ends
    // at the first closing parenthesis: live(Konto) gives "Konto", live() an empty text. Compiled
    // once, on the first call.
    static const QRegularExpression term(QStringLiteral("\\blive\\(([^)]*)\\)"));
    return term;
}

std::optional<MasterTable> liveTable(QStringView named)
{
    // The comparison is exact, so case and blanks inside the parentheses count.
    if (named == tableName(MasterTable::Konto))
        return MasterTable::Konto;
    if (named == tableName(MasterTable::Rubrik))
        return MasterTable::Rubrik;
    return std::nullopt;
}

namespace {

// The file's JSON object; a missing, unreadable or damaged file is an engine error.
QJsonObject layoutDocument(const QString& path, const Reader& reader)
{
    QFile file(path);
    // Checked before opening, so that a missing file gets its own error and not the one for a
    // damaged layout. A directory of that name counts as missing too.
    if (!QFileInfo(path).isFile()) {
        throw engineError(EngineError::LayoutMissing,
                          QStringLiteral("Die Berichtsdatei „%1“ wurde nicht gefunden.").arg(path));
    }
    if (!file.open(QIODevice::ReadOnly))
        reader.fail(file.errorString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // The offset tells the user where in the file the parser stopped.
    if (parseError.error != QJsonParseError::NoError)
        reader.fail(QStringLiteral("%1 (Zeichen %2).").arg(parseError.errorString()).arg(parseError.offset));
    // Valid JSON may also be a list at the top, which holds no named entries to read.
    if (!document.isObject())
        reader.fail(QStringLiteral("Die Datei enthält kein Berichtslayout."));
    return document.object();
}

// The title, the database, the query's clauses, the formula fields and the heading lines.
void readLayoutQuery(const Reader& reader, const QJsonObject& root, ReportLayout& layout)
{
    // Title, database and from are required; the other clauses stay empty when the file leaves
    // them out.
    layout.title = reader.text(root, "title");
    layout.databaseFile = reader.text(root, "database");
    layout.from = reader.text(root, "from");
    layout.where = reader.text(root, "where", false);
    layout.groupBy = reader.text(root, "groupBy", false);
    layout.having = reader.text(root, "having", false);
    layout.orderBy = reader.text(root, "orderBy", false);

    // toObject gives an empty object when the entry is absent, so a layout without formula fields
    // is valid.
    const QJsonObject formulaFields = root.value(QStringLiteral("formulaFields")).toObject();
    for (auto it = formulaFields.begin(); it != formulaFields.end(); ++it)
        layout.formulaFields.append({it.key(), it.value().toString()});
    for (const QJsonValue& line : reader.array(root, "heading")) {
        // Only the type is checked: an empty text stays in the list and takes up a blank heading
        // line.
        if (!line.isString())
            reader.fail(QStringLiteral("Eine Zeile der Überschrift ist kein Text."));
        layout.heading << line.toString();
    }
}

// The fields a selection formula may name, each with its SQL and its type.
void readLayoutSelectable(const Reader& reader, const QJsonObject& root, ReportLayout& layout)
{
    // Without this entry no field is selectable, and then an opening line is refused as well,
    // because its date field has to be found here.
    const QJsonObject selectable = root.value(QStringLiteral("selectable")).toObject();
    for (auto it = selectable.begin(); it != selectable.end(); ++it) {
        const QJsonObject entry = reader.object(it.value(), QStringLiteral("Das auswählbare Feld „%1“").arg(it.key()));
        SelectableField field;
        field.sql = reader.text(entry, "sql");
        const QString type = reader.text(entry, "type");
        // The type has no default, unlike a column's kind: an absent or unknown one fails.
        if (type == u"number")
            field.type = FieldType::Number;
        else if (type == u"text")
            field.type = FieldType::Text;
        else if (type == u"date")
            field.type = FieldType::Date;
        else
            reader.fail(QStringLiteral("Unbekannter Typ „%1“ des Feldes „%2“.").arg(type, it.key()));
        // Keys are stored in lower case, "Buchung.Datum" as "buchung.datum", so look-ups have to
        // lower their name first, as readLayoutTotals does.
        layout.selectable.insert(it.key().toLower(), field);
    }
}

// The fields the query reads: plain names, each once, at least one; live(...) names Konto or Rubrik.
void readLayoutFields(const Reader& reader, const QJsonObject& root, ReportLayout& layout)
{
    // Without the Unicode option \w covers ASCII letters, digits and the underscore, so a name
    // with a blank or an umlaut is refused.
    static const QRegularExpression plainName(QStringLiteral("^\\w+$"));
    for (const QJsonValue& value : reader.array(root, "fields")) {
        const QJsonObject entry = reader.object(value, QStringLiteral("Ein Feld"));
        QueryField field{reader.text(entry, "name"), reader.text(entry, "sql")};
        // indexOf sees the fields read so far. Refusing a repeated name keeps every later look-up
        // by name unambiguous.
        if (!plainName.match(field.name).hasMatch() || indexOf(layout.fields, field.name) >= 0)
            reader.fail(QStringLiteral("Der Feldname „%1“ ist ungültig oder doppelt.").arg(field.name));
        layout.fields << field;
    }
    if (layout.fields.isEmpty())
        reader.fail(QStringLiteral("Der Bericht liest keine Felder."));

    // The live(...) terms are checked while loading, so a wrong table name is reported as a fault
    // of the layout before any SQL runs. groupBy and orderBy are not searched.
    QStringList queryParts{layout.from, layout.where, layout.having};
    for (const QueryField& field : layout.fields)
        queryParts << field.sql;
    for (const QString& part : queryParts) {
        // One part may hold several terms; each is checked, and live(Bank) would fail with the
        // whole term in the message.
        for (auto it = liveTerm().globalMatch(part); it.hasNext();) {
            const QRegularExpressionMatch live = it.next();
            if (!liveTable(live.capturedView(1)))
                reader.fail(QStringLiteral("„%1“ nennt weder Konto noch Rubrik.").arg(live.captured(0)));
        }
    }
}

// The index of the field an entry names under "field".
int layoutFieldIndex(const Reader& reader, const QJsonObject& entry, const ReportLayout& layout)
{
    // Columns and figures keep this index, not the name, so the order of layout.fields must not
    // change once it has been handed out.
    const QString name = reader.text(entry, "field");
    const int index = indexOf(layout.fields, name);
    if (index < 0)
        reader.fail(QStringLiteral("Das Feld „%1“ gibt es nicht.").arg(name));
    return index;
}

// Reads the columns in the order they are printed, at least one. The fields must be complete by
// now, as each column refers to one by index.
void readLayoutColumns(const Reader& reader, const QJsonObject& root, ReportLayout& layout)
{
    for (const QJsonValue& value : reader.array(root, "columns")) {
        const QJsonObject entry = reader.object(value, QStringLiteral("Eine Spalte"));
        ReportColumn column;
        column.title = reader.text(entry, "title", false);
        column.field = layoutFieldIndex(reader, entry, layout);
        const QString kind = reader.text(entry, "kind", false);
        // A column without a kind shows its value as text.
        if (kind.isEmpty() || kind == u"text")
            column.kind = CellKind::Text;
        else if (kind == u"date")
            column.kind = CellKind::Date;
        else if (kind == u"amount")
            column.kind = CellKind::Amount;
        else
            reader.fail(QStringLiteral("Unbekannte Darstellung „%1“.").arg(kind));
        // An absent width becomes 0, and such columns share what the fixed ones leave: of 178 mm
        // printable, widths of 22 and 60 leave 96, so two columns without a width get 48 each.
        column.widthMm = entry.value(QStringLiteral("width")).toDouble(0);
        // A negative width would lower the sum of the fixed widths and so distort the share of the
        // others.
        if (column.widthMm < 0)
            reader.fail(QStringLiteral("Die Breite der Spalte „%1“ ist negativ.").arg(column.title));
        column.wrap = entry.value(QStringLiteral("wrap")).toBool(false);
        layout.columns << column;
    }
    if (layout.columns.isEmpty())
        reader.fail(QStringLiteral("Der Bericht hat keine Spalten."));
}

// A figure of a total: the field it adds up and the column it stands in.
TotalFigure layoutFigure(const Reader& reader, const QJsonObject& figureEntry, const ReportLayout& layout)
{
    // plusOpening stays false here; only the total lines read it.
    TotalFigure figure;
    figure.field = layoutFieldIndex(reader, figureEntry, layout);
    // The title is required here, so a column without one cannot carry a figure.
    const QString columnTitle = reader.text(figureEntry, "column");
    figure.column = -1;
    // The search runs on to the end: where several columns share a title, the last one is taken.
    for (int i = 0; i < layout.columns.size(); ++i) {
        if (layout.columns[i].title == columnTitle)
            figure.column = i;
    }
    if (figure.column < 0)
        reader.fail(QStringLiteral("Die Spalte „%1“ gibt es nicht.").arg(columnTitle));
    return figure;
}

// The opening line (before a date field of the selection) and the total lines.
void readLayoutTotals(const Reader& reader, const QJsonObject& root, ReportLayout& layout)
{
    const QJsonValue openingValue = root.value(QStringLiteral("opening"));
    // Without the entry layout.opening stays unset, which is how the renderer knows to draw no
    // such line.
    if (!openingValue.isUndefined()) {
        const QJsonObject entry = reader.object(openingValue, QStringLiteral("Die Anfangszeile"));
        OpeningLine opening;
        opening.label = reader.text(entry, "label");
        // The opening line names its column and field in its own entry, not in a list of figures
        // as a total does.
        opening.figure = layoutFigure(reader, entry, layout);
        opening.before = reader.text(entry, "before").toLower();
        // Existence is tested first, so the type is looked up only for a known key. The message
        // reads the entry again to show the name as the file spells it.
        if (!layout.selectable.contains(opening.before) || layout.selectable[opening.before].type != FieldType::Date)
            reader.fail(QStringLiteral("„%1“ ist kein auswählbares Datumsfeld.").arg(reader.text(entry, "before")));
        // Set before the totals are read, since their plusOpening check looks at it.
        layout.opening = opening;
    }

    for (const QJsonValue& value : reader.array(root, "totals")) {
        const QJsonObject entry = reader.object(value, QStringLiteral("Eine Summenzeile"));
        TotalLine line;
        line.label = reader.text(entry, "label");
        // A total without figures is allowed and prints just its label.
        for (const QJsonValue& figureValue : reader.array(entry, "figures")) {
            const QJsonObject figureEntry = reader.object(figureValue, QStringLiteral("Eine Summe"));
            TotalFigure figure = layoutFigure(reader, figureEntry, layout);
            figure.plusOpening = figureEntry.value(QStringLiteral("plusOpening")).toBool(false);
            // There must be a balance to add: with an opening of 10000 cents and rows adding up to
            // 2550, such a figure shows 12550.
            if (figure.plusOpening && !layout.opening)
                reader.fail(QStringLiteral("Eine Summe zählt die Anfangszeile hinzu, die der Bericht nicht hat."));
            line.figures << figure;
        }
        layout.totals << line;
    }
}

} // namespace

ReportLayout loadLayout(const QString& path)
{
    const Reader reader(path);
    const QJsonObject root = layoutDocument(path, reader);
    ReportLayout layout;
    layout.path = path;
    readLayoutQuery(reader, root, layout);
    readLayoutSelectable(reader, root, layout);
    readLayoutFields(reader, root, layout);
    readLayoutColumns(reader, root, layout);
    readLayoutTotals(reader, root, layout);
    // Reached only when all five readers have passed, so a caller never gets a half-read layout.
    return layout;
}

} // namespace zelvin::report
