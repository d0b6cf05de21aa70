#pragma once

#include "bookings/posting.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace zelvin {

struct Context;

// The controls of an entry that the booking dialog and the standing-order dialog both have, under the
// same names.
struct EntryControls {
    QRadioButton* optAusgabe;
    QComboBox* cboKonto;
    QLineEdit* txtKontoID;
    QComboBox* cboRubrik;
    QLineEdit* txtRubrikID;
    QCheckBox* chkGegenbuchung;
    QComboBox* cboGegenkonto;
    QLineEdit* txtGegenkontoID;
    QLineEdit* txtBetrag;
    QLineEdit* txtBemerkung;
};

// The booking an entry describes, read once Eingabefehler has passed it; its date is left to the
// dialog (a standing order has a first and a last one). The amount is cut to whole cents and negative
// for an expense; an empty remark becomes "-", in the field too. The IDs are those of the names shown
// now, whatever an earlier choice left in the hidden ID fields, and are written into them. Throws
// when a name has no entry any more.
Posting enteredBooking(Context& context, const EntryControls& controls);

} // namespace zelvin
