#include "mt940reader.h"

#include "core/dates.h"
#include "statement/sepatext.h"
#include "statement/statementerror.h"
#include "statement/statementlimits.h"
#include "statement/statementparts.h"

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

// The length of the end of a SWIFT message at a place of a line ("-" or "-}", then the line's end,
// the trailer "{5:…}" or the next message's header "{1:…}"); 0 where none ends there.
qsizetype messageEndAt(const QString& line, qsizetype at)
{
    const auto endsOrBlock = [&line](qsizetype i) { return i == line.size() || line[i] == u'{'; };
    if (line[at] != u'-')
        return 0;
    if (endsOrBlock(at + 1))
        return 1;
    return line[at + 1] == u'}' && endsOrBlock(at + 2) ? 2 : 0;
}

// Where a message's end "-}" stands in a line from a place on (a field that ends with it: "…1104,50-}"),
// or the line's length.
qsizetype messageEndFrom(const QString& line, qsizetype from)
{
    for (qsizetype i = line.indexOf(QStringLiteral("-}"), from); i >= 0; i = line.indexOf(QStringLiteral("-}"), i + 1)) {
        if (messageEndAt(line, i) == 2)
            return i;
    }
    return line.size();
}

// A line without the control characters a transfer leaves between messages (SOH, ETX, SUB, …).
QString withoutControls(QString line)
{
    line.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    return line;
}

QList<Field> fieldsOf(const QString& text)
{
    QList<Field> fields;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = withoutControls(lines[i]);
        const int number = int(i + 1);
        // A line may hold a message's end, its trailer, the next one's header and its first field:
        // they are taken off its front one after the other (by position: a line of a million
        // message ends is read in one pass).
        qsizetype at = 0;
        while (at < line.size()) {
            if (line[at] == u'{') {
                // The envelope of a SWIFT message ({1:…}{2:…}{4:) or its trailer ({5:…}).
                const qsizetype block4 = line.indexOf(QStringLiteral("{4:"), at);
                at = block4 < 0 ? line.size() : block4 + 3;
                continue;
            }
            if (const qsizetype end = messageEndAt(line, at); end > 0) {
                fields << Field{QStringLiteral("-"), {}, number};
                at += end;
                continue;
            }
            // A field whose line ends with the message's end ("…1104,50-}").
            const qsizetype segmentEnd = messageEndFrom(line, at);
            const QString segment = line.mid(at, segmentEnd - at);
            const auto tag = tagPattern().match(segment);
            if (tag.hasMatch()) {
                fields << Field{tag.captured(1), {segment.mid(tag.capturedLength(0))}, number};
            } else if (!fields.isEmpty() && fields.last().tag != u"-") {
                fields.last().content << segment;
            }
            at = segmentEnd;
        }
    }
    return fields;
}

// "970531" as a date (two-digit years in the ledger's window 1930–2029).
std::optional<QDate> shortDate(QStringView yymmdd)
{
    return parseDate(QStringLiteral("%1.%2.%3").arg(yymmdd.mid(4, 2), yymmdd.mid(2, 2), yymmdd.left(2)));
}

// "1234,56": an amount as MT940 writes it, always with a decimal comma; nothing when it is none, a
// refusal naming the line when the ledger cannot take it (statementAmount).
std::optional<Cents> mtAmount(QStringView text, bool negative, const QString& path, int line)
{
    const auto amount = text.contains(u',') ? readAmount(text, AmountStyle::Unsigned) : std::nullopt;
    if (!amount)
        return std::nullopt;
    return statementAmount(*amount, negative, path, line, text);
}

StatedBalance balanceOf(const Field& field, const QString& path, QString& currency)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(([CD])([0-9]{6})([A-Z]{3})([0-9]+,[0-9]*))")));
    const QString content = field.content.join(QString()).trimmed();
    const auto match = pattern.match(content);
    const auto date = match.hasMatch() ? shortDate(match.capturedView(2)) : std::nullopt;
    const auto amount = match.hasMatch() ? mtAmount(match.capturedView(4), match.capturedView(1) == u"D", path, field.line) : std::nullopt;
    if (!date || !amount) {
        throw faultAtLine(path, field.line, QStringLiteral("Der Saldo :%1: „%2“ ist unvollständig oder fehlerhaft.")
                                                .arg(field.tag, content));
    }
    if (currency.isEmpty())
        currency = match.captured(3);
    return {*date, *amount};
}

// The day a date of the year, month and day stands for, if it is one; a day beyond the month's end
// (German banks date closing fees on the 30th of every month, 30.02. too) is its last day.
std::optional<QDate> valueDateOf(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const QDate first(year, month, 1);
    return QDate(year, month, qMin(day, first.daysInMonth()));
}

// The entry date MMDD, which has no year: that of the value date, or the one before or after it
// around the turn of the year, whichever lies nearest.
QDate entryDateNear(QStringView mmdd, const QDate& valueDate)
{
    const int month = mmdd.left(2).toInt();
    const int day = mmdd.mid(2).toInt();
    QDate best;
    for (int year : {valueDate.year() - 1, valueDate.year(), valueDate.year() + 1}) {
        const QDate candidate(year, month, day);
        if (candidate.isValid() && (!best.isValid() || qAbs(candidate.daysTo(valueDate)) < qAbs(best.daysTo(valueDate))))
            best = candidate;
    }
    return best;
}

// How far an entry date may lie from a value date that is no calendar day (30.02.) for the pair to
// be read: a closing fee is booked within the month after it.
constexpr int entryDaysFromUnrealValueDate = 31;

StatementLine lineOf(const Field& field, const QString& path)
{
    // Value date YYMMDD, entry date MMDD (may be missing, also as four blanks), mark C/D/RC/RD, the
    // funds code (the third letter of the currency, may be missing), the amount. What follows (the
    // transaction type N…/F…/S…, references) says nothing the ledger needs, and banks write it in
    // many ways ("NTRF", " NRTI", "NOV NONREF", "S   X").
    static const QRegularExpression pattern(QStringLiteral(R"(^([0-9]{6})([0-9]{4}| {4})?(R?[CD])([A-Z])?([0-9]+,[0-9]*))"));
    const QString content = field.content.value(0).trimmed();
    const auto match = pattern.match(content);
    if (!match.hasMatch())
        throw faultAtLine(path, field.line, QStringLiteral("Die Umsatzzeile :61: „%1“ ist unvollständig oder fehlerhaft.").arg(content));

    StatementLine line;
    line.sourceLine = field.line;
    const QStringView yymmdd = match.capturedView(1);
    const auto calendarDay = shortDate(yymmdd);
    const auto valueDate = calendarDay ? calendarDay
                                       : valueDateOf(shortDate(yymmdd.left(2).toString() + QStringLiteral("0101"))->year(),
                                                     yymmdd.mid(2, 2).toInt(), yymmdd.mid(4, 2).toInt());
    const auto notADate = [&](int group) {
        return faultAtLine(path, field.line, QStringLiteral("„%1“ in der Umsatzzeile :61: ist kein Datum.").arg(match.captured(group)));
    };
    if (!valueDate)
        throw notADate(1);
    line.valueDate = *valueDate;
    line.bookingDate = *valueDate;
    if (!match.capturedView(2).trimmed().isEmpty()) {
        const QDate entry = entryDateNear(match.capturedView(2), *valueDate);
        if (!entry.isValid())
            throw notADate(2);
        // Beside a value date that is no calendar day, the entry date is the line's date only when
        // it belongs to it; otherwise the two contradict each other.
        if (!calendarDay && qAbs(entry.daysTo(*valueDate)) > entryDaysFromUnrealValueDate)
            throw notADate(1);
        line.bookingDate = entry;
    }
    // A reversal of a credit takes money away, the reversal of a debit brings it back.
    const QStringView mark = match.capturedView(3);
    const bool negative = mark == u"D" || mark == u"RC";
    const auto amount = mtAmount(match.capturedView(5), negative, path, field.line);
    if (!amount)
        throw faultAtLine(path, field.line, QStringLiteral("„%1“ in der Umsatzzeile :61: ist kein Betrag.").arg(match.captured(5)));
    line.amount = *amount;
    return line;
}

// Pieces of a text joined as the bank cut them: at a fixed length, not at word ends, so without a
// blank (where a piece itself ends or begins with one, that blank stays).
QString joinedPieces(const QStringList& pieces)
{
    return pieces.join(QString());
}

// The details :86: of a line. German banks write sub-fields behind the three-digit transaction code,
// each behind "?" ("005?00LASTSCHRIFT?20Miete…"): ?00 the booking text, ?20–?29 and ?60–?63 the
// remittance text (of a SEPA payment its purpose, SVWZ+), ?32–?33 the counterparty. Other banks, and
// code 999, write free text straight after the code ("999SEPA_STANDING_ORDER:…", "911 TRANSAKCJA …");
// a text without a code is free text too.
void addDetails(StatementLine& line, const Field& field)
{
    const QString content = field.content.join(QString());
    static const QRegularExpression structured(QStringLiteral(R"(^[0-9]{3}\?)"));
    static const QRegularExpression coded(QStringLiteral(R"(^[0-9]{3}(?![0-9]))"));
    if (!structured.match(content).hasMatch()) {
        QString text = field.content.join(u' ');
        if (coded.match(text).hasMatch())
            text = text.mid(3);
        line.text = sepaPurpose(text).simplified();
        return;
    }
    QStringList remittance;
    QStringList name;
    QString bookingText;
    const QStringList parts = content.mid(3).split(u'?', Qt::SkipEmptyParts);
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
    line.text = sepaPurpose(joinedPieces(remittance)).simplified();
    if (line.text.isEmpty())
        line.text = bookingText;
    // A name of 27 characters was cut where it ended and goes on without a blank; a shorter one is
    // followed by the next word (?32 "Hausverwaltung Müller", ?33 "GmbH").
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

Statement readMt940(const QString& text, const QString& path, const QString& account)
{
    Statement statement;
    statement.format = StatementFormat::Mt940;
    const QList<Field> fields = fieldsOf(text);

    bool open = false;         // a statement has begun (:60F:) and not yet ended (:62F:)
    StatementPart next;        // what is known of the statement that begins next (:20:, :25:)
    int lastLine = 0;
    StatementLine* current = nullptr; // the line that a :86: belongs to
    for (const Field& field : fields) {
        lastLine = field.line;
        if (field.tag == u"60F" || field.tag == u"60M") {
            if (open) {
                throw faultAtLine(path, field.line, QStringLiteral("Vor diesem Anfangssaldo fehlt der Schlusssaldo (:62F:) "
                                                                   "des Auszugs davor."));
            }
            StatementPart part = next;
            if (part.sourceLine == 0)
                part.sourceLine = field.line;
            part.opening = balanceOf(field, path, part.currency);
            part.firstLine = statement.lines.size();
            statement.parts << part;
            open = true;
            current = nullptr;
        } else if (field.tag == u"61") {
            if (!open)
                throw faultAtLine(path, field.line, QStringLiteral("Vor der Umsatzzeile :61: steht kein Anfangssaldo (:60F:)."));
            statement.lines << lineOf(field, path);
            ++statement.parts.last().lineCount;
            current = &statement.lines.last();
        } else if (field.tag == u"86") {
            if (current)
                addDetails(*current, field);
            current = nullptr;
        } else if (field.tag == u"62F" || field.tag == u"62M") {
            if (!open)
                throw faultAtLine(path, field.line, QStringLiteral("Vor dem Schlusssaldo :62F: steht kein Anfangssaldo (:60F:)."));
            StatementPart& part = statement.parts.last();
            part.closing = balanceOf(field, path, part.currency);
            // The opening balance is the account's at the end of its day (the closing balance of
            // the statement before): the period begins the day after, or with the closing day where
            // a bank dates both balances on one day.
            part.from = qMin(part.opening->date.addDays(1), part.closing->date);
            part.to = part.closing->date;
            open = false;
            current = nullptr;
        } else if (field.tag == u"20") {
            // A new statement begins; it keeps the account of the one before unless it names its own.
            next.sourceLine = field.line;
            current = nullptr;
        } else if (field.tag == u"25") {
            next.account = field.content.join(QString()).trimmed();
            next.accountLine = field.line;
            if (next.sourceLine == 0)
                next.sourceLine = field.line;
            current = nullptr;
        } else {
            current = nullptr;
        }
        if (field.tag == u"-")
            next.sourceLine = 0;
    }
    if (open) {
        throw unreadableFile(path, QStringLiteral("Sie endet nach Zeile %1 ohne den Schlusssaldo (:62F:) und ist daher unvollständig.")
                                       .arg(lastLine));
    }
    if (statement.parts.isEmpty())
        throw unreadableFile(path, QStringLiteral("Sie enthält keinen Anfangssaldo (:60F:)."));
    finishParts(statement, account, path);
    return statement;
}

} // namespace zelvin
