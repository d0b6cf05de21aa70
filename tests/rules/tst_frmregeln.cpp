/*
 * Drives the rule dialog through its widgets, with keys and clicks, and checks both what the
 * dialog lists and what the database then holds. Qt Test runs init before and cleanup after each
 * test, so no data passes from one to the next. Each starts with one account, the categories Miete
 * and Strom and one stored rule, "Hausverwaltung". Expected sizes and row numbers count from that
 * first rule.
 */
#include "core/database.h"
#include "rules/frmregeln.h"
#include "rules/rules.h"
#include "driving.h"
#include "testledger.h"
#include "testmain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::choose;

class tst_frmregeln : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typedRuleIsStoredAfterTheLast();
    void emptyTextIsRefused();
    void saldoIsNotOffered();
    void orderIsSetWithTheButtons();
    void chosenRuleIsChangedAndDeleted();

private:
    QStringList listed() const;

    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<frmRegeln> m_dialog;
    int m_miete = 0;
    int m_strom = 0;
};

void tst_frmregeln::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_miete = m_ledger->addRubrik(QStringLiteral("Miete"));
    m_strom = m_ledger->addRubrik(QStringLiteral("Strom"));
    Rule first;
    first.text = QStringLiteral("Hausverwaltung");
    first.category = m_miete;
    // Stored before the dialog is built, so that the dialog finds it when it first fills its list.
    addRule(m_ledger->db(), first);
    m_dialog = std::make_unique<frmRegeln>(m_ledger->context());
    m_dialog->show();
    // Focus settles once the window is active; without this wait the checks on
    // QApplication::focusWidget() could fail by chance.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

void tst_frmregeln::cleanup()
{
    // The dialog was given the ledger's context, so it goes first. The order of the two members
    // gives the same sequence when the test object itself is destroyed.
    m_dialog.reset();
    m_ledger.reset();
}

// Reads the rows as the widget shows them, which tells a list that was not refreshed from a rule
// that was not stored.
QStringList tst_frmregeln::listed() const
{
    QStringList lines;
    for (int i = 0; i < m_dialog->lstRegeln->count(); ++i)
        lines << m_dialog->lstRegeln->item(i)->text();
    return lines;
}

void tst_frmregeln::typedRuleIsStoredAfterTheLast()
{
    m_dialog->cmdNeu->click();
    QCOMPARE(QApplication::focusWidget(), m_dialog->txtSuchtext);
    QTest::keyClicks(m_dialog->txtSuchtext, QStringLiteral("Stadtwerke"));
    choose(m_dialog->cboKonto, QStringLiteral("Girokonto"));
    QTest::keyClicks(m_dialog->txtVonBetrag, QStringLiteral("-200"));
    // Amounts are typed with a decimal comma and stored in hundredths: "-10,5" means -10,50 and
    // becomes -1050, "-200" becomes -20000.
    QTest::keyClicks(m_dialog->txtBisBetrag, QStringLiteral("-10,5"));
    choose(m_dialog->cboRubrik, QStringLiteral("Strom"));
    QTest::keyClicks(m_dialog->txtBemerkung, QStringLiteral("Abschlag"));
    QTest::keyClick(m_dialog->txtBemerkung, Qt::Key_Return); // Speichern is the default button
    QVERIFY(m_ledger->messages().shown.isEmpty());
    const QList<Rule> rules = allRules(m_ledger->db());
    QCOMPARE(rules.size(), 2);
    QCOMPARE(rules[1].text, QStringLiteral("Stadtwerke"));
    // init does not keep the ID of the account, so it is read back here; the query has no WHERE
    // and relies on Girokonto being the single account.
    QCOMPARE(rules[1].account, std::optional<int>(m_ledger->db().value(QStringLiteral("SELECT ID FROM Konto")).toInt()));
    QCOMPARE(rules[1].minAmount, std::optional<Cents>(-20000));
    QCOMPARE(rules[1].maxAmount, std::optional<Cents>(-1050));
    QCOMPARE(rules[1].category, m_strom);
    QCOMPARE(rules[1].remark, QStringLiteral("Abschlag"));
    // The bracket holds the account and the amounts of a narrowed rule; a rule without either,
    // like the first, has no bracket.
    QCOMPARE(listed(), (QStringList{QStringLiteral("„Hausverwaltung“ → Miete"),
                                    QStringLiteral("„Stadtwerke“ → Strom (Girokonto, -200,00 bis -10,50)")}));
    // The new rule stays chosen after saving; orderIsSetWithTheButtons builds on this when it
    // moves a rule it has just stored.
    QCOMPARE(m_dialog->lstRegeln->currentRow(), 1);
}

void tst_frmregeln::emptyTextIsRefused()
{
    m_dialog->cmdNeu->click();
    // Three blanks count as empty. With a category chosen below, the text is the one thing left to
    // refuse.
    QTest::keyClicks(m_dialog->txtSuchtext, QStringLiteral("   "));
    choose(m_dialog->cboRubrik, QStringLiteral("Strom"));
    m_dialog->cmdSpeichern->click();
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Bitte geben Sie einen Text ein, nach dem die Regel sucht."));
    QCOMPARE(QApplication::focusWidget(), m_dialog->txtSuchtext);
    QCOMPARE(allRules(m_ledger->db()).size(), 1);
}

void tst_frmregeln::saldoIsNotOffered()
{
    QStringList categories;
    for (int i = 0; i < m_dialog->cboRubrik->count(); ++i)
        categories << m_dialog->cboRubrik->itemText(i);
    // An exact comparison, so an empty first entry would fail it as well as "Saldo".
    QCOMPARE(categories, (QStringList{QStringLiteral("Miete"), QStringLiteral("Strom")}));
}

void tst_frmregeln::orderIsSetWithTheButtons()
{
    m_dialog->cmdNeu->click();
    QTest::keyClicks(m_dialog->txtSuchtext, QStringLiteral("Netz"));
    choose(m_dialog->cboRubrik, QStringLiteral("Strom"));
    m_dialog->cmdSpeichern->click();
    m_dialog->cmdHoch->click(); // the new rule, still chosen, goes first
    QCOMPARE(listed(), (QStringList{QStringLiteral("„Netz“ → Strom"), QStringLiteral("„Hausverwaltung“ → Miete")}));
    QCOMPARE(allRules(m_ledger->db())[0].text, QStringLiteral("Netz"));
    // Clicked without choosing the rule again: the selection has to move along with the rule, or
    // this would move the wrong one.
    m_dialog->cmdRunter->click();
    QCOMPARE(allRules(m_ledger->db())[0].text, QStringLiteral("Hausverwaltung"));
}

void tst_frmregeln::chosenRuleIsChangedAndDeleted()
{
    m_dialog->lstRegeln->setFocus();
    QTest::keyClick(m_dialog->lstRegeln, Qt::Key_Home);
    QCOMPARE(m_dialog->txtSuchtext->text(), QStringLiteral("Hausverwaltung"));
    QCOMPARE(m_dialog->cboRubrik->currentText(), QStringLiteral("Miete"));
    for (int i = 0; i < 3; ++i) // past "Nach oben" and "Nach unten"; the field's text is selected, typing replaces it
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_dialog->txtSuchtext);
    QTest::keyClicks(m_dialog->txtSuchtext, QStringLiteral("Vermieter"));
    m_dialog->cmdSpeichern->click();
    // Still one rule, so saving changed the chosen one and did not add a second.
    QCOMPARE(allRules(m_ledger->db()).size(), 1);
    QCOMPARE(allRules(m_ledger->db())[0].text, QStringLiteral("Vermieter"));
    m_dialog->cmdLoeschen->click();
    QCOMPARE(allRules(m_ledger->db()).size(), 0);
    QCOMPARE(listed(), QStringList{});
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output is included after it.
ZELVIN_WIDGET_TEST_MAIN(tst_frmregeln)
#include "tst_frmregeln.moc"
