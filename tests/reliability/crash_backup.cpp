// The backup tool under the kills: backups and restores killed at any moment must leave the database
// and the backup file each either as they were or completely replaced, never cut short, and no more
// than the one temporary file of the copy that was killed. The tool writes no ledger, so it runs as a
// routine of the harness (killRepeatedly) in a program of its own; the child is this program again.
//
// Folders: app/ with the database, sicher/ with the backup. Two versions of the database take turns,
// so that every copy changes its target; both are real ledgers, since the tool copies nothing else.
//
// A second case kills the ledger in the middle of its writes and then backs up: a kill before the
// commit leaves a journal whose header is still zero, which must not stop the backup; a kill during
// the commit leaves one with its header, which the tool refuses until the ledger has started and
// ended once, as its message says.

#include "crashharness.h"

#include "backupfiles.h"
#include "backupfixture.h"
#include "core/database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include <unistd.h>

namespace crash = zelvin::test::crash;

namespace {

struct Folders {
    explicit Folders(const QString& base)
        : base(base), app(base + QStringLiteral("/app")), backup(base + QStringLiteral("/sicher"))
    {
    }
    QString base;
    QString app;
    QString backup;
    QString database() const { return app + QStringLiteral("/zelvin.mdb"); }
    QString backupFile() const { return backup + QStringLiteral("/Zelvin.dat"); }
    QString staging() const { return app + QStringLiteral("/staging"); }
};

// Version 0 or 1 of the database: a real ledger of a few megabytes, of different lengths, so that a
// copy lasts long enough to be hit in the middle.
QByteArray version(int which)
{
    return BackupFolders::ledger(which == 0 ? 3 * 1024 * 1024 : 2 * 1024 * 1024, quint32(which + 1));
}

QByteArray versions[2];

const QByteArray& versionBytes(int which)
{
    return versions[which];
}

QString versionFile(const Folders& folders, int which)
{
    return folders.base + QStringLiteral("/version-%1").arg(which);
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a whole file beside its place and renames it there: how a ledger session leaves its database
// (complete, thanks to its journal), standing in for one between two copies.
void replaceWhole(const QString& path, const QByteArray& bytes, const QString& staging)
{
    QFile file(staging);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()
        || ::fsync(file.handle()) != 0)
        throw std::runtime_error("cannot write " + staging.toStdString());
    file.close();
    if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(path).constData()) != 0)
        throw std::runtime_error("cannot rename " + staging.toStdString());
}

// The children read the two versions the test made (making a ledger takes longer than a copy).
void loadVersions(const Folders& folders)
{
    for (int which : {0, 1})
        versions[which] = read(versionFile(folders, which));
}

void prepare(const Folders& folders)
{
    if (versions[0].isEmpty()) {
        for (int which : {0, 1})
            versions[which] = version(which);
    }
    for (int which : {0, 1})
        BackupFolders::write(versionFile(folders, which), versions[which]);
    QDir().mkpath(folders.app);
    QDir().mkpath(folders.backup);
    replaceWhole(folders.database(), versionBytes(0), folders.staging());
    replaceWhole(folders.backupFile(), versionBytes(1), folders.staging());
}

// One user command: a backup or a restore, after the ledger changed the database if the two files
// are alike (the versions differ in length; the check after each kill compares the bytes).
void step(const Folders& folders, QRandomGenerator& random)
{
    const qint64 current = QFileInfo(folders.database()).size();
    if (current == QFileInfo(folders.backupFile()).size())
        replaceWhole(folders.database(), versionBytes(current == versionBytes(0).size() ? 1 : 0), folders.staging());

    const bool backingUp = random.bounded(2) == 0;
    const zezezu::Outcome problem =
        backingUp ? zezezu::backUp(folders.app, folders.backup) : zezezu::restore(folders.app, folders.backup);
    if (problem) {
        throw std::runtime_error(QStringLiteral("%1: %2 - %3")
                                     .arg(backingUp ? QStringLiteral("backup") : QStringLiteral("restore"))
                                     .arg(problem->number)
                                     .arg(problem->text)
                                     .toStdString());
    }
}

const crash::RoutineRegistration copies({QStringLiteral("backup-copies"), [](const QStringList& arguments) {
                                             const Folders folders(arguments.value(0));
                                             QRandomGenerator random(QRandomGenerator::system()->generate());
                                             loadVersions(folders); // before the kills begin
                                             crash::signalRunning();
                                             for (;;)
                                                 step(folders, random);
                                         }});

// What a careless copy does: it writes straight over the target. The harness has to catch it.
const crash::RoutineRegistration copiesInPlace({QStringLiteral("backup-copies-in-place"), [](const QStringList& arguments) {
                                                    const Folders folders(arguments.value(0));
                                                    loadVersions(folders);
                                                    crash::signalRunning();
                                                    for (int turn = 0;; ++turn) {
                                                        QFile target(folders.backupFile());
                                                        if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
                                                            throw std::runtime_error("cannot write the backup");
                                                        target.write(versionBytes(turn % 2));
                                                    }
                                                }});

// The ledger at work: every booking's amount changed in one transaction, over and over.
const crash::RoutineRegistration ledgerWrites({QStringLiteral("ledger-writes"), [](const QStringList& arguments) {
                                                   const Folders folders(arguments.value(0));
                                                   const auto db = zelvin::Database::open(folders.database());
                                                   crash::signalRunning();
                                                   for (;;) {
                                                       zelvin::Transaction transaction(*db);
                                                       db->run(QStringLiteral("UPDATE Buchung SET Betrag = Betrag + 1"));
                                                       transaction.commit();
                                                   }
                                               }});

// What SQLite finds in the file: "ok" or what is wrong.
QString integrity(const QString& path)
{
    const auto db = zelvin::Database::open(path);
    const QString result = db->value(QStringLiteral("PRAGMA integrity_check")).toString();
    db->close();
    return result;
}

// After a kill of the ledger: the backup goes through, unless the kill left a journal with its header;
// then the tool refuses, and after the ledger's start and end it goes through. The backup is whole.
class BackupAfterKill {
public:
    explicit BackupAfterKill(const Folders& folders) : m_folders(folders) {}

    QStringList operator()()
    {
        const QString journal = m_folders.database() + QStringLiteral("-journal");
        const bool unfinished = zezezu::isUnfinishedJournal(journal);
        if (unfinished)
            ++unfinishedJournals;
        else if (QFileInfo(journal).size() > 0)
            ++zeroHeaderJournals;
        QStringList broken;
        zezezu::Outcome problem = zezezu::backUp(m_folders.app, m_folders.backup);
        if (unfinished) {
            if (!problem || problem->number != zezezu::LeftoverJournal)
                broken << QStringLiteral("a journal with its header was not refused");
            zelvin::Database::open(m_folders.database())->close(); // start and end the ledger once
            problem = zezezu::backUp(m_folders.app, m_folders.backup);
        }
        if (problem)
            broken << QStringLiteral("backup refused: %1 - %2").arg(problem->number).arg(problem->text);
        else if (const QString check = integrity(m_folders.backupFile()); check != QStringLiteral("ok"))
            broken << QStringLiteral("the backup fails integrity_check: %1").arg(check);
        return broken;
    }

    int unfinishedJournals = 0;
    int zeroHeaderJournals = 0;

private:
    Folders m_folders;
};

// The files after a kill: each one version or the other, whole, and beside them only the temporary
// file of the copy that was killed. Counts the kills that fell inside a copy (a new temporary file).
class Check {
public:
    explicit Check(const Folders& folders) : m_folders(folders) {}

    QStringList operator()()
    {
        QStringList broken;
        for (const QString& path : {m_folders.database(), m_folders.backupFile()}) {
            const QByteArray bytes = read(path);
            if (bytes != versionBytes(0) && bytes != versionBytes(1))
                broken << QStringLiteral("%1 is neither the old nor the new file (%2 bytes)").arg(path).arg(bytes.size());
        }
        look(m_folders.app, {QStringLiteral("zelvin.mdb"), QStringLiteral("staging")}, broken);
        look(m_folders.backup, {QStringLiteral("Zelvin.dat")}, broken);
        return broken;
    }

    int interruptedCopies = 0;

private:
    void look(const QString& dir, const QStringList& allowed, QStringList& broken)
    {
        static const QRegularExpression temporary(QStringLiteral("^\\.zezezu-"));
        const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
        const QStringList temporaries = names.filter(temporary);
        if (temporaries.size() > 1)
            broken << QStringLiteral("%1 keeps the temporary files of earlier copies: %2").arg(dir, temporaries.join(u' '));
        for (const QString& name : temporaries) {
            if (!m_seen.contains(name)) {
                m_seen.insert(name);
                ++interruptedCopies;
            }
        }
        for (const QString& name : names) {
            if (!allowed.contains(name) && !temporaries.contains(name))
                broken << QStringLiteral("%1 holds a file it should not: %2").arg(dir, name);
        }
    }

    Folders m_folders;
    QSet<QString> m_seen;
};

} // namespace

class tst_crash_backup : public QObject {
    Q_OBJECT
private slots:
    void copiesSurviveKills();
    void harnessCatchesACopyWrittenInPlace();
    void backUpAfterTheLedgerWasKilled();
};

void tst_crash_backup::copiesSurviveKills()
{
    QTemporaryDir dir;
    const Folders folders(dir.path());
    prepare(folders);
    // Kills spread over a few commands: measure one first.
    QRandomGenerator random(1);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 4; ++i)
        step(folders, random);
    const auto oneCommand = std::chrono::milliseconds(qMax<qint64>(1, timer.elapsed() / 4));
    const auto within = std::max(std::chrono::milliseconds(30), 3 * oneCommand);

    Check check(folders);
    const int kills = crash::scaledKills(50);
    const crash::KillReport report =
        crash::killRepeatedly(crash::routineArguments(QStringLiteral("backup-copies"), {dir.path()}), kills, std::ref(check), within);

    qInfo("backup and restore: %d kills within %lld ms (one command %lld ms), %d inside a copy, %d checks, %d failures",
          report.kills, qint64(within.count()), qint64(oneCommand.count()), check.interruptedCopies, report.checks,
          int(report.failures.size()));
    for (const QString& failure : report.failures)
        qWarning("%s", qPrintable(failure));
    QVERIFY(report.failures.isEmpty());
    QCOMPARE(report.kills, kills);
    QCOMPARE(report.checks, kills);
    // Kills that never met a copy in progress would prove nothing.
    QVERIFY2(check.interruptedCopies > 0, "no kill fell inside a copy");
}

void tst_crash_backup::harnessCatchesACopyWrittenInPlace()
{
    QTemporaryDir dir;
    const Folders folders(dir.path());
    prepare(folders);
    Check check(folders);
    const crash::KillReport report = crash::killRepeatedly(
        crash::routineArguments(QStringLiteral("backup-copies-in-place"), {dir.path()}), 20, std::ref(check));
    qInfo("a copy written in place: %d kills, %d failures", report.kills, int(report.failures.size()));
    QVERIFY(report.kills > 0);
    QVERIFY(!report.failures.isEmpty());
}

void tst_crash_backup::backUpAfterTheLedgerWasKilled()
{
    QTemporaryDir dir;
    const Folders folders(dir.path());
    QDir().mkpath(folders.app);
    QDir().mkpath(folders.backup);
    BackupFolders::write(folders.database(), BackupFolders::ledger(2 * 1024 * 1024, 7));

    BackupAfterKill check(folders);
    const int kills = crash::scaledKills(30);
    const crash::KillReport report = crash::killRepeatedly(crash::routineArguments(QStringLiteral("ledger-writes"), {dir.path()}),
                                                           kills, std::ref(check), std::chrono::milliseconds(300));

    qInfo("the ledger killed: %d kills, %d left a journal whose header is still zero, %d one with its header, %d failures",
          report.kills, check.zeroHeaderJournals, check.unfinishedJournals, int(report.failures.size()));
    for (const QString& failure : report.failures)
        qWarning("%s", qPrintable(failure));
    QVERIFY(report.failures.isEmpty());
    QCOMPARE(report.kills, kills);
    // Kills that never met a write would prove nothing.
    QVERIFY2(check.zeroHeaderJournals + check.unfinishedJournals > 0, "no kill fell inside a write");
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (const auto status = crash::runChildIfAsked(app.arguments()))
        return *status;
    tst_crash_backup test;
    return QTest::qExec(&test, argc, argv);
}

#include "crash_backup.moc"
