/*
 * Lets the user say which column of a CSV table holds the date, the amount and the texts of a
 * line, with the first rows of the file as a guide. The constructor fills one list for each role
 * from the table's column names and selects the preset. The lists then hold the only state of the
 * choice, and columns() turns it into column numbers whenever asked. OK closes the dialog only
 * once that result passes the checks in cmdOK_Click, so a caller should use columns() only after
 * the dialog was accepted.
 */
#include "frmspalten.h"

#include "core/context.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/helptopics.h"
#include "common/messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zelvin {

namespace {

// The rows of the file shown to choose by.
constexpr int previewRows = 5;

// Stands first in each list, at index 0, which columns() turns into -1 for "not assigned".
QString noColumn()
{
    return QStringLiteral("(keine)");
}

// A field as the preview shows it: a long one cut.
QString shownText(const QString& field)
{
    // A field of 100 characters shows its first 80 and the ellipsis. Only the preview is cut, and
    // this also bounds the width resizeColumnsToContents gives a column.
    constexpr int previewCharacters = 80;
    return field.size() > previewCharacters ? field.left(previewCharacters) + QStringLiteral(" …") : field;
}

} // namespace

// The table is read only while the dialog is being built. Afterwards just its column count is
// kept, for the check on OK.
frmSpalten::frmSpalten(Context& context, const CsvTable& table, const QString& fileName, const QString& account,
                       const CsvColumns& preset, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_context(context), m_columnCount(table.columnCount)
{
    setObjectName(QStringLiteral("frmSpalten"));
    setWindowTitle(QStringLiteral("Spalten zuordnen"));
    setHelpTopic(this, HelpTopic::Statement);

    // Both values go into one arg() call, so a file name that itself contains "%2" is not replaced
    // by the account.
    lblHinweis = wrappingLabel(this, QStringLiteral("lblHinweis"),
                               QStringLiteral("Die Datei „%1“ ist eine Tabelle (CSV). Bitte geben Sie an, in welcher Spalte das "
                                              "Datum, der Betrag (steht er ohne Vorzeichen, mit der Spalte, die S oder H sagt; oder Soll und Haben) "
                                              "und der Text jeder Zeile stehen. Die "
                                              "Zuordnung wird für das Konto „%2“ gemerkt.")
                                   .arg(fileName, account));

    const QStringList names = table.columnNames();
    const QList<const CsvRecord*> rows = table.rows();
    // A file with three rows gets a preview of three; the loop below relies on this limit when it
    // indexes rows.
    dbgVorschau = named(new QTableWidget(int(qMin<qsizetype>(rows.size(), previewRows)), m_columnCount, this),
                        QStringLiteral("dbgVorschau"));
    dbgVorschau->setHorizontalHeaderLabels(names);
    dbgVorschau->setAccessibleName(QStringLiteral("Die ersten Zeilen der Datei"));
    dbgVorschau->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgVorschau->setFocusPolicy(Qt::NoFocus);
    dbgVorschau->verticalHeader()->setDefaultSectionSize(dbgVorschau->fontMetrics().height() + 6);
    for (int r = 0; r < dbgVorschau->rowCount(); ++r) {
        // value() gives an empty text where a record has fewer fields than the table has columns,
        // so short rows leave blank cells.
        for (int c = 0; c < m_columnCount; ++c)
            dbgVorschau->setItem(r, c, new QTableWidgetItem(shownText(rows[r]->fields.value(c))));
    }
    dbgVorschau->resizeColumnsToContents();
    // The height is reckoned from previewRows, not from the rows present, so a short file gets the
    // same minimum, with one row to spare beyond five.
    dbgVorschau->setMinimumHeight(dbgVorschau->horizontalHeader()->sizeHint().height()
                                  + (previewRows + 1) * dbgVorschau->verticalHeader()->defaultSectionSize());

    auto* form = new QFormLayout;
    // Builds one labelled list and adds it to the form. The entries follow the file's column
    // order, because columns() derives the column number from the position alone.
    const auto choice = [&](const QString& name, const QString& caption, int preset) {
        auto* list = named(new QComboBox(this), name);
        list->addItem(noColumn());
        list->addItems(names);
        // Entry 0 is "(keine)", so column 2 is entry 3. A preset of -1, or of 7 in a file with
        // only 7 columns, falls back to "(keine)".
        list->setCurrentIndex(preset >= 0 && preset < m_columnCount ? preset + 1 : 0);
        auto* label = new QLabel(caption, this);
        label->setBuddy(list);
        // The ampersand marks the shortcut key that leads to the list through its label; it is
        // taken out of the name read aloud.
        list->setAccessibleName(QString(caption).remove(u'&'));
        form->addRow(label, list);
        return list;
    };
    cboDatum = choice(QStringLiteral("cboDatum"), QStringLiteral("&Datum:"), preset.date);
    cboBetrag = choice(QStringLiteral("cboBetrag"), QStringLiteral("&Betrag:"), preset.amount);
    cboVorzeichen = choice(QStringLiteral("cboVorzeichen"), QStringLiteral("mit &Vorzeichen (S/H):"), preset.sign);
    cboSoll = choice(QStringLiteral("cboSoll"), QStringLiteral("oder &Soll (Ausgaben):"), preset.debit);
    cboHaben = choice(QStringLiteral("cboHaben"), QStringLiteral("und &Haben (Einnahmen):"), preset.credit);
    cboText = choice(QStringLiteral("cboText"), QStringLiteral("&Text:"), preset.text);
    cboName = choice(QStringLiteral("cboName"), QStringLiteral("&Auftraggeber/Empfänger:"), preset.counterparty);
    cboZahler = choice(QStringLiteral("cboZahler"), QStringLiteral("bei Eingängen &Zahlungspflichtiger:"), preset.payer);
    cboVorzeichen->setToolTip(QStringLiteral("Die Spalte, die zu einem Betrag ohne Vorzeichen sagt, ob er Soll (S) oder Haben (H) ist"));
    cboZahler->setToolTip(QStringLiteral("Nennt die Datei Zahlungspflichtigen und Zahlungsempfänger in eigenen Spalten: die Spalte "
                                         "des Zahlungspflichtigen, der bei Eingängen der Auftraggeber ist"));

    cmdOK = named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("cmdOK"));
    cmdAbbrechen = named(new QPushButton(QStringLiteral("Abbrechen"), this), QStringLiteral("cmdAbbrechen"));
    cmdOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAbbrechen);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHinweis);
    layout->addWidget(dbgVorschau);
    layout->addLayout(form);
    layout->addLayout(buttons);

    setTabChain({cboDatum, cboBetrag, cboVorzeichen, cboSoll, cboHaben, cboText, cboName, cboZahler, cmdOK, cmdAbbrechen});
    connect(cmdOK, &QPushButton::clicked, this, &frmSpalten::cmdOK_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    resize(qMax(sizeHint().width(), twips(this, 8000)), sizeHint().height());
    centreOnScreen(this);
    cboDatum->setFocus();
}

// Returns the choice with contradictions settled, so that a single amount column and a
// debit/credit pair never come back together.
CsvColumns frmSpalten::columns() const
{
    const auto column = [](const QComboBox* list) { return list->currentIndex() - 1; };
    // The values follow the member order of CsvColumns, not the order on the form: sign comes
    // after the name here.
    CsvColumns chosen{column(cboDatum), column(cboBetrag),    column(cboSoll),       column(cboHaben),
                      column(cboText),  column(cboName),      column(cboVorzeichen), column(cboZahler)};
    // The amount column wins. With amount 3, debit 4 and credit 5 chosen, the result keeps 3 and
    // sets the other two to -1, though their lists still show the old choice.
    if (chosen.amount >= 0)
        chosen.debit = chosen.credit = -1;
    else
        chosen.sign = -1; // debit and credit carry their sign in their column
    return chosen;
}

// Each failed check says what is wrong, moves the focus to the list concerned and leaves the
// dialog open with the choices intact.
void frmSpalten::cmdOK_Click()
{
    const CsvColumns chosen = columns();
    if (chosen.date < 0) {
        m_context.messages.notice(QStringLiteral("Bitte wählen Sie die Spalte mit dem Datum aus."));
        cboDatum->setFocus();
        return;
    }
    if (!chosen.isComplete(m_columnCount)) {
        m_context.messages.notice(QStringLiteral("Bitte wählen Sie die Spalte mit dem Betrag aus, oder die beiden Spalten Soll und Haben."));
        cboBetrag->setFocus();
        return;
    }
    // A date or an amount read from a column that holds another of them would be read twice.
    const QList<std::pair<int, QComboBox*>> figures{{chosen.date, cboDatum},
                                                    {chosen.amount, cboBetrag},
                                                    {chosen.sign, cboVorzeichen},
                                                    {chosen.debit, cboSoll},
                                                    {chosen.credit, cboHaben}};
    // Compares each pair once, on the settled choice, so a list that columns() disregards cannot
    // clash. Text, name and payer are left out and may share a column with others.
    for (qsizetype i = 1; i < figures.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j) {
            // The test for >= 0 is needed because -1 always occurs twice here: in debit and credit
            // when an amount is chosen, otherwise in amount and sign.
            if (figures[i].first >= 0 && figures[i].first == figures[j].first) {
                m_context.messages.notice(
                    QStringLiteral("Datum, Betrag, Soll und Haben stehen je in einer eigenen Spalte. Bitte wählen Sie eine andere aus."));
                // The later of the two gets the focus: with date 0, amount 2 and sign 2, that is
                // the sign list.
                figures[i].second->setFocus();
                return;
            }
        }
    }
    accept();
}

} // namespace zelvin
