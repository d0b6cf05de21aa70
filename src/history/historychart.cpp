#include "historychart.h"

#include "history/historytable.h"
#include "common/readablecolour.h"
#include "core/dates.h"
#include "core/userfile.h"

#include <QAreaSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace zelvin {

namespace {

// The colours of the bars and lines on the chart's background.
struct ChartColours {
    QColor income, expenses, left, balance, frozen;
};

ChartColours coloursOf(ChartLook look)
{
    if (look == ChartLook::Dark)
        return {QColor(82, 190, 100), QColor(232, 84, 84), QColor(110, 160, 255), QColor(230, 170, 60), QColor(170, 170, 170)};
    return {QColor(46, 139, 64), QColor(196, 40, 40), QColor(30, 70, 170), QColor(150, 90, 0), QColor(120, 120, 120)};
}

double inDm(Cents cents)
{
    return double(cents) / 100.0;
}

QString shortMonth(const QDate& month)
{
    return germanShortMonthName(month.month()) + u' ' + month.toString(QStringLiteral("yy"));
}

// The months on the x axis: up to a year and a half each month, up to sixteen years each year, the
// labels in the middle of their stretch; a longer period has ticks where every second or fifth year
// begins, each labelled with its year ("1990", "1995"), so that no label is too wide for its room.
QCategoryAxis* monthAxis(const MonthlyHistory& history)
{
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    const int count = int(history.months.size());
    axis->setStartValue(-0.5);
    axis->setRange(-0.5, count - 0.5);
    if (count <= 18) {
        for (int i = 0; i < count; ++i)
            axis->append(shortMonth(history.months[i].month), i + 0.5);
        return axis;
    }
    const int years = history.months.last().month.year() - history.months.first().month.year() + 1;
    if (years <= 16) {
        for (int i = 0; i < count; ++i) {
            if (i + 1 == count || history.months[i + 1].month.month() == 1)
                axis->append(QString::number(history.months[i].month.year()), i + 0.5);
        }
        return axis;
    }
    const int step = years <= 32 ? 2 : 5;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int i = 1; i < count; ++i) {
        const QDate month = history.months[i].month;
        if (month.month() == 1 && month.year() % step == 0)
            axis->append(QString::number(month.year()), i - 0.5);
    }
    return axis;
}

// The chart without its series: the theme of the look, the title, German numbers, the legend below.
QChart* chartFrame(const QString& title, ChartLook look)
{
    auto* chart = new QChart;
    chart->setTheme(look == ChartLook::Dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::German, QLocale::Germany));
    chart->legend()->setAlignment(Qt::AlignBottom);
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    return chart;
}

// Every month's income and expenses as the bars, what is left and the balance as the lines: the
// line of what is left only over the months that are not frozen (what was left in a frozen month is
// not known), the balance where it is known.
void fillSeries(HistoryChart& parts, const MonthlyHistory& history, const ChartColours& colours)
{
    parts.income = new QBarSet(QStringLiteral("Einnahmen"));
    parts.expenses = new QBarSet(QStringLiteral("Ausgaben"));
    parts.income->setColor(colours.income);
    parts.income->setBorderColor(colours.income.darker(130));
    parts.expenses->setColor(colours.expenses);
    parts.expenses->setBorderColor(colours.expenses.darker(130));
    parts.left = new QLineSeries;
    parts.left->setName(QStringLiteral("Übrig"));
    parts.left->setPen(QPen(colours.left, 2));
    parts.left->setPointsVisible(history.months.size() <= 36);
    if (history.choice.kind == HistoryChoice::Kind::Account) {
        parts.balance = new QLineSeries;
        parts.balance->setName(QStringLiteral("Kontostand am Monatsende"));
        parts.balance->setPen(QPen(colours.balance, 2, Qt::DashLine));
    }
    if (history.hasBudget()) {
        parts.planned = new QLineSeries;
        parts.planned->setName(QStringLiteral("Geplante Ausgaben"));
        parts.planned->setPen(QPen(colours.expenses.darker(150), 2, Qt::DotLine));
    }
    for (int i = 0; i < history.months.size(); ++i) {
        const MonthFigures& m = history.months[i];
        *parts.income << inDm(m.income);
        *parts.expenses << inDm(m.expenses);
        if (!m.frozen)
            parts.left->append(i, inDm(m.left()));
        if (parts.balance && m.balance)
            parts.balance->append(i, inDm(*m.balance));
        if (parts.planned)
            parts.planned->append(i, -inDm(m.planned.value_or(0)));
    }
}

// The amounts' axis from the lowest to the highest figure drawn (at least 0 and 100 DM apart).
QValueAxis* amountAxis(const MonthlyHistory& history)
{
    double low = 0;
    double high = 0;
    for (const MonthFigures& m : history.months) {
        const double left = m.frozen ? 0.0 : inDm(m.left());
        const double balance = m.balance ? inDm(*m.balance) : 0.0;
        low = std::min({low, inDm(m.expenses), left, balance, -inDm(m.planned.value_or(0))});
        high = std::max({high, inDm(m.income), left, balance});
    }
    if (high - low < 1)
        high = low + 100;
    auto* axis = new QValueAxis;
    axis->setRange(low, high);
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setTitleText(history.currency);
    return axis;
}

// The grey hatched band over the first frozenMonths months, from the bottom of the axis to its top.
QAreaSeries* frozenBand(int frozenMonths, const QValueAxis& amounts, const QColor& grey)
{
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    upper->append(-0.5, amounts.max());
    upper->append(frozenMonths - 0.5, amounts.max());
    lower->append(-0.5, amounts.min());
    lower->append(frozenMonths - 0.5, amounts.min());
    auto* band = new QAreaSeries(upper, lower);
    upper->setParent(band); // an area series does not own its two lines
    lower->setParent(band);
    band->setName(QStringLiteral("festgeschrieben"));
    band->setPen(QPen(grey, 1));
    band->setBrush(QBrush(grey, Qt::BDiagPattern));
    return band;
}

void addOnAxes(QChart* chart, QAbstractSeries* series, QAbstractAxis* months, QAbstractAxis* amounts)
{
    chart->addSeries(series);
    series->attachAxis(months);
    series->attachAxis(amounts);
}

} // namespace

ChartLook chartLookFor(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128 ? ChartLook::Dark : ChartLook::Light;
}

HistoryChart buildHistoryChart(const MonthlyHistory& history, const QString& title, ChartLook look)
{
    const ChartColours colours = coloursOf(look);
    HistoryChart parts;
    parts.chart = chartFrame(title, look);
    fillSeries(parts, history, colours);
    QCategoryAxis* months = monthAxis(history);
    QValueAxis* amounts = amountAxis(history);
    parts.chart->addAxis(months, Qt::AlignBottom);
    parts.chart->addAxis(amounts, Qt::AlignLeft);

    // Drawn in this order: the band under the bars, the lines over them.
    const auto frozenMonths = std::count_if(history.months.begin(), history.months.end(),
                                            [](const MonthFigures& m) { return m.frozen; });
    if (frozenMonths > 0) {
        parts.frozen = frozenBand(int(frozenMonths), *amounts, colours.frozen);
        addOnAxes(parts.chart, parts.frozen, months, amounts);
    }
    parts.bars = new QStackedBarSeries;
    parts.bars->append(parts.income);
    parts.bars->append(parts.expenses);
    parts.bars->setBarWidth(0.7);
    addOnAxes(parts.chart, parts.bars, months, amounts);
    addOnAxes(parts.chart, parts.left, months, amounts);
    if (parts.balance)
        addOnAxes(parts.chart, parts.balance, months, amounts);
    if (parts.planned)
        addOnAxes(parts.chart, parts.planned, months, amounts);
    return parts;
}

QImage renderHistoryChart(const MonthlyHistory& history, const QString& title, QSizeF sizeMm, double dpi)
{
    // The chart is laid out as on a screen of 96 dpi and then drawn larger, text and lines alike.
    constexpr double layoutDpi = 96;
    const QSizeF layoutSize(sizeMm.width() / 25.4 * layoutDpi, sizeMm.height() / 25.4 * layoutDpi);
    const double scale = dpi / layoutDpi;
    QImage image(QSize(int(std::lround(layoutSize.width() * scale)), int(std::lround(layoutSize.height() * scale))),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(layoutDpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(layoutDpi / 0.0254)));
    image.fill(Qt::white);

    QGraphicsScene scene;
    const HistoryChart parts = buildHistoryChart(history, title);
    scene.addItem(parts.chart); // the scene owns it from here
    parts.chart->setBackgroundRoundness(0);
    parts.chart->resize(layoutSize);
    parts.chart->layout()->activate();
    QCoreApplication::sendPostedEvents();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), image.size()), QRectF(QPointF(0, 0), layoutSize));
    return image;
}

void savePng(const QImage& image, const QString& file, const KeptFiles& kept)
{
    // Encoded in memory first: the PNG writer is then never cut off by a full disk (Qt's loses
    // memory when it is), and the file gets all the bytes at once or none.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw Error(0, QStringLiteral("Das Bild der Grafik kann nicht erzeugt werden."));
    UserFile out(file, kept);
    out.write(png);
    out.commit();
}

void HistoryTableModel::setHistory(const MonthlyHistory& history)
{
    beginResetModel();
    m_headings = historyHeadings(history);
    m_rows = historyCells(history);
    endResetModel();
}

void HistoryTableModel::setTextPalette(const QPalette& palette)
{
    m_palette = palette;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_headings.size()) - 1), {Qt::ForegroundRole});
}

QVariant HistoryTableModel::toneColour(CellTone tone) const
{
    const ChartColours drawn = coloursOf(ChartLook::Light);
    const auto shown = [this](const QColor& colour) { return m_palette ? readableOn(*m_palette, colour) : colour; };
    switch (tone) {
    case CellTone::Frozen:
        return shown(drawn.frozen);
    case CellTone::Negative:
        return shown(drawn.expenses);
    case CellTone::Plain:
        break;
    }
    return {};
}

int HistoryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HistoryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant HistoryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_headings.size())
        return {};
    const HistoryCell cell = m_rows[index.row()].value(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(cell);
    case CentsRole:
        return cell.kind == HistoryCell::Kind::Amount ? QVariant(qlonglong(cell.cents)) : QVariant();
    case ToneRole:
        return int(cellTone(cell));
    case Qt::TextAlignmentRole:
        return int((isAmountColumn(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return toneColour(cellTone(cell));
    case Qt::FontRole:
        if (index.row() + 1 == m_rows.size()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headings.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_headings[section];
    if (role == Qt::TextAlignmentRole)
        return int((isAmountColumn(section) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

} // namespace zelvin
