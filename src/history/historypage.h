#pragma once

#include "history/historytable.h"
#include "history/monthlyhistory.h"
#include "printing/engine/printedpages.h"

#include <QDateTime>
#include <QImage>
#include <QStringList>

namespace zelvin {

// The chart of the months as printed pages for the report preview: on the first A4 page the title,
// what the chart shows and for which months, the note on frozen months, the chart and below it the
// table of the figures; a table longer than the room left on that page (a period of more than about
// two years) goes on over further pages. Every page ends with the print date and "Seite n von m",
// as the reports do.
class HistoryPages final : public report::PrintedPages {
public:
    HistoryPages(const MonthlyHistory& history, const QString& chosen, const QDateTime& printedAt);

    QString title() const override;
    int pageCount() const override { return int(m_firstRows.size()); }
    void paintPage(int page, QPainter& painter) const override;

private:
    MonthlyHistory m_history;
    QString m_heading;
    QString m_note;
    QStringList m_headings;
    QList<QList<HistoryCell>> m_rows;
    QDateTime m_printedAt;
    QList<int> m_firstRows; // the first table row of each page
    mutable QImage m_chart; // drawn on first use
};

} // namespace zelvin
