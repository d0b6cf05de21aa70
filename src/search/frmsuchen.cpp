/*
 * Builds the search form in code, reads its controls into a SearchEntry and, once that passes the
 * check, opens the result dialog on the criteria made from it. The constructor creates the
 * controls, wires the two buttons and fills in the default period, so the form is complete before
 * it is shown. A refused entry leaves the form open with the focus on the field at fault. After an
 * accepted one, cmdSuchen_Click() stays on the stack until the result dialog is left, then keeps
 * that dialog's wish for a new search for the caller.
 */
#include "frmsuchen.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/currency.h"
#include "core/dates.h"
#include "core/errorreport.h"
#include "common/messages.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/fields.h"
#include "core/widgets/helptopics.h"
#include "search/frmsuchergebnis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zelvin {

// CustomizeWindowHint switches off the default title bar buttons, so only those named here appear:
// the title and the close button, without maximize or minimize.
frmSuchen::frmSuchen(Context& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint),
      m_context(context)
{
    setObjectName(QStringLiteral("frmSuchen"));
    setWindowTitle(QStringLiteral("Suchen von Buchungen"));
    setHelpTopic(this, HelpTopic::Search);

    chkOK = named(new QCheckBox(QStringLiteral("Alle Buchungen, die noch nicht gecheckt sind"), this), QStringLiteral("chkOK"));
    placeTwips(chkOK, 525, 375, 4815, 285);

    // The label column and, beside each label, its list or field.
    const auto label = [this](const QString& name, const QString& text, int top) {
        auto* l = named(new QLabel(text, this), name);
        placeTwips(l, 540, top, 2175, 255);
        return l;
    };
    // The limit of 10 characters and the width of 1995 suit the dates and amounts; txtText
    // replaces both further down.
    const auto field = [this](const QString& name, const QLabel* caption, int top) {
        auto* f = named(new QLineEdit(this), name);
        f->setMaxLength(10);
        f->setAccessibleName(caption->text());
        selectAllOnFocus(f);
        placeTwips(f, 2790, top, 1995, 285);
        return f;
    };
    const auto list = [this](const QString& name, const QLabel* caption, int top) {
        auto* l = named(new QComboBox(this), name);
        l->setAccessibleName(caption->text());
        placeTwips(l, 2775, top, 2565, 315);
        return l;
    };
    // label() runs first as an argument, so its text is there to become the control's accessible
    // name. The number inside label() is the label's top, the last one the control's: 990 and 900
    // here, as each label starts 75 to 90 twips lower than its control.
    cboKonto = list(QStringLiteral("cboKonto"), label(QStringLiteral("Label1"), QStringLiteral("Buchungen auf dem Konto"), 990), 900);
    cboRubrik = list(QStringLiteral("cboRubrik"), label(QStringLiteral("Label2"), QStringLiteral("Buchungen unter der Rubrik"), 1350), 1275);
    txtVonDatum = field(QStringLiteral("txtVonDatum"), label(QStringLiteral("Label3"), QStringLiteral("Buchungen ab (Datum)"), 1800), 1710);
    txtBisDatum = field(QStringLiteral("txtBisDatum"), label(QStringLiteral("Label4"), QStringLiteral("Buchungen bis (Datum)"), 2160), 2070);
    txtVonBetrag = field(QStringLiteral("txtVonBetrag"), label(QStringLiteral("Label5"), QStringLiteral("Buchungen von ") + ledgerCurrency(m_context.db).label, 2610), 2520);
    txtBisBetrag = field(QStringLiteral("txtBisBetrag"), label(QStringLiteral("Label6"), QStringLiteral("Buchungen bis ") + ledgerCurrency(m_context.db).label, 2970), 2880);

    // Words of the remark, anywhere in it; as long as a remark may be.
    txtText = field(QStringLiteral("txtText"), label(QStringLiteral("Label7"), QStringLiteral("Bemerkung enthält"), 3330), 3240);
    // Overrides what field() has just set. The new width ends the field level with the lists: 2790
    // + 2550 and 2775 + 2565 both give 5340.
    txtText->setMaxLength(100);
    placeTwips(txtText, 2790, 3240, 2550, 285);

    cmdSuchen = named(new QPushButton(QStringLiteral("&Suchen"), this), QStringLiteral("cmdSuchen"));
    cmdEnde = named(new QPushButton(QStringLiteral("&Ende"), this), QStringLiteral("cmdEnde"));
    placeTwips(cmdSuchen, 540, 3870, 1545, 375);
    placeTwips(cmdEnde, 3870, 3870, 1545, 375);
    cmdSuchen->setDefault(true); // Enter in any field searches

    setTabChain({chkOK, cboKonto, cboRubrik, txtVonDatum, txtBisDatum, txtVonBetrag, txtBisBetrag, txtText, cmdSuchen, cmdEnde});

    connect(cmdSuchen, &QPushButton::clicked, this, &frmSuchen::cmdSuchen_Click);
    // Leaving this way ends with Rejected and m_newSearchWanted still false.
    connect(cmdEnde, &QPushButton::clicked, this, &QDialog::reject);

    // Load: the lists without a choice (every account, every category), this month up to today.
    setFixedSize(twips(this, 5700), twips(this, 4365));
    runShowingFailure(m_context, [this] { fillAccountAndCategoryLists(this, m_context); });
    // The clock is read once for both dates. Two readings around midnight on 31 March could give a
    // period from 1 March to 1 April.
    const QDate today = m_context.clock.today();
    txtVonDatum->setText(formatDate(firstOfMonth(today)));
    txtBisDatum->setText(formatDate(today));
    centreOnScreen(this);
}

// The values are matched to the members of SearchEntry by position alone, and seven of them in a
// row are texts, so the order here must follow the struct.
SearchEntry frmSuchen::entry() const
{
    return {chkOK->isChecked(), cboKonto->currentText(), cboRubrik->currentText(), txtVonDatum->text(),
            txtBisDatum->text(), txtVonBetrag->text(), txtBisBetrag->text(), txtText->text()};
}

// cmdSuchen_Click() uses the returned pointer without a null test, so a new SearchField value
// needs its own case here.
QWidget* frmSuchen::fieldFor(SearchField field) const
{
    switch (field) {
    case SearchField::FromAmount:
        return txtVonBetrag;
    case SearchField::ToAmount:
        return txtBisBetrag;
    case SearchField::FromDate:
        return txtVonDatum;
    case SearchField::ToDate:
        return txtBisDatum;
    }
    return nullptr;
}

void frmSuchen::cmdSuchen_Click()
{
    // Read once, so that the text checked is also the text the criteria are made from.
    const SearchEntry searched = entry();
    if (const auto refusal = checkSearchEntry(searched)) {
        m_context.messages.notice(refusal->message);
        fieldFor(refusal->focus)->setFocus();
        return;
    }
    // The result dialog takes the criteria and closes this dialog while it loads; afterwards the user
    // is back where this dialog was opened.
    frmSuchergebnis result(m_context, searchCriteria(searched), this, parentWidget());
    // The constructor above has already loaded the result. If the program is ending by now, the
    // dialog is not shown and no new search is asked for.
    if (m_context.ending)
        return;
    runModal(result);
    // Copied because result is destroyed when this slot returns, while the caller asks this dialog
    // afterwards.
    m_newSearchWanted = result.newSearchWanted();
}

} // namespace zelvin
