#include "historychart.h"

#include "history/historytable.h"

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
#include <QSaveFile>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace zelvin {

namespace {

const QColor incomeGreen(46, 139, 64);
const QColor expensesRed(196, 40, 40);
const QColor leftBlue(30, 70, 170);
const QColor balanceBrown(150, 90, 0);
const QColor frozenGrey(120, 120, 120);

double inDm(Cents cents)
{
    return double(cents) / 100.0;
}

QString shortMonth(const QDate& month)
{
    return QLocale(QLocale::German, QLocale::Germany).standaloneMonthName(month.month(), QLocale::ShortFormat)
        + QStringLiteral(" ") + month.toString(QStringLiteral("yy"));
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

} // namespace

HistoryChart buildHistoryChart(const MonthlyHistory& history, const QString& title)
{
    HistoryChart parts;
    auto* chart = parts.chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::German, QLocale::Germany));
    chart->legend()->setAlignment(Qt::AlignBottom);
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);

    const bool account = history.choice.kind == HistoryChoice::Kind::Account;
    parts.income = new QBarSet(QStringLiteral("Einnahmen"));
    parts.expenses = new QBarSet(QStringLiteral("Ausgaben"));
    parts.income->setColor(incomeGreen);
    parts.income->setBorderColor(incomeGreen.darker(130));
    parts.expenses->setColor(expensesRed);
    parts.expenses->setBorderColor(expensesRed.darker(130));
    parts.left = new QLineSeries;
    parts.left->setName(QStringLiteral("Übrig"));
    parts.left->setPen(QPen(leftBlue, 2));
    parts.left->setPointsVisible(history.months.size() <= 36);
    if (account) {
        parts.balance = new QLineSeries;
        parts.balance->setName(QStringLiteral("Kontostand am Monatsende"));
        parts.balance->setPen(QPen(balanceBrown, 2, Qt::DashLine));
    }

    double low = 0;
    double high = 0;
    int frozenMonths = 0;
    for (int i = 0; i < history.months.size(); ++i) {
        const MonthFigures& m = history.months[i];
        *parts.income << inDm(m.income);
        *parts.expenses << inDm(m.expenses);
        if (m.frozen)
            ++frozenMonths;
        else
            parts.left->append(i, inDm(m.left()));
        if (parts.balance && m.balance)
            parts.balance->append(i, inDm(*m.balance));
        low = std::min({low, inDm(m.expenses), inDm(m.left()), m.balance ? inDm(*m.balance) : 0.0});
        high = std::max({high, inDm(m.income), inDm(m.left()), m.balance ? inDm(*m.balance) : 0.0});
    }
    if (high - low < 1)
        high = low + 100;

    auto* xAxis = monthAxis(history);
    auto* yAxis = new QValueAxis;
    yAxis->setRange(low, high);
    yAxis->applyNiceNumbers();
    yAxis->setLabelFormat(QStringLiteral("%.0f"));
    yAxis->setTitleText(history.currency);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);

    if (frozenMonths > 0) {
        // The band over the frozen months, from the bottom of the axis to its top.
        auto* upper = new QLineSeries;
        auto* lower = new QLineSeries;
        upper->append(-0.5, yAxis->max());
        upper->append(frozenMonths - 0.5, yAxis->max());
        lower->append(-0.5, yAxis->min());
        lower->append(frozenMonths - 0.5, yAxis->min());
        parts.frozen = new QAreaSeries(upper, lower);
        upper->setParent(parts.frozen); // an area series does not own its two lines
        lower->setParent(parts.frozen);
        parts.frozen->setName(QStringLiteral("festgeschrieben"));
        parts.frozen->setPen(QPen(frozenGrey, 1));
        parts.frozen->setBrush(QBrush(frozenGrey, Qt::BDiagPattern));
        chart->addSeries(parts.frozen);
        parts.frozen->attachAxis(xAxis);
        parts.frozen->attachAxis(yAxis);
    }

    parts.bars = new QStackedBarSeries;
    parts.bars->append(parts.income);
    parts.bars->append(parts.expenses);
    parts.bars->setBarWidth(0.7);
    chart->addSeries(parts.bars);
    parts.bars->attachAxis(xAxis);
    parts.bars->attachAxis(yAxis);
    for (QLineSeries* line : {parts.left, parts.balance}) {
        if (!line)
            continue;
        chart->addSeries(line);
        line->attachAxis(xAxis);
        line->attachAxis(yAxis);
    }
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

std::optional<QStringList> savePng(const QImage& image, const QString& file)
{
    const QString shown = QDir::toNativeSeparators(file);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        return QStringList{QStringLiteral("Das Bild kann nicht als „%1“ gespeichert werden:").arg(shown),
                           QStringLiteral("In diesem Ordner kann keine Datei angelegt werden (%1).").arg(out.errorString())};
    }
    // Encoded in memory first: the PNG writer is then never cut off by a full disk (Qt's loses
    // memory when it is), and the file gets all the bytes at once or none.
    QByteArray png;
    QBuffer buffer(&png);
    const bool encoded = buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG");
    if (!encoded || out.write(png) != png.size() || !out.commit()) {
        const QString why = out.errorString();
        out.cancelWriting();
        return QStringList{QStringLiteral("Das Bild kann nicht als „%1“ gespeichert werden:").arg(shown),
                           QStringLiteral("Die Datei konnte nicht vollständig geschrieben werden; vielleicht ist der "
                                          "Datenträger voll (%1).")
                               .arg(why)};
    }
    return std::nullopt;
}

void HistoryTableModel::setHistory(const MonthlyHistory& history)
{
    beginResetModel();
    m_headings = historyHeadings(history);
    m_rows = historyRows(history);
    endResetModel();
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
    const QString& text = m_rows[index.row()].value(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::TextAlignmentRole:
        return int((isAmountColumn(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (text == frozenCellText())
            return QColor(frozenGrey);
        if (isAmountColumn(index.column()) && text.startsWith(u'-'))
            return QColor(expensesRed);
        return {};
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
