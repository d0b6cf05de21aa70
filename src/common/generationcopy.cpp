/*
 * Makes checked copies of the ledger, unpacks them again and puts one in the ledger's place. New
 * data goes into a locked temporary file first, is flushed and is read by checkCopy before it
 * counts, so a killed job leaves a leftover that removeLeftovers can clear. writeGeneration copies
 * through the engine, encrypts if there is a key, links the file to its final name and then lets
 * old generations go. unpackGeneration leaves a file whose path swapInGeneration takes; that one
 * keeps the current ledger as a generation before replacing it. Failures come back as messages in
 * the result structs.
 */
#include "generationcopy.h"

#include "ledgertables.h"
#include "problem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvin::generations {

namespace {

// Pages copied between two questions to the progress: 16 MB of the ledger's 4 KB pages.
constexpr int pagesPerStep = 4096;

struct SqliteCloser {
    void operator()(sqlite3* handle) const { sqlite3_close(handle); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

// Finalizing must come before the connection is closed: sqlite3_close refuses while a statement is
// still open.
struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

QString inQuotesPath(const QString& path)
{
    return zezezu::quoted(path);
}

QString failedToWrite(const QString& path, int error)
{
    return zezezu::systemProblem(error, path).text;
}

// Flushes a file or folder to the disk; false (errno set) when it cannot be.
bool flushToDisk(const QString& path)
{
    // Read-only is enough for fsync and is the only way to open a folder, whose flush makes a new
    // or changed name in it last.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    const int error = errno;
    // The check reads the file again from the medium, not from what the system still holds of it.
    if (flushed)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    // Closing may overwrite errno, and the callers build their message from the one fsync left.
    errno = error;
    return flushed;
}

// A temporary file of this process in folder, held with an exclusive flock while it lives, so that
// another writer's clean-up leaves it alone.
std::unique_ptr<QTemporaryFile> temporaryIn(const QString& folder, QString& problem)
{
    // The file removes itself when the pointer goes, so an early return of a caller leaves nothing
    // behind.
    auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QLatin1String(temporaryPrefix) + QStringLiteral("XXXXXX")));
    if (!file->open()) {
        problem = failedToWrite(QDir(folder).filePath(QLatin1String(temporaryPrefix)), errno ? errno : EIO);
        return nullptr;
    }
    ::flock(file->handle(), LOCK_EX | LOCK_NB);
    return file;
}

// Removes the temporary files a killed job left in folder: those no running job holds.
void removeLeftovers(const QString& folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList({QLatin1String(temporaryPrefix) + QLatin1Char('*')},
                                                           QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files) {
        const int fd = ::open(QFile::encodeName(file.absoluteFilePath()).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // The kernel frees a flock when its holder ends, even by a kill, so getting the lock at
        // once means that the writer is gone. LOCK_NB leaves a file still held alone instead of
        // waiting for it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(QFile::encodeName(file.absoluteFilePath()).constData());
        ::close(fd);
    }
}

// Gives the checked temporary file its name without ever replacing a file of that name.
bool nameFile(const QString& temporary, const QString& target, int& error)
{
    // link() fails with EEXIST when the target is there, where rename() would replace it. Both
    // names then lead to the same file, and the temporary one goes when its QTemporaryFile does.
    if (::link(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        error = errno;
        return false;
    }
    return true;
}

// The name of the generation of now in folder; a second one of the same second gets the next second.
QDateTime freeMoment(const QString& folder, QDateTime now, bool encrypted)
{
    // Milliseconds are dropped first, so that the moment kept matches the name. With 10:15:30.480
    // and a generation of 10:15:30 already there, plain or encrypted, the result is 10:15:31.
    now = now.addMSecs(-now.time().msec());
    while (QFileInfo::exists(QDir(folder).filePath(fileName(now, encrypted)))
           || QFileInfo::exists(QDir(folder).filePath(fileName(now, !encrypted))))
        now = now.addSecs(1);
    return now;
}

// Copies the ledger a batch of pages at a time with the engine's backup interface. Returns an
// empty string when done, else the message; result is touched only on a cancel, so the caller sets
// it to Failed beforehand.
QString copyLedger(sqlite3* source, const QString& target, const Progress& progress, Result& result)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(target).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    SqliteHandle copy(raw);
    if (opened != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(copy.get()));
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source, "main");
    if (!backup)
        return QString::fromUtf8(sqlite3_errmsg(copy.get()));
    int rc;
    // A busy or locked ledger does not end the loop: the step is tried again after 20 ms for as
    // long as progress agrees.
    do {
        rc = sqlite3_backup_step(backup, pagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(20); // another program holds the file for a moment
        const int total = sqlite3_backup_pagecount(backup);
        if (progress && !progress(total - sqlite3_backup_remaining(backup), total)) {
            sqlite3_backup_finish(backup);
            result = Result::Cancelled;
            return QStringLiteral("Abgebrochen.");
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        // What the system said of the write (a full or pulled stick), else the engine's words.
        const int error = sqlite3_system_errno(copy.get());
        return error ? failedToWrite(target, error) : QString::fromUtf8(sqlite3_errstr(rc));
    }
    // Closed by hand because the deleter would drop the answer; the file must be complete before
    // the caller flushes and checks it.
    if (sqlite3_close(copy.release()) != SQLITE_OK)
        return QStringLiteral("Die Kopie kann nicht abgeschlossen werden.");
    return {};
}

Written failed(const QString& message)
{
    Written written;
    written.message = message;
    return written;
}

QString couldNotBackUp(const QString& folder, const QString& why)
{
    return QStringLiteral("Die Sicherung in den Ordner %1 ist nicht gelungen: %2").arg(inQuotesPath(folder), why);
}

} // namespace

// Tests in turn whether the file opens, passes the engine's check, has the ledger's tables and
// fields and lets its bookings be read. The contents are set only when all of it passed; otherwise
// problem says what failed, and cancelled marks a stop by keepGoing.
Checked checkCopy(const QString& path, Depth depth, const std::function<bool()>& keepGoing)
{
    sqlite3* raw = nullptr;
    // immutable=1 makes the engine take no lock and look for no journal, which is right only while
    // nobody writes the file. toEncoded() escapes a question mark in the path, which would
    // otherwise end the file name in the URI.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?mode=ro&immutable=1";
    const int opened = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    SqliteHandle db(raw);
    const auto problem = [&](const QString& why) { return Checked{std::nullopt, why}; };
    if (opened != SQLITE_OK)
        return problem(QStringLiteral("Sie kann nicht gelesen werden (%1).").arg(QString::fromUtf8(sqlite3_errmsg(db.get()))));
    // Collects the first column of the rows, a NULL as an empty string. False means that the
    // statement could not be prepared or did not run to its end, as after an interrupt.
    const auto rows = [&](const char* sql, const char* bind, QStringList& values) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        SqliteStatement owned(statement);
        if (bind)
            sqlite3_bind_text(statement, 1, bind, -1, SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            values << (text ? QString::fromUtf8(text) : QString());
        }
        return rc == SQLITE_DONE;
    };

    // The engine's check of a large file runs long inside single steps of its own: a watcher asks every
    // 20 ms whether to go on and, told to stop, interrupts it (sqlite3_interrupt may be called from
    // any thread). keepGoing is asked by the watcher alone while the check runs.
    std::atomic<bool> cancelled{false};
    // Tells the watcher to end. It works on the connection and on locals of this call, so it is
    // joined before either goes away.
    std::atomic<bool> checked{false};
    std::thread watcher;
    if (keepGoing) {
        watcher = std::thread([&] {
            while (!checked) {
                if (!keepGoing()) {
                    cancelled = true;
                    sqlite3_interrupt(db.get());
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    QStringList findings;
    // At most five findings. quick_check leaves out the comparison of the indexes with their
    // tables, which makes it the shorter one. A sound file gives the single row ok.
    const bool checkedAll = rows(depth == Depth::Full ? "PRAGMA integrity_check(5)" : "PRAGMA quick_check(5)", nullptr, findings);
    checked = true;
    if (watcher.joinable())
        watcher.join();
    // Asked before checkedAll: an interrupt also makes rows fail, and the cancel would be told as
    // an unreadable file.
    if (cancelled)
        return Checked{std::nullopt, QStringLiteral("Abgebrochen."), true};
    if (!checkedAll)
        return problem(QStringLiteral("Sie ist keine lesbare SQLite-Datenbank (%1).").arg(QString::fromUtf8(sqlite3_errmsg(db.get()))));
    if (findings != QStringList{QStringLiteral("ok")})
        return problem(QStringLiteral("Sie ist beschädigt (%1).").arg(findings.join(QStringLiteral("; "))));
    for (const TableShape& table : ledgerTables) {
        QStringList fields;
        // A missing table gives no rows here rather than an error, hence the test for an empty
        // list. Further tables and fields are no problem.
        if (!rows("SELECT name FROM pragma_table_info(?1)", table.name, fields) || fields.isEmpty())
            return problem(QStringLiteral("Ihr fehlt die Tabelle „%1“ des Haushaltsbuchs.").arg(QString::fromLatin1(table.name)));
        for (const FieldShape& field : table.fields) {
            if (!fields.contains(QString::fromLatin1(field.name), Qt::CaseInsensitive)) {
                return problem(QStringLiteral("Ihrer Tabelle „%1“ fehlt das Feld „%2“.")
                                   .arg(QString::fromLatin1(table.name), QString::fromLatin1(field.name)));
            }
        }
    }
    QStringList count, last;
    if (!rows("SELECT count(*) FROM Buchung", nullptr, count) || !rows("SELECT max(Datum) FROM Buchung", nullptr, last))
        return problem(QStringLiteral("Ihre Buchungen können nicht gelesen werden."));
    // Without bookings max(Datum) is NULL, read as an empty string, so the count is 0 and the date
    // invalid.
    return Checked{Contents{count.value(0).toLongLong(), QDate::fromString(last.value(0), Qt::ISODate)}, {}};
}

// Judges a file by its first 100 bytes and its size alone; an empty string means that these fit.
// It finds a file cut short, not a changed page, which needs checkCopy. An encrypted file can only
// be measured against the least length.
QString looksWhole(const Generation& generation)
{
    QFile file(generation.path);
    if (!file.open(QIODevice::ReadOnly))
        return failedToWrite(generation.path, errno ? errno : ENOENT);
    const QByteArray head = file.read(100);
    const QString damaged = QStringLiteral("Die Sicherung ist beschädigt.");
    if (looksEncrypted(head))
        return file.size() >= encryptedMinimumSize() ? QString() : damaged;
    static const QByteArray magic("SQLite format 3", 16);
    if (head.size() < 100 || !head.startsWith(magic))
        return damaged;
    const auto bigEndian = [&head](int at, int count) {
        quint32 value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | quint8(head[at + i]);
        return value;
    };
    // The field has two bytes, too few for 65536, so the format writes 1 for it. The bytes 10 00
    // (hex) give 16 * 256 = 4096, and with 250 pages the file must be 1,024,000 bytes long.
    const quint32 pageSize = bigEndian(16, 2) == 1 ? 65536 : bigEndian(16, 2);
    // The page count at 28 holds only if the change counter at 24 equals the number at 92; a
    // writer that did not keep the count leaves them different, and then the size is not judged.
    const bool pagesValid = bigEndian(24, 4) == bigEndian(92, 4);
    if (pagesValid && qint64(pageSize) * bigEndian(28, 4) != file.size())
        return damaged;
    return {};
}

// The order of steps makes sure that what bears a final name is complete: copy, flush, check,
// encrypt, flush, link. Old generations go only after that. scratchFolder is used only with a key.
Written writeGeneration(sqlite3* source, const QString& folder, const QDateTime& now, const std::optional<BackupKey>& key,
                        const QString& scratchFolder, const Progress& progress)
{
    if (!QDir().mkpath(folder))
        return failed(couldNotBackUp(folder, failedToWrite(folder, errno ? errno : EACCES)));
    removeLeftovers(folder);

    // The copy is made where it may stand unencrypted: in the backup folder itself, or, for an
    // encrypted generation, beside the ledger.
    const QString copyFolder = key ? scratchFolder : folder;
    if (key)
        removeLeftovers(copyFolder);
    QString problem;
    const std::unique_ptr<QTemporaryFile> copy = temporaryIn(copyFolder, problem);
    if (!copy)
        return failed(couldNotBackUp(folder, problem));

    // Steps: the copy (its pages), then for an encrypted generation the encryption (bytes).
    const auto step = [&](double from, double share) -> Progress {
        if (!progress)
            return {};
        // Maps a step onto 1000 parts. Without a key the copy takes 0 to 500; with one it takes 0
        // to 400 and the encryption 400 to 1000, so half the encryption gives 1000 * (0.4 + 0.6 *
        // 0.5) = 700. A total of 0 counts as done.
        return [&progress, from, share](qint64 done, qint64 total) {
            return progress(qint64(1000 * (from + share * (total > 0 ? double(done) / double(total) : 1.0))), 1000);
        };
    };
    Result result = Result::Failed;
    if (const QString why = copyLedger(source, copy->fileName(), step(0.0, key ? 0.4 : 0.5), result); !why.isEmpty()) {
        Written written = failed(result == Result::Cancelled ? why : couldNotBackUp(folder, why));
        written.result = result;
        return written;
    }
    if (!flushToDisk(copy->fileName()))
        return failed(couldNotBackUp(folder, failedToWrite(copy->fileName(), errno)));
    const qint64 checkAt = key ? 400 : 500;
    // The bar stands still during the check, but progress is still asked, so that a cancel is
    // heard. These calls come from checkCopy's watcher thread, which the function behind progress
    // must allow for.
    const Checked checked = checkCopy(copy->fileName(), Depth::Quick, [&] { return !progress || progress(checkAt, 1000); });
    if (checked.cancelled) {
        Written written = failed(checked.problem);
        written.result = Result::Cancelled;
        return written;
    }
    if (!checked.contents)
        return failed(couldNotBackUp(folder, QStringLiteral("Die Kopie ist nicht in Ordnung. ") + checked.problem));

    Written written;
    const QDateTime moment = freeMoment(folder, now, bool(key));
    const QString target = QDir(folder).filePath(fileName(moment, bool(key)));
    QString named = copy->fileName();
    std::unique_ptr<QTemporaryFile> encrypted;
    if (key) {
        // The encrypted file is made in the backup folder itself, because a hard link cannot cross
        // to another file system. The plain copy stays in scratchFolder and is removed when this
        // call returns.
        encrypted = temporaryIn(folder, problem);
        if (!encrypted)
            return failed(couldNotBackUp(folder, problem));
        QFile plain(copy->fileName());
        if (!plain.open(QIODevice::ReadOnly))
            return failed(couldNotBackUp(folder, plain.errorString()));
        const QString why = encryptStream(plain, plain.size(), *encrypted, *key, step(0.4, 0.6));
        if (!why.isEmpty()) {
            // A cancel is known only by this exact text, so it must stay the same as the one
            // encryptStream returns.
            written.result = why == QLatin1String("Abgebrochen.") ? Result::Cancelled : Result::Failed;
            written.message = written.result == Result::Cancelled ? why : couldNotBackUp(folder, why);
            return written;
        }
        // Qt's own buffer has to be written out first; flushToDisk opens the file anew and would
        // not know of it.
        if (!encrypted->flush() || !flushToDisk(encrypted->fileName()))
            return failed(couldNotBackUp(folder, failedToWrite(encrypted->fileName(), errno ? errno : EIO)));
        named = encrypted->fileName();
    }
    int error = 0;
    // Should another writer have taken the name since freeMoment, this fails and that file stays.
    if (!nameFile(named, target, error))
        return failed(couldNotBackUp(folder, failedToWrite(target, error)));
    flushToDisk(folder);

    written.result = Result::Done;
    written.generation = {target, moment, QFileInfo(target).size(), bool(key)};
    written.contents = *checked.contents;
    // Only now that a newer generation stands checked may older ones go; one that looks damaged
    // counts for nothing and is left for the user to see.
    QList<Generation> sound;
    for (const Generation& generation : inFolder(folder)) {
        if (looksWhole(generation).isEmpty())
            sound.append(generation);
    }
    for (const Generation& old : toRemove(sound, now.date())) {
        // The new generation stays whatever toRemove says, and only files really deleted are
        // reported.
        if (old.path != target && QFile::remove(old.path))
            written.removed.append(old);
    }
    if (progress)
        progress(1000, 1000);
    return written;
}

// Opens its own read-only connection to the ledger. Unlike checkCopy it does not say immutable,
// since the ledger may be in use and its locks must be respected.
Written writeGeneration(const QString& ledgerPath, const QString& folder, const QDateTime& now,
                        const std::optional<BackupKey>& key, const QString& scratchFolder, const Progress& progress)
{
    sqlite3* raw = nullptr;
    const QByteArray uri = QUrl::fromLocalFile(ledgerPath).toEncoded() + "?mode=ro";
    const int opened = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    SqliteHandle source(raw);
    if (opened != SQLITE_OK) {
        return failed(couldNotBackUp(folder, QStringLiteral("Die Datenbank %1 kann nicht gelesen werden (%2).")
                                                 .arg(inQuotesPath(ledgerPath), QString::fromUtf8(sqlite3_errmsg(source.get())))));
    }
    sqlite3_busy_timeout(source.get(), 3000);
    return writeGeneration(source.get(), folder, now, key, scratchFolder, progress);
}

// Writes the generation, decrypted if need be, as a plain ledger into targetFolder and checks it
// in full. On success the file is left to the caller, on any other end it is deleted.
Unpacked unpackGeneration(const Generation& generation, const QString& password, const QString& targetFolder,
                          const Progress& progress)
{
    Unpacked unpacked;
    QString problem;
    std::unique_ptr<QTemporaryFile> plain = temporaryIn(targetFolder, problem);
    if (!plain) {
        unpacked.message = problem;
        return unpacked;
    }
    QFile source(generation.path);
    if (!source.open(QIODevice::ReadOnly)) {
        unpacked.message = failedToWrite(generation.path, errno ? errno : ENOENT);
        return unpacked;
    }
    const bool encrypted = looksEncrypted(source.peek(16));
    if (encrypted) {
        const Decrypted decrypted = decryptStream(source, *plain, password, progress);
        if (decrypted.result != Decryption::Done) {
            unpacked.result = decrypted.result == Decryption::Cancelled ? Result::Cancelled : Result::Failed;
            unpacked.message = decrypted.message;
            return unpacked;
        }
    } else {
        // A file cut short can still pass the engine's check when the pages it lost held no rows:
        // the size its header declares is compared first, as the list of generations does.
        if (const QString damaged = looksWhole(generation); !damaged.isEmpty()) {
            unpacked.message = damaged;
            return unpacked;
        }
        const qint64 total = source.size();
        QByteArray piece;
        while (!(piece = source.read(1 << 20)).isEmpty()) {
            if (plain->write(piece) != piece.size()) {
                unpacked.message = failedToWrite(plain->fileName(), errno ? errno : EIO);
                return unpacked;
            }
            if (progress && !progress(source.pos(), total)) {
                unpacked.result = Result::Cancelled;
                unpacked.message = QStringLiteral("Abgebrochen.");
                return unpacked;
            }
        }
        if (source.error() != QFileDevice::NoError) {
            unpacked.message = source.errorString();
            return unpacked;
        }
    }
    // write() may have left data in Qt's buffer, so a full disk can show up only here.
    if (!plain->flush() || !flushToDisk(plain->fileName())) {
        unpacked.message = failedToWrite(plain->fileName(), errno ? errno : EIO);
        return unpacked;
    }
    const Checked checked = checkCopy(plain->fileName(), Depth::Full, [&] { return !progress || progress(1, 1); });
    if (checked.cancelled) {
        unpacked.result = Result::Cancelled;
        unpacked.message = checked.problem;
        return unpacked;
    }
    if (!checked.contents) {
        unpacked.message = QStringLiteral("Die Sicherung %1 ist kein vollständiges Haushaltsbuch: %2")
                               .arg(inQuotesPath(generation.path), checked.problem);
        return unpacked;
    }
    // Only a checked file outlives this call. Its lock ends with the QTemporaryFile, so from then
    // on removeLeftovers in the same folder would take it for a leftover.
    plain->setAutoRemove(false);
    unpacked.result = Result::Done;
    unpacked.path = plain->fileName();
    unpacked.contents = *checked.contents;
    return unpacked;
}

// Takes over unpackedPath: on success it becomes the ledger, on a refusal it is deleted. The old
// ledger keeps its place until the rename.
Swapped swapInGeneration(const QString& unpackedPath, const QString& ledgerPath, const QString& keepFolder,
                         const QDateTime& now)
{
    Swapped swapped;
    const auto refuse = [&](const QString& why) {
        QFile::remove(unpackedPath);
        swapped.message = why;
        return swapped;
    };
    const QByteArray ledgerName = QFile::encodeName(ledgerPath);
    // A journal beside the ledger would be played into the restored file at its next opening.
    for (const char* companion : {"-journal", "-wal"}) {
        if (QFileInfo(ledgerPath + QLatin1String(companion)).size() > 0) {
            return refuse(QStringLiteral("Neben der Datenbank %1 steht noch eine unvollendete Änderung (%2). Bitte starten "
                                         "und beenden Sie „Das Mervandil“ einmal, dann stellen Sie die Sicherung wieder her.")
                              .arg(inQuotesPath(ledgerPath), QFileInfo(ledgerPath).fileName() + QLatin1String(companion)));
        }
    }
    const int lockFd = ::open(ledgerName.constData(), O_RDONLY | O_CLOEXEC);
    if (lockFd >= 0) {
        // The ledger's own shared flock, or a backup tool's copy: then the file stays as it is.
        if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            ::close(lockFd);
            return refuse(QStringLiteral("Die Datenbank %1 ist noch geöffnet (von „Das Mervandil“ oder dem "
                                         "Sicherungsprogramm). Bitte beenden Sie das Programm zuerst.")
                              .arg(inQuotesPath(ledgerPath)));
        }
        sqlite3* raw = nullptr;
        const QByteArray uri = QUrl::fromLocalFile(ledgerPath).toEncoded() + "?mode=ro";
        const int opened = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        SqliteHandle current(raw);
        if (opened != SQLITE_OK) {
            ::close(lockFd);
            return refuse(QStringLiteral("Die bisherige Datenbank %1 kann nicht gelesen werden (%2); sie bleibt, wie sie ist.")
                              .arg(inQuotesPath(ledgerPath), QString::fromUtf8(sqlite3_errmsg(current.get()))));
        }
        const Written kept = writeGeneration(current.get(), keepFolder, now, std::nullopt, {});
        current.reset();
        if (kept.result != Result::Done) {
            ::close(lockFd);
            return refuse(QStringLiteral("Die bisherigen Daten konnten nicht aufbewahrt werden, darum wurde nichts "
                                         "wiederhergestellt. %1")
                              .arg(kept.message));
        }
        swapped.kept = kept.generation;
    }
    // The restored ledger may be read and written by whom the ledger it replaces could.
    struct stat replaced {};
    // The mask keeps the permission bits and drops the file type: octal 0100640 becomes 0640.
    if (lockFd >= 0 && ::fstat(lockFd, &replaced) == 0)
        ::chmod(QFile::encodeName(unpackedPath).constData(), replaced.st_mode & 07777);
    // rename() replaces the file in one step, so the ledger's name leads either to the old file or
    // to the new one. It needs both paths on one file system. The lock is held until after it.
    const bool renamed = ::rename(QFile::encodeName(unpackedPath).constData(), ledgerName.constData()) == 0;
    const int error = errno;
    if (lockFd >= 0)
        ::close(lockFd);
    if (!renamed)
        return refuse(failedToWrite(ledgerPath, error));
    flushToDisk(QFileInfo(ledgerPath).absolutePath());
    swapped.result = Result::Done;
    return swapped;
}

} // namespace zelvin::generations
