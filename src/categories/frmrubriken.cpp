/*
 * Adds up income and expenses per category for a period, over all accounts or one, and shows them
 * as bars, as a table and, for the chosen row, as a list of bookings. load and cmdAnzeigen_Click
 * both go through startSumming, which creates a builder; sumOn works it off in short slices
 * between events and passes the finished figures to showReport. From then on m_report and m_chosen
 * are the shared state: chart, bookings, printing and export use them and not the input fields.
 * Changed fields therefore count only after the next cmdAnzeigen_Click.
 */
#include "frmrubriken.h"

#include "history/historychart.h"
#include "history/monthlyhistory.h"
#include "mainwindow/overview.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/dates.h"
#include "core/errorreport.h"
#include "core/texts.h"
#include "core/widgets/datacontrol.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/fields.h"
#include "core/widgets/filetowrite.h"
#include "core/widgets/gridview.h"
#include "core/widgets/helptopics.h"
#include "printing/reportcontrol.h"
#include "printing/reportjobs.h"
#include "printing/reportoutput.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>

namespace zelvin {

namespace {

// In 2024 the list would run from 2014 to 2025, with 2024 at index 10; load uses the number for
// both the start and the index.
constexpr int categoryYearsListed = 10; // the years before this one in the year list (and the next one)

} // namespace

frmRubriken::frmRubriken(Context& context, QPrinter* printer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_context(context), m_printer(printer)
{
    setObjectName(QStringLiteral("frmRubriken"));
    setWindowTitle(QStringLiteral("Rubriken auswerten"));
    setHelpTopic(this, HelpTopic::CategoryFigures);
    setSizeGripEnabled(true);

    // The file question is held in a member, so cmdExportieren_Click depends on a function that
    // takes a suggestion and returns a file name, empty for none.
    askExportFile = [this](const QString& suggestion) {
        return askFileToWrite(m_context, this,
                              {QStringLiteral("dlgExportieren"), QStringLiteral("Rubriken exportieren"), suggestion,
                               QStringLiteral("CSV-Dateien (*.csv)"), QStringLiteral("csv"), &setting::exportFolder});
    };
    askPdfFile = [this](const QString& suggestion) { return askPdfFileToWrite(m_context, this, suggestion); };

    // The controls must exist before layOut, setTabChain and the connections use their pointers,
    // and load comes last because it fills them and starts the first summing.
    buildControls();
    layOut();
    setTabChain({optAlleKonten, optKonto, cboKonto, cboMonat, cboJahr, txtVon, txtBis, cmdAnzeigen, dbgRubriken, dbgBuchungen, cmdDrucken,
                 cmdExportieren, cmdEnde});

    connect(cmdAnzeigen, &QPushButton::clicked, this, &frmRubriken::cmdAnzeigen_Click);
    connect(cmdDrucken, &QPushButton::clicked, this, &frmRubriken::cmdDrucken_Click);
    connect(cmdExportieren, &QPushButton::clicked, this, &frmRubriken::cmdExportieren_Click);
    connect(cmdEnde, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 760);
    load();
    optAlleKonten->setFocus();
}

frmRubriken::~frmRubriken() = default;

void frmRubriken::buildControls()
{
    optAlleKonten = named(new QRadioButton(QStringLiteral("&Alle Konten"), this), QStringLiteral("optAlleKonten"));
    optKonto = named(new QRadioButton(QStringLiteral("&Konto:"), this), QStringLiteral("optKonto"));
    cboKonto = named(new QComboBox(this), QStringLiteral("cboKonto"));
    cboKonto->setAccessibleName(QStringLiteral("Konto"));
    cboKonto->setMinimumContentsLength(16);
    optAlleKonten->setChecked(true);
    // The signal activated comes from a choice by the user, not from setCurrentIndex, so load can
    // empty the selection without switching to a single account. Both radio buttons share a
    // parent, so checking one unchecks the other.
    connect(cboKonto, &QComboBox::activated, this, [this] { optKonto->setChecked(true); });

    lblMonat = named(new QLabel(QStringLiteral("&Monat:"), this), QStringLiteral("lblMonat"));
    lblJahr = named(new QLabel(QStringLiteral("&Jahr:"), this), QStringLiteral("lblJahr"));
    cboMonat = named(new QComboBox(this), QStringLiteral("cboMonat"));
    cboJahr = named(new QComboBox(this), QStringLiteral("cboJahr"));
    lblMonat->setBuddy(cboMonat);
    lblJahr->setBuddy(cboJahr);
    cboMonat->setAccessibleName(QStringLiteral("Monat"));
    cboJahr->setAccessibleName(QStringLiteral("Jahr"));
    // This entry takes index 0, so the indexes 1 to 12 are the month numbers that periodChosen
    // uses directly.
    cboMonat->addItem(QStringLiteral("ganzes Jahr"));
    cboMonat->addItems(germanMonthNames());
    // Here too activated is used, so load can set month and year without periodChosen overwriting
    // the dates.
    connect(cboMonat, &QComboBox::activated, this, &frmRubriken::periodChosen);
    connect(cboJahr, &QComboBox::activated, this, &frmRubriken::periodChosen);

    lblVon = named(new QLabel(QStringLiteral("&Von:"), this), QStringLiteral("lblVon"));
    lblBis = named(new QLabel(QStringLiteral("B&is:"), this), QStringLiteral("lblBis"));
    txtVon = named(new QLineEdit(this), QStringLiteral("txtVon"));
    txtBis = named(new QLineEdit(this), QStringLiteral("txtBis"));
    for (QLineEdit* field : {txtVon, txtBis}) {
        makeDateField(field);
        field->setMaxLength(10);
        // The sample has eleven characters where the field allows ten, which leaves a little room
        // beside a full date.
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
    }
    lblVon->setBuddy(txtVon);
    lblBis->setBuddy(txtBis);
    txtVon->setAccessibleName(QStringLiteral("Von"));
    txtBis->setAccessibleName(QStringLiteral("Bis"));

    cmdAnzeigen = named(new QPushButton(QStringLiteral("An&zeigen"), this), QStringLiteral("cmdAnzeigen"));
    cmdDrucken = named(new QPushButton(QStringLiteral("&Drucken ..."), this), QStringLiteral("cmdDrucken"));
    cmdExportieren = named(new QPushButton(QStringLiteral("E&xportieren ..."), this), QStringLiteral("cmdExportieren"));
    cmdEnde = named(new QPushButton(QStringLiteral("&Ende"), this), QStringLiteral("cmdEnde"));
    for (QPushButton* button : {cmdDrucken, cmdExportieren, cmdEnde})
        button->setAutoDefault(false);
    // Enter in one of the date fields thus starts the evaluation.
    cmdAnzeigen->setDefault(true);

    chtRubriken = named(new QChartView(this), QStringLiteral("chtRubriken"));
    chtRubriken->setRenderHint(QPainter::Antialiasing);
    chtRubriken->setFocusPolicy(Qt::NoFocus);
    chtRubriken->setMinimumHeight(300);
    chtRubriken->setAccessibleName(QStringLiteral("Grafik"));
    lblHinweis = named(new QLabel(this), QStringLiteral("lblHinweis"));
    lblHinweis->setWordWrap(true);

    m_table = new QStandardItemModel(this);
    dbgRubriken = named(new GridView(this), QStringLiteral("dbgRubriken"));
    // Setting a model gives the view a new selection model, so this must come before the
    // connection to selectionModel() below.
    dbgRubriken->setModel(m_table);
    dbgRubriken->setAccessibleName(QStringLiteral("Zahlen der Rubriken"));
    dbgRubriken->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgRubriken->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgRubriken->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgRubriken->verticalHeader()->hide();
    dbgRubriken->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    dbgRubriken->setMinimumHeight(120);
    // Choosing a row, by a click or the arrow keys, lists that category's bookings.
    connect(dbgRubriken->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { listBookings(current.row()); });

    lblBuchungen = named(new QLabel(QStringLiteral("Buchungen der Rubrik:"), this), QStringLiteral("lblBuchungen"));
    dtcBuchungen = new DataControl(m_context, QStringLiteral("Buchungen"), overviewColumns(), this);
    dtcBuchungen->setObjectName(QStringLiteral("dtcBuchungen"));
    dbgBuchungen = named(new GridView(this), QStringLiteral("dbgBuchungen"));
    // The grid displays the model owned by the data control; setRecordSource and clear on
    // dtcBuchungen are what change its rows.
    dbgBuchungen->setModel(dtcBuchungen->model());
    dtcBuchungen->setView(dbgBuchungen);
    dbgBuchungen->setAccessibleName(lblBuchungen->text());
    dbgBuchungen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgBuchungen->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgBuchungen->verticalHeader()->hide();
    dbgBuchungen->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    dbgBuchungen->setColumnHidden(overviewIdColumn, true);
    dbgBuchungen->setMinimumHeight(100);
}

// From the top: the accounts, the period, the bars and their note, the table, the bookings, the buttons.
void frmRubriken::layOut()
{
    auto* choice = new QHBoxLayout;
    choice->addWidget(optAlleKonten);
    choice->addSpacing(12);
    choice->addWidget(optKonto);
    choice->addWidget(cboKonto, 1);
    auto* period = new QHBoxLayout;
    period->addWidget(lblMonat);
    period->addWidget(cboMonat);
    period->addWidget(lblJahr);
    period->addWidget(cboJahr);
    period->addSpacing(12);
    period->addWidget(lblVon);
    period->addWidget(txtVon);
    period->addWidget(lblBis);
    period->addWidget(txtBis);
    period->addSpacing(12);
    period->addWidget(cmdAnzeigen);
    period->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDrucken);
    buttons->addWidget(cmdExportieren);
    buttons->addStretch();
    buttons->addWidget(cmdEnde);
    // Chart, table and bookings share the height at 3 : 2 : 2, on top of the minimum heights set
    // in buildControls.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addLayout(period);
    layout->addWidget(chtRubriken, 3);
    layout->addWidget(lblHinweis);
    layout->addWidget(dbgRubriken, 2);
    layout->addWidget(lblBuchungen);
    layout->addWidget(dbgBuchungen, 2);
    layout->addWidget(dtcBuchungen);
    layout->addLayout(buttons);
}

// Fills the choices and starts a first report without waiting for a click: all accounts, from 1
// January to today.
void frmRubriken::load()
{
    ErrorReport report(m_context, QStringLiteral("Form_Load (frmRubriken)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        step.independent([this] { centreOnScreen(this); });
        step.independent([this] {
            cboKonto->clear();
            for (const HistoryEntry& entry : historyEntries(m_context.db, MasterTable::Konto, m_context.clock.now()))
                cboKonto->addItem(entry.shown, entry.id);
            // Adding the first account made it the current one. Taking that back lets
            // cmdAnzeigen_Click notice that optKonto is checked but no account was chosen.
            cboKonto->setCurrentIndex(-1);
        });
        // The current year up to today.
        const QDate today = m_context.clock.today();
        for (int year = today.year() - categoryYearsListed; year <= today.year() + 1; ++year)
            cboJahr->addItem(QString::number(year), year);
        // The list begins categoryYearsListed years back, so this index is the current year.
        cboJahr->setCurrentIndex(categoryYearsListed);
        cboMonat->setCurrentIndex(0);
        const QDate from(today.year(), 1, 1);
        txtVon->setText(formatDate(from));
        txtBis->setText(formatDate(today));
        // The empty choice names no account. The label is the button's text without the "&" that
        // marks its shortcut key.
        step.required([&] { startSumming({}, from, today, optAlleKonten->text().remove(u'&')); });
    });
}

// Turns month and year into the two dates. It just fills the fields, which can still be changed by
// hand; nothing is summed here.
void frmRubriken::periodChosen()
{
    const int year = cboJahr->currentData().toInt();
    const int month = cboMonat->currentIndex(); // 0: the whole year
    // A year box without a current entry gives 0, from which no date could be made.
    if (year <= 0 || month < 0)
        return;
    const QDate first(year, month == 0 ? 1 : month, 1);
    QDate last = month == 0 ? QDate(year, 12, 31) : lastOfMonth(first);
    const QDate today = m_context.clock.today();
    // A period that is still running ends today. On 15 May 2024, the whole of 2024 becomes 1
    // January to 15 May, while 2023 keeps 31 December and 2025, not yet begun, stays complete.
    if (first <= today && today < last)
        last = today;
    txtVon->setText(formatDate(first));
    txtBis->setText(formatDate(last));
}

// Assigning the new builder discards one still at work, so a second request replaces the first.
// The label is kept beside it in m_summingFor, because the fields may have changed by the time the
// summing ends.
void frmRubriken::startSumming(const CategoryChoice& choice, const QDate& from, const QDate& to, const QString& chosen)
{
    m_builder = std::make_unique<CategoryReportBuilder>(m_context.db, choice, from, to, m_context.clock.now());
    m_summingFor = chosen;
    sumOn();
}

// Does one slice of the summing and, if months are left, arranges its own next call. The window
// can repaint and take input between the slices.
void frmRubriken::sumOn()
{
    // A step dropped by a failure is not taken up again.
    std::unique_ptr<CategoryReportBuilder> builder = std::move(m_builder);
    // A timer set for an earlier slice can still fire after its builder has been replaced and
    // finished; it then finds nothing to do.
    if (!builder)
        return;
    ErrorReport report(m_context, QStringLiteral("cmdAnzeigen_Click (frmRubriken)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        bool complete = false;
        // The deadline limits one slice, not the whole sum: sumSome reports whether all is done,
        // and the builder keeps its progress for the next call.
        step.required([&] { complete = builder->sumSome(QDeadlineTimer(stepMilliseconds)); });
        if (!complete) {
            lblHinweis->setText(QStringLiteral("Die Rubriken werden zusammengezählt ... (%1 von %2 Monaten)")
                                    .arg(formatCount(builder->monthsSummed()), formatCount(builder->months())));
            // The builder goes back into the member before the timer is set, since the next call
            // takes it from there.
            m_builder = std::move(builder);
            // A delay of 0 runs the next slice once control is back in the event loop. With the
            // dialog as receiver, the call is dropped if the dialog is destroyed first.
            QTimer::singleShot(0, this, &frmRubriken::sumOn);
            return;
        }
        CategoryReport figures;
        step.required([&] {
            figures = builder->report();
            // The budget is planned for all accounts together: beside one account's figures it
            // would compare a part with the whole.
            if (!figures.choice.account)
                addBudget(m_context.db, figures, m_context.clock.now());
        });
        // The label stored at the start is used, so title and figures belong to the same request.
        step.independent([&] { showReport(figures, m_summingFor); });
    });
}

// Checks the input in the order account, first date, last date, period, and stops at the first
// refusal. The report already on display stays until the new figures are complete.
void frmRubriken::cmdAnzeigen_Click()
{
    ErrorReport report(m_context, QStringLiteral("cmdAnzeigen_Click (frmRubriken)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        // Shows the message, then puts the focus on the control at fault; in a text field the
        // content is selected so that typing replaces it.
        const auto refuse = [this](QWidget* control, const QStringList& lines) {
            m_context.messages.notice(lines);
            control->setFocus();
            if (auto* field = qobject_cast<QLineEdit*>(control))
                field->selectAll();
        };
        CategoryChoice choice;
        QString chosen = optAlleKonten->text().remove(u'&');
        if (optKonto->isChecked()) {
            if (cboKonto->currentIndex() < 0)
                return refuse(cboKonto, {texts::chooseAccount()});
            choice.account = cboKonto->currentData().toInt();
            chosen = cboKonto->currentText();
        }
        const auto from = parseDate(txtVon->text());
        if (!from)
            return refuse(txtVon, {texts::wrongDate()});
        const auto to = parseDate(txtBis->text());
        if (!to)
            return refuse(txtBis, {texts::wrongDate()});
        // A period can be refused although both dates are valid by themselves. The focus then goes
        // to the first date.
        if (const auto refusal = refuseCategoryPeriod(*from, *to))
            return refuse(txtVon, *refusal);
        // Writes the dates back in the program's own format, so the fields show how the typed text
        // was understood.
        txtVon->setText(formatDate(*from));
        txtBis->setText(formatDate(*to));
        step.required([&] { startSumming(choice, *from, *to, chosen); });
    });
}

// Makes the figures the current report and rebuilds everything that depends on them.
void frmRubriken::showReport(const CategoryReport& report, const QString& chosen)
{
    // Both members must be set before drawChart, which takes no arguments and reads them.
    m_report = report;
    m_chosen = chosen;
    drawChart();
    lblHinweis->setText(categoryNote(report));

    // Clearing the model removes its headings as well, so they are set again for each report.
    m_table->clear();
    m_table->setHorizontalHeaderLabels(categoryHeadings(report));
    const QList<QStringList> rows = categoryRows(report);
    // Light text means a dark background, where a pale red stays readable; on a light background
    // the dark red is used.
    const QColor red = palette().color(QPalette::Text).lightness() > 128 ? QColor(255, 120, 120) : QColor(180, 0, 0);
    for (int r = 0; r < rows.size(); ++r) {
        QList<QStandardItem*> items;
        for (int column = 0; column < rows[r].size(); ++column) {
            auto* item = new QStandardItem(rows[r][column]);
            if (isCategoryAmountColumn(column))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The sign is read from the formatted text, since the rows arrive as strings.
            if (rows[r][column].startsWith(u'-'))
                item->setForeground(red);
            // The last row is set in bold: with five rows, that is the one at index 4.
            if (r == rows.size() - 1) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            items << item;
        }
        m_table->appendRow(items);
    }
    // Resetting the table model drops the current row without a currentRowChanged signal, so
    // listBookings is not called and the old bookings have to be removed here.
    dtcBuchungen->clear();
    lblBuchungen->setText(QStringLiteral("Buchungen der Rubrik:"));
    dbgRubriken->scrollToTop();
}

// Builds a new chart from m_report and m_chosen and swaps it in. Nothing is read from the
// database, so it can be called again just for a change of colours.
void frmRubriken::drawChart()
{
    auto* chart = new QChart;
    chart->setTheme(chartLookFor(palette()) == ChartLook::Dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setTitle(categoryTitle(m_chosen, m_report));
    auto* income = new QBarSet(QStringLiteral("Einnahmen"));
    auto* expenses = new QBarSet(QStringLiteral("Ausgaben"));
    income->setColor(QColor(46, 160, 67));
    expenses->setColor(QColor(207, 34, 46));
    QStringList names;
    // At most barsShown categories get a bar; the table still lists the rest.
    const int shown = qMin(barsShown, int(m_report.categories.size()));
    // The largest at the top: horizontal bars are drawn from the bottom up.
    for (int i = shown - 1; i >= 0; --i) {
        // Income, expenses and name are appended in the same pass, so position k means the same
        // category in both bar sets and on the axis. Amounts are in cents: 12345 becomes 123.45.
        const CategoryFigures& c = m_report.categories[i];
        *income << double(c.income) / 100.0;
        *expenses << double(c.expenses) / 100.0; // to the left of zero
        names << c.shown();
    }
    // One bar per category: its income to the right of zero, its expenses to the left.
    auto* bars = new QHorizontalStackedBarSeries;
    bars->setBarWidth(0.7);
    bars->append(income);
    bars->append(expenses);
    chart->addSeries(bars);
    auto* axisY = new QBarCategoryAxis;
    axisY->append(names);
    axisY->setTruncateLabels(false); // the names in full; the plot gives way to them
    chart->addAxis(axisY, Qt::AlignLeft);
    bars->attachAxis(axisY);
    auto* axisX = new QValueAxis;
    axisX->setLabelFormat(QStringLiteral("%.0f"));
    axisX->setTitleText(m_report.currency);
    chart->addAxis(axisX, Qt::AlignBottom);
    bars->attachAxis(axisX);
    // Undoes the reversed order in which the bars were added: with 12 bars, index 0 at the bottom
    // is row 11 and index 11 at the top is row 0. Setting the current index then leads to
    // listBookings through currentRowChanged.
    connect(bars, &QHorizontalStackedBarSeries::clicked, this, [this, shown](int index) {
        const int row = shown - 1 - index;
        dbgRubriken->setCurrentIndex(m_table->index(row, 0));
    });
    // setChart hands the previous chart back to the caller, so it is deleted here, once the view
    // no longer uses it. Its series and their connections go with it.
    QChart* before = chtRubriken->chart();
    chtRubriken->setChart(chart);
    delete before;
}

// Takes a row of dbgRubriken as an index into m_report.categories, so the table must list the
// categories in that order.
void frmRubriken::listBookings(int row)
{
    // No current row arrives as -1, and a row after the last category has no bookings of its own;
    // both empty the list.
    if (row < 0 || row >= m_report.categories.size()) {
        dtcBuchungen->clear();
        lblBuchungen->setText(QStringLiteral("Buchungen der Rubrik:"));
        return;
    }
    ErrorReport report(m_context, QStringLiteral("dbgRubriken_RowColChange (frmRubriken)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        const CategoryFigures& category = m_report.categories[row];
        step.required([&] {
            // Period and account come from the report on display, so the bookings match its
            // figures even if the fields have been changed since.
            dtcBuchungen->setRecordSource(
                categoryBookingsSource(m_report.from, m_report.to, category.id, m_report.choice.account));
            dbgBuchungen->setColumnHidden(overviewIdColumn, true);
        });
        lblBuchungen->setText(QStringLiteral("Buchungen der Rubrik %1:").arg(category.shown()));
        // The grid's accessible name follows the label, so a screen reader also announces which
        // category is listed.
        dbgBuchungen->setAccessibleName(lblBuchungen->text());
    });
}

// Opens the preview for the account, period and label of the report on display, not for what the
// fields say now.
void frmRubriken::cmdDrucken_Click()
{
    ErrorReport report(m_context, QStringLiteral("cmdDrucken_Click (frmRubriken)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        step.required([&] {
            ReportControl rpt(m_context, m_printer, this);
            // Passes on the dialog's own PDF question, so the report control asks for a file in
            // the same way.
            rpt.askPdfFile = askPdfFile;
            rpt.setDestination(ReportDestination::Preview);
            RubrikenDrucken(m_context, rpt, m_report.choice.account, m_report.from, m_report.to, m_chosen);
        });
    });
}

void frmRubriken::cmdExportieren_Click()
{
    ErrorReport report(m_context, QStringLiteral("cmdExportieren_Click (frmRubriken)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        // Checked before the file question, so nobody picks a file for an empty list.
        if (m_report.categories.isEmpty()) {
            m_context.messages.notice(QStringLiteral("Die Liste „Rubriken“ ist leer: Es gibt nichts zu exportieren."));
            return;
        }
        // If the system names no documents folder, the suggestion falls back to the home folder.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString file = askExportFile(QDir(documents.isEmpty() ? QDir::homePath() : documents)
                                               .filePath(QStringLiteral("Rubriken.csv")));
        // An empty name means that no file was chosen, and nothing is written.
        if (file.isEmpty())
            return;
        step.required([&] { exportCsv(categoryList(m_report), file, keptFiles(m_context)); });
    });
}

// The chart's theme is picked from the palette while drawing, so a switch between light and dark
// needs a new drawing. The base class handles the event first, and the check for a chart skips
// changes that come before one exists.
void frmRubriken::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && chtRubriken && chtRubriken->chart())
        drawChart();
}

} // namespace zelvin
