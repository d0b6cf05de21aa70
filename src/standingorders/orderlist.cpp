/*
 * Supplies the query behind the list of standing orders and the checks and writes for editing that
 * list directly. A typed text must pass cellRefusal before storedValue turns it into a database
 * value, because storedValue parses it again without testing the result. Changing a cell,
 * appending a row and deleting one each run in a transaction of their own. A refused cell comes
 * back as German text with nothing written, while an incomplete new row is an exception.
 */
#include "orderlist.h"

#include "core/commandhistory.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/errors.h"
#include "core/money.h"
#include "core/nameparts.h"
#include "core/texts.h"
#include "core/visiblelength.h"
#include "standingorders/occurrences.h"

#include <limits>

namespace zelvin {

namespace {

// Counted with visibleLength. The refusal text in cellRefusal spells the number out, so the two
// must change together.
constexpr int remarkLength = 100;

// The field of Dauerbuchung behind an own cell: fixed words only.
QString fieldOf(OrderColumn column)
{
    // The word goes straight into the UPDATE text, since a column name cannot be a bound
    // parameter. An empty result also means "not an own cell" to isOwnCell, so adding a case here
    // makes that column storable as well.
    switch (column) {
    case OrderColumn::Erste:
        return QStringLiteral("Erste");
    case OrderColumn::Letzte:
        return QStringLiteral("Letzte");
    case OrderColumn::Betrag:
        return QStringLiteral("Betrag");
    case OrderColumn::Bemerkung:
        return QStringLiteral("Bemerkung");
    case OrderColumn::Zahlweise:
        return QStringLiteral("Zahlweise");
    default:
        return {};
    }
}

// The value a checked cell text is stored as.
QVariant storedValue(OrderColumn column, const QString& text)
{
    // The dereferences rely on an earlier cellRefusal for the same column and text: both use the
    // same parsers, so what passed there has a value here.
    switch (column) {
    case OrderColumn::Erste:
    case OrderColumn::Letzte:
        return isoDate(*parseDate(text));
    case OrderColumn::Betrag:
        return *parseAmount(text, AmountStyle::Signed);
    default:
        return text;
    }
}

QString cellText(const NewOrderRow& row, OrderColumn column)
{
    // The enum value is the array index, so a new column needs orderColumnCount raised too.
    return row[size_t(column)];
}

} // namespace

RecordSource standingOrderListSource()
{
    // The selected columns stand in the order of OrderColumn, Erste at 0 to ID1 at 8; cells are
    // addressed by that position, not by the alias.
    const auto columnsAndTables = QStringLiteral(
        "SELECT Dauerbuchung.Erste AS [Erste Buchung], Dauerbuchung.Letzte AS [Letzte Buchung], "
        "Konto.Bezeichnung AS [Konto], Rubrik.Bezeichnung AS [Rubrik], Dauerbuchung.Betrag, "
        "Dauerbuchung.Bemerkung, Dauerbuchung.Zahlweise, Dauerbuchung.ID AS [ID2], "
        "Dauerbuchung.GegenbuchungID AS [ID1] "
        "FROM Dauerbuchung JOIN Konto ON Dauerbuchung.KontoID = Konto.ID "
        "JOIN Rubrik ON Dauerbuchung.RubrikID = Rubrik.ID");
    // Account by account in German name order, accounts of the same name one after the other in the
    // order they were made; each account's orders in the order of their IDs.
    auto keyed = std::make_shared<KeyedResult>();
    keyed->select = columnsAndTables;
    keyed->table = QStringLiteral("Dauerbuchung");
    keyed->sortKey = QStringLiteral("Dauerbuchung.ID");
    keyed->idKey = QStringLiteral("Dauerbuchung.ID");
    // The whole qint64 range, so that no ID falls outside the list.
    keyed->from = std::numeric_limits<qint64>::min();
    keyed->to = std::numeric_limits<qint64>::max();
    // The ID is both sort key and row key, so both point at the column that selects
    // Dauerbuchung.ID.
    keyed->sortColumn = int(OrderColumn::ID2);
    keyed->idColumn = int(OrderColumn::ID2);
    // The name order comes from these parts, split by KontoID; the sort key above only orders the
    // rows by ID.
    keyed->parts = [](const Database& db) {
        return partsByName(db, MasterTable::Konto, QStringLiteral("Dauerbuchung.KontoID"));
    };
    return {{}, {}, keyed};
}

QList<ColumnKind> standingOrderListColumns()
{
    // One kind for each selected column, in the same order.
    return {ColumnKind::Date, ColumnKind::Date,   ColumnKind::Text, ColumnKind::Text, ColumnKind::Amount,
            ColumnKind::Text, ColumnKind::Text, ColumnKind::Text, ColumnKind::Text};
}

bool isOwnCell(OrderColumn column)
{
    return !fieldOf(column).isEmpty();
}

std::optional<QString> cellRefusal(const Database& db, OrderColumn column, const QString& text, const QDateTime& now)
{
    switch (column) {
    case OrderColumn::Erste:
    case OrderColumn::Letzte:
        if (!parseDate(text))
            return texts::wrongDate();
        return std::nullopt;
    case OrderColumn::Betrag:
        if (!parseAmount(text, AmountStyle::Signed))
            return texts::wrongAmount();
        return std::nullopt;
    case OrderColumn::Bemerkung:
        // An empty remark passes, as does one of exactly 100 characters; 101 are refused.
        if (visibleLength(text) > remarkLength)
            return QStringLiteral("Die Bemerkung darf höchstens 100 Zeichen lang sein.");
        return std::nullopt;
    case OrderColumn::Zahlweise:
        if (!intervalMonths(text))
            return QStringLiteral("Die Zahlweise ist m (monatlich), v (vierteljährlich), h (halbjährlich) oder j (jährlich).");
        return std::nullopt;
    case OrderColumn::Konto:
        // Only the existence of the name matters here; appendStandingOrder looks it up again for
        // the ID.
        if (!idForName(db, MasterTable::Konto, text, now))
            return QStringLiteral("Es gibt kein Konto dieses Namens.");
        return std::nullopt;
    case OrderColumn::Rubrik:
        if (!idForName(db, MasterTable::Rubrik, text, now))
            return QStringLiteral("Es gibt keine Rubrik dieses Namens.");
        return std::nullopt;
    case OrderColumn::ID2:
    case OrderColumn::ID1:
        break;
    }
    // Reached for the two ID columns, whatever the text.
    return QStringLiteral("Die Nummern einer Dauerbuchung werden vom Programm vergeben.");
}

std::optional<QString> storeStandingOrderCell(const Database& db, qint64 id, OrderColumn column, const QString& text,
                                              const QDateTime& now)
{
    // This must come before cellRefusal, which accepts an existing account name: the UPDATE below
    // would then be built with an empty field name.
    if (!isOwnCell(column))
        return QStringLiteral("Konto, Rubrik und Nummern einer Dauerbuchung können hier nicht geändert werden.");
    // A new last date deletes or writes bookings, of the partner too: that is done by the button, never
    // by a bare change of the field, which would leave the bookings and the order's interval behind.
    if (column == OrderColumn::Letzte)
        return QStringLiteral("Das letzte Datum ändern Sie bitte mit \"Letztes Datum änd.\": dort werden die Buchungen mit geändert.");
    // Checked before the transaction opens, so a refusal leaves nothing to undo and storedValue
    // gets only text that parses.
    if (auto refusal = cellRefusal(db, column, text, now))
        return refusal;
    Transaction transaction(db, QStringLiteral("Änderung Dauerbuchung Nr. %1").arg(id));
    db.run(QStringLiteral("UPDATE Dauerbuchung SET ") + fieldOf(column) + QStringLiteral(" = ? WHERE ID = ?"),
           {storedValue(column, text), id});
    transaction.commit();
    return std::nullopt;
}

bool isCompleteNewRow(const Database& db, const NewOrderRow& row, const QDateTime& now)
{
    for (OrderColumn column : {OrderColumn::Erste, OrderColumn::Letzte, OrderColumn::Konto, OrderColumn::Rubrik,
                               OrderColumn::Betrag, OrderColumn::Zahlweise}) {
        // Emptiness is tested first, so an empty name cell fails without a lookup in the database.
        if (cellText(row, column).isEmpty() || cellRefusal(db, column, cellText(row, column), now))
            return false;
    }
    // The remark may be empty, but a filled one must still keep to its length.
    return !cellRefusal(db, OrderColumn::Bemerkung, cellText(row, OrderColumn::Bemerkung), now);
}

qint64 appendStandingOrder(const Database& db, const NewOrderRow& row, const QDateTime& now)
{
    // This check is what allows the unchecked dereferences in the INSERT below. They use the same
    // now, so the names are looked up under the same conditions.
    if (!isCompleteNewRow(db, row, now))
        throw ownError(OwnError::TypeMismatch);
    QString remark = cellText(row, OrderColumn::Bemerkung);
    if (remark.isEmpty())
        remark = QStringLiteral("-");
    Transaction transaction(db, QStringLiteral("Neue Dauerbuchung %1 %2").arg(cellText(row, OrderColumn::Betrag), cellText(row, OrderColumn::Konto)));
    // The values follow the column list of the INSERT, account and category first, not the order
    // of OrderColumn.
    const qint64 id = db.insert(
        QStringLiteral("INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, "
                       "GegenbuchungID) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
        {*idForName(db, MasterTable::Konto, cellText(row, OrderColumn::Konto), now),
         *idForName(db, MasterTable::Rubrik, cellText(row, OrderColumn::Rubrik), now),
         storedValue(OrderColumn::Betrag, cellText(row, OrderColumn::Betrag)),
         storedValue(OrderColumn::Erste, cellText(row, OrderColumn::Erste)),
         storedValue(OrderColumn::Letzte, cellText(row, OrderColumn::Letzte)), cellText(row, OrderColumn::Zahlweise),
         remark});
    transaction.commit();
    return id;
}

void deleteStandingOrder(const Database& db, qint64 id)
{
    Transaction transaction(db, QStringLiteral("Löschen Dauerbuchung Nr. %1").arg(id));
    // Without this the partner would keep the ID of an order that is gone. For an order without
    // partner it matches no row.
    db.run(QStringLiteral("UPDATE Dauerbuchung SET GegenbuchungID = 0 WHERE GegenbuchungID = ?"), {id});
    db.run(QStringLiteral("DELETE FROM Dauerbuchung WHERE ID = ?"), {id});
    transaction.commit();
}

} // namespace zelvin
