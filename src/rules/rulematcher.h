#pragma once

#include "core/money.h"
#include "rules/rules.h"

#include <QHash>
#include <QList>
#include <QString>

namespace zelvin {

// A text as rules compare it: its letters in one case, the umlauts and ß spelt out ("Müller",
// "MUELLER" and "mu\u0308ller" all give "mueller"), every run of blanks one blank. Nothing else
// is special: quotes, %, _, *, brackets and the like stand for themselves.
QString ruleFolded(const QString& text);

// What a rule is compared with: one statement line of an account.
struct RuleSubject {
    int account = 0;
    Cents amount = 0;
    QString counterparty;
    QString purpose;
};

// The rules prepared for many lines: each line's counterparty and purpose are walked once, and
// only the rules whose text begins with the two characters at a place are tried there, so a
// thousand rules cost little more per line than one.
class RuleMatcher {
public:
    explicit RuleMatcher(QList<Rule> rules);

    // The first rule in their order that matches, or nothing.
    const Rule* firstMatch(const RuleSubject& subject) const;

    bool isEmpty() const { return m_rules.isEmpty(); }

private:
    void collect(const QString& folded, QList<qsizetype>& found) const;
    bool fits(const Rule& rule, const RuleSubject& subject) const;

    QList<Rule> m_rules;
    QList<QString> m_texts;                      // ruleFolded() of each rule's text
    QHash<quint32, QList<qsizetype>> m_byStart;  // the first two characters of a text, and its rules
};

} // namespace zelvin
