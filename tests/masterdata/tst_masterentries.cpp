/*
 * Checks MasterEntries against a test database, for the two master tables Konto and Rubrik. init()
 * gives each test a new TestLedger set to noon on 31 May 1997; the tests add entries through the
 * ledger or plain SQL, call MasterEntries, and read rows back as text through row(). The recurring
 * question is which entries are live at that moment: an end date of today already counts as ended,
 * while tomorrow's date or no end date counts as live. Removing, restoring and renaming update a
 * row in place, so some tests also compare the row count.
 */
#include "core/database.h"
#include "masterdata/masterentries.h"
#include "testledger.h"

#include <QSqlQuery>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// A row of a master table as "Bezeichnung|Bemerkung|von|bis" (an empty bis as "NULL").
QString row(Database& db, MasterTable table, int id)
{
    // A table name cannot be bound as an SQL parameter, so it is put into the text from the
    // MasterTable value; the ID is bound as usual.
    QSqlQuery q = db.run(QStringLiteral("SELECT Bezeichnung, Bemerkung, von, bis FROM %1 WHERE ID = ?").arg(tableName(table)), {id});
    // A query stands before its first record until next() is called. A missing row comes back as
    // readable text, so the comparison in the test fails and shows the reason.
    if (!q.next())
        return QStringLiteral("(no row)");
    // toString() turns a NULL into an empty string. Writing "NULL" for it keeps a missing end date
    // apart from an empty text in the compared string.
    return QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).isNull() ? QStringLiteral("NULL") : q.value(3).toString()}
        .join(u'|');
}

int count(Database& db, MasterTable table)
{
    return db.value(QStringLiteral("SELECT count(*) FROM %1").arg(tableName(table))).toInt();
}

// Lets the table-driven tests run the same steps on both tables. The default bis is the far end
// date of an open entry; an invalid QVariant() gives an entry without end date.
int add(TestLedger& ledger, MasterTable table, const QString& name, const QVariant& bis = QStringLiteral("3999-12-31"))
{
    return table == MasterTable::Konto ? ledger.addKonto(name, bis) : ledger.addRubrik(name, bis);
}

} // namespace

class tst_masterentries : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void modeWordNamesTheTable();
    void listsTheEntriesLiveNowInGermanOrder();
    void nameTakenIgnoresLetterCase_data();
    void nameTakenIgnoresLetterCase();
    void deletedEntryIsFoundInAnyLetterCase();
    void createWritesALiveEntry_data();
    void createWritesALiveEntry();
    void removeEndsTheEntryTodayAndRestoreUndoesIt();
    void liveEntryWinsOverADeletedOneOfTheSameName();
    void changeRenamesUnlessAnotherLiveEntryHasTheName_data();
    void changeRenamesUnlessAnotherLiveEntryHasTheName();
    void changeOfAnEntryNoLongerLiveWritesNothing();

private:
    std::unique_ptr<TestLedger> m_ledger;
    // Today is 1997-05-31 for every test here. The boundary cases hang on it: bis 1997-05-31 has
    // ended, bis 1997-06-01 is still live. Changing this date means changing the expected rows
    // too.
    const QDateTime m_now{QDate(1997, 5, 31), QTime(12, 0)};
};

// Qt Test calls this before each test function and again before each data row, so entries of one
// row cannot make a name taken in the next.
void tst_masterentries::init()
{
    m_ledger = std::make_unique<TestLedger>(m_now);
}

void tst_masterentries::cleanup()
{
    m_ledger.reset();
}

void tst_masterentries::modeWordNamesTheTable()
{
    QCOMPARE(masterTableForMode(QStringLiteral("Konto")), MasterTable::Konto);
    QCOMPARE(masterTableForMode(QStringLiteral("Rubrik")), MasterTable::Rubrik);
    QVERIFY(isProtectedName(QStringLiteral("Saldo")));
    // The protected name is compared with its letter case, unlike the check for taken names.
    QVERIFY(!isProtectedName(QStringLiteral("saldo")));
    // Only an empty remark is replaced by "-". A single blank is a remark as typed and is stored
    // unchanged.
    QCOMPARE(storedRemark(QString()), QStringLiteral("-"));
    QCOMPARE(storedRemark(QStringLiteral(" ")), QStringLiteral(" "));
}

// The mixed names tell a German order from a plain character order, which would put "Zeitung"
// before "bank" and "Ärger" last. Here letter case is ignored and Ä sorts with A.
void tst_masterentries::listsTheEntriesLiveNowInGermanOrder()
{
    TestLedger& l = *m_ledger;
    l.addKonto(QStringLiteral("Zeitung"));
    l.addKonto(QStringLiteral("bank"));
    l.addKonto(QStringLiteral("Ärger"));
    // These two entries mark the boundary: the one ending tomorrow is expected in the list, the
    // one ending today is not.
    l.addKonto(QStringLiteral("Bis morgen"), QStringLiteral("1997-06-01"));
    l.addKonto(QStringLiteral("Heute gelöscht"), QStringLiteral("1997-05-31"));
    l.addKonto(QStringLiteral("Ohne Ende"), QVariant()); // live, as in every list
    l.addRubrik(QStringLiteral("Miete"));
    QCOMPARE(MasterEntries(l.db(), MasterTable::Konto).listedNames(m_now),
             (QStringList{"Ärger", "bank", "Bis morgen", "Ohne Ende", "Zeitung"}));
    // "Saldo" was not added by this test; the category table of a new ledger already holds it. The
    // account table starts without entries.
    QCOMPARE(MasterEntries(l.db(), MasterTable::Rubrik).listedNames(m_now), (QStringList{"Miete", "Saldo"}));

    // Ends every account at once, also the one that had no end date, so the list has to come back
    // empty.
    l.db().run(QStringLiteral("UPDATE Konto SET bis = '1996-01-01'"));
    QVERIFY(MasterEntries(l.db(), MasterTable::Konto).listedNames(m_now).isEmpty());
}

void tst_masterentries::nameTakenIgnoresLetterCase_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("bis");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    const QVariant open = QStringLiteral("3999-12-31");
    QTest::newRow("same") << "Konto" << open << "Konto" << true;
    QTest::newRow("Konto/konto") << "Konto" << open << "konto" << true;
    QTest::newRow("Konto/KONTO") << "Konto" << open << "KONTO" << true;
    QTest::newRow("Ärger/ärger") << "Ärger" << open << "ärger" << true;
    QTest::newRow("ärger/ÄRGER") << "ärger" << open << "ÄRGER" << true;
    // Ignoring letter case must not go as far as dropping the umlaut: Ä and ä are the same name, Ä
    // and A are two.
    QTest::newRow("Ärger/Arger differ") << "Ärger" << open << "Arger" << false;
    QTest::newRow("trailing blank differs") << "Konto" << open << "Konto " << false;
    QTest::newRow("quotes") << "Omas \"Spar'buch\"" << open << "omas \"spar'BUCH\"" << true;
    // If the typed name were used as a LIKE pattern, "1%" would match the stored "100%" and the
    // name would wrongly count as taken.
    QTest::newRow("percent is no wildcard") << "100%" << open << "1%" << false;
    QTest::newRow("without end date is taken") << "Kasse" << QVariant() << "kasse" << true;
    QTest::newRow("ends tomorrow: taken") << "Kasse" << QVariant(QStringLiteral("1997-06-01")) << "Kasse" << true;
    QTest::newRow("deleted today: free") << "Kasse" << QVariant(QStringLiteral("1997-05-31")) << "Kasse" << false;
}

void tst_masterentries::nameTakenIgnoresLetterCase()
{
    QFETCH(QString, stored);
    QFETCH(QVariant, bis);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    for (MasterTable table : {MasterTable::Konto, MasterTable::Rubrik}) {
        // A ledger for each table instead of m_ledger. With a shared one, the name stored for
        // Konto in the first pass would still be there in the second, and the check on the other
        // table would fail.
        TestLedger ledger(m_now);
        add(ledger, table, stored, bis);
        QCOMPARE(MasterEntries(ledger.db(), table).isTaken(typed, m_now), taken);
        // The other table's names do not count.
        const MasterTable other = table == MasterTable::Konto ? MasterTable::Rubrik : MasterTable::Konto;
        QVERIFY(!MasterEntries(ledger.db(), other).isTaken(typed, m_now));
    }
}

void tst_masterentries::deletedEntryIsFoundInAnyLetterCase()
{
    TestLedger& l = *m_ledger;
    l.addKonto(QStringLiteral("Bank"));
    // Two ended entries differ only in letter case. The search is expected to give the one added
    // first, although the second ended later, on 1997-04-01.
    const int first = l.addKonto(QStringLiteral("Übrig"), QStringLiteral("1997-03-14"));
    l.addKonto(QStringLiteral("übrig"), QStringLiteral("1997-04-01"));
    l.addKonto(QStringLiteral("Leer"), QVariant());
    const MasterEntries accounts(l.db(), MasterTable::Konto);

    const auto deleted = accounts.deletedEntry(QStringLiteral("ÜBRIG"), m_now);
    QVERIFY(deleted);
    QCOMPARE(deleted->id, first);
    QCOMPARE(deleted->name, QStringLiteral("Übrig"));
    QCOMPARE(deleted->bis, QDate(1997, 3, 14));
    QCOMPARE(deleted->remark, QStringLiteral("-"));
    QVERIFY(!accounts.deletedEntry(QStringLiteral("Bank"), m_now));  // live
    QVERIFY(!accounts.deletedEntry(QStringLiteral("Leer"), m_now));  // no end date: neither
    QVERIFY(!accounts.deletedEntry(QStringLiteral("Ubrig"), m_now)); // another name
    QVERIFY(!MasterEntries(l.db(), MasterTable::Rubrik).deletedEntry(QStringLiteral("Übrig"), m_now));
}

void tst_masterentries::createWritesALiveEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty remark") << "Girokonto" << "" << "Girokonto|-|1997-05-31|3999-12-31";
    QTest::newRow("remark as typed") << "Sparbuch" << "  Bank 12\nKto 345 " << "Sparbuch|  Bank 12\nKto 345 |1997-05-31|3999-12-31";
    // Name and remark contain characters with a meaning in SQL. They must come back unchanged,
    // which holds only if create() passes them as data and not as part of the statement.
    QTest::newRow("quotes, backslash, percent, umlaut") << " O'Neil \"100%\" \\Ä" << "'; DROP TABLE Konto; --"
                                                        << " O'Neil \"100%\" \\Ä|'; DROP TABLE Konto; --|1997-05-31|3999-12-31";
}

void tst_masterentries::createWritesALiveEntry()
{
    QFETCH(QString, name);
    QFETCH(QString, remark);
    QFETCH(QString, stored);
    for (MasterTable table : {MasterTable::Konto, MasterTable::Rubrik}) {
        const MasterEntries entries(m_ledger->db(), table);
        // The returned id is checked twice: row() reads the stored columns by it, and liveEntry()
        // has to find the same id by name.
        const int id = entries.create(name, remark, m_now).value();
        QCOMPARE(row(m_ledger->db(), table, id), stored);
        QVERIFY(entries.listedNames(m_now).contains(name));
        QVERIFY(entries.isTaken(name, m_now));
        QCOMPARE(entries.liveEntry(name, m_now)->id, id);
    }
}

void tst_masterentries::removeEndsTheEntryTodayAndRestoreUndoesIt()
{
    TestLedger& l = *m_ledger;
    // Written with plain SQL because the row needs its own start date and remark. The ledger's
    // helper stores today and "-", as the Miete row below shows, so a start date or remark
    // overwritten by mistake could go unnoticed.
    l.db().run(QStringLiteral("INSERT INTO Rubrik (Bezeichnung, Bemerkung, von, bis) "
                              "VALUES ('Urlaub', 'Reisen', '1990-01-02', '3999-12-31')"));
    const int urlaub = int(l.db().value(QStringLiteral("SELECT ID FROM Rubrik WHERE Bezeichnung = 'Urlaub'")).toInt());
    const int other = l.addRubrik(QStringLiteral("Miete"));
    const MasterEntries categories(l.db(), MasterTable::Rubrik);
    // Taken after all inserts; the same number at the end proves that remove() and restore()
    // neither delete nor add a row.
    const int rows = count(l.db(), MasterTable::Rubrik);

    categories.remove(urlaub, m_now.date());
    // Only bis has moved, to the day passed in. Remark and start date stay, which is what lets
    // restore() bring back the full entry.
    QCOMPARE(row(l.db(), MasterTable::Rubrik, urlaub), QStringLiteral("Urlaub|Reisen|1990-01-02|1997-05-31"));
    QCOMPARE(row(l.db(), MasterTable::Rubrik, other), QStringLiteral("Miete|-|1997-05-31|3999-12-31"));
    QVERIFY(!categories.listedNames(m_now).contains(QStringLiteral("Urlaub")));
    QVERIFY(!categories.liveEntry(QStringLiteral("Urlaub"), m_now));
    QCOMPARE(categories.deletedEntry(QStringLiteral("urlaub"), m_now)->bis, QDate(1997, 5, 31));

    QVERIFY(categories.restore(urlaub, m_now));
    QCOMPARE(row(l.db(), MasterTable::Rubrik, urlaub), QStringLiteral("Urlaub|Reisen|1990-01-02|3999-12-31"));
    QVERIFY(categories.listedNames(m_now).contains(QStringLiteral("Urlaub")));
    QCOMPARE(count(l.db(), MasterTable::Rubrik), rows); // nothing is ever removed
}

void tst_masterentries::liveEntryWinsOverADeletedOneOfTheSameName()
{
    TestLedger& l = *m_ledger;
    // The ended entry is added first on purpose: a look-up that simply took the first row with
    // this name would return the wrong one.
    const int deleted = l.addKonto(QStringLiteral("Bank"), QStringLiteral("1997-01-01"));
    const int live = l.addKonto(QStringLiteral("Bank"));
    l.db().run(QStringLiteral("UPDATE Konto SET Bemerkung = 'alt' WHERE ID = ?"), {deleted});
    l.db().run(QStringLiteral("UPDATE Konto SET Bemerkung = 'neu' WHERE ID = ?"), {live});
    const MasterEntries accounts(l.db(), MasterTable::Konto);

    const auto entry = accounts.liveEntry(QStringLiteral("Bank"), m_now);
    QVERIFY(entry);
    QCOMPARE(entry->id, live);
    QCOMPARE(entry->remark, QStringLiteral("neu"));
    QVERIFY(!accounts.liveEntry(QStringLiteral("bank"), m_now)); // the list hands over exact names

    QCOMPARE(accounts.change(QStringLiteral("Bank"), QStringLiteral("Hausbank"), QStringLiteral("x"), m_now),
             ChangeResult::Changed);
    QCOMPARE(row(l.db(), MasterTable::Konto, live), QStringLiteral("Hausbank|x|1997-05-31|3999-12-31"));
    // change() looks up its entry by name, yet the ended entry with the same name keeps its name,
    // remark and end date.
    QCOMPARE(row(l.db(), MasterTable::Konto, deleted), QStringLiteral("Bank|alt|1997-05-31|1997-01-01"));
}

void tst_masterentries::changeRenamesUnlessAnotherLiveEntryHasTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("changed");
    QTest::newRow("new name") << "Hausbank" << true;
    // An entry does not block itself: "BANK" equals the stored "Bank" when letter case is ignored,
    // but the row found is the one being renamed.
    QTest::newRow("own name in other letter case") << "BANK" << true;
    QTest::newRow("own name, new remark") << "Bank" << true;
    QTest::newRow("another live entry's name") << "Kasse" << false;
    QTest::newRow("another live entry's name, other case") << "kASSE" << false;
    QTest::newRow("an entry without end date") << "ohne ende" << false;
    QTest::newRow("a deleted entry's name") << "Alt" << true;
    QTest::newRow("a category's name") << "Miete" << true;
}

void tst_masterentries::changeRenamesUnlessAnotherLiveEntryHasTheName()
{
    QFETCH(QString, name);
    QFETCH(bool, changed);
    TestLedger& l = *m_ledger;
    const int bank = l.addKonto(QStringLiteral("Bank"));
    l.addKonto(QStringLiteral("Kasse"));
    l.addKonto(QStringLiteral("Ohne Ende"), QVariant());
    l.addKonto(QStringLiteral("Alt"), QStringLiteral("1997-01-01"));
    l.addRubrik(QStringLiteral("Miete"));
    const MasterEntries accounts(l.db(), MasterTable::Konto);

    const ChangeResult result = accounts.change(QStringLiteral("Bank"), name, QString(), m_now);
    QCOMPARE(result, changed ? ChangeResult::Changed : ChangeResult::NameTaken);
    QCOMPARE(row(l.db(), MasterTable::Konto, bank),
             changed ? name + QStringLiteral("|-|1997-05-31|3999-12-31") : QStringLiteral("Bank|-|1997-05-31|3999-12-31"));
    // Bank, Kasse, Ohne Ende and Alt. A rename changes the row in place and does not end the old
    // entry to write a new one.
    QCOMPARE(count(l.db(), MasterTable::Konto), 4);
}

void tst_masterentries::changeOfAnEntryNoLongerLiveWritesNothing()
{
    TestLedger& l = *m_ledger;
    // This entry ended today, so it is no longer live at noon. change() has to report that and
    // leave the row alone, instead of writing to an ended entry.
    const int bank = l.addKonto(QStringLiteral("Bank"), QStringLiteral("1997-05-31"));
    const int kasse = l.addKonto(QStringLiteral("Kasse"), QVariant());
    const MasterEntries accounts(l.db(), MasterTable::Konto);
    QCOMPARE(accounts.change(QStringLiteral("Bank"), QStringLiteral("Neu"), QStringLiteral("r"), m_now), ChangeResult::NoLongerLive);
    QCOMPARE(row(l.db(), MasterTable::Konto, bank), QStringLiteral("Bank|-|1997-05-31|1997-05-31"));
    // An entry without end date is live: it is listed, so it can be changed (its bis stays empty).
    QCOMPARE(accounts.change(QStringLiteral("Kasse"), QStringLiteral("Neu"), QStringLiteral("r"), m_now), ChangeResult::Changed);
    QCOMPARE(row(l.db(), MasterTable::Konto, kasse), QStringLiteral("Neu|r|1997-05-31|NULL"));
}

QTEST_GUILESS_MAIN(tst_masterentries)
#include "tst_masterentries.moc"
