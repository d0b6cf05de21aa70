#pragma once

#include "core/money.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <optional>

namespace zelvin {

class Database;

// The remark of every balance booking that freezing writes.
QString balanceRemark();

// The freeze date of a month: its last day (29.02.1996, 28.02.1997, 31.03.1997).
QDate freezeDateOf(int year, int month);

// Why a freezing was not done; lines is the message the user gets.
struct FreezeRefusal {
    enum class Reason { NoMonth, FutureMonth, UncheckedBookings };
    Reason reason;
    QStringList lines;
};

FreezeRefusal noMonthRefusal();
FreezeRefusal futureMonthRefusal();
FreezeRefusal uncheckedRefusal(const QDate& freezeDate);

// The refusal of a month that begins after today (only the first day counts: the current month may
// be frozen, its freeze date lying at its end).
std::optional<FreezeRefusal> refuseFutureMonth(int year, int month, const QDate& today);

// What a freezing did.
struct FreezeResult {
    int accounts = 0;       // accounts that got a balance booking
    qint64 replaced = 0;    // bookings replaced by them
};

// Told every few thousand bookings replaced: how many so far, and in all; before that, while the
// bookings are still being counted, after each year of an account (0, -1). Answering false cancels
// the freezing: nothing of it stays.
using FreezeProgress = std::function<bool(qint64 done, qint64 total)>;

// Freezes the balances up to freezeDate in one transaction: for every account live at the moment
// now, in reverse name order, all its bookings dated up to freezeDate (ordinary ones, standing-order
// bookings, halves of transfers, earlier balance bookings) are replaced by one balance booking that
// carries their exact sum: category 15, the freeze date, balanceRemark(), ticked off, without
// standing order or counter-booking. An account without bookings up to that day is left alone.
// Refused, without any change, while a booking of any account dated up to freezeDate is not ticked
// off (isChecked()). Either every live account is frozen or, on a failure (zelvin::Error) or when
// progress cancels it, nothing changed. The month is not checked against today here (refuseFutureMonth).
struct FreezeOutcome {
    std::optional<FreezeRefusal> refusal;
    bool cancelled = false;
    FreezeResult result;
};
FreezeOutcome freezeBalances(const Database& db, const QDate& freezeDate, const QDateTime& now,
                             const FreezeProgress& progress = {});

// The statements of a freezing that read or delete bookings (for checking their query plans).
QStringList freezingStatements();

} // namespace zelvin
