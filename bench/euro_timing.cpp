// zelvin_euro_timing: the Euro changeover of a generated ledger, as "Service" › "Euro-Umstellung ..."
// runs it: the checked copy zelvin-DM.mdb, then every amount converted and the rounding bookings, in
// one transaction written through to the disk (synchronous=FULL).
//
//   zelvin_euro_timing [--ledger=FILE] [--on-window-thread] [bookings]
//
// Works on a fresh copy of the ledger (1,000,000 bookings from the cache unless told), in a temporary
// folder beside the program (offscreen unless QT_QPA_PLATFORM says otherwise). By default the
// changeover runs as the dialog runs it, beside the window's thread on a connection of its own
// (changeToEuroBesideWindow, with its WorkProgress), and a timer of the window's thread that ticks
// every millisecond gives the longest time that thread was held. With --on-window-thread it runs
// changeToEuro on the window's thread itself, as the dialog did before: then the longest stretch
// between two reports of the progress and the time after the last one (rounding bookings, commit)
// are what would hold the window. Prints the whole time and the peak resident memory as well.

#include "core/database.h"
#include "core/widgets/workprogress.h"
#include "euro/changeover.h"
#include "euro/changeoverbeside.h"
#include "eventloopgaps.h"
#include "ledgergenerator.h"
#include "processmemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

bool takeFlag(int& argc, char* argv[], const char* flag)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0) {
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return true;
        }
    }
    return false;
}

bool done(const ChangeoverOutcome& outcome)
{
    if (outcome.refusal || outcome.cancelled || !outcome.copyFailure.isEmpty()) {
        std::fprintf(stderr, "the changeover was not done: %s\n",
                     qPrintable(outcome.refusal ? outcome.refusal->join(u' ') : outcome.copyFailure));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString ledger = takeLedgerArgument(argc, argv);
    const bool onWindowThread = takeFlag(argc, argv, "--on-window-thread");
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
    ChangeoverOutcome outcome;
    if (onWindowThread) {
        QElapsedTimer sinceReport;
        qint64 longest = 0;
        qint64 copyMs = 0;
        QString phase;
        QString longestIn;
        int over50 = 0;
        int reports = 0;
        whole.start();
        sinceReport.start();
        outcome = changeToEuro(*db, day, now, [&](const QString& what, qint64, qint64) {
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
        if (!done(outcome))
            return 1;
        std::printf("Euro changeover of %lld bookings on %s, on the window's thread: %.2f s (copy %.2f s, conversion and commit %.2f s)\n",
                    static_cast<long long>(bookings), qPrintable(day.toString(Qt::ISODate)), wholeMs / 1000.0,
                    copyMs / 1000.0, (wholeMs - copyMs) / 1000.0);
        std::printf("  longest stretch between two reports of the progress: %lld ms (%s); after the last one (rounding bookings,"
                    " commit): %lld ms\n",
                    static_cast<long long>(longest), qPrintable(longestIn), static_cast<long long>(tail));
        std::printf("  %d reports of the progress, %d of them more than 50 ms after the one before\n", reports, over50);
    } else {
        EventLoopGaps gaps;
        WorkProgress progress(QStringLiteral("prgEuro"), QStringLiteral("Euro-Umstellung"), nullptr);
        gaps.reset();
        whole.start();
        outcome = changeToEuroBesideWindow(*db, day, now, progress);
        const qint64 wholeMs = whole.elapsed();
        // The time after the last tick: the end of the work and the return to the caller.
        QCoreApplication::processEvents();
        if (!done(outcome))
            return 1;
        std::printf("Euro changeover of %lld bookings on %s, beside the window's thread: %.2f s\n",
                    static_cast<long long>(bookings), qPrintable(day.toString(Qt::ISODate)), wholeMs / 1000.0);
        std::printf("  the window's thread: longest held %.1f ms, first events handled after %.1f ms, %d times held over 50 ms\n",
                    gaps.longest, gaps.first, gaps.over50);
    }
    std::printf("  %lld bookings converted, %d rounding bookings (largest %lld cents)\n",
                static_cast<long long>(outcome.result.bookings), outcome.result.roundedAccounts,
                static_cast<long long>(outcome.result.largestDifference));
    std::printf("  resident memory: %ld KiB before, peak %ld KiB\n", residentBefore, statusKiB("VmHWM"));
    return 0;
}
