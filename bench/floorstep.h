#pragma once

// The floor's reading of rows: what SQLite alone costs, against which the program is measured.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

namespace zelvin::bench {

// Steps the statement for at most maxRows rows, reading every column; the rows read. Throws on an
// engine error.
inline int stepStatement(sqlite3_stmt* statement, int maxRows)
{
    int rows = 0;
    int rc = SQLITE_DONE;
    while (rows < maxRows && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            if (sqlite3_column_type(statement, column) == SQLITE_INTEGER)
                benchmark::DoNotOptimize(sqlite3_column_int64(statement, column));
            else
                benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
        }
        ++rows;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errstr(rc));
    return rows;
}

// The same, and the statement finalized whatever happens.
inline int stepAndFinalize(sqlite3_stmt* statement, int maxRows)
{
    try {
        const int rows = stepStatement(statement, maxRows);
        sqlite3_finalize(statement);
        return rows;
    } catch (...) {
        sqlite3_finalize(statement);
        throw;
    }
}

} // namespace zelvin::bench
