/*
 * Compares a bank statement with an account's bookings and proposes categories for the lines the
 * ledger lacks. reconcile reads the bookings around the statement's period, has matchLines pair
 * them with the lines, and sorts the outcome into matched lines, lines missing in the ledger and
 * bookings missing on the statement. Three passes then fill in proposals on the same
 * Reconciliation: rules, counterparty, purpose. The two later passes leave lines that already have
 * a proposal alone, so the order of the calls is the order of precedence. The latest freeze date
 * decides which balances can be compared and which lines are marked as frozen.
 */
#include "reconciliation.h"

#include "bookings/balancebooking.h"
#include "bookings/frozenperiod.h"
#include "core/checkmark.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/names.h"
#include "core/visiblelength.h"
#include "rules/rulematcher.h"
#include "search/remarktext.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace zelvin {

namespace {

// The remark a booking dialog takes at most.
constexpr int remarkCharacters = 50;

// Counterparties shorter than this are not looked for in remarks: too many remarks begin so.
constexpr int counterpartyLookedFor = 3;

// The columns are read by position, so their order here must stay that of the SELECT in
// statementBookingsSource. A NULL counter booking reads as 0, which LedgerBooking takes as none.
QList<LedgerBooking> bookingsOf(const Database& db, int account, const QDate& from, const QDate& to)
{
    const RecordSource source = statementBookingsSource(account, from, to);
    QSqlQuery q = db.run(source.sql, source.values);
    QList<LedgerBooking> bookings;
    while (q.next()) {
        bookings << LedgerBooking{q.value(0).toLongLong(), dateFromIso(q.value(1).toString()), q.value(2).toLongLong(),
                                  q.value(3).toString(), q.value(4).toInt(), isChecked(q.value(5)), q.value(6).toLongLong()};
    }
    return bookings;
}

// Blanks and case are evened out so that "Kunz  GmbH" and "KUNZ GmbH" give one key. A line without
// a counterparty gives an empty key, which the callers have to leave out.
QString counterpartyKey(const StatementLine& line)
{
    return line.counterparty.simplified().toCaseFolded();
}

// Whether a remark begins with the name as a whole: "kunz: treppenhaus" with "kunz", but neither
// "kunzmann: garage" nor "kunz-weber: garten".
bool beginsWithName(const QString& remark, const QString& name)
{
    if (!remark.startsWith(name))
        return false;
    if (remark.size() == name.size())
        return true;
    // This place exists: the remark begins with the name and is not equal to it in length, so it
    // is longer.
    const QChar next = remark[name.size()];
    return !next.isLetterOrNumber() && next != u'-';
}

// The category of the last booking with each counterparty of the missing lines: first from the lines
// the statement matched (the latest of them), then from the remarks of the account's bookings, which
// a line's booking begins with its counterparty (as a whole name); these are walked back from the statement's end
// through the account's index until every counterparty is found.
void proposeByCounterparty(const Database& db, Reconciliation& r)
{
    QHash<QString, std::pair<QDate, int>> fromMatches;
    for (const MatchedLine& m : std::as_const(r.matched)) {
        const QString key = counterpartyKey(m.line);
        if (key.isEmpty())
            continue;
        const auto known = fromMatches.constFind(key);
        // With equal dates the match that comes later in the list wins, because of <=.
        if (known == fromMatches.cend() || known->first <= m.line.date())
            fromMatches.insert(key, {m.line.date(), m.booking.category});
    }

    QHash<QString, int> found;
    QHash<QString, QStringList> wantedByStart; // the first characters of a counterparty, and the counterparties
    int wanted = 0;
    for (const MissingLine& missing : std::as_const(r.missingInLedger)) {
        const QString key = counterpartyKey(missing.line);
        // The shortest length also keeps out empty keys. Counterparties known from the matches
        // need no search, as the matches take precedence below.
        if (missing.frozen || missing.proposedCategory || key.size() < counterpartyLookedFor || fromMatches.contains(key))
            continue;
        // Names are grouped by their first three characters, so that each remark is compared with
        // few of them: "kunz" and "kunzmann" both stand under "kun".
        QStringList& names = wantedByStart[key.left(counterpartyLookedFor)];
        if (!names.contains(key)) {
            names << key;
            ++wanted;
        }
    }
    if (wanted > 0) {
        const RecordSource remarks = remarksBackFromSource(r.account, r.statement.to.addDays(matchingDays));
        QSqlQuery q = db.run(remarks.sql, remarks.values);
        // The remarks come newest first, so the first hit for a name is its latest booking. The
        // walk ends as soon as no name is open, which spares reading the account's whole past.
        while (wanted > 0 && q.next()) {
            const QString remark = q.value(0).toString().toCaseFolded();
            const auto names = wantedByStart.constFind(remark.left(counterpartyLookedFor));
            if (names == wantedByStart.cend())
                continue;
            for (const QString& name : *names) {
                // A name already found is passed over; an older remark would otherwise replace its
                // category and lower the count twice. The loop goes on after a hit, since "kunz
                // gmbh: garten" begins with both "kunz" and "kunz gmbh".
                if (!found.contains(name) && beginsWithName(remark, name)) {
                    found.insert(name, q.value(1).toInt());
                    --wanted;
                }
            }
        }
    }

    for (MissingLine& missing : r.missingInLedger) {
        if (missing.frozen || missing.outsidePeriod || missing.proposedCategory)
            continue;
        const QString key = counterpartyKey(missing.line);
        std::optional<int> category;
        if (const auto m = fromMatches.constFind(key); !key.isEmpty() && m != fromMatches.cend())
            category = m->second;
        else if (const auto f = found.constFind(key); f != found.cend())
            category = *f;
        // The category of balance bookings is not proposed; such a line stays open for the search
        // by purpose.
        if (category && *category != balanceCategoryId) {
            missing.proposedCategory = category;
            missing.proposedBy = ProposalSource::Counterparty;
        }
    }
}

// The first rule that matches a line proposes its category, and its remark where it has one.
void proposeByRules(const Database& db, Reconciliation& r)
{
    const RuleMatcher rules(allRules(db));
    if (rules.isEmpty())
        return;
    for (MissingLine& missing : r.missingInLedger) {
        if (!missing.frozen && !missing.outsidePeriod)
            proposeByRule(rules, r.account, missing);
    }
}

// The lines still without a proposal: the category of the account's last booking whose remark holds
// the words of the line's purpose (looked up once for lines of the same words).
void proposeByPurpose(const Database& db, Reconciliation& r)
{
    // Searches that found nothing are kept too, as an empty optional, so that lines with the same
    // words do not ask the database again.
    QHash<QString, std::optional<int>> known;
    for (MissingLine& missing : r.missingInLedger) {
        if (missing.frozen || missing.outsidePeriod || missing.proposedCategory)
            continue;
        const QString words = purposeWords(missing.line.text).join(u' ');
        if (words.isEmpty())
            continue;
        auto category = known.constFind(words);
        if (category == known.cend()) {
            const std::optional<ResultPart> text = remarkTextCondition(db, words);
            const ResultPart ordinary = allButBalanceBookings();
            // The values must follow the order of the placeholders: the text's, the account, the
            // balance category, then those of the last condition. Among bookings of one day the
            // highest ID counts as the last.
            const QVariant found = db.value(QStringLiteral("SELECT RubrikID FROM Buchung WHERE ") + text->condition
                                                + QStringLiteral(" AND KontoID = ? AND RubrikID <> ? AND ") + ordinary.condition
                                                + QStringLiteral(" ORDER BY Datum DESC, ID DESC LIMIT 1"),
                                            text->values + QVariantList{r.account, balanceCategoryId} + ordinary.values);
            category = known.insert(words, found.isNull() ? std::nullopt : std::optional<int>(found.toInt()));
        }
        // The iterator leads to an optional: one star asks whether a category was found, two give
        // the category.
        if (*category) {
            missing.proposedCategory = **category;
            missing.proposedBy = ProposalSource::Purpose;
        }
    }
}

// The proposals in their order: a rule, else the counterparty, else the words of the purpose.
void proposeCategories(const Database& db, Reconciliation& r)
{
    // The rules have to come first: their pass does not look for an existing proposal and would
    // overwrite one.
    proposeByRules(db, r);
    proposeByCounterparty(db, r);
    proposeByPurpose(db, r);
}

} // namespace

// Returns false and leaves the line untouched when no rule matches or the first match names the
// balance category; later rules are not tried then. Frozen lines and lines outside the period are
// not checked here, which proposeByRules does before calling. A rule without a remark sets the
// line's own one again, so no remark of a rule applied earlier remains.
bool proposeByRule(const RuleMatcher& rules, int account, MissingLine& missing)
{
    const Rule* rule = rules.firstMatch({account, missing.line.amount, missing.line.counterparty, missing.line.text});
    if (!rule || rule->category == balanceCategoryId)
        return false;
    missing.proposedCategory = rule->category;
    missing.proposedBy = ProposalSource::Rule;
    missing.proposingRule = rule->text;
    missing.remark = rule->remark.isEmpty() ? remarkForLine(missing.line) : rule->remark;
    return true;
}

QString proposalText(ProposalSource source)
{
    return source == ProposalSource::None ? QString() : QStringLiteral("Vorschlag");
}

QString proposalDetail(ProposalSource source, const QString& ruleText)
{
    switch (source) {
    case ProposalSource::None:
        break;
    case ProposalSource::Rule:
        return QStringLiteral("Vorgeschlagen von der Regel „%1“").arg(ruleText);
    case ProposalSource::Counterparty:
        return QStringLiteral("Vorgeschlagen: die Rubrik der letzten Buchung mit diesem Auftraggeber/Empfänger");
    case ProposalSource::Purpose:
        return QStringLiteral("Vorgeschlagen: die Rubrik der letzten Buchung mit den Wörtern dieses Verwendungszwecks");
    }
    return {};
}

// Takes the first three different words that consist of letters only, have at least four of them
// and are no month, so that payments recurring with other dates give the same words. "Miete Mai
// 2024 Wohnung März Garten" gives "miete", "wohnung", "garten". The text is split at blanks only,
// so a word with a comma attached is left out whole.
QStringList purposeWords(const QString& purpose)
{
    // Compared with case-folded words, hence in small letters. "mai" is not needed, as it is
    // shorter than the shortest word taken.
    static const QStringList months{
        QStringLiteral("januar"), QStringLiteral("februar"), QStringLiteral("märz"), QStringLiteral("maerz"),
        QStringLiteral("april"), QStringLiteral("juni"), QStringLiteral("juli"), QStringLiteral("august"),
        QStringLiteral("september"), QStringLiteral("oktober"), QStringLiteral("november"), QStringLiteral("dezember")};
    constexpr qsizetype shortest = 4;
    constexpr qsizetype most = 3;
    QStringList words;
    for (const QString& word : purpose.toCaseFolded().simplified().split(u' ', Qt::SkipEmptyParts)) {
        const bool letters = std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetter(); });
        if (letters && word.size() >= shortest && !months.contains(word) && !words.contains(word))
            words << word;
        if (words.size() == most)
            break;
    }
    return words;
}

QHash<int, QString> bookableCategoryNames(const Database& db, const QDateTime& now)
{
    QHash<int, QString> names = categoryNames(db, now);
    names.remove(balanceCategoryId);
    return names;
}

QString outsidePeriodText()
{
    return QStringLiteral("außerhalb des Zeitraums");
}

QString matchStateText(MatchState state)
{
    switch (state) {
    case MatchState::ToTick:
        return QStringLiteral("wird gecheckt");
    case MatchState::AlreadyTicked:
        return QStringLiteral("bereits gecheckt");
    case MatchState::Frozen:
        break;
    }
    return QStringLiteral("festgeschrieben");
}

// Both days are included, and balance bookings are left out. The order is by date alone; where
// bookings of one day need a fixed order, matchLines and reconcile use the id.
RecordSource statementBookingsSource(int account, const QDate& from, const QDate& to)
{
    const ResultPart ordinary = allButBalanceBookings();
    return {QStringLiteral("SELECT ID, Datum, Betrag, Bemerkung, RubrikID, gecheckt, GegenbuchungID FROM Buchung"
                           " WHERE KontoID = ? AND Datum >= ? AND Datum <= ? AND ")
                + ordinary.condition + QStringLiteral(" ORDER BY Datum"),
            QVariantList{account, isoDate(from), isoDate(to)} + ordinary.values};
}

// Gives "Kunz: Treppenhaus" from counterparty and text, or the one that is present alone. The
// counterparty stands first because proposeByCounterparty looks for it at the beginning of
// remarks. Trimming follows the cut, which may leave a blank at the end; a line with neither gets
// "-".
QString remarkForLine(const StatementLine& line)
{
    const QString counterparty = line.counterparty.simplified();
    const QString text = line.text.simplified();
    QString remark = counterparty.isEmpty() || text.isEmpty() ? counterparty + text : counterparty + QStringLiteral(": ") + text;
    remark = leftVisible(remark, remarkCharacters).trimmed();
    return remark.isEmpty() ? QStringLiteral("-") : remark;
}

// Without a time the names of all categories are returned, with one only those live at that
// moment.
QHash<int, QString> categoryNames(const Database& db, const std::optional<QDateTime>& liveAt)
{
    QString sql = QStringLiteral("SELECT ID, Bezeichnung FROM Rubrik");
    QVariantList values;
    if (liveAt) {
        const ResultPart live = liveEntry(MasterTable::Rubrik, *liveAt);
        sql += QStringLiteral(" WHERE ") + live.condition;
        values = live.values;
    }
    QSqlQuery q = db.run(sql, values);
    QHash<int, QString> names;
    while (q.next())
        names.insert(q.value(0).toInt(), q.value(1).toString());
    return names;
}

RecordSource remarksBackFromSource(int account, const QDate& day)
{
    const ResultPart ordinary = allButBalanceBookings();
    return {QStringLiteral("SELECT Bemerkung, RubrikID FROM Buchung WHERE KontoID = ? AND Datum <= ? AND ") + ordinary.condition
                + QStringLiteral(" ORDER BY Datum DESC"),
            QVariantList{account, isoDate(day)} + ordinary.values};
}

// Unlike the other sources here, this one counts balance bookings too: they stand for the single
// bookings they replaced, and the sum would be wrong without them. An account without bookings up
// to the day gives 0 through coalesce, not NULL.
RecordSource accountBalanceSource(int account, const QDate& day)
{
    return {QStringLiteral("SELECT coalesce(sum(Betrag), 0) FROM Buchung WHERE KontoID = ? AND Datum <= ?"), {account, isoDate(day)}};
}

Cents accountBalanceAt(const Database& db, int account, const QDate& day)
{
    const RecordSource source = accountBalanceSource(account, day);
    return db.value(source.sql, source.values).toLongLong();
}

// The statement's balance less the ledger's: 1000,00 against 950,00 gives 5000 cents, and a
// negative result means that the ledger holds more. Nothing is returned when either balance is
// unknown, which differs from a difference of 0.
std::optional<Cents> Reconciliation::openingDifference() const
{
    if (!statement.opening || !ledgerOpening)
        return std::nullopt;
    return statement.opening->amount - *ledgerOpening;
}

std::optional<Cents> Reconciliation::closingDifference() const
{
    if (!statement.closing || !ledgerClosing)
        return std::nullopt;
    return statement.closing->amount - *ledgerClosing;
}

Reconciliation reconcile(const Database& db, int account, Statement statement)
{
    Reconciliation r;
    r.account = account;
    // The lines are taken out before the statement is stored, so r.statement carries none; they
    // live on as copies in the matched and missing lists.
    QList<StatementLine> lines = std::move(statement.lines);
    statement.lines.clear();
    r.statement = std::move(statement);
    // Without a valid period nothing is compared, and the result holds just the account and the
    // statement's other data.
    if (!r.statement.from.isValid() || !r.statement.to.isValid())
        return r;
    const QDate from = r.statement.from;
    const QDate to = r.statement.to;
    r.freezeDate = latestFreezeDate(db);
    // The balance at the end of the freeze date is that of its balance booking; before it, the single
    // bookings it replaced are gone.
    if (!liesInFrozenPeriod(r.freezeDate, from.addDays(-1)))
        r.ledgerOpening = accountBalanceAt(db, account, from.addDays(-1));
    if (!liesInFrozenPeriod(r.freezeDate, to))
        r.ledgerClosing = accountBalanceAt(db, account, to);

    // The bookings are read beyond the period so that lines on its first and last days can find
    // partners up to matchingDays away: for 1 to 31 May, those from 24 April to 7 June.
    r.comparedFrom = from.addDays(-matchingDays);
    r.comparedTo = to.addDays(matchingDays);
    r.compared = bookingsOf(db, account, r.comparedFrom, r.comparedTo);
    const QList<LedgerBooking>& bookings = r.compared;
    const Matching matching = matchLines(lines, bookings);

    // A line outside the period changes neither the period nor the bookings compared; it is marked.
    const auto outside = [&](const StatementLine& line) { return line.date() < from || line.date() > to; };
    r.matched.reserve(matching.matched.size());
    for (const LineMatch& m : matching.matched) {
        MatchedLine matched{lines[m.line], bookings[m.booking], MatchState::ToTick, outside(lines[m.line])};
        // A ticked booking counts as ticked even in the frozen period. Otherwise one frozen date,
        // the line's or the booking's, is enough for Frozen.
        if (matched.booking.ticked)
            matched.state = MatchState::AlreadyTicked;
        else if (liesInFrozenPeriod(r.freezeDate, matched.line.date()) || liesInFrozenPeriod(r.freezeDate, matched.booking.date))
            matched.state = MatchState::Frozen;
        r.matched << std::move(matched);
    }
    for (int l : matching.unmatchedLines) {
        const StatementLine& line = lines[l];
        MissingLine missing;
        missing.line = line;
        missing.frozen = liesInFrozenPeriod(r.freezeDate, line.date());
        missing.remark = remarkForLine(line);
        missing.outsidePeriod = outside(line);
        r.missingInLedger << missing;
    }
    for (int b : matching.unmatchedBookings) {
        const LedgerBooking& booking = bookings[b];
        // Bookings from the added days at either end served only as possible partners and are not
        // reported as missing.
        if (!booking.ticked && booking.date >= from && booking.date <= to)
            r.missingOnStatement << booking;
    }
    std::stable_sort(r.missingOnStatement.begin(), r.missingOnStatement.end(),
                     [](const LedgerBooking& x, const LedgerBooking& y) { return std::pair(x.date, x.id) < std::pair(y.date, y.id); });
    // This comes last because the proposals draw on the finished lists: the matched lines supply
    // categories for the missing ones.
    proposeCategories(db, r);
    return r;
}

} // namespace zelvin
