#include "commandhistory.h"

#include "bookingarchive.h"
#include "bookings/balancebooking.h"
#include "database.h"
#include "dates.h"
#include "money.h"
#include "errors.h"

#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <vector>

namespace zelvin {

namespace {

// The ledger's own data, as commands write it.
constexpr std::array recordedTables = {"Konto", "Rubrik", "Buchung", "Dauerbuchung", "Merkmal", "Budget", "Regel"};
// The history itself, and the engine's counters (AUTOINCREMENT never hands a number out twice, also
// not after an undo); the text index of the remarks and its own tables, which the triggers of Buchung
// keep in step also while a changeset is applied; the archive of what freezing replaced: the freezing
// moves its rows without recording them, and undo and redo move them back and forth by the balance
// bookings the freezing recorded; the monthly sums, which their triggers keep in step in the same way
// (and their pause, which holds a row only inside a freezing).
constexpr std::array unrecordedTables = {"Aenderungsverlauf",   "sqlite_sequence",     "BuchungText",       "BuchungText_data",
                                         "BuchungText_idx",     "BuchungText_docsize", "BuchungText_config", "Buchungsarchiv",
                                         "Monatssumme",         "MonatssummeRuht"};

Error sessionFailure(int rc, const QString& what)
{
    return engineError(rc, QStringLiteral("%1 (%2)").arg(what, QString::fromUtf8(sqlite3_errstr(rc))));
}

int changedRows(int size, void* changeset)
{
    sqlite3_changeset_iter* iter = nullptr;
    if (sqlite3changeset_start(&iter, size, changeset) != SQLITE_OK)
        return 0;
    int rows = 0;
    while (sqlite3changeset_next(iter) == SQLITE_ROW)
        ++rows;
    sqlite3changeset_finalize(iter);
    return rows;
}

std::optional<UndoEntry> entryOf(const Database& db, const QString& where)
{
    QSqlQuery row = db.run(QStringLiteral("SELECT ID, Befehl, Zeitpunkt, Zeilen FROM Aenderungsverlauf ") + where);
    if (!row.next())
        return std::nullopt;
    return UndoEntry{row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(), row.value(3).toInt()};
}

// The first row the engine found changed since the command, as the refusal names it.
struct Conflict {
    bool found = false;
    QString table;
    QString key;
};

QString rowWord(const Conflict& conflict)
{
    if (conflict.table == QLatin1String("Buchung"))
        return QStringLiteral("die Buchung Nr. %1").arg(conflict.key);
    if (conflict.table == QLatin1String("Dauerbuchung"))
        return QStringLiteral("die Dauerbuchung Nr. %1").arg(conflict.key);
    if (conflict.table == QLatin1String("Konto"))
        return QStringLiteral("das Konto Nr. %1").arg(conflict.key);
    if (conflict.table == QLatin1String("Rubrik"))
        return QStringLiteral("die Rubrik Nr. %1").arg(conflict.key);
    return QStringLiteral("die Angabe „%1“ (%2)").arg(conflict.key, conflict.table);
}

int onConflict(void* context, int, sqlite3_changeset_iter* iter)
{
    auto* conflict = static_cast<Conflict*>(context);
    if (!conflict->found) {
        const char* table = nullptr;
        int columns = 0;
        int op = 0;
        int indirect = 0;
        sqlite3changeset_op(iter, &table, &columns, &op, &indirect);
        sqlite3_value* key = nullptr;
        // Every recorded table has its key in the first column; an insert carries new values only.
        if (op == SQLITE_INSERT)
            sqlite3changeset_new(iter, 0, &key);
        else
            sqlite3changeset_old(iter, 0, &key);
        conflict->found = true;
        conflict->table = QString::fromUtf8(table);
        conflict->key = key ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(key))) : QString();
    }
    return SQLITE_CHANGESET_ABORT;
}

// A balance booking a freezing wrote, as its changeset holds it.
struct FrozenBalance {
    qint64 id;
    int account;
    qint64 sum;
    QString upTo;
};

// The balance bookings the changeset inserts (a freezing's; an ordinary command has none).
std::vector<FrozenBalance> insertedBalances(const QByteArray& changeset)
{
    std::vector<FrozenBalance> balances;
    sqlite3_changeset_iter* iter = nullptr;
    if (sqlite3changeset_start(&iter, int(changeset.size()), const_cast<char*>(changeset.constData())) != SQLITE_OK)
        return balances;
    while (sqlite3changeset_next(iter) == SQLITE_ROW) {
        const char* table = nullptr;
        int columns = 0;
        int op = 0;
        int indirect = 0;
        sqlite3changeset_op(iter, &table, &columns, &op, &indirect);
        if (op != SQLITE_INSERT || qstrcmp(table, "Buchung") != 0 || columns < 7)
            continue;
        // ID, KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID: what balanceBookings() tells.
        sqlite3_value* value[7] = {};
        for (int column = 0; column < 7; ++column)
            sqlite3changeset_new(iter, column, &value[column]);
        if (!value[2] || sqlite3_value_int64(value[2]) != balanceCategoryId || !value[6] || sqlite3_value_type(value[6]) != SQLITE_NULL)
            continue;
        balances.push_back({sqlite3_value_int64(value[0]), int(sqlite3_value_int64(value[1])), sqlite3_value_int64(value[3]),
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value[4])))});
    }
    sqlite3changeset_finalize(iter);
    // In the order the freezing wrote them, so that a redo fills the archive as the freezing did.
    std::sort(balances.begin(), balances.end(), [](const FrozenBalance& a, const FrozenBalance& b) { return a.id < b.id; });
    return balances;
}

// Applies the entry's changeset (inverted for an undo) and marks the entry, in one transaction. The
// bookings a freezing moved into the archive go back with its undo, and into the archive again with
// its redo.
std::optional<QString> replay(const Database& db, const UndoEntry& entry, bool undo)
{
    Transaction transaction(db);
    const QByteArray changeset = db.value(QStringLiteral("SELECT Aenderung FROM Aenderungsverlauf WHERE ID = ?"), {entry.id}).toByteArray();
    if (changeset.startsWith(wholeFileMark))
        return QStringLiteral("„%1“ lässt sich nur mit „Bearbeiten“ › „Rückgängig“ zurücknehmen, solange es der letzte Befehl ist: "
                              "dabei wird die vorher aufbewahrte Kopie der Datei zurückgelegt. Es wurde nichts verändert.")
            .arg(entry.command);
    const std::vector<FrozenBalance> balances = insertedBalances(changeset);
    if (undo) {
        for (const FrozenBalance& balance : balances)
            restoreArchivedBookings(db, balance.id);
    }
    Conflict conflict;
    const int rc = sqlite3changeset_apply_v2(db.handle(), int(changeset.size()), const_cast<char*>(changeset.constData()), nullptr,
                                             onConflict, &conflict, nullptr, nullptr, undo ? SQLITE_CHANGESETAPPLY_INVERT : 0);
    if (conflict.found) {
        const QString what = undo ? QStringLiteral("rückgängig machen") : QStringLiteral("wiederherstellen");
        return QStringLiteral("„%1“ lässt sich nicht %2: %3 wurde seitdem geändert. Es wurde nichts verändert.")
            .arg(entry.command, what, rowWord(conflict));
    }
    if (rc != SQLITE_OK)
        throw engineError(sqlite3_extended_errcode(db.handle()), QString::fromUtf8(sqlite3_errmsg(db.handle())));
    if (!undo) {
        for (const FrozenBalance& balance : balances) {
            if (!archiveAgain(db, balance.id, balance.account, balance.upTo, balance.sum))
                return QStringLiteral("„%1“ lässt sich nicht wiederherstellen: die Buchungen des Kontos Nr. %2 bis %3 wurden seitdem "
                                      "geändert. Es wurde nichts verändert.")
                    .arg(entry.command)
                    .arg(balance.account)
                    .arg(formatDate(dateFromIso(balance.upTo)));
        }
    }
    db.run(QStringLiteral("UPDATE Aenderungsverlauf SET zurueckgenommen = ? WHERE ID = ?"), {undo ? 1 : 0, entry.id});
    transaction.commit();
    return std::nullopt;
}

// Stores a command's entry: a new command makes the undone ones void (redo would bring them back over
// it), and the history keeps only the newest keptCommands and the last keptDays days.
void storeEntry(const Database& db, const QString& command, qint64 rows, const QByteArray& blob)
{
    db.run(QStringLiteral("DELETE FROM Aenderungsverlauf WHERE zurueckgenommen = 1"));
    db.run(QStringLiteral("INSERT INTO Aenderungsverlauf (Befehl, Zeitpunkt, Zeilen, Aenderung, zurueckgenommen) "
                          "VALUES (?, datetime('now', 'localtime'), ?, ?, 0)"),
           {command, rows, blob});
    db.run(QStringLiteral("DELETE FROM Aenderungsverlauf WHERE ID <= (SELECT ID FROM Aenderungsverlauf ORDER BY ID DESC LIMIT 1 OFFSET ?) "
                          "AND Zeitpunkt < datetime('now', 'localtime', ?)"),
           {keptCommands, QStringLiteral("-%1 days").arg(keptDays)});
}

} // namespace

void storeWholeFileEntry(const Database& db, const QString& command, qint64 rows, const QByteArray& record)
{
    storeEntry(db, command, rows, QByteArray(wholeFileMark) + record);
}

std::optional<QByteArray> wholeFileRecord(const Database& db, qint64 id)
{
    const QByteArray blob = db.value(QStringLiteral("SELECT Aenderung FROM Aenderungsverlauf WHERE ID = ?"), {id}).toByteArray();
    if (!blob.startsWith(wholeFileMark))
        return std::nullopt;
    return blob.mid(int(qstrlen(wholeFileMark)));
}

bool isRecordedTable(const QString& table)
{
    for (const char* name : recordedTables) {
        if (table == QLatin1String(name))
            return true;
    }
    return false;
}

bool isUnrecordedTable(const QString& table)
{
    for (const char* name : unrecordedTables) {
        if (table == QLatin1String(name))
            return true;
    }
    return false;
}

QString bookingCommand(const Database& db, const QString& word, qint64 amount, int account, const QDate& date)
{
    const QString name = db.value(QStringLiteral("SELECT Bezeichnung FROM Konto WHERE ID = ?"), {account}).toString();
    return QStringLiteral("%1 %2 %3 vom %4").arg(word, formatAmount(amount), name, formatDate(date));
}

QString storedBookingCommand(const Database& db, const QString& word, qint64 booking)
{
    QSqlQuery row = db.run(QStringLiteral("SELECT Betrag, KontoID, Datum FROM Buchung WHERE ID = ?"), {booking});
    if (!row.next())
        return QStringLiteral("%1 Buchung Nr. %2").arg(word).arg(booking);
    const qint64 amount = row.value(0).toLongLong();
    const int account = row.value(1).toInt();
    const QDate date = dateFromIso(row.value(2).toString());
    row.finish();
    return bookingCommand(db, word, amount, account, date);
}

std::vector<HistoryRow> historyEntries(const Database& db)
{
    std::vector<HistoryRow> rows;
    QSqlQuery row = db.run(QStringLiteral("SELECT ID, Befehl, Zeitpunkt, Zeilen, zurueckgenommen FROM Aenderungsverlauf ORDER BY ID DESC"));
    while (row.next())
        rows.push_back({{row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(), row.value(3).toInt()},
                        row.value(4).toInt() != 0});
    return rows;
}

std::optional<UndoEntry> commandToUndo(const Database& db)
{
    return entryOf(db, QStringLiteral("WHERE zurueckgenommen = 0 ORDER BY ID DESC LIMIT 1"));
}

std::optional<UndoEntry> commandToRedo(const Database& db)
{
    return entryOf(db, QStringLiteral("WHERE zurueckgenommen = 1 ORDER BY ID LIMIT 1"));
}

std::optional<QString> undoCommand(const Database& db)
{
    const std::optional<UndoEntry> entry = commandToUndo(db);
    if (!entry)
        return QStringLiteral("Es gibt keinen Befehl, der rückgängig gemacht werden kann.");
    return replay(db, *entry, true);
}

std::optional<QString> undoBackTo(const Database& db, qint64 id)
{
    for (std::optional<UndoEntry> entry = commandToUndo(db); entry && entry->id >= id; entry = commandToUndo(db)) {
        if (std::optional<QString> refusal = replay(db, *entry, true))
            return refusal;
    }
    return std::nullopt;
}

std::optional<QString> redoCommand(const Database& db)
{
    const std::optional<UndoEntry> entry = commandToRedo(db);
    if (!entry)
        return QStringLiteral("Es gibt keinen Befehl, der wiederhergestellt werden kann.");
    return replay(db, *entry, false);
}

CommandRecording::CommandRecording(const Database& db, QString command) : m_db(db), m_command(std::move(command))
{
    int rc = sqlite3session_create(db.handle(), "main", &m_session);
    if (rc != SQLITE_OK)
        throw sessionFailure(rc, QStringLiteral("Die Aufzeichnung des Befehls lässt sich nicht beginnen"));
    for (const char* table : recordedTables) {
        rc = sqlite3session_attach(m_session, table);
        if (rc != SQLITE_OK) {
            sqlite3session_delete(m_session);
            m_session = nullptr;
            throw sessionFailure(rc, QStringLiteral("Die Aufzeichnung des Befehls lässt sich nicht beginnen"));
        }
    }
}

void CommandRecording::pause(bool paused)
{
    sqlite3session_enable(m_session, paused ? 0 : 1);
}

CommandRecording::~CommandRecording()
{
    if (m_session)
        sqlite3session_delete(m_session);
}

void CommandRecording::store()
{
    int size = 0;
    void* changeset = nullptr;
    const int rc = sqlite3session_changeset(m_session, &size, &changeset);
    if (rc != SQLITE_OK)
        throw sessionFailure(rc, QStringLiteral("Die Änderungen des Befehls lassen sich nicht aufzeichnen"));
    const QByteArray blob(static_cast<const char*>(changeset), size);
    const int rows = changedRows(size, changeset);
    sqlite3_free(changeset);
    if (rows == 0)
        return;
    storeEntry(m_db, m_command, rows, blob);
}

} // namespace zelvin
