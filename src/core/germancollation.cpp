#include "germancollation.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <sqlite3.h>

#include <cstring>

namespace zelvin {

namespace {

const QCollator& germanCollator()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

int collate(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    // Most comparisons in a sort meet equal names; they need no collator.
    if (lengthA == lengthB && std::memcmp(a, b, size_t(lengthA)) == 0)
        return 0;
    return compareGerman(QString::fromUtf8(static_cast<const char*>(a), lengthA),
                         QString::fromUtf8(static_cast<const char*>(b), lengthB));
}

} // namespace

int compareGerman(const QString& a, const QString& b)
{
    const int order = germanCollator().compare(a, b);
    if (order != 0)
        return order;
    // Names equal but for letter case keep one fixed order.
    return a.compare(b);
}

int registerGermanCollation(sqlite3* handle)
{
    return sqlite3_create_collation(handle, germanCollationName, SQLITE_UTF8, nullptr, collate);
}

} // namespace zelvin
