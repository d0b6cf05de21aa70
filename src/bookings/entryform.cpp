/*
 * Reads the controls of an entry dialog into a Posting: amount, remark, account, category and, on
 * request, the counter-account. The date and the standing order keep their defaults for the caller
 * to set.
 */
#include "entryform.h"

#include "core/money.h"
#include "core/names.h"
#include "core/widgets/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace zelvin {

Posting enteredBooking(Context& context, const EntryControls& controls)
{
    Posting booking;
    // The sign comes from optAusgabe alone, the field's text being read as unsigned.
    booking.amount = parseAmount(controls.txtBetrag->text(), AmountStyle::Unsigned,
                                 controls.optAusgabe->isChecked() ? Sign::Negate : Sign::Keep)
                         .value();
    if (controls.txtBemerkung->text().isEmpty())
        controls.txtBemerkung->setText(QStringLiteral("-"));
    booking.remark = controls.txtBemerkung->text();
    booking.account = chosenId(context, controls.cboKonto, MasterTable::Konto, controls.txtKontoID);
    booking.category = chosenId(context, controls.cboRubrik, MasterTable::Rubrik, controls.txtRubrikID);
    booking.withCounterBooking = controls.chkGegenbuchung->isChecked();
    // Unticked, counterAccount stays 0, even if the list shows a name.
    if (booking.withCounterBooking)
        booking.counterAccount = chosenId(context, controls.cboGegenkonto, MasterTable::Konto, controls.txtGegenkontoID);
    return booking;
}

} // namespace zelvin
