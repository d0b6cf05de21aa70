// Hostile text in everything a user can type or choose: stored and shown exactly, or refused with the
// dialog's own message, never an engine error.

#include "bookings/frmbuchungen.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/names.h"
#include "core/visiblelength.h"
#include "core/widgets/datacontrol.h"
#include "driving.h"
#include "hostiletexts.h"
#include "mainwindow/frmzelvin.h"
#include "testledger.h"
#include "testmain.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextBoundaryFinder>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::choose;

namespace {

// Types a text one character (grapheme) at a time, as a keyboard or input method delivers it.
void type(QLineEdit* field, const QString& text)
{
    // A grapheme can be several UTF-16 units: the thumb with its skin tone is four, and has to
    // arrive in one event as an input method would send it. toNextBoundary returns -1 behind the
    // last boundary, which ends the loop.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = boundaries.toNextBoundary(); end > 0; end = boundaries.toNextBoundary()) {
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, text.mid(start, end - start), Qt::NoModifier);
        start = end;
    }
}

void paste(QLineEdit* field, const QString& text)
{
    // The text takes the field's own way for pasted input, which setText would go round. The
    // clipboard's former content is lost.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

bool hasControlCharacter(const QString& text)
{
    for (QChar c : text) {
        // Tab and line feed fall in this category. The zero-width joiner does not, being a format
        // character, so the family emoji still counts as text that can be typed.
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

QStringList gridColumn(const QTableView* grid, int column)
{
    // The result has one cell per row of the model, so comparing it with a list of one text also
    // checks that the grid has exactly one row.
    QStringList cells;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        cells << grid->model()->index(row, column).data().toString();
    return cells;
}

// One visible character each, but four and eight UTF-16 units, so a limit that counted units would
// cut them too early or in the middle.
const QString thumbsUp = QStringLiteral("👍🏽");
const QString family = QStringLiteral("👨‍👩‍👧");

} // namespace

class tst_hostileinput : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void remarkIsStoredExactly_data();
    void remarkIsStoredExactly();
    void namesWorkEverywhere_data();
    void namesWorkEverywhere();
    void periodFieldsTakeNoHostileText_data();
    void periodFieldsTakeNoHostileText();

private:
    std::unique_ptr<TestLedger> m_ledger;
    // Built on the ledger's context, so it has to go before the ledger does: it is declared after
    // it, and cleanup() resets it first.
    std::unique_ptr<frmZelvin> m_window;
};

void tst_hostileinput::init()
{
    m_ledger = std::make_unique<TestLedger>();
}

void tst_hostileinput::cleanup()
{
    m_window.reset();
    m_ledger.reset();
}

void tst_hostileinput::remarkIsStoredExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("stored");
    // Adds up to two rows per text, typed and pasted, both with the same expected result.
    const auto rows = [](const char* name, const QString& text, const QString& stored) {
        // Control characters cannot be typed, only pasted.
        if (!hasControlCharacter(text))
            QTest::addRow("%s, typed", name) << text << false << stored;
        QTest::addRow("%s, pasted", name) << text << true << stored;
    };
    for (const auto& hostile : test::hostileTexts())
        rows(hostile.name, hostile.text, hostile.text);
    // 50 of these make 200 UTF-16 units and must still fit, because the remark's limit of 50
    // counts visible characters.
    rows("50 emoji", thumbsUp.repeated(50), thumbsUp.repeated(50));
    rows("overlong", QString(80, u'x'), QString(50, u'x'));
    // 60 families are cut to 50 whole ones, 400 UTF-16 units; the cut may not fall inside an
    // emoji.
    rows("overlong emoji", family.repeated(60), family.repeated(50));
}

void tst_hostileinput::remarkIsStoredExactly()
{
    QFETCH(QString, text);
    QFETCH(bool, pasted);
    QFETCH(QString, stored);
    m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_ledger->addRubrik(QStringLiteral("Miete"));
    m_window = std::make_unique<frmZelvin>(m_ledger->context());
    m_window->start();
    // The dialog uses the window's data control. As a local object it is destroyed before
    // cleanup() takes the window away.
    frmBuchungen dialog(m_ledger->context(), *m_window->dtcAnzeige);
    dialog.show();
    choose(dialog.cboKonto, QStringLiteral("Girokonto"));
    choose(dialog.cboRubrik, QStringLiteral("Miete"));
    dialog.txtBetrag->setText(QStringLiteral("12,50"));
    dialog.txtBemerkung->setFocus();
    pasted ? paste(dialog.txtBemerkung, text) : type(dialog.txtBemerkung, text);
    // Checked before booking, so that a text changed by the field can be told from one changed on
    // its way into the ledger.
    QCOMPARE(dialog.txtBemerkung->text(), stored);

    // Messages from starting the window are dropped, so the count of 1 below stands for the
    // success box alone.
    m_ledger->messages().shown.clear();
    dialog.cmdBuchen->click();
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Buchung wurde durchgeführt."));
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->db().value(QStringLiteral("SELECT Bemerkung FROM Buchung")).toString(), stored);

    m_window->cmdAnzeigen->click();
    QCOMPARE(gridColumn(m_window->DBGrid1, 4), QStringList{stored});
    // Still the one box from booking: showing the remark in the overview raised no message.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
}

void tst_hostileinput::namesWorkEverywhere_data()
{
    QTest::addColumn<QString>("name");
    for (const auto& hostile : test::hostileTexts())
        QTest::newRow(hostile.name) << hostile.text;
}

void tst_hostileinput::namesWorkEverywhere()
{
    QFETCH(QString, name);
    // Beside each entry one that careless matching would take for it: other letter case, LIKE
    // wildcards matching more.
    const QString decoy = name.toUpper() + QStringLiteral("x");
    const int konto = m_ledger->addKonto(name);
    const int otherKonto = m_ledger->addKonto(decoy);
    const int rubrik = m_ledger->addRubrik(name);
    const int otherRubrik = m_ledger->addRubrik(decoy);
    // This booking on the decoys takes ID 1, so the dialog's booking below is ID 2. It is also
    // there for the overviews to leave out: counted in by mistake, it would turn -12,50 into
    // -13,50.
    m_ledger->addBuchung(otherKonto, otherRubrik, -100, QDate(1997, 5, 2));
    Database& db = m_ledger->db();
    const QDateTime now = m_ledger->clock().now();
    QVERIFY(liveNames(db, MasterTable::Konto, now).contains(name));
    QVERIFY(liveNames(db, MasterTable::Rubrik, now).contains(name));
    // The name has to lead to its own entry and not to the decoy, which begins with the same text
    // in capitals.
    QCOMPARE(idForName(db, MasterTable::Konto, name, now), konto);
    QCOMPARE(idForName(db, MasterTable::Rubrik, name, now), rubrik);

    // Booked through the dialog on the chosen names.
    m_window = std::make_unique<frmZelvin>(m_ledger->context());
    m_window->start();
    {
        // The inner block ends the dialog before the main window is used again.
        frmBuchungen dialog(m_ledger->context(), *m_window->dtcAnzeige);
        choose(dialog.cboKonto, name);
        choose(dialog.cboRubrik, name);
        dialog.txtBetrag->setText(QStringLiteral("12,50"));
        dialog.cmdBuchen->click();
        QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Buchung wurde durchgeführt."));
    }
    // Account, category and amount are joined into one text, so one comparison covers all three.
    // The typed 12,50 is stored in hundredths and as an expense, hence -1250.
    QCOMPARE(db.value(QStringLiteral("SELECT KontoID || ' ' || RubrikID || ' ' || Betrag FROM Buchung WHERE ID = 2")).toString(),
             QStringLiteral("%1 %2 -1250").arg(konto).arg(rubrik));

    // The overview of the account and of the category lists that booking alone, with its total.
    m_window->activate();
    choose(m_window->cboKonto, name);
    // Choosing an account must also have selected its kind of overview, or the click below would
    // list something else.
    QVERIFY(m_window->optKontoUmsaetze->isChecked());
    m_window->cmdAnzeigen->click();
    QCOMPARE(gridColumn(m_window->DBGrid1, 1), QStringList{name});
    QCOMPARE(m_window->lblSaldo->text(), QStringLiteral("-12,50"));
    // The category overview is checked the same way, but its name stands in column 2 and its total
    // in lblSumme, where the account has column 1 and lblSaldo.
    choose(m_window->cboRubrik, name);
    m_window->cmdAnzeigen->click();
    QCOMPARE(gridColumn(m_window->DBGrid1, 2), QStringList{name});
    QCOMPARE(m_window->lblSumme->text(), QStringLiteral("-12,50"));
    // The only box was the booking's success.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
}

void tst_hostileinput::periodFieldsTakeNoHostileText_data()
{
    QTest::addColumn<QString>("text");
    for (const auto& hostile : test::hostileTexts())
        QTest::newRow(hostile.name) << hostile.text;
    // With everything but digits and points filtered out, 01.05.1997 remains. That is a valid
    // date, so this row reaches the branch in which no message may appear.
    QTest::newRow("date after the text") << QStringLiteral("'); DROP TABLE Buchung;--01.05.1997");
}

void tst_hostileinput::periodFieldsTakeNoHostileText()
{
    QFETCH(QString, text);
    const int konto = m_ledger->addKonto(QStringLiteral("Girokonto"));
    const int rubrik = m_ledger->addRubrik(QStringLiteral("Miete"));
    m_ledger->addBuchung(konto, rubrik, -100, QDate(1997, 5, 2));
    m_window = std::make_unique<frmZelvin>(m_ledger->context());
    m_window->start();
    for (QLineEdit* field : {m_window->txtVon, m_window->txtBis}) {
        // Kept so that the field can be put back at the end of its round; otherwise the leftovers
        // in txtVon would still cause a message while txtBis is tested.
        const QString before = field->text();
        field->setFocus();
        // The field is emptied first, so that what it holds afterwards comes from the hostile text
        // alone.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        type(field, text);
        // Only what the date filter lets through reaches the field.
        for (QChar c : field->text())
            QVERIFY2(c.isDigit() || c == u'.', qPrintable(field->text()));

        m_ledger->messages().shown.clear();
        m_window->cmdAnzeigen->click();
        // What the filter leaves differs from text to text, often nothing at all, so the expected
        // outcome is chosen by what the field now holds.
        if (parseDate(field->text())) {
            QCOMPARE(m_ledger->messages().shown.size(), 0);
        } else {
            // No date: the program's own "type mismatch", as the overview always reported it.
            QCOMPARE(m_ledger->messages().shown.size(), 1);
            // The third line of the box carries the error. value(2) gives an empty text for a
            // shorter box, so the comparison fails instead of reading past the end.
            QCOMPARE(m_ledger->messages().shown.first().lines.value(2), QStringLiteral("13 - Typen unverträglich"));
        }
        field->setText(before);
    }
    // The booking made at the start must still be there: the text neither removed it nor its
    // table.
    QCOMPARE(m_ledger->countBuchungen(), 1);
}

ZELVIN_WIDGET_TEST_MAIN(tst_hostileinput)
#include "tst_hostileinput.moc"
