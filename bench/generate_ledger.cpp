// zelvin_generate: writes a ledger file with many bookings for the benchmarks.
//
//   zelvin_generate [--analyze] [bookings] [file]
//
// bookings defaults to 1000000, file to zelvin-<bookings>.mdb in the current folder. An existing file
// is never overwritten.

#include "ledgergenerator.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstring>
#include <exception>

// The first argument without a leading dash is the number of bookings, the next one the file;
// --analyze may stand anywhere among them. Ends with 2 on a wrong command line and with 1 when
// writing the ledger failed.
int main(int argc, char* argv[])
{
    zelvin::bench::LedgerOptions options;
    QString path;
    int position = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--analyze") == 0) {
            options.analyze = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || argv[i][0] == '-') {
            std::fprintf(stderr, "usage: %s [--analyze] [bookings] [file]\n", argv[0]);
            return 2;
        } else if (position++ == 0) {
            bool ok = false;
            // toLongLong() clears ok for letters, an empty argument or a number beyond 64 bits. 0
            // passes and gives a ledger with accounts, categories and standing orders but no
            // bookings.
            options.bookings = QString::fromLocal8Bit(argv[i]).toLongLong(&ok);
            if (!ok || options.bookings < 0) {
                std::fprintf(stderr, "not a number of bookings: %s\n", argv[i]);
                return 2;
            }
        } else {
            path = QString::fromLocal8Bit(argv[i]);
        }
    }
    // Done after the loop, when the count is final: "--analyze 5000" gives zelvin-5000.mdb.
    if (path.isEmpty())
        path = QStringLiteral("zelvin-%1.mdb").arg(options.bookings);

    try {
        QElapsedTimer timer;
        timer.start();
        zelvin::bench::generateLedger(path, options);
        std::printf("%s: %lld bookings%s in %.1f s\n", qPrintable(path), static_cast<long long>(options.bookings),
                    options.analyze ? " (with ANALYZE)" : "", double(timer.elapsed()) / 1000.0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
