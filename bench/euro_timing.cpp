// zelvin_euro_timing: the Euro changeover of a generated ledger, as "Service" › "Euro-Umstellung ..."
// runs it: the checked copy zelvin-DM.mdb, then every amount converted and the rounding bookings, in
// one transaction written through to the disk (synchronous=FULL).
//
//   zelvin_euro_timing [--ledger=FILE] [bookings]
//
// Works on a fresh copy of the ledger (1,000,000 bookings from the cache unless told), in a temporary
// folder beside the program. Prints the whole time, the time of the copy and of the conversion, the
// longest stretch between two reports of the progress (what would hold the window), and the peak
// resident memory.

#include "core/database.h"
#include "euro/changeover.h"
#include "ledgergenerator.h"
#include "processmemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace zelvin;
using namespace zelvin::bench;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString ledger = takeLedgerArgument(argc, argv);
    if (ledger.isEmpty())
        ledger = cachedLedger(argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 1000000);
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/euro-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("zelvin.mdb"));
    if (!QFile::copy(ledger, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(ledger));
        return 1;
    }
    const auto db = Database::open(path);
    const QDateTime now(QDate(2027, 1, 5), QTime(12, 0));
    const QDate day = defaultChangeoverDate(*db, now.date());
    const qint64 bookings = db->value(QStringLiteral("SELECT count(*) FROM Buchung")).toLongLong();

    resetPeakResidentMemory();
    const long residentBefore = statusKiB("VmRSS");
    QElapsedTimer whole;
    QElapsedTimer sinceReport;
    qint64 longest = 0;
    qint64 copyMs = 0;
    QString phase;
    QString longestIn;
    int over50 = 0;
    int reports = 0;
    whole.start();
    sinceReport.start();
    const ChangeoverOutcome outcome = changeToEuro(*db, day, now, [&](const QString& what, qint64, qint64) {
        if (sinceReport.elapsed() > 50)
            ++over50;
        if (sinceReport.elapsed() > longest) {
            longest = sinceReport.elapsed();
            longestIn = what;
        }
        if (what != phase && what.contains(QStringLiteral("umgerechnet")))
            copyMs = whole.elapsed();
        phase = what;
        ++reports;
        sinceReport.restart();
        return true;
    });
    const qint64 wholeMs = whole.elapsed();
    const qint64 tail = sinceReport.elapsed(); // after the last report: the rounding bookings and the commit
    if (outcome.refusal || outcome.cancelled || !outcome.copyFailure.isEmpty()) {
        std::fprintf(stderr, "the changeover was not done: %s\n",
                     qPrintable(outcome.refusal ? outcome.refusal->join(u' ') : outcome.copyFailure));
        return 1;
    }
    std::printf("Euro changeover of %lld bookings on %s: %.2f s (copy %.2f s, conversion and commit %.2f s)\n",
                static_cast<long long>(bookings), qPrintable(day.toString(Qt::ISODate)), wholeMs / 1000.0, copyMs / 1000.0,
                (wholeMs - copyMs) / 1000.0);
    std::printf("  %lld bookings converted, %d rounding bookings (largest %lld cents)\n",
                static_cast<long long>(outcome.result.bookings), outcome.result.roundedAccounts,
                static_cast<long long>(outcome.result.largestDifference));
    std::printf("  longest stretch between two reports of the progress: %lld ms (%s); after the last one (rounding bookings,"
                " commit): %lld ms\n",
                static_cast<long long>(longest), qPrintable(longestIn), static_cast<long long>(tail));
    std::printf("  %d reports of the progress, %d of them more than 50 ms after the one before\n", reports, over50);
    std::printf("  resident memory: %ld KiB before, peak %ld KiB\n", residentBefore, statusKiB("VmHWM"));
    return 0;
}
