// zelvin_undo_history_size: how much the undo history adds to a ledger of a million bookings.
//
//   zelvin_undo_history_size [--ledger=FILE]
//
// On a copy of the generated ledger, 200 commands as a household writes them, each recorded in the
// history (table Aenderungsverlauf): 100 bookings, 60 transfers and 40 corrections with tick of
// existing bookings, one command at a time. Prints the file's size before and after (pages in use,
// the freelist apart), the bytes of the stored changesets and the share of the file they take. The
// history keeps the newest 200 commands (core/commandhistory.h), so this is its steady size for such
// commands; a statement take-over's entry is weighed by bench_statement (TakeOver10000/recorded).

#include "bookings/posting.h"
#include "core/commandhistory.h"
#include "core/database.h"
#include "core/names.h"
#include "ledgergenerator.h"
#include "search/bookingcorrection.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

double usedMegabytes(const Database& db)
{
    const qint64 pages = db.value(QStringLiteral("PRAGMA page_count")).toLongLong() - db.value(QStringLiteral("PRAGMA freelist_count")).toLongLong();
    return double(pages * db.value(QStringLiteral("PRAGMA page_size")).toLongLong()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString ledgerFile = takeLedgerArgument(argc, argv);
    if (ledgerFile.isEmpty())
        ledgerFile = cachedLedger(1'000'000);
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("zelvin.mdb"));
    if (!QFile::copy(ledgerFile, copy)) {
        std::fprintf(stderr, "cannot copy the ledger\n");
        return 1;
    }
    const auto db = Database::open(copy);
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
    const int account = *idForName(*db, MasterTable::Konto, busyAccount(), now);
    const int counterAccount = *idForName(*db, MasterTable::Konto, QStringLiteral("Bargeld"), now);
    const int category = *idForName(*db, MasterTable::Rubrik, busyCategory(), now);
    const double before = usedMegabytes(*db);

    for (int i = 0; i < 160; ++i) {
        const bool transfer = i >= 100;
        postBooking(*db, {-(100 + i), account, counterAccount, category, QDate(2026, 12, 16), QStringLiteral("Einkauf %1").arg(i), 0, transfer});
    }
    // The 40 corrections take existing bookings of the account, spread over its years.
    QSqlQuery bookings = db->run(QStringLiteral("SELECT ID, Datum, Betrag, Bemerkung FROM Buchung WHERE KontoID = ? AND Datum > '2026-01-01' "
                                                "AND RubrikID <> 15 ORDER BY ID LIMIT 40"),
                                 {account});
    std::vector<Correction> corrections;
    while (bookings.next())
        corrections.push_back({bookings.value(0).toLongLong(), QDate::fromString(bookings.value(1).toString(), Qt::ISODate),
                               bookings.value(2).toLongLong() - 1, bookings.value(3).toString(), true});
    bookings.finish();
    int corrected = 0;
    for (const Correction& correction : corrections)
        corrected += saveCorrection(*db, correction) == RowOutcome::Done ? 1 : 0;
    std::printf("corrections saved: %d\n", corrected);

    const qint64 entries = db->value(QStringLiteral("SELECT count(*) FROM Aenderungsverlauf")).toLongLong();
    const qint64 bytes = db->value(QStringLiteral("SELECT sum(length(Aenderung)) + sum(length(Befehl)) + 24 * count(*) FROM Aenderungsverlauf")).toLongLong();
    const double after = usedMegabytes(*db);
    std::printf("commands recorded: %lld\n", static_cast<long long>(entries));
    std::printf("file in use before: %.2f MB, after: %.2f MB, grown by %.3f MB (%.3f %%)\n", before, after, after - before,
                100.0 * (after - before) / before);
    std::printf("history entries: %lld bytes (%.0f bytes a command), %.4f %% of the file\n", static_cast<long long>(bytes),
                double(bytes) / double(entries), 100.0 * double(bytes) / 1e6 / before);
    return 0;
}
