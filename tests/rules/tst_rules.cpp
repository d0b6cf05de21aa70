/*
 * Checks the rules in three layers: folding of texts, matching of a subject against a list of
 * rules, and storage in the table Regel. The matching tests build their rules in memory with
 * rule() and ask categoryFor for the category of the first match. The storage tests each open a
 * fresh TestLedger, so every data row starts with an empty list of rules.
 * hostileTextsMatchLiterally joins the layers by storing a rule, reading it back and matching with
 * the stored one.
 */
#include "core/database.h"
#include "core/errors.h"
#include "rules/rulematcher.h"
#include "rules/rules.h"
#include "hostiletexts.h"
#include "testledger.h"

#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// Makes a rule without storing it. An empty optional means no narrowing, which differs from 0: a
// bound of 0 is a real limit.
Rule rule(const QString& text, int category, std::optional<int> account = {}, std::optional<Cents> from = {},
          std::optional<Cents> to = {})
{
    Rule r;
    r.text = text;
    r.category = category;
    r.account = account;
    r.minAmount = from;
    r.maxAmount = to;
    return r;
}

// The category the first matching rule gives, 0 for none.
int categoryFor(const QList<Rule>& rules, const RuleSubject& subject)
{
    // The pointer from firstMatch is read before the matcher goes out of scope. 0 can stand for
    // "none" because the rules in these tests have categories above 0.
    const RuleMatcher matcher(rules);
    const Rule* found = matcher.firstMatch(subject);
    return found ? found->category : 0;
}

// Reads the order back through allRules, the same call the tests use to pick a rule by index.
QStringList textsInOrder(const Database& db)
{
    QStringList texts;
    for (const Rule& r : allRules(db))
        texts << r.text;
    return texts;
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each row
// added there.
class tst_rules : public QObject {
    Q_OBJECT
private slots:
    void foldsCaseAndUmlautSpelling_data();
    void foldsCaseAndUmlautSpelling();
    void matchesCounterpartyOrPurpose_data();
    void matchesCounterpartyOrPurpose();
    void firstRuleInOrderWins();
    void accountAndAmountNarrowARule_data();
    void accountAndAmountNarrowARule();
    void hostileTextsMatchLiterally_data();
    void hostileTextsMatchLiterally();
    void refusesBadRules_data();
    void refusesBadRules();
    void storesRulesInTheOrderTheUserSets();
};

void tst_rules::foldsCaseAndUmlautSpelling_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("umlaut") << QStringLiteral("Müller") << QStringLiteral("mueller");
    QTest::newRow("spelt out") << QStringLiteral("MUELLER") << QStringLiteral("mueller");
    // A plain u followed by U+0308 looks like ü but is two characters; both forms must fold to
    // "ue".
    QTest::newRow("combining mark") << QStringLiteral("Mu\u0308ller") << QStringLiteral("mueller");
    // Folding can lengthen a text, here from three characters to six, so positions in the folded
    // text do not fit the original.
    QTest::newRow("capital umlauts") << QStringLiteral("ÄÖÜ") << QStringLiteral("aeoeue");
    QTest::newRow("sharp s") << QStringLiteral("Straße") << QStringLiteral("strasse");
    // Blanks at the ends go, and an inner run of blanks and tabs becomes one blank.
    QTest::newRow("blanks") << QStringLiteral("  Stadt \t werke ") << QStringLiteral("stadt werke");
    // Signs with a meaning in patterns or in SQL pass through unchanged;
    // hostileTextsMatchLiterally depends on that.
    QTest::newRow("signs stay") << QStringLiteral("100% _a_ \"x\" [.*]") << QStringLiteral("100% _a_ \"x\" [.*]");
}

void tst_rules::foldsCaseAndUmlautSpelling()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(ruleFolded(text), folded);
}

void tst_rules::matchesCounterpartyOrPurpose_data()
{
    QTest::addColumn<QString>("ruleText");
    QTest::addColumn<QString>("counterparty");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<bool>("matches");
    QTest::newRow("in the counterparty") << "stadtwerke" << "Stadtwerke Bonn GmbH" << "Abschlag" << true;
    QTest::newRow("in the purpose") << "abschlag" << "Stadtwerke" << "Abschlag Mai" << true;
    // A rule matches any part of a text; word boundaries play no role.
    QTest::newRow("inside a word") << "werke" << "Stadtwerke" << "" << true;
    QTest::newRow("umlaut spelt out in the line") << "Müller" << "MUELLER GMBH" << "" << true;
    QTest::newRow("umlaut spelt out in the rule") << "Baeckerei" << "Bäckerei Kunz" << "" << true;
    QTest::newRow("two words as written") << "Rotes Kreuz" << "DRK" << "Spende Rotes  Kreuz" << true;
    // The two fields are searched separately. Joined with a blank, they would read "stadtwerke
    // bonn abschlag" and the rule would match wrongly.
    QTest::newRow("not across the two fields") << "bonn abschlag" << "Stadtwerke Bonn" << "Abschlag" << false;
    QTest::newRow("one letter") << "x" << "Xaver" << "" << true;
    // The counterparty is only the beginning of the rule's text; the whole rule text has to occur
    // in the line, not the other way round.
    QTest::newRow("longer than the line") << "stadtwerke bonn" << "Stadtwerke" << "" << false;
    QTest::newRow("elsewhere") << "miete" << "Stadtwerke" << "Abschlag" << false;
}

void tst_rules::matchesCounterpartyOrPurpose()
{
    QFETCH(QString, ruleText);
    QFETCH(QString, counterparty);
    QFETCH(QString, purpose);
    QFETCH(bool, matches);
    // The rule has no account or amount set, so the text alone decides and the 2 and -100 of the
    // subject have no influence. 7 is arbitrary; it just has to differ from 0.
    QCOMPARE(categoryFor({rule(ruleText, 7)}, {2, -100, counterparty, purpose}), matches ? 7 : 0);
}

void tst_rules::firstRuleInOrderWins()
{
    // The later rule matches earlier in the text; the order of the rules decides, not the place.
    const QList<Rule> rules{rule(QStringLiteral("strom"), 1), rule(QStringLiteral("stadtwerke"), 2), rule(QStringLiteral("abschlag"), 3)};
    // All three rules match here, and "strom" stands last in the purpose; it still wins as the
    // first in the list.
    QCOMPARE(categoryFor(rules, {2, -100, QStringLiteral("Stadtwerke"), QStringLiteral("Abschlag Strom")}), 1);
    // Without "Strom" the first rule drops out and the second wins over the third, which matches
    // as well.
    QCOMPARE(categoryFor(rules, {2, -100, QStringLiteral("Stadtwerke"), QStringLiteral("Abschlag Wasser")}), 2);
    QCOMPARE(categoryFor(rules, {2, -100, QStringLiteral("Netz AG"), QStringLiteral("Abschlag")}), 3);
}

void tst_rules::accountAndAmountNarrowARule_data()
{
    QTest::addColumn<int>("account");
    QTest::addColumn<qlonglong>("amount");
    QTest::addColumn<int>("category");
    // Rule 1: Girokonto (2) only, -100,00 to -50,00; rule 2: the same text, any account, any amount.
    QTest::newRow("both narrowings hold") << 2 << -7000LL << 1;
    // Both bounds belong to the range, so -10000 and -5000 still give rule 1, while one hundredth
    // further out, at -10001 or -4999, rule 2 takes over.
    QTest::newRow("lower bound included") << 2 << -10000LL << 1;
    QTest::newRow("upper bound included") << 2 << -5000LL << 1;
    // Amounts compare with their sign: -4999 is the smaller expense but the greater number, so it
    // lies above the upper bound of -5000.
    QTest::newRow("above the range") << 2 << -4999LL << 2;
    QTest::newRow("below the range") << 2 << -10001LL << 2;
    QTest::newRow("other account") << 3 << -7000LL << 2;
}

void tst_rules::accountAndAmountNarrowARule()
{
    QFETCH(int, account);
    QFETCH(qlonglong, amount);
    QFETCH(int, category);
    // The second rule catches what the first lets go. A row that misses the range or the account
    // thus gives 2, which shows that the search went on; a result of 0 would mean that no rule
    // matched.
    const QList<Rule> rules{rule(QStringLiteral("tankstelle"), 1, 2, -10000, -5000), rule(QStringLiteral("tankstelle"), 2)};
    QCOMPARE(categoryFor(rules, {account, amount, QStringLiteral("Aral Tankstelle"), QString()}), category);
}

void tst_rules::hostileTextsMatchLiterally_data()
{
    QTest::addColumn<QString>("text");
    for (const auto& hostile : test::hostileTexts()) {
        // Texts that consist of blanks alone are left out, because addRule refuses them;
        // refusesBadRules covers that case.
        if (!hostile.text.simplified().isEmpty())
            QTest::newRow(hostile.name) << hostile.text;
    }
    QTest::newRow("regex") << QStringLiteral(".*");
    QTest::newRow("brackets") << QStringLiteral("[a-z]+ (x|y)");
    QTest::newRow("like wildcards") << QStringLiteral("%_%");
}

void tst_rules::hostileTextsMatchLiterally()
{
    QFETCH(QString, text);
    TestLedger ledger;
    const int category = ledger.addRubrik(QStringLiteral("Sonstiges"));
    addRule(ledger.db(), rule(text, category));
    const QList<Rule> stored = allRules(ledger.db());
    QCOMPARE(stored.size(), 1);
    // Blanks are tidied when the rule is stored, but case, umlauts and signs stay as entered;
    // folding is left to the matching.
    QCOMPARE(stored[0].text, text.simplified());
    // Found where it stands as written, nowhere else: not in a text that only a wildcard or a
    // pattern would take for it.
    QCOMPARE(categoryFor(stored, {1, -1, QStringLiteral("Kunde ") + text + QStringLiteral(" GmbH"), QString()}), category);
    // Taken as a regular expression, ".*" would match here, and so would "%_%" as a LIKE pattern.
    // Taken literally, neither occurs in the two texts.
    QCOMPARE(categoryFor(stored, {1, -1, QStringLiteral("Abc 123 Kunde"), QStringLiteral("xyz zyx")}), 0);
}

void tst_rules::refusesBadRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("category");
    QTest::addColumn<qlonglong>("from");
    QTest::addColumn<qlonglong>("to");
    // category: 1 the category "Miete", 0 none, 15 "Saldo"
    QTest::newRow("empty text") << QString() << 1 << 0LL << 0LL;
    // Not empty as typed, but nothing is left once the blanks are removed, so it counts as empty.
    QTest::newRow("blanks only") << QStringLiteral(" \t ") << 1 << 0LL << 0LL;
    QTest::newRow("no category") << QStringLiteral("miete") << 0 << 0LL << 0LL;
    QTest::newRow("Saldo") << QStringLiteral("miete") << 15 << 0LL << 0LL;
    // From -100 to -200 no amount can lie in the range, so the rule could never match.
    QTest::newRow("upper below lower") << QStringLiteral("miete") << 1 << -100LL << -200LL;
}

void tst_rules::refusesBadRules()
{
    QFETCH(QString, text);
    QFETCH(int, category);
    QFETCH(qlonglong, from);
    QFETCH(qlonglong, to);
    TestLedger ledger;
    const int miete = ledger.addRubrik(QStringLiteral("Miete"));
    // The data rows are set up before the ledger exists and cannot know the real ID, so their 1 is
    // replaced here. 0 and 15 are used as they stand.
    if (category == 1)
        category = miete;
    Rule r = rule(text, category);
    // Two zeros in a row mean that no bounds are wanted, so the optionals stay empty and the
    // refusal must come from the text or the category.
    if (from || to) {
        r.minAmount = from;
        r.maxAmount = to;
    }
    // The check is asked directly first, then through addRule, which has to throw and leave the
    // table empty.
    QVERIFY(ruleRefusal(r));
    QVERIFY_THROWS_EXCEPTION(Error, addRule(ledger.db(), r));
    QCOMPARE(allRules(ledger.db()).size(), 0);
    // The table refuses what slips past the program: an empty text, the balance category.
    if (text.simplified().isEmpty() || category == 15) {
        // The INSERT goes around addRule. Each row that gets here has one fault, so the refusal
        // can be put down to it. A null QString would be bound as NULL and could be refused for
        // that reason instead, so a blank takes its place.
        QVERIFY_THROWS_EXCEPTION(Error, ledger.db().run(QStringLiteral("INSERT INTO Regel (Position, Suchtext, RubrikID) VALUES (1, ?, ?)"),
                                                        {text.isNull() ? QStringLiteral(" ") : text, category}));
    }
}

void tst_rules::storesRulesInTheOrderTheUserSets()
{
    TestLedger ledger;
    const Database& db = ledger.db();
    const int category = ledger.addRubrik(QStringLiteral("Miete"));
    // The IDs are kept because moveRule and deleteRule take the ID of a rule, which stays the same
    // while its place changes.
    const qint64 a = addRule(db, rule(QStringLiteral("A"), category));
    const qint64 b = addRule(db, rule(QStringLiteral("B"), category));
    const qint64 c = addRule(db, rule(QStringLiteral("C"), category));
    QCOMPARE(textsInOrder(db), (QStringList{"A", "B", "C"}));
    // One step up swaps C with its neighbour B; A is not touched.
    moveRule(db, c, -1);
    QCOMPARE(textsInOrder(db), (QStringList{"A", "C", "B"}));
    moveRule(db, a, -1); // already first
    moveRule(db, b, +1); // already last
    QCOMPARE(textsInOrder(db), (QStringList{"A", "C", "B"}));
    // A goes one step down and changes places with C, which gives C, A, B.
    moveRule(db, a, +1);
    QCOMPARE(textsInOrder(db), (QStringList{"C", "A", "B"}));
    deleteRule(db, a);
    QCOMPARE(textsInOrder(db), (QStringList{"C", "B"}));
    // Added after a deletion on purpose: the new rule must still land behind the last one and not
    // in the place that became free.
    addRule(db, rule(QStringLiteral("D"), category));
    QCOMPARE(textsInOrder(db), (QStringList{"C", "B", "D"}));
    // Index 1 is B. The copy keeps the ID, which tells updateRule which row to change, and the
    // rule is found at index 1 again afterwards.
    Rule changed = allRules(db)[1];
    changed.text = QStringLiteral("Bäcker");
    changed.account = 2;
    changed.minAmount = -500;
    changed.remark = QStringLiteral("Brötchen");
    updateRule(db, changed);
    const Rule stored = allRules(db)[1];
    QCOMPARE(stored.text, QStringLiteral("Bäcker"));
    QCOMPARE(stored.account, std::optional<int>(2));
    QCOMPARE(stored.minAmount, std::optional<Cents>(-500));
    // The bound that was never set comes back as an empty optional and not as 0, which would limit
    // the rule to amounts up to 0.
    QCOMPARE(stored.maxAmount, std::optional<Cents>());
    QCOMPARE(stored.remark, QStringLiteral("Brötchen"));
    // After the moves, the deletion and the addition the positions run from 1 without gaps or
    // duplicates. The inner SELECT sorts them before group_concat joins them.
    QCOMPARE(db.value(QStringLiteral("SELECT group_concat(Position) FROM (SELECT Position FROM Regel ORDER BY Position)")).toString(),
             QStringLiteral("1,2,3"));
}

QTEST_GUILESS_MAIN(tst_rules)
#include "tst_rules.moc"
