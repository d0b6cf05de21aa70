/*
 * Pairs statement lines with ledger bookings by a greedy choice. matchLines groups the bookings by
 * amount, collects the pairs of equal amount and near dates as candidates, ranks them and takes
 * them from the best down, passing over pairs whose line or booking is gone. Words are compared
 * only where pairs compete: matchingWords prepares sorted lists, and sharedWords counts over them.
 * The result refers to both sides by their indexes in the caller's lists.
 */
#include "matching.h"

#include <QHash>

#include <algorithm>

namespace zelvin {

namespace {

struct Candidate {
    int line;
    int booking;
    int days;
    int words = 0;
};

// The words of one side, made when a pair first needs them.
class WordCache {
public:
    explicit WordCache(qsizetype size) : m_words(size), m_made(size, false) {}

    template <typename TextOf>
    const QStringList& of(int index, TextOf textOf)
    {
        if (!m_made[index]) {
            m_words[index] = matchingWords(textOf(index));
            m_made[index] = true;
        }
        return m_words[index];
    }

private:
    QList<QStringList> m_words;
    // Kept beside the lists because a text without words gives an empty list too, which must not
    // be made again.
    QList<bool> m_made;
};

} // namespace

QStringList matchingWords(const QString& text)
{
    QStringList words;
    const QString folded = text.toCaseFolded();
    qsizetype start = -1;
    // The loop runs one place past the end, so that a word reaching to the end is closed too.
    // "Miete 05/2024" gives "miete" and "2024"; "05" is too short.
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool inWord = i < folded.size() && folded[i].isLetterOrNumber();
        if (inWord && start < 0)
            start = i;
        if (!inWord && start >= 0) {
            if (i - start >= 3)
                words << folded.mid(start, i - start);
            start = -1;
        }
    }
    // Sorting comes first: unique drops only equal neighbours, and sharedWords walks both lists in
    // this order.
    words.sort();
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

int sharedWords(const QStringList& a, const QStringList& b)
{
    int shared = 0;
    auto i = a.cbegin();
    auto j = b.cbegin();
    while (i != a.cend() && j != b.cend()) {
        const int order = i->compare(*j);
        if (order == 0) {
            ++shared;
            ++i;
            ++j;
        } else if (order < 0) {
            ++i;
        } else {
            ++j;
        }
    }
    return shared;
}

Matching matchLines(const QList<StatementLine>& lines, const QList<LedgerBooking>& bookings)
{
    // The bookings of each amount, by date.
    QHash<Cents, QList<int>> byAmount;
    byAmount.reserve(bookings.size());
    for (int b = 0; b < int(bookings.size()); ++b)
        byAmount[bookings[b].amount] << b;
    for (auto& list : byAmount) {
        std::stable_sort(list.begin(), list.end(), [&](int x, int y) { return bookings[x].date < bookings[y].date; });
    }

    QList<Candidate> candidates;
    candidates.reserve(lines.size());
    QList<int> perLine(lines.size(), 0);
    QList<int> perBooking(bookings.size(), 0);
    for (int l = 0; l < int(lines.size()); ++l) {
        const auto found = byAmount.constFind(lines[l].amount);
        if (found == byAmount.cend())
            continue;
        const QDate date = lines[l].date();
        const QDate earliest = date.addDays(-matchingDays);
        const QList<int>& list = *found;
        auto it = std::lower_bound(list.cbegin(), list.cend(), earliest,
                                   [&](int b, const QDate& d) { return bookings[b].date < d; });
        for (; it != list.cend(); ++it) {
            const int days = int(qAbs(date.daysTo(bookings[*it].date)));
            // Only bookings after the line's date can end the walk, as the search has skipped
            // those too early: for a line of 10 May it starts at 3 May and stops at the first
            // booking from 18 May on.
            if (bookings[*it].date > date && days > matchingDays)
                break;
            candidates << Candidate{l, *it, days};
            ++perLine[l];
            ++perBooking[*it];
        }
    }

    // The words decide only between pairs that compete for a line or a booking.
    WordCache lineWords(lines.size());
    WordCache bookingWords(bookings.size());
    const auto lineText = [&](int l) { return lines[l].counterparty + u' ' + lines[l].text; };
    const auto remark = [&](int b) { return bookings[b].remark; };
    for (Candidate& c : candidates) {
        // The counts must be complete here, hence the second pass. A pair without rivals keeps 0
        // words, which may move it in the order but not change whether it is taken.
        if (perLine[c.line] > 1 || perBooking[c.booking] > 1)
            c.words = sharedWords(lineWords.of(c.line, lineText), bookingWords.of(c.booking, remark));
    }
    std::sort(candidates.begin(), candidates.end(), [&](const Candidate& x, const Candidate& y) {
        if (x.days != y.days)
            return x.days < y.days;
        if (x.words != y.words)
            return x.words > y.words;
        if (x.line != y.line)
            return x.line < y.line;
        if (bookings[x.booking].date != bookings[y.booking].date)
            return bookings[x.booking].date < bookings[y.booking].date;
        return bookings[x.booking].id < bookings[y.booking].id;
    });

    QList<int> bookingOfLine(lines.size(), -1);
    QList<bool> bookingUsed(bookings.size(), false);
    // A pair once taken is not undone: with lines of 8 and 14 May and bookings of 1 and 9 May, all
    // of one amount, 8 and 9 May are paired and the other two stay unmatched.
    for (const Candidate& c : std::as_const(candidates)) {
        if (bookingOfLine[c.line] >= 0 || bookingUsed[c.booking])
            continue;
        bookingOfLine[c.line] = c.booking;
        bookingUsed[c.booking] = true;
    }

    Matching matching;
    for (int l = 0; l < int(lines.size()); ++l) {
        if (bookingOfLine[l] >= 0)
            matching.matched << LineMatch{l, bookingOfLine[l]};
        else
            matching.unmatchedLines << l;
    }
    for (int b = 0; b < int(bookings.size()); ++b) {
        if (!bookingUsed[b])
            matching.unmatchedBookings << b;
    }
    return matching;
}

} // namespace zelvin
