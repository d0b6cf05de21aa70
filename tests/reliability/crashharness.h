#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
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
    // Each kill falls at a random moment within this span after the child said it runs: a few times
    // the time one run takes, so that kills land in every phase of the command.
    std::chrono::milliseconds killWithin{30};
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
// The child is this program again; it writes one line "running" (signalRunning) once it has begun its
// work, and the kill falls at a random moment within killWithin after that line.
struct KillReport {
    int kills = 0;             // children that the kill ended
    int checks = 0;            // invariant checks run after the kills
    int interruptedWrites = 0; // kills that left a rollback journal: the child was inside a write
    int hotJournals = 0;       // of those, kills during the commit: the reopen rolled the write back
    QStringList failures;
};
KillReport killRepeatedly(const QStringList& childArguments, int kills, const std::function<QStringList()>& check,
                          std::chrono::milliseconds killWithin = std::chrono::milliseconds(30));

// A child for killRepeatedly that works on files rather than on a ledger (a backup copy, a restore):
// started as "--crash-routine <name> <arguments...>", it calls signalRunning() and works until killed.
struct Routine {
    QString name;
    std::function<void(const QStringList& arguments)> run;
};
struct RoutineRegistration {
    explicit RoutineRegistration(Routine routine);
};
// The child arguments that start a registered routine with its own arguments.
QStringList routineArguments(const QString& name, const QStringList& arguments);

// Tells the parent that the child has begun its work (one line "running" on standard output).
void signalRunning();

// The kill count for a normal run times the factor in ZELVIN_CRASH_KILLS (1 when unset).
int scaledKills(int kills);

// Runs a registered command under the kills: a fresh ledger, prepare, then command.kills (scaled)
// children, and after every kill the file's integrity, ledgerInvariants and command.invariant.
KillReport crashTest(const Command& command);

// The harness program's main hands its arguments here first: for "--crash-child" and
// "--crash-routine" it runs the child (which never returns unless it fails) and gives its exit status;
// otherwise nothing, and main runs the tests.
std::optional<int> runChildIfAsked(const QStringList& arguments);

} // namespace zelvin::test::crash
