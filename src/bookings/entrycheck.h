#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zelvin {

class Database;

// What the user typed or chose in a booking dialog (the single booking and the standing order set-up
// check their entries alike; for a standing order the date is its first date).
struct BookingEntry {
    QString date;
    QString account;
    QString category;
    bool withCounterBooking = false;
    QString counterAccount;
    QString amount;
};

// The field that gets the focus after a refusal.
enum class EntryField { Date, Account, Category, CounterAccount, Amount };

struct EntryRefusal {
    QStringList lines;
    EntryField focus;
};

// Eingabefehler: the first input error of an entry, checked in this order: frozen period, account,
// category, counter-account equal to the account, counter-account missing, amount, date. Names are
// compared exactly. Nothing when the entry may be booked.
std::optional<EntryRefusal> Eingabefehler(const Database& db, const BookingEntry& entry);

} // namespace zelvin
