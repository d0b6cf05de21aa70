#include "remarktext.h"

#include "core/database.h"

#include <QRegularExpression>
#include <QStringList>

namespace zelvin {

namespace {

// The index holds runs of three characters (code points, not UTF-16 units): a shorter word cannot be
// looked up in it.
constexpr qsizetype shortestIndexedWord = 3;

// One word as a phrase of the index's query language: in double quotes, a quote inside doubled, so
// that no character of the word is read as an operator.
QString remarkIndexPhrase(const QString& word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// One word as a GLOB pattern that matches it anywhere in any letter case.
QString remarkGlobAnywhere(const QString& word)
{
    return u'*' + caseFreeGlob(word) + u'*';
}

const auto remarkIndexLookup = QStringLiteral("Buchung.ID IN (SELECT rowid FROM BuchungText WHERE BuchungText MATCH ?)");
const auto remarkGlobCheck = QStringLiteral("Buchung.Bemerkung GLOB ?");

// Whether the index finds the phrases together in at least denseFrom bookings (counted no further).
bool foundInManyRemarks(const Database& db, const QString& phrases, int denseFrom)
{
    return db.value(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM BuchungText WHERE BuchungText MATCH ? LIMIT ?)"),
                    {phrases, denseFrom})
               .toInt()
        >= denseFrom;
}

} // namespace

QString caseFreeGlob(const QString& text)
{
    QString pattern;
    for (const char32_t c : text.toUcs4()) {
        const char32_t lower = QChar::toLower(c);
        const char32_t upper = QChar::toUpper(c);
        const QString one = QString::fromUcs4(&c, 1);
        if (lower != upper) {
            pattern += u'[' + QString::fromUcs4(&lower, 1) + QString::fromUcs4(&upper, 1);
            if (c != lower && c != upper)
                pattern += one; // a title-case letter
            pattern += u']';
        } else if (c == U'*' || c == U'?' || c == U'[' || c == U']') {
            pattern += u'[' + one + u']';
        } else {
            pattern += one;
        }
    }
    return pattern;
}

std::optional<ResultPart> remarkTextCondition(const Database& db, const QString& text, int denseFrom)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = text.split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    QStringList longWords;
    QStringList phrases;
    for (const QString& word : words) {
        if (word.toUcs4().size() >= shortestIndexedWord) {
            longWords << word;
            phrases << remarkIndexPhrase(word);
        }
    }
    const QString match = phrases.join(QStringLiteral(" AND "));
    const bool byIndex = !phrases.isEmpty() && !foundInManyRemarks(db, match, denseFrom);
    QStringList conditions;
    QVariantList values;
    if (byIndex) {
        conditions << remarkIndexLookup;
        values << match;
    }
    for (const QString& word : words) {
        if (byIndex && longWords.contains(word))
            continue;
        conditions << remarkGlobCheck;
        values << remarkGlobAnywhere(word);
    }
    return ResultPart{conditions.join(QStringLiteral(" AND ")), values};
}

} // namespace zelvin
