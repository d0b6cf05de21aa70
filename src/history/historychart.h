#pragma once

#include "history/monthlyhistory.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QStringList>

#include <optional>

class QAreaSeries;
class QBarSet;
class QChart;
class QLineSeries;
class QStackedBarSeries;

namespace zelvin {

struct KeptFiles;

// The chart of the months (Qt Charts): per month a bar of the income (green, above the zero line)
// and of the expenses (red, below it), a line of what is left and, for an account, a line of its
// balance at each month end; the frozen months lie under a grey hatched band. The x axis counts the
// months from 0; the amounts are in DM.
struct HistoryChart {
    QChart* chart = nullptr; // owned by the caller (or by the view it is set on)
    QStackedBarSeries* bars = nullptr;
    QBarSet* income = nullptr;
    QBarSet* expenses = nullptr;
    QLineSeries* left = nullptr;
    QLineSeries* balance = nullptr; // for an account only
    QAreaSeries* frozen = nullptr;  // when the period reaches into the frozen period
};
HistoryChart buildHistoryChart(const MonthlyHistory& history, const QString& title);

// The chart drawn on an image of the given size in pixels, for a resolution of dpi (fonts in points
// scale with it).
QImage renderHistoryChart(const MonthlyHistory& history, const QString& title, QSizeF sizeMm, double dpi);

// Writes the image as a PNG file (UserFile): it appears only complete; a file that must not or
// cannot be written is FileNotWritten, and an existing file of that name stays as it was.
void savePng(const QImage& image, const QString& file, const KeptFiles& kept);

// The table below the chart: historyHeadings and historyRows, amounts right-aligned, negative ones
// red, the sum row bold.
class HistoryTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setHistory(const MonthlyHistory& history);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headings;
    QList<QStringList> m_rows;
};

} // namespace zelvin
