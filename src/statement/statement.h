#pragma once

#include "core/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelvin {

// The three kinds of statement file the ledger reads, told apart by their content.
enum class StatementFormat { Camt053, Mt940, Csv };

// The name a user reads: "CAMT.053", "MT940", "CSV".
QString formatName(StatementFormat format);

// One line of a bank statement: one movement on the account, as the bank booked it.
struct StatementLine {
    int sourceLine = 0;   // the line of the file where it begins (for messages)
    QDate bookingDate;    // the bank's booking day
    QDate valueDate;      // the value date; may be empty
    Cents amount = 0;     // signed: money leaving the account is negative
    QString counterparty; // who paid or was paid; may be empty
    QString text;         // the remittance text, its parts joined by blanks

    // The date the line is matched and booked with: the booking day, or the value date without one.
    QDate date() const { return bookingDate.isValid() ? bookingDate : valueDate; }
};

// A balance the statement states: the money on the account at the end of a day.
struct StatedBalance {
    QDate date;
    Cents amount = 0;
};

// One statement of a file that holds several one after the other (MT940 :20: to :62F:, CAMT <Stmt>):
// what it says of itself, and which of the file's lines are its own.
struct StatementPart {
    int sourceLine = 0;                    // the line of the file where it begins
    QString account;                       // its account (:25:, Acct/Id); may be empty
    int accountLine = 0;                   // the line that names the account
    QString currency;                      // may be empty
    QDate from, to;                        // the period it states; may be empty
    bool periodStated = false;             // from and to as the file states them (CAMT <FrToDt>)
    std::optional<StatedBalance> opening;
    std::optional<StatedBalance> closing;
    qsizetype firstLine = 0;               // its lines are lines[firstLine] to lines[firstLine + lineCount - 1]
    qsizetype lineCount = 0;
};

// What a statement file holds: its lines in the order of the file, and what it says of itself.
struct Statement {
    StatementFormat format = StatementFormat::Csv;
    QString currency;                      // "EUR", "DEM"; empty when the file names none
    QDate from, to;                        // the period: stated by the file, else its first and last line
    bool periodStated = false;             // from and to are as the file states them: no line widens them
    std::optional<StatedBalance> opening;  // the balance before the first line
    std::optional<StatedBalance> closing;  // the balance after the last line
    QList<StatementLine> lines;
    QList<StatementPart> parts;            // MT940 and CAMT: its statements, by date (see statementparts.h)
    // What the reader left out of the file and why, each a sentence the user is told after reading
    // ("2 vorgemerkte Umsätze sind noch nicht gebucht; sie wurden ausgelassen."); empty when nothing.
    QStringList notes;
};

// Fills a statement's period from its lines where the file stated none; a stated period
// (periodStated) stays as it is, also when a line lies outside it. A period taken from balances
// and lines reaches from its first line to its last. A statement without lines and dates keeps an
// empty period.
void completePeriod(Statement& statement);

} // namespace zelvin
