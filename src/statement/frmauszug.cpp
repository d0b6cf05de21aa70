/*
 * Runs the dialog that reads a bank statement file, compares it with one account of the ledger
 * and, when the user agrees, writes the outcome back. Both reading buttons go through
 * readAndCompare, which settles account, file and CSV columns, checks the statement and then calls
 * compare and showReconciliation. The comparison is held in m_reconciliation; the list models get
 * pointers to its lines and the labels are filled from it, so each change of it has to be followed
 * by showReconciliation. Choices made on a missing line go into m_missing, and taking over
 * combines them with m_reconciliation into one Takeover. Afterwards the same statement is compared
 * again without reading the file a second time.
 */
#include "frmauszug.h"

#include "backups/backupjobs.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/currency.h"
#include "core/programsettings.h"
#include "core/dates.h"
#include "core/errorreport.h"
#include "core/names.h"
#include "core/texts.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/gridcolumns.h"
#include "core/widgets/gridview.h"
#include "core/widgets/helptopics.h"
#include "core/widgets/windowplace.h"
#include "common/messages.h"
#include "common/readablecolour.h"
#include "rules/frmregeln.h"
#include "rules/rulematcher.h"
#include "statement/accountchoice.h"
#include "statement/csvcolumnstore.h"
#include "statement/frmspalten.h"
#include "statement/statementcurrency.h"
#include "statement/statementerror.h"
#include "statement/statementparts.h"
#include "statement/statementlists.h"
#include "statement/takeover.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zelvin {

namespace {

// The names under which the three guarded pieces of work run in ErrorReport. routineRead also
// covers cmdSpalten_Click, because both reading buttons end in readAndCompare.
const auto routineLoad = QStringLiteral("Form_Load (frmAuszug)");
const auto routineRead = QStringLiteral("cmdEinlesen_Click (frmAuszug)");
const auto routineTakeOver = QStringLiteral("cmdÜbernehmen_Click (frmAuszug)");

// The busy cursor for as long as a file is read and compared, also when that fails.
auto busyCursor()
{
    // Qt stacks override cursors, so each one set needs exactly one restore. The guard returned
    // does that when it is destroyed; a caller has to hold it in a variable, as a discarded guard
    // would restore the cursor at once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}

// What work gives, done under the busy cursor.
template <typename Work>
auto whileBusy(Work&& work)
{
    // The guard lives until work() has returned or thrown, so a catch block or a dialog that
    // follows the call already has the normal cursor back.
    const auto busy = busyCursor();
    return work();
}

// Only 1 takes the singular; 0 takes the plural as larger numbers do. With "Zeile" and "Zeilen", 1
// gives "1 Zeile" and 0 gives "0 Zeilen".
QString count(qsizetype n, const QString& one, const QString& many)
{
    return QStringLiteral("%1 %2").arg(formatCount(n), n == 1 ? one : many);
}

// A value label in red while it shows a difference (readable on a dark desktop too), else in the window's colour.
void showDifference(QLabel* label, std::optional<Cents> difference)
{
    // No difference is not the same as a difference of zero: it shows a dash, because one of the
    // two balances could not be compared. Both stay in the window's colour.
    setValueLabel(label, difference ? formatAmount(*difference) : QStringLiteral("–"));
    QPalette colours; // nothing of its own: the window's colours
    if (difference && *difference != 0)
        colours.setColor(QPalette::WindowText, readableOn(label->parentWidget()->palette(), Qt::red));
    // The palette is set in every case, also when it is empty. That takes back the red which an
    // earlier statement may have left on the label.
    label->setPalette(colours);
}

// Sets up what the three lists share: whole rows are selected, one at a time, and no cell opens an
// editor. The rows get one fixed height taken from the font, so a long purpose text cannot make
// its row taller.
QTableView* listGrid(QWidget* parent, const QString& name, const QString& accessibleName)
{
    auto* grid = named(new GridView(parent), name);
    grid->setAccessibleName(accessibleName);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    return grid;
}

} // namespace

// The order of the steps matters. The models exist before buildLists attaches them, all widgets
// exist before the tab chain names them, and the name lists are loaded before clearResult runs,
// which touches the widgets of every build method.
frmAuszug::frmAuszug(Context& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint
                          | Qt::CustomizeWindowHint),
      m_context(context), m_store(std::make_unique<CsvColumnStore>(context.programDir)),
      m_matched(new MatchedLinesModel), m_missing(new MissingLinesModel), m_unmatched(new UnmatchedBookingsModel)
{
    // The window owns its models, as every window of the program does.
    for (QObject* model : std::initializer_list<QObject*>{m_matched, m_missing, m_unmatched})
        model->setParent(this);
    setObjectName(QStringLiteral("frmAuszug"));
    setWindowTitle(QStringLiteral("Kontoauszug abgleichen"));
    setHelpTopic(this, HelpTopic::Statement);

    // Each build method below fetches this layout with layout() and appends its part. It must
    // therefore exist first, and the order of the calls is the order from top to bottom in the
    // window.
    new QVBoxLayout(this);
    buildChoice();
    buildFigures();
    buildLists();
    buildButtons();
    setTabChain({cboKonto, txtDatei, cmdDurchsuchen, cmdEinlesen, cmdSpalten, dbgZugeordnet, dbgFehlt, cboRubrik, chkBuchen,
                 cmdRegel, dbgOhneZeile, cmdUebernehmen, cmdEnde});

    // The action given here is done(Rejected) and not reject(): reject() is overridden to run
    // cmdEnde_Click, which may ask a question and stay open.
    ErrorReport report(m_context, routineLoad, [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        step.independent([this] { fillNameList(cboKonto, liveNames(m_context.db, MasterTable::Konto, m_context.clock.now())); });
        step.independent([this] {
            // fillBookableCategories filters by m_liveCategories, so the two belong in one step
            // and in this order.
            m_liveCategories = bookableCategoryNames(m_context.db, m_context.clock.now());
            fillBookableCategories();
        });
    });
    // Nothing has been read yet, but this call writes the captions without counts and disables the
    // category, the check box and the rule button, as no line is current.
    clearResult();
    resize(twips(this, 13500), twips(this, 10500));
    centreOnScreen(this);
    rememberWindowPlace(this, m_context.programDir, QStringLiteral("Kontoauszug"), {dbgZugeordnet, dbgFehlt, dbgOhneZeile});
}

frmAuszug::~frmAuszug()
{
    // The grids let go of the models before these go.
    dbgZugeordnet->setModel(nullptr);
    dbgFehlt->setModel(nullptr);
    dbgOhneZeile->setModel(nullptr);
}

// The account and the file.
void frmAuszug::buildChoice()
{
    auto* grid = new QGridLayout;
    auto* lblKonto = named(new QLabel(QStringLiteral("&Konto:"), this), QStringLiteral("lblKonto"));
    cboKonto = named(new QComboBox(this), QStringLiteral("cboKonto"));
    lblKonto->setBuddy(cboKonto);
    cboKonto->setAccessibleName(QStringLiteral("Konto"));
    cboKonto->setMinimumWidth(twips(this, 2500));
    auto* lblDatei = named(new QLabel(QStringLiteral("&Datei:"), this), QStringLiteral("lblDatei"));
    txtDatei = named(new QLineEdit(this), QStringLiteral("txtDatei"));
    lblDatei->setBuddy(txtDatei);
    txtDatei->setAccessibleName(QStringLiteral("Datei"));
    cmdDurchsuchen = named(new QPushButton(QStringLiteral("D&urchsuchen ..."), this), QStringLiteral("cmdDurchsuchen"));
    cmdEinlesen = named(new QPushButton(QStringLiteral("Ein&lesen"), this), QStringLiteral("cmdEinlesen"));
    cmdSpalten = named(new QPushButton(QStringLiteral("S&palten zuordnen ..."), this), QStringLiteral("cmdSpalten"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would
    // press one of them. Enter in txtDatei is meant to read the file through returnPressed, and
    // only once.
    for (QPushButton* b : {cmdDurchsuchen, cmdEinlesen, cmdSpalten})
        b->setAutoDefault(false);
    cmdSpalten->setToolTip(QStringLiteral("Für eine CSV-Datei: die Spalten für dieses Konto neu zuordnen"));

    grid->addWidget(lblKonto, 0, 0);
    grid->addWidget(cboKonto, 0, 1, Qt::AlignLeft);
    grid->addWidget(lblDatei, 1, 0);
    grid->addWidget(txtDatei, 1, 1);
    grid->addWidget(cmdDurchsuchen, 1, 2);
    grid->addWidget(cmdEinlesen, 1, 3);
    grid->addWidget(cmdSpalten, 1, 4);
    grid->setColumnStretch(1, 1);
    static_cast<QVBoxLayout*>(this->layout())->addLayout(grid);

    // A comparison belongs to the account and file it was made from, so changing either drops it.
    // The signals activated and textEdited come only from the user's input; code that sets the
    // file name itself, as cmdDurchsuchen_Click does, has to call clearResult on its own.
    connect(cboKonto, &QComboBox::activated, this, [this] { clearResult(); });
    connect(txtDatei, &QLineEdit::textEdited, this, [this] { clearResult(); });
    connect(txtDatei, &QLineEdit::returnPressed, this, &frmAuszug::cmdEinlesen_Click);
    connect(cmdDurchsuchen, &QPushButton::clicked, this, &frmAuszug::cmdDurchsuchen_Click);
    connect(cmdEinlesen, &QPushButton::clicked, this, &frmAuszug::cmdEinlesen_Click);
    connect(cmdSpalten, &QPushButton::clicked, this, &frmAuszug::cmdSpalten_Click);
}

// The statement's format, period and balances beside the ledger's.
void frmAuszug::buildFigures()
{
    auto* grid = new QGridLayout;
    const auto caption = [this](const QString& name, const QString& text) { return named(new QLabel(text, this), name); };
    const auto value = [this](const QString& name, const QString& description) {
        auto* label = named(new QLabel(this), name);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setAccessibleDescription(description);
        label->setMinimumWidth(twips(this, 1600));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        return label;
    };
    lblFormat = named(new QLabel(this), QStringLiteral("lblFormat"));
    lblZeitraum = named(new QLabel(this), QStringLiteral("lblZeitraum"));
    lblFormat->setAccessibleDescription(QStringLiteral("Format:"));
    lblZeitraum->setAccessibleDescription(QStringLiteral("Zeitraum:"));
    grid->addWidget(caption(QStringLiteral("lblFormatText"), QStringLiteral("Format:")), 0, 0);
    grid->addWidget(lblFormat, 0, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("lblZeitraumText"), QStringLiteral("Zeitraum:")), 1, 0);
    grid->addWidget(lblZeitraum, 1, 1, 1, 3);
    const QStringList heads{QStringLiteral("Kontoauszug"), QStringLiteral("Haushaltsbuch"), QStringLiteral("Differenz")};
    for (int i = 0; i < heads.size(); ++i) {
        auto* head = caption(QStringLiteral("lblSpalte%1").arg(i + 1), heads[i]);
        head->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(head, 2, 1 + i);
    }
    grid->addWidget(caption(QStringLiteral("lblAnfang"), QStringLiteral("Anfangssaldo:")), 3, 0);
    lblAnfangAuszug = value(QStringLiteral("lblAnfangAuszug"), QStringLiteral("Anfangssaldo des Kontoauszugs:"));
    lblAnfangBuch = value(QStringLiteral("lblAnfangBuch"), QStringLiteral("Anfangssaldo im Haushaltsbuch:"));
    lblAnfangDifferenz = value(QStringLiteral("lblAnfangDifferenz"), QStringLiteral("Differenz des Anfangssaldos:"));
    grid->addWidget(caption(QStringLiteral("lblEnde"), QStringLiteral("Endsaldo:")), 4, 0);
    lblEndeAuszug = value(QStringLiteral("lblEndeAuszug"), QStringLiteral("Endsaldo des Kontoauszugs:"));
    lblEndeBuch = value(QStringLiteral("lblEndeBuch"), QStringLiteral("Endsaldo im Haushaltsbuch:"));
    lblEndeDifferenz = value(QStringLiteral("lblEndeDifferenz"), QStringLiteral("Differenz des Endsaldos:"));
    const QList<QLabel*> figures{lblAnfangAuszug, lblAnfangBuch, lblAnfangDifferenz, lblEndeAuszug, lblEndeBuch, lblEndeDifferenz};
    // Fills two rows of three: the row is 3 + i / 3 and the column 1 + i % 3. For i = 4,
    // lblEndeBuch, that gives row 4 and column 2, under the heading "Haushaltsbuch". The order of
    // the list above must match the headings.
    for (int i = 0; i < figures.size(); ++i)
        grid->addWidget(figures[i], 3 + i / 3, 1 + i % 3);
    // The empty column 4 takes the spare width, which keeps the three columns of figures together
    // when the window is widened.
    grid->setColumnStretch(4, 1);
    static_cast<QVBoxLayout*>(layout())->addLayout(grid);
}

// The three lists, each under its caption; below the missing lines the category and the choice of
// the current line.
void frmAuszug::buildLists()
{
    auto* box = static_cast<QVBoxLayout*>(layout());
    // The captions start without text because showReconciliation writes them, with or without
    // counts. The buddy lets the shortcut letter in that text move the focus to the list.
    const auto caption = [this](const QString& name, QWidget* buddy) {
        auto* label = named(new QLabel(this), name);
        label->setBuddy(buddy);
        return label;
    };

    dbgZugeordnet = listGrid(this, QStringLiteral("dbgZugeordnet"), QStringLiteral("Zugeordnet"));
    dbgZugeordnet->setModel(m_matched);
    fitColumns(dbgZugeordnet, {ColumnShows::Date, ColumnShows::Amount, ColumnShows::Name, ColumnShows::Remark,
                               ColumnShows::Date, ColumnShows::Name, ColumnShows::Name});
    lblZugeordnet = caption(QStringLiteral("lblZugeordnet"), dbgZugeordnet);

    dbgFehlt = listGrid(this, QStringLiteral("dbgFehlt"), QStringLiteral("Fehlt im Haushaltsbuch"));
    dbgFehlt->setModel(m_missing);
    fitColumns(dbgFehlt, {ColumnShows::Flag, ColumnShows::Date, ColumnShows::Amount, ColumnShows::Name, ColumnShows::Remark,
                          ColumnShows::Name, ColumnShows::Name});
    lblFehlt = caption(QStringLiteral("lblFehlt"), dbgFehlt);

    auto* lblRubrik = named(new QLabel(QStringLiteral("&Rubrik der Zeile:"), this), QStringLiteral("lblRubrik"));
    cboRubrik = named(new QComboBox(this), QStringLiteral("cboRubrik"));
    lblRubrik->setBuddy(cboRubrik);
    cboRubrik->setAccessibleName(QStringLiteral("Rubrik der Zeile"));
    cboRubrik->setMinimumWidth(twips(this, 2500));
    chkBuchen = named(new QCheckBox(QStringLiteral("Zeile &buchen"), this), QStringLiteral("chkBuchen"));
    auto* lineChoice = new QHBoxLayout;
    lineChoice->addWidget(lblRubrik);
    lineChoice->addWidget(cboRubrik);
    lineChoice->addSpacing(twips(this, 300));
    lineChoice->addWidget(chkBuchen);
    lineChoice->addSpacing(twips(this, 300));
    cmdRegel = named(new QPushButton(QStringLiteral("Regel anle&gen ..."), this), QStringLiteral("cmdRegel"));
    cmdRegel->setAutoDefault(false);
    lineChoice->addWidget(cmdRegel);
    lineChoice->addStretch();
    connect(cmdRegel, &QPushButton::clicked, this, &frmAuszug::cmdRegel_Click);

    dbgOhneZeile = listGrid(this, QStringLiteral("dbgOhneZeile"), QStringLiteral("Fehlt im Auszug"));
    dbgOhneZeile->setModel(m_unmatched);
    fitColumns(dbgOhneZeile, {ColumnShows::Date, ColumnShows::Amount, ColumnShows::Name, ColumnShows::Remark});
    lblOhneZeile = caption(QStringLiteral("lblOhneZeile"), dbgOhneZeile);

    // The stretch factors share out the spare height: of seven parts, three go to the matched
    // lines and two to each of the other lists.
    box->addWidget(lblZugeordnet);
    box->addWidget(dbgZugeordnet, 3);
    box->addWidget(lblFehlt);
    box->addWidget(dbgFehlt, 2);
    box->addLayout(lineChoice);
    box->addWidget(lblOhneZeile);
    box->addWidget(dbgOhneZeile, 2);

    // The view gets a new selection model with each setModel, so this connection has to follow the
    // setModel call above. Setting another model later would leave it tied to the old selection.
    connect(dbgFehlt->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showCurrentMissingLine(); });
    // A change made in the list itself or by a rule reaches the combo box and the check box this
    // way. There is no loop: showCurrentMissingLine sets them from code, and activated and
    // clicked, which write to the model, answer only to the user.
    connect(m_missing, &QAbstractItemModel::dataChanged, this, [this] { showCurrentMissingLine(); });
    connect(cboRubrik, &QComboBox::activated, this, [this] {
        const int row = dbgFehlt->currentIndex().row();
        // m_liveCategories maps the id to the name, so this looks up the id backwards from the
        // text shown. A name it does not hold gives -1, and the line's category stays as it is.
        const int category = m_liveCategories.key(cboRubrik->currentText(), -1);
        if (row >= 0 && category >= 0)
            m_missing->setCategory(row, category);
    });
    // The row is valid here, because showCurrentMissingLine disables the check box while no line
    // is current. The model may refuse the choice and then emits choiceRefused.
    connect(chkBuchen, &QCheckBox::clicked, this, [this](bool checked) { m_missing->setChosen(dbgFehlt->currentIndex().row(), checked); });
    // A line is booked in a category: without one it cannot be chosen, by the check box or in the list.
    connect(m_missing, &MissingLinesModel::choiceRefused, this, [this](int row) {
        // The refused line has to be the current one before the focus moves on, since cboRubrik
        // sets the category of the current line and of no other.
        dbgFehlt->setCurrentIndex(m_missing->index(row, MissingLinesModel::Buchen));
        m_context.messages.notice(texts::chooseCategory());
        cboRubrik->setFocus();
    });
}

void frmAuszug::buildButtons()
{
    cmdUebernehmen = named(new QPushButton(QStringLiteral("&Übernehmen"), this), QStringLiteral("cmdÜbernehmen"));
    cmdEnde = named(new QPushButton(QStringLiteral("&Ende"), this), QStringLiteral("cmdEnde"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : {cmdUebernehmen, cmdEnde}) {
        b->setAutoDefault(false); // the dialog has no default button (see keyPressEvent)
        b->setMinimumWidth(twips(this, 1650));
        row->addWidget(b);
    }
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(cmdUebernehmen, &QPushButton::clicked, this, &frmAuszug::cmdUebernehmen_Click);
    connect(cmdEnde, &QPushButton::clicked, this, &frmAuszug::cmdEnde_Click);
}

void frmAuszug::cmdDurchsuchen_Click()
{
    // Three folders are tried in turn: that of the file named in the field, then the one kept from
    // last time, then the home folder. Each of the first two is passed over when it is empty or no
    // longer a folder.
    QString folder = QFileInfo(txtDatei->text()).absolutePath();
    if (txtDatei->text().trimmed().isEmpty() || !QFileInfo(folder).isDir())
        folder = m_store->lastFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QFileDialog dialog(this, QStringLiteral("Kontoauszug öffnen"), folder);
    dialog.setObjectName(QStringLiteral("dlgDatei"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The first filter is the one in force when the dialog opens, so a statement with an unusual
    // ending can be seen without switching.
    dialog.setNameFilters({QStringLiteral("Alle Dateien (*)"),
                           QStringLiteral("Kontoauszüge (*.xml *.XML *.sta *.STA *.mt940 *.940 *.txt *.csv *.CSV)")});
    if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    txtDatei->setText(chosen);
    m_store->keepFolder(QFileInfo(chosen).absolutePath());
    warnAboutSettingsOnce(m_context, m_store->problem());
    // setText does not emit textEdited, so the comparison of the file named before has to be
    // cleared here.
    clearResult();
    cmdEinlesen->setFocus();
}

void frmAuszug::cmdEinlesen_Click()
{
    readAndCompare(false);
}

void frmAuszug::cmdSpalten_Click()
{
    readAndCompare(true);
}

// An assignment is kept per account and headings, so a file with other headings does not pick up
// columns that no longer fit. A kept one is used without a question unless ask is set; the dialog
// then starts from it, or from a guess when there is none. Nothing is returned when the user
// cancels, and the kept assignment is left as it was.
std::optional<CsvColumns> frmAuszug::columnsFor(const StatementFile& file, int account, bool ask)
{
    const QStringList headings = file.csv.columnNames();
    const std::optional<CsvColumns> kept = m_store->columnsFor(account, headings);
    if (kept && !ask)
        return kept;
    frmSpalten dialog(m_context, file.csv, QFileInfo(file.path).fileName(), cboKonto->currentText(),
                      kept.value_or(guessCsvColumns(file.csv)), this);
    if (runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.columns();
}

// With askColumns set, the column dialog comes up even when an assignment is kept; for formats
// other than CSV the flag changes nothing. The notes on rows left out come last, when the lists
// they refer to are already on the screen.
void frmAuszug::readAndCompare(bool askColumns)
{
    if (!hasAccountAndFile())
        return;
    ErrorReport report(m_context, routineRead, [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        int account = 0;
        step.required([&] { account = chosenAccount(); });
        // The two failures differ. A cancelled reading leaves m_statement and the lists untouched,
        // while a file that does not read or a statement that is not accepted clears them.
        if (!readChosenFile(account, askColumns) || !acceptStatement(*m_statement))
            return;
        // The account is stored only now. Had it been set earlier, a cancelled reading would leave
        // the old comparison on the screen with another account in m_account, which cmdRegel_Click
        // and compare use.
        m_account = account;
        step.required([&] { compare(); });
        showReconciliation();
        tellWhatWasLeftOut();
    });
}

void frmAuszug::tellWhatWasLeftOut()
{
    if (m_statement && !m_statement->notes.isEmpty())
        m_context.messages.notice(m_statement->notes);
}

bool frmAuszug::hasAccountAndFile()
{
    if (cboKonto->currentText().isEmpty()) {
        m_context.messages.notice(texts::chooseAccount());
        cboKonto->setFocus();
        return false;
    }
    if (txtDatei->text().trimmed().isEmpty()) {
        m_context.messages.notice(QStringLiteral("Bitte wählen Sie noch die Datei des Kontoauszugs aus."));
        txtDatei->setFocus();
        return false;
    }
    return true;
}

// The combo box holds only names, filled when the window opened, so the id is looked up afresh for
// each reading. A name without an id throws, which is why the call has to stand inside
// ErrorReport's run.
int frmAuszug::chosenAccount() const
{
    const auto id = idForName(m_context.db, MasterTable::Konto, cboKonto->currentText(), m_context.clock.now());
    if (!id)
        throw ownError(OwnError::NoCurrentRecord);
    return *id;
}

// Only a StatementError is handled here, as something the user can put right by choosing another
// file. Other exceptions pass on to the report in readAndCompare. m_statement is replaced last,
// after every point at which the user can cancel.
bool frmAuszug::readChosenFile(int account, bool askColumns)
{
    const QString path = txtDatei->text().trimmed();
    try {
        // Only the opening runs under the busy cursor; the column dialog that may follow needs the
        // normal one.
        const StatementFile file = whileBusy([&] { return openStatementFile(path); });
        CsvColumns columns;
        if (file.format == StatementFormat::Csv) {
            const auto chosen = columnsFor(file, account, askColumns);
            if (!chosen)
                return false; // cancelled: the comparison shown stays
            columns = *chosen;
        }
        std::optional<Statement> statement = readOneAccount(file, columns);
        if (!statement)
            return false; // no account of the file chosen: what was shown stays
        // This comes before acceptStatement has looked at the currency and the sums. A column
        // assignment that has read the file is therefore kept even when the statement is not
        // compared in the end.
        keepChoices(file, account, columns);
        m_statement = std::move(statement);
    } catch (const StatementError& error) {
        refuseFile(error);
        return false;
    }
    return true;
}

// The statement of the file; of a file of several accounts that of the account the user chooses
// (nothing when they choose none).
std::optional<Statement> frmAuszug::readOneAccount(const StatementFile& file, const CsvColumns& columns)
{
    // The first attempt names no account. When the file holds several, the exception brings their
    // list, which is copied out so that the dialog opens after the handler has ended. The second
    // reading then names the account chosen.
    QStringList accounts;
    try {
        return whileBusy([&] { return readStatement(file, columns); });
    } catch (const SeveralAccountsError& several) {
        accounts = several.accounts();
    }
    const auto chosen = chooseStatementAccount(this, QFileInfo(file.path).fileName(), accounts);
    if (!chosen)
        return std::nullopt;
    return whileBusy([&] { return readStatement(file, columns, *chosen); });
}

// What the statement says of itself, before it is compared with the ledger: one in another currency
// is refused; where its own figures do not add up (a damaged or incomplete file), the user is told by
// how much and decides whether it is compared. Refused or not compared, what was shown goes.
bool frmAuszug::acceptStatement(const Statement& statement)
{
    // At most one message appears: a statement in another currency is refused outright, and its
    // sums are not examined.
    bool accepted = true;
    if (const auto refusal = currencyRefusal(statement, ledgerCurrency(m_context.db))) {
        m_context.messages.show({*refusal, MessageIcon::Exclamation, MessageButtons::Ok});
        txtDatei->setFocus();
        accepted = false;
    } else if (const QStringList faults = arithmeticFaults(statement); !faults.isEmpty()) {
        QStringList question{QStringLiteral("Die Zahlen des Kontoauszugs stimmen in sich nicht überein; die Datei ist "
                                            "beschädigt oder unvollständig:")};
        question << faults << QStringLiteral("Wollen Sie ihn trotzdem mit dem Haushaltsbuch abgleichen?");
        // Only an explicit Yes goes on to the comparison; closing the message in another way
        // counts as a refusal.
        accepted = m_context.messages.show({question, MessageIcon::Exclamation, MessageButtons::YesNo}) == Answer::Yes;
    }
    if (!accepted) {
        // The caller passes *m_statement, so the parameter statement refers to what is destroyed
        // here and must not be read after this line.
        m_statement.reset();
        clearResult();
    }
    return accepted;
}

void frmAuszug::keepChoices(const StatementFile& file, int account, const CsvColumns& columns)
{
    // The assignment is kept once it has read the file.
    if (file.format == StatementFormat::Csv)
        m_store->keep(account, file.csv.columnNames(), columns);
    // The folder is also kept when the path was typed and not chosen with cmdDurchsuchen, so the
    // next file dialog can start there.
    m_store->keepFolder(QFileInfo(file.path).absolutePath());
    warnAboutSettingsOnce(m_context, m_store->problem());
}

void frmAuszug::refuseFile(const StatementError& error)
{
    // The lists of the statement before go, so that "Übernehmen" cannot take them over for this file.
    m_statement.reset();
    clearResult();
    m_context.messages.notice(error.lines());
    txtDatei->setFocus();
}

// Needs m_account and m_statement to be set. It only computes: the caller has to call
// showReconciliation afterwards, or the lists stay empty.
void frmAuszug::compare()
{
    // The lists let go of the comparison before it goes: should comparing fail, they show none.
    clearResult();
    const auto busy = busyCursor();
    m_reconciliation = reconcile(m_context.db, m_account, *m_statement);
    // Read again with every comparison, because showReconciliation hands these names to the list
    // of missing lines and the categories may have changed since the window opened.
    m_liveCategories = bookableCategoryNames(m_context.db, m_context.clock.now());
}

// Drops the comparison but not m_statement. compare relies on that: it clears first and then
// compares the statement still held.
void frmAuszug::clearResult()
{
    m_reconciliation.reset();
    showReconciliation();
}

// Brings every widget into line with m_reconciliation; without a comparison the null pointers
// empty the lists and the captions lose their counts. The models come first, since the current
// rows and the line's controls further down are taken from them.
void frmAuszug::showReconciliation()
{
    const Reconciliation* r = m_reconciliation ? &*m_reconciliation : nullptr;
    m_matched->show(r ? &r->matched : nullptr);
    m_missing->show(r ? &r->missingInLedger : nullptr, m_liveCategories);
    // Bookings already in the ledger may stand in a category that can no longer be booked, so they
    // are named from categoryNames and not from m_liveCategories. Without a comparison the
    // database is not asked.
    m_unmatched->show(r ? &r->missingOnStatement : nullptr, r ? categoryNames(m_context.db) : QHash<int, QString>());

    const qsizetype ticked = r ? std::count_if(r->matched.cbegin(), r->matched.cend(),
                                               [](const MatchedLine& m) { return m.state == MatchState::AlreadyTicked; })
                               : 0;
    lblZugeordnet->setText(r ? QStringLiteral("&Zugeordnet: %1, davon %2 bereits gecheckt")
                                   .arg(count(r->matched.size(), QStringLiteral("Zeile"), QStringLiteral("Zeilen")), formatCount(ticked))
                             : QStringLiteral("&Zugeordnet"));
    lblFehlt->setText(r ? QStringLiteral("&Fehlt im Haushaltsbuch: %1")
                              .arg(count(r->missingInLedger.size(), QStringLiteral("Zeile"), QStringLiteral("Zeilen")))
                        : QStringLiteral("&Fehlt im Haushaltsbuch"));
    lblOhneZeile->setText(r ? QStringLiteral("Fehlt im &Auszug: %1")
                                  .arg(count(r->missingOnStatement.size(), QStringLiteral("Buchung"), QStringLiteral("Buchungen")))
                            : QStringLiteral("Fehlt im &Auszug"));
    // Making the first row current lets the category and the check box refer to a line at once. An
    // empty list has no current row, and the controls below it are then disabled.
    for (QTableView* grid : {dbgZugeordnet, dbgFehlt, dbgOhneZeile}) {
        if (grid->model()->rowCount() > 0)
            grid->setCurrentIndex(grid->model()->index(0, 0));
    }
    showFigures();
    // Called directly because currentRowChanged need not come, for instance when the list of
    // missing lines is empty and no row becomes current.
    showCurrentMissingLine();
}

void frmAuszug::showFigures()
{
    // Besides the text, the palette is put back to the window's, or an emptied label would keep
    // the red of its last difference.
    if (!m_reconciliation) {
        for (QLabel* label : {lblFormat, lblZeitraum, lblAnfangAuszug, lblAnfangBuch, lblAnfangDifferenz, lblEndeAuszug,
                              lblEndeBuch, lblEndeDifferenz}) {
            setValueLabel(label, QString());
            label->setPalette(palette());
        }
        return;
    }
    const Reconciliation& r = *m_reconciliation;
    const Statement& s = r.statement;
    setValueLabel(lblFormat, s.currency.isEmpty() ? formatName(s.format)
                                                  : QStringLiteral("%1, Währung %2").arg(formatName(s.format), s.currency));
    setValueLabel(lblZeitraum, s.from.isValid() ? QStringLiteral("%1 bis %2").arg(formatDate(s.from), formatDate(s.to)) : QString());
    const auto stated = [](const std::optional<StatedBalance>& balance) {
        return balance ? formatAmount(balance->amount) : QStringLiteral("–");
    };
    setValueLabel(lblAnfangAuszug, stated(s.opening));
    // An absent balance is worded differently on each side: the statement's shows a dash, as the
    // file states none, while the ledger's shows "festgeschrieben".
    const auto ledger = [](const std::optional<Cents>& balance) {
        return balance ? formatAmount(*balance) : QStringLiteral("festgeschrieben");
    };
    setValueLabel(lblAnfangBuch, ledger(r.ledgerOpening));
    showDifference(lblAnfangDifferenz, r.openingDifference());
    setValueLabel(lblEndeAuszug, stated(s.closing));
    setValueLabel(lblEndeBuch, ledger(r.ledgerClosing));
    showDifference(lblEndeDifferenz, r.closingDifference());
}

void frmAuszug::showCurrentMissingLine()
{
    // Row -1 means that no line is current. Then, as for a frozen line, the category is empty, the
    // check box is clear and both are disabled.
    const int row = dbgFehlt->currentIndex().row();
    const bool open = row >= 0 && !m_missing->isFrozen(row);
    cboRubrik->setEnabled(open);
    chkBuchen->setEnabled(open);
    // A frozen line cannot be booked, yet its text can still serve for a new rule, so this button
    // asks only for a current line.
    cmdRegel->setEnabled(row >= 0);
    const QString category = m_liveCategories.value(m_missing->category(row));
    // Index -1 leaves the combo box blank. That happens for a line without a category and for one
    // whose category is not among the bookable ones.
    cboRubrik->setCurrentIndex(open && !category.isEmpty() ? cboRubrik->findText(category) : -1);
    chkBuchen->setChecked(open && m_missing->isChosen(row));
}

// Keeps the order in which liveNames gives the names and removes those that m_liveCategories
// lacks, so m_liveCategories must be loaded first. The names offered can thus be turned back into
// ids when the user picks one.
void frmAuszug::fillBookableCategories()
{
    QStringList names = liveNames(m_context.db, MasterTable::Rubrik, m_context.clock.now());
    const QStringList bookable = m_liveCategories.values();
    names.removeIf([&](const QString& name) { return !bookable.contains(name); });
    fillNameList(cboRubrik, names);
}

void frmAuszug::cmdRegel_Click()
{
    const int row = dbgFehlt->currentIndex().row();
    if (!m_reconciliation || row < 0 || row >= m_reconciliation->missingInLedger.size())
        return;
    const StatementLine& line = m_reconciliation->missingInLedger[row].line;
    Rule rule;
    // The counterparty is preferred as the rule's text, and the purpose text steps in when it is
    // blank. simplified() trims the ends and joins runs of blanks, so "Miete   Mai " becomes
    // "Miete Mai".
    rule.text = line.counterparty.simplified().isEmpty() ? line.text.simplified() : line.counterparty.simplified();
    rule.account = m_account;
    // A line without a category reports a negative number; the rule is given 0 instead.
    rule.category = std::max(m_missing->category(row), 0);
    frmRegeln rules(m_context, this);
    rules.prepareNewRule(rule);
    runModal(rules);
    if (m_context.ending)
        return;
    // The rules as they are now propose again for every line whose category the user has not set.
    runShowingFailure(m_context, [this] {
        // Built once from the rules as stored after the dialog, so rules changed or deleted there
        // count as well as the new one.
        const RuleMatcher matcher(allRules(m_context.db));
        QList<MissingLine>& lines = m_reconciliation->missingInLedger;
        for (int i = 0; i < int(lines.size()); ++i) {
            // A category the user set is at least 0 and no proposal, so the line is passed over.
            // One with -1 or an earlier proposal is open, unless it is frozen or lies outside the
            // period.
            const bool open = !lines[i].frozen && !lines[i].outsidePeriod && (m_missing->isProposal(i) || m_missing->category(i) < 0);
            // proposeByRule fills proposedCategory in the line, and propose carries it to the
            // list. Where it returns false, propose is not called and the line keeps what the list
            // showed.
            if (open && proposeByRule(matcher, m_account, lines[i]))
                m_missing->propose(i, *lines[i].proposedCategory);
        }
    });
}

bool frmAuszug::hasUntakenWork() const
{
    if (!m_reconciliation)
        return false;
    // Built in the same way as in cmdUebernehmen_Click, so the question on leaving comes exactly
    // when "Übernehmen" would have something to write.
    const Takeover takeover = takeoverOf(*m_reconciliation, m_missing->chosenCategories());
    return !takeover.isEmpty();
}

// How many lines a take-over changes before a backup generation is written first.
constexpr qsizetype largeTakeover = 100;

// Nothing is written before the user has agreed. If ticks and new bookings together exceed
// largeTakeover, a backup has to succeed as well: 100 go through without one, 101 need it, and a
// failed or declined backup ends the take-over.
void frmAuszug::cmdUebernehmen_Click()
{
    if (!m_reconciliation) {
        m_context.messages.notice(QStringLiteral("Bitte lesen Sie zuerst einen Kontoauszug ein."));
        (txtDatei->text().trimmed().isEmpty() ? static_cast<QWidget*>(txtDatei) : cmdEinlesen)->setFocus();
        return;
    }
    // The counts in the question and the later writing use this one object, so what is written is
    // what the user was asked about.
    const Takeover takeover = takeoverOf(*m_reconciliation, m_missing->chosenCategories());
    if (takeover.isEmpty()) {
        m_context.messages.notice({QStringLiteral("Es gibt nichts zu übernehmen: Keine zugeordnete Buchung ist noch zu checken,"),
                                   QStringLiteral("und keine fehlende Zeile ist zum Buchen gewählt.")});
        return;
    }
    // With 3 ticks, 1 transfer and 2 lines to book, the question reads "3 Buchungen werden als
    // gecheckt markiert,", then the line on the counter-booking of 1 transfer, then "2 Zeilen
    // werden neu gebucht und gecheckt.". The middle line is left out when there are no transfers.
    QStringList question{
        QStringLiteral("%1 als gecheckt markiert,").arg(count(takeover.tick.size(), QStringLiteral("Buchung wird"), QStringLiteral("Buchungen werden")))};
    if (const int transfers = takeover.transfers(); transfers > 0) {
        question << (transfers == 1 ? QStringLiteral("dazu die Gegenbuchung von 1 Umbuchung auf dem anderen Konto,")
                                    : QStringLiteral("dazu die Gegenbuchungen von %1 Umbuchungen auf den anderen Konten,").arg(formatCount(transfers)));
    }
    question << QStringLiteral("%1 neu gebucht und gecheckt.").arg(count(takeover.book.size(), QStringLiteral("Zeile wird"), QStringLiteral("Zeilen werden")))
             << QStringLiteral("Wollen Sie den Kontoauszug so übernehmen?");
    const Answer answer = m_context.messages.show({question, MessageIcon::Question, MessageButtons::YesNo});
    if (answer != Answer::Yes)
        return;
    // A large take-over changes much of the account: a backup generation of the ledger first.
    if (takeover.tick.size() + takeover.book.size() > largeTakeover
        && !backUpBefore(m_context, this, QStringLiteral("der Übernahme des Kontoauszugs")))
        return;

    ErrorReport report(m_context, routineTakeOver, [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        TakeoverResult result;
        // The inner scope ends the busy cursor before one of the messages below opens.
        step.required([&] {
            const auto busy = busyCursor();
            result = takeOver(m_context.db, takeover, m_context.clock.now());
        });
        if (result.outcome == TakeoverOutcome::Changed) {
            m_context.messages.notice({QStringLiteral("Ein anderes Programm hat die Buchungen dieses Kontos inzwischen geändert;"),
                                       QStringLiteral("es wurde nichts übernommen. Der Kontoauszug wird neu abgeglichen.")});
        } else if (result.outcome == TakeoverOutcome::Miscounted) {
            m_context.messages.notice({QStringLiteral("Es wurden %1 statt %2 gecheckt;")
                                           .arg(count(result.ticksWritten, QStringLiteral("Buchung"), QStringLiteral("Buchungen")),
                                                formatCount(result.ticksAsked)),
                                       QStringLiteral("es wurde nichts übernommen. Der Kontoauszug wird neu abgeglichen.")});
        } else if (result.outcome == TakeoverOutcome::Refused) {
            // refusal is dereferenced without a test, so this outcome must come with one.
            m_context.messages.notice(result.refusal->lines + QStringList{QStringLiteral("Es wurde nichts übernommen.")});
        } else {
            QString ticked = count(result.ticked, QStringLiteral("Buchung"), QStringLiteral("Buchungen"));
            if (result.counterBookings > 0)
                ticked += QStringLiteral(" und ") + count(result.counterBookings, QStringLiteral("Gegenbuchung"), QStringLiteral("Gegenbuchungen"));
            m_context.messages.show({{QStringLiteral("Kontoauszug wurde übernommen:"),
                                      QStringLiteral("%1 gecheckt, %2 neu gebucht.")
                                          .arg(ticked, count(result.booked, QStringLiteral("Zeile"), QStringLiteral("Zeilen")))},
                                     MessageIcon::Information,
                                     MessageButtons::Ok});
        }
        // The lists show the ledger as it is now: after a takeover every line matches a ticked booking.
        step.independent([&] { compare(); });
        // Needed after each outcome, since compare does not touch the widgets once it has a
        // result. If comparing fails, it has already cleared the old comparison, and the lists
        // stay empty instead of offering lines that are already booked.
        showReconciliation();
    });
}

void frmAuszug::cmdEnde_Click()
{
    if (hasUntakenWork()) {
        const Answer answer = m_context.messages.show(
            {texts::reallyLeave(QStringLiteral("Wollen Sie den Abgleich beenden, ohne ihn zu übernehmen?")),
             MessageIcon::Exclamation, MessageButtons::YesNo});
        if (answer != Answer::Yes)
            return;
    }
    // accept() and not reject(), because reject() leads back into this method and would ask
    // without end.
    accept();
}

// Escape and the window's close button reach QDialog::reject, so both ask the same question as
// "Ende". After a No the dialog is still visible, and Qt then ignores the closing of the window.
void frmAuszug::reject()
{
    cmdEnde_Click();
}

void frmAuszug::keyPressEvent(QKeyEvent* event)
{
    // Enter presses a focused button; in a field or a list it does nothing, since no button is the
    // default. Escape goes through reject(), which asks as "Ende" does.
    if (!pressFocusedButtonOnEnter(event))
        QDialog::keyPressEvent(event);
}

} // namespace zelvin
