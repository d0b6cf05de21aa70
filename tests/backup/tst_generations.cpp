// Backup generations: their names, the rule that keeps them, the copy that makes one and the unpacking
// that restores one, with the faults a household meets (a full or read-only stick, a pulled one, a
// second ledger writing meanwhile, a damaged or altered file, a wrong password).

#include "common/generationcopy.h"
#include "common/generations.h"
#include "files.h"
#include "fulldisk.h"
#include "testledger.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace zelvin;
using namespace zelvin::generations;
using zelvin::test::TestLedger;
using zelvin::test::contentOf;
using zelvin::test::filesIn;

namespace {

// The shared moment carries seconds because generation names do: it becomes
// "zelvin-2027-01-05-183015.mdb". Tests that need a later generation add seconds or days to it, so
// their order is fixed and does not depend on the computer's clock.
const QDateTime evening(QDate(2027, 1, 5), QTime(18, 30, 15));

// A ledger with a few bookings to back up.
struct Household {
    TestLedger ledger;
    // Zero bookings is a valid count and leaves one account and one category without a row in
    // Buchung; the test with the second ledger starts from that, so its sum begins at 0.
    Household(int bookings = 3)
    {
        const int konto = ledger.addKonto(QStringLiteral("Girokonto"));
        const int rubrik = ledger.addRubrik(QStringLiteral("Miete"));
        // Booking i costs 80000 + i and falls i days after 1 May 1997, so five bookings end on 5
        // May. The text with its apostrophe is also what the encryption test searches for in the
        // finished file.
        for (int i = 0; i < bookings; ++i)
            ledger.addBuchung(konto, rubrik, -80000 - i, QDate(1997, 5, 1).addDays(i), QStringLiteral("Miete O'Brien"));
    }
    // writeGeneration takes the raw SQLite connection, so the tests hand it the one the ledger
    // itself has open and not a second one.
    sqlite3* handle() { return ledger.db().handle(); }
};

// Keeps the order of the list; the rule test reduces the remaining generations to their moments
// and looks up the expected evenings among them.
QList<QDateTime> writtenOf(const QList<Generation>& generations)
{
    QList<QDateTime> moments;
    for (const Generation& generation : generations)
        moments << generation.written;
    return moments;
}

// A generation of the given moment, as the rule sees it.
Generation at(const QDateTime& written)
{
    // The name comes from fileName but no file is created, so the rule can run over 730 evenings
    // without touching a disk.
    return {fileName(written, false), written, 1, false};
}

// Repeated calls with one password give the same key, salt included. The tests rely on that when
// they check a password against the key a generation was written with.
std::optional<BackupKey> testKey(const QString& password)
{
    // The cache lives until the program ends and is shared by the tests. An empty result is stored
    // as well, so a derivation that failed is not tried again.
    static QHash<QString, std::optional<BackupKey>> keys; // the derivation takes a noticeable moment
    if (!keys.contains(password))
        keys.insert(password, newBackupKey(password));
    return keys.value(password);
}

// Changes exactly one bit of the byte at the given position and leaves the length alone, so a
// refusal afterwards comes from the content and not from the size. It returns void because QVERIFY
// leaves its function with a plain return.
void flipByte(const QString& path, qint64 at)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(at));
    char byte = 0;
    QVERIFY(file.getChar(&byte));
    // Reading the byte moved the position one further; without going back, the neighbour would be
    // overwritten with the changed value.
    QVERIFY(file.seek(at));
    // Exclusive or with a value other than zero gives a different byte whatever stood there. The
    // file is closed when the helper returns, so the change is written out before the test unpacks
    // it.
    QVERIFY(file.putChar(char(byte ^ 0x20)));
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test of its own: it fills the table whose rows the slot of the same name then runs through, one
// by one.
class tst_generations : public QObject {
    Q_OBJECT

private slots:
    void namesStateTheMoment_data();
    void namesStateTheMoment();
    void ruleOverTwoYearsOfDailyEnds();
    void damagedGenerationKeepsNothingAndIsKept();

    void writesACheckedGeneration();
    void secondGenerationOfTheSameSecondGetsItsOwnName();
    void copyIsConsistentWhileAnotherLedgerWrites();
    void faultsLeaveNoFileAndEveryOlderGeneration_data();
    void faultsLeaveNoFileAndEveryOlderGeneration();
    void cancelledGenerationLeavesNoFile();
    void leftoversOfAKilledCopyAreRemoved();

    void encryptedRoundTripByteForByte();
    void encryptedGenerationRevealsNoBooking();
    void wrongPasswordIsRefused();
    void alteredEncryptedGenerationIsRefused_data();
    void alteredEncryptedGenerationIsRefused();
    void damagedPlainGenerationIsRefused();
    void keyTextRoundTrip();
};

// For names that are no generation the third column is a mere filler, since the test looks at it
// only when a moment was found.
void tst_generations::namesStateTheMoment_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isGeneration");
    QTest::addColumn<bool>("encrypted");
    QTest::newRow("plain") << "zelvin-2027-01-05-183015.mdb" << true << false;
    QTest::newRow("encrypted") << "zelvin-2027-01-05-183015.mdb.enc" << true << true;
    // This is the form of name a copy has while it is being written. If it counted as a
    // generation, half a copy could be listed, kept by the rule and offered for restoring.
    QTest::newRow("a temporary file") << ".zelvin-sicherung-a1B2c3" << false << false;
    QTest::newRow("the ledger") << "zelvin.mdb" << false << false;
    // The digits stand in the right places, but February has no 30th, so matching the pattern is
    // not enough: the date itself has to be valid.
    QTest::newRow("no such day") << "zelvin-2027-02-30-183015.mdb" << false << false;
    QTest::newRow("the seed's backup") << "Zelvin.dat" << false << false;
    // The correct name is only the beginning here; this row fails if the ending is not checked up
    // to the last character.
    QTest::newRow("another ending") << "zelvin-2027-01-05-183015.mdb.bak" << false << false;
}

void tst_generations::namesStateTheMoment()
{
    QFETCH(QString, name);
    QFETCH(bool, isGeneration);
    QFETCH(bool, encrypted);
    bool stated = false;
    // The moment is the return value, while the flag for encryption comes back through the
    // pointer. An empty optional means the name belongs to no generation.
    const std::optional<QDateTime> written = writtenAt(name, &stated);
    QCOMPARE(written.has_value(), isGeneration);
    if (isGeneration) {
        QCOMPARE(*written, evening);
        QCOMPARE(stated, encrypted);
        // The way back: moment and flag must give the very same name again, so fileName and
        // writtenAt have to be changed together.
        QCOMPARE(fileName(*written, encrypted), name);
    }
}

// The rule runs after each evening and not once at the end, because a removed generation cannot
// come back. The one of 31 December 2025, for example, must survive all 365 runs of 2026 to be
// there for the last check.
void tst_generations::ruleOverTwoYearsOfDailyEnds()
{
    // Two years of evenings, one end of the ledger each: after every new generation the rule runs.
    QList<Generation> folder;
    QDate day(2025, 1, 1);
    const QDate last(2026, 12, 31);
    for (; day <= last; day = day.addDays(1)) {
        const QDateTime written(day, QTime(20, 0));
        // Putting the new evening in front keeps the list ordered from newest to oldest.
        folder.prepend(at(written));
        // The day being played is passed in as the present day, so the outcome does not depend on
        // when the test runs. The function only names what should go; taking it out of the list is
        // left to the loop.
        const QList<Generation> removed = toRemove(folder, day);
        for (const Generation& old : removed) {
            // The generation just written and checked is never the one that goes.
            QVERIFY(old.written < written);
            // The moment is enough to find the entry, because each evening adds exactly one
            // generation.
            folder.removeIf([&old](const Generation& g) { return g.written == old.written; });
        }
    }
    const QList<QDateTime> kept = writtenOf(folder);
    // The last ten evenings.
    for (int i = 0; i < keptNewest; ++i)
        QVERIFY2(kept.contains(QDateTime(last.addDays(-i), QTime(20, 0))), qPrintable(last.addDays(-i).toString()));
    // The newest of each of the twelve months up to now: the last day of each month.
    for (int m = 0; m < keptMonths; ++m) {
        // Counting back from the first of the month avoids days that a shorter month lacks. The
        // steps run from December 2026 for m = 0 to January 2026 for m = 11, which is why December
        // 2025 is left to the yearly part of the rule.
        const QDate month = QDate(2026, 12, 1).addMonths(-m);
        QVERIFY2(kept.contains(QDateTime(QDate(month.year(), month.month(), month.daysInMonth()), QTime(20, 0))),
                 qPrintable(month.toString()));
    }
    // Before that, the newest of each year: 31.12.2025.
    QVERIFY(kept.contains(QDateTime(QDate(2025, 12, 31), QTime(20, 0))));
    // And nothing else: 10 evenings of December, whose last is also December's, 11 other month ends, 2025.
    QCOMPARE(kept.size(), keptNewest + (keptMonths - 1) + 1);
}

// Writing a generation also applies the rule to the real folder, so this test needs files where
// the one above needs only a list.
void tst_generations::damagedGenerationKeepsNothingAndIsKept()
{
    // Ten newer generations, of which one is damaged: it does not count among the ten kept, so the
    // eleventh, sound one stays; the damaged one stays too, for the user to see.
    QTemporaryDir folder;
    Household household;
    QDateTime when = evening;
    // All eleven fall on one evening, so the monthly and yearly parts of the rule protect only the
    // newest, which is among the ten anyway. That makes the oldest, of 18:31:15, the one to go.
    for (int i = 0; i < 11; ++i) {
        when = when.addSecs(60);
        QCOMPARE(writeGeneration(household.handle(), folder.path(), when, std::nullopt, {}).result, Result::Done);
    }
    QList<Generation> all = inFolder(folder.path());
    QCOMPARE(all.size(), 10); // the oldest of eleven went
    // The path is noted now because the list is read anew further down and the positions in it
    // shift by the generation added.
    const QString damaged = all[3].path;
    QFile cut(damaged);
    // QFile can resize by name without being opened, so no handle stays on the file when it is
    // looked at next.
    QVERIFY(cut.resize(cut.size() / 2));
    // looksWhole answers with a description of the problem; an empty text means that none was
    // found.
    QVERIFY(!looksWhole(all[3]).isEmpty());

    when = when.addSecs(60);
    QCOMPARE(writeGeneration(household.handle(), folder.path(), when, std::nullopt, {}).result, Result::Done);
    all = inFolder(folder.path());
    // The damaged file leaves nine sound generations of ten. The new one brings them back to ten,
    // so nothing exceeds the rule and nothing is removed: 10 + 1 = 11.
    QCOMPARE(all.size(), 11); // ten sound ones and the damaged one
    QVERIFY(QFile::exists(damaged));
}

void tst_generations::writesACheckedGeneration()
{
    QTemporaryDir stick;
    Household household(5);
    // The folder does not exist yet, as on a new stick. The write has to create it, otherwise it
    // could not end with Done.
    const QString folder = QDir(stick.path()).filePath(QStringLiteral("Sicherungen"));
    QList<qint64> steps;
    const Written written = writeGeneration(household.handle(), folder, evening, std::nullopt, {},
                                            [&](qint64 done, qint64 total) {
                                                // Progress in thousandths, by whole-number division:
                                                // a job that is half done gives 500. The total must
                                                // therefore be above zero whenever the question is
                                                // asked.
                                                steps << done * 1000 / total;
                                                // The answer decides whether the job goes on; false
                                                // would cancel it.
                                                return true;
                                            });
    QCOMPARE(written.result, Result::Done);
    QCOMPARE(written.message, QString());
    QCOMPARE(written.generation.path, QDir(folder).filePath(QStringLiteral("zelvin-2027-01-05-183015.mdb")));
    QCOMPARE(written.contents.bookings, 5);
    // The bookings fall on the five days from 1 to 5 May 1997, so the last date shows that the
    // newest row was copied too.
    QCOMPARE(written.contents.lastBooking, QDate(1997, 5, 5));
    QVERIFY(!steps.isEmpty());
    // Exactly 1000 is expected at the end, so the job must report its completion and not stop just
    // short of the total.
    QCOMPARE(steps.last(), 1000);
    // The finished file has to be alone in the folder: the name used during the copy must be gone
    // by the time the result is returned.
    QCOMPARE(filesIn(folder), QStringList{QStringLiteral("zelvin-2027-01-05-183015.mdb")});

    // What it holds is the ledger, row for row.
    const Checked checked = checkCopy(written.generation.path, Depth::Full);
    // The check yields contents only when it succeeds; otherwise the problem text says why and is
    // printed with the failure.
    QVERIFY2(checked.contents, qPrintable(checked.problem));
    QCOMPARE(inFolder(folder).size(), 1);
    QCOMPARE(inFolder(folder).first().encrypted, false);
}

// Names are exact to the second, so two generations of one second would share a file and the later
// would replace the earlier. The second one moves on instead, here from 18:30:15 to 18:30:16.
void tst_generations::secondGenerationOfTheSameSecondGetsItsOwnName()
{
    QTemporaryDir stick;
    Household household;
    const Written first = writeGeneration(household.handle(), stick.path(), evening, std::nullopt, {});
    const Written second = writeGeneration(household.handle(), stick.path(), evening, std::nullopt, {});
    QCOMPARE(second.result, Result::Done);
    QVERIFY(first.generation.path != second.generation.path);
    // The stated moment moves together with the name, so reading the folder later gives the same
    // moment as the result did.
    QCOMPARE(second.generation.written, evening.addSecs(1));
    QCOMPARE(inFolder(stick.path()).size(), 2);
}

void tst_generations::copyIsConsistentWhileAnotherLedgerWrites()
{
    // A second ledger books transfers (two rows in one transaction) while the copy runs: the copy
    // holds whole transfers only, and passes its check.
    QTemporaryDir stick;
    // Without bookings of its own the table holds transfers alone. Each adds two rows and the
    // amounts -500 and 500, so a half transfer would show as an odd count and a sum other than
    // zero.
    Household household(0);
    Database& db = household.ledger.db();
    db.run(QStringLiteral("CREATE TABLE Ballast (x BLOB)"));
    for (int i = 0; i < 400; ++i)
        db.run(QStringLiteral("INSERT INTO Ballast VALUES (randomblob(16000))")); // a few MB: several steps
    // A connection of its own to the same file, which is how a second running program would reach
    // the ledger.
    auto other = Database::open(household.ledger.path());
    int transfers = 0;
    const auto copying = std::this_thread::get_id(); // the check's questions come from a watcher of its own
    const Written written = writeGeneration(household.handle(), stick.path(), evening, std::nullopt, {},
                                            [&](qint64, qint64) {
                                                // Questions from the watcher's thread are answered
                                                // without writing. The second connection and the
                                                // counter are thus used by the copying thread alone
                                                // and need no lock.
                                                if (std::this_thread::get_id() != copying)
                                                    return true;
                                                // Both rows become visible together at the commit.
                                                // Without the transaction a copy could rightly
                                                // contain the first row without the second, and the
                                                // test would prove nothing.
                                                Transaction transaction(*other);
                                                other->run(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, "
                                                                          "GegenbuchungID) VALUES (1, 28, -500, '1997-05-02', 0)"));
                                                other->run(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, "
                                                                          "GegenbuchungID) VALUES (2, 28, 500, '1997-05-02', 0)"));
                                                transaction.commit();
                                                ++transfers;
                                                return true;
                                            });
    QCOMPARE(written.result, Result::Done);
    // More than one transfer means that bookings were made between steps of the copy and not just
    // before it began; the ballast makes the file large enough for that.
    QVERIFY(transfers > 1);
    QVERIFY(written.contents.bookings % 2 == 0);
    sqlite3* copy = nullptr;
    // The copy is read with SQLite directly and read-only, so the result does not rest on the code
    // under test and the file is not changed by looking at it.
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(written.generation.path).constData(), &copy, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* sum = nullptr;
    // sum() over no rows is NULL, and coalesce turns that into 0. The count beside it is compared
    // with the one the job reported.
    sqlite3_prepare_v2(copy, "SELECT coalesce(sum(Betrag), 0), count(*) FROM Buchung", -1, &sum, nullptr);
    QCOMPARE(sqlite3_step(sum), SQLITE_ROW);
    QCOMPARE(sqlite3_column_int64(sum, 0), 0);
    QCOMPARE(sqlite3_column_int64(sum, 1), written.contents.bookings);
    // The statement must be finalized first, because sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(sum);
    sqlite3_close(copy);
}

// The second column is a piece of the German message, so each fault must lead to a text that fits
// it and not merely to some failure.
void tst_generations::faultsLeaveNoFileAndEveryOlderGeneration_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("a full stick") << "full" << "zu groß";
    QTest::newRow("a read-only folder") << "readonly" << "Berechtigung";
    QTest::newRow("a vanished folder under a file") << "vanished" << "nicht gelungen";
    QTest::newRow("the stick pulled out during the copy") << "pulled" << "nicht gelungen";
}

void tst_generations::faultsLeaveNoFileAndEveryOlderGeneration()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    // Permissions do not hold root back, so the write would succeed and the expected failure would
    // not occur.
    if (fault == QLatin1String("readonly") && ::geteuid() == 0)
        QSKIP("root writes into a read-only folder");
    QTemporaryDir stick;
    Household household(200);
    const QString folder = QDir(stick.path()).filePath(QStringLiteral("Sicherungen"));
    const Written older = writeGeneration(household.handle(), folder, evening, std::nullopt, {});
    QCOMPARE(older.result, Result::Done);
    // The bytes are taken before the fault. Comparing them afterwards also finds damage that a
    // mere look at the folder would miss.
    const QByteArray olderBytes = contentOf(older.generation.path);

    Written written;
    QString target = folder;
    if (fault == QLatin1String("full")) {
        // The limit ends with this block, so it applies to one write and not to the older
        // generation or to the checks below.
        zelvin::test::FullDisk full(4096);
        written = writeGeneration(household.handle(), folder, evening.addDays(1), std::nullopt, {});
    } else if (fault == QLatin1String("readonly")) {
        // The right to enter the folder stays, so existing files remain reachable and creating a
        // new one is what fails.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        written = writeGeneration(household.handle(), folder, evening.addDays(1), std::nullopt, {});
        // Given back before any check can end the test, so that the temporary folder can be
        // emptied when it is destroyed.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else if (fault == QLatin1String("vanished")) {
        // The chosen folder stands on a stick that is gone: its place is a file now.
        target = QDir(stick.path()).filePath(QStringLiteral("Stick"));
        zelvin::test::writeFile(target, "kein Ordner");
        written = writeGeneration(household.handle(), QDir(target).filePath(QStringLiteral("Sicherungen")),
                                  evening.addDays(1), std::nullopt, {});
    } else {
        // Pulled out in the middle: the folder is gone when the copy has begun.
        const QString moved = QDir(stick.path()).filePath(QStringLiteral("weg"));
        written = writeGeneration(household.handle(), folder, evening.addDays(1), std::nullopt, {},
                                  [&](qint64 done, qint64) {
                                      // Waiting for the first progress makes sure that the copy
                                      // has begun. After the move the folder no longer exists
                                      // under its name, so later questions do not move it again.
                                      if (done > 0 && QFileInfo::exists(folder))
                                          QDir().rename(folder, moved);
                                      return true;
                                  });
        // The stick is plugged in again: the folder returns to its old name with what the broken
        // copy left in it, so the checks below look at the real state.
        QDir().rename(moved, folder);
    }
    QCOMPARE(written.result, Result::Failed);
    QVERIFY2(written.message.contains(message), qPrintable(written.message));
    QVERIFY2(written.message.startsWith(QStringLiteral("Die Sicherung in den Ordner")), qPrintable(written.message));
    // The older generation is whole, and no new file stands beside it. A stick pulled out keeps the
    // piece of the copy it had; the next generation written there removes it.
    if (fault == QLatin1String("pulled")) {
        // inFolder recognises generations by their names, so the piece left behind is not counted.
        QCOMPARE(inFolder(folder).size(), 1);
        QCOMPARE(writeGeneration(household.handle(), folder, evening.addDays(2), std::nullopt, {}).result, Result::Done);
        // Here every file counts, not just generations. Two means the older one and the new one,
        // so the leftover piece has been removed.
        QCOMPARE(filesIn(folder).size(), 2);
    } else {
        QCOMPARE(filesIn(folder), QStringList{QFileInfo(older.generation.path).fileName()});
    }
    QCOMPARE(contentOf(older.generation.path), olderBytes);
    // The ledger is unchanged and open.
    QCOMPARE(household.ledger.countBuchungen(), 200);
}

// The number of questions is not known here, so each round cancels one question later than the
// last, until a round gets through uncancelled.
void tst_generations::cancelledGenerationLeavesNoFile()
{
    QTemporaryDir stick;
    Household household(10);
    Database& db = household.ledger.db();
    db.run(QStringLiteral("CREATE TABLE Ballast (x BLOB)"));
    for (int i = 0; i < 1500; ++i)
        db.run(QStringLiteral("INSERT INTO Ballast VALUES (randomblob(16000))")); // 24 MB: two steps of the copy
    // Cancelled at every question the job asks in turn (copy, check, encryption): no file stays.
    for (const bool encrypted : {false, true}) {
        QTemporaryDir scratch;
        int cancelledAt = 0;
        // In round 3, for example, the answers are 1 < 3 and 2 < 3, both true, then 3 < 3, which
        // cancels. Once the round number exceeds the questions asked, the job ends with Done and
        // the loop with it.
        for (int question = 1;; ++question) {
            int asked = 0;
            const Written written = writeGeneration(household.handle(), stick.path(), evening,
                                                    encrypted ? testKey(QStringLiteral("geheim")) : std::nullopt, scratch.path(),
                                                    [&](qint64, qint64) { return ++asked < question; });
            if (written.result == Result::Done) {
                // The generation of the uncancelled round has to go, because the encrypted pass
                // uses the same folder and expects it to be empty after each cancelling.
                QVERIFY(QFile::remove(written.generation.path));
                break;
            }
            QCOMPARE(written.result, Result::Cancelled);
            QCOMPARE(filesIn(stick.path()), QStringList());
            // With encryption a plain copy passes through this second folder. Left there after a
            // cancel, it would hold the bookings in clear.
            QCOMPARE(filesIn(scratch.path()), QStringList());
            cancelledAt = question;
        }
        // The last cancelled round equals the number of questions a full job asks. A job that
        // stopped asking during one of its stages would still leave no file, but would fail here.
        QVERIFY2(cancelledAt >= (encrypted ? 3 : 2), qPrintable(QString::number(cancelledAt)));
    }
}

void tst_generations::leftoversOfAKilledCopyAreRemoved()
{
    // A copy killed half-way leaves its temporary file; the next generation removes it, but never the
    // file another running copy holds.
    QTemporaryDir stick;
    Household household;
    // Begins like the names of running copies; only the lock tells this abandoned file from the
    // one below.
    const QString leftover = QDir(stick.path()).filePath(QStringLiteral(".zelvin-sicherung-dead01"));
    zelvin::test::writeFile(leftover, "half a copy");
    const QString held = QDir(stick.path()).filePath(QStringLiteral(".zelvin-sicherung-live01"));
    zelvin::test::writeFile(held, "a copy in progress");
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY);
    // The lock is taken without waiting. flock ties it to this opening of the file, so a second
    // opening meets it even within one process, and the test can play the other program itself.
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    QCOMPARE(writeGeneration(household.handle(), stick.path(), evening, std::nullopt, {}).result, Result::Done);
    ::close(fd);
    QVERIFY(!QFile::exists(leftover));
    // Deleting this file would take the ground from under a copy that is still being written.
    QVERIFY(QFile::exists(held));
}

void tst_generations::encryptedRoundTripByteForByte()
{
    QTemporaryDir stick, scratch, restoreTo;
    Household household(50);
    // Umlauts and a dash beyond ASCII make the test notice if writing and unpacking turn the
    // password into bytes in different ways.
    const std::optional<BackupKey> key = testKey(QStringLiteral("Sommer 1997 – ÄÖÜ"));
    QVERIFY(key);
    // What the plain generation of the same moment holds, for the comparison.
    QTemporaryDir plainStick;
    const Written plain = writeGeneration(household.handle(), plainStick.path(), evening, std::nullopt, {});
    // Writing takes the key, whereas unpacking below takes the password itself. The ledger has not
    // changed since the plain generation, so both copies can be compared byte for byte.
    const Written written = writeGeneration(household.handle(), stick.path(), evening, key, scratch.path());
    QCOMPARE(written.result, Result::Done);
    QVERIFY(written.generation.path.endsWith(QStringLiteral(".mdb.enc")));
    QVERIFY(inFolder(stick.path()).first().encrypted);
    // The plain copy must not outlast the job, or the encryption would protect the stick and leave
    // the same bookings readable here.
    QCOMPARE(filesIn(scratch.path()), QStringList()); // the plain copy beside the ledger is gone

    const Unpacked unpacked = unpackGeneration(written.generation, QStringLiteral("Sommer 1997 – ÄÖÜ"), restoreTo.path());
    QCOMPARE(unpacked.result, Result::Done);
    QCOMPARE(unpacked.contents.bookings, 50);
    QCOMPARE(contentOf(unpacked.path), contentOf(plain.generation.path));
}

void tst_generations::encryptedGenerationRevealsNoBooking()
{
    QTemporaryDir stick, scratch;
    Household household(20);
    const Written written = writeGeneration(household.handle(), stick.path(), evening, testKey(QStringLiteral("geheim")), scratch.path());
    const QByteArray bytes = contentOf(written.generation.path);
    // Three witnesses: the text of a booking, the words every SQLite file begins with, and the
    // name of the account. Any of them in the bytes would mean that a part was written in clear.
    QVERIFY(!bytes.contains("O'Brien"));
    QVERIFY(!bytes.contains("SQLite format 3"));
    QVERIFY(!bytes.contains("Girokonto"));
}

void tst_generations::wrongPasswordIsRefused()
{
    QTemporaryDir stick, scratch, restoreTo;
    Household household;
    const Written written = writeGeneration(household.handle(), stick.path(), evening, testKey(QStringLiteral("richtig")), scratch.path());
    const Unpacked unpacked = unpackGeneration(written.generation, QStringLiteral("falsch"), restoreTo.path());
    QCOMPARE(unpacked.result, Result::Failed);
    QVERIFY2(unpacked.message.contains(QStringLiteral("Kennwort ist falsch")), qPrintable(unpacked.message));
    // A refused password must leave nothing behind that could later be taken for a restored
    // ledger.
    QCOMPARE(filesIn(restoreTo.path()), QStringList());
    // Thanks to the cache this is the same key the generation was written with. The password can
    // be tested against the key alone, without opening a file.
    QVERIFY(passwordMatches(QStringLiteral("richtig"), *testKey(QStringLiteral("richtig"))));
    QVERIFY(!passwordMatches(QStringLiteral("falsch"), *testKey(QStringLiteral("richtig"))));
}

// The rows cover changed bytes at different places as well as a wrong length in both directions,
// since a check of the pieces alone need not notice a missing or an added end.
void tst_generations::alteredEncryptedGenerationIsRefused_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a byte of the first piece") << "early";
    QTest::newRow("a byte of the last piece") << "late";
    QTest::newRow("a byte of the head's limits") << "head";
    QTest::newRow("cut before its end") << "cut";
    QTest::newRow("bytes added after its end") << "added";
}

void tst_generations::alteredEncryptedGenerationIsRefused()
{
    QFETCH(QString, change);
    QTemporaryDir stick, scratch, restoreTo;
    Household household(300);
    const Written written = writeGeneration(household.handle(), stick.path(), evening, testKey(QStringLiteral("geheim")), scratch.path());
    const QString path = written.generation.path;
    // The size is taken before the change, because two of the cases count their position from the
    // end.
    const qint64 size = QFileInfo(path).size();
    if (change == QLatin1String("early"))
        flipByte(path, 300);
    else if (change == QLatin1String("late"))
        flipByte(path, size - 5);
    else if (change == QLatin1String("head"))
        flipByte(path, 30);
    else if (change == QLatin1String("cut"))
        QVERIFY(QFile(path).resize(size - 100));
    else {
        QFile file(path);
        // Append writes behind the present end and leaves the existing bytes as they are. The file
        // is closed at the end of this block, before the unpacking reads it.
        QVERIFY(file.open(QIODevice::Append));
        file.write("more");
    }
    const Unpacked unpacked = unpackGeneration(written.generation, QStringLiteral("geheim"), restoreTo.path());
    QCOMPARE(unpacked.result, Result::Failed);
    // Either word will do: which one appears may depend on where the change is noticed, and the
    // user learns in both cases that the file cannot be used.
    QVERIFY2(unpacked.message.contains(QStringLiteral("beschädigt")) || unpacked.message.contains(QStringLiteral("verändert")),
             qPrintable(unpacked.message));
    QCOMPARE(filesIn(restoreTo.path()), QStringList());
}

void tst_generations::damagedPlainGenerationIsRefused()
{
    QTemporaryDir stick, restoreTo;
    Household household(300);
    const Written written = writeGeneration(household.handle(), stick.path(), evening, std::nullopt, {});
    // Whole before the cut, so what is found afterwards is due to the cut and not to the way the
    // generation was written.
    QVERIFY(looksWhole(written.generation).isEmpty());
    QFile cut(written.generation.path);
    QVERIFY(cut.resize(cut.size() - 4096));
    // Seen at listing, and refused at restore.
    QVERIFY(!looksWhole(written.generation).isEmpty());
    // A plain generation needs no password, so an empty one is passed and the refusal must come
    // from the check of the content.
    const Unpacked unpacked = unpackGeneration(written.generation, {}, restoreTo.path());
    QCOMPARE(unpacked.result, Result::Failed);
    QCOMPARE(filesIn(restoreTo.path()), QStringList());
}

void tst_generations::keyTextRoundTrip()
{
    const BackupKey key = *testKey(QStringLiteral("geheim"));
    const QString text = key.toText();
    // This text is the form in which a key can be stored, so the password must not be readable in
    // it.
    QVERIFY(!text.contains(QStringLiteral("geheim")));
    // fromText reports bad input through isValid(), so callers have to ask before they use the
    // key, as the malformed text at the end shows.
    const BackupKey back = BackupKey::fromText(text);
    QVERIFY(back.isValid());
    QCOMPARE(back.publicKey, key.publicKey);
    QCOMPARE(back.salt, key.salt);
    QVERIFY(!BackupKey::fromText(QStringLiteral("kaputt:00:1:2")).isValid());
}

// This main starts Qt without a graphical interface, so the tests also run where there is no
// display.
QTEST_GUILESS_MAIN(tst_generations)
#include "tst_generations.moc"
