#pragma once

#include "answeringmessages.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/database.h"
#include "ledgergenerator.h"

#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace zelvin::bench {

// What the program works with, as main() builds it, on one ledger file: the clock stands on the
// generated ledgers' last day, so no booking is old enough for the start-up warning; every box is
// answered at once.
struct Program {
    explicit Program(const QString& path)
        : db(Database::open(path)),
          context{*db, messages, clock, QFileInfo(path).absolutePath(),
                  [](int status) { std::fprintf(stderr, "the program asked to end (%d)\n", status); }}
    {
    }

    AnsweringMessages messages;
    FixedClock clock{QDateTime(ledgerLastDay(), QTime(12, 0))};
    std::unique_ptr<Database> db;
    Context context;
};

} // namespace zelvin::bench
