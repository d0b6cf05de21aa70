#pragma once

#include "core/database.h"

#include <QHash>
#include <QThread>

#include <sqlite3.h>

namespace zelvin::test {

// An SQL function zelvin_slow(ID) that takes as long as the test says for some rows (and returns 0):
// the time a stretch takes is then known to be at least what its rows cost, whatever the machine.
// A row evaluated more often than allowed fails the statement, so that a count that would try a
// stretch again for ever ends with an error instead.
struct SlowRows {
    SlowRows(const SlowRows&) = delete;
    SlowRows& operator=(const SlowRows&) = delete;
    SlowRows(const Database& db, int allowedCalls) : allowed(allowedCalls), m_handle(db.handle())
    {
        sqlite3_create_function_v2(m_handle, "zelvin_slow", 1, SQLITE_UTF8, this, &SlowRows::call, nullptr, nullptr, nullptr);
    }
    ~SlowRows() { sqlite3_create_function_v2(m_handle, "zelvin_slow", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr); }
    static void call(sqlite3_context* context, int, sqlite3_value** argv)
    {
        auto* self = static_cast<SlowRows*>(sqlite3_user_data(context));
        const qint64 id = sqlite3_value_int64(argv[0]);
        const int cost = self->costOf.value(id);
        if (cost > 0) {
            if (++self->calls[id] > self->allowed) {
                sqlite3_result_error(context, "a slow row evaluated too often", -1);
                return;
            }
            QThread::msleep(cost);
        }
        sqlite3_result_int(context, 0);
    }
    QHash<qint64, int> costOf; // milliseconds a row takes (the others none)
    QHash<qint64, int> calls;
    int allowed;

private:
    sqlite3* m_handle;
};

} // namespace zelvin::test
