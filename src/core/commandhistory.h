#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

struct sqlite3_session;

namespace zelvin {

class Database;

// The undo history of the ledger: what each named command changed, kept in the ledger file itself
// (table Aenderungsverlauf), so that it lasts across restarts and goes into every backup.
//
// A command names itself where it opens its outermost Transaction (core/database.h). While that
// transaction is open, SQLite's session extension records every row the command inserts, changes or
// deletes in the ledger's own tables; just before the COMMIT the net changes are stored as one
// changeset, in the same transaction. A command that fails is rolled back with its entry, so it leaves
// none. Undo applies the stored changeset inverted, redo applies it again, each in one transaction;
// a row that is no longer as the command left it (changed by a later command that was not undone, or
// by a second ledger on the file) makes the engine report a conflict, and the whole undo is refused.

// One command of the history as the menu and the list of changes show it.
struct UndoEntry {
    qint64 id = 0;
    QString command; // "Buchung 12,50 Kasse vom 03.05.1997"
    QString when;    // YYYY-MM-DD HH:MM:SS, local time of the recording
    int rows = 0;    // rows the command changed
};

// A command of the list "Änderungsverlauf": the entry and whether it is undone (redo brings it back).
struct HistoryRow {
    UndoEntry entry;
    bool undone = false;
};

// Every command the history keeps, newest first: the newest keptCommands and those of the last
// keptDays days (the history holds no more; core/commandhistory.cpp drops the rest with each command).
std::vector<HistoryRow> historyEntries(const Database& db);

// The command an undo would take back: the newest one not undone yet.
std::optional<UndoEntry> commandToUndo(const Database& db);
// The command a redo would bring back: the oldest one undone.
std::optional<UndoEntry> commandToRedo(const Database& db);

// Takes the newest command back, or brings the oldest undone one back, in one transaction. Returns
// nothing when done; when a row it must restore was changed since, nothing is written and the German
// message says which command and which row. Throws zelvin::Error when the engine fails.
std::optional<QString> undoCommand(const Database& db);
std::optional<QString> redoCommand(const Database& db);

// Undoes, newest first, every command not undone yet down to and including the entry `id`, each
// as the menu's undo does (one transaction each). Stops at the first refusal and returns its message:
// the commands undone before it stay undone. Returns nothing when `id` is undone (or was already).
std::optional<QString> undoBackTo(const Database& db, qint64 id);

// A command's name as the menu shows it: "Buchung 12,50 Kasse vom 03.05.1997" (word, amount,
// the account's name, the date), and the same for a booking as it is stored.
QString bookingCommand(const Database& db, const QString& word, qint64 amount, int account, const QDate& date);
QString storedBookingCommand(const Database& db, const QString& word, qint64 booking);

// A command that rewrote the whole ledger (the Euro changeover) is kept as no changeset: recording
// every row would hold the whole ledger in memory. Its entry holds wholeFileMark and then what its own
// undo needs (a copy of the file kept before it); undoCommand and undoBackTo refuse such an entry, and
// the command's own module takes it back (euro/changeoverundo.h).
inline constexpr char wholeFileMark[] = "zelvin-ganze-datei\n";
// Stores the entry of such a command, inside its transaction, just before the COMMIT (as a recorded
// command's entry: the undone entries are dropped, the history's limits kept).
void storeWholeFileEntry(const Database& db, const QString& command, qint64 rows, const QByteArray& record);
// What storeWholeFileEntry kept for the entry id (without the mark); nothing for an ordinary entry.
std::optional<QByteArray> wholeFileRecord(const Database& db, qint64 id);

// How long the history keeps commands: the newest keptCommands, and all of the last keptDays days.
inline constexpr int keptCommands = 200;
inline constexpr int keptDays = 90;

// The tables whose rows commands write and undo restores. Tables the engine keeps by triggers from
// these (sums, text indexes) are not recorded: restoring a recorded row runs their triggers again.
bool isRecordedTable(const QString& table);
// Tables that are knowingly not recorded: the history itself and what triggers keep from the recorded ones.
bool isUnrecordedTable(const QString& table);

// The recording of one command, owned by its outermost Transaction.
class CommandRecording {
public:
    CommandRecording(const Database& db, QString command);
    ~CommandRecording();
    CommandRecording(const CommandRecording&) = delete;
    CommandRecording& operator=(const CommandRecording&) = delete;

    // Stores what the command changed as its history entry (nothing when it changed no row), drops
    // the redo entries it makes void and what is older than the history keeps. Inside the
    // transaction, just before its COMMIT.
    void store();

    // Leaves the following writes out of the recording, or records them again.
    void pause(bool paused);

private:
    const Database& m_db;
    QString m_command;
    sqlite3_session* m_session = nullptr;
};

} // namespace zelvin
