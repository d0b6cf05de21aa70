/*
 * Translates selection formulas into SQL conditions with a ? in place of each value, and writes
 * and reads formula field settings. Lexer cuts the text into tokens on demand; Parser holds one
 * token ahead and builds the SQL while it descends from "or" through "and" to the single
 * comparison. The values gather in m_values in the order of their placeholders, so the reading
 * order must not change. Whatever is refused leaves through Lexer::fail as an exception with the
 * position, so no half-translated condition is returned.
 */
#include "formulas.h"

#include "engineerrors.h"
#include "core/dates.h"

#include <optional>

namespace zelvin::report {

namespace {

enum class TokenKind { End, Field, Number, Text, Word, OpenParen, CloseParen, Comma, Compare };

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;  // field name (inside the braces), number, text value, word or operator
    qsizetype position = 0; // 1-based, for the message
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Splits a formula into tokens; throws with the position of anything it does not know.
class Lexer {
public:
    Lexer(QStringView text, EngineError error) : m_text(text), m_error(error) {}

    // Returns the token at m_pos and moves past it. At the end of the text it gives End however
    // often it is called, with the position one past the last character.
    Token next()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        Token token;
        token.position = m_pos + 1;
        if (m_pos >= m_text.size())
            return token;
        const QChar c = m_text[m_pos];
        if (c == u'{') {
            // The first closing brace ends the name, so a name cannot contain one. For "{Betrag}"
            // at 0 the brace is found at 7 and the 6 characters between are kept; blanks at the
            // edges are dropped, those inside stay.
            const qsizetype close = m_text.indexOf(u'}', m_pos);
            if (close < 0)
                fail(token.position, QStringLiteral("Die Klammer „{“ wird nicht geschlossen."));
            token.kind = TokenKind::Field;
            token.text = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed().toString();
            m_pos = close + 1;
        } else if (c.isDigit() || (c == u'-' && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit())) {
            // The first character is taken unseen because it may be the minus sign, which counts
            // only directly before a digit. Digits and points are gathered without a check:
            // "1.2.3" becomes one token and is refused later by Parser::number().
            const qsizetype start = m_pos++;
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
                ++m_pos;
            token.kind = TokenKind::Number;
            token.text = m_text.mid(start, m_pos - start).toString();
        } else if (c == u'"' || c == u'\'') {
            token.kind = TokenKind::Text;
            token.text = readText(c);
        } else if (c.isLetter()) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && isWordChar(m_text[m_pos]))
                ++m_pos;
            token.kind = TokenKind::Word;
            token.text = m_text.mid(start, m_pos - start).toString();
        } else if (c == u'(' || c == u')' || c == u',') {
            token.kind = c == u'(' ? TokenKind::OpenParen : c == u')' ? TokenKind::CloseParen : TokenKind::Comma;
            token.text = c;
            ++m_pos;
        } else if (c == u'=' || c == u'<' || c == u'>') {
            token.kind = TokenKind::Compare;
            token.text = c;
            ++m_pos;
            // Joins <=, >= and <> when the two characters touch. Nothing is joined to a leading
            // "=", so "=<" gives two tokens and the parser refuses the second as an operand.
            if (m_pos < m_text.size() && c != u'=' && (m_text[m_pos] == u'=' || (c == u'<' && m_text[m_pos] == u'>'))) {
                token.text += m_text[m_pos];
                ++m_pos;
            }
        } else {
            fail(token.position, QStringLiteral("Das Zeichen „%1“ ist hier nicht erlaubt.").arg(c));
        }
        return token;
    }

    [[noreturn]] void fail(qsizetype position, const QString& why) const
    {
        const QString what = m_error == EngineError::Formula ? QStringLiteral("Fehler in der Auswahlformel")
                                                             : QStringLiteral("Fehler im Formelfeld");
        // The reason goes in last, so a percent sign in quoted user text is not taken for a
        // marker.
        throw engineError(m_error, QStringLiteral("%1 an Stelle %2: %3").arg(what).arg(position).arg(why));
    }

private:
    // A quoted text; the quotation mark doubled inside stands for itself.
    QString readText(QChar quote)
    {
        // Serves as the index of the first character after the quotation mark and, counted from 1,
        // as the position of the mark itself in the message below.
        const qsizetype start = m_pos + 1;
        QString value;
        for (qsizetype i = start; i < m_text.size(); ++i) {
            if (m_text[i] != quote) {
                value += m_text[i];
                continue;
            }
            // With double quotation marks, "a""b" reads as a"b. The lookahead comes before the end
            // is accepted, otherwise the text would stop after a.
            if (i + 1 < m_text.size() && m_text[i + 1] == quote) {
                value += quote;
                ++i;
                continue;
            }
            m_pos = i + 1;
            return value;
        }
        fail(start, QStringLiteral("Der Text wird nicht mit %1 abgeschlossen.").arg(quote));
    }

    QStringView m_text;
    EngineError m_error;
    qsizetype m_pos = 0;
};

QString sqlOperator(const QString& op)
{
    return op; // =, <>, <, <=, >, >= mean the same in SQL
}

// Turns the operator round for a comparison written value first: 5 < {Betrag} means {Betrag} > 5.
// = and <> read the same from both sides and fall through.
QString mirrored(const QString& op)
{
    if (op == u"<")
        return QStringLiteral(">");
    if (op == u"<=")
        return QStringLiteral(">=");
    if (op == u">")
        return QStringLiteral("<");
    if (op == u">=")
        return QStringLiteral("<=");
    return op;
}

// The messages need two German cases: "ist eine Zahl", but "verglichen wird mit einer Zahl".
QString typeName(FieldType type, bool dative = false)
{
    if (dative) {
        switch (type) {
        case FieldType::Number:
            return QStringLiteral("einer Zahl");
        case FieldType::Text:
            return QStringLiteral("einem Text");
        case FieldType::Date:
            return QStringLiteral("einem Datum");
        }
    }
    switch (type) {
    case FieldType::Number:
        return QStringLiteral("eine Zahl");
    case FieldType::Text:
        return QStringLiteral("ein Text");
    case FieldType::Date:
        return QStringLiteral("ein Datum");
    }
    return {};
}

// One side of a comparison: a field or a value.
struct Operand {
    // Null marks a value. Otherwise it points into the caller's field table, which must stay
    // unchanged during the parse.
    const SelectableField* field = nullptr;
    QString fieldName;
    FieldType type = FieldType::Number;
    QVariant value;
    qsizetype position = 0;
};

// Recursive descent: each method starts with m_token on its first token and leaves it on the first
// one it did not use.
class Parser {
public:
    Parser(QStringView formula, const SelectableFields& fields)
        : m_lexer(formula, EngineError::Formula), m_fields(fields)
    {
        // The first token is read here, so the constructor can already throw.
        advance();
    }

    SqlCondition parse()
    {
        SqlCondition condition;
        // An empty or blank formula is no error: it gives a condition without SQL, values or
        // terms.
        if (m_token.kind == TokenKind::End)
            return condition;
        QList<SqlTerm> terms;
        condition.sql = andExpression(&terms);
        if (isWord(u"or")) {
            while (isWord(u"or")) {
                advance();
                condition.sql = QStringLiteral("(%1 OR %2)").arg(condition.sql, andExpression());
            }
            // After an "or" the parts joined by "and" no longer hold each on its own, so the list
            // collected so far is replaced by one term with the whole condition, all its values
            // and no field or operator.
            terms = {SqlTerm{condition.sql, m_values, {}, {}}};
        }
        if (m_token.kind != TokenKind::End)
            m_lexer.fail(m_token.position, QStringLiteral("Unerwartet: „%1“.").arg(m_token.text));
        condition.values = m_values;
        condition.terms = terms;
        return condition;
    }

private:
    void advance() { m_token = m_lexer.next(); }

    bool isWord(const char16_t* word) const
    {
        return m_token.kind == TokenKind::Word && m_token.text.compare(QStringView(word), Qt::CaseInsensitive) == 0;
    }

    // Serves the inside of parentheses; parse() handles the outermost "or" itself because it must
    // also settle the terms. Since each side is a whole "and" chain, "a or b and c" becomes (a OR
    // (b AND c)).
    QString orExpression()
    {
        QString sql = andExpression();
        while (isWord(u"or")) {
            advance();
            sql = QStringLiteral("(%1 OR %2)").arg(sql, andExpression());
        }
        return sql;
    }

    // terms, when given, receives each part joined by "and".
    QString andExpression(QList<SqlTerm>* terms = nullptr)
    {
        QString sql = term(terms);
        while (isWord(u"and")) {
            advance();
            // Each step wraps what has been read so far: "a and b and c" becomes ((a AND b) AND
            // c).
            sql = QStringLiteral("(%1 AND %2)").arg(sql, term(terms));
        }
        return sql;
    }

    QString term(QList<SqlTerm>* terms)
    {
        // Marks where this term's values begin. In "{A} = 1 and ({B} = 2 or {C} = 3)" the second
        // term starts at 1 and so takes 2 and 3.
        const qsizetype firstValue = m_values.size();
        m_lastField.clear();
        m_lastOp.clear();
        const QString sql = primary();
        if (terms)
            *terms << SqlTerm{sql, m_values.mid(firstValue), m_lastField, m_lastOp};
        return sql;
    }

    QString primary()
    {
        if (m_token.kind == TokenKind::OpenParen) {
            advance();
            const QString inner = orExpression();
            expect(TokenKind::CloseParen, QStringLiteral("„)“"));
            // The last comparison inside has left its field and operator behind. They are cleared
            // so that a term in parentheses, even one with a single comparison, names neither.
            m_lastField.clear();
            m_lastOp.clear();
            // No parentheses are added, because every AND and OR already brings its own.
            return inner;
        }
        return comparison();
    }

    QString comparison()
    {
        const Operand left = operand();
        if (m_token.kind != TokenKind::Compare)
            m_lexer.fail(m_token.position, QStringLiteral("Ein Vergleich (=, <>, <, <=, >, >=) wird erwartet."));
        // Copied before advance(), which overwrites m_token.
        const QString op = m_token.text;
        advance();
        const Operand right = operand();

        // True when both sides are fields or both are values.
        if ((left.field != nullptr) == (right.field != nullptr)) {
            m_lexer.fail(left.position, QStringLiteral("Ein Vergleich braucht ein Feld auf der einen und einen Wert "
                                                       "auf der anderen Seite."));
        }
        const Operand& field = left.field ? left : right;
        const Operand& value = left.field ? right : left;
        if (field.type != value.type) {
            m_lexer.fail(value.position, QStringLiteral("Typen unverträglich: {%1} ist %2, verglichen wird mit %3.")
                                             .arg(field.fieldName, typeName(field.type), typeName(value.type, true)));
        }
        // Appended in the same step that produces the ?, which keeps values and placeholders in
        // step.
        m_values << value.value;
        m_lastField = field.fieldName.toLower();
        // The SQL puts the field first whichever way the formula was written, so a leading value
        // needs the mirrored operator.
        m_lastOp = sqlOperator(left.field ? op : mirrored(op));
        return QStringLiteral("%1 %2 ?").arg(field.field->sql, m_lastOp);
    }

    Operand operand()
    {
        Operand result;
        result.position = m_token.position;
        switch (m_token.kind) {
        case TokenKind::Field: {
            // Field names match in any letter case, provided the table's keys are in lower case.
            const auto found = m_fields.constFind(m_token.text.toLower());
            if (found == m_fields.constEnd())
                m_lexer.fail(m_token.position, QStringLiteral("Das Feld {%1} ist in diesem Bericht nicht auswählbar.").arg(m_token.text));
            result.field = &found.value();
            result.fieldName = m_token.text;
            result.type = found->type;
            advance();
            return result;
        }
        case TokenKind::Number:
            result.type = FieldType::Number;
            result.value = number(m_token);
            advance();
            return result;
        case TokenKind::Text:
            result.type = FieldType::Text;
            result.value = m_token.text;
            advance();
            return result;
        case TokenKind::Word:
            if (isWord(u"Date")) {
                result.type = FieldType::Date;
                // date() reads through the closing parenthesis, so no advance() follows here as it
                // does for the other values.
                result.value = isoDate(date());
                return result;
            }
            // fail() does not return, so control never runs on into the default case.
            m_lexer.fail(m_token.position, QStringLiteral("Unbekanntes Wort „%1“.").arg(m_token.text));
        default:
            break;
        }
        m_lexer.fail(m_token.position, m_token.kind == TokenKind::End
                                           ? QStringLiteral("Die Formel endet vorzeitig.")
                                           : QStringLiteral("Ein Feld oder ein Wert wird erwartet, nicht „%1“.").arg(m_token.text));
    }

    // A number without a point stays a 64-bit integer and one with a point becomes a double. A
    // whole number too large for 64 bits, such as 9223372036854775808, is refused instead of being
    // rounded.
    QVariant number(const Token& token) const
    {
        bool ok = false;
        if (!token.text.contains(u'.')) {
            const qlonglong whole = token.text.toLongLong(&ok);
            if (ok)
                return whole;
        } else {
            const double fraction = token.text.toDouble(&ok);
            if (ok)
                return fraction;
        }
        m_lexer.fail(token.position, QStringLiteral("„%1“ ist keine gültige Zahl.").arg(token.text));
    }

    // Date(year, month, day)
    QDate date()
    {
        // Kept for the last check, which faults the date as a whole and points at the word Date.
        const qsizetype position = m_token.position;
        advance();
        expect(TokenKind::OpenParen, QStringLiteral("„(“"));
        int parts[3] = {};
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                expect(TokenKind::Comma, QStringLiteral("„,“"));
            bool ok = m_token.kind == TokenKind::Number;
            // toInt() clears ok for a fraction such as 3.5 and for a number beyond the range of
            // int.
            if (ok)
                parts[i] = m_token.text.toInt(&ok);
            if (!ok)
                m_lexer.fail(m_token.position, QStringLiteral("Date braucht drei ganze Zahlen: Jahr, Monat, Tag."));
            advance();
        }
        expect(TokenKind::CloseParen, QStringLiteral("„)“"));
        const QDate value(parts[0], parts[1], parts[2]);
        // isValid() refuses days such as Date(2023,2,29), but QDate accepts negative years, so the
        // year is tested separately.
        if (!value.isValid() || parts[0] < 1)
            m_lexer.fail(position, QStringLiteral("Date(%1,%2,%3) ist kein gültiges Datum.").arg(parts[0]).arg(parts[1]).arg(parts[2]));
        return value;
    }

    // Steps over a token of the given kind or throws; what is only the wording for the message.
    void expect(TokenKind kind, const QString& what)
    {
        if (m_token.kind != kind)
            m_lexer.fail(m_token.position, QStringLiteral("%1 wird erwartet.").arg(what));
        advance();
    }

    Lexer m_lexer;
    const SelectableFields& m_fields;
    Token m_token;
    // Shared by the whole parse and only ever appended to, which lets term() cut out its own
    // share.
    QVariantList m_values;
    QString m_lastField, m_lastOp; // of the comparison just read
};

} // namespace

SqlCondition parseSelectionFormula(QStringView formula, const SelectableFields& fields)
{
    return Parser(formula, fields).parse();
}

// Writes what Parser::date() reads: 3 May 2024 gives Date(2024,5,3). An invalid date gives
// Date(0,0,0), which the parser refuses.
QString formulaDate(const QDate& date)
{
    return QStringLiteral("Date(%1,%2,%3)").arg(date.year()).arg(date.month()).arg(date.day());
}

// The counterpart of parseFormulaFieldSetting(): a"b for Titel gives Titel = "a""b". The name goes
// in unchecked and reads back only if it starts with a letter and consists of letters, digits and
// underscores.
QString formulaFieldSetting(const QString& name, const QString& value)
{
    QString doubled = value;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return name + QStringLiteral(" = \"") + doubled + u'"';
}

FormulaFieldValue parseFormulaFieldSetting(QStringView setting)
{
    Lexer lexer(setting, EngineError::FormulaField);
    const Token name = lexer.next();
    // A blank setting gives an empty result instead of an error.
    if (name.kind == TokenKind::End)
        return {};
    if (name.kind != TokenKind::Word)
        lexer.fail(name.position, QStringLiteral("Der Name des Formelfelds wird erwartet."));
    const Token equals = lexer.next();
    // The lexer gives <, <> and the others the same kind, so the text must be compared too.
    if (equals.kind != TokenKind::Compare || equals.text != u"=")
        lexer.fail(equals.position, QStringLiteral("„=“ wird erwartet."));
    const Token value = lexer.next();
    if (value.kind != TokenKind::Text)
        lexer.fail(value.position, QStringLiteral("Ein Text in Anführungszeichen wird erwartet."));
    // Exactly one setting is allowed; anything after the closing quotation mark is refused.
    const Token end = lexer.next();
    if (end.kind != TokenKind::End)
        lexer.fail(end.position, QStringLiteral("Unerwartet: „%1“.").arg(end.text));
    return {name.text, value.text};
}

} // namespace zelvin::report
