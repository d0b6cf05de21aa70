// The posting routine under the kills: single bookings and transfers, as the booking dialog writes them.

#include "bookings/posting.h"
#include "core/database.h"
#include "crashharness.h"
#include "hostiletexts.h"

#include <QSqlQuery>

using namespace zelvin;
namespace crash = zelvin::test::crash;

namespace {

const QStringList accounts{QStringLiteral("Girokonto"), QStringLiteral("Bargeld"), QStringLiteral("Sparbuch")};
// Single bookings and transfers go to their own categories, so that the invariant can tell them apart.
const auto single = QStringLiteral("Einzelbuchung");
const auto transfer = QStringLiteral("Umbuchung");

// The list is built twice in two processes: run draws from it in the child, invariant compares
// against it in the parent. It must therefore come out the same on each call, or good remarks
// would be reported as never posted.
QStringList remarks()
{
    QStringList texts{QStringLiteral("-")};
    for (const auto& hostile : test::hostileTexts())
        texts << hostile.text;
    return texts;
}

// The table name is pasted into the statement because SQL cannot bind one, so pass only fixed
// names here; the searched name is bound.
int idOf(const Database& db, const QString& table, const QString& name)
{
    return db.value(QStringLiteral("SELECT ID FROM %1 WHERE Bezeichnung = ?").arg(table), {name}).toInt();
}

// No booking is written here. The invariant judges all rows of Buchung by what run can post, so a
// booking added here would have to obey the same rules.
void prepare(Database& db)
{
    for (const QString& name : accounts)
        db.run(QStringLiteral("INSERT INTO Konto (Bezeichnung, Bemerkung, von, bis) VALUES (?, '-', '1997-01-01', '3999-12-31')"), {name});
    for (const QString& name : {single, transfer})
        db.run(QStringLiteral("INSERT INTO Rubrik (Bezeichnung, Bemerkung, von, bis) VALUES (?, '-', '1997-01-01', '3999-12-31')"), {name});
}

void run(Database& db, QRandomGenerator& random)
{
    static const QStringList texts = remarks();
    Posting posting;
    posting.withCounterBooking = random.bounded(2) == 1;
    const int account = random.bounded(int(accounts.size()));
    posting.account = idOf(db, QStringLiteral("Konto"), accounts[account]);
    // Adding 1 or 2 modulo 3 never gives the same account again: from index 2, an offset of 2
    // leads to 4 % 3 = 1. The 3 must match the length of accounts.
    posting.counterAccount = idOf(db, QStringLiteral("Konto"), accounts[(account + 1 + random.bounded(2)) % 3]);
    posting.category = idOf(db, QStringLiteral("Rubrik"), posting.withCounterBooking ? transfer : single);
    // The upper bound is excluded; debits, credits and zero can all occur.
    posting.amount = random.bounded(Q_INT64_C(-999999999999), Q_INT64_C(999999999999));
    // At most 14999 days are added, so dates run from 1990 to January 2031 and some lie before the
    // 1997-01-01 that prepare writes as von.
    posting.date = QDate(1990, 1, 1).addDays(random.bounded(15000));
    posting.remark = texts[random.bounded(int(texts.size()))];
    postBooking(db, posting);
}

// The query compares two truth values, category is transfer and link is set, and returns a row
// when only one of them holds: an "Umbuchung" with link 0, or an "Einzelbuchung" with link 5.
QStringList invariant(Database& db)
{
    QStringList broken;
    // A transfer is never left as its first row alone, and a single booking never gets a partner.
    QSqlQuery wrong = db.run(QStringLiteral("SELECT Buchung.ID, Rubrik.Bezeichnung, GegenbuchungID FROM Buchung"
                                            " JOIN Rubrik ON Rubrik.ID = Buchung.RubrikID"
                                            " WHERE (Rubrik.Bezeichnung = ?) <> (GegenbuchungID <> 0)"
                                            " OR DauerbuchungID <> 0 OR gecheckt IS NOT NULL LIMIT 10"),
                             {transfer});
    while (wrong.next()) {
        broken << QStringLiteral("booking %1 (%2) has GegenbuchungID %3")
                      .arg(wrong.value(0).toString(), wrong.value(1).toString(), wrong.value(2).toString());
    }
    // Every remark is stored exactly as it was posted.
    static const QStringList texts = remarks();
    QSqlQuery stored = db.run(QStringLiteral("SELECT ID, Bemerkung FROM Buchung"));
    while (stored.next()) {
        if (!texts.contains(stored.value(1).toString()))
            broken << QStringLiteral("booking %1 has the remark %2, which was never posted")
                          .arg(stored.value(0).toString(), stored.value(1).toString());
    }
    return broken;
}

const crash::Registration posting({QStringLiteral("posting"), prepare, run, invariant, 200, std::chrono::milliseconds(10)});

} // namespace
