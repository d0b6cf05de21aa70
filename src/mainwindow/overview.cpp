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

// The bookings of the account (or category) of that name; none when no entry has the name.
QList<ResultPart> withName(const Database& db, MasterTable master, const QString& name)
{
    const QString column = master == MasterTable::Konto ? QStringLiteral("Buchung.KontoID") : QStringLiteral("Buchung.RubrikID");
    const std::optional<ResultPart> condition = conditionForName(db, master, column, name);
    return condition ? QList<ResultPart>{*condition} : QList<ResultPart>{};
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
            keyed->parts = [](const Database& db) {
                return partsPerName(db, MasterTable::Konto, QStringLiteral("Buchung.KontoID"));
            };
        break;
    case OverviewMode::Category:
        keyed->parts = [name](const Database& db) {
            return withName(db, MasterTable::Rubrik, name);
        };
        break;
    case OverviewMode::Account:
        keyed->parts = [name](const Database& db) {
            return withName(db, MasterTable::Konto, name);
        };
        break;
    }
    return {{}, {}, keyed};
}

QList<ColumnKind> overviewColumns()
{
    return {ColumnKind::Date, ColumnKind::Text, ColumnKind::Text, ColumnKind::Amount, ColumnKind::Text,
            ColumnKind::Text};
}

ViewTotal::ViewTotal(const Database& db, const RecordSource& view)
    : m_stretches(std::make_unique<ResultStretches>(db, view.keyed, partsOf(db, *view.keyed),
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
