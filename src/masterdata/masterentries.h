#pragma once

#include "core/names.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelvin {

class Database;

// One row of Konto or Rubrik as the maintenance dialog reads it.
struct MasterEntry {
    int id = 0;
    QString name;
    QString remark; // empty when the row has none
    QDate bis;      // invalid when the row has no end date
};

enum class ChangeResult { Changed, NameTaken, NoLongerLive };

// The table the maintenance dialog works on, from the mode word the main window hands over
// ("Konto" gives the accounts, any other word the categories).
MasterTable masterTableForMode(const QString& modeWord);

// The balance category "Saldo" (exactly so written) is never edited or deleted by hand, in either table.
bool isProtectedName(const QString& name);

// The remark as stored: "-" for an empty one, otherwise as typed.
QString storedRemark(const QString& remark);

// The accounts or the categories as the maintenance dialog keeps them. Rows are never removed:
// deleting ends an entry's validity (bis = the day of deletion), undoing sets the open end date again.
// Name tests ignore letter case, umlauts included ("Ärger" is "ärger"); names are stored as typed.
class MasterEntries {
public:
    MasterEntries(const Database& db, MasterTable table);

    MasterTable table() const { return m_table; }

    // The names the dialog lists, in German order: the live entries, as every list shows them (bis at
    // or after the present moment, or empty: a row without end date, which another program may
    // write, is listed too, so that a name refused as taken can always be found in the list).
    QStringList listedNames(const QDateTime& now) const;

    // The listed entry of exactly this name (the first one, should there be several).
    std::optional<MasterEntry> liveEntry(const QString& name, const QDateTime& now) const;

    // Whether an entry that is live (bis empty or at or after now) bears the name in any letter case;
    // except: the entry left out of the comparison (the one being renamed).
    bool isTaken(const QString& name, const QDateTime& now, std::optional<int> except = std::nullopt) const;

    // The first deleted entry (bis before now) that bears the name in any letter case.
    std::optional<MasterEntry> deletedEntry(const QString& name, const QDateTime& now) const;

    // Appends a live entry created today, unless a live entry bears the name by now (another user
    // may have taken it since the dialog checked): the check and the write are one transaction.
    // Returns the new entry's ID, or nothing when the name is taken.
    std::optional<int> create(const QString& name, const QString& remark, const QDateTime& now) const;

    // Renames the listed entry editedName and sets its remark, unless another live entry bears the
    // new name (any letter case) or the edited entry is no longer listed.
    ChangeResult change(const QString& editedName, const QString& name, const QString& remark, const QDateTime& now) const;

    // Deleting ends the entry today; undoing gives it the open end date again, unless a live entry
    // bears its name by now (checked in the same transaction; false then). Nothing else changes.
    void remove(int id, const QDate& today) const;
    bool restore(int id, const QDateTime& now) const;

private:
    QString sql(const char* text) const;
    // The name of a command on an entry as the undo menu shows it: "Neues Konto „Kasse“".
    QString command(const char* word, const QString& name) const;
    QString nameOf(int id) const;

    const Database& m_db;
    MasterTable m_table;
};

} // namespace zelvin
