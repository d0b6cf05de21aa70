#include "remarktext.h"

#include <QRegularExpression>
#include <QStringList>

namespace zelvin {

namespace {

// The index holds runs of three characters (code points, not UTF-16 units): a shorter word cannot be
// looked up in it.
constexpr qsizetype shortestIndexedWord = 3;

// One word as a phrase of the index's query language: in double quotes, a quote inside doubled, so
// that no character of the word is read as an operator.
QString indexPhrase(const QString& word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// One word as a LIKE pattern that matches it anywhere, % and _ and the escape character literally.
QString likeAnywhere(const QString& word)
{
    QString escaped = word;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

std::optional<ResultPart> remarkTextCondition(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = text.split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    QStringList phrases;
    QStringList conditions;
    QVariantList values;
    for (const QString& word : words) {
        if (word.toUcs4().size() >= shortestIndexedWord) {
            phrases << indexPhrase(word);
        } else {
            conditions << QStringLiteral("Buchung.Bemerkung LIKE ? ESCAPE '\\'");
            values << likeAnywhere(word);
        }
    }
    if (!phrases.isEmpty()) {
        conditions.prepend(QStringLiteral("Buchung.ID IN (SELECT rowid FROM BuchungText WHERE BuchungText MATCH ?)"));
        values.prepend(phrases.join(QStringLiteral(" AND ")));
    }
    return ResultPart{conditions.join(QStringLiteral(" AND ")), values};
}

} // namespace zelvin
