#pragma once

#include <QDate>
#include <QString>

namespace zelvin::bench {

// The generated ledgers span forty years.
inline QDate ledgerFirstDay() { return QDate(1987, 1, 1); }
inline QDate ledgerLastDay() { return QDate(2026, 12, 31); }

// The busiest account and one of the busiest categories of a generated ledger (both delivered names).
inline QString busyAccount() { return QStringLiteral("Girokonto"); }
inline QString busyCategory() { return QStringLiteral("Lebensmittel"); }

struct LedgerOptions {
    qint64 bookings = 1'000'000;
    // Runs ANALYZE at the end (writes sqlite_stat1). The delivered database has no statistics.
    bool analyze = false;
};

// Writes a new ledger file from data/schema.sql: 20 accounts, 60 categories, a few standing orders
// and the bookings spread evenly over ledgerFirstDay()..ledgerLastDay(). The bookings are ticked off
// except some of the last six weeks; about 3 % are transfer pairs (GegenbuchungID n <-> n+1); every
// five years all accounts get a balance booking (RubrikID 15). The same count always gives the same
// file. Throws std::runtime_error when the file exists already or cannot be written.
void generateLedger(const QString& path, const LedgerOptions& options);

// The ledger of this many bookings (no statistics) in the build's bench-data folder, generated on
// first use.
QString cachedLedger(qint64 bookings);

// Takes "--ledger=FILE" out of the command line, so that the rest goes to Google Benchmark; the
// file, or an empty string when none is given.
QString takeLedgerArgument(int& argc, char* argv[]);

} // namespace zelvin::bench
