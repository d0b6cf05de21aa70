#pragma once

#include "common/centring.h" // centreOnScreen, which every dialog calls when it loads
#include "core/names.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

class QAbstractButton;
class QComboBox;
class QDialog;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QWidget;

namespace zelvin {

struct Context;

// Gives a new control its name (the name tests and the accessibility tree find it by).
template <typename Control>
Control* named(Control* control, const QString& name)
{
    control->setObjectName(name);
    return control;
}

// A caption that wraps its text onto further lines where it is too long for its place.
QLabel* wrappingLabel(QWidget* parent, const QString& name, const QString& text);

// Keeps a hidden control's place in its layout, so that showing it moves nothing.
void keepPlaceWhenHidden(QWidget* control);

// Places a control in twips, as the layouts of the windows are given; width or height 0 keeps the
// control's own size in that direction.
void placeTwips(QWidget* control, int left, int top, int width = 0, int height = 0);
int twips(const QWidget* reference, int value);

// Sets the tab order of a window's controls: each one after the one before it in the list.
void setTabChain(std::initializer_list<QWidget*> chain);

// Replaces a list's entries by names and leaves it without a choice.
void fillNameList(QComboBox* list, const QStringList& names);

// Fills the dialog's cboKonto and cboRubrik with the names of the live accounts and categories.
void fillAccountAndCategoryLists(QWidget* dialog, Context& context);

// Shows or hides a counter-account list with its caption; shown, the list is filled afresh with the
// live accounts (an engine error is reported and the list keeps what it had).
void showCounterAccountList(Context& context, QComboBox* list, QLabel* caption, bool shown);

// The ID of the entry whose name a list shows (the live one first), written into the list's hidden
// ID field; the field is emptied first, so it never keeps the ID of an earlier choice. Throws "Kein
// aktueller Datensatz." when no entry bears the name.
int chosenId(Context& context, const QComboBox* list, MasterTable table, QLineEdit* idField);

// A label that shows a value (lblSaldo, lblSumme): its accessible name is the value, its
// accessible description the caption beside it.
void setValueLabel(QLabel* label, const QString& value);

// A choice in the list puts the ID of the chosen name into the hidden ID field (as chosenId does);
// a failure shows its text and the dialog stays open.
void keepChosenId(Context& context, QComboBox* list, MasterTable table, QLineEdit* idField);

// For a dialog without a cancel button: Escape neither closes it nor does anything else. True when
// the key was Escape and is handled.
bool keepOpenOnEscape(QKeyEvent* event);

// For a dialog left by its end button: Escape presses that button, so it asks what the button asks
// (a disabled button does nothing). True when the key was Escape and is handled.
bool pressEndButtonOnEscape(QKeyEvent* event, QAbstractButton* endButton);

// For a dialog without a default button (its buttons not auto-default): Enter presses the focused
// push button and does nothing elsewhere. True when the key was Enter and is handled.
bool pressFocusedButtonOnEnter(QKeyEvent* event);

// Shows a dialog modally above its parent window and waits until it is closed. The dialog blocks
// only its parent chain, so the help window stays usable.
int runModal(QDialog& dialog);

} // namespace zelvin
