/*
 * Builds the dialog that edits the assignment rules and carries each change to the Regel table and
 * back. m_rules and the rows of lstRegeln are filled together by fillList(), so a row number is
 * also an index into m_rules. The chosen row decides what saving means: its rule's ID is updated,
 * and no row means a new rule. Input passes through ruleFromFields(), which either yields a
 * complete rule or says what is wrong and puts the focus there. After a change is stored, the list
 * is read again from the database, not patched.
 */
#include "frmregeln.h"

#include "bookings/balancebooking.h"
#include "common/messages.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/currency.h"
#include "core/database.h"
#include "core/errorreport.h"
#include "core/money.h"
#include "core/names.h"
#include "core/texts.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/fields.h"
#include "core/widgets/helptopics.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvin {

namespace {

// The first entry of the account list: a rule for the lines of every account.
QString anyAccount()
{
    // This entry must stay at index 0 of cboKonto: showRule(), ruleFromFields() and cmdNeu_Click()
    // recognise it by that index, not by its text.
    return QStringLiteral("(jedes Konto)");
}

// No limit becomes an empty text, which ruleFromFields() reads back as no limit. A limit of 0 is
// still an amount and is shown as one.
QString amountText(const std::optional<Cents>& amount)
{
    return amount ? formatAmount(*amount) : QString();
}

} // namespace

frmRegeln::frmRegeln(Context& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_context(context)
{
    setObjectName(QStringLiteral("frmRegeln"));
    setWindowTitle(QStringLiteral("Zuordnungsregeln"));
    setHelpTopic(this, HelpTopic::Rules);

    auto* heading = named(new QLabel(QStringLiteral("Re&geln in der Reihenfolge, in der sie geprüft werden (die erste passende gilt):"), this),
                          QStringLiteral("lblRegeln"));
    lstRegeln = named(new QListWidget(this), QStringLiteral("lstRegeln"));
    heading->setBuddy(lstRegeln);
    lstRegeln->setAccessibleName(QStringLiteral("Regeln"));
    lstRegeln->setMinimumSize(520, 180);

    // Used in the captions of both amount fields.
    const QString currency = ledgerCurrency(m_context.db).label;
    auto* fields = new QGridLayout;
    int row = 0;
    // Puts a caption and its control into the next grid row; row is captured by reference and
    // counts on with each call, so the calls set the order from top to bottom. The buddy makes the
    // caption's & shortcut focus the control. The accessible name is the caption without & and
    // colon: "nur auf dem &Konto:" gives "nur auf dem Konto".
    const auto add = [&](const QString& name, const QString& caption, QWidget* control) {
        auto* label = named(new QLabel(caption, this), name);
        label->setBuddy(control);
        control->setAccessibleName(QString(caption).remove(u'&').remove(u':'));
        fields->addWidget(label, row, 0);
        fields->addWidget(control, row, 1);
        ++row;
    };
    txtSuchtext = named(new QLineEdit(this), QStringLiteral("txtSuchtext"));
    txtSuchtext->setMaxLength(100);
    add(QStringLiteral("lblSuchtext"), QStringLiteral("&Text in Auftraggeber/Empfänger oder Verwendungszweck:"), txtSuchtext);
    cboKonto = named(new QComboBox(this), QStringLiteral("cboKonto"));
    add(QStringLiteral("lblKonto"), QStringLiteral("nur auf dem &Konto:"), cboKonto);
    txtVonBetrag = named(new QLineEdit(this), QStringLiteral("txtVonBetrag"));
    add(QStringLiteral("lblVonBetrag"), QStringLiteral("Betrag &von %1:").arg(currency), txtVonBetrag);
    txtBisBetrag = named(new QLineEdit(this), QStringLiteral("txtBisBetrag"));
    add(QStringLiteral("lblBisBetrag"), QStringLiteral("Betrag &bis %1:").arg(currency), txtBisBetrag);
    cboRubrik = named(new QComboBox(this), QStringLiteral("cboRubrik"));
    add(QStringLiteral("lblRubrik"), QStringLiteral("vergibt die &Rubrik:"), cboRubrik);
    txtBemerkung = named(new QLineEdit(this), QStringLiteral("txtBemerkung"));
    txtBemerkung->setMaxLength(50);
    add(QStringLiteral("lblBemerkung"), QStringLiteral("und die Be&merkung (leer: die des Umsatzes):"), txtBemerkung);
    for (QLineEdit* field : {txtSuchtext, txtVonBetrag, txtBisBetrag, txtBemerkung})
        selectAllOnFocus(field);

    cmdNeu = named(new QPushButton(QStringLiteral("&Neu"), this), QStringLiteral("cmdNeu"));
    cmdSpeichern = named(new QPushButton(QStringLiteral("&Speichern"), this), QStringLiteral("cmdSpeichern"));
    cmdLoeschen = named(new QPushButton(QStringLiteral("&Löschen"), this), QStringLiteral("cmdLoeschen"));
    cmdHoch = named(new QPushButton(QStringLiteral("Nach &oben"), this), QStringLiteral("cmdHoch"));
    cmdRunter = named(new QPushButton(QStringLiteral("Nach &unten"), this), QStringLiteral("cmdRunter"));
    cmdEnde = named(new QPushButton(QStringLiteral("&Ende"), this), QStringLiteral("cmdEnde"));
    // Enter in one of the text fields therefore saves.
    cmdSpeichern->setDefault(true);

    auto* order = new QHBoxLayout;
    order->addWidget(cmdHoch);
    order->addWidget(cmdRunter);
    order->addStretch();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {cmdNeu, cmdSpeichern, cmdLoeschen})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(cmdEnde);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(lstRegeln);
    layout->addLayout(order);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // By default Tab follows the order of creation, which would reach cmdHoch and cmdRunter only
    // after the fields and cmdLoeschen; here they follow the list they act on.
    setTabChain({lstRegeln, cmdHoch, cmdRunter, txtSuchtext, cboKonto, txtVonBetrag, txtBisBetrag, cboRubrik, txtBemerkung,
                 cmdNeu, cmdSpeichern, cmdLoeschen, cmdEnde});

    connect(cmdNeu, &QPushButton::clicked, this, &frmRegeln::cmdNeu_Click);
    connect(cmdSpeichern, &QPushButton::clicked, this, &frmRegeln::cmdSpeichern_Click);
    connect(cmdLoeschen, &QPushButton::clicked, this, &frmRegeln::cmdLoeschen_Click);
    connect(cmdHoch, &QPushButton::clicked, this, [this] { move(-1); });
    connect(cmdRunter, &QPushButton::clicked, this, [this] { move(+1); });
    // Closes the dialog without storing what the fields hold; only cmdSpeichern does that.
    connect(cmdEnde, &QPushButton::clicked, this, &QDialog::accept);
    // Row -1 arrives when the choice is cleared, and the fields are then left alone:
    // prepareNewRule() and cmdNeu_Click() fill or clear them themselves.
    connect(lstRegeln, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < m_rules.size())
            showRule(m_rules[row]);
    });

    runShowingFailure(m_context, [this] {
        // One moment serves both lists, so accounts and categories are those live at the same
        // time.
        const QDateTime now = m_context.clock.now();
        QStringList accounts{anyAccount()};
        accounts << liveNames(m_context.db, MasterTable::Konto, now);
        fillNameList(cboKonto, accounts);
        QStringList categories = liveNames(m_context.db, MasterTable::Rubrik, now);
        categories.removeAll(categoryName(balanceCategoryId)); // freezing's own: no rule gives it
        fillNameList(cboRubrik, categories);
        cboKonto->setCurrentIndex(0);
        // No category is preselected: a new rule saved without choosing one keeps category 0,
        // which ruleRefusal() turns down.
        cboRubrik->setCurrentIndex(-1);
        // No stored rule has ID 0, so the dialog opens with no row chosen.
        fillList(0);
    });
}

QString frmRegeln::accountName(int id) const
{
    return m_context.db.value(QStringLiteral("SELECT Bezeichnung FROM Konto WHERE ID = ?"), {id}).toString();
}

// Also supplies the balance category's name, by which the constructor takes that entry out of
// cboRubrik.
QString frmRegeln::categoryName(int id) const
{
    return m_context.db.value(QStringLiteral("SELECT Bezeichnung FROM Rubrik WHERE ID = ?"), {id}).toString();
}

// Reads the rules again and selects the one with the ID chosen; an ID that is not found, such as
// 0, leaves no row selected.
void frmRegeln::fillList(qint64 chosen)
{
    m_rules = allRules(m_context.db);
    // Silences currentRowChanged for the refill and for the selection at the end. The fields
    // therefore keep what the user typed, and showRule() does not run while m_rules and the rows
    // differ.
    const QSignalBlocker quiet(lstRegeln);
    lstRegeln->clear();
    int chosenRow = -1;
    for (const Rule& rule : std::as_const(m_rules)) {
        // Both values go into one arg() call, which replaces the places in a single pass; with
        // chained calls a %2 inside the search text would be taken for a place.
        QString line = QStringLiteral("„%1“ → %2").arg(rule.text, categoryName(rule.category));
        QStringList limits;
        if (rule.account)
            limits << accountName(*rule.account);
        // A missing limit leaves its side empty and trimmed() drops the blank beside it: only a
        // lower limit of 10,00 reads "10,00 bis", only an upper one "bis 10,00".
        if (rule.minAmount || rule.maxAmount)
            limits << QStringLiteral("%1 bis %2").arg(amountText(rule.minAmount), amountText(rule.maxAmount)).trimmed();
        if (!limits.isEmpty())
            line += QStringLiteral(" (") + limits.join(QStringLiteral(", ")) + u')';
        lstRegeln->addItem(line);
        if (rule.id == chosen)
            chosenRow = lstRegeln->count() - 1;
    }
    lstRegeln->setCurrentRow(chosenRow);
}

// Fills the fields only; the choice in the list, and with it the ID that saving uses, stays as it
// is.
void frmRegeln::showRule(const Rule& rule)
{
    txtSuchtext->setText(rule.text);
    cboKonto->setCurrentIndex(rule.account ? cboKonto->findText(accountName(*rule.account)) : 0);
    txtVonBetrag->setText(amountText(rule.minAmount));
    txtBisBetrag->setText(amountText(rule.maxAmount));
    // A name the box does not offer gives -1, so no category is selected and saving is refused
    // until the user picks one.
    cboRubrik->setCurrentIndex(cboRubrik->findText(categoryName(rule.category)));
    txtBemerkung->setText(rule.remark);
}

void frmRegeln::prepareNewRule(const Rule& rule)
{
    // Without this a row chosen earlier would still supply its ID, and saving would overwrite that
    // rule. An ID in the rule passed in plays no part.
    lstRegeln->setCurrentRow(-1);
    showRule(rule);
    txtSuchtext->setFocus();
}

// 0 means that no row is chosen, the same value Rule::id has before a rule is stored.
qint64 frmRegeln::chosenId() const
{
    const int row = lstRegeln->currentRow();
    return row >= 0 && row < m_rules.size() ? m_rules[row].id : 0;
}

// Builds the rule from the fields, or returns nothing after a notice has been shown and the field
// concerned focused. The position is not filled in, since neither addRule() nor updateRule() takes
// it from the rule.
std::optional<Rule> frmRegeln::ruleFromFields()
{
    Rule rule;
    rule.id = chosenId();
    rule.text = txtSuchtext->text();
    const QDateTime now = m_context.clock.now();
    if (cboKonto->currentIndex() > 0)
        rule.account = idForName(m_context.db, MasterTable::Konto, cboKonto->currentText(), now);
    // Each field is paired with a pointer to its limit in rule, so the loop writes straight into
    // it. A blank field is skipped and leaves its limit unset, while text that parseAmount()
    // cannot read ends the whole attempt.
    for (auto [field, bound] : {std::pair{txtVonBetrag, &rule.minAmount}, std::pair{txtBisBetrag, &rule.maxAmount}}) {
        if (field->text().trimmed().isEmpty())
            continue;
        *bound = parseAmount(field->text().trimmed(), AmountStyle::Signed);
        if (!*bound) {
            m_context.messages.notice(texts::wrongAmount());
            field->setFocus();
            return std::nullopt;
        }
    }
    // A name without an ID becomes 0, which ruleRefusal() treats like no choice.
    if (cboRubrik->currentIndex() >= 0)
        rule.category = idForName(m_context.db, MasterTable::Rubrik, cboRubrik->currentText(), now).value_or(0);
    rule.remark = txtBemerkung->text();
    // The focus follows the order of the checks in ruleRefusal(): empty text first, then the
    // missing category. As cboRubrik does not offer the balance category, what remains is an upper
    // amount below the lower one, hence txtBisBetrag.
    if (const auto refusal = ruleRefusal(rule)) {
        m_context.messages.notice(*refusal);
        (rule.text.simplified().isEmpty() ? static_cast<QWidget*>(txtSuchtext)
                                          : rule.category <= 0 ? static_cast<QWidget*>(cboRubrik) : txtBisBetrag)
            ->setFocus();
        return std::nullopt;
    }
    return rule;
}

void frmRegeln::cmdNeu_Click()
{
    // Dropping the choice makes chosenId() return 0, so the next save adds a rule.
    lstRegeln->setCurrentRow(-1);
    for (QLineEdit* field : {txtSuchtext, txtVonBetrag, txtBisBetrag, txtBemerkung})
        field->clear();
    cboKonto->setCurrentIndex(0);
    cboRubrik->setCurrentIndex(-1);
    txtSuchtext->setFocus();
}

void frmRegeln::cmdSpeichern_Click()
{
    const std::optional<Rule> rule = ruleFromFields();
    if (!rule)
        return;
    runShowingFailure(m_context, [&] {
        // addRule() returns the new ID, so the new rule is the selected one after the refill and a
        // second save updates it instead of adding it twice.
        qint64 id = rule->id;
        if (id == 0)
            id = addRule(m_context.db, *rule);
        else
            updateRule(m_context.db, *rule);
        fillList(id);
    });
}

void frmRegeln::cmdLoeschen_Click()
{
    const qint64 id = chosenId();
    if (id == 0) {
        m_context.messages.notice(QStringLiteral("Bitte wählen Sie zuerst eine Regel aus."));
        return;
    }
    runShowingFailure(m_context, [&] {
        deleteRule(m_context.db, id);
        fillList(0);
        // Empties the fields too; otherwise they would still hold the deleted rule, and saving
        // would add it again as a new one.
        cmdNeu_Click();
    });
}

// Selecting by ID afterwards keeps the choice on the moved rule in its new row, so repeated clicks
// carry it further. At either end moveRule() changes nothing and the list is merely read again.
void frmRegeln::move(int by)
{
    const qint64 id = chosenId();
    if (id == 0)
        return;
    runShowingFailure(m_context, [&] {
        moveRule(m_context.db, id, by);
        fillList(id);
    });
}

} // namespace zelvin
