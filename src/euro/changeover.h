#pragma once

#include "core/money.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <optional>

namespace zelvin {

class Database;

// The category of the rounding bookings, created by the changeover if the ledger has none live.
QString changeoverCategoryName();
// The remark of every rounding booking.
QString roundingRemark();

// The day a DM ledger changed to EUR, as the changeover stored it ('Euroumstellung' in Merkmal);
// nothing for a ledger that never changed (a DM ledger, or one begun in EUR).
std::optional<QDate> euroChangeoverDate(const Database& db);

// The line a report or the chart over a period that begins before the changeover day puts into its
// heading: "Die Beträge vor dem 01.01.2002 sind aus DM umgerechnet (1 EUR = 1,95583 DM)."; empty for
// a later period and in a ledger that never changed over.
QString convertedFromDmNote(const Database& db, const QDate& periodStart);

// The day the dialog offers: 01.01.2002, or the first day of the month after the last booking dated
// up to today when that is later.
QDate defaultChangeoverDate(const Database& db, const QDate& today);

// Why a changeover day is refused (the lines of the message): after today, before the first booking,
// in the frozen period. Nothing for a day the changeover takes. changeToEuro tests it again.
std::optional<QStringList> refuseChangeoverDay(const Database& db, const QDate& date, const QDate& today);

// Told every few milliseconds: what is being done (German), how far (done of total). False cancels
// the changeover: nothing of it stays.
using ChangeoverProgress = std::function<bool(const QString& what, qint64 done, qint64 total)>;

struct ChangeoverResult {
    bool withoutConversion = false; // the ledger had no bookings: only its currency changed
    QDate date;
    qint64 bookings = 0;       // bookings converted
    qint64 standingOrders = 0; // standing orders converted
    int roundedAccounts = 0;   // accounts that got a rounding booking
    Cents largestDifference = 0; // the rounding booking of the greatest size, with its sign
    QString copyPath;          // the kept copy of the DM file
};

struct ChangeoverOutcome {
    std::optional<QStringList> refusal; // the message when the changeover was refused; nothing written
    bool cancelled = false;
    QString copyFailure; // why the copy of the DM file could not be kept; nothing written
    ChangeoverResult result;
};

// The Euro changeover of a DM ledger on the given day, in one transaction: first a checked copy of
// the DM file beside it (keptCopyPath(…, "DM"): "zelvin-DM.mdb", never overwritten); then every
// amount of Buchung and Dauerbuchung (balance bookings and the frozen period included) converted by
// euroFromDm; then, for every account whose converted bookings up to that day do not sum to its DM
// balance of that day converted once, a booking on that day under changeoverCategoryName() with
// roundingRemark(), ticked off, that takes up the difference; last the ledger's currency set to EUR
// and the day stored. A ledger without bookings only changes its currency (no copy, no day).
// Refused, with nothing written, for a EUR ledger and for a day in the frozen period, before the
// first booking or after today. On a failure (zelvin::Error) or a cancel nothing of it stays.
ChangeoverOutcome changeToEuro(const Database& db, const QDate& date, const QDateTime& now,
                               const ChangeoverProgress& progress = {});

// The German summary of a changeover that was done.
QStringList changeoverSummary(const ChangeoverResult& result);

// The statements that read or write a stretch of the bookings (for checking their query plans).
QStringList changeoverStatements();

} // namespace zelvin
