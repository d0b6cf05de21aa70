#include "freezing.h"

#include "bookings/balancebooking.h"
#include "core/bookingarchive.h"
#include "core/checkmark.h"
#include "core/commandhistory.h"
#include "core/database.h"
#include "core/names.h"
#include "core/dates.h"
#include "core/errors.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace zelvin {

namespace {

// The live accounts in reverse name order (the order of the account lists, read backwards).
const auto liveAccountsBackwards =
    QStringLiteral("SELECT ID FROM Konto WHERE %1 ORDER BY Bezeichnung COLLATE DEUTSCH DESC, ID DESC")
        .arg(liveEntry(QDateTime()).condition);
// Served by the partial index of the bookings not ticked off.
const auto firstUnchecked = QStringLiteral("SELECT 1 FROM Buchung WHERE Buchung.Datum <= ? AND %1 LIMIT 1").arg(uncheckedCondition());
// The next three are served by the index (KontoID, Datum, Betrag); the sum is exact in whole cents.
const auto accountSum = QStringLiteral("SELECT count(*), sum(Betrag) FROM Buchung WHERE KontoID = ? AND Datum > ? AND Datum <= ?");
const auto accountFirstDay = QStringLiteral("SELECT min(Datum) FROM Buchung WHERE KontoID = ? AND Datum <= ?");
// Before any date.
const auto beforeAnyDay = QStringLiteral("0000-00-00");
// An account's bookings are moved into the archive a few days at a time, so that the progress is told (and a cancel
// heard) every few milliseconds, also on the busiest account: each step ends with the day of the
// step's last booking (none: the rest is one step). A step takes as many bookings as the step before
// deleted in about stepMs (on a large file each deletion touches pages spread wide), within bounds.
const auto stepEnd =
    QStringLiteral("SELECT Datum FROM Buchung WHERE KontoID = ? AND Datum <= ? ORDER BY Datum LIMIT 1 OFFSET ?");
constexpr int deleteStep = 5000;
constexpr int firstDeleteStep = 1000;
constexpr int smallestDeleteStep = 100;
constexpr qint64 stepMs = 20;
const auto insertBalance = QStringLiteral(
    "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID, gecheckt)"
    " VALUES (?, ?, ?, ?, ?, NULL, NULL, ?)");

// Freezing a large ledger rewrites most of its pages (the table and every index of Buchung). With
// SQLite's small default page cache the changed pages are spilled to the file and read back again
// and again before the commit; with more room fewer are. The cache takes only what it needs and
// shrinks back afterwards; it is kept well below the memory the program may take in all.
constexpr int freezingCacheKiB = 64 * 1024;

class LargerPageCache {
public:
    explicit LargerPageCache(const Database& db) : m_db(db), m_before(db.value(QStringLiteral("PRAGMA cache_size")).toLongLong())
    {
        m_db.run(QStringLiteral("PRAGMA cache_size = %1").arg(-freezingCacheKiB));
    }
    ~LargerPageCache()
    {
        try {
            m_db.run(QStringLiteral("PRAGMA cache_size = %1").arg(m_before));
        } catch (const Error&) {
            // The larger cache stays until the connection closes: slower nothing, only more memory.
        }
    }
    LargerPageCache(const LargerPageCache&) = delete;
    LargerPageCache& operator=(const LargerPageCache&) = delete;

private:
    const Database& m_db;
    qint64 m_before;
};

struct AccountBalance {
    int account;
    qint64 bookings;
    Cents sum;
};

} // namespace

QString balanceRemark()
{
    return QStringLiteral("automatisch gebildeter Saldo");
}

QDate freezeDateOf(int year, int month)
{
    return lastOfMonth(QDate(year, month, 1));
}

FreezeRefusal noMonthRefusal()
{
    return {FreezeRefusal::Reason::NoMonth, {QStringLiteral("Bitte wählen Sie noch einen Monat aus.")}};
}

FreezeRefusal futureMonthRefusal()
{
    return {FreezeRefusal::Reason::FutureMonth,
            {QStringLiteral("Die Saldenermittlung kann nicht für einen"),
             QStringLiteral("in der Zukunft liegenden Zeitpunkt erfolgen!"),
             QStringLiteral("Bitte wählen Sie einen anderen Monat aus.")}};
}

FreezeRefusal uncheckedRefusal(const QDate& freezeDate)
{
    return {FreezeRefusal::Reason::UncheckedBookings,
            {QStringLiteral("Festschreibung nicht möglich, da noch nicht alle Posten abgeglichen."),
             QStringLiteral("Verlassen Sie diesen Dialog und klicken Sie auf den Button"),
             QStringLiteral("'Buchung bearbeiten'. Löschen Sie das 'Von-Datum' und wählen"),
             QStringLiteral("Sie als 'Bis-Datum' ") + formatDate(freezeDate) + QStringLiteral(" aus."),
             QStringLiteral("Kreuzen Sie außerdem 'Alle Buchungen, die noch nicht gecheckt"),
             QStringLiteral("sind' an. Im dann folgenden Dialog können Sie die Buchungen"),
             QStringLiteral("mit Ihren Kontoauszügen abgleichen und jeden Posten als 'gecheckt'"),
             QStringLiteral("markieren.")}};
}

std::optional<FreezeRefusal> refuseFutureMonth(int year, int month, const QDate& today)
{
    if (QDate(year, month, 1) > today)
        return futureMonthRefusal();
    return std::nullopt;
}

QStringList freezingStatements()
{
    return {firstUnchecked, accountFirstDay, accountSum, stepEnd, archiveStatements().constLast()};
}

FreezeOutcome freezeBalances(const Database& db, const QDate& freezeDate, const QDateTime& now,
                             const FreezeProgress& progress)
{
    const QString upTo = isoDate(freezeDate);
    FreezeOutcome outcome;
    const LargerPageCache cache(db);
    // The test and the writes in one transaction: what was tested is what is frozen.
    Transaction transaction(db, QStringLiteral("Saldenermittlung bis %1").arg(formatDate(freezeDate)));
    if (db.value(firstUnchecked, {upTo}).isValid()) {
        outcome.refusal = uncheckedRefusal(freezeDate);
        return outcome; // nothing written; the transaction ends unchanged
    }

    std::vector<int> accounts;
    {
        QSqlQuery query = db.run(liveAccountsBackwards, liveEntry(now).values);
        while (query.next())
            accounts.push_back(query.value(0).toInt());
    }

    // First every sum, so that the progress can count the bookings: an account's bookings a year at a
    // time, the progress told after each year (as still counting), so that the window answers while
    // millions of bookings are summed.
    std::vector<AccountBalance> balances;
    qint64 total = 0;
    for (const int account : accounts) {
        const QVariant first = db.value(accountFirstDay, {account, upTo});
        if (!first.isValid() || first.isNull())
            continue; // no booking up to the freeze date
        AccountBalance balance{account, 0, 0};
        QString after = beforeAnyDay;
        for (int year = std::min(first.toString().left(4).toInt(), freezeDate.year());; ++year) {
            const bool last = year >= freezeDate.year();
            const QString through = last ? upTo : isoDate(QDate(year, 12, 31));
            QSqlQuery query = db.run(accountSum, {account, after, through});
            query.next();
            balance.bookings += query.value(0).toLongLong();
            balance.sum += query.value(1).toLongLong();
            if (progress && !progress(0, -1)) {
                outcome.cancelled = true;
                return outcome; // nothing written yet; the transaction ends unchanged
            }
            if (last)
                break;
            after = through;
        }
        if (balance.bookings == 0)
            continue;
        balances.push_back(balance);
        total += balance.bookings;
    }

    qint64 done = 0;
    int step = firstDeleteStep;
    for (const AccountBalance& balance : balances) {
        // The balance booking first: the bookings it replaces go into the archive under its ID. Only
        // the balance bookings are recorded for undo; the archive is the record of the rest.
        const qint64 balanceId =
            db.insert(insertBalance, {balance.account, balanceCategoryId, balance.sum, upTo, balanceRemark(), checkMark()});
        transaction.pauseRecording(true);
        for (bool last = false; !last;) {
            QElapsedTimer clock;
            clock.start();
            const QVariant day = db.value(stepEnd, {balance.account, upTo, step - 1});
            last = !day.isValid();
            const qint64 deleted = moveToArchive(db, balanceId, balance.account, last ? upTo : day.toString());
            done += deleted;
            // The next step as many bookings as this one deleted in about stepMs.
            if (const qint64 took = clock.nsecsElapsed() / 1000; deleted > 0 && took > 0)
                step = int(std::clamp<qint64>(deleted * stepMs * 1000 / took, smallestDeleteStep, deleteStep));
            if (progress && !progress(done, total)) {
                outcome.cancelled = true;
                return outcome; // the transaction is rolled back
            }
        }
        transaction.pauseRecording(false);
    }
    transaction.commit();
    outcome.result = {int(balances.size()), total};
    return outcome;
}

} // namespace zelvin
