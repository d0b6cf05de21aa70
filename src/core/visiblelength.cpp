#include "visiblelength.h"

#include <QTextBoundaryFinder>

#include <limits>

namespace zelvin {

namespace {

// The end of the first `characters` grapheme clusters (the whole text when it has fewer).
qsizetype endOfCharacters(QStringView text, int characters, int* counted = nullptr)
{
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    int count = 0;
    qsizetype end = 0;
    while (count < characters) {
        const qsizetype next = boundaries.toNextBoundary();
        if (next < 0)
            break;
        end = next;
        ++count;
    }
    if (counted)
        *counted = count;
    return end;
}

} // namespace

int visibleLength(QStringView text)
{
    int count = 0;
    endOfCharacters(text, std::numeric_limits<int>::max(), &count);
    return count;
}

QString leftVisible(QStringView text, int characters)
{
    return text.left(endOfCharacters(text, qMax(0, characters))).toString();
}

} // namespace zelvin
