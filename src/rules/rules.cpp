/*
 * Checks the assignment rules and keeps them in the Regel table, where Position holds the order in
 * which they are tried. Adding and updating pass through refuseBadRule() before anything is
 * written. Adding, deleting and moving each run in a transaction, because they derive positions
 * from the rows already there.
 */
#include "rules.h"

#include "bookings/balancebooking.h"
#include "core/database.h"
#include "core/errors.h"

#include <QSqlQuery>

namespace zelvin {

namespace {

// A typed null stores "no limit" as NULL, which allRules() reads back as unset; 0 remains a real
// limit.
QVariant orNull(const std::optional<Cents>& value)
{
    return value ? QVariant(qint64(*value)) : QVariant(QMetaType(QMetaType::LongLong));
}

QVariant orNull(const std::optional<int>& value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Int));
}

// A rule the dialog should have refused reaches the table: the number the original platform gave a
// call with invalid arguments.
constexpr int invalidCall = 5;

void refuseBadRule(const Rule& rule)
{
    if (const auto refusal = ruleRefusal(rule))
        throw Error(invalidCall, *refusal);
}

// The order must match the placeholders in addRule() and updateRule(). Outer blanks are dropped
// and inner runs become one blank before storing.
QVariantList ruleValues(const Rule& rule)
{
    return {rule.text.simplified(), orNull(rule.account), orNull(rule.minAmount), orNull(rule.maxAmount), rule.category,
            rule.remark.simplified()};
}

} // namespace

std::optional<QString> ruleRefusal(const Rule& rule)
{
    if (rule.text.simplified().isEmpty())
        return QStringLiteral("Bitte geben Sie einen Text ein, nach dem die Regel sucht.");
    if (rule.category <= 0)
        return QStringLiteral("Bitte wählen Sie die Rubrik aus, die die Regel vergibt.");
    if (rule.category == balanceCategoryId)
        return QStringLiteral("Die Rubrik „Saldo“ vergibt nur die Saldenermittlung, keine Regel.");
    // Amounts are signed: from -50 to -10 is accepted, from -10 to -50 refused. Equal limits are
    // allowed and match exactly that amount.
    if (rule.minAmount && rule.maxAmount && *rule.maxAmount < *rule.minAmount)
        return QStringLiteral("Bis-Betrag ist kleiner Von-Betrag. Bitte korrigieren");
    return std::nullopt;
}

QList<Rule> allRules(const Database& db)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT ID, Position, Suchtext, KontoID, BetragVon, BetragBis, RubrikID, "
                                        "coalesce(Bemerkung, '') FROM Regel ORDER BY Position, ID"));
    QList<Rule> rules;
    while (q.next()) {
        Rule rule;
        rule.id = q.value(0).toLongLong();
        rule.position = q.value(1).toInt();
        rule.text = q.value(2).toString();
        if (!q.value(3).isNull())
            rule.account = q.value(3).toInt();
        if (!q.value(4).isNull())
            rule.minAmount = q.value(4).toLongLong();
        if (!q.value(5).isNull())
            rule.maxAmount = q.value(5).toLongLong();
        rule.category = q.value(6).toInt();
        rule.remark = q.value(7).toString();
        rules << rule;
    }
    return rules;
}

qint64 addRule(const Database& db, const Rule& rule)
{
    refuseBadRule(rule);
    Transaction transaction(db);
    // max() yields a row even for an empty table, so the first rule gets 0 + 1 = 1; after a
    // highest position of 7 the next gets 8.
    const qint64 id = db.insert(QStringLiteral("INSERT INTO Regel (Position, Suchtext, KontoID, BetragVon, BetragBis, RubrikID, Bemerkung) "
                                               "SELECT coalesce(max(Position), 0) + 1, ?, ?, ?, ?, ?, ? FROM Regel"),
                                ruleValues(rule));
    transaction.commit();
    return id;
}

void updateRule(const Database& db, const Rule& rule)
{
    refuseBadRule(rule);
    // The ID is appended last, for the placeholder in WHERE.
    db.run(QStringLiteral("UPDATE Regel SET Suchtext = ?, KontoID = ?, BetragVon = ?, BetragBis = ?, RubrikID = ?, Bemerkung = ? "
                          "WHERE ID = ?"),
           ruleValues(rule) << rule.id);
}

void deleteRule(const Database& db, qint64 id)
{
    Transaction transaction(db);
    // Must be read before the row is deleted, as it decides which rules move up: deleting position
    // 2 of 1, 2, 3, 4 turns 3 and 4 into 2 and 3.
    const QVariant position = db.value(QStringLiteral("SELECT Position FROM Regel WHERE ID = ?"), {id});
    if (!position.isNull()) {
        db.run(QStringLiteral("DELETE FROM Regel WHERE ID = ?"), {id});
        db.run(QStringLiteral("UPDATE Regel SET Position = Position - 1 WHERE Position > ?"), {position});
    }
    transaction.commit();
}

void moveRule(const Database& db, qint64 id, int by)
{
    const QList<Rule> rules = allRules(db);
    qsizetype at = -1;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        if (rules[i].id == id)
            at = i;
    }
    const qsizetype to = at + by;
    // Covers an unknown ID (at stays -1) and a move beyond either end.
    if (at < 0 || to < 0 || to >= rules.size())
        return;
    // The two rules take each other's place in the order (also where older files left equal positions).
    Transaction transaction(db);
    const auto place = [&](qsizetype i, qsizetype position) {
        db.run(QStringLiteral("UPDATE Regel SET Position = ? WHERE ID = ?"), {qint64(position + 1), rules[i].id});
    };
    // Every rule is numbered anew from its place in the list, with at and to exchanged. Positions
    // 1, 1, 2 for A, B, C with C moved up become A 1, C 2, B 3; swapping only the stored numbers
    // could not separate equal ones.
    for (qsizetype i = 0; i < rules.size(); ++i)
        place(i, i == at ? to : i == to ? at : i);
    transaction.commit();
}

} // namespace zelvin
