/*
 * Names the formats for display and works out the period of a statement from its balances and line
 * dates.
 */
#include "statement.h"

namespace zelvin {

QString formatName(StatementFormat format)
{
    switch (format) {
    case StatementFormat::Camt053:
        return QStringLiteral("CAMT.053");
    case StatementFormat::Mt940:
        return QStringLiteral("MT940");
    case StatementFormat::Csv:
        break;
    }
    return QStringLiteral("CSV");
}

void completePeriod(Statement& statement)
{
    // The flag alone is not enough: with either end missing, the period is completed like an
    // unstated one.
    if (statement.periodStated && statement.from.isValid() && statement.to.isValid())
        return;
    QDate first, last;
    for (const StatementLine& line : std::as_const(statement.lines)) {
        const QDate date = line.date();
        if (!first.isValid() || date < first)
            first = date;
        if (!last.isValid() || date > last)
            last = date;
    }
    // The first line's date goes before the balances, which serve only a statement without dated
    // lines.
    if (!statement.from.isValid())
        statement.from = first.isValid() ? first
                         : statement.opening ? statement.opening->date
                         : statement.closing ? statement.closing->date
                                             : QDate();
    if (!statement.to.isValid())
        statement.to = statement.closing ? statement.closing->date : last;
    if (!statement.to.isValid() || (last.isValid() && last > statement.to))
        statement.to = last.isValid() ? last : statement.from;
    if (first.isValid() && first < statement.from)
        statement.from = first;
}

} // namespace zelvin
