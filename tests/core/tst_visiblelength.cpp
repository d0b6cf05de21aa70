/*
 * Checks that text is counted and cut in characters as a reader sees them, so that an emoji of
 * several UTF-16 units or a letter with a combining mark takes one place. The first tests call
 * visibleLength and leftVisible directly. The others put limitLength on a QLineEdit and drive it
 * with type and paste, as a user would, or with setText, as the program does. What the user enters
 * is held to the limit, while text set by the program may exceed it.
 */
#include "core/visiblelength.h"
#include "core/widgets/fields.h"
#include "testmain.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTest>

using namespace zelvin;

namespace {

const QString thumbsUp = QStringLiteral("👍🏽");           // with a skin tone: 4 UTF-16 units
const QString family = QStringLiteral("👨‍👩‍👧");              // joined by zero-width joiners: 8 units
const QString uWithDiaeresis = QStringLiteral("u\u0308"); // u and a combining diaeresis

// Types a text the way a keyboard or an input method delivers it: one key event per character.
void type(QLineEdit* field, const QStringList& characters)
{
    // Each entry goes out whole in a single event, so the family of 8 units reaches the field in
    // one piece and not as eight separate inputs.
    for (const QString& character : characters)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, character, Qt::NoModifier);
}

void paste(QLineEdit* field, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// Looks for half of a surrogate pair, which is what a cut through the middle of an emoji leaves
// behind. Both conditions check for the text's edge first, so a neighbour is read only where there
// is one.
bool hasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate()))
            return true;
        if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()))
            return true;
    }
    return false;
}

} // namespace

class tst_visiblelength : public QObject {
    Q_OBJECT
private slots:
    void counts_data();
    void counts();
    void cutsBetweenCharacters();
    void fiftyEmojiCanBeTyped();
    void typingBeyondTheLimitIsRefused();
    void pastedTextIsCutToFit_data();
    void pastedTextIsCutToFit();
    void theProgramsTextStaysWhole_data();
    void theProgramsTextStaysWhole();
};

void tst_visiblelength::counts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ascii") << QStringLiteral("Miete 1997") << 10;
    QTest::newRow("umlauts") << QStringLiteral("Ärger") << 5;
    QTest::newRow("emoji") << QStringLiteral("😀😀") << 2;
    QTest::newRow("skin tone") << thumbsUp << 1;
    QTest::newRow("family") << family << 1;
    QTest::newRow("combining mark") << uWithDiaeresis << 1;
    QTest::newRow("flag") << QStringLiteral("🇩🇪") << 1;
    // The mark has no width, yet it does not join its neighbour: it counts as 1, and with the two
    // letters that makes 3.
    QTest::newRow("right-to-left mark") << QStringLiteral("\u200Fab") << 3;
}

void tst_visiblelength::counts()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QCOMPARE(visibleLength(text), length);
}

void tst_visiblelength::cutsBetweenCharacters()
{
    // The text has 1 + 4 + 1 = 6 units. Two visible characters are the first 5 of them, while a
    // cut after 2 units would split the emoji.
    QCOMPARE(leftVisible(QStringLiteral("a") + thumbsUp + QStringLiteral("b"), 2), QStringLiteral("a") + thumbsUp);
    QCOMPARE(leftVisible(uWithDiaeresis + uWithDiaeresis, 1), uWithDiaeresis);
    QCOMPARE(leftVisible(QStringLiteral("abc"), 5), QStringLiteral("abc"));
    QCOMPARE(leftVisible(QStringLiteral("abc"), 0), QString());
}

void tst_visiblelength::fiftyEmojiCanBeTyped()
{
    // QLineEdit::setMaxLength(50) would stop after 25 of them.
    QLineEdit field;
    limitLength(&field, 50);
    type(&field, QStringList(50, thumbsUp));
    QCOMPARE(field.text(), thumbsUp.repeated(50));
}

void tst_visiblelength::typingBeyondTheLimitIsRefused()
{
    QLineEdit field;
    limitLength(&field, 3);
    // The first three entries fill the limit of 3 although they hold 1 + 8 + 2 = 11 units, so x
    // and the last emoji find no room.
    type(&field, {QStringLiteral("a"), family, uWithDiaeresis, QStringLiteral("x"), QStringLiteral("😀")});
    QCOMPARE(field.text(), QStringLiteral("a") + family + uWithDiaeresis);
    // Room made by deleting is there to be typed into again (Backspace takes the accent, then its letter).
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Backspace);
    type(&field, {QStringLiteral("😀")});
    QCOMPARE(field.text(), QStringLiteral("a") + family + QStringLiteral("😀"));
}

void tst_visiblelength::pastedTextIsCutToFit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::newRow("into empty") << QString() << QStringLiteral("abcdef") << QStringLiteral("abcde");
    // The test's limit is 5, so abcd leaves one place: the emoji takes it and the x is dropped.
    QTest::newRow("emoji at the limit") << QStringLiteral("abcd") << QStringLiteral("😀x") << QStringLiteral("abcd😀");
    QTest::newRow("family at the limit") << QStringLiteral("abcd") << family + family << QStringLiteral("abcd") + family;
    QTest::newRow("full") << QStringLiteral("abcde") << QStringLiteral("😀") << QStringLiteral("abcde");
    QTest::newRow("fits") << QStringLiteral("ab") << QStringLiteral("😀😀") << QStringLiteral("ab😀😀");
}

void tst_visiblelength::pastedTextIsCutToFit()
{
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QLineEdit field;
    limitLength(&field, 5);
    field.setText(before);
    field.end(false);
    paste(&field, pasted);
    QCOMPARE(field.text(), after);
    QVERIFY(!hasLoneSurrogate(field.text()));
}

void tst_visiblelength::theProgramsTextStaysWhole_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("shown");
    const QString remark = QStringLiteral("Dauerauftrag Miete Wohnung Lindenstraße 1, 2. OG links, Abrechnung über Hausverwaltung");
    QTest::newRow("86 characters into an empty field") << QString() << remark;
    QTest::newRow("86 characters after a dash") << QStringLiteral("-") << remark;
    QTest::newRow("86 characters after a short remark") << QStringLiteral("Miete") << remark;
    // Both texts have 86 characters and agree up to "Hausverwa", so old and new differ only in the
    // last five.
    QTest::newRow("86 characters after another long one") << remark.left(80) + QStringLiteral("anders") << remark;
    QTest::newRow("emoji beyond the limit") << QStringLiteral("ab") << QStringLiteral("😀").repeated(60);
}

void tst_visiblelength::theProgramsTextStaysWhole()
{
    // A field shows what the program puts there, whatever it held before; the limit is on typing.
    QFETCH(QString, before);
    QFETCH(QString, shown);
    QLineEdit field;
    limitLength(&field, 50);
    field.setText(before);
    field.setText(shown);
    QCOMPARE(field.text(), shown);

    // Typing and pasting into it wait until it fits; shortening it is always possible.
    field.end(false);
    type(&field, {QStringLiteral("x")});
    paste(&field, QStringLiteral("yz"));
    QCOMPARE(field.text(), shown);
    QTest::keyClick(&field, Qt::Key_Backspace);
    // Backspace takes a whole emoji, which ends in a low surrogate and has two units; a plain
    // letter has one.
    QCOMPARE(field.text(), shown.chopped(shown.back().isLowSurrogate() ? 2 : 1));
    field.home(false);
    QTest::keyClick(&field, Qt::Key_Delete);
    // One character is gone at each end: 86 become 84, and the 60 emoji become 58, both still over
    // the limit of 50.
    QCOMPARE(visibleLength(field.text()), visibleLength(shown) - 2);
    // With everything selected, the x replaces the text. The result has 1 character and fits, so
    // this input is accepted although the field was overfull before.
    field.selectAll();
    type(&field, {QStringLiteral("x")});
    QCOMPARE(field.text(), QStringLiteral("x"));
}

ZELVIN_WIDGET_TEST_MAIN(tst_visiblelength)
#include "tst_visiblelength.moc"
