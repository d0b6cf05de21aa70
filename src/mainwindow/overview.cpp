#include "overview.h"

#include "core/database.h"
#include "core/dates.h"
#include "core/errors.h"
#include "core/keyedquery.h"
#include "core/keystretches.h"
#include "core/nameparts.h"

namespace zelvin {

namespace {

const auto overviewColumnsAndTables = QStringLiteral(
    "SELECT Buchung.Datum AS Buchungsdatum, Konto.Bezeichnung AS Konto, Rubrik.Bezeichnung AS Rubrik,"
    " Buchung.Betrag AS [gebuchter Betrag], Buchung.Bemerkung AS Bemerkung, Buchung.ID AS ID"
    " FROM Buchung INNER JOIN Konto ON Buchung.KontoID = Konto.ID"
    " INNER JOIN Rubrik ON Buchung.RubrikID = Rubrik.ID");

// The bookings of the period in the order (Datum, ID): within one date they keep the order in which
// they were written. Read through the index on Buchung(Datum) or, within one account or category,
// through (KontoID, Datum, ...) or (RubrikID, Datum, ...).
std::shared_ptr<KeyedResult> keyedOverview(const QDate& from, const QDate& to)
{
    auto keyed = std::make_shared<KeyedResult>();
    keyed->select = overviewColumnsAndTables;
    keyed->table = QStringLiteral("Buchung");
    keyed->from = isoDate(from);
    keyed->to = isoDate(to);
    keyed->sortKey = QStringLiteral("Buchung.Datum");
    keyed->idKey = QStringLiteral("Buchung.ID");
    keyed->sortColumn = 0;
    keyed->idColumn = overviewIdColumn;
    return keyed;
}

// The bookings of several entries of one name come in date order one of two ways: through the
// entries' index (KontoID, Datum, ...) and then sorted, which is quick while they are few, or
// through the index on the date alone, passing over the other bookings, which is quick while they
// are many. A part whose entries have this many bookings in the period or more is read the second
// way: sorting that many for every screenful would take long, while the date walk finds a
// screenful among a few hundred times as many bookings (measured: 20000 rows sort in about 6 ms,
// the walk passes some 4000 bookings a millisecond).
constexpr int rowsSortedAtMost = 20000;

ResultPart inDateOrder(const Database& db, const QDate& from, const QDate& to, ResultPart part)
{
    // A part of one entry ("Buchung.KontoID = ?") is read through its own index in date order.
    if (!part.condition.contains(QLatin1String(" IN (")))
        return part;
    const QVariant rows = db.value(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM Buchung WHERE Buchung.Datum >= ? "
                                                  "AND Buchung.Datum <= ? AND (%1) LIMIT ?)")
                                       .arg(part.condition),
                                   QVariantList{isoDate(from), isoDate(to)} + part.values + QVariantList{rowsSortedAtMost});
    // The unary plus keeps the entry's column out of the choice of index: the date index is used.
    if (rows.toInt() >= rowsSortedAtMost)
        part.condition.prepend(u'+');
    return part;
}

// The bookings of the account (or category) of that name; none when no entry has the name.
QList<ResultPart> withName(const Database& db, MasterTable master, const QString& name, const QDate& from, const QDate& to)
{
    const QString column = master == MasterTable::Konto ? QStringLiteral("Buchung.KontoID") : QStringLiteral("Buchung.RubrikID");
    const std::optional<ResultPart> condition = conditionForName(db, master, column, name);
    return condition ? QList<ResultPart>{inDateOrder(db, from, to, *condition)} : QList<ResultPart>{};
}

} // namespace

RecordSource overviewSource(const QDate& from, const QDate& to, OverviewMode mode, const QString& name,
                            OverviewOrder order)
{
    const std::shared_ptr<KeyedResult> keyed = keyedOverview(from, to);
    switch (mode) {
    case OverviewMode::AllBookings:
        // Account name by account name in German order; the bookings of accounts of the same name
        // together, by date.
        if (order == OverviewOrder::ByAccountThenDate)
            keyed->parts = [from, to](const Database& db) {
                QList<ResultPart> parts = partsPerName(db, MasterTable::Konto, QStringLiteral("Buchung.KontoID"));
                for (ResultPart& part : parts)
                    part = inDateOrder(db, from, to, part);
                return parts;
            };
        break;
    case OverviewMode::Category:
        keyed->parts = [name, from, to](const Database& db) {
            return withName(db, MasterTable::Rubrik, name, from, to);
        };
        break;
    case OverviewMode::Account:
        keyed->parts = [name, from, to](const Database& db) {
            return withName(db, MasterTable::Konto, name, from, to);
        };
        break;
    }
    return {{}, {}, keyed};
}

RecordSource categoryBookingsSource(const QDate& from, const QDate& to, int category, std::optional<int> account)
{
    const std::shared_ptr<KeyedResult> keyed = keyedOverview(from, to);
    ResultPart part{QStringLiteral("Buchung.RubrikID = ?"), {category}};
    if (account) {
        part.condition += QStringLiteral(" AND Buchung.KontoID = ?");
        part.values << *account;
    }
    keyed->parts = [part](const Database&) { return QList<ResultPart>{part}; };
    return {{}, {}, keyed};
}

QList<ColumnKind> overviewColumns()
{
    return {ColumnKind::Date, ColumnKind::Text, ColumnKind::Text, ColumnKind::Amount, ColumnKind::Text,
            ColumnKind::Text};
}

namespace {

// A sum needs no order: the parts read in date order through the date index (inDateOrder) are
// summed through their entries' own index again.
QList<ResultPart> partsToSum(const Database& db, const KeyedResult& view)
{
    QList<ResultPart> parts = partsOf(db, view);
    for (ResultPart& part : parts) {
        if (part.condition.startsWith(u'+'))
            part.condition.remove(0, 1);
    }
    return parts;
}

} // namespace

ViewTotal::ViewTotal(const Database& db, const RecordSource& view)
    : m_stretches(std::make_unique<ResultStretches>(db, view.keyed, partsToSum(db, *view.keyed),
                                                    QStringLiteral("sum(Buchung.Betrag)")))
{
}

ViewTotal::~ViewTotal() = default;

bool ViewTotal::sumSome(const QDeadlineTimer& budget)
{
    while (const std::optional<ResultStretches::Step> step = m_stretches->next()) {
        if (step->stretch)
            m_total = addAmounts(m_total, step->stretch->value.toLongLong()); // an empty stretch's sum (NULL) reads as 0
        if (budget.hasExpired())
            break;
    }
    return m_stretches->done();
}

namespace {

Cents totalAtOnce(const Database& db, const RecordSource& view)
{
    ViewTotal total(db, view);
    total.sumSome(QDeadlineTimer(QDeadlineTimer::Forever));
    return total.total();
}

} // namespace

Cents accountTotal(const Database& db, const QDate& from, const QDate& to, const QString& accountName)
{
    return totalAtOnce(db, overviewSource(from, to, OverviewMode::Account, accountName));
}

Cents categoryTotal(const Database& db, const QDate& from, const QDate& to, const QString& categoryName)
{
    return totalAtOnce(db, overviewSource(from, to, OverviewMode::Category, categoryName));
}

} // namespace zelvin
