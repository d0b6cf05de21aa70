#pragma once

#include "core/formattedquerymodel.h"
#include "core/recordsource.h"
#include "search/searchcriteria.h"

#include <QList>

namespace zelvin {

// The columns of the search result, in this order.
enum SearchResultColumn {
    ColBuchungsdatum, // Buchung.Datum
    ColKonto,         // Konto.Bezeichnung
    ColRubrik,        // Rubrik.Bezeichnung
    ColBetrag,        // Buchung.Betrag, signed cents
    ColGecheckt,      // the check mark as stored (isChecked())
    ColBemerkung,
    ColID1,           // GegenbuchungID: the counter-booking, 0 for none
    ColID2,           // DauerbuchungID: the standing order that wrote the booking, 0 for one by hand
    ColID3,           // Buchung.ID
};

// The bookings that match the criteria, ordered by date (and within a date in the order they were
// written). A condition is added only for a criterion that was given; every value is bound. Every
// booking but the balance bookings of freezing (balanceBookings()) is listed, a booking by hand under
// "Saldo" too; a booking whose account or category row is missing is not. "Not ticked off" goes by
// the check mark's rule (uncheckedCondition()).
RecordSource searchResultSource(const SearchCriteria& criteria);

// How the result's columns are shown.
QList<ColumnKind> searchResultColumns();

} // namespace zelvin
