/*
 * Turns the parts a reader collected into one statement, and checks its balances. finishParts()
 * first drops the parts of other accounts, then sorts what is left by day, rebuilds the line list
 * in that order and derives currency, balances and period from the parts. A part owns no lines; it
 * points into statement.lines by firstLine and lineCount, so parts and lines must change together.
 * arithmeticFaults() relies on that order and those indexes and so belongs after finishParts(); it
 * reports faults as text and refuses nothing.
 */
#include "statementparts.h"

#include "core/dates.h"

#include <QtNumeric>

#include <algorithm>

namespace zelvin {

SeveralAccountsError::SeveralAccountsError(QStringList lines, QStringList accounts)
    : StatementError(std::move(lines)), m_accounts(std::move(accounts))
{
}

namespace {

// The day a part is ordered by: its stated beginning, else that of its opening balance, its first
// line or its closing balance.
QDate partDay(const StatementPart& part, const QList<StatementLine>& lines)
{
    if (part.from.isValid())
        return part.from;
    if (part.opening)
        return part.opening->date;
    // firstLine is here still the index into the lines as read, not into the reordered list.
    if (part.lineCount > 0)
        return lines[part.firstLine].date();
    return part.closing ? part.closing->date : QDate();
}

// "Die Datei enthält auch Auszüge des Kontos …; seine 2 Zeilen wurden nicht gelesen."
QString leftOutNote(const QStringList& accounts, qsizetype lines)
{
    const QString left = lines == 1 ? QStringLiteral("1 Zeile wurde") : QStringLiteral("%1 Zeilen wurden").arg(formatCount(lines));
    if (accounts.size() == 1)
        return QStringLiteral("Die Datei enthält auch Auszüge des Kontos %1; seine %2 nicht gelesen.").arg(accounts.constFirst(), left);
    QStringList others = accounts;
    // The last account is split off to follow the word "und": A, B, C become "A, B und C".
    const QString last = others.takeLast();
    return QStringLiteral("Die Datei enthält auch Auszüge der Konten %1 und %2; ihre %3 nicht gelesen.")
        .arg(others.join(QStringLiteral(", ")), last, left);
}

// The most accounts a file may hold statements of: a household's handful, offered in a list to choose from.
constexpr int mostAccountsOfAFile = 50;

void keepAccount(Statement& statement, const QString& account, const QString& path)
{
    QStringList accounts;
    const StatementPart* second = nullptr;
    for (const StatementPart& part : std::as_const(statement.parts)) {
        // A part that names no account counts for none and cannot make the file one of several
        // accounts.
        if (part.account.isEmpty() || accounts.contains(part.account))
            continue;
        // Tested before adding: 50 accounts pass, the 51st is refused at its own line.
        if (accounts.size() == mostAccountsOfAFile) {
            throw faultAtLine(path, part.accountLine, QStringLiteral("Die Datei enthält Auszüge von mehr als %1 Konten; "
                                                                     "bitte lesen Sie je Konto eine eigene Datei ein.")
                                                          .arg(mostAccountsOfAFile));
        }
        accounts << part.account;
        if (accounts.size() == 2)
            second = &part;
    }
    // With fewer than two accounts every part stays, and the account asked for is not compared.
    if (accounts.size() < 2)
        return;
    if (account.isEmpty()) {
        // Built only for its message lines, which name the first two accounts; the exception
        // thrown carries the whole list. second still points into statement.parts, which is
        // unchanged up to here.
        const StatementError refusal = faultAtLine(path, second->accountLine,
                                                   QStringLiteral("Die Datei enthält Auszüge mehrerer Konten (%1 und %2); "
                                                                  "bitte lesen Sie je Konto eine eigene Datei ein.")
                                                       .arg(accounts[0], accounts[1]));
        throw SeveralAccountsError(refusal.lines(), accounts);
    }
    if (!accounts.contains(account))
        throw unreadableFile(path, QStringLiteral("Sie enthält keinen Auszug des Kontos %1.").arg(account));
    QList<StatementPart> kept;
    qsizetype leftOut = 0;
    for (const StatementPart& part : std::as_const(statement.parts)) {
        // Parts without an account stay with whichever account was chosen.
        if (part.account.isEmpty() || part.account == account)
            kept << part;
        else
            leftOut += part.lineCount;
    }
    // The dropped parts' lines are still in statement.lines, so the firstLine of the kept ones
    // stays right until finishParts() rebuilds the list.
    statement.parts = kept;
    accounts.removeAll(account);
    statement.notes << leftOutNote(accounts, leftOut);
}

} // namespace

void finishParts(Statement& statement, const QString& account, const QString& path)
{
    // First, so that another account's currency, dates or balances cannot refuse or distort the
    // chosen one's statement.
    keepAccount(statement, account, path);
    const QList<StatementLine> lines = std::move(statement.lines);
    // Stable, so parts of the same day keep the file's order. A valid day goes before none: June,
    // undated, May become May, June, undated.
    std::stable_sort(statement.parts.begin(), statement.parts.end(), [&lines](const StatementPart& a, const StatementPart& b) {
        const QDate x = partDay(a, lines);
        const QDate y = partDay(b, lines);
        return x.isValid() && (!y.isValid() || x < y);
    });
    statement.lines.clear();
    statement.opening.reset();
    statement.closing.reset();
    statement.from = statement.to = QDate();
    for (StatementPart& part : statement.parts) {
        if (part.from.isValid() && part.to.isValid() && part.to < part.from) {
            throw faultAtLine(path, part.sourceLine, QStringLiteral("Der Auszug endet (%1), bevor er beginnt (%2).")
                                                         .arg(formatDate(part.to), formatDate(part.from)));
        }
        const qsizetype first = statement.lines.size();
        statement.lines.append(lines.mid(part.firstLine, part.lineCount));
        part.firstLine = first;
        // A part without a currency agrees with any; a currency already set in the statement is
        // compared too.
        if (!part.currency.isEmpty()) {
            if (statement.currency.isEmpty()) {
                statement.currency = part.currency;
            } else if (part.currency != statement.currency) {
                throw faultAtLine(path, part.sourceLine, QStringLiteral("Dieser Auszug ist in %1, ein anderer der Datei in %2.")
                                                             .arg(part.currency, statement.currency));
            }
        }
        // The first opening balance present stays, while each later closing balance replaces the
        // one before; a part lacking one is passed over.
        if (!statement.opening)
            statement.opening = part.opening;
        if (part.closing)
            statement.closing = part.closing;
        // Earliest beginning and latest end, since a part may lie within another's period: 01.05.
        // to 31.05. and 10.05. to 20.05. give 01.05. to 31.05.
        if (part.from.isValid() && (!statement.from.isValid() || part.from < statement.from))
            statement.from = part.from;
        if (part.to.isValid() && (!statement.to.isValid() || part.to > statement.to))
            statement.to = part.to;
    }
    // Stated by every statement of the file, the period is never widened by a line outside it.
    statement.periodStated = !statement.parts.isEmpty()
                             && std::all_of(statement.parts.cbegin(), statement.parts.cend(), [](const StatementPart& p) { return p.periodStated; });
    completePeriod(statement);
    // A closing balance dated before the opening one.
    if (statement.from.isValid() && statement.to.isValid() && statement.to < statement.from) {
        throw faultAtLine(path, statement.parts.value(0).sourceLine, QStringLiteral("Der Auszug endet (%1), bevor er beginnt (%2).")
                                                                          .arg(formatDate(statement.to), formatDate(statement.from)));
    }
}

QStringList arithmeticFaults(const Statement& statement)
{
    QStringList faults;
    // "Der Auszug vom 01.05.1997 bis 31.05.1997 (ab Zeile 4)".
    const auto name = [](const StatementPart& part) {
        if (part.from.isValid() && part.to.isValid()) {
            return QStringLiteral("Der Auszug vom %1 bis %2 (ab Zeile %3)").arg(formatDate(part.from), formatDate(part.to)).arg(part.sourceLine);
        }
        return QStringLiteral("Der Auszug ab Zeile %1").arg(part.sourceLine);
    };
    const auto lines = [](qsizetype n) {
        return n == 1 ? QStringLiteral("der eine Umsatz ergibt") : QStringLiteral("die %1 Umsätze ergeben").arg(formatCount(n));
    };
    const StatementPart* previous = nullptr;
    for (const StatementPart& part : statement.parts) {
        // Only direct neighbours are compared. If May closes at 100, June has no balances and July
        // opens at 120, nothing is reported.
        if (previous && previous->closing && part.opening && previous->closing->amount != part.opening->amount) {
            faults << QStringLiteral("%1 schließt nicht an den davor an: Dessen Endsaldo ist %2, sein Anfangssaldo %3 "
                                     "(Differenz %4).")
                          .arg(name(part), formatAmount(previous->closing->amount), formatAmount(part.opening->amount),
                               formatAmount(part.opening->amount - previous->closing->amount));
        }
        previous = &part;
        if (!part.opening || !part.closing)
            continue;
        // The lines' sum cannot overflow: every amount is at most largestStatementAmount, and a file
        // small enough to be read holds far fewer than the nine million lines that could add up to it.
        Cents sum = part.opening->amount;
        bool overflow = false;
        // After an overflow the short circuit stops adding; the message then shows words instead
        // of the sum.
        for (qsizetype i = part.firstLine; i < part.firstLine + part.lineCount; ++i)
            overflow = overflow || qAddOverflow(sum, statement.lines[i].amount, &sum);
        // Opening 100,00 with lines of -30,00 and 5,00 makes 75,00; a closing balance of 80,00 is
        // reported with a difference of 5,00.
        if (overflow || sum != part.closing->amount) {
            faults << QStringLiteral("%1 geht nicht auf: Anfangssaldo %2 und %3 %4, "
                                     "der Endsaldo ist aber %5 (Differenz %6).")
                          .arg(name(part), formatAmount(part.opening->amount), lines(part.lineCount),
                               overflow ? QStringLiteral("mehr als eine Buchung fassen kann") : formatAmount(sum),
                               formatAmount(part.closing->amount),
                               overflow ? QStringLiteral("unbestimmt") : formatAmount(part.closing->amount - sum));
        }
    }
    return faults;
}

} // namespace zelvin
