/*
 * Checks the two key helpers for dialogs by sending real key presses to a small dialog that routes
 * its key events through one of them. The tables name the control that has the focus and the key;
 * press() shows the dialog, sends the key and returns how often each button was clicked. The tests
 * then compare these counts and make sure that the dialog is still open.
 */
#include "core/widgets/dialogs.h"
#include "testmain.h"

#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace zelvin;

namespace {

// A small dialog of the shape the ledger's dialogs have: a field, a check box and two buttons.
// With a default button it stands for the booking dialogs (Enter books, Escape must not close);
// without one, for the dialogs where Enter presses only a focused button.
class KeyDialog : public QDialog {
public:
    // Chooses which of the two helpers sees the dialog's keys first, and with it whether there is
    // a default button.
    enum class Keys { KeepOpenOnEscape, PressFocusedButton };

    explicit KeyDialog(Keys keys) : m_keys(keys)
    {
        // The object names are the handles by which press() finds the controls, so they must match
        // the "focus" column of the tables.
        field = named(new QLineEdit(this), QStringLiteral("field"));
        box = named(new QCheckBox(QStringLiteral("Kästchen"), this), QStringLiteral("box"));
        first = named(new QPushButton(QStringLiteral("Erster"), this), QStringLiteral("first"));
        second = named(new QPushButton(QStringLiteral("Zweiter"), this), QStringLiteral("second"));
        auto* layout = new QVBoxLayout(this);
        for (QWidget* control : std::initializer_list<QWidget*>{field, box, first, second})
            layout->addWidget(control);
        if (keys == Keys::KeepOpenOnEscape) {
            first->setDefault(true);
        } else {
            // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the
            // field would then press one of them. Both must be switched off for the rows that
            // expect no press.
            first->setAutoDefault(false);
            second->setAutoDefault(false);
        }
    }

    QLineEdit* field;
    QCheckBox* box;
    QPushButton* first;
    QPushButton* second;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // A key the helper has handled stops here. Anything else goes on to QDialog, which closes
        // on Escape and presses the default button on Enter.
        const bool handled = m_keys == Keys::KeepOpenOnEscape ? keepOpenOnEscape(event) : pressFocusedButtonOnEnter(event);
        if (!handled)
            QDialog::keyPressEvent(event);
    }

private:
    Keys m_keys;
};

// Clicks counted for each button; -1 in both means that the window never became active. No table
// row expects that value, so such a run fails instead of passing with 0.
struct Pressed {
    int first = 0;
    int second = 0;
};

} // namespace

Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class tst_dialogs : public QObject {
    Q_OBJECT
private slots:
    void escapeKeepsTheDialogOpen_data();
    void escapeKeepsTheDialogOpen();
    void enterPressesOnlyTheFocusedButton_data();
    void enterPressesOnlyTheFocusedButton();

private:
    // Puts the focus on the named control, presses the key there and counts the button presses.
    static Pressed press(KeyDialog& dialog, const QString& focus, Qt::Key key, Qt::KeyboardModifiers modifiers);
};

Pressed tst_dialogs::press(KeyDialog& dialog, const QString& focus, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    dialog.show();
    // Keyboard focus takes effect only in an active window, so the key must wait for it.
    if (!QTest::qWaitForWindowActive(&dialog))
        return {-1, -1};
    // The name must be one of the four given in the constructor: field, box, first or second.
    auto* control = dialog.findChild<QWidget*>(focus);
    control->setFocus(Qt::TabFocusReason);
    // The spies start after the focus is set and before the key is sent, so they count what this
    // one key does.
    QSignalSpy first(dialog.first, &QPushButton::clicked);
    QSignalSpy second(dialog.second, &QPushButton::clicked);
    QTest::keyClick(control, key, modifiers);
    return {int(first.count()), int(second.count())};
}

void tst_dialogs::escapeKeepsTheDialogOpen_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("defaultPressed");
    QTest::newRow("Escape in a field") << "field" << Qt::Key_Escape << 0;
    QTest::newRow("Escape on a check box") << "box" << Qt::Key_Escape << 0;
    QTest::newRow("Escape on the other button") << "second" << Qt::Key_Escape << 0;
    // Every other key still reaches the dialog: Enter in a field presses the default button.
    QTest::newRow("Enter in a field") << "field" << Qt::Key_Return << 1;
}

void tst_dialogs::escapeKeepsTheDialogOpen()
{
    QFETCH(QString, focus);
    QFETCH(Qt::Key, key);
    QFETCH(int, defaultPressed);
    KeyDialog dialog(KeyDialog::Keys::KeepOpenOnEscape);
    const Pressed pressed = press(dialog, focus, key, Qt::NoModifier);
    // Rejected is 0, which is also a new dialog's result, so the result below cannot tell a
    // rejected dialog from an untouched one. That it is still visible shows that it was not
    // closed. The buttons are connected to no closing action, so this holds for the Enter row as
    // well.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected)); // untouched: neither accepted nor rejected
    QCOMPARE(pressed.first, defaultPressed);
    QCOMPARE(pressed.second, 0);
}

void tst_dialogs::enterPressesOnlyTheFocusedButton_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("firstPressed");
    QTest::addColumn<int>("secondPressed");
    QTest::newRow("Enter in a field") << "field" << Qt::Key_Return << Qt::KeyboardModifiers() << 0 << 0;
    QTest::newRow("Enter on a check box") << "box" << Qt::Key_Return << Qt::KeyboardModifiers() << 0 << 0;
    QTest::newRow("Enter on the first button") << "first" << Qt::Key_Return << Qt::KeyboardModifiers() << 1 << 0;
    QTest::newRow("Enter on the second button") << "second" << Qt::Key_Return << Qt::KeyboardModifiers() << 0 << 1;
    // The keypad sends Key_Enter with its own modifier, not Key_Return, so a helper that knew one
    // key code or insisted on no modifiers would fail here.
    QTest::newRow("keypad Enter on the second button")
        << "second" << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << 0 << 1;
}

void tst_dialogs::enterPressesOnlyTheFocusedButton()
{
    QFETCH(QString, focus);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, firstPressed);
    QFETCH(int, secondPressed);
    KeyDialog dialog(KeyDialog::Keys::PressFocusedButton);
    const Pressed pressed = press(dialog, focus, key, modifiers);
    QCOMPARE(pressed.first, firstPressed);
    QCOMPARE(pressed.second, secondPressed);
    QVERIFY(!dialog.box->isChecked()); // Enter is no key of a check box
    QVERIFY(dialog.isVisible());
}

ZELVIN_WIDGET_TEST_MAIN(tst_dialogs)
#include "tst_dialogs.moc"
