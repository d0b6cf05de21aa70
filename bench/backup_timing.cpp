// The backup generation the ledger writes at its end, on a generated ledger: the time of the whole job
// (copy, check, for an encrypted one the encryption), the longest stretch between two questions to the
// progress (while the window handles no event), and beside it the floor: the plain copy of the file.
//
//     build/bench/zelvin_backup_timing [bookings]       (default 1000000)

#include "common/generationcopy.h"
#include "core/database.h"
#include "ledgergenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace zelvin;

namespace {

// Times in whole milliseconds from the start of one generation. The -1 defaults mean "not
// reached", so a real 0 ms can be told from a moment that never came.
struct Timing {
    qint64 totalMs = 0;
    qint64 longestStepMs = 0;
    qint64 firstAnswerMs = -1;
    qint64 copiedMs = -1; // when the copy was done and its check began
};

// Runs one generation into folder and fills the Timing from inside the progress callback. A key
// selects the encrypted kind, std::nullopt the plain one.
Timing timeGeneration(const Database& db, const QString& folder, const std::optional<generations::BackupKey>& key,
                      const QString& scratch)
{
    Timing timing;
    QElapsedTimer clock, step;
    clock.start();
    // Started together with clock, so the wait before the first question counts as a step too.
    step.start();
    const generations::Written written = generations::writeGeneration(db.handle(), folder, QDateTime::currentDateTime(), key, scratch,
                                                                      [&](qint64 done, qint64) {
                                                                          // The threshold on done is lower with a key (400)
                                                                          // than without (500). Only the first call at or past
                                                                          // it is kept: plain calls with done at 480, 510 and
                                                                          // 600 record the time of the 510 one.
                                                                          if (timing.copiedMs < 0 && done >= (key ? 400 : 500))
                                                                              timing.copiedMs = clock.elapsed();
                                                                          if (timing.firstAnswerMs < 0)
                                                                              timing.firstAnswerMs = clock.elapsed();
                                                                          // restart() returns the time since the previous
                                                                          // question and begins the next stretch: questions at
                                                                          // 5, 12 and 40 ms give steps of 5, 7 and 28, so 28
                                                                          // stays. The stretch after the last question counts
                                                                          // only in totalMs.
                                                                          timing.longestStepMs = std::max(timing.longestStepMs, step.restart());
                                                                          return true;
                                                                      });
    timing.totalMs = clock.elapsed();
    // A failure is only reported; the times gathered until then are still returned and printed.
    if (written.result != generations::Result::Done)
        std::fprintf(stderr, "failed: %s\n", qPrintable(written.message));
    return timing;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 bookings = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 1'000'000;
    const QString ledger = bench::cachedLedger(bookings);
    const qint64 size = QFileInfo(ledger).size();

    QTemporaryDir dir;
    QElapsedTimer floor;
    floor.start();
    QFile::copy(ledger, dir.filePath(QStringLiteral("floor.mdb")));
    const qint64 floorMs = floor.elapsed();
    // Removed before the generations are written, so that the extra copy takes no room on the disk
    // beside them.
    QFile::remove(dir.filePath(QStringLiteral("floor.mdb")));

    auto db = Database::open(ledger);
    const Timing plain = timeGeneration(*db, dir.filePath(QStringLiteral("plain")), std::nullopt, {});
    // The key is derived outside timeGeneration and timed by itself, so the encrypted total does
    // not contain this cost.
    QElapsedTimer derive;
    derive.start();
    const std::optional<generations::BackupKey> key = generations::newBackupKey(QStringLiteral("ein langes Kennwort"));
    const qint64 deriveMs = derive.elapsed();
    // A folder of its own keeps this run apart from the plain generation's files.
    const Timing encrypted = timeGeneration(*db, dir.filePath(QStringLiteral("encrypted")), key, dir.path());

    std::printf("%lld bookings, %.1f MB\n", static_cast<long long>(bookings), double(size) / (1024 * 1024));
    std::printf("floor (file copy):     %6lld ms\n", static_cast<long long>(floorMs));
    std::printf("plain generation:      %6lld ms (copied and flushed after %lld ms), first answer %lld ms, longest step %lld ms\n",
                static_cast<long long>(plain.totalMs), static_cast<long long>(plain.copiedMs), static_cast<long long>(plain.firstAnswerMs),
                static_cast<long long>(plain.longestStepMs));
    std::printf("encrypted generation:  %6lld ms, first answer %lld ms, longest step %lld ms (key from password once: %lld ms)\n",
                static_cast<long long>(encrypted.totalMs), static_cast<long long>(encrypted.firstAnswerMs),
                static_cast<long long>(encrypted.longestStepMs), static_cast<long long>(deriveMs));
    return 0;
}
