#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zelvin {
class Database;
}

// The crash harness: a command runs over and over in a child process that is killed with SIGKILL at
// random moments; after every kill the ledger file must be intact (PRAGMA integrity_check), the
// bookings must form whole pairs (every counter-booking points to a row that points back with the
// negated amount and the same date, category and remark; transfers sum to 0), and the command's own
// invariant must hold. The child is the harness program itself, started with
// "--crash-child <command> <ledger file>".
namespace zelvin::test::crash {

struct Command {
    QString name; // "posting", "standing-order", "freezing", ...
    // Fills the fresh ledger once, before the first child starts (accounts, categories, bookings).
    std::function<void(Database& db)> prepare;
    // One whole user command, run by the child in a loop; random picks its variant and values.
    std::function<void(Database& db, QRandomGenerator& random)> run;
    // What must hold after any kill besides the checks every command gets; the broken rules, or none.
    std::function<QStringList(Database& db)> invariant;
    // Kills in a normal test run (ZELVIN_CRASH_KILLS multiplies it for a longer run).
    int kills = 50;
};

// A command plugs in with one static object in its own file:
//   static const crash::Registration standingOrder({QStringLiteral("standing-order"), prepare, run, check});
struct Registration {
    explicit Registration(Command command);
};
const std::vector<Command>& commands();

// The checks every command gets, also for use in ordinary tests after a command.
QStringList ledgerInvariants(Database& db);

// The loop underneath, for commands that work on files rather than on one ledger (the backup tool):
// starts the child with these arguments again and again, kills it after a random moment, and calls
// check after each kill; check returns the broken rules, or none.
struct KillReport {
    int kills = 0;
    int checks = 0;
    QStringList failures;
};
KillReport killRepeatedly(const QStringList& childArguments, int kills, const std::function<QStringList()>& check);

} // namespace zelvin::test::crash
