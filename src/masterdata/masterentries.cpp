/*
 * Runs the SQL behind the maintenance dialog for one table, whose name sql() puts into each
 * statement. liveEntry compares names in the database, while isTaken and deletedEntry read the
 * candidate rows and compare folded names here. Each change opens a Transaction labelled by
 * command(); create, change and restore then call isTaken inside it and leave without commit when
 * they refuse, before anything is written. The present moment or day comes from the caller; the
 * clock is not read here.
 */
#include "masterentries.h"

#include "core/commandhistory.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/germancollation.h"
#include "core/names.h"

#include <QSqlQuery>

namespace zelvin {

namespace {

// A row read as "ID, Bezeichnung, Bemerkung, bis".
MasterEntry entryOf(const QSqlQuery& row)
{
    return {row.value(0).toInt(), row.value(1).toString(), row.value(2).toString(),
            dateFromIso(row.value(3).toString())};
}

} // namespace

MasterTable masterTableForMode(const QString& modeWord)
{
    return modeWord == QLatin1String("Konto") ? MasterTable::Konto : MasterTable::Rubrik;
}

bool isProtectedName(const QString& name)
{
    return name == QLatin1String("Saldo");
}

QString storedRemark(const QString& remark)
{
    return remark.isEmpty() ? QStringLiteral("-") : remark;
}

MasterEntries::MasterEntries(const Database& db, MasterTable table) : m_db(db), m_table(table)
{
}

QString MasterEntries::command(const char* word, const QString& name) const
{
    // All three places are filled in one call, so a name that itself contains "%1" stays as typed.
    return QStringLiteral("%1 %2 „%3“").arg(QString::fromUtf8(word), tableName(m_table), name);
}

QString MasterEntries::nameOf(int id) const
{
    return m_db.value(sql("SELECT Bezeichnung FROM %1 WHERE ID = ?"), {id}).toString();
}

QString MasterEntries::sql(const char* text) const
{
    // arg() replaces the lowest-numbered marker only: a text that also holds %2 keeps it for the
    // caller, who fills in the live condition with a second arg().
    return QString::fromUtf8(text).arg(tableName(m_table));
}

QStringList MasterEntries::listedNames(const QDateTime& now) const
{
    const ResultPart listed = zelvin::liveEntry(now);
    // The ID settles the order of names the collation holds equal.
    QSqlQuery query = m_db.run(sql("SELECT Bezeichnung FROM %1 WHERE %2 ORDER BY Bezeichnung COLLATE DEUTSCH, ID").arg(listed.condition),
                               listed.values);
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

std::optional<MasterEntry> MasterEntries::liveEntry(const QString& name, const QDateTime& now) const
{
    const ResultPart listed = zelvin::liveEntry(now);
    // The name's ? stands before those of the condition, so its value must lead the list.
    QSqlQuery query = m_db.run(sql("SELECT ID, Bezeichnung, Bemerkung, bis FROM %1 "
                                   "WHERE Bezeichnung = ? AND %2 ORDER BY ID LIMIT 1").arg(listed.condition),
                               QVariantList{name} + listed.values);
    if (!query.next())
        return std::nullopt;
    return entryOf(query);
}

bool MasterEntries::isTaken(const QString& name, const QDateTime& now, std::optional<int> except) const
{
    // The tables hold a few dozen names: they are compared here, since SQLite folds ASCII letters only.
    const ResultPart live = zelvin::liveEntry(now);
    QSqlQuery query = m_db.run(sql("SELECT ID, Bezeichnung FROM %1 WHERE ") + live.condition, live.values);
    const QString wanted = foldedName(name);
    while (query.next()) {
        // Leaving out the entry's own row lets a rename change nothing but the letter case, such
        // as "kasse" to "Kasse".
        const bool leftOut = except && query.value(0).toInt() == *except;
        if (!leftOut && foldedName(query.value(1).toString()) == wanted)
            return true;
    }
    return false;
}

std::optional<MasterEntry> MasterEntries::deletedEntry(const QString& name, const QDateTime& now) const
{
    QSqlQuery query = m_db.run(sql("SELECT ID, Bezeichnung, Bemerkung, bis FROM %1 WHERE bis < ? ORDER BY ID"),
                               {isoMoment(now)});
    const QString wanted = foldedName(name);
    while (query.next()) {
        // The rows come in ID order, so the lowest ID wins among deleted namesakes.
        if (foldedName(query.value(1).toString()) == wanted)
            return entryOf(query);
    }
    return std::nullopt;
}

std::optional<int> MasterEntries::create(const QString& name, const QString& remark, const QDateTime& now) const
{
    // The label follows the German gender: "Neues Konto", but "Neue Rubrik".
    Transaction transaction(m_db, command(m_table == MasterTable::Konto ? "Neues" : "Neue", name));
    if (isTaken(name, now))
        return std::nullopt;
    const int id = int(m_db.insert(sql("INSERT INTO %1 (Bezeichnung, Bemerkung, von, bis) VALUES (?, ?, ?, ?)"),
                                   {name, storedRemark(remark), isoDate(now.date()), isoDate(openEndDate())}));
    transaction.commit();
    return id;
}

ChangeResult MasterEntries::change(const QString& editedName, const QString& name, const QString& remark,
                                   const QDateTime& now) const
{
    Transaction transaction(m_db, command("Änderung", editedName));
    // The entry is looked up again by its old name inside the transaction, so a rename or deletion
    // made since it was loaded ends in NoLongerLive.
    const auto edited = liveEntry(editedName, now);
    if (!edited)
        return ChangeResult::NoLongerLive;
    if (isTaken(name, now, edited->id))
        return ChangeResult::NameTaken;
    m_db.run(sql("UPDATE %1 SET Bezeichnung = ?, Bemerkung = ? WHERE ID = ?"), {name, storedRemark(remark), edited->id});
    transaction.commit();
    return ChangeResult::Changed;
}

void MasterEntries::remove(int id, const QDate& today) const
{
    Transaction transaction(m_db, command("Löschen", nameOf(id)));
    m_db.run(sql("UPDATE %1 SET bis = ? WHERE ID = ?"), {isoDate(today), id});
    transaction.commit();
}

bool MasterEntries::restore(int id, const QDateTime& now) const
{
    Transaction transaction(m_db, command("Wiederherstellen", nameOf(id)));
    // The name is read a second time because the label's nameOf() ran before the transaction
    // began; the check needs the name as it stands inside it.
    const QString name = m_db.value(sql("SELECT Bezeichnung FROM %1 WHERE ID = ?"), {id}).toString();
    if (isTaken(name, now, id))
        return false;
    m_db.run(sql("UPDATE %1 SET bis = ? WHERE ID = ?"), {isoDate(openEndDate()), id});
    transaction.commit();
    return true;
}

} // namespace zelvin
