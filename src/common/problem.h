#pragma once

#include <QString>

#include <optional>

namespace zezezu {

// Why a copy did not happen: the operating system's error number and text (or one of the tool's own
// numbers below), shown in the problem message.
struct Problem {
    int number = 0;
    QString text;
};
using Outcome = std::optional<Problem>; // empty: done

// The tool's own reasons, numbered above the operating system's errno values.
enum OwnProblem {
    LeftoverJournal = 1001,    // a journal, -wal or -shm file beside the file would be lost by the copy
    NotADatabase = 1002,       // the file is empty or not an SQLite database
    NotALedger = 1003,         // an SQLite database without the ledger's tables or fields
    Damaged = 1004,            // cut short, or SQLite finds it damaged
    NotEnoughSpace = 1005,     // the destination has less room than the copy needs
    ReplacedDuringCheck = 1006 // another program put a new file under the name while it was checked
};

// A path as the messages show it: „/home/anna/Zelvin.dat“.
QString quoted(const QString& path);

// The operating system's error, with the file it concerns: a German sentence that names the file, then
// the system's own words in parentheses ("Die Datei „/a/Zelvin.dat“ wurde nicht gefunden. (No such file
// or directory)").
Problem systemProblem(int error, const QString& path);

} // namespace zezezu
