#pragma once

#include "core/formattedquerymodel.h"
#include "core/recordsource.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace zelvin {

class Database;

// The columns of the list of standing orders, in this order.
enum class OrderColumn { Erste, Letzte, Konto, Rubrik, Betrag, Bemerkung, Zahlweise, ID2, ID1 };
inline constexpr int orderColumnCount = 9;

// Every standing order (finished ones and those of deleted accounts too) with its account and
// category names, sorted by account name: columns "Erste Buchung", "Letzte Buchung", "Konto",
// "Rubrik", "Betrag", "Bemerkung", "Zahlweise", "ID2" (its ID), "ID1" (its partner's ID or 0).
RecordSource standingOrderListSource();
QList<ColumnKind> standingOrderListColumns();

// Direct edits in the list touch the table Dauerbuchung only, never a booking.

// The standing order's own cells (dates, amount, remark, interval) can be edited; the account,
// category and ID cells cannot (an order moved to another account would leave its bookings behind).
// The last date of a stored order is refused when stored: it changes only through "Letztes Datum änd.",
// which deletes or writes the bookings with it.
bool isOwnCell(OrderColumn column);

// Why a typed cell text cannot be taken: a date, a signed amount (cut to whole cents), a remark of
// at most 100 characters, one of m/v/h/j; in a new row the name of an account or category. Nothing
// when it can be taken.
std::optional<QString> cellRefusal(const Database& db, OrderColumn column, const QString& text, const QDateTime& now);

// Stores one own cell of a standing order; a refusal (see above, a cell that is not its own, or the last
// date) stores nothing.
std::optional<QString> storeStandingOrderCell(const Database& db, qint64 id, OrderColumn column, const QString& text,
                                              const QDateTime& now);

// A row typed into the list's new line, one text per column (the ID cells stay empty).
using NewOrderRow = std::array<QString, orderColumnCount>;

// True when every cell a standing order needs (all but the remark) holds an acceptable text.
bool isCompleteNewRow(const Database& db, const NewOrderRow& row, const QDateTime& now);

// Stores the new row as a standing order without partner (GegenbuchungID 0) and without bookings;
// an empty remark becomes "-". The row must be complete (throws zelvin::Error otherwise).
qint64 appendStandingOrder(const Database& db, const NewOrderRow& row, const QDateTime& now);

// Removes the standing order's row and sets its partner's GegenbuchungID to 0, in one transaction;
// the bookings of both stay.
void deleteStandingOrder(const Database& db, qint64 id);

} // namespace zelvin
