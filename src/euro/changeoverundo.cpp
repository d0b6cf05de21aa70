/*
 * Ties a finished changeover to the DM copy kept beside the ledger, and puts that copy forward as
 * the pending restore when the changeover is to be undone. Recording stores the copy's file name,
 * its number of bookings and a fingerprint of the converted ledger in the command history. Undoing
 * reads that record back, computes the fingerprint again and goes on only if it is the same. The
 * ledger file itself is not replaced here: the copy waits under programDir for the next start.
 */
#include "changeoverundo.h"

#include "backups/automaticbackup.h"
#include "common/generationcopy.h"
#include "core/commandhistory.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cstdio>

namespace zelvin {

namespace {

// FNV-1a over the columns of one row; the rows' hashes are added up (modulo 2^64), so that the result
// does not depend on the order in which the engine reads them.
struct RowSum {
    // SQLite hands out the aggregate's memory filled with zeros and runs no constructor, so the
    // sum starts at 0 there as well.
    quint64 sum = 0;
};

// Runs once per row: each column feeds its type, its text and an end mark into the row's hash,
// which is then added to the total.
void rowChecksumStep(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    auto* total = static_cast<RowSum*>(sqlite3_aggregate_context(context, sizeof(RowSum)));
    if (!total)
        return;
    quint64 hash = 1469598103934665603ULL;
    auto feed = [&hash](const unsigned char* bytes, int size) {
        for (int i = 0; i < size; ++i) {
            hash ^= bytes[i];
            hash *= 1099511628211ULL;
        }
    };
    for (int column = 0; column < argc; ++column) {
        // The type is read before sqlite3_value_text, which may convert the value and leave its
        // type undefined. Hashing it keeps the number 1 apart from the text '1', and NULL apart
        // from an empty text.
        const unsigned char type = static_cast<unsigned char>(sqlite3_value_type(argv[column]));
        feed(&type, 1);
        const unsigned char* text = sqlite3_value_text(argv[column]);
        // Asked for after the text, so that it is the length of that UTF-8 form.
        const int size = sqlite3_value_bytes(argv[column]);
        if (text)
            feed(text, size);
        // This byte occurs in no valid UTF-8 text, so it marks where a column ends: without it
        // 'ab','c' and 'a','bc' would feed the same text bytes.
        const unsigned char end = 0xff;
        feed(&end, 1);
    }
    total->sum += hash;
}

void rowChecksumFinal(sqlite3_context* context)
{
    // With size 0 nothing is allocated, so a table without rows gives null here and the checksum
    // "0".
    auto* total = static_cast<RowSum*>(sqlite3_aggregate_context(context, 0));
    const QByteArray text = QByteArray::number(total ? total->sum : 0, 16);
    // SQLITE_TRANSIENT makes SQLite copy the text, which dies with this function.
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// The argument count -1 lets one function take the columns of every table, however many each has.
// The registration belongs to the connection, so each one that computes a fingerprint needs it.
void registerChecksum(const Database& db)
{
    const int rc = sqlite3_create_function_v2(db.handle(), "zelvin_pruefsumme", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              nullptr, rowChecksumStep, rowChecksumFinal, nullptr);
    if (rc != SQLITE_OK)
        throw engineError(sqlite3_extended_errcode(db.handle()), QString::fromUtf8(sqlite3_errmsg(db.handle())));
}

// An SQL identifier in double quotes, with inner quotes doubled: a"b becomes "a""b".
QString quoted(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// What the changeover's entry keeps, one line each.
struct ChangeoverRecord {
    QString copyName;
    qint64 dmBookings = -1;
    QString fingerprint;
};

// Reads what recordChangeover wrote, in the same order of lines. Anything but three lines, a count
// that is no number, or an empty copy name gives nothing. A slash is refused because the name is
// looked up in the ledger's own directory.
std::optional<ChangeoverRecord> parseRecord(const QByteArray& record)
{
    const QStringList lines = QString::fromUtf8(record).split(QLatin1Char('\n'));
    if (lines.size() != 3)
        return std::nullopt;
    bool ok = false;
    ChangeoverRecord parsed{lines[0], lines[1].toLongLong(&ok), lines[2]};
    if (!ok || parsed.copyName.isEmpty() || parsed.copyName.contains(QLatin1Char('/')))
        return std::nullopt;
    return parsed;
}

QString refusal(const QString& command, const QString& why)
{
    return QStringLiteral("„%1“ lässt sich nicht rückgängig machen: %2 Es wurde nichts verändert.").arg(command, why);
}

} // namespace

QString changeoverCommand(const QDate& date)
{
    return QStringLiteral("Euro-Umstellung zum %1").arg(formatDate(date));
}

QString ledgerFingerprint(const Database& db)
{
    registerChecksum(db);
    QStringList tables;
    {
        // Sorted by name, since the parts are joined in this order and compared as one string.
        QSqlQuery names = db.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        while (names.next()) {
            if (isRecordedTable(names.value(0).toString()))
                tables << names.value(0).toString();
        }
    }
    QStringList parts;
    for (const QString& table : tables) {
        QStringList columns;
        {
            QSqlQuery info = db.run(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
            while (info.next())
                columns << quoted(info.value(0).toString());
        }
        // The names come from the file's own schema, never from input.
        QSqlQuery sums = db.run(QStringLiteral("SELECT count(*), zelvin_pruefsumme(%1) FROM %2").arg(columns.join(QLatin1Char(',')), quoted(table)));
        // An aggregate without GROUP BY gives one row even for an empty table, which for a table T
        // yields "T:0:0".
        sums.next();
        parts << QStringLiteral("%1:%2:%3").arg(table, sums.value(0).toString(), sums.value(1).toString());
    }
    return parts.join(QLatin1Char(';'));
}

// The fingerprint is taken at this call, so a later write to a recorded table, even in the same
// transaction, would make the undo refuse.
void recordChangeover(const Database& db, const QDate& date, const QString& copyPath, qint64 dmBookings, qint64 converted)
{
    const QByteArray record = (QFileInfo(copyPath).fileName() + QLatin1Char('\n') + QString::number(dmBookings) + QLatin1Char('\n')
                               + ledgerFingerprint(db))
                                  .toUtf8();
    storeWholeFileEntry(db, changeoverCommand(date), converted, record);
}

// The entry is recognised by its whole-file record, not by its German name.
bool isChangeoverToUndo(const Database& db)
{
    const std::optional<UndoEntry> entry = commandToUndo(db);
    return entry && wholeFileRecord(db, entry->id).has_value();
}

std::optional<QString> undoChangeoverAtNextStart(const Database& db, const QString& programDir)
{
    const std::optional<UndoEntry> entry = commandToUndo(db);
    const std::optional<QByteArray> kept = entry ? wholeFileRecord(db, entry->id) : std::nullopt;
    if (!kept)
        return QStringLiteral("Der letzte Befehl ist keine Euro-Umstellung. Es wurde nichts verändert.");
    const std::optional<ChangeoverRecord> record = parseRecord(*kept);
    if (!record)
        return refusal(entry->command, QStringLiteral("ihr Eintrag im Änderungsverlauf ist unvollständig."));
    if (ledgerFingerprint(db) != record->fingerprint)
        return refusal(entry->command, QStringLiteral("das Haushaltsbuch wurde seitdem geändert."));

    // Looked up beside the ledger as it lies now, so the two can be moved together.
    const QString copyPath = QFileInfo(db.path()).absoluteDir().filePath(record->copyName);
    if (!QFileInfo(copyPath).isFile())
        return refusal(entry->command, QStringLiteral("die Kopie der DM-Daten „%1“ ist nicht mehr vorhanden.").arg(record->copyName));
    const generations::Checked checked = generations::checkCopy(copyPath, generations::Depth::Full);
    if (!checked.contents)
        return refusal(entry->command, QStringLiteral("die Kopie der DM-Daten „%1“ ist beschädigt (%2)").arg(record->copyName, checked.problem));
    // An intact file can still be a different ledger; the number of bookings tells them apart.
    if (checked.contents->bookings != record->dmBookings)
        return refusal(entry->command, QStringLiteral("die Kopie „%1“ ist nicht die, die vor der Umstellung aufbewahrt wurde.").arg(record->copyName));

    // The kept copy stays beside the ledger: a copy of it, checked again, waits as the pending restore.
    const QString pending = pendingRestorePath(programDir);
    const QString scratch = QDir(programDir).filePath(QLatin1String(generations::temporaryPrefix) + QStringLiteral("dm.mdb"));
    // QFile::copy does not overwrite, so a leftover of an earlier attempt would make it fail.
    QFile::remove(scratch);
    if (!QFile::copy(copyPath, scratch)) {
        QFile::remove(scratch);
        return refusal(entry->command, QStringLiteral("die Kopie der DM-Daten lässt sich nicht neben die Datenbank legen."));
    }
    // The source has just passed the full check, so the quick one is used for the duplicate.
    const generations::Checked copied = generations::checkCopy(scratch, generations::Depth::Quick);
    // The rename comes last and runs only if both tests pass, so an unfinished copy does not get
    // the pending name. On POSIX std::rename replaces a file already waiting there, which
    // QFile::rename would refuse to do.
    if (!copied.contents || copied.contents->bookings != record->dmBookings
        || std::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(pending).constData()) != 0) {
        QFile::remove(scratch);
        return refusal(entry->command, QStringLiteral("die Kopie der DM-Daten lässt sich nicht neben die Datenbank legen."));
    }
    return std::nullopt;
}

} // namespace zelvin
