#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The backup generations of a ledger: copies of the whole file in a backup folder, each named after
// the moment it was written, kept by a rule of generations. Both programs read them: the ledger
// writes one at every end, the backup tool restores one.
namespace zelvin::generations {

struct Generation {
    QString path;
    QDateTime written; // local time, to the second, as the name states it
    qint64 size = 0;
    bool encrypted = false;
};

// The file name of a generation: "zelvin-2027-01-05-013000.mdb", encrypted "….mdb.enc".
QString fileName(const QDateTime& written, bool encrypted);
// The moment a generation's file name states; nothing for any other file (a temporary one included).
std::optional<QDateTime> writtenAt(const QString& fileName, bool* encrypted = nullptr);

// The generations in a folder, newest first; other files are left out.
QList<Generation> inFolder(const QString& folder);

// How many generations the rule keeps at least, whatever their age.
inline constexpr int keptNewest = 10;
// For how many months, the current one included, the newest generation of each month is kept.
inline constexpr int keptMonths = 12;

// The rule of generations: the 10 newest are kept, the newest of each of the last 12 months, and the
// newest of each year before that; the others are given back to be removed. The list holds only
// generations that passed their check: a newer one that was never verified keeps no older one from
// being kept.
QList<Generation> toRemove(const QList<Generation>& verified, const QDate& today);

} // namespace zelvin::generations
