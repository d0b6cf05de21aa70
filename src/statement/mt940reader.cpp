#include "mt940reader.h"

#include "core/dates.h"
#include "statement/statementerror.h"

#include <QList>
#include <QRegularExpression>

namespace zelvin {

namespace {

// One field of the statement: its tag ("61", "60F"), its content with the lines it runs over, and the
// line of the file where it begins.
struct Field {
    QString tag;
    QStringList content;
    int line = 0;
};

const QRegularExpression& tagPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^:([0-9]{2}[A-Z]?):)"));
    return pattern;
}

QList<Field> fieldsOf(const QString& text)
{
    QList<Field> fields;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The envelope of a SWIFT message ({1:…}{2:…}{4:) and the end of a message ("-", "-}").
        if (line.startsWith(u'{')) {
            const qsizetype block4 = line.indexOf(QStringLiteral("{4:"));
            if (block4 < 0)
                continue;
            line = line.mid(block4 + 3);
            if (line.isEmpty())
                continue;
        }
        if (line == u"-" || line == u"-}") {
            fields << Field{QStringLiteral("-"), {}, int(i + 1)};
            continue;
        }
        const auto tag = tagPattern().match(line);
        if (tag.hasMatch()) {
            fields << Field{tag.captured(1), {line.mid(tag.capturedLength(0))}, int(i + 1)};
        } else if (!fields.isEmpty() && fields.last().tag != u"-" && !line.isEmpty()) {
            fields.last().content << line;
        }
    }
    return fields;
}

// "970531" as a date (two-digit years in the ledger's window 1930–2029).
std::optional<QDate> shortDate(QStringView yymmdd)
{
    return parseDate(QStringLiteral("%1.%2.%3").arg(yymmdd.mid(4, 2), yymmdd.mid(2, 2), yymmdd.left(2)));
}

// "1234,56": an amount as MT940 writes it, always with a decimal comma.
std::optional<Cents> mtAmount(QStringView text, bool negative)
{
    if (!text.contains(u','))
        return std::nullopt;
    return parseAmount(text, AmountStyle::Unsigned, negative ? Sign::Negate : Sign::Keep);
}

StatedBalance balanceOf(const Field& field, const QString& path, QString& currency)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(([CD])([0-9]{6})([A-Z]{3})([0-9]+,[0-9]*))")));
    const QString content = field.content.join(QString()).trimmed();
    const auto match = pattern.match(content);
    const auto date = match.hasMatch() ? shortDate(match.capturedView(2)) : std::nullopt;
    const auto amount = match.hasMatch() ? mtAmount(match.capturedView(4), match.capturedView(1) == u"D") : std::nullopt;
    if (!date || !amount) {
        throw faultAtLine(path, field.line, QStringLiteral("Der Saldo :%1: „%2“ ist unvollständig oder fehlerhaft.")
                                                .arg(field.tag, content));
    }
    if (currency.isEmpty())
        currency = match.captured(3);
    return {*date, *amount};
}

StatementLine lineOf(const Field& field, const QString& path)
{
    // Value date YYMMDD, booking date MMDD (may be missing), mark C/D/RC/RD, the third letter of the
    // currency (may be missing), the amount, the booking key N… / F…, references.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([0-9]{6})([0-9]{4})?(R?[CD])([A-Z])?([0-9]+,[0-9]*)([NFS][A-Z0-9]{3}))"));
    const QString content = field.content.value(0).trimmed();
    const auto match = pattern.match(content);
    if (!match.hasMatch())
        throw faultAtLine(path, field.line, QStringLiteral("Die Umsatzzeile :61: „%1“ ist unvollständig oder fehlerhaft.").arg(content));

    StatementLine line;
    line.sourceLine = field.line;
    const auto valueDate = shortDate(match.capturedView(1));
    if (!valueDate)
        throw faultAtLine(path, field.line, QStringLiteral("„%1“ in der Umsatzzeile :61: ist kein Datum.").arg(match.captured(1)));
    line.valueDate = *valueDate;
    line.bookingDate = *valueDate;
    if (match.capturedLength(2) > 0) {
        // The booking day has no year: that of the value date, or the one before or after it
        // around the turn of the year.
        const int month = match.capturedView(2).left(2).toInt();
        const int day = match.capturedView(2).mid(2).toInt();
        QDate best;
        for (int year : {valueDate->year() - 1, valueDate->year(), valueDate->year() + 1}) {
            const QDate candidate(year, month, day);
            if (candidate.isValid() && (!best.isValid() || qAbs(candidate.daysTo(*valueDate)) < qAbs(best.daysTo(*valueDate))))
                best = candidate;
        }
        if (!best.isValid())
            throw faultAtLine(path, field.line, QStringLiteral("„%1“ in der Umsatzzeile :61: ist kein Datum.").arg(match.captured(2)));
        line.bookingDate = best;
    }
    // A reversal of a credit takes money away, the reversal of a debit brings it back.
    const QStringView mark = match.capturedView(3);
    const bool negative = mark == u"D" || mark == u"RC";
    const auto amount = mtAmount(match.capturedView(5), negative);
    if (!amount)
        throw faultAtLine(path, field.line, QStringLiteral("„%1“ in der Umsatzzeile :61: ist kein Betrag.").arg(match.captured(5)));
    line.amount = *amount;
    return line;
}

// The remittance text of a SEPA payment holds its parts behind keys ("EREF+4711 MREF+M-1 SVWZ+Miete
// Mai"): the purpose is what stands behind SVWZ+, up to the next key. A text without SVWZ+ stays whole.
QString sepaPurpose(const QString& text)
{
    static const QRegularExpression key(QStringLiteral(R"((?<![A-Za-z])(EREF|KREF|MREF|CRED|DEBT|COAM|OAMT|SVWZ|ABWA|ABWE|IBAN|BIC)\+)"));
    QRegularExpressionMatchIterator keys = key.globalMatch(text);
    while (keys.hasNext()) {
        const QRegularExpressionMatch purpose = keys.next();
        if (purpose.captured(1) != u"SVWZ")
            continue;
        const qsizetype start = purpose.capturedEnd(0);
        const QRegularExpressionMatch next = key.match(text, start);
        return text.mid(start, next.hasMatch() ? next.capturedStart(0) - start : -1);
    }
    return text;
}

// The details :86: of a line: structured with German sub-fields ("005?00LASTSCHRIFT?20Miete…"), the
// text of a SEPA payment its purpose (SVWZ+), or free text.
void addDetails(StatementLine& line, const Field& field)
{
    const QString content = field.content.join(QString());
    static const QRegularExpression structured(QStringLiteral(R"(^[0-9]{3}(\D))"));
    const auto head = structured.match(content);
    if (!head.hasMatch()) {
        line.text = field.content.join(u' ').simplified();
        return;
    }
    const QChar separator = head.captured(1).at(0);
    QStringList remittance;
    QStringList name;
    QString bookingText;
    const QStringList parts = content.mid(3).split(separator, Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part.size() < 2 || !part[0].isDigit() || !part[1].isDigit())
            continue;
        const int code = part.left(2).toInt();
        const QString value = part.mid(2);
        if ((code >= 20 && code <= 29) || (code >= 60 && code <= 63))
            remittance << value;
        else if (code == 32 || code == 33)
            name << value;
        else if (code == 0)
            bookingText = value.trimmed();
    }
    // The remittance text comes in pieces of 27 characters: a full piece was cut where it ended, so
    // the next one goes on without a blank.
    QString text;
    for (qsizetype i = 0; i < remittance.size(); ++i) {
        if (i > 0 && remittance[i - 1].size() < 27)
            text += u' ';
        text += remittance[i];
    }
    line.text = sepaPurpose(text).simplified();
    if (line.text.isEmpty())
        line.text = bookingText;
    QString counterparty;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (i > 0 && name[i - 1].size() < 27)
            counterparty += u' ';
        counterparty += name[i];
    }
    line.counterparty = counterparty.simplified();
}

} // namespace

bool looksLikeMt940(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral(R"((^|\n)(\{[^\n]*\{4:\s*)?:(20|25|28C|60F|60M):)"));
    return pattern.match(text).hasMatch();
}

Statement readMt940(const QString& text, const QString& path)
{
    Statement statement;
    statement.format = StatementFormat::Mt940;
    const QList<Field> fields = fieldsOf(text);

    bool open = false;         // a statement has begun (:60F:) and not yet ended (:62F:)
    QString account;           // the account the statements are of (:25:)
    int lastLine = 0;
    StatementLine* current = nullptr; // the line that a :86: belongs to
    for (const Field& field : fields) {
        lastLine = field.line;
        if (field.tag == u"60F" || field.tag == u"60M") {
            if (open) {
                throw faultAtLine(path, field.line, QStringLiteral("Vor diesem Anfangssaldo fehlt der Schlusssaldo (:62F:) "
                                                                   "des Auszugs davor."));
            }
            const StatedBalance balance = balanceOf(field, path, statement.currency);
            if (!statement.opening)
                statement.opening = balance;
            open = true;
            current = nullptr;
        } else if (field.tag == u"61") {
            if (!open)
                throw faultAtLine(path, field.line, QStringLiteral("Vor der Umsatzzeile :61: steht kein Anfangssaldo (:60F:)."));
            statement.lines << lineOf(field, path);
            current = &statement.lines.last();
        } else if (field.tag == u"86") {
            if (current)
                addDetails(*current, field);
            current = nullptr;
        } else if (field.tag == u"62F" || field.tag == u"62M") {
            if (!open)
                throw faultAtLine(path, field.line, QStringLiteral("Vor dem Schlusssaldo :62F: steht kein Anfangssaldo (:60F:)."));
            statement.closing = balanceOf(field, path, statement.currency);
            open = false;
            current = nullptr;
        } else if (field.tag == u"25") {
            const QString number = field.content.join(QString()).trimmed();
            if (account.isEmpty())
                account = number;
            else if (number != account)
                throw faultAtLine(path, field.line, QStringLiteral("Die Datei enthält Auszüge mehrerer Konten (%1 und %2); "
                                                                   "bitte lesen Sie je Konto eine eigene Datei ein.")
                                                        .arg(account, number));
            current = nullptr;
        } else {
            current = nullptr;
        }
    }
    if (open) {
        throw unreadableFile(path, QStringLiteral("Sie endet nach Zeile %1 ohne den Schlusssaldo (:62F:) und ist daher unvollständig.")
                                       .arg(lastLine));
    }
    if (!statement.opening)
        throw unreadableFile(path, QStringLiteral("Sie enthält keinen Anfangssaldo (:60F:)."));
    // The opening balance is the account's at the end of its day (the closing balance of the
    // statement before): the period begins the day after, or with an earlier line where a bank dates
    // the opening balance on its first day.
    statement.from = statement.opening->date.addDays(1);
    if (statement.closing && statement.from > statement.closing->date)
        statement.from = statement.closing->date;
    completePeriod(statement);
    return statement;
}

} // namespace zelvin
