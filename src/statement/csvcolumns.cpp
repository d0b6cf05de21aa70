#include "csvtable.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace zelvin {

namespace {

// A heading as the guess compares it: case folded, umlauts written out, the gender star and a
// currency in brackets or after "in" dropped ("Betrag (EUR)", "Umsatz in EUR", "Zahlungsempfänger*in"),
// cut into its parts at "/" ("Auftraggeber / Begünstigter").
QStringList headingParts(const QString& heading)
{
    QString text = heading.toCaseFolded();
    text.replace(QStringLiteral("ä"), QStringLiteral("ae")).replace(QStringLiteral("ö"), QStringLiteral("oe"));
    text.replace(QStringLiteral("ü"), QStringLiteral("ue")).replace(QStringLiteral("ß"), QStringLiteral("ss"));
    static const QRegularExpression brackets(QStringLiteral("\\([^)]*\\)"));
    // "Zahlungsempfänger*in" is "zahlungsempfaenger", "Zahlungspflichtige*r" "zahlungspflichtiger".
    static const QRegularExpression starFeminine(QStringLiteral("\\*(in|innen)\\b"));
    static const QRegularExpression currency(QStringLiteral("\\bin (eur|dem|dm|€)$"));
    text.remove(brackets).remove(starFeminine).remove(u'*');
    text.replace(u'.', u' ').replace(u':', u' ').replace(u'-', u' ').replace(u'_', u' ');
    text = text.simplified().remove(currency).simplified();
    QStringList parts;
    for (const QString& part : text.split(u'/'))
        parts << part.simplified();
    return parts;
}

// Whether the heading plainly names one of the terms: it is one, or each of its parts is one.
bool headingNames(const QString& heading, const QStringList& terms)
{
    const QStringList parts = headingParts(heading);
    const QString whole = parts.join(u'/');
    if (terms.contains(whole))
        return true;
    return std::all_of(parts.cbegin(), parts.cend(), [&](const QString& part) { return terms.contains(part); });
}

} // namespace

CsvColumns guessCsvColumns(const CsvTable& table)
{
    CsvColumns columns;
    if (table.headerRow < 0)
        return columns;
    const QStringList headings = table.columnNames();
    // The values of a column that the guess looks at: those of the first rows.
    constexpr qsizetype rowsLookedAt = 200;
    const QList<const CsvRecord*> rows = table.rows().mid(0, rowsLookedAt);
    QHash<int, QStringList> known;
    const auto values = [&](int column) {
        if (const auto it = known.constFind(column); it != known.cend())
            return *it;
        QStringList& found = known[column];
        for (const CsvRecord* row : rows) {
            if (!row->fields.value(column).trimmed().isEmpty())
                found << row->fields.value(column);
        }
        return found;
    };
    // A column of account or card numbers is never a name or an amount, whatever its heading.
    const auto holdsNumbers = [&](int column) {
        const QStringList v = values(column);
        return std::any_of(v.cbegin(), v.cend(), [](const QString& f) { return isAccountOrCardNumber(f); });
    };
    // An amount's column: no account or card numbers; a value that does not read is refused with its line.
    const auto holdsAmounts = [&](int column) { return !holdsNumbers(column); };
    QList<bool> taken(headings.size(), false);
    // The first column, in the order of the terms, whose heading names one and whose values fit.
    const auto find = [&](std::initializer_list<QStringList> terms, const std::function<bool(int)>& fits) {
        for (const QStringList& term : terms) {
            for (int i = 0; i < int(headings.size()); ++i) {
                if (!taken[i] && headingNames(headings[i], term) && fits(i)) {
                    taken[i] = true;
                    return i;
                }
            }
        }
        return -1;
    };
    const auto any = [](int) { return true; };
    const auto noNumbers = [&](int column) { return !holdsNumbers(column); };

    // The column of S/H is told by its values; its heading is often blank.
    for (int i = 0; i < int(headings.size()); ++i) {
        const QStringList v = values(i);
        if (!v.isEmpty() && std::all_of(v.cbegin(), v.cend(), [](const QString& f) { return signMark(f) != 0; })) {
            columns.sign = i;
            taken[i] = true;
            break;
        }
    }
    columns.date = find({{QStringLiteral("buchungstag")}, {QStringLiteral("buchungsdatum")}, {QStringLiteral("buchung")},
                         {QStringLiteral("datum")}, {QStringLiteral("date"), QStringLiteral("booking date")},
                         {QStringLiteral("belegdatum"), QStringLiteral("umsatzdatum"), QStringLiteral("transaktionsdatum")},
                         {QStringLiteral("wertstellung"), QStringLiteral("valuta"), QStringLiteral("valutadatum"),
                          QStringLiteral("value date")}},
                        any);
    columns.amount = find({{QStringLiteral("betrag")}, {QStringLiteral("umsatz")}, {QStringLiteral("amount")},
                           {QStringLiteral("buchungsbetrag")}},
                          holdsAmounts);
    if (columns.amount < 0) {
        columns.debit = find({{QStringLiteral("soll"), QStringLiteral("belastung"), QStringLiteral("ausgang"), QStringLiteral("ausgaben"),
                               QStringLiteral("debit")}},
                             holdsAmounts);
        columns.credit = find({{QStringLiteral("haben"), QStringLiteral("gutschrift"), QStringLiteral("eingang"),
                                QStringLiteral("einnahmen"), QStringLiteral("credit")}},
                              holdsAmounts);
    }
    if (columns.amount < 0 && (columns.debit < 0 || columns.credit < 0)) {
        columns.debit = columns.credit = -1;
    }
    if (columns.amount < 0 || columns.debit >= 0)
        columns.sign = -1;
    columns.text = find({{QStringLiteral("verwendungszweck")}, {QStringLiteral("buchungstext")},
                         {QStringLiteral("beschreibung"), QStringLiteral("text"), QStringLiteral("description"), QStringLiteral("purpose"),
                          QStringLiteral("transaktionsbeschreibung"), QStringLiteral("payment reference")},
                         {QStringLiteral("vorgang"), QStringLiteral("verwendungszweck"), QStringLiteral("buchungstext")}},
                        noNumbers);
    // A file that names payer and payee apart: the payee is the counterparty of money paid, the
    // payer of money received.
    const int payee = find({{QStringLiteral("zahlungsempfaenger")}}, noNumbers);
    if (payee >= 0) {
        columns.counterparty = payee;
        columns.payer = find({{QStringLiteral("zahlungspflichtiger")}}, noNumbers);
    }
    // Of two columns that both name the counterparty ("Auftraggeber/Zahlungsempfänger" and
    // "Empfänger/Zahlungspflichtiger"), one holds the account's owner in every row: the other is it.
    const auto varies = [&](int column) {
        const QStringList v = values(column);
        return !holdsNumbers(column) && (v.size() < 2 || v.count(v.constFirst()) < v.size());
    };
    const std::initializer_list<QStringList> counterpartyTerms{
        {QStringLiteral("beguenstigter"), QStringLiteral("auftraggeber"), QStringLiteral("empfaenger"), QStringLiteral("zahlungspflichtiger"),
         QStringLiteral("zahlungsempfaenger"), QStringLiteral("zahlungsbeteiligter"), QStringLiteral("name zahlungsbeteiligter"),
         QStringLiteral("name"), QStringLiteral("payee"), QStringLiteral("counterparty"), QStringLiteral("partner name")}};
    if (columns.counterparty < 0)
        columns.counterparty = find(counterpartyTerms, varies);
    if (columns.counterparty < 0)
        columns.counterparty = find(counterpartyTerms, noNumbers);
    return columns;
}

} // namespace zelvin
