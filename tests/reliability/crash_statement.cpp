// "Übernehmen" of a bank statement in the crash harness. Each command takes the oldest group of
// bookings not ticked off, reads a statement of them with a few lines more that the ledger lacks,
// compares it and takes it over: ticks the group's bookings (a transfer on both its rows) and books
// the new lines. After a kill at any moment every group is either untouched (nothing ticked, no new
// line booked) or whole (every booking ticked, every new line booked once and ticked).

#include "crashharness.h"

#include "bookings/posting.h"
#include "core/checkmark.h"
#include "core/database.h"
#include "core/dates.h"
#include "statement/reconciliation.h"
#include "statement/takeover.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

namespace zelvin::test::crash {

namespace {

constexpr int giro = 1;
constexpr int spar = 2;
constexpr int category = 1;
constexpr int bookingsPerGroup = 5; // on the current account; the third is a transfer to the savings book
const QDateTime now(QDate(1990, 1, 1), QTime(12, 0));

QDate firstDayOf(int group)
{
    return QDate(1990, 1, 1).addDays(20 * group);
}

// How many lines of its statement the ledger lacks: one to three.
int newLinesOf(int group)
{
    return 1 + group % 3;
}

QString groupRemark(int group)
{
    return QStringLiteral("Gruppe %1").arg(group);
}

// A group of bookings written in one transaction, so that a kill leaves it whole or away.
void addGroup(Database& db, int group)
{
    Transaction transaction(db);
    for (int j = 0; j < bookingsPerGroup; ++j) {
        const Cents amount = -(Cents(group) * 100 + j + 1);
        postBooking(db, {amount, giro, spar, category, firstDayOf(group).addDays(j), groupRemark(group), 0, j == 2});
    }
    transaction.commit();
}

void prepare(Database& db)
{
    for (int id : {giro, spar}) {
        db.run(QStringLiteral("INSERT INTO Konto (ID, Bezeichnung, Bemerkung, von, bis) VALUES (?, ?, '-', '1990-01-01', '3999-12-31')"),
               {id, id == giro ? QStringLiteral("Girokonto") : QStringLiteral("Omas 'Sparbuch'")});
    }
    db.run(QStringLiteral("INSERT INTO Rubrik (ID, Bezeichnung, Bemerkung, von, bis) VALUES (?, 'Haushalt', '-', '1990-01-01', '3999-12-31')"),
           {category});
    for (int group = 0; group < 200; ++group)
        addGroup(db, group);
}

// The oldest group with a booking not ticked off; a new group when every one is done.
int openGroup(Database& db)
{
    const QVariant remark = db.value(QStringLiteral("SELECT Bemerkung FROM Buchung WHERE KontoID = ? AND ") + uncheckedCondition()
                                         + QStringLiteral(" AND Bemerkung LIKE 'Gruppe %' ORDER BY Datum LIMIT 1"),
                                     {giro});
    if (remark.isValid())
        return remark.toString().mid(7).toInt();
    const int group = db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE KontoID = ? AND Bemerkung LIKE 'Gruppe %'"), {giro}).toInt()
        / bookingsPerGroup;
    addGroup(db, group);
    return group;
}

void run(Database& db, QRandomGenerator& random)
{
    Q_UNUSED(random);
    const int group = openGroup(db);
    Statement statement;
    statement.format = StatementFormat::Camt053;
    QSqlQuery q = db.run(QStringLiteral("SELECT Datum, Betrag FROM Buchung WHERE KontoID = ? AND Bemerkung = ? ORDER BY ID"),
                         {giro, groupRemark(group)});
    while (q.next()) {
        StatementLine line;
        line.bookingDate = dateFromIso(q.value(0).toString());
        line.amount = q.value(1).toLongLong();
        line.text = groupRemark(group);
        statement.lines << line;
    }
    q.finish();
    const int added = newLinesOf(group);
    for (int i = 0; i < added; ++i) {
        StatementLine line;
        line.bookingDate = firstDayOf(group).addDays(10 + i);
        line.amount = Cents(group) * 100 + 50 + i;
        line.counterparty = QStringLiteral("Neu");
        line.text = QStringLiteral("%1 neu %2 von %3").arg(groupRemark(group)).arg(i + 1).arg(added);
        statement.lines << line;
    }
    completePeriod(statement);

    const Reconciliation reconciliation = reconcile(db, giro, statement);
    QHash<int, int> categories;
    for (int i = 0; i < int(reconciliation.missingInLedger.size()); ++i)
        categories.insert(i, category);
    takeOver(db, takeoverOf(reconciliation, categories), now);
}

QStringList invariant(Database& db)
{
    struct Group {
        int bookings = 0, ticked = 0, added = 0, addedTicked = 0;
    };
    QHash<int, Group> groups;
    static const QRegularExpression newLine(QStringLiteral(R"(^Neu: Gruppe (\d+) neu \d+ von \d+$)"));
    QSqlQuery q = db.run(QStringLiteral("SELECT Bemerkung, gecheckt FROM Buchung WHERE KontoID = ?"), {giro});
    while (q.next()) {
        const QString remark = q.value(0).toString();
        const bool ticked = isChecked(q.value(1));
        if (const auto m = newLine.match(remark); m.hasMatch()) {
            Group& g = groups[m.captured(1).toInt()];
            ++g.added;
            g.addedTicked += ticked ? 1 : 0;
        } else if (remark.startsWith(QStringLiteral("Gruppe "))) {
            Group& g = groups[remark.mid(7).toInt()];
            ++g.bookings;
            g.ticked += ticked ? 1 : 0;
        }
    }
    q.finish();

    QStringList broken;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const Group& g = it.value();
        const bool untouched = g.ticked == 0 && g.added == 0;
        const bool whole = g.ticked == bookingsPerGroup && g.added == newLinesOf(it.key()) && g.addedTicked == g.added;
        if (g.bookings != bookingsPerGroup || (!untouched && !whole)) {
            broken << QStringLiteral("group %1: %2 bookings, %3 ticked, %4 lines booked, %5 of them ticked")
                          .arg(it.key())
                          .arg(g.bookings)
                          .arg(g.ticked)
                          .arg(g.added)
                          .arg(g.addedTicked);
        }
    }
    QSqlQuery ticks = db.run(QStringLiteral(
        "SELECT a.ID FROM Buchung a JOIN Buchung b ON b.ID = a.GegenbuchungID WHERE a.GegenbuchungID <> 0"
        " AND coalesce(a.gecheckt, '') <> coalesce(b.gecheckt, '')"));
    while (ticks.next())
        broken << QStringLiteral("transfer %1 is ticked off on one row only").arg(ticks.value(0).toLongLong());
    return broken;
}

// A command takes a few milliseconds: the kills fall within the first ten.
const Registration statement({QStringLiteral("statement"), prepare, run, invariant, 150, std::chrono::milliseconds(10)});

} // namespace

} // namespace zelvin::test::crash
