#pragma once

#include "history/historytable.h"
#include "history/monthlyhistory.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QPalette>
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
    QLineSeries* planned = nullptr; // with a budget: the planned spending, below the zero line
    QAreaSeries* frozen = nullptr;  // when the period reaches into the frozen period
};
// The chart's colours: light on a light palette and on paper, dark on a dark palette (the desktop's
// dark style), each with the Qt Charts theme of the same name and bars and lines that stand out on it.
enum class ChartLook { Light, Dark };
ChartLook chartLookFor(const QPalette& palette);

HistoryChart buildHistoryChart(const MonthlyHistory& history, const QString& title, ChartLook look = ChartLook::Light);

// The chart drawn on an image of the given size in pixels, for a resolution of dpi (fonts in points
// scale with it); always light, as on paper.
QImage renderHistoryChart(const MonthlyHistory& history, const QString& title, QSizeF sizeMm, double dpi);

// Writes the image as a PNG file (UserFile): it appears only complete; a file that must not or
// cannot be written is FileNotWritten, and an existing file of that name stays as it was.
void savePng(const QImage& image, const QString& file, const KeptFiles& kept);

// The table below the chart: historyHeadings and historyCells, amounts right-aligned, negative ones
// red, a frozen month's figures grey, the sum row bold. Beside each text the cell's value: its amount
// in cents (CentsRole, amounts only) and its CellTone (ToneRole).
class HistoryTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    enum Role { CentsRole = Qt::UserRole, ToneRole };

    void setHistory(const MonthlyHistory& history);
    // The table's grey and red as they read on the window's palette (readableOn; at first as drawn).
    void setTextPalette(const QPalette& palette);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVariant toneColour(CellTone tone) const;

    QStringList m_headings;
    QList<QList<HistoryCell>> m_rows;
    std::optional<QPalette> m_palette;
};

} // namespace zelvin
