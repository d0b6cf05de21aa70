#pragma once

#include "statement/statement.h"
#include "statement/statementerror.h"

#include <QString>
#include <QStringList>

namespace zelvin {

// The refusal of a file whose statements are of several accounts, read without choosing one; it
// names the accounts, in the order of the file, for the user to choose from.
class SeveralAccountsError : public StatementError {
public:
    SeveralAccountsError(QStringList lines, QStringList accounts);
    const QStringList& accounts() const { return m_accounts; }

private:
    QStringList m_accounts;
};

// Completes what a reader read statement by statement (parts, each with its lines):
// - a file of several accounts: only the parts of the chosen account are kept, a note says whose and
//   how many lines were left out ("Die Datei enthält auch Auszüge des Kontos …; seine 2 Zeilen wurden
//   nicht gelesen."); without a choice (account empty) it is refused (SeveralAccountsError);
// - the parts are ordered by date (a file may hold June before May), the lines with them; the
//   opening balance is that of the first, the closing balance that of the last, the period runs
//   from the first one's beginning to the last one's end;
// - the parts' currencies agree (refused naming the line otherwise); the file's currency is theirs.
void finishParts(Statement& statement, const QString& account, const QString& path);

// What the statement's own figures say against each other: per part with both balances, whether the
// opening balance plus its lines gives the closing balance; between parts in order of date, whether
// one's closing balance is the next one's opening balance. Empty when everything adds up; else one
// German line per fault, naming the statement (its period and line) and the difference.
QStringList arithmeticFaults(const Statement& statement);


} // namespace zelvin
