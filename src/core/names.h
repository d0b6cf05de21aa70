#pragma once

#include "recordsource.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelvin {

class Database;

// The two master-data tables; their names are the only table names that ever enter SQL text.
enum class MasterTable { Konto, Rubrik };

QString tableName(MasterTable table);

// The live-entry rule as one term of a WHERE on Konto or Rubrik, with its bound value: bis is empty
// or lies at or after the present moment (an entry deleted today is no longer live). Every account
// and category list, the lookups by name, freezing and the report layouts (live(Konto)) use it.
ResultPart liveEntry(const QDateTime& now);
// The same with bis named by its table ("Konto.bis"), for a query that joins other tables.
ResultPart liveEntry(MasterTable table, const QDateTime& now);


// The live accounts, Bezeichnung and Bemerkung, in German name order: the freezing dialog's list.
RecordSource liveAccountsSource(const QDateTime& now);

// The names of the live entries (bis empty or at or after the present moment) in German order,
// duplicates included: the content of every account and category list.
QStringList liveNames(const Database& db, MasterTable table, const QDateTime& now);

// The ID of the entry with exactly this name (case included). A live entry wins over deleted ones
// that share the name; without a live one, the first row with the name. Nothing when no row has it.
std::optional<int> idForName(const Database& db, MasterTable table, const QString& name, const QDateTime& now);

// True while the entry with this ID is live (it exists, and its bis is empty or at or after now).
bool isLive(const Database& db, MasterTable table, int id, const QDateTime& now);

} // namespace zelvin
