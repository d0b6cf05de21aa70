/*
 * Checks which category and remark reconcile proposes for statement lines that the ledger lacks,
 * and what takeOver then books. init lays down a history from March and April and two rules; may()
 * builds six lines dated in May, so none of them is booked yet. Both tests reconcile that same
 * statement: the first compares the proposals as text, the second chooses categories by line index
 * and reads the new bookings back with SQL. Changing the order of the lines in may() therefore
 * changes both tests.
 */
#include "core/database.h"
#include "rules/rules.h"
#include "statement/reconciliation.h"
#include "statement/takeover.h"
#include "testledger.h"

#include <QSqlQuery>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// Gives the source a readable name, so that a failed comparison of the proposal texts shows which
// step made the proposal. The switch has no default, which lets the compiler warn about an
// enumerator without a case; "?" remains for a value outside the enumeration.
const char* sourceName(ProposalSource source)
{
    switch (source) {
    case ProposalSource::None:
        return "none";
    case ProposalSource::Rule:
        return "rule";
    case ProposalSource::Counterparty:
        return "counterparty";
    case ProposalSource::Purpose:
        return "purpose";
    }
    return "?";
}

} // namespace

// The proposals of the statement dialog: a rule first, then the last booking with the line's
// counterparty, then the last booking with the words of its purpose; never "Saldo".
class tst_proposals : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void proposesRuleThenCounterpartyThenPurpose();
    void takeOverBooksTheProposalsAcceptedAndChanged();

private:
    Statement may() const;
    // "counterparty: category name (source) remark" of every missing line.
    QStringList proposals(const Reconciliation& r) const;

    std::unique_ptr<TestLedger> m_ledger;
    int m_giro = 0, m_strom = 0, m_lebensmittel = 0, m_beitraege = 0, m_spenden = 0;
};

void tst_proposals::init()
{
    m_ledger = std::make_unique<TestLedger>();
    TestLedger& l = *m_ledger;
    m_giro = l.addKonto(QStringLiteral("Girokonto"));
    m_strom = l.addRubrik(QStringLiteral("Strom"));
    m_lebensmittel = l.addRubrik(QStringLiteral("Lebensmittel"));
    m_beitraege = l.addRubrik(QStringLiteral("Beiträge"));
    m_spenden = l.addRubrik(QStringLiteral("Spenden"));
    // What the account's history says: the Stadtwerke last under Lebensmittel (a slip the rule
    // overrides), the club's fee under Beiträge, a transfer booked by hand under Saldo.
    l.addBuchung(m_giro, m_lebensmittel, -4000, QDate(1997, 3, 3), QStringLiteral("Stadtwerke Bonn: Abschlag"), true);
    // Shares its counterparty with no line in may(), so it can be found by the purpose alone. The
    // line there ends in 1997 instead of 1996, which must not prevent the match.
    l.addBuchung(m_giro, m_beitraege, -6000, QDate(1997, 4, 3), QStringLiteral("TSV 1860: Jahresbeitrag Sportverein 1996"), true);
    // 15 is the ID of "Saldo". Counterparty and purpose both equal those of a line in may(), so
    // the booking would be proposed if its category were allowed.
    l.addBuchung(m_giro, 15, -7000, QDate(1997, 4, 5), QStringLiteral("Kasse Ausgleich: Umbuchung Kasse"), true);
    Rule stadtwerke;
    stadtwerke.text = QStringLiteral("STADTWERKE");
    // The upper bound is included: -4590 lies below 0 and fits, 1250 does not and falls through to
    // the history.
    stadtwerke.maxAmount = 0; // expenses only
    stadtwerke.category = m_strom;
    stadtwerke.remark = QStringLiteral("Strom Abschlag");
    addRule(l.db(), stadtwerke);
    Rule drk;
    // Has no remark, unlike the first rule, so the booking's remark must come from the statement
    // line itself.
    drk.text = QStringLiteral("Rotes Kreuz");
    drk.category = m_spenden;
    addRule(l.db(), drk);
}

void tst_proposals::cleanup()
{
    m_ledger.reset();
}

// Builds the statement for both tests. The lines get the indexes 0 to 5 in the order written here,
// and takeOverBooksTheProposalsAcceptedAndChanged uses these as keys. Each line has its own day,
// which also gives the bookings read back by date a fixed order.
Statement tst_proposals::may() const
{
    Statement statement;
    const auto line = [&](int day, Cents amount, const QString& counterparty, const QString& purpose) {
        StatementLine s;
        s.bookingDate = QDate(1997, 5, day);
        s.amount = amount;
        s.counterparty = counterparty;
        s.text = purpose;
        statement.lines << s;
    };
    line(2, -4590, QStringLiteral("Stadtwerke Bonn"), QStringLiteral("Abschlag Mai"));             // the rule, not the history
    line(3, 1250, QStringLiteral("Stadtwerke Bonn"), QStringLiteral("Erstattung"));                // no expense: the history
    line(4, -6000, QStringLiteral("Turnverein"), QStringLiteral("Jahresbeitrag Sportverein 1997")); // the purpose's words
    // The double blank is deliberate: the rule's text has a single one and must still match, and
    // the proposed remark comes out with a single one too.
    line(5, -500, QStringLiteral("DRK"), QStringLiteral("Spende Rotes  Kreuz"));                   // the second rule, in the purpose
    line(6, -7000, QStringLiteral("Kasse Ausgleich"), QStringLiteral("Umbuchung Kasse"));          // only Saldo known: nothing
    line(7, -100, QStringLiteral("Niemand"), QStringLiteral("RE 4711"));                           // nothing known
    completePeriod(statement);
    return statement;
}

QStringList tst_proposals::proposals(const Reconciliation& r) const
{
    const QHash<int, QString> names = categoryNames(m_ledger->db());
    QStringList lines;
    for (const MissingLine& m : r.missingInLedger) {
        // The four texts go into one call of arg, which replaces the markers in a single pass; a
        // percent sign in a counterparty or remark is then not taken for a marker. A line without
        // a proposed category shows "-".
        lines << QStringLiteral("%1: %2 (%3) %4")
                     .arg(m.line.counterparty, m.proposedCategory ? names.value(*m.proposedCategory) : QStringLiteral("-"),
                          QLatin1String(sourceName(m.proposedBy)), m.remark);
    }
    return lines;
}

void tst_proposals::proposesRuleThenCounterpartyThenPurpose()
{
    const Reconciliation r = reconcile(m_ledger->db(), m_giro, may());
    // The remark is the rule's own where it has one, as in the first line, and otherwise
    // "counterparty: purpose". That holds for lines without a proposal too.
    QCOMPARE(proposals(r), (QStringList{
                               QStringLiteral("Stadtwerke Bonn: Strom (rule) Strom Abschlag"),
                               QStringLiteral("Stadtwerke Bonn: Lebensmittel (counterparty) Stadtwerke Bonn: Erstattung"),
                               QStringLiteral("Turnverein: Beiträge (purpose) Turnverein: Jahresbeitrag Sportverein 1997"),
                               QStringLiteral("DRK: Spenden (rule) DRK: Spende Rotes Kreuz"),
                               QStringLiteral("Kasse Ausgleich: - (none) Kasse Ausgleich: Umbuchung Kasse"),
                               QStringLiteral("Niemand: - (none) Niemand: RE 4711"),
                           }));
    // The rule is named by its text as entered, in capitals here, not in the folded form used for
    // matching.
    QCOMPARE(r.missingInLedger[0].proposingRule, QStringLiteral("STADTWERKE"));
    QCOMPARE(proposalDetail(ProposalSource::Rule, r.missingInLedger[0].proposingRule),
             QStringLiteral("Vorgeschlagen von der Regel „STADTWERKE“"));
    // "Saldo" is also missing from the categories open to the user, not just from the proposals.
    QVERIFY(!bookableCategoryNames(m_ledger->db(), m_ledger->clock().now()).contains(15));
}

void tst_proposals::takeOverBooksTheProposalsAcceptedAndChanged()
{
    const Reconciliation r = reconcile(m_ledger->db(), m_giro, may());
    // The rule's proposal accepted, the counterparty's changed, the purpose's left unchosen; the
    // line without a proposal given a category.
    const QHash<int, int> chosen{{0, m_strom}, {1, m_strom}, {5, m_spenden}};
    const TakeoverResult result = takeOver(m_ledger->db(), takeoverOf(r, chosen), m_ledger->clock().now());
    // Cast to int so that a failed comparison prints the values.
    QCOMPARE(int(result.outcome), int(TakeoverOutcome::Done));
    QCOMPARE(result.booked, 3);
    // The date limit leaves out the three bookings from init. Dates are stored as year-month-day,
    // so comparing and sorting them as text gives the order in time.
    QSqlQuery q = m_ledger->db().run(QStringLiteral("SELECT Datum, Betrag, RubrikID, Bemerkung FROM Buchung WHERE Datum >= '1997-05-01' ORDER BY Datum"));
    QStringList booked;
    while (q.next())
        booked << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    // The second line was proposed as Lebensmittel and booked as Strom, yet keeps its remark:
    // choosing another category does not touch the text.
    QCOMPARE(booked, (QStringList{QStringLiteral("1997-05-02 -4590 %1 Strom Abschlag").arg(m_strom),
                                  QStringLiteral("1997-05-03 1250 %1 Stadtwerke Bonn: Erstattung").arg(m_strom),
                                  QStringLiteral("1997-05-07 -100 %1 Niemand: RE 4711").arg(m_spenden)}));
}

// No widget is used, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(tst_proposals)
#include "tst_proposals.moc"
