/*
 * Checks which characters date and amount entry accept, first by calling the two key filters
 * directly and then through line edits prepared by makeDateField or makeAmountField. Simulated key
 * presses, pastes and focus changes go into such a field, and the resulting text, selection or
 * clipboard is compared. The fields are local to a test function and so start fresh for every data
 * row. The clipboard outlives them, so the tests that paste fill it first. Where focus matters, a
 * window is shown and must be active before focus moves.
 */
#include "core/keyfilters.h"
#include "core/widgets/fields.h"
#include "testmain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace zelvin;

// QtTest pairs a slot with the one of the same name plus _data and runs it once per row, so both
// must be renamed together.
class tst_keyfilters : public QObject {
    Q_OBJECT
private slots:
    void filters_data();
    void filters();
    void typingIntoFields_data();
    void typingIntoFields();
    void backspaceAndEnterStillWork();
    void pastedTextPassesTheFilter_data();
    void pastedTextPassesTheFilter();
    void shortcutsCopyCutSelectAndUndo();
    void leavingDateField_data();
    void leavingDateField();
    void focusSelectsWholeText();
};

void tst_keyfilters::filters_data()
{
    // Holds the character code rather than a Qt::Key value, because the filters take a char16_t.
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("date");   // kept by the date-key filter
    QTest::addColumn<bool>("amount"); // kept by the amount-key filter
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        QTest::addRow("digit %c", char(digit)) << int(digit) << true << true;
    QTest::newRow("backspace") << 8 << true << true;
    QTest::newRow("full stop") << int(u'.') << true << false;
    QTest::newRow("comma") << int(u',') << false << true;
    QTest::newRow("minus") << int(u'-') << false << false;
    QTest::newRow("plus") << int(u'+') << false << false;
    QTest::newRow("blank") << int(u' ') << false << false;
    QTest::newRow("letter") << int(u'a') << false << false;
    QTest::newRow("slash") << int(u'/') << false << false;
    QTest::newRow("umlaut") << int(u'ä') << false << false;
    // Ctrl with a letter gives that letter's place in the alphabet as a control character, 22 for
    // V. Both filters drop it, so pasting cannot rely on this character getting through.
    QTest::newRow("Ctrl+V") << 22 << false << false;
}

void tst_keyfilters::filters()
{
    QFETCH(int, key);
    QFETCH(bool, date);
    QFETCH(bool, amount);
    // A kept character comes back unchanged and a dropped one as 0: for the comma (44) the date
    // filter gives 0 and the amount filter 44.
    QCOMPARE(dateKeyFilter(char16_t(key)), date ? char16_t(key) : char16_t(0));
    QCOMPARE(amountKeyFilter(char16_t(key)), amount ? char16_t(key) : char16_t(0));
}

void tst_keyfilters::typingIntoFields_data()
{
    QTest::addColumn<bool>("dateField");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("date: comma swallowed") << true << "15,03" << "1503";
    // Unwanted characters are dropped one at a time while typing goes on: the minus and the x
    // vanish, the digits and full stops around them stay.
    QTest::newRow("date: minus and letters swallowed") << true << "-1x.3.97" << "1.3.97";
    QTest::newRow("amount: full stop swallowed") << false << "12.5,90" << "125,90";
    QTest::newRow("amount: sign and letters swallowed") << false << "-12e3" << "123";
}

void tst_keyfilters::typingIntoFields()
{
    QFETCH(bool, dateField);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QLineEdit field;
    dateField ? makeDateField(&field) : makeAmountField(&field);
    QTest::keyClicks(&field, keys);
    QCOMPARE(field.text(), text);
}

void tst_keyfilters::backspaceAndEnterStillWork()
{
    QLineEdit field;
    makeAmountField(&field);
    // Has to listen before Return is pressed, since a spy records only signals emitted after its
    // creation.
    QSignalSpy returns(&field, &QLineEdit::returnPressed);
    QTest::keyClicks(&field, QStringLiteral("125"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(field.text(), QStringLiteral("12"));
    // Home puts the cursor before the 1, so Delete turns 12 into 2; at the end of the text it
    // would remove nothing.
    QTest::keyClick(&field, Qt::Key_Home);
    QTest::keyClick(&field, Qt::Key_Delete);
    QCOMPARE(field.text(), QStringLiteral("2"));
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(returns.count(), 1);
}

void tst_keyfilters::pastedTextPassesTheFilter_data()
{
    QTest::addColumn<bool>("dateField");
    QTest::addColumn<bool>("shiftInsert");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("text");
    QTest::newRow("date: a date") << true << false << "01.03.1997" << "1.01.03.1997";
    // Unlike typing, a paste is taken whole or not at all: dropping just the dashes would leave
    // 1.19970301, but the field keeps its 1. alone.
    QTest::newRow("date: with a dash, refused") << true << false << "1997-03-01" << "1.";
    QTest::newRow("date: Shift+Insert, refused") << true << true << "1. März" << "1.";
    QTest::newRow("amount: digits and comma") << false << false << "1250,50" << "1,1250,50";
    QTest::newRow("amount: sign refused") << false << false << "-12" << "1,";
    QTest::newRow("amount: thousands point refused") << false << true << "1.250" << "1,";
    QTest::newRow("amount: control character refused") << false << false << "12\t5" << "1,";
}

void tst_keyfilters::pastedTextPassesTheFilter()
{
    QFETCH(bool, dateField);
    QFETCH(bool, shiftInsert);
    QFETCH(QString, clipboard);
    QFETCH(QString, text);
    QLineEdit field;
    dateField ? makeDateField(&field) : makeAmountField(&field);
    // The text typed beforehand shows that a refused paste leaves the field as it was, and that an
    // accepted one goes in at the cursor: 1, and 1250,50 give 1,1250,50.
    QTest::keyClicks(&field, dateField ? QStringLiteral("1.") : QStringLiteral("1,"));
    QGuiApplication::clipboard()->setText(clipboard);
    if (shiftInsert)
        QTest::keyClick(&field, Qt::Key_Insert, Qt::ShiftModifier);
    else
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field.text(), text);
}

void tst_keyfilters::shortcutsCopyCutSelectAndUndo()
{
    QLineEdit field;
    makeDateField(&field);
    QTest::keyClicks(&field, QStringLiteral("01.03.1997"));
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(field.selectedText(), QStringLiteral("01.03.1997"));
    QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("01.03.1997"));
    QTest::keyClick(&field, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(field.text(), QString());
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field.text(), QStringLiteral("01.03.1997"));
    // End clears any selection and moves the cursor behind the text, so the paste appends a second
    // date instead of replacing the first.
    QTest::keyClick(&field, Qt::Key_End);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field.text(), QStringLiteral("01.03.199701.03.1997"));
}

void tst_keyfilters::leavingDateField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::newRow("short form rewritten") << "1.3.97" << "01.03.1997";
    QTest::newRow("full form kept") << "01.03.1997" << "01.03.1997";
    // Has the form of a date, but February has no 31st day, so nothing is rewritten or cleared.
    QTest::newRow("impossible date kept as typed") << "31.02.1997" << "31.02.1997";
    QTest::newRow("no date kept as typed") << "1503" << "1503";
    QTest::newRow("empty stays empty") << "" << "";
}

void tst_keyfilters::leavingDateField()
{
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* date = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(date);
    layout->addWidget(other);
    makeDateField(date);
    window.show();
    // Widgets get focus events only in an active window; without the wait, leaving the field might
    // go unnoticed.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    date->setFocus();
    // Sets the text without key presses, so the row tests only what happens when the field loses
    // focus.
    date->setText(typed);
    other->setFocus();
    QCOMPARE(date->text(), after);
}

void tst_keyfilters::focusSelectsWholeText()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(QStringLiteral("abc"), &window);
    auto* amount = new QLineEdit(QStringLiteral("12,50"), &window);
    layout->addWidget(first);
    layout->addWidget(amount);
    makeAmountField(amount);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus must start elsewhere, so that the click is what brings it to the amount field.
    first->setFocus();
    QTest::mouseClick(amount, Qt::LeftButton, {}, QPoint(5, amount->height() / 2));
    // A plain click would just place the cursor and leave nothing selected. The comparison is
    // retried while events run, so a selection made shortly after the click counts too.
    QTRY_COMPARE(amount->selectedText(), QStringLiteral("12,50"));
}

ZELVIN_WIDGET_TEST_MAIN(tst_keyfilters)
#include "tst_keyfilters.moc"
