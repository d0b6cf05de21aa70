#include "database.h"

#include "checkmark.h"
#include "commandhistory.h"
#include "errors.h"
#include "formatupgrade.h"
#include "germancollation.h"
#include "common/ledgertables.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zelvin {

namespace {

// The format of a file without a mark that passes the checks: the first one, which the file is then
// marked with and upgraded from.
constexpr int unmarkedFormat = 1;

// How many rows at either end of each table are looked at: enough to tell another program's file
// (dates as dd.mm.yyyy, amounts as decimals) from a ledger, cheap on any size.
constexpr int sampledRows = 100;

// SQLite's type affinity of a declared column type, by its own rules (Datatypes in SQLite, 3.1).
FieldKind declaredKind(const QString& declared, bool& known)
{
    const QString type = declared.toUpper();
    known = true;
    if (type.contains(QLatin1String("INT")))
        return FieldKind::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
        return FieldKind::Text;
    known = false; // BLOB, REAL or NUMERIC affinity: none of the ledger's
    return FieldKind::Text;
}

QString kindName(FieldKind kind)
{
    return kind == FieldKind::Integer ? QStringLiteral("INTEGER") : QStringLiteral("TEXT");
}

// An ISO date as the program writes it: year, month and day joined by hyphens (1997-05-31).
bool isIsoDate(const QString& text)
{
    static const QRegularExpression iso(QStringLiteral("^[0-9]{4,}-[0-9]{2}-[0-9]{2}$"));
    return iso.match(text).hasMatch();
}

QString quoted(const QString& path)
{
    return QStringLiteral("„%1“").arg(path);
}

// How long a writer waits for another program's lock before it reports the file as locked.
constexpr int busyTimeoutMs = 3000;

QString lockedByAnotherProgram(const QString& path)
{
    return QStringLiteral("Die Datenbank %1 ist von einem anderen Programm gesperrt (z. B. dem Sicherungsprogramm). "
                          "Bitte starten Sie das Programm danach noch einmal.")
        .arg(quoted(path));
}

// The program cannot go on once a transaction can be neither committed nor rolled back: every later
// command would nest inside it and be lost with it.
void endProgram(const Error& error)
{
    qFatal("%s", qPrintable(error.text()));
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("zelvin-%1").arg(++counter);
}

// The first and last rows of a table hold what the program writes: whole numbers in the integer
// fields, ISO dates in the date fields (empty fields aside).
void checkSampledValues(const Database& db, const TableShape& table,
                        const std::function<DatabaseOpenError(const QString&)>& foreign)
{
    const QString tableName = QString::fromLatin1(table.name);
    QStringList columns;
    for (const FieldShape& field : table.fields) {
        if (field.kind != FieldKind::Text)
            columns << QString::fromLatin1(field.name);
    }
    // Table and field names come from the fixed list above, never from the file or the user.
    for (const char* order : {"ASC", "DESC"}) {
        QSqlQuery rows = db.run(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID %3 LIMIT %4")
                                 .arg(columns.join(QStringLiteral(", ")), tableName, QLatin1String(order))
                                 .arg(sampledRows));
        while (rows.next()) {
            int column = 0;
            for (const FieldShape& field : table.fields) {
                if (field.kind == FieldKind::Text)
                    continue;
                const QVariant stored = rows.value(column++);
                if (stored.isNull())
                    continue;
                const QString fieldName = QString::fromLatin1(field.name);
                if (field.kind == FieldKind::Integer && stored.typeId() != QMetaType::LongLong
                    && stored.typeId() != QMetaType::Int) {
                    const QString unit = fieldName == QLatin1String("Betrag")
                        ? QStringLiteral(" (Beträge stehen in ganzen Pfennig)")
                        : QString();
                    throw foreign(QStringLiteral("Im Feld „%1“ der Tabelle „%2“ steht „%3“, keine ganze Zahl%4.")
                                      .arg(fieldName, tableName, stored.toString(), unit));
                }
                if (field.kind == FieldKind::Date && !isIsoDate(stored.toString())) {
                    throw foreign(QStringLiteral("Im Feld „%1“ der Tabelle „%2“ steht „%3“, kein Datum der Form 1997-05-31.")
                                      .arg(fieldName, tableName, stored.toString()));
                }
            }
        }
    }
}

} // namespace

Error engineError(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return zelvin::engineError(ok ? code : SQLITE_ERROR, text);
}

DatabaseOpenError::DatabaseOpenError(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{
}

std::unique_ptr<Database> Database::open(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists()) {
        throw DatabaseOpenError(QStringLiteral("Die Datenbank %1 wurde nicht gefunden.").arg(quoted(path)));
    }
    if (!file.isFile()) {
        throw DatabaseOpenError(QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden: "
                                               "Unter diesem Namen steht keine Datei.")
                                    .arg(quoted(path)));
    }
    if (!file.isReadable()) {
        throw DatabaseOpenError(QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden: "
                                               "Das Programm darf sie nicht lesen.")
                                    .arg(quoted(path)));
    }
    if (!file.isWritable()) {
        throw DatabaseOpenError(QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden: "
                                               "Das Programm darf sie lesen, aber nicht beschreiben.")
                                    .arg(quoted(path)));
    }
    if (!QFileInfo(file.absolutePath()).isWritable()) {
        throw DatabaseOpenError(QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden: "
                                               "Das Programm darf im Verzeichnis %2 nicht schreiben.")
                                    .arg(quoted(path), quoted(file.absolutePath())));
    }

    const int lockFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (lockFd < 0) {
        throw DatabaseOpenError(QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden (%2).")
                                    .arg(quoted(path), QString::fromLocal8Bit(strerror(errno))));
    }
    if (::flock(lockFd, LOCK_SH | LOCK_NB) != 0) {
        ::close(lockFd);
        throw DatabaseOpenError(lockedByAnotherProgram(path));
    }

    const QString connectionName = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        // mode=rw: never create a file that is not there.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        db.setDatabaseName(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?mode=rw"));
        if (!db.open()) {
            const QString reason = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            ::close(lockFd);
            throw DatabaseOpenError(
                QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden (%2).").arg(quoted(path), reason));
        }
    }

    std::unique_ptr<Database> database(new Database(file.absoluteFilePath(), connectionName, lockFd));
    database->setBusyTimeout(busyTimeoutMs);
    if (sqlite3* handle = database->handle()) {
        // Extended codes tell a file moved away from a read-only one.
        sqlite3_extended_result_codes(handle, 1);
    }
    const int format = database->checkTables();
    try {
        sqlite3* handle = database->handle();
        if (!handle || registerGermanCollation(handle) != SQLITE_OK)
            throw Error(0, QStringLiteral("Die deutsche Sortierung steht nicht zur Verfügung."));
        // One file, no WAL: the backup tool copies exactly this file.
        database->run(QStringLiteral("PRAGMA journal_mode=DELETE"));
        database->run(QStringLiteral("PRAGMA synchronous=FULL"));
    } catch (const Error& error) {
        throw DatabaseOpenError(QStringLiteral("Die Datenbank %1 kann nicht geöffnet werden (%2).").arg(quoted(path), error.text()));
    }
    upgradeLedgerFormat(*database, format);
    database->indexUncheckedBookings();
    return database;
}

void Database::indexUncheckedBookings() const
{
    // A ledger made before the check mark was read without regard to case has only the index of the
    // empty marks; the queries for bookings not ticked off would then walk every booking up to their
    // date. Its replacement is built once, on the first opening, in one transaction.
    try {
        if (value(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"), {uncheckedIndex()}).isValid())
            return;
        Transaction transaction(*this);
        run(uncheckedIndexStatement());
        run(QStringLiteral("DROP INDEX IF EXISTS ") + formerUncheckedIndex());
        transaction.commit();
    } catch (const Error&) {
        // Another program holds the file, or the disk is full: the index only makes those queries
        // fast, their results are the same without it. The next opening tries again.
    }
}

void Database::create(const QString& path, const QString& schemaScript)
{
    sqlite3* handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* message = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(handle, schemaScript.toUtf8().constData(), nullptr, nullptr, &message);
    const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_free(message);
    sqlite3_close(handle);
    if (rc != SQLITE_OK)
        throw Error(rc, text);
}

Database::Database(QString path, QString connectionName, int lockFd)
    : m_path(std::move(path)), m_connectionName(std::move(connectionName)), m_lockFd(lockFd), m_unrecoverable(endProgram)
{
}

Database::~Database()
{
    close();
}

void Database::close()
{
    if (m_connectionName.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
    // The flock goes last: closing the descriptor must not happen while SQLite still uses the file.
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

bool Database::isOpen() const
{
    return !m_connectionName.isEmpty();
}

sqlite3* Database::handle() const
{
    return sqliteHandle(connection());
}

Database::WriteMark Database::writeMark() const
{
    sqlite3* h = handle();
    if (!h)
        return {};
    WriteMark mark;
    mark.own = sqlite3_total_changes64(h);
    // data_version changes when another connection has committed since this one last read.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(h, "PRAGMA data_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        mark.others = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return mark;
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

int Database::checkTables() const
{
    const auto foreign = [this](const QString& why) {
        return DatabaseOpenError(QStringLiteral("Die Datei %1 ist keine Datenbank des Mervandil: %2")
                                     .arg(quoted(m_path), why));
    };
    QSqlQuery probe(connection());
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const int code = probe.lastError().nativeErrorCode().toInt();
        if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
            throw DatabaseOpenError(lockedByAnotherProgram(m_path));
        throw foreign(QStringLiteral("Sie ist keine SQLite-Datenbank (%1).").arg(probe.lastError().databaseText()));
    }

    const int format = value(QStringLiteral("PRAGMA user_version")).toInt();
    if (format < 0 || format > newestLedgerFormat) {
        throw foreign(QStringLiteral("Sie trägt die Formatkennung %1; dieses Programm kennt nur die Kennungen bis %2 "
                                     "(eine neuere Ausgabe des Programms hat sie geschrieben).")
                          .arg(format)
                          .arg(newestLedgerFormat));
    }

    for (const TableShape& table : ledgerTables) {
        const QString tableName = QString::fromLatin1(table.name);
        // The declared types, by field name in lower case (SQLite compares names without case).
        QHash<QString, QString> declared;
        QSqlQuery columns = run(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {tableName});
        while (columns.next())
            declared.insert(columns.value(0).toString().toLower(), columns.value(1).toString());
        if (declared.isEmpty())
            throw foreign(QStringLiteral("Die Tabelle „%1“ fehlt.").arg(tableName));

        for (const FieldShape& field : table.fields) {
            const QString fieldName = QString::fromLatin1(field.name);
            const auto found = declared.constFind(fieldName.toLower());
            if (found == declared.constEnd())
                throw foreign(QStringLiteral("In der Tabelle „%1“ fehlt das Feld „%2“.").arg(tableName, fieldName));
            bool known = false;
            const FieldKind kind = declaredKind(*found, known);
            const FieldKind expected = field.kind == FieldKind::Integer ? FieldKind::Integer : FieldKind::Text;
            if (!known || kind != expected) {
                throw foreign(QStringLiteral("Das Feld „%2“ der Tabelle „%1“ hat den Typ „%3“ statt „%4“.")
                                  .arg(tableName, fieldName, found->isEmpty() ? QStringLiteral("ohne Typ") : *found,
                                       kindName(expected)));
            }
        }
        checkSampledValues(*this, table, foreign);
    }
    return format == 0 ? unmarkedFormat : format;
}

QSqlQuery Database::run(const QString& sql, const QVariantList& values) const
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw engineError(query.lastError());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw engineError(query.lastError());
    return query;
}

QVariant Database::value(const QString& sql, const QVariantList& values) const
{
    QSqlQuery query = run(sql, values);
    if (!query.next()) {
        if (query.lastError().isValid())
            throw engineError(query.lastError());
        return {};
    }
    return query.value(0);
}

qint64 Database::insert(const QString& sql, const QVariantList& values) const
{
    const QSqlQuery query = run(sql, values);
    return query.lastInsertId().toLongLong();
}

bool Database::inTransaction() const
{
    sqlite3* h = handle();
    return h && !sqlite3_get_autocommit(h);
}

void Database::setUnrecoverableHandler(std::function<void(const Error&)> handler)
{
    m_unrecoverable = std::move(handler);
}

void Database::setBusyTimeout(int milliseconds) const
{
    if (sqlite3* h = handle())
        sqlite3_busy_timeout(h, milliseconds);
}

void Database::rollBackEverything() const
{
    sqlite3* h = handle();
    if (!h || sqlite3_get_autocommit(h))
        return; // a failed COMMIT of a full disk or an I/O error may have rolled back already
    // ROLLBACK never fails for "busy" and aborts this connection's pending reads.
    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    if (sqlite3_get_autocommit(h))
        return;
    m_unrecoverable(Error(engineErrorBase + sqlite3_extended_errcode(h),
                          QStringLiteral("Die begonnenen Änderungen lassen sich weder speichern noch zurücknehmen (%1). "
                                         "Das Programm wird beendet, damit keine weiteren Buchungen verloren gehen.")
                              .arg(QString::fromUtf8(sqlite3_errmsg(h)))));
}

void Database::ensureNoTransaction() const
{
    if (m_transactionDepth == 0)
        rollBackEverything();
}

Transaction::Transaction(const Database& db, const QString& command) : m_db(db), m_level(db.m_transactionDepth + 1)
{
    if (m_level == 1 && !command.isEmpty())
        m_recording = std::make_unique<CommandRecording>(db, command);
    // The outermost level takes the write lock at once (waiting up to the busy timeout), so that a
    // command never finds the file locked half-way; inner levels are savepoints.
    m_db.run(m_level == 1 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT level%1").arg(m_level));
    ++m_db.m_transactionDepth;
}

Transaction::~Transaction()
{
    m_recording.reset();
    if (!m_open)
        return;
    m_open = false;
    --m_db.m_transactionDepth;
    if (m_level == 1) {
        m_db.rollBackEverything();
        return;
    }
    try {
        m_db.run(QStringLiteral("ROLLBACK TO level%1").arg(m_level));
        m_db.run(QStringLiteral("RELEASE level%1").arg(m_level));
    } catch (const Error&) {
        // Either the engine has already rolled back the whole transaction (a full disk, an I/O
        // error), or the savepoint cannot be undone: then nothing of the command may stay. The
        // outer levels find no transaction left and their commit fails.
        m_db.rollBackEverything();
    }
}

void Transaction::pauseRecording(bool paused)
{
    if (m_recording)
        m_recording->pause(paused);
}

void Transaction::commit()
{
    if (!m_open)
        throw Error(engineErrorBase + SQLITE_MISUSE, QStringLiteral("Die Änderungen sind bereits abgeschlossen."));
    if (m_level > 1) {
        m_db.run(QStringLiteral("RELEASE level%1").arg(m_level));
    } else {
        try {
            if (m_recording) {
                m_recording->store();
                m_recording.reset();
            }
            m_db.run(QStringLiteral("COMMIT"));
        } catch (const Error&) {
            // A COMMIT that failed (busy, full, I/O) leaves the transaction open: end it for certain,
            // so that no later command nests inside a transaction that will never be committed.
            m_open = false;
            --m_db.m_transactionDepth;
            m_db.rollBackEverything();
            throw;
        }
    }
    m_open = false;
    --m_db.m_transactionDepth;
}

} // namespace zelvin
