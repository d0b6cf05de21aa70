#pragma once

#include "core/money.h"
#include "core/recordsource.h"
#include "statement/matching.h"
#include "statement/statement.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>

#include <optional>

namespace zelvin {

class Database;

// What becomes of a statement line that matched a booking.
enum class MatchState {
    ToTick,        // the booking is ticked off by "Übernehmen"
    AlreadyTicked, // "bereits gecheckt": nothing to do
    Frozen,        // line or booking lies in the frozen period: neither ticked nor booked
};

// "wird gecheckt", "bereits gecheckt", "festgeschrieben": the state as the lists show it.
QString matchStateText(MatchState state);

// "außerhalb des Zeitraums": a line dated outside the period its statement states.
QString outsidePeriodText();

struct MatchedLine {
    StatementLine line;
    LedgerBooking booking;
    MatchState state = MatchState::ToTick;
    bool outsidePeriod = false; // the line is dated outside the statement's period
};

// Where the proposed category of a missing line comes from, in the order they are tried.
enum class ProposalSource {
    None,
    Rule,         // the first Zuordnungsregel that matches the line (rules/rules.h)
    Counterparty, // the last booking with the same counterparty
    Purpose,      // the last booking of the account whose remark holds the words of the line's purpose
};

// "Vorschlag": how the list marks a proposed category; and the sentence its tooltip tells, where
// the proposal comes from ("Vorgeschlagen von der Regel „Stadtwerke“").
QString proposalText(ProposalSource source);
QString proposalDetail(ProposalSource source, const QString& ruleText = {});

// A statement line that no booking matched.
struct MissingLine {
    StatementLine line;
    bool frozen = false;                  // dated in the frozen period: it cannot be booked
    std::optional<int> proposedCategory;  // never the balance category "Saldo"
    ProposalSource proposedBy = ProposalSource::None;
    QString proposingRule;                // the text of the rule that proposed it
    QString remark;                       // what its booking's remark would be (a rule's remark, else remarkForLine())
    // Dated outside the period the statement states: shown as such, proposed for no category (the
    // bookings of its days were not compared).
    bool outsidePeriod = false;
};

class RuleMatcher;

// Proposes the category (and remark) of the first rule that matches the line; false when none does
// (the line stays as it was).
bool proposeByRule(const RuleMatcher& rules, int account, MissingLine& missing);

// The words of a statement line's purpose that the proposal by purpose looks for: words of letters
// only, at least four, without month names, the first three of them; none when fewer than one.
QStringList purposeWords(const QString& purpose);

// A statement compared with the bookings of one account.
struct Reconciliation {
    int account = 0;
    Statement statement;                     // its period, currency and balances (its lines are below)
    QList<MatchedLine> matched;              // in the order of the statement
    QList<MissingLine> missingInLedger;      // in the order of the statement
    QList<LedgerBooking> missingOnStatement; // unticked bookings of the period that no line matched, by date
    std::optional<QDate> freezeDate;
    // The ledger's balance of the account before the statement's first day and at the end of its
    // last; nothing for a day before the freeze date, whose balance the ledger no longer knows.
    std::optional<Cents> ledgerOpening;
    std::optional<Cents> ledgerClosing;
    // The days whose bookings were compared (the period and matchingDays on either side), and every
    // booking of them as it was read.
    QDate comparedFrom, comparedTo;
    QList<LedgerBooking> compared;

    // Stated balance minus the ledger's; nothing when the statement states no such balance or the
    // ledger does not know its own.
    std::optional<Cents> openingDifference() const;
    std::optional<Cents> closingDifference() const;
};

// Compares a statement with the account's bookings (matchLines): the bookings of the statement's
// period and matchingDays before and after it are read in one query through the index of the account's
// bookings by date (BuchungKontoDatum); balance bookings are left out. Every value is bound. Throws
// zelvin::Error.
Reconciliation reconcile(const Database& db, int account, Statement statement);

// The queries reconcile runs, each through the index of the account's bookings by date: the bookings
// of a stretch of days, the remarks and categories of the account's bookings back from a day (newest
// first), the balance of the account at the end of a day.
RecordSource statementBookingsSource(int account, const QDate& from, const QDate& to);
RecordSource remarksBackFromSource(int account, const QDate& day);
RecordSource accountBalanceSource(int account, const QDate& day);

// The remark of the booking of a missing line: counterparty and text ("Stadtwerke: Abschlag Mai"),
// cut to the 50 characters a booking dialog takes; "-" when the line has neither.
QString remarkForLine(const StatementLine& line);

// The names of the categories by ID: every one, or the live ones only (liveEntry at that moment).
QHash<int, QString> categoryNames(const Database& db, const std::optional<QDateTime>& liveAt = std::nullopt);

// The live categories a statement line can be booked in, by ID: every live one but "Saldo".
QHash<int, QString> bookableCategoryNames(const Database& db, const QDateTime& now);

// The ledger's balance of an account at the end of a day: the sum of its bookings up to that day.
Cents accountBalanceAt(const Database& db, int account, const QDate& day);

} // namespace zelvin
