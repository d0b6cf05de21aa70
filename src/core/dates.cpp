#include "dates.h"

#include <QRegularExpression>

namespace zelvin {

std::optional<QDate> parseDate(QStringView text)
{
    // Anchored at both ends of the whole text: "$" alone would also match before a final line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(([0-9]{1,2})\.([0-9]{1,2})\.([0-9]{4}|[0-9]{2}))")));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int day = match.capturedView(1).toInt();
    const int month = match.capturedView(2).toInt();
    const QStringView yearText = match.capturedView(3);
    int year = yearText.toInt();
    if (yearText.size() == 2)
        year += year < 30 ? 2000 : 1900;
    const QDate date(year, month, day);
    if (!date.isValid() || date > openEndDate())
        return std::nullopt;
    return date;
}

QString formatDate(const QDate& date)
{
    return formatStoredDate(isoDate(date));
}

QString formatStoredDate(QStringView iso)
{
    // Grids show thousands of dates: rearranged as text, without a QDate in between.
    if (iso.size() != 10 || iso[4] != u'-' || iso[7] != u'-')
        return iso.toString();
    QString shown(10, u'.');
    QChar* out = shown.data();
    const QChar* in = iso.data();
    out[0] = in[8];
    out[1] = in[9];
    out[3] = in[5];
    out[4] = in[6];
    for (int i = 0; i < 4; ++i)
        out[6 + i] = in[i];
    return shown;
}

QString isoDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate dateFromIso(const QString& text)
{
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

QString isoMoment(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDate addMonths(const QDate& date, int months)
{
    const QDate result = date.addMonths(months); // QDate clamps to the last day of a shorter month
    return result <= openEndDate() ? result : QDate();
}

int monthsBetween(const QDate& from, const QDate& to)
{
    return 12 * (to.year() - from.year()) + (to.month() - from.month());
}

QDate firstOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), 1);
}

QDate lastOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

QStringList germanMonthNames()
{
    return {QStringLiteral("Januar"),    QStringLiteral("Februar"), QStringLiteral("März"),     QStringLiteral("April"),
            QStringLiteral("Mai"),       QStringLiteral("Juni"),    QStringLiteral("Juli"),     QStringLiteral("August"),
            QStringLiteral("September"), QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
}

QString germanMonthName(int month)
{
    return germanMonthNames().value(month - 1);
}

QString germanShortMonthName(int month)
{
    // The first three letters of each German name are its usual short form.
    return germanMonthName(month).left(3);
}

} // namespace zelvin
