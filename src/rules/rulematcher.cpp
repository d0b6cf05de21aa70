/*
 * Finds the first rule that fits a statement line, using an index over the rules' folded texts.
 * The constructor files each rule under its first two characters; firstMatch() folds the line's
 * two texts, gathers candidates with collect() and tests account and amount with fits(). Rules are
 * handled by their index in m_rules, which is also their rank.
 */
#include "rulematcher.h"

#include <algorithm>

namespace zelvin {

namespace {

// A rule text of one character is filed under it and this.
constexpr char16_t noSecondCharacter = 0xFFFF;

// The first character fills the upper 16 bits, so "ab" (0x00610062) and "ba" differ.
quint32 startKey(char16_t first, char16_t second)
{
    return (quint32(first) << 16) | second;
}

} // namespace

QString ruleFolded(const QString& text)
{
    // Composing comes first, so that u with a separate diaeresis becomes the one character ü the
    // switch knows.
    const QString folded = text.normalized(QString::NormalizationForm_C).toCaseFolded();
    QString spelt;
    spelt.reserve(folded.size() + 8);
    bool blank = false;
    for (const QChar c : folded) {
        if (c.isSpace()) {
            // A blank is only remembered and written before the next letter, so none is left at
            // either end: "  Stadt   Werke " gives "stadt werke".
            blank = !spelt.isEmpty();
            continue;
        }
        if (blank)
            spelt += u' ';
        blank = false;
        switch (c.unicode()) {
        case u'ä':
            spelt += QStringLiteral("ae");
            break;
        case u'ö':
            spelt += QStringLiteral("oe");
            break;
        case u'ü':
            spelt += QStringLiteral("ue");
            break;
        case u'ß':
            spelt += QStringLiteral("ss");
            break;
        default:
            spelt += c;
        }
    }
    return spelt;
}

RuleMatcher::RuleMatcher(QList<Rule> rules) : m_rules(std::move(rules))
{
    m_texts.reserve(m_rules.size());
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        const QString text = ruleFolded(m_rules[i].text);
        // Empty texts are kept too, so that m_texts and m_rules share their indexes.
        m_texts << text;
        if (text.isEmpty())
            continue; // refused when stored; never matches
        const char16_t second = text.size() > 1 ? text[1].unicode() : noSecondCharacter;
        m_byStart[startKey(text[0].unicode(), second)] << i;
    }
}

void RuleMatcher::collect(const QString& folded, QList<qsizetype>& found) const
{
    const qsizetype size = folded.size();
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t first = folded[at].unicode();
        // The second key finds rules of one character; at the last character both keys are equal,
        // and the break below prevents a double lookup.
        for (const char16_t second : {at + 1 < size ? folded[at + 1].unicode() : noSecondCharacter, noSecondCharacter}) {
            const auto rules = m_byStart.constFind(startKey(first, second));
            if (rules == m_byStart.cend())
                continue;
            for (const qsizetype i : *rules) {
                if (QStringView(folded).sliced(at).startsWith(m_texts[i]))
                    found << i;
            }
            if (second == noSecondCharacter)
                break;
        }
    }
}

bool RuleMatcher::fits(const Rule& rule, const RuleSubject& subject) const
{
    return (!rule.account || *rule.account == subject.account) && (!rule.minAmount || subject.amount >= *rule.minAmount)
        && (!rule.maxAmount || subject.amount <= *rule.maxAmount);
}

const Rule* RuleMatcher::firstMatch(const RuleSubject& subject) const
{
    if (m_rules.isEmpty())
        return nullptr;
    QList<qsizetype> found;
    collect(ruleFolded(subject.counterparty), found);
    collect(ruleFolded(subject.purpose), found);
    // Ascending indexes restore the rules' order: 4, 1, 4 becomes 1, 4, 4. Duplicates are
    // harmless, as fits() answers the same again. The pointer returned leads into m_rules and
    // lasts no longer than the matcher.
    std::sort(found.begin(), found.end());
    for (const qsizetype i : found) {
        if (fits(m_rules[i], subject))
            return &m_rules[i];
    }
    return nullptr;
}

} // namespace zelvin
