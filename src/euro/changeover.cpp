#include "changeover.h"

#include "changeoverundo.h"
#include "euroconversion.h"

#include "bookings/frozenperiod.h"
#include "core/checkmark.h"
#include "core/currency.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/errors.h"
#include "core/keptcopy.h"
#include "core/names.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <cstdlib>
#include <map>

namespace zelvin {

namespace {

// The bookings are converted a stretch of IDs at a time, so that the progress is told (and a cancel
// heard) every few milliseconds.
constexpr qint64 idStep = 4000;

const auto idSpan = QStringLiteral("SELECT min(ID), max(ID) FROM Buchung");
const auto orderIdSpan = QStringLiteral("SELECT min(ID), max(ID) FROM Dauerbuchung");
// Each account's DM balance up to the day and the sum of its converted bookings, over one stretch of
// IDs (read by the rowid: the + keeps the engine from walking an index of all the bookings instead).
const auto stretchSums = QStringLiteral(
    "SELECT KontoID, sum(Betrag), sum(zelvin_euro(Betrag)) FROM Buchung"
    " WHERE ID >= ? AND ID < ? AND +Datum <= ? GROUP BY +KontoID");
const auto convertBookings = QStringLiteral("UPDATE Buchung SET Betrag = zelvin_euro(Betrag) WHERE ID >= ? AND ID < ?");
const auto convertOrders = QStringLiteral("UPDATE Dauerbuchung SET Betrag = zelvin_euro(Betrag) WHERE ID >= ? AND ID < ?");
const auto firstBooking = QStringLiteral("SELECT min(Datum) FROM Buchung");
// The last booking up to today, through the index of the dates.
const auto lastBookingUpTo = QStringLiteral("SELECT max(Datum) FROM Buchung WHERE Datum <= ?");
const auto insertRounding = QStringLiteral(
    "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID, gecheckt)"
    " VALUES (?, ?, ?, ?, ?, 0, 0, ?)");
const auto insertCategory = QStringLiteral("INSERT INTO Rubrik (Bezeichnung, Bemerkung, von, bis) VALUES (?, '-', ?, ?)");
const auto setFeature = QStringLiteral("INSERT OR REPLACE INTO Merkmal (Name, Wert) VALUES (?, ?)");
const auto changeoverFeature = QStringLiteral("Euroumstellung");
const auto currencyFeature = QStringLiteral("Waehrung");

// One account's sums up to the changeover day.
struct AccountSums {
    Cents dm = 0;    // its DM balance
    Cents euro = 0;  // the sum of its bookings converted one by one
};

QStringList refusal(const QString& first, const QString& second)
{
    return {first, second};
}

// The ID of the live category of the rounding bookings, created when there is none.
int changeoverCategory(const Database& db, const QDateTime& now)
{
    const auto found = idForName(db, MasterTable::Rubrik, changeoverCategoryName(), now);
    if (found && isLive(db, MasterTable::Rubrik, *found, now))
        return *found;
    return int(db.insert(insertCategory, {changeoverCategoryName(), isoDate(now.date()), isoDate(openEndDate())}));
}

struct IdSpan {
    qint64 first = 0;
    qint64 last = -1;
    qint64 size() const { return last - first + 1; }
};

IdSpan span(const Database& db, const QString& sql)
{
    QSqlQuery query = db.run(sql);
    if (!query.next() || query.value(0).isNull())
        return {};
    return {query.value(0).toLongLong(), query.value(1).toLongLong()};
}

} // namespace

std::optional<QStringList> refuseChangeoverDay(const Database& db, const QDate& date, const QDate& today)
{
    const QString day = formatDate(date);
    if (date > today)
        return refusal(QStringLiteral("Der Umstellungstag %1 liegt in der Zukunft.").arg(day),
                       QStringLiteral("Bitte wählen Sie einen Tag bis heute (%1).").arg(formatDate(today)));
    const QVariant first = db.value(firstBooking);
    if (!first.isNull() && date < dateFromIso(first.toString()))
        return refusal(QStringLiteral("Der Umstellungstag %1 liegt vor der ersten Buchung (%2).")
                           .arg(day, formatStoredDate(first.toString())),
                       QStringLiteral("Bitte wählen Sie einen späteren Tag."));
    if (liesInFrozenPeriod(db, date))
        return refusal(QStringLiteral("Der Umstellungstag %1 liegt im festgeschriebenen Zeitraum (bis %2).")
                           .arg(day, formatDate(*latestFreezeDate(db))),
                       QStringLiteral("Bitte wählen Sie einen späteren Tag."));
    return std::nullopt;
}

QString changeoverCategoryName()
{
    return QStringLiteral("Euro-Umstellung");
}

QString roundingRemark()
{
    return QStringLiteral("Rundungsdifferenz Euro-Umstellung");
}

std::optional<QDate> euroChangeoverDate(const Database& db)
{
    const QVariant stored = db.value(QStringLiteral("SELECT Wert FROM Merkmal WHERE Name = ?"), {changeoverFeature});
    const QDate date = stored.isNull() ? QDate() : dateFromIso(stored.toString());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString convertedFromDmNote(const Database& db, const QDate& periodStart)
{
    const auto changeover = euroChangeoverDate(db);
    if (!changeover || periodStart >= *changeover)
        return {};
    return QStringLiteral("Die Beträge vor dem %1 sind aus DM umgerechnet (1 EUR = 1,95583 DM).").arg(formatDate(*changeover));
}

QDate defaultChangeoverDate(const Database& db, const QDate& today)
{
    const QDate euroDay(2002, 1, 1);
    const QVariant last = db.value(lastBookingUpTo, {isoDate(today)});
    if (last.isNull())
        return euroDay;
    const QDate afterLast = firstOfMonth(dateFromIso(last.toString())).addMonths(1);
    return afterLast > euroDay ? afterLast : euroDay;
}

QStringList changeoverStatements()
{
    return {stretchSums, convertBookings, convertOrders, lastBookingUpTo};
}

ChangeoverOutcome changeToEuro(const Database& db, const QDate& date, const QDateTime& now, const ChangeoverProgress& progress)
{
    ChangeoverOutcome outcome;
    ChangeoverResult& result = outcome.result;
    result.date = date;
    registerEuroFunction(db);

    if (ledgerCurrency(db) == euroCurrency()) {
        outcome.refusal = refusal(QStringLiteral("Das Haushaltsbuch wird bereits in EUR geführt."),
                                  QStringLiteral("Eine Euro-Umstellung ist nicht mehr nötig."));
        return outcome;
    }
    if (!db.value(firstBooking).isNull()) {
        outcome.refusal = refuseChangeoverDay(db, date, now.date());
        if (outcome.refusal)
            return outcome;
    }

    // The copy is written outside the transaction (the engine copies no file that its own connection
    // is writing); whether another program wrote in between is seen from the file's change counter.
    const qint64 version = db.value(QStringLiteral("PRAGMA data_version")).toLongLong();
    const bool withoutBookings = db.value(firstBooking).isNull();
    if (!withoutBookings) {
        const QString copyPath = keptCopyPath(db.path(), QStringLiteral("DM"));
        const QString copyName = QFileInfo(copyPath).fileName();
        const KeptCopy copy = keepCheckedCopy(db, copyPath, [&](qint64 done, qint64 total) {
            return !progress || progress(QStringLiteral("Die DM-Daten werden in „%1“ gesichert ...").arg(copyName), done, total);
        });
        if (copy.cancelled) {
            outcome.cancelled = true;
            return outcome;
        }
        if (!copy.kept) {
            outcome.copyFailure = copy.failure;
            return outcome;
        }
        result.copyPath = copyPath;
    }
    // A cancel or a failure from here on leaves the DM ledger as it was; its copy is not needed then.
    struct DropCopy {
        QString path;
        bool keep = false;
        ~DropCopy()
        {
            if (!keep && !path.isEmpty())
                QFile::remove(path);
        }
    } dropCopy{result.copyPath};

    Transaction transaction(db);
    if (db.value(QStringLiteral("PRAGMA data_version")).toLongLong() != version) {
        outcome.refusal = refusal(QStringLiteral("Das Haushaltsbuch wurde während der Sicherung von einem anderen Programm geändert."),
                                  QStringLiteral("Bitte versuchen Sie die Euro-Umstellung noch einmal."));
        return outcome;
    }
    // The kept copy's number of bookings, which the changeover's undo checks the copy by.
    const qint64 dmBookings = db.value(QStringLiteral("SELECT count(*) FROM Buchung")).toLongLong();
    const IdSpan bookings = span(db, idSpan);
    const IdSpan orders = span(db, orderIdSpan);
    result.withoutConversion = withoutBookings;

    const QString upTo = isoDate(date);
    std::map<int, AccountSums> sums;
    const QString converting = QStringLiteral("Die Beträge werden in EUR umgerechnet ...");
    // Said before the first stretch, which may take a while on its own.
    if (progress && !progress(converting, 0, bookings.size())) {
        outcome.cancelled = true;
        return outcome;
    }
    for (qint64 from = bookings.first; from <= bookings.last; from += idStep) {
        const qint64 to = from + idStep;
        QSqlQuery stretch = db.run(stretchSums, {from, to, upTo});
        while (stretch.next()) {
            AccountSums& account = sums[stretch.value(0).toInt()];
            account.dm = addAmounts(account.dm, stretch.value(1).toLongLong());
            account.euro = addAmounts(account.euro, stretch.value(2).toLongLong());
        }
        result.bookings += db.run(convertBookings, {from, to}).numRowsAffected();
        if (progress && !progress(converting, std::min(to, bookings.last + 1) - bookings.first, bookings.size())) {
            outcome.cancelled = true;
            return outcome;
        }
    }
    // A standing order without bookings, should one be left in a ledger without any, still gets its
    // amount in EUR.
    for (qint64 from = orders.first; from <= orders.last; from += idStep)
        result.standingOrders += db.run(convertOrders, {from, from + idStep}).numRowsAffected();

    // The banks converted each account's balance once: what the single conversions miss of it is
    // booked on the changeover day.
    std::optional<int> category;
    for (const auto& [account, sum] : sums) {
        const Cents difference = euroFromDm(sum.dm) - sum.euro;
        if (difference == 0)
            continue;
        if (!category)
            category = changeoverCategory(db, now);
        db.run(insertRounding, {account, *category, difference, upTo, roundingRemark(), checkMark()});
        ++result.roundedAccounts;
        if (std::abs(difference) > std::abs(result.largestDifference))
            result.largestDifference = difference;
    }
    if (!withoutBookings)
        db.run(setFeature, {changeoverFeature, upTo});
    db.run(setFeature, {currencyFeature, euroCurrency().label});
    // Named in the history: undone by going back to the kept copy, while nothing was written after it.
    if (!withoutBookings)
        recordChangeover(db, date, result.copyPath, dmBookings, result.bookings);
    transaction.commit();
    dropCopy.keep = true;
    return outcome;
}

QStringList changeoverSummary(const ChangeoverResult& result)
{
    if (result.withoutConversion)
        return {QStringLiteral("Das Haushaltsbuch wird ab jetzt in EUR geführt."),
                QStringLiteral("Es enthielt noch keine Buchungen; umzurechnen war nichts.")};
    QStringList lines{QStringLiteral("Die Euro-Umstellung zum %1 wurde durchgeführt.").arg(formatDate(result.date)),
                      QStringLiteral("Umgerechnete Buchungen: %1").arg(formatCount(result.bookings)),
                      QStringLiteral("Umgerechnete Dauerbuchungen: %1").arg(formatCount(result.standingOrders)),
                      QStringLiteral("Konten mit Rundungsbuchung: %1").arg(formatCount(result.roundedAccounts))};
    if (result.roundedAccounts > 0)
        lines << QStringLiteral("Größte Rundungsdifferenz: %1 EUR").arg(formatAmount(result.largestDifference));
    lines << QStringLiteral("Die DM-Daten sind in „%1“ gesichert.").arg(QFileInfo(result.copyPath).fileName());
    return lines;
}

} // namespace zelvin
