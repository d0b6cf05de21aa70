/*
 * Runs a command or routine in a child process, kills it at a random moment, and examines what is
 * left on disk, many times over. The program starts itself again as the child, so one executable
 * holds both sides: the parent draws the moments and checks, the child loops until it dies.
 * Commands and routines enter two lists through static objects before main runs, and the child
 * finds its work there by name. A test's main has to call runChildIfAsked before its own tests, or
 * the child would start testing instead of working. The ledger file lives on from kill to kill, so
 * damage or leftovers carry over into later rounds.
 */
#include "crashharness.h"

#include "monthlysumscheck.h"

#include "core/database.h"
#include "core/errors.h"
#include "testledger.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

#include <cstdio>
#include <thread>

namespace zelvin::test::crash {

namespace {

// The list is a local static because the Registration objects of other source files fill it during
// static initialization, whose order across files is not fixed. It is built at the first call,
// whoever makes it.
std::vector<Command>& registeredCommands()
{
    static std::vector<Command> list;
    return list;
}

std::vector<Routine>& registeredRoutines()
{
    static std::vector<Routine> list;
    return list;
}

const auto childFlag = QStringLiteral("--crash-child");
const auto routineFlag = QStringLiteral("--crash-routine");

// One generator for the whole run; ZELVIN_CRASH_SEED repeats a run that found something.
QRandomGenerator& parentRandom()
{
    // Runs once, at the first draw. An unset or unreadable seed variable leaves ok false and a
    // system seed is taken. The same seed repeats the children's seeds and the delays, but not the
    // exact point a kill hits, which also depends on scheduling.
    static QRandomGenerator random = [] {
        bool ok = false;
        quint32 seed = qEnvironmentVariable("ZELVIN_CRASH_SEED").toUInt(&ok);
        if (!ok)
            seed = QRandomGenerator::system()->generate();
        qInfo("crash harness: seed %u (ZELVIN_CRASH_SEED=%u repeats this run)", seed, seed);
        return QRandomGenerator(seed);
    }();
    return random;
}

// Starts the child for each kill with the arguments argumentsFor(kill) gives, kills it at a random
// moment after it said it runs, and calls check.
KillReport runKills(const std::function<QStringList(int kill)>& argumentsFor, int kills,
                    const std::function<QStringList()>& check, std::chrono::milliseconds killWithin)
{
    KillReport report;
    // Microseconds, so that short windows still spread finely: 10 ms gives a delay drawn from 0 to
    // 10000 µs, both ends included.
    const auto within = std::chrono::duration_cast<std::chrono::microseconds>(killWithin).count();
    for (int kill = 0; kill < kills; ++kill) {
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments(argumentsFor(kill));
        child.start();
        // A child that cannot start ends the whole run, since the next would hardly fare better.
        // This round is not checked, so checks stays at the number of earlier rounds.
        if (!child.waitForStarted(10000)) {
            report.failures << QStringLiteral("kill %1: the child did not start (%2)").arg(kill).arg(child.errorString());
            break;
        }
        bool waiting = true;
        while (!child.canReadLine() && waiting)
            waiting = child.waitForReadyRead(10000); // false once the child ended or stayed silent
        if (child.canReadLine()) {
            // The kill moment, not a wait for anything: it spreads the kills over the command.
            std::this_thread::sleep_for(std::chrono::microseconds(parentRandom().bounded(qint64(within) + 1)));
        } else if (child.state() == QProcess::Running) {
            report.failures << QStringLiteral("kill %1: the child did not say within 10 s that it runs").arg(kill);
        }
        child.kill(); // SIGKILL; nothing when the child has ended by itself
        child.waitForFinished(10000);
        // Qt reports a killed process as CrashExit, and only such rounds count as kills. A routine
        // that returned with status 0 before the kill adds neither a kill nor a failure, so
        // report.kills can be lower than the number asked for.
        if (child.exitStatus() == QProcess::CrashExit) {
            ++report.kills;
        } else if (child.exitCode() != 0) {
            report.failures << QStringLiteral("kill %1: the child failed by itself (status %2): %3")
                                   .arg(kill)
                                   .arg(child.exitCode())
                                   .arg(QString::fromLocal8Bit(child.readAllStandardError()).trimmed());
        }
        // The check follows waitForFinished because it opens the same files the child was writing.
        for (const QString& broken : check())
            report.failures << QStringLiteral("kill %1: %2").arg(kill).arg(broken);
        ++report.checks;
        // Tested after a whole round, so the list may end somewhat above 51 entries when one check
        // reports several.
        if (report.failures.size() > 50)
            break; // enough to see what is wrong
    }
    return report;
}

// The command loops without end, so the final status 2 is reached only through one of the
// handlers; 64 means wrong arguments. The parent treats either as a failure and quotes the text
// from stderr, provided the child ended before the kill.
int runCommandChild(const QStringList& arguments)
{
    // --crash-child <command> <ledger> [seed]
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: --crash-child <command> <ledger> [seed]\n");
        return 64;
    }
    // Points into the registered list, which must not grow while the child runs. With two commands
    // of one name the last registered wins; for routines it is the first.
    const Command* command = nullptr;
    for (const Command& candidate : registeredCommands()) {
        if (candidate.name == arguments[2])
            command = &candidate;
    }
    if (!command) {
        std::fprintf(stderr, "no crash command %s\n", qPrintable(arguments[2]));
        return 64;
    }
    QRandomGenerator random(arguments.size() > 4 ? arguments[4].toUInt() : QRandomGenerator::system()->generate());
    try {
        const auto db = Database::open(arguments[3]);
        // Said only after the ledger is open, so that the kill window covers the command and not
        // the start of the process.
        signalRunning();
        for (;;)
            command->run(*db, random);
    } catch (const DatabaseOpenError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
    } catch (const Error& error) {
        std::fprintf(stderr, "%d - %s\n", error.number(), qPrintable(error.text()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 2;
}

int runRoutineChild(const QStringList& arguments)
{
    // --crash-routine <name> <arguments...>
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: --crash-routine <name> <arguments...>\n");
        return 64;
    }
    for (const Routine& routine : registeredRoutines()) {
        if (routine.name != arguments[2])
            continue;
        try {
            routine.run(arguments.mid(3));
            return 0;
        } catch (const Error& error) {
            std::fprintf(stderr, "%d - %s\n", error.number(), qPrintable(error.text()));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
        }
        return 2;
    }
    std::fprintf(stderr, "no crash routine %s\n", qPrintable(arguments[2]));
    return 64;
}

// A rollback journal left by a kill. SQLite writes its header only when the commit begins: before
// that the header is zero and the file itself untouched (SQLite ignores such a journal); a kill during
// the commit leaves a hot journal, which the next reader rolls back.
enum class Journal { None, Cold, Hot };

// Reads only the first eight bytes. A missing or unreadable file counts as None, an empty or
// shorter one as Cold because the comparison fails.
Journal journalState(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Journal::None;
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    return file.read(magic.size()) == magic ? Journal::Hot : Journal::Cold;
}

// The fresh ledger of a crash test. On a memory file system when there is one: a kill ends the
// process, not the machine, so the file system's cache survives it either way, and the children start
// and write faster there.
std::unique_ptr<TestLedger> crashLedger()
{
    const QString shm = QStringLiteral("/dev/shm");
    const QByteArray previous = qgetenv("TMPDIR");
    const bool useShm = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable();
    if (useShm)
        qputenv("TMPDIR", shm.toLocal8Bit());
    // TMPDIR is changed only while the ledger is constructed, then put back. A null previous value
    // means it was not set at all, so it is removed again instead of being left empty.
    auto ledger = std::make_unique<TestLedger>();
    if (useShm)
        previous.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", previous);
    return ledger;
}

} // namespace

Registration::Registration(Command command)
{
    registeredCommands().push_back(std::move(command));
}

const std::vector<Command>& commands()
{
    return registeredCommands();
}

RoutineRegistration::RoutineRegistration(Routine routine)
{
    registeredRoutines().push_back(std::move(routine));
}

QStringList routineArguments(const QString& name, const QStringList& arguments)
{
    return QStringList{routineFlag, name} + arguments;
}

void signalRunning()
{
    // The newline and the flush are both needed: the parent waits for a complete line, and stdout
    // into a pipe is buffered, so the word could otherwise stay in the child.
    std::fputs("running\n", stdout);
    std::fflush(stdout);
}

int scaledKills(int kills)
{
    bool ok = false;
    const double factor = qEnvironmentVariable("ZELVIN_CRASH_KILLS").toDouble(&ok);
    // For 30 kills a factor of 0.1 gives 3, and 0.01 rounds to 0 and is raised to 1. An unset,
    // unreadable, zero or negative factor leaves the number as it is.
    return ok && factor > 0 ? qMax(1, qRound(kills * factor)) : kills;
}

QStringList ledgerInvariants(Database& db)
{
    QStringList broken;
    const QString integrity = db.value(QStringLiteral("PRAGMA integrity_check")).toString();
    if (integrity != QStringLiteral("ok"))
        broken << QStringLiteral("integrity_check: %1").arg(integrity);

    // Every counter-booking points to a row that points back with the negated amount and the same
    // date, category and remark.
    QSqlQuery pairs = db.run(QStringLiteral(
        "SELECT b.ID, b.GegenbuchungID, p.ID, p.GegenbuchungID, b.Betrag, p.Betrag, b.Datum, p.Datum,"
        " b.RubrikID, p.RubrikID, b.Bemerkung, p.Bemerkung"
        " FROM Buchung b LEFT JOIN Buchung p ON p.ID = b.GegenbuchungID"
        " WHERE b.GegenbuchungID <> 0 AND (p.ID IS NULL OR p.ID = b.ID OR p.GegenbuchungID IS NOT b.ID"
        " OR p.Betrag IS NOT -b.Betrag OR p.Datum IS NOT b.Datum OR p.RubrikID IS NOT b.RubrikID"
        " OR p.Bemerkung IS NOT b.Bemerkung)"
        " ORDER BY b.ID LIMIT 20"));
    // The query compares with IS NOT, so a null on one side counts as a difference. The branches
    // below name only the first reason found, in the order of the conditions; a row that passes
    // the others can differ only in its remark.
    while (pairs.next()) {
        const auto id = pairs.value(0).toLongLong();
        const auto link = pairs.value(1).toLongLong();
        QString why;
        if (pairs.value(2).isNull())
            why = QStringLiteral("its counter-booking %1 does not exist").arg(link);
        else if (link == id)
            why = QStringLiteral("it points to itself");
        else if (pairs.value(3).toLongLong() != id)
            why = QStringLiteral("its counter-booking %1 points to %2").arg(link).arg(pairs.value(3).toLongLong());
        else if (pairs.value(5).toLongLong() != -pairs.value(4).toLongLong())
            why = QStringLiteral("amount %1 against %2 on %3").arg(pairs.value(4).toLongLong()).arg(pairs.value(5).toLongLong()).arg(link);
        else if (pairs.value(6) != pairs.value(7))
            why = QStringLiteral("date %1 against %2 on %3").arg(pairs.value(6).toString(), pairs.value(7).toString()).arg(link);
        else if (pairs.value(8) != pairs.value(9))
            why = QStringLiteral("category %1 against %2 on %3").arg(pairs.value(8).toInt()).arg(pairs.value(9).toInt()).arg(link);
        else
            why = QStringLiteral("remark differs from that of %1").arg(link);
        broken << QStringLiteral("booking %1: %2").arg(id).arg(why);
    }

    // Whole pairs cancel out, as -5000 and 5000 do; coalesce gives 0 for a ledger without
    // transfers.
    const qint64 transfers =
        db.value(QStringLiteral("SELECT coalesce(sum(Betrag), 0) FROM Buchung WHERE GegenbuchungID <> 0")).toLongLong();
    if (transfers != 0)
        broken << QStringLiteral("the transfers sum to %1 instead of 0").arg(transfers);

    // The kept monthly sums agree with the bookings after every kill.
    for (const QString& mismatch : test::monthlySumsMismatches(db))
        broken << QStringLiteral("monthly sum differs: %1").arg(mismatch);
    return broken;
}

// Every child gets the same arguments, and the number of kills is taken as given: a caller who
// wants ZELVIN_CRASH_KILLS to count applies scaledKills first.
KillReport killRepeatedly(const QStringList& childArguments, int kills, const std::function<QStringList()>& check,
                          std::chrono::milliseconds killWithin)
{
    return runKills([&](int) { return childArguments; }, kills, check, killWithin);
}

KillReport crashTest(const Command& command)
{
    const auto ledger = crashLedger();
    command.prepare(ledger->db());
    // Closed before the first child starts, so that the parent holds no connection while children
    // write; each check opens its own.
    ledger->db().close();
    const QString path = ledger->path();
    const QString journal = path + QStringLiteral("-journal");

    KillReport report;
    const auto check = [&]() -> QStringList {
        // Must be read before the ledger is opened, because opening and reading rolls a hot
        // journal back and the trace of the interrupted commit is gone. Hot ones count in both
        // numbers, cold ones only in interruptedWrites.
        const Journal left = journalState(journal);
        if (left != Journal::None)
            ++report.interruptedWrites;
        if (left == Journal::Hot)
            ++report.hotJournals;
        QStringList broken;
        try {
            const auto db = Database::open(path); // the first read rolls back what the kill left unfinished
            broken << ledgerInvariants(*db);
            if (command.invariant)
                broken << command.invariant(*db);
        } catch (const DatabaseOpenError& error) {
            broken << QStringLiteral("the ledger does not open: %1").arg(error.message());
        } catch (const Error& error) {
            broken << QStringLiteral("%1 - %2").arg(error.number()).arg(error.text());
        }
        // By now db has left its scope and the connection is closed. Only a hot journal has to be
        // gone; a cold one is ignored by SQLite and may remain.
        if (left == Journal::Hot && journalState(journal) != Journal::None)
            broken << QStringLiteral("the journal of the interrupted commit was not rolled back");
        return broken;
    };
    const auto arguments = [&](int) {
        return QStringList{childFlag, command.name, path, QString::number(parentRandom().generate())};
    };
    const KillReport kills = runKills(arguments, scaledKills(command.kills), check, command.killWithin);
    // Copied field by field, since check has been counting interruptedWrites and hotJournals in
    // report meanwhile; assigning the whole result would wipe them.
    report.kills = kills.kills;
    report.checks = kills.checks;
    report.failures = kills.failures;
    return report;
}

std::optional<int> runChildIfAsked(const QStringList& arguments)
{
    if (arguments.size() > 1 && arguments[1] == childFlag)
        return runCommandChild(arguments);
    if (arguments.size() > 1 && arguments[1] == routineFlag)
        return runRoutineChild(arguments);
    // Empty means this is the parent or an ordinary test run, and the caller goes on; otherwise
    // the value is the exit status main should return.
    return std::nullopt;
}

} // namespace zelvin::test::crash
