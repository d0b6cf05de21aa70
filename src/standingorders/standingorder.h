#pragma once

#include "bookings/entrycheck.h"
#include "core/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelvin {

class Database;

// A standing order as the set-up dialog hands it over (amount signed and cut to whole cents).
struct NewStandingOrder {
    Cents amount = 0;
    int account = 0;
    int counterAccount = 0; // only with withCounterAccount
    int category = 0;
    QDate first;
    QDate last;
    QString zahlweise;      // "m", "v", "h" or "j"
    QString remark;
    bool withCounterAccount = false;
};

struct SetUpOrders {
    qint64 order = 0;
    qint64 partner = 0; // 0 without counter-account
};

// Stores the standing order and, with a counter-account, its partner on that account with the
// negated amount right after it (m and m + 1, each holding the other's ID in GegenbuchungID; 0
// without partner), and writes every occurrence from the first to the last date of each series
// through the posting routine (DauerbuchungID = its own order, GegenbuchungID 0). All of it in one
// transaction: on failure nothing stays (throws zelvin::Error).
SetUpOrders setUpStandingOrder(const Database& db, const NewStandingOrder& order);

// The set-up of a dialog whose entry was checked before: under the write lock, in the same
// transaction, the first date is tested against the frozen period and the names for being live
// again (another ledger on the file may have frozen a month or deleted a name since). When a test
// fails nothing is written and the refusal says why.
std::optional<EntryRefusal> setUpIfStillAllowed(const Database& db, const NewStandingOrder& order, const QDateTime& now);

// A stored standing order.
struct StandingOrder {
    qint64 id = 0;
    int account = 0;
    int category = 0;
    Cents amount = 0;
    QDate first;
    QDate last;
    QString zahlweise;
    QString remark;
    qint64 partner = 0; // GegenbuchungID: the partner order, or 0
};

// The standing order with this ID; nothing when there is none.
std::optional<StandingOrder> readStandingOrder(const Database& db, qint64 id);

// What a new last date does: shorten when a booking of the order or of its partner lies after it,
// else extend (also when neither has a booking left).
enum class LastDateChange { Shorten, Extend };
LastDateChange lastDateChange(const Database& db, const StandingOrder& order, const QDate& newLast);

// Deletes the bookings of the order and of its partner dated after newLast (those on newLast stay)
// and sets Letzte of both to newLast; one transaction.
void shortenStandingOrder(const Database& db, const StandingOrder& order, const QDate& newLast);

enum class ExtensionOutcome {
    Done,
    FrozenPeriod, // the first new booking would lie in the frozen period: nothing written
    NoInterval,   // Zahlweise is none of m/v/h/j: nothing written
};

struct Extension {
    ExtensionOutcome outcome = ExtensionOutcome::Done;
    QDate firstNew;   // the earliest booking written (or refused); invalid when there is none
    QDate freezeDate; // with FrozenPeriod: the freeze date that firstNew lies before
};

// Writes the occurrences after the old last date up to newLast (extensionDates) for the order (its
// own account, category, amount and remark) and for its partner (the partner's account, the negated
// amount), and sets Letzte of both to newLast; one transaction. Each series only gets the dates after
// its own latest booking, so no order ever has two bookings on one date. When the first of the new
// bookings would lie in the frozen period, nothing is written.
Extension extendStandingOrder(const Database& db, const StandingOrder& order, const QDate& newLast);

// The statements over the bookings of one order (1) or of a pair (2), their IDs bound in the place of
// "(?)" or "(?, ?)": the date of the latest booking, and the deletion of the bookings after a date
// (bound after the IDs). lastDateStatements() lists them all, so that their query plans can be checked.
QString latestBookingStatement(int orders);
QString laterBookingsDeletion(int orders);
QStringList lastDateStatements();

// Stores the remark unchanged (also an empty one) on the order and on its partner; bookings keep theirs.
void changeStandingOrderRemark(const Database& db, const StandingOrder& order, const QString& remark);

} // namespace zelvin
