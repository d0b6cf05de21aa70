/*
 * Shows income, expenses and what is left per month as a chart with a table below, and saves the
 * chart as a picture or prints the figures. The constructor builds the widgets, lays them out and
 * calls load(), which fills the two lists and shows the default period. load() and
 * cmdAnzeigen_Click() both fetch a MonthlyHistory and pass it to showHistory(), which keeps it in
 * m_history and its name in m_chosen. Tooltips, printing and the redraw after a change of colours
 * work from that kept state, not from what the fields say in the meantime.
 */
#include "frmverlauf.h"

#include "history/historychart.h"
#include "history/historypage.h"
#include "history/historytable.h"
#include "printing/reportoutput.h"
#include "printing/reportpreview.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/dates.h"
#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/texts.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/fields.h"
#include "core/widgets/filetowrite.h"
#include "core/widgets/gridview.h"
#include "core/widgets/helptopics.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QVBoxLayout>

namespace zelvin {

namespace {

// A month field: digits and full stops ("03.1997"), the whole text selected on focus.
QLineEdit* monthField(QWidget* parent, const QString& name)
{
    auto* field = named(new QLineEdit(parent), name);
    field->setMaxLength(7);
    // Measured on eight characters although at most seven can be typed, so a full entry such as
    // "03.1997" fits with room to spare.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00.00000")) + 16);
    // This only keeps other characters out: "1..9" can still be typed. Whether the text is a month
    // is decided by parseMonth() when the chart is asked for.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
    selectAllOnFocus(field);
    return field;
}

// Each item shows the entry's text and carries its ID as item data, which readChoice() reads back.
void fillEntries(QComboBox* list, const QList<HistoryEntry>& entries)
{
    list->clear();
    for (const HistoryEntry& entry : entries)
        list->addItem(entry.shown, entry.id);
    // Qt selects the first item added to an empty list by itself. Index -1 undoes that, and
    // readChoice() takes it as "nothing chosen yet".
    list->setCurrentIndex(-1);
}

} // namespace

frmVerlauf::frmVerlauf(Context& context, QPrinter* printer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_context(context), m_printer(printer)
{
    setObjectName(QStringLiteral("frmVerlauf"));
    setWindowTitle(QStringLiteral("Verlauf der Monate"));
    setHelpTopic(this, HelpTopic::History);
    setSizeGripEnabled(true);

    askImageFile = [this](const QString& suggestion) {
        return askFileToWrite(m_context, this,
                              {QStringLiteral("dlgBild"), QStringLiteral("Grafik als Bild speichern"), suggestion,
                               QStringLiteral("PNG-Bilder (*.png)"), QStringLiteral("png"), &setting::pictureFolder});
    };
    askPdfFile = [this](const QString& suggestion) { return askPdfFileToWrite(m_context, this, suggestion); };

    // The widgets must all exist before layOut() places them and setTabChain() and the connections
    // use them.
    buildChoice();
    buildPeriod();
    buildChart();
    buildTable();
    buildButtons();
    layOut();

    setTabChain({optAlleKonten, optKonto, cboKonto, optRubrik, cboRubrik, txtVon, txtBis, cmdAnzeigen, dbgVerlauf,
                 cmdBild, cmdDrucken, cmdEnde});

    connect(cmdAnzeigen, &QPushButton::clicked, this, &frmVerlauf::cmdAnzeigen_Click);
    connect(cmdBild, &QPushButton::clicked, this, &frmVerlauf::cmdBild_Click);
    connect(cmdDrucken, &QPushButton::clicked, this, &frmVerlauf::cmdDrucken_Click);
    connect(cmdEnde, &QPushButton::clicked, this, &QDialog::accept);

    const ProgramSettings settings(m_context.programDir);
    warnAboutSettingsOnce(m_context, settings.problem());
    QSize size = settings.value(setting::historyWindowSize);
    // Without a usable stored size the window opens at 960 x 760.
    if (!size.isValid() || size.isEmpty())
        size = QSize(960, 760);
    // Each side is cut on its own to what the screen offers: 960 x 760 with 1280 x 720 available
    // becomes 960 x 720. A size stored on a larger screen thus still fits.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
    // Comes after resize(), because load() also centres the window.
    load();
    optAlleKonten->setFocus();
}

// Defined here and not in the header, where QPrinter is only declared: the unique_ptr needs the
// full type to delete it.
frmVerlauf::~frmVerlauf() = default;

void frmVerlauf::buildChoice()
{
    optAlleKonten = named(new QRadioButton(QStringLiteral("&Alle Konten"), this), QStringLiteral("optAlleKonten"));
    optKonto = named(new QRadioButton(QStringLiteral("&Konto:"), this), QStringLiteral("optKonto"));
    optRubrik = named(new QRadioButton(QStringLiteral("&Rubrik:"), this), QStringLiteral("optRubrik"));
    cboKonto = named(new QComboBox(this), QStringLiteral("cboKonto"));
    cboRubrik = named(new QComboBox(this), QStringLiteral("cboRubrik"));
    cboKonto->setAccessibleName(QStringLiteral("Konto"));
    cboRubrik->setAccessibleName(QStringLiteral("Rubrik"));
    cboKonto->setMinimumContentsLength(16);
    cboRubrik->setMinimumContentsLength(16);
    // The three buttons share one parent, so Qt lets only one of them be checked. One is checked
    // from the start, and readChoice() falls back to all accounts.
    optAlleKonten->setChecked(true);
    // Choosing an entry in a list chooses what it lists.
    connect(cboKonto, &QComboBox::activated, this, [this] { optKonto->setChecked(true); });
    // The signal activated comes only from the user's own choice, so fillEntries() can fill and
    // reset the lists without switching the radio buttons.
    connect(cboRubrik, &QComboBox::activated, this, [this] { optRubrik->setChecked(true); });
}

void frmVerlauf::buildPeriod()
{
    lblVon = named(new QLabel(QStringLiteral("&Von Monat:"), this), QStringLiteral("lblVon"));
    lblBis = named(new QLabel(QStringLiteral("B&is Monat:"), this), QStringLiteral("lblBis"));
    txtVon = monthField(this, QStringLiteral("txtVon"));
    txtBis = monthField(this, QStringLiteral("txtBis"));
    // The "&" in a label's text works as a shortcut only through its buddy: it moves the focus to
    // the field.
    lblVon->setBuddy(txtVon);
    lblBis->setBuddy(txtBis);
    lblVon->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblBis->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtVon->setAccessibleName(QStringLiteral("Von Monat"));
    txtBis->setAccessibleName(QStringLiteral("Bis Monat"));
    txtVon->setPlaceholderText(QStringLiteral("MM.JJJJ"));
    txtBis->setPlaceholderText(QStringLiteral("MM.JJJJ"));
}

void frmVerlauf::buildButtons()
{
    cmdAnzeigen = named(new QPushButton(QStringLiteral("An&zeigen"), this), QStringLiteral("cmdAnzeigen"));
    cmdBild = named(new QPushButton(QStringLiteral("Als &Bild speichern ..."), this), QStringLiteral("cmdBild"));
    cmdDrucken = named(new QPushButton(QStringLiteral("&Drucken ..."), this), QStringLiteral("cmdDrucken"));
    cmdEnde = named(new QPushButton(QStringLiteral("&Ende"), this), QStringLiteral("cmdEnde"));
    // Push buttons in a dialog are auto-default unless told otherwise, and one that has the focus
    // would take Enter for itself.
    for (QPushButton* button : {cmdBild, cmdDrucken, cmdEnde})
        button->setAutoDefault(false);
    // Enter draws the chart of what the fields say.
    cmdAnzeigen->setDefault(true);
}

void frmVerlauf::buildChart()
{
    chtVerlauf = named(new QChartView(this), QStringLiteral("chtVerlauf"));
    chtVerlauf->setRenderHint(QPainter::Antialiasing);
    // The chart takes no keyboard focus, in keeping with the tab chain, which leaves it out.
    chtVerlauf->setFocusPolicy(Qt::NoFocus);
    chtVerlauf->setMinimumHeight(260);
    chtVerlauf->setAccessibleName(QStringLiteral("Grafik"));
    lblHinweis = named(new QLabel(this), QStringLiteral("lblHinweis"));
    lblHinweis->setWordWrap(true);
}

void frmVerlauf::buildTable()
{
    // The view does not own its model, so the dialog is made the parent and deletes it.
    m_table = new HistoryTableModel(this);
    dbgVerlauf = named(new GridView(this), QStringLiteral("dbgVerlauf"));
    dbgVerlauf->setModel(m_table);
    dbgVerlauf->setAccessibleName(QStringLiteral("Zahlen der Monate"));
    dbgVerlauf->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgVerlauf->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgVerlauf->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgVerlauf->verticalHeader()->hide();
    dbgVerlauf->verticalHeader()->setDefaultSectionSize(dbgVerlauf->fontMetrics().height() + 6);
    // The columns share the whole width evenly and follow the window's size, so the user cannot
    // drag them.
    dbgVerlauf->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    dbgVerlauf->setMinimumHeight(120);
}

// From the top: what the chart is of, the period, the chart and its note, the table, the buttons.
void frmVerlauf::layOut()
{
    auto* choice = new QHBoxLayout;
    choice->addWidget(optAlleKonten);
    choice->addSpacing(12);
    choice->addWidget(optKonto);
    choice->addWidget(cboKonto, 1);
    choice->addSpacing(12);
    choice->addWidget(optRubrik);
    choice->addWidget(cboRubrik, 1);
    auto* period = new QHBoxLayout;
    period->addWidget(lblVon);
    period->addWidget(txtVon);
    period->addSpacing(12);
    period->addWidget(lblBis);
    period->addWidget(txtBis);
    period->addSpacing(12);
    period->addWidget(cmdAnzeigen);
    period->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdBild);
    buttons->addWidget(cmdDrucken);
    buttons->addStretch();
    buttons->addWidget(cmdEnde);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addLayout(period);
    // Height to spare is split 3 to 2 between chart and table, as far as their minimum heights
    // allow: of 500 pixels the chart gets 300, the table 200. The note between them takes only
    // what its text needs.
    layout->addWidget(chtVerlauf, 3);
    layout->addWidget(lblHinweis);
    layout->addWidget(dbgVerlauf, 2);
    layout->addLayout(buttons);
}

void frmVerlauf::load()
{
    // When the user ends the program from the error report, the window closes as rejected, and
    // done() still stores its size.
    ErrorReport report(m_context, QStringLiteral("Form_Load (frmVerlauf)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        step.independent([this] { centreOnScreen(this); });
        step.independent([this] {
            // One reading of the clock serves both lists, so they are made for the same moment.
            const QDateTime now = m_context.clock.now();
            fillEntries(cboKonto, historyEntries(m_context.db, MasterTable::Konto, now));
            fillEntries(cboRubrik, historyEntries(m_context.db, MasterTable::Rubrik, now));
        });
        const MonthPeriod period = defaultHistoryPeriod(m_context.clock.today());
        // The fields are filled before the ledger's figures are read, so they name the period even
        // if that reading fails.
        txtVon->setText(formatMonth(period.from));
        txtBis->setText(formatMonth(period.to));
        MonthlyHistory history;
        // A HistoryChoice left at its defaults means all accounts, which matches the button
        // checked in buildChoice().
        step.required([&] { history = monthlyHistory(m_context.db, HistoryChoice{}, period.from, period.to); });
        // The name is the button's text without its shortcut mark: "&Alle Konten" becomes "Alle
        // Konten".
        step.independent([&] { showHistory(history, optAlleKonten->text().remove(u'&')); });
    });
}

std::optional<HistoryChoice> frmVerlauf::readChoice()
{
    // Gives the ID of the list's chosen entry. With none chosen it says what is missing, puts the
    // focus on the list and returns nothing, so the caller only has to stop.
    const auto chosenIn = [this](QComboBox* list, const QString& missing) -> std::optional<int> {
        if (list->currentIndex() < 0) {
            m_context.messages.notice(missing);
            list->setFocus();
            return std::nullopt;
        }
        return list->currentData().toInt();
    };
    if (optKonto->isChecked()) {
        const auto id = chosenIn(cboKonto, texts::chooseAccount());
        if (!id)
            return std::nullopt;
        return HistoryChoice{HistoryChoice::Kind::Account, *id};
    }
    if (optRubrik->isChecked()) {
        const auto id = chosenIn(cboRubrik, texts::chooseCategory());
        if (!id)
            return std::nullopt;
        return HistoryChoice{HistoryChoice::Kind::Category, *id};
    }
    return HistoryChoice{};
}

// Checks the choice, then each month, then the period as a whole. The first refusal shows its
// notice and returns before anything is read, so the chart, the table and m_history stay as they
// were.
void frmVerlauf::cmdAnzeigen_Click()
{
    ErrorReport report(m_context, QStringLiteral("cmdAnzeigen_Click (frmVerlauf)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        const std::optional<HistoryChoice> choice = readChoice();
        if (!choice)
            return;
        const auto refuse = [this](QLineEdit* field, const QStringList& lines) {
            m_context.messages.notice(lines);
            field->setFocus();
            field->selectAll();
        };
        const auto from = parseMonth(txtVon->text());
        if (!from)
            return refuse(txtVon, wrongMonthText());
        const auto to = parseMonth(txtBis->text());
        if (!to)
            return refuse(txtBis, wrongMonthText());
        // Both months are valid here but do not make an allowed period together; the first field
        // is marked for it.
        if (const auto refusal = refuseHistoryPeriod(*from, *to))
            return refuse(txtVon, *refusal);
        // Written back in one form only after every check has passed, so a refused entry stays as
        // the user typed it.
        txtVon->setText(formatMonth(*from));
        txtBis->setText(formatMonth(*to));

        // The name is taken from the same widgets as the choice and becomes m_chosen, which titles
        // the chart and goes to the printed pages.
        QString chosen = optAlleKonten->text().remove(u'&');
        if (choice->kind == HistoryChoice::Kind::Account)
            chosen = cboKonto->currentText();
        else if (choice->kind == HistoryChoice::Kind::Category)
            chosen = cboRubrik->currentText();
        MonthlyHistory history;
        step.required([&] { history = monthlyHistory(m_context.db, *choice, *from, *to); });
        step.independent([&] { showHistory(history, chosen); });
    });
}

// Makes a history the one shown: state, chart, tooltips, note and table. changeEvent() passes
// m_history and m_chosen themselves, so the parameters may refer to the members. Assigning them to
// themselves changes nothing, but clearing a member first would empty the parameter too.
void frmVerlauf::showHistory(const MonthlyHistory& history, const QString& chosen)
{
    m_history = history;
    m_chosen = chosen;
    // Clears the text and tooltip that belong to the old chart before it goes.
    pointAt(false, -1, QString());

    const ChartLook look = chartLookFor(palette());
    const HistoryChart parts = buildHistoryChart(history, historyTitle(chosen, history), look);
    // setChart() takes over the new chart and leaves the old one to the caller, so it is deleted
    // here, after the exchange. Its series go with it, and with them their connections.
    QChart* before = chtVerlauf->chart();
    chtVerlauf->setChart(parts.chart);
    delete before;

    // value() gives a default month for an index outside the list instead of failing. pointAt()
    // then drops the text made from it.
    const auto month = [this](int index) { return m_history.months.value(index).month; };
    // parts is captured by value, because the signal comes long after this method has returned.
    // The pointers in it stay good as long as the chart whose series sends the signal.
    connect(parts.bars, &QStackedBarSeries::hovered, this, [this, parts, month](bool resting, int index, QBarSet* set) {
        const MonthFigures figures = m_history.months.value(index);
        pointAt(resting, index, monthAmountText(month(index), set == parts.income ? figures.income : figures.expenses, m_history.currency));
    });
    const auto pointOnLine = [this, month](QLineSeries* line, const QString& what, bool balance) {
        connect(line, &QLineSeries::hovered, this, [this, month, what, balance](const QPointF& point, bool resting) {
            // On a line x counts the months from 0, and the pointer may rest between two points.
            // The nearer month is taken: 2.4 gives index 2, 2.6 gives index 3.
            const int index = qRound(point.x());
            const MonthFigures figures = m_history.months.value(index);
            const Cents amount = balance ? figures.balance.value_or(0) : figures.left();
            pointAt(resting, index, monthAmountText(month(index), amount, m_history.currency) + QStringLiteral(" (%1)").arg(what));
        });
    };
    pointOnLine(parts.left, QStringLiteral("übrig"), false);
    // The chart may have no balance line; the pointer is then null and there is nothing to
    // connect.
    if (parts.balance)
        pointOnLine(parts.balance, QStringLiteral("Kontostand"), true);

    QStringList notes;
    // Left out for a single account. With no note at all the label is set to an empty text, which
    // also removes the note of the history shown before.
    if (history.choice.kind != HistoryChoice::Kind::Account)
        notes << QStringLiteral("Umbuchungen zwischen Ihren eigenen Konten zählen hier weder als Einnahme noch als Ausgabe.");
    if (history.frozenUntil)
        notes << frozenNote(history);
    lblHinweis->setText(notes.join(u' '));

    // Handed over each time, because a change between light and dark colours reaches the table
    // through this method as well.
    m_table->setTextPalette(palette());
    m_table->setHistory(history);
    dbgVerlauf->scrollToTop();
}

// Sets what pointedAt() returns and the tooltip together, so the two agree. A pointer that has
// left, or an index outside the months, clears both: with twelve months 0 to 11 are accepted, and
// the -1 from showHistory() is not.
void frmVerlauf::pointAt(bool resting, int month, const QString& text)
{
    if (!resting || month < 0 || month >= m_history.months.size()) {
        m_pointed.clear();
        QToolTip::hideText();
        return;
    }
    m_pointed = text;
    QToolTip::showText(QCursor::pos(), text, chtVerlauf);
}

void frmVerlauf::cmdBild_Click()
{
    ErrorReport report(m_context, QStringLiteral("cmdBild_Click (frmVerlauf)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        const QString file = askImageFile(QDir::home().filePath(QStringLiteral("Verlauf.png")));
        if (file.isEmpty())
            return;
        // The picture is taken from the chart as it stands in the window, with its present size
        // and colours, and only after the file has been named.
        step.required([&] { savePng(chtVerlauf->grab().toImage(), file, keptFiles(m_context)); });
    });
}

void frmVerlauf::cmdDrucken_Click()
{
    ErrorReport report(m_context, QStringLiteral("cmdDrucken_Click (frmVerlauf)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        step.required([&] {
            // Without the main window's printer one is made at the first printing and kept in
            // m_ownPrinter, so later printings from this window use the same one.
            if (!m_printer) {
                m_ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
                m_printer = m_ownPrinter.get();
            }
            // The pages are made from the figures shown now. Months or a choice changed since
            // without "Anzeigen" do not reach the paper.
            const HistoryPages pages(m_history, m_chosen, m_context.clock.now());
            showPreview(pages, *m_printer, askPdfFile, m_context, this);
        });
    });
}

// The redraw needs no reading of the ledger, as it uses the kept history. Until the first history
// has been shown the months are empty, so an event arriving while the window is still being built
// does not touch a chart or table that may not exist yet.
void frmVerlauf::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A desktop turned dark (or light again) while the window is open: the chart follows.
    if (event->type() == QEvent::PaletteChange && !m_history.months.isEmpty())
        showHistory(m_history, m_chosen);
}

// Accepting, rejecting and closing the dialog all come through here, so the size is stored however
// the window is left. It is stored before QDialog::done() hides the window, and a warning about
// the settings therefore appears while the window is still open.
void frmVerlauf::done(int result)
{
    ProgramSettings settings(m_context.programDir);
    settings.setValue(setting::historyWindowSize, size());
    // A program directory that cannot be written keeps the size it had; that is said once a run.
    settings.save();
    warnAboutSettingsOnce(m_context, settings.problem());
    QDialog::done(result);
}

} // namespace zelvin
