#pragma once

#include "core/money.h"

#include <QList>
#include <QString>

#include <optional>

namespace zelvin {

class Database;

// A Zuordnungsregel (table Regel): a statement line whose counterparty or purpose holds text (letter
// case and the spelling of umlauts ignored, see ruleFolded()), and which, where given, belongs to the
// account and has a signed amount within [minAmount, maxAmount], gets the category and remark.
struct Rule {
    qint64 id = 0; // 0 until stored
    int position = 0;
    QString text;
    std::optional<int> account;
    std::optional<Cents> minAmount;
    std::optional<Cents> maxAmount;
    int category = 0;
    QString remark; // empty: the line's own remark
};

// Why a rule cannot be stored, in German; nothing when it can: an empty text, no category or the
// balance category, an upper amount below the lower one.
std::optional<QString> ruleRefusal(const Rule& rule);

// Every rule, in the order they are tried (Position, then the order they were made).
QList<Rule> allRules(const Database& db);

// Stores a new rule after the last one and returns its ID; throws zelvin::Error, also for a rule
// ruleRefusal() refuses (nothing is written then).
qint64 addRule(const Database& db, const Rule& rule);
// Stores what the rule now says (not its place).
void updateRule(const Database& db, const Rule& rule);
// Deletes a rule; the ones after it move up, in one transaction.
void deleteRule(const Database& db, qint64 id);
// Moves a rule one place earlier (by -1) or later (by +1), swapping with its neighbour, in one
// transaction; nothing at either end.
void moveRule(const Database& db, qint64 id, int by);

} // namespace zelvin
