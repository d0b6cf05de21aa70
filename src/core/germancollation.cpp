/*
 * Gives SQLite two text collations and gives in-memory code the same comparisons. The callbacks
 * turn SQLite's UTF-8 bytes into QString and hand over to compareGerman or foldedName, so a sort
 * inside a statement and one in memory agree. A statement that names either collation needs
 * registerGermanCollation to have run on its connection first.
 */
#include "germancollation.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <sqlite3.h>

#include <cstring>

namespace zelvin {

namespace {

const QCollator& germanCollator(Qt::CaseSensitivity sensitivity)
{
    static const auto make = [](Qt::CaseSensitivity cs) {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(cs);
        return c;
    };
    // Each collator is built at its first use and shared by all later comparisons.
    static const QCollator insensitive = make(Qt::CaseInsensitive);
    static const QCollator sensitive = make(Qt::CaseSensitive);
    return sensitivity == Qt::CaseInsensitive ? insensitive : sensitive;
}

int collate(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    // Most comparisons in a sort meet equal names; they need no collator.
    if (lengthA == lengthB && std::memcmp(a, b, size_t(lengthA)) == 0)
        return 0;
    // SQLite does not end these texts with a zero byte, so the lengths must go along.
    return compareGerman(QString::fromUtf8(static_cast<const char*>(a), lengthA),
                         QString::fromUtf8(static_cast<const char*>(b), lengthB));
}

int collateNames(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    if (lengthA == lengthB && std::memcmp(a, b, size_t(lengthA)) == 0)
        return 0;
    return foldedName(QString::fromUtf8(static_cast<const char*>(a), lengthA))
        .compare(foldedName(QString::fromUtf8(static_cast<const char*>(b), lengthB)));
}

} // namespace

QString foldedName(const QString& name)
{
    // Composing first makes "a" plus a combining diaeresis equal to the single character "ä".
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

int compareGerman(const QString& a, const QString& b)
{
    if (const int order = germanCollator(Qt::CaseInsensitive).compare(a, b))
        return order;
    // Names equal but for letter case keep one fixed order ("bank" before "Bank").
    if (const int order = germanCollator(Qt::CaseSensitive).compare(a, b))
        return order;
    // The last tie-break gives 0 only for identical strings.
    return a.compare(b);
}

int registerGermanCollation(sqlite3* handle)
{
    const int rc = sqlite3_create_collation(handle, germanCollationName, SQLITE_UTF8, nullptr, collate);
    if (rc != SQLITE_OK)
        return rc;
    return sqlite3_create_collation(handle, nameCollationName, SQLITE_UTF8, nullptr, collateNames);
}

} // namespace zelvin
