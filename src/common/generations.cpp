/*
 * Turns moments into generation file names and back, lists a folder's generations and picks the
 * ones a retention rule drops. One date format serves both writing and parsing, so writtenAt reads
 * a name built by fileName back to the same second. inFolder fills its list through writtenAt,
 * while toRemove works on the list alone and deletes nothing itself.
 */
#include "generations.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace zelvin::generations {

namespace {

const QString nameFormat = QStringLiteral("yyyy-MM-dd-HHmmss");

// Anchored at both ends, so a further suffix such as ".mdb.tmp" does not match. Group 2 is empty
// for an unencrypted file.
const QRegularExpression& namePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^zelvin-([0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6})\\.mdb(\\.enc)?$"));
    return pattern;
}

} // namespace

QString fileName(const QDateTime& written, bool encrypted)
{
    return QStringLiteral("zelvin-%1.mdb%2")
        .arg(written.toString(nameFormat), encrypted ? QStringLiteral(".enc") : QString());
}

std::optional<QDateTime> writtenAt(const QString& fileName, bool* encrypted)
{
    const QRegularExpressionMatch match = namePattern().match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern checks digits only: 2027-13-01-000000 matches it and is turned away here as no
    // real date.
    const QDateTime written = QDateTime::fromString(match.captured(1), nameFormat);
    if (!written.isValid())
        return std::nullopt;
    if (encrypted)
        *encrypted = !match.captured(2).isEmpty();
    return written;
}

QList<Generation> inFolder(const QString& folder)
{
    QList<Generation> found;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("zelvin-*.mdb*")}, QDir::Files);
    for (const QFileInfo& file : files) {
        bool encrypted = false;
        const std::optional<QDateTime> written = writtenAt(file.fileName(), &encrypted);
        // A link is no generation of this folder: restoring it would read whatever it points to.
        if (!written || file.isSymLink())
            continue;
        found.append({file.absoluteFilePath(), *written, file.size(), encrypted});
    }
    std::sort(found.begin(), found.end(), [](const Generation& a, const Generation& b) { return a.written > b.written; });
    return found;
}

QList<Generation> toRemove(const QList<Generation>& verified, const QDate& today)
{
    QList<Generation> newestFirst = verified;
    std::sort(newestFirst.begin(), newestFirst.end(),
              [](const Generation& a, const Generation& b) { return a.written > b.written; });

    // The current month counts as one of the twelve: in March 2027 this is 1 April 2026.
    const QDate firstKeptMonth = QDate(today.year(), today.month(), 1).addMonths(-(keptMonths - 1));
    QSet<int> monthsKept;
    QSet<int> yearsKept;
    QList<Generation> removed;
    for (int i = 0; i < newestFirst.size(); ++i) {
        const QDate day = newestFirst[i].written.date();
        // The newest ten also claim their month or year below, so an older one of the same month
        // is not kept in addition.
        bool keep = i < keptNewest;
        if (day >= firstKeptMonth) {
            // The first seen of a month is its newest.
            const int month = day.year() * 12 + day.month();
            if (!monthsKept.contains(month)) {
                monthsKept.insert(month);
                keep = true;
            }
        } else if (!yearsKept.contains(day.year())) {
            yearsKept.insert(day.year());
            keep = true;
        }
        if (!keep)
            removed.append(newestFirst[i]);
    }
    return removed;
}

} // namespace zelvin::generations
