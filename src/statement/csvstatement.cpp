/*
 * Builds a Statement from a CsvTable and a column assignment. A CsvRowReader first turns the
 * booked rows into lines, and the number forms it finds on the way serve again for the balances
 * that readAroundTable takes from the records around the table. Then the period is completed and
 * checked, and only after that are the balances dated, because the opening one gets its day from
 * the period's start. A row that cannot be read ends the whole reading with a thrown
 * StatementError, while pending rows and footer lines that are left out are told in the notes.
 */
#include "csvtable.h"

#include "core/dates.h"
#include "statement/sepatext.h"
#include "statement/statementerror.h"
#include "statement/statementlimits.h"

#include <algorithm>

namespace zelvin {

namespace {

// A status column's word for a row the bank has not booked yet; another status word is one for a
// booked row.
bool isPendingWord(const QString& field)
{
    // The field is compared in lower case and with single blanks, so a word added here must be
    // written that way.
    const QString word = field.simplified().toCaseFolded();
    return word == u"vorgemerkt" || word == u"umsatz vorgemerkt" || word == u"pending" || word == u"nicht gebucht"
           || word == u"noch nicht gebucht";
}

bool isStatusWord(const QString& field)
{
    const QString word = field.simplified().toCaseFolded();
    // Pending words count as status words too, so a column that mixes booked and pending rows is
    // still recognised.
    return isPendingWord(field) || word == u"gebucht" || word == u"umsatz gebucht" || word == u"booked";
}

// The status column of the rows ("Info": "Umsatz gebucht" / "Umsatz vorgemerkt"; "Status":
// "Gebucht" / "Vorgemerkt"): the column whose every value is such a word; -1 without one.
int statusColumnOf(const QList<const CsvRecord*>& rows, int columnCount)
{
    for (int column = 0; column < columnCount; ++column) {
        // Without any, a wholly empty column would pass as one that holds nothing but status
        // words. Blank fields are passed over, one foreign word rules the column out, and the
        // leftmost fitting column wins.
        bool any = false, all = true;
        for (const CsvRecord* row : rows) {
            const QString& field = row->fields.value(column);
            if (field.trimmed().isEmpty())
                continue;
            any = true;
            if (!isStatusWord(field)) {
                all = false;
                break;
            }
        }
        if (any && all)
            return column;
    }
    return -1;
}

QString csvCount(qsizetype n, const QString& one, const QString& many)
{
    return QStringLiteral("%1 %2").arg(formatCount(n), n == 1 ? one : many);
}

// Reads the table's rows into lines, with the form of each amount column told from its values.
class CsvRowReader {
public:
    // m_rows must stay declared before m_status, because statusColumnOf reads it during
    // initialisation. The columns and the path are held by reference and have to outlive the
    // reader.
    CsvRowReader(const CsvTable& table, const CsvColumns& columns, const QString& path)
        : m_columns(columns), m_path(path), m_names(table.columnNames()), m_rows(table.rows()),
          m_status(statusColumnOf(m_rows, table.columnCount))
    {
    }

    void read(Statement& statement)
    {
        // The forms must be known before the first row is read, since amountOf looks them up.
        // formOf goes through all rows, pending ones included, so an amount that contradicts the
        // form throws even when its row would be left out.
        for (int column : {m_columns.amount, m_columns.debit, m_columns.credit}) {
            if (column >= 0)
                m_forms.insert(column, formOf(column));
        }
        int pending = 0;
        bool anySign = false;
        for (const CsvRecord* row : m_rows) {
            // A status column's "vorgemerkt", or "offen" where the row's booking day would stand.
            const QString day = row->fields.value(m_columns.date).simplified().toCaseFolded();
            // A pending row has to be skipped before lineOf, which would throw on a booking day
            // such as "offen".
            if ((m_status >= 0 && isPendingWord(row->fields.value(m_status))) || day == u"offen" || isPendingWord(day)) {
                ++pending;
                continue;
            }
            statement.lines << lineOf(*row);
            // One sign in the whole amount column is enough to show that the bank writes signs, a
            // plus included. Debit and credit columns, or a column of S and H, settle the
            // direction by themselves.
            anySign = anySign || m_columns.amount < 0 || m_columns.sign >= 0 || hasSign(row->fields.value(m_columns.amount));
        }
        // A table without booked lines has no amount that could be misread, so it passes.
        if (!statement.lines.isEmpty() && !anySign)
            throw unsignedAmounts();
        if (pending > 0) {
            statement.notes << QStringLiteral("%1 von der Bank noch nicht gebucht; %2 ausgelassen.")
                                   .arg(csvCount(pending, QStringLiteral("vorgemerkter Umsatz ist"), QStringLiteral("vorgemerkte Umsätze sind")),
                                        pending == 1 ? QStringLiteral("er wurde") : QStringLiteral("sie wurden"));
        }
    }

    // A balance around the table, in the form of the table's amounts (checked as a line's is).
    std::optional<Cents> balanceAmount(const QString& field, int line) const
    {
        // Where the amounts stand in two columns, the form of the debit column also serves for the
        // balances. A column without an entry in m_forms is read with a decimal comma.
        const int column = m_columns.amount >= 0 ? m_columns.amount : m_columns.debit;
        const auto amount = csvTypedAmount(field, m_forms.value(column, NumberForm::DecimalComma));
        return amount ? std::optional(statementAmount(*amount, false, m_path, line, field)) : std::nullopt;
    }

private:
    NumberForm formOf(int column) const
    {
        // Both lists grow in step and skip blank fields, so the index in contradiction also finds
        // the line to name in the error.
        QStringList values;
        QList<int> lines;
        for (const CsvRecord* row : m_rows) {
            if (!row->fields.value(column).trimmed().isEmpty()) {
                values << row->fields.value(column);
                lines << row->line;
            }
        }
        const ColumnNumberForm found = numberFormOf(values);
        if (found.contradiction >= 0) {
            throw faultAtLine(m_path, lines[found.contradiction],
                              QStringLiteral("„%1“ in der Spalte „%2“ schreibt die Dezimalstellen anders als die Zeilen davor "
                                             "(Komma und Punkt vertauscht); der Betrag lässt sich nicht sicher lesen.")
                                  .arg(values[found.contradiction], m_names.value(column)));
        }
        return found.form;
    }

    StatementLine lineOf(const CsvRecord& row) const
    {
        StatementLine line;
        line.sourceLine = row.line;
        const QString dateText = row.fields.value(m_columns.date);
        const auto date = csvDate(dateText);
        if (!date)
            throw fault(row, QStringLiteral("„%1“ in der Spalte „%2“ ist kein Datum.").arg(dateText, m_names.value(m_columns.date)));
        line.bookingDate = statementDate(*date, m_path, row.line);
        line.amount = m_columns.amount >= 0 ? signedAmount(row) : debitAndCredit(row);
        if (m_columns.text >= 0)
            line.text = sepaPurpose(row.fields.value(m_columns.text)).simplified();
        // This needs line.amount, so the amount has to be read first. The payer column is used for
        // money received only; a zero or negative amount takes the counterparty column.
        const int counterparty = m_columns.payer >= 0 && line.amount > 0 ? m_columns.payer : m_columns.counterparty;
        if (counterparty >= 0)
            line.counterparty = row.fields.value(counterparty).simplified();
        return line;
    }

    Cents amountOf(const CsvRecord& row, int column) const
    {
        const QString text = row.fields.value(column);
        if (const auto amount = csvTypedAmount(text, m_forms.value(column, NumberForm::DecimalComma)))
            return statementAmount(*amount, false, m_path, row.line, text);
        // Reached when the reading in the column's form has failed. In a decimal-point column
        // "1.234" has three decimals and is refused, though it looks like an amount in the German
        // form, so it gets a message that explains the refusal. A column without an entry in
        // m_forms gives the enum's zero value here, DecimalComma.
        if (m_forms.value(column) == NumberForm::DecimalPoint && looksLikeAmount(text)) {
            throw fault(row, QStringLiteral("„%1“ in der Spalte „%2“ hätte mit dem Dezimalpunkt der Spalte mehr als zwei "
                                            "Nachkommastellen; der Betrag lässt sich nicht sicher lesen.")
                                 .arg(text, m_names.value(column)));
        }
        throw fault(row, QStringLiteral("„%1“ in der Spalte „%2“ ist kein Betrag.").arg(text, m_names.value(column)));
    }

    Cents signedAmount(const CsvRecord& row) const
    {
        const Cents amount = amountOf(row, m_columns.amount);
        if (m_columns.sign < 0)
            return amount;
        // Once a sign column is assigned, every booked row must carry a mark; a blank one throws
        // like an unknown word.
        const QString mark = row.fields.value(m_columns.sign);
        const int sign = signMark(mark);
        if (sign == 0) {
            throw fault(row, QStringLiteral("„%1“ in der Spalte „%2“ sagt weder S (Soll) noch H (Haben).")
                                 .arg(mark, m_names.value(m_columns.sign)));
        }
        // The mark alone decides the direction, so a sign in the amount is dropped first: "-12,00"
        // marked S gives -1 * 1200 = -1200 and not +1200.
        return sign * qAbs(amount);
    }

    Cents debitAndCredit(const CsvRecord& row) const
    {
        const bool hasDebit = !row.fields.value(m_columns.debit).isEmpty();
        const bool hasCredit = !row.fields.value(m_columns.credit).isEmpty();
        if (!hasDebit && !hasCredit) {
            throw fault(row, QStringLiteral("Weder in „%1“ noch in „%2“ steht ein Betrag.")
                                 .arg(m_names.value(m_columns.debit), m_names.value(m_columns.credit)));
        }
        // The column gives the direction, so a sign written in either field is dropped; "-25,00"
        // in the debit column is the same debit as "25,00".
        const Cents debit = hasDebit ? qAbs(amountOf(row, m_columns.debit)) : 0;
        const Cents credit = hasCredit ? qAbs(amountOf(row, m_columns.credit)) : 0;
        // A written zero beside the other amount is accepted: a debit of "0,00" and a credit of
        // "25,00" give 2500 - 0 = 2500. Two amounts other than zero contradict each other.
        if (debit != 0 && credit != 0) {
            throw fault(row, QStringLiteral("In „%1“ und in „%2“ steht je ein Betrag.")
                                 .arg(m_names.value(m_columns.debit), m_names.value(m_columns.credit)));
        }
        return credit - debit;
    }

    StatementError fault(const CsvRecord& row, const QString& text) const { return faultAtLine(m_path, row.line, text); }

    StatementError unsignedAmounts() const
    {
        // Thrown only with an amount column assigned, since read() takes its absence as a settled
        // direction; the name looked up here is thus never that of column -1.
        return unreadableFile(m_path, QStringLiteral("Kein Betrag der Spalte „%1“ hat ein Vorzeichen, und keine Spalte sagt, ob er Soll "
                                                     "oder Haben ist: Jede Ausgabe würde als Einnahme gelesen. Bitte ordnen Sie unter "
                                                     "„Spalten zuordnen ...“ die Spalte mit S und H zu (oder die Spalten Soll und Haben).")
                                          .arg(m_names.value(m_columns.amount)));
    }

    const CsvColumns& m_columns;
    const QString& m_path;
    const QStringList m_names;
    const QList<const CsvRecord*> m_rows;
    const int m_status;
    // Filled at the start of read(), so balanceAmount knows the table's form only after that call.
    QHash<int, NumberForm> m_forms;
};

// What the records around the table state: the period ("Zeitraum: 01.05.1997 - 31.05.1997",
// "Zeitraum:";;"von:";"01.05.1997";"bis:";"31.05.1997") and the balances; the footer lines below
// the table that state neither are left out, and the notes say so.
void readAroundTable(const CsvTable& table, const CsvRowReader& rows, Statement& statement)
{
    struct Found {
        BalanceKind kind;
        const CsvRecord* record;
    };
    QList<Found> balances;
    QList<int> leftOut;
    // Without table rows this is 0, and each record with a positive line number then counts as
    // standing below the table.
    const int lastRowLine = table.lastRow >= 0 ? table.records[table.lastRow].line : 0;
    for (const CsvRecord* record : table.around()) {
        const BalanceKind kind = balanceKindOf(*record);
        if (kind != BalanceKind::None) {
            balances << Found{kind, record};
            continue;
        }
        const bool period = std::any_of(record->fields.cbegin(), record->fields.cend(),
                                        [](const QString& f) { return f.toCaseFolded().contains(QStringLiteral("zeitraum")); });
        QList<QDate> dates;
        for (const QString& field : record->fields)
            dates << datesIn(field);
        // A period needs the word, exactly two dates in order, and no period stated before. The
        // dates may stand in one field or be spread over the record's fields, as they were
        // gathered from all of them.
        if (period && dates.size() == 2 && dates[0] <= dates[1] && !statement.periodStated) {
            statement.from = dates[0];
            statement.to = dates[1];
            statement.periodStated = true;
        } else if (record->line > lastRowLine) {
            // Only lines below the table are reported; one above it that states neither period nor
            // balance is passed over without a note.
            leftOut << record->line;
        }
    }
    for (const Found& found : balances) {
        const CsvRecord& record = *found.record;
        std::optional<Cents> amount;
        int sign = 0;
        QList<QDate> dates;
        for (const QString& field : record.fields) {
            dates << datesIn(field);
            // The order of the tests matters: a date such as "31.05.97" consists of digits and
            // points, so it is ruled out before the field may count as an amount. Of several
            // amounts the first is taken, of several marks the last.
            if (signMark(field) != 0)
                sign = signMark(field);
            else if (!amount && !csvDate(field) && looksLikeAmount(field))
                amount = rows.balanceAmount(field, record.line);
        }
        if (!amount)
            continue;
        // A mark overrides the amount's own sign: "1.234,56" with "S" gives -123456. Without a
        // mark the amount keeps the sign it was written with.
        const Cents cents = sign != 0 ? sign * qAbs(*amount) : *amount;
        const QDate date = dates.isEmpty() ? QDate() : dates.constLast();
        // The first opening balance stays, while a later closing balance replaces an earlier one,
        // so several balance rows end up as the outermost pair.
        if (found.kind == BalanceKind::Opening && !statement.opening)
            statement.opening = StatedBalance{date, cents};
        else if (found.kind == BalanceKind::Closing)
            statement.closing = StatedBalance{date, cents};
    }
    if (!leftOut.isEmpty()) {
        QStringList lines;
        for (int line : leftOut)
            lines << QString::number(line);
        statement.notes << (leftOut.size() == 1
                                ? QStringLiteral("Zeile %1 unter der Tabelle ist keine Buchung; sie wurde ausgelassen.").arg(lines.constFirst())
                                : QStringLiteral("Die Zeilen %1 unter der Tabelle sind keine Buchungen; sie wurden ausgelassen.")
                                      .arg(lines.join(QStringLiteral(", "))));
    }
}

// The days of the stated balances, once the period is known: the opening one is the balance before
// the period (whichever day its row names: "Anfangssaldo" rows name the first), the closing one
// without a day of its own that of the period's last day.
void dateTheBalances(Statement& statement)
{
    if (statement.opening) {
        // A period from 01.05.1997 dates the opening balance 30.04.1997. Without a start there is
        // no day to give, and the balance is dropped rather than kept undated.
        if (statement.from.isValid())
            statement.opening->date = statement.from.addDays(-1);
        else
            statement.opening.reset();
    }
    // A closing balance whose row names a day keeps that day.
    if (statement.closing && !statement.closing->date.isValid()) {
        if (statement.to.isValid())
            statement.closing->date = statement.to;
        else
            statement.closing.reset();
    }
}

} // namespace

Statement csvStatement(const CsvTable& table, const CsvColumns& columns, const QString& path)
{
    Statement statement;
    statement.format = StatementFormat::Csv;
    CsvRowReader rows(table, columns, path);
    rows.read(statement);
    readAroundTable(table, rows, statement);
    // Runs after both readers, when the lines, the stated period and the balances are in the
    // statement. The period may still lack an end or a start afterwards, which is why the checks
    // below test both.
    completePeriod(statement);
    // No booked line, an opening balance without a day and a closing one: the period of its day.
    if (!statement.from.isValid() && statement.to.isValid())
        statement.from = statement.to;
    // The balances around the table alone can say so (a closing balance dated before the opening one).
    if (statement.from.isValid() && statement.to.isValid() && statement.to < statement.from) {
        throw unreadableFile(path, QStringLiteral("Der Auszug endet (%1), bevor er beginnt (%2).")
                                       .arg(formatDate(statement.to), formatDate(statement.from)));
    }
    // Has to come before the test for both balances: either one can be dropped here for want of a
    // day, and then no part is made.
    dateTheBalances(statement);
    // A table with both balances is one statement whose own figures can be checked (arithmeticFaults).
    if (statement.opening && statement.closing) {
        StatementPart part;
        part.sourceLine = table.firstRow >= 0 ? table.records[table.firstRow].line : 1;
        part.from = statement.from;
        part.to = statement.to;
        part.periodStated = statement.periodStated;
        part.opening = statement.opening;
        part.closing = statement.closing;
        // The single part spans the whole table, so it counts all lines; pending rows are not
        // among them.
        part.lineCount = statement.lines.size();
        statement.parts << part;
    }
    return statement;
}

} // namespace zelvin
