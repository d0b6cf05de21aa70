/*
 * Checks the result dialog frmSuchergebnis: the rows it lists, what its fields show for the
 * current row, and what saving, deleting and leaving do to the stored bookings. init() fills a
 * ledger and keeps the IDs the tests need; a test then calls open() to build the dialog, select()
 * to move to a row, changes fields and presses a button. Changes to the ledger made before open()
 * are part of what the dialog loads, later ones play the part of a failure or of another program.
 * Results are compared as text by way of bookings(), booking() and fields(). Messages are recorded
 * by the ledger and answered from script(), so no box stops the test.
 */
#include "bookings/posting.h"
#include "core/widgets/datacontrol.h"
#include "core/widgets/dialogs.h"
#include "search/frmsuchergebnis.h"
#include "search/searchresult.h"
#include "driving.h"
#include "hostiletexts.h"
#include "testledger.h"
#include "testmain.h"
#include "gridcheck.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// Every booking as "ID amount date remark tick", ordered by ID.
QStringList bookings(Database& db)
{
    // coalesce turns a missing tick into "-", so NULL and an empty text stay distinct. The plain
    // expense of init() reads "-1250 1997-05-02 Miete -" after its ID.
    QSqlQuery q = db.run(QStringLiteral("SELECT ID, Betrag, Datum, Bemerkung, coalesce(gecheckt, '-') FROM Buchung ORDER BY ID"));
    QStringList rows;
    while (q.next()) {
        // The three texts go into one arg() call, which fills their places in a single pass. With
        // chained calls a remark containing something like "%5" would itself be filled in.
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(q.value(0).toLongLong())
                    .arg(q.value(1).toLongLong())
                    .arg(q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
    }
    return rows;
}

// Returns an empty text when the booking does not exist; the deletion tests rely on that.
QString booking(Database& db, qint64 id)
{
    const QStringList all = bookings(db);
    for (const QString& row : all) {
        // The blank after the number keeps ID 1 from matching the rows of 10 or 12.
        if (row.startsWith(QString::number(id) + u' '))
            return row;
    }
    return {};
}

// The fields of the edit area as the user reads them: amount, sign, date, remark, tick, and "locked"
// when date, amount, sign and tick cannot be changed.
QString fields(const frmSuchergebnis& d)
{
    // The amount field holds no sign; the two option buttons carry it.
    QStringList parts{d.txtBetrag->text(), d.optAusgabe->isChecked() ? QStringLiteral("Ausgabe") : QStringLiteral("Einnahme"),
                      d.txtDatum->text(), d.txtBemerkung->text(), d.chkOK->isChecked() ? QStringLiteral("gecheckt") : QStringLiteral("offen")};
    // The remark is left out of this test, because it may still be changed in a row that is
    // otherwise locked.
    const bool locked = d.txtDatum->isReadOnly() && d.txtBetrag->isReadOnly() && !d.optEinnahme->isEnabled()
        && !d.optAusgabe->isEnabled() && !d.chkOK->isEnabled();
    const bool open = !d.txtDatum->isReadOnly() && !d.txtBetrag->isReadOnly() && d.optEinnahme->isEnabled()
        && d.optAusgabe->isEnabled() && d.chkOK->isEnabled();
    // "halb" means that some controls are locked and others are not. No test expects it, so a lock
    // that misses one control fails the comparison.
    parts << (locked ? QStringLiteral("gesperrt") : open ? QStringLiteral("frei") : QStringLiteral("halb"));
    // Added just when the remark is locked as well. None of the expected texts contains it, so
    // each of them also states that the remark can be edited.
    if (d.txtBemerkung->isReadOnly())
        parts << QStringLiteral("Bemerkung gesperrt");
    return parts.join(QStringLiteral(" | "));
}

} // namespace

// init() does not build the dialog. Each test calls open() itself, after any change to the ledger
// that the dialog is meant to load, and must do so before select().
class tst_frmsuchergebnis : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadsTheResult();
    void tabLeavesTheGridForTheFields_data();
    void tabLeavesTheGridForTheFields();
    void showsTheRow_data();
    void showsTheRow();
    void savesATransferOnBothRows();
    void everyChangeOfTheShownRowCanBeSaved_data();
    void everyChangeOfTheShownRowCanBeSaved();
    void refusedSaveWritesNothing_data();
    void refusedSaveWritesNothing();
    void cutsTheSignedAmount_data();
    void cutsTheSignedAmount();
    void savesAStandingOrderBookingAlone();
    void tickedOffRowSavesItsRemark();
    void tickingOffKeepsWhatTheRowHolds_data();
    void tickingOffKeepsWhatTheRowHolds();
    void deletesATransfer();
    void bookingGoneMeanwhileIsSaidAndTheListReadAgain_data();
    void bookingGoneMeanwhileIsSaidAndTheListReadAgain();
    void deletesAStandingOrderBookingWithItsPartnersBooking();
    void noOrCancelDeletesNothing_data();
    void noOrCancelDeletesNothing();
    void tickedRowLeavesTheUncheckedSearch();
    void handBookingUnderSaldoIsWorkedLikeAnyOther();
    void failureLeavesTheRowsAsTheyWere_data();
    void failureLeavesTheRowsAsTheyWere();
    void failedCheckKeepsTheInput();
    void loadFailureGoesToTheErrorReport();
    void emptyResultDoesNothing();
    void endAsksEveryTime_data();
    void endAsksEveryTime();
    void newSearchCloses();
    void enterPressesOnlyAFocusedButton();
    void hostileRemarkIsStoredExactly_data();
    void hostileRemarkIsStoredExactly();
    void keepsItsPlaceInALongResult_data();
    void keepsItsPlaceInALongResult();
    void columnsShowTheirTextsWhole();

private:
    void open(const SearchCriteria& criteria);
    void open(); // all bookings of May 1997
    void select(int row);

    // Declared before the dialog, which was given its context, so that it is destroyed after it.
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<frmSuchergebnis> m_dialog;
    int m_giro = 0, m_spar = 0, m_miete = 0;
    // m_transfer is the expense side of the transfer; the tests take the counter-booking to be the
    // next ID, m_transfer + 1.
    qint64 m_plain = 0, m_transfer = 0, m_standing = 0, m_partnerBooking = 0, m_salary = 0;
    // Lies outside the May search and must survive when the May booking of the same standing order
    // is deleted.
    qint64 m_partnerJune = 0;
};

// Rows of May 1997 by date: 0 plain expense 12,50 (02.05.), 1 and 2 a transfer of 100 (05.05.),
// 3 a standing order's expense of 50 and 4 its partner's income of 50 (10.05.), 5 a ticked-off salary.
void tst_frmsuchergebnis::init()
{
    m_ledger = std::make_unique<TestLedger>();
    TestLedger& l = *m_ledger;
    Database& db = l.db();
    m_giro = l.addKonto(QStringLiteral("Girokonto"));
    m_spar = l.addKonto(QStringLiteral("Omas 'Sparbuch'"));
    m_miete = l.addRubrik(QStringLiteral("Miete"));
    const int gehalt = l.addRubrik(QStringLiteral("Gehalt"));
    m_plain = l.addBuchung(m_giro, m_miete, -1250, QDate(1997, 5, 2), QStringLiteral("Miete"));
    // With a counter account given, postBooking() writes two rows with opposite amounts, -10000
    // and 10000, and returns the ID of the expense.
    m_transfer = postBooking(db, {-10000, m_giro, m_spar, m_miete, QDate(1997, 5, 5), QStringLiteral("Übertrag"), 0, true});
    const auto insertOrder = QStringLiteral("INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise,"
                                            " Bemerkung, GegenbuchungID) VALUES (?, ?, ?, '1997-05-10', '1997-06-10', 'm', 'Sparen', ?)");
    const qint64 order = db.insert(insertOrder, {m_giro, m_miete, -5000, 0});
    const qint64 partner = db.insert(insertOrder, {m_spar, m_miete, 5000, order});
    // The two orders name each other. Neither ID is known before its row is written, so the first
    // order starts with 0 and gets its partner here.
    db.run(QStringLiteral("UPDATE Dauerbuchung SET GegenbuchungID = ? WHERE ID = ?"), {partner, order});
    // The counter account is 0, so this booking and the next are written singly. They belong
    // together through their orders, not as the two halves of a transfer.
    m_standing = postBooking(db, {-5000, m_giro, 0, m_miete, QDate(1997, 5, 10), QStringLiteral("Sparen"), int(order), false});
    m_partnerBooking = postBooking(db, {5000, m_spar, 0, m_miete, QDate(1997, 5, 10), QStringLiteral("Sparen"), int(partner), false});
    // The June pair brings the table to eight bookings, of which open() lists the six of May.
    postBooking(db, {-5000, m_giro, 0, m_miete, QDate(1997, 6, 10), QStringLiteral("Sparen"), int(order), false});
    m_partnerJune = postBooking(db, {5000, m_spar, 0, m_miete, QDate(1997, 6, 10), QStringLiteral("Sparen"), int(partner), false});
    m_salary = l.addBuchung(m_giro, gehalt, 250000, QDate(1997, 5, 20), QStringLiteral("Gehalt"), true);
}

void tst_frmsuchergebnis::cleanup()
{
    // The dialog was given the ledger's context and must be gone before the ledger is.
    m_dialog.reset();
    m_ledger.reset();
}

void tst_frmsuchergebnis::open(const SearchCriteria& criteria)
{
    // The third argument is the search dialog that the result closes while it loads; there is none
    // here. When a test opens a second result, the new dialog is built before the old one is
    // destroyed.
    m_dialog = std::make_unique<frmSuchergebnis>(m_ledger->context(), criteria, nullptr);
}

void tst_frmsuchergebnis::open()
{
    SearchCriteria may;
    may.from = QDate(1997, 5, 1);
    may.to = QDate(1997, 5, 31);
    open(may);
}

void tst_frmsuchergebnis::select(int row)
{
    // A change of the current row is what makes the dialog fill its fields, so this stands for the
    // user's move in the grid.
    m_dialog->dbgSuchergebnis->setCurrentIndex(m_dialog->dbgSuchergebnis->model()->index(row, 0));
}

void tst_frmsuchergebnis::loadsTheResult()
{
    open();
    frmSuchergebnis& d = *m_dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("Suchergebnis bearbeiten"));
    const QAbstractItemModel* model = d.dbgSuchergebnis->model();
    QCOMPARE(model->rowCount(), 6);
    QStringList headings;
    for (int column = 0; column < model->columnCount(); ++column)
        headings << model->headerData(column, Qt::Horizontal).toString();
    // The last columns hold IDs. keepsItsPlaceInALongResult() reads the booking's own ID from
    // ColID3.
    QCOMPARE(headings, (QStringList{"Buchungsdatum", "Konto", "Rubrik", "Betrag", "gecheckt", "Bemerkung", "ID1", "ID2", "ID3"}));
    QStringList dates;
    for (int row = 0; row < model->rowCount(); ++row)
        dates << model->index(row, 0).data().toString() + u' ' + model->index(row, 3).data().toString();
    // The rows come by date, and those of one day in the order they were written. The grid shows
    // the sign, two decimals and a dot for the thousands.
    QCOMPARE(dates, (QStringList{"02.05.1997 -12,50", "05.05.1997 -100,00", "05.05.1997 100,00", "10.05.1997 -50,00",
                                 "10.05.1997 50,00", "20.05.1997 2.500,00"}));
    QVERIFY(d.dbgSuchergebnis->editTriggers() == QAbstractItemView::NoEditTriggers);
    QVERIFY(d.dbgSuchergebnis->verticalHeader()->isVisibleTo(&d)); // the record selector
    // The edit fields show the first row; Save is enabled since the query ran.
    QCOMPARE(d.dbgSuchergebnis->currentIndex().row(), 0);
    // The grid's -12,50 becomes 12,5 in the field: no sign, since Ausgabe is chosen, and no
    // trailing zero.
    QCOMPARE(fields(d), QStringLiteral("12,5 | Ausgabe | 02.05.1997 | Miete | offen | frei"));
    QVERIFY(d.cmdSpeichern->isEnabled());

    QCOMPARE(d.cmdSpeichern->text(), QStringLiteral("Änderung &speichern"));
    QCOMPARE(d.cmdLoeschen->text(), QStringLiteral("Buchung &löschen"));
    // The object name has the umlaut although the member is spelled with oe. Look-ups by name and
    // the lists of the tab order need "cmdLöschen".
    QCOMPARE(d.cmdLoeschen->objectName(), QStringLiteral("cmdLöschen"));
    QCOMPARE(d.cmdNeueSuche->text(), QStringLiteral("&Neue Suche"));
    QCOMPARE(d.cmdEnde->text(), QStringLiteral("&Ende"));
    QCOMPARE(d.chkOK->text(), QStringLiteral("gecheckt"));
    QCOMPARE(d.lblWarnung->text(), QStringLiteral("Wenn Sie eine Buchung als \"gecheckt\" markieren, kann diese danach "
                                                  "nicht weiter bearbeitet werden!"));
    QVERIFY(d.lblWarnung->font().bold());
    // Typing stops at the fields' lengths, counted in characters as the user sees them.
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    for (auto [field, length] : {std::pair{d.txtDatum, 10}, std::pair{d.txtBetrag, 10}, std::pair{d.txtBemerkung, 50}}) {
        field->clear();
        field->setFocus();
        // Real key presses, since the limit concerns typing: 15 sevens leave 10 in the date field,
        // 55 leave 50 in the remark. Longer stored texts must still be shown whole, see
        // tickingOffKeepsWhatTheRowHolds().
        QTest::keyClicks(field, QString(length + 5, u'7'));
        QCOMPARE(field->text().size(), length);
    }
    QCOMPARE(d.txtDatum->accessibleName(), QStringLiteral("Buchungsdatum"));
    QCOMPARE(d.txtBetrag->accessibleName(), QStringLiteral("Betrag"));
    QCOMPARE(d.txtBemerkung->accessibleName(), QStringLiteral("Bemerkung"));
    QCOMPARE(d.cmdLoeschen->geometry(), QRect(twips(&d, 1890), twips(&d, 3900), twips(&d, 1650), twips(&d, 375)));
    QCOMPARE(d.shpWarnung->geometry(), QRect(twips(&d, 6030), twips(&d, 2700), twips(&d, 2715), twips(&d, 1005)));
}

void tst_frmsuchergebnis::tabLeavesTheGridForTheFields_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    // The grid is one stop; income and expense one stop, at the chosen one; a locked row's option
    // and tick are passed over.
    QTest::newRow("expense") << 0
                             << QStringList{"dbgSuchergebnis", "txtDatum", "txtBetrag", "txtBemerkung", "optAusgabe",
                                            "chkOK", "cmdSpeichern", "cmdLöschen", "cmdNeueSuche", "cmdEnde"};
    QTest::newRow("income") << 2
                            << QStringList{"dbgSuchergebnis", "txtDatum", "txtBetrag", "txtBemerkung", "optEinnahme",
                                           "chkOK", "cmdSpeichern", "cmdLöschen", "cmdNeueSuche", "cmdEnde"};
    // The salary is ticked off. Date, amount and remark stay in the tab order, since a read-only
    // field can still take the focus, while the disabled controls drop out.
    QTest::newRow("ticked off") << 5
                                << QStringList{"dbgSuchergebnis", "txtDatum", "txtBetrag", "txtBemerkung", "cmdSpeichern",
                                               "cmdLöschen", "cmdNeueSuche", "cmdEnde"};
}

void tst_frmsuchergebnis::tabLeavesTheGridForTheFields()
{
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    open();
    select(row);
    QTableView* grid = m_dialog->dbgSuchergebnis;
    // Starts in the grid: Tab has to leave it at once and not walk through its cells.
    ZELVIN_COMPARE_TAB_ORDER(grid, expected);
    // Inside the grid the arrow keys move from cell to cell.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->currentIndex().row(), row);
    QCOMPARE(grid->currentIndex().column(), 1);
    QTest::keyClick(grid, Qt::Key_Up);
    // Up in the first row stays there, hence qMax: row 0 gives 0, row 5 gives 4.
    QCOMPARE(grid->currentIndex().row(), qMax(0, row - 1));
}

void tst_frmsuchergebnis::showsTheRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QVariant>("salaryMark"); // gecheckt of the salary (row 5)
    QTest::addColumn<QVariant>("counterMark"); // gecheckt of the transfer's counter-booking (row 2)
    QTest::addColumn<QString>("shown");
    // An invalid QVariant is bound as NULL, the mark of a booking that was never ticked. The rows
    // with an empty text test a different stored value that has to mean the same.
    const QVariant open;
    const QVariant ja(QStringLiteral("ja"));
    QTest::newRow("expense 12,50") << 0 << ja << open << "12,5 | Ausgabe | 02.05.1997 | Miete | offen | frei";
    QTest::newRow("expense of a transfer") << 1 << ja << open << "100 | Ausgabe | 05.05.1997 | Übertrag | offen | frei";
    QTest::newRow("its counter-booking") << 2 << ja << open << "100 | Einnahme | 05.05.1997 | Übertrag | offen | frei";
    QTest::newRow("ticked off: locked but the remark") << 5 << ja << open << "2500 | Einnahme | 20.05.1997 | Gehalt | gecheckt | gesperrt";
    // The row itself is open and shown as "offen", yet it is locked because the other half of the
    // transfer is ticked off.
    QTest::newRow("counter-booking ticked off: locked") << 1 << ja << QVariant(QStringLiteral("ja")) << "100 | Ausgabe | 05.05.1997 | Übertrag | offen | gesperrt";
    // -1 is no row number: the test goes to the locked row 5 first and then back to row 0, to show
    // that the lock is lifted again.
    QTest::newRow("back to an open row: unlocked") << -1 << ja << open << "12,5 | Ausgabe | 02.05.1997 | Miete | offen | frei";
    // Marks written by another program: only "ja", in any letter case, is ticked off.
    QTest::newRow("ticked off as Ja") << 5 << QVariant(QStringLiteral("Ja")) << open << "2500 | Einnahme | 20.05.1997 | Gehalt | gecheckt | gesperrt";
    QTest::newRow("empty text: open") << 5 << QVariant(QStringLiteral("")) << open << "2500 | Einnahme | 20.05.1997 | Gehalt | offen | frei";
    QTest::newRow("counter-booking ticked off as JA") << 1 << ja << QVariant(QStringLiteral("JA")) << "100 | Ausgabe | 05.05.1997 | Übertrag | offen | gesperrt";
    QTest::newRow("counter-booking with empty text") << 1 << ja << QVariant(QStringLiteral("")) << "100 | Ausgabe | 05.05.1997 | Übertrag | offen | frei";
}

void tst_frmsuchergebnis::showsTheRow()
{
    QFETCH(int, row);
    QFETCH(QVariant, salaryMark);
    QFETCH(QVariant, counterMark);
    QFETCH(QString, shown);
    Database& db = m_ledger->db();
    // Both marks are written before open(), so the dialog meets them when it loads.
    db.run(QStringLiteral("UPDATE Buchung SET gecheckt = ? WHERE ID = ?"), {salaryMark, m_salary});
    db.run(QStringLiteral("UPDATE Buchung SET gecheckt = ? WHERE ID = ?"), {counterMark, m_transfer + 1});
    open();
    if (row < 0) {
        select(5);
        row = 0;
    }
    select(row);
    QCOMPARE(fields(*m_dialog), shown);
}

void tst_frmsuchergebnis::savesATransferOnBothRows()
{
    open();
    frmSuchergebnis& d = *m_dialog;
    select(1);
    d.txtBetrag->setText(QStringLiteral("80"));
    // A short date is accepted; it is stored as 1997-05-06 and shown as 06.05.1997 after the save.
    d.txtDatum->setText(QStringLiteral("6.5.97"));
    d.txtBemerkung->setText(QStringLiteral("an \"Oma\""));
    d.cmdSpeichern->click();
    Database& db = m_ledger->db();
    // The typed 80 gets its sign from the chosen option: -8000 here, and the opposite amount on
    // the counter-booking.
    QCOMPARE(booking(db, m_transfer), QStringLiteral("%1 -8000 1997-05-06 an \"Oma\" -").arg(m_transfer));
    QCOMPARE(booking(db, m_transfer + 1), QStringLiteral("%1 8000 1997-05-06 an \"Oma\" -").arg(m_transfer + 1));
    QVERIFY(m_ledger->messages().shown.isEmpty());
    // The grid shows the stored values; the booking stays current; Save waits for the next move.
    QCOMPARE(d.dbgSuchergebnis->model()->index(1, 0).data().toString(), QStringLiteral("06.05.1997"));
    QCOMPARE(fields(d), QStringLiteral("80 | Ausgabe | 06.05.1997 | an \"Oma\" | offen | frei"));
    QVERIFY(!d.cmdSpeichern->isEnabled());
    // Both halves moved to 06.05. together, so the counter-booking still stands in row 2. The move
    // enables Save again.
    select(2);
    QVERIFY(d.cmdSpeichern->isEnabled());

    // Ticking the counter-booking marks both rows; afterwards the row is locked.
    d.chkOK->setChecked(true);
    d.cmdSpeichern->click();
    QVERIFY(booking(db, m_transfer).endsWith(QStringLiteral(" ja")));
    QVERIFY(booking(db, m_transfer + 1).endsWith(QStringLiteral(" ja")));
    QCOMPARE(fields(d), QStringLiteral("80 | Einnahme | 06.05.1997 | an \"Oma\" | gecheckt | gesperrt"));
}

void tst_frmsuchergebnis::everyChangeOfTheShownRowCanBeSaved_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("stored");
    // Each row changes one thing, and the stored text shows that the rest of the booking is
    // unchanged. The ID is put in front by the test.
    QTest::newRow("date typed") << "date" << "-1250 1997-05-03 Miete -";
    QTest::newRow("amount typed") << "amount" << "-1375 1997-05-02 Miete -";
    QTest::newRow("remark typed") << "remark" << "-1250 1997-05-02 Mieter -";
    // The digits stay; the option alone turns -1250 into 1250.
    QTest::newRow("Einnahme clicked") << "income" << "1250 1997-05-02 Miete -";
    QTest::newRow("gecheckt clicked") << "tick" << "-1250 1997-05-02 Miete ja";
    QTest::newRow("gecheckt by the space key") << "tickByKey" << "-1250 1997-05-02 Miete ja";
}

void tst_frmsuchergebnis::everyChangeOfTheShownRowCanBeSaved()
{
    QFETCH(QString, change);
    QFETCH(QString, stored);
    // The unchecked bookings of one day: after a save the one row left is shown without a move.
    SearchCriteria day;
    // Both limits belong to the range, so equal dates search a single day.
    day.from = QDate(1997, 5, 2);
    day.to = QDate(1997, 5, 2);
    day.onlyUnchecked = true;
    open(day);
    frmSuchergebnis& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Saving without a change switches Save off. With one row in the list no move can switch it on
    // again, so the change made below has to do it.
    d.cmdSpeichern->click();
    QCOMPARE(d.dbgSuchergebnis->model()->rowCount(), 1);
    QVERIFY(!d.cmdSpeichern->isEnabled());

    // Typed over the whole text (the field selects it on getting the focus), or added at its end.
    const auto type = [](QLineEdit* field, const QString& keys, bool over) {
        // The focus comes first, because getting it selects the text; selectAll() or end() then
        // settles whether the keys replace the text or are added. "r" added to "Miete" gives
        // "Mieter".
        field->setFocus();
        if (over)
            field->selectAll();
        else
            field->end(false);
        QTest::keyClicks(field, keys);
    };
    if (change == QLatin1String("date")) {
        type(d.txtDatum, QStringLiteral("3.5.1997"), true);
    } else if (change == QLatin1String("amount")) {
        type(d.txtBetrag, QStringLiteral("13,75"), true);
    } else if (change == QLatin1String("remark")) {
        type(d.txtBemerkung, QStringLiteral("r"), false);
    } else if (change == QLatin1String("income")) {
        QTest::mouseClick(d.optEinnahme, Qt::LeftButton);
    } else if (change == QLatin1String("tick")) {
        QTest::mouseClick(d.chkOK, Qt::LeftButton);
    } else {
        // The space key toggles a check box that has the focus, a path that does not pass through
        // the mouse.
        d.chkOK->setFocus();
        QTest::keyClick(d.chkOK, Qt::Key_Space);
    }
    // A click on a disabled button does nothing, so this check gives a clearer failure than the
    // comparison of the stored row would.
    QVERIFY(d.cmdSpeichern->isEnabled());
    QTest::mouseClick(d.cmdSpeichern, Qt::LeftButton);
    QVERIFY2(m_ledger->messages().shown.isEmpty(), qPrintable(m_ledger->messages().lastText()));
    // Read from the table and not from the grid, because the new date or the tick takes the
    // booking out of this search.
    QCOMPARE(booking(m_ledger->db(), m_plain), QStringLiteral("%1 %2").arg(m_plain).arg(stored));
}

void tst_frmsuchergebnis::refusedSaveWritesNothing_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The balance booking of 03.05.1997 freezes the days up to then. The booking of 02.05. is
    // refused even though its date was not touched.
    QTest::newRow("frozen, date unchanged") << "02.05.1997" << "12,5" << "Nach dem von Ihnen eingegebenen Datum erfolgte" << "txtDatum";
    // The option buttons give the sign, so a typed minus is an error here, while the search dialog
    // accepts one.
    QTest::newRow("signed amount") << "06.05.1997" << "-12,5" << "Sie haben keinen korrekten Betrag eingegeben. Bitte berichtigen." << "txtBetrag";
    QTest::newRow("two commas") << "06.05.1997" << "1,2,3" << "Sie haben keinen korrekten Betrag eingegeben. Bitte berichtigen." << "txtBetrag";
    QTest::newRow("31.02.1997") << "31.02.1997" << "12,5" << "Sie haben kein korrektes Datum eingegeben. Bitte berichtigen." << "txtDatum";
    QTest::newRow("a word") << "morgen" << "12,5" << "Sie haben kein korrektes Datum eingegeben. Bitte berichtigen." << "txtDatum";
}

void tst_frmsuchergebnis::refusedSaveWritesNothing()
{
    QFETCH(QString, date);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // Added just for the frozen case and before the snapshot, so that it counts as part of the
    // state that must not change.
    if (message.startsWith(QStringLiteral("Nach"))) // frozen up to 03.05.1997
        m_ledger->addBalanceBooking(m_giro, 0, QDate(1997, 5, 3));
    const QStringList before = bookings(m_ledger->db());
    open();
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_dialog->txtDatum->setText(date);
    m_dialog->txtBetrag->setText(amount);
    // A save that goes through stores "-" for an empty remark. A field still empty at the end
    // shows that the refusal came before that step.
    m_dialog->txtBemerkung->clear();
    m_dialog->cmdSpeichern->click();
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown.first().lines.first(), message);
    QCOMPARE(m_ledger->messages().shown.first().icon, MessageIcon::None);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(bookings(m_ledger->db()), before);
    // The typed values stay; the empty remark was not yet replaced.
    QCOMPARE(m_dialog->txtDatum->text(), date);
    QCOMPARE(m_dialog->txtBetrag->text(), amount);
    QCOMPARE(m_dialog->txtBemerkung->text(), QString());
}

void tst_frmsuchergebnis::cutsTheSignedAmount_data()
{
    QTest::addColumn<bool>("expense");
    QTest::addColumn<QString>("stored");
    // The sign is applied before the cut to whole cents, and the cut goes to the lower number:
    // 1234,9 becomes 1234, but -1234,9 becomes -1235.
    QTest::newRow("income 12,349") << false << "1234";
    QTest::newRow("expense 12,349") << true << "-1235";
}

void tst_frmsuchergebnis::cutsTheSignedAmount()
{
    QFETCH(bool, expense);
    QFETCH(QString, stored);
    open();
    (expense ? m_dialog->optAusgabe : m_dialog->optEinnahme)->click();
    m_dialog->txtBetrag->setText(QStringLiteral("12,349"));
    m_dialog->txtBemerkung->clear();
    m_dialog->cmdSpeichern->click();
    // The first dash is the remark stored in place of an empty one, the second the open tick.
    QCOMPARE(booking(m_ledger->db(), m_plain), QStringLiteral("%1 %2 1997-05-02 - -").arg(m_plain).arg(stored));
    QCOMPARE(m_dialog->txtBemerkung->text(), QStringLiteral("-"));
}

void tst_frmsuchergebnis::savesAStandingOrderBookingAlone()
{
    open();
    select(3);
    QStringList expected = bookings(m_ledger->db());
    // The place of the changed booking in the list ordered by ID. Comparing the whole list
    // afterwards proves that the partner's booking and the June pair kept their values.
    const qsizetype changed = expected.indexOf(booking(m_ledger->db(), m_standing));
    m_dialog->txtBetrag->setText(QStringLiteral("60"));
    m_dialog->cmdSpeichern->click();
    expected[changed] = QStringLiteral("%1 -6000 1997-05-10 Sparen -").arg(m_standing);
    QCOMPARE(bookings(m_ledger->db()), expected);
}

void tst_frmsuchergebnis::tickedOffRowSavesItsRemark()
{
    open();
    select(5);
    m_dialog->txtBemerkung->setText(QStringLiteral("Gehalt Mai"));
    m_dialog->cmdSpeichern->click();
    // The locked values are stored as they were; a save in a row that is ticked off must not be
    // refused, as its remark may change.
    QCOMPARE(booking(m_ledger->db(), m_salary), QStringLiteral("%1 250000 1997-05-20 Gehalt Mai ja").arg(m_salary));
}

void tst_frmsuchergebnis::tickingOffKeepsWhatTheRowHolds_data()
{
    // The edit fields take at most 10 and 50 characters from the keyboard; what the program shows in
    // them (a remark of up to 100 characters, a large amount) is saved as it is stored.
    QTest::addColumn<int>("row");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("remark");
    const QString long86 = QStringLiteral("Dauerauftrag Miete Wohnung Lindenstraße 1, 2. OG links, Abrechnung über Hausverwaltung");
    QTest::newRow("86-character remark of a standing-order booking") << 3 << qint64(-5000) << long86;
    // The 86 characters and 14 more make 100, twice what the field takes from the keyboard.
    QTest::newRow("100-character remark of the first row") << 0 << qint64(-1250) << long86 + QStringLiteral(" Mai 1997 okay");
    // Shown as 12345678,91, which is eleven characters in a field that takes ten from the
    // keyboard. A cut on showing or saving would change the amount.
    QTest::newRow("amount of eleven characters") << 0 << qint64(-1234567891) << QStringLiteral("Kauf Haus");
}

void tst_frmsuchergebnis::tickingOffKeepsWhatTheRowHolds()
{
    QFETCH(int, row);
    QFETCH(qint64, amount);
    QFETCH(QString, remark);
    // The data uses rows 3 and 0 alone, so each row other than 3 means the plain expense.
    const qint64 id = row == 3 ? m_standing : m_plain;
    // Written straight to the table before open(), since neither value could be typed into the
    // dialog.
    m_ledger->db().run(QStringLiteral("UPDATE Buchung SET Betrag = ?, Bemerkung = ? WHERE ID = ?"), {amount, remark, id});
    open();
    frmSuchergebnis& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // The user clicks the row (the first one is shown on opening), ticks it off and saves.
    const QModelIndex index = d.dbgSuchergebnis->model()->index(row, 0);
    // An item view gets its mouse events through the viewport, and visualRect() gives viewport
    // coordinates. For row 0 the click lands on the row that is already current and must not harm
    // its fields.
    QTest::mouseClick(d.dbgSuchergebnis->viewport(), Qt::LeftButton, {}, d.dbgSuchergebnis->visualRect(index).center());
    QCOMPARE(d.dbgSuchergebnis->currentIndex().row(), row);
    QTest::mouseClick(d.chkOK, Qt::LeftButton);
    QVERIFY(d.chkOK->isChecked());
    QTest::mouseClick(d.cmdSpeichern, Qt::LeftButton);
    QVERIFY(m_ledger->messages().shown.isEmpty());
    const QString date = row == 3 ? QStringLiteral("1997-05-10") : QStringLiteral("1997-05-02");
    QCOMPARE(booking(m_ledger->db(), id), QStringLiteral("%1 %2 %3 %4 ja").arg(id).arg(amount).arg(date, remark));
    // After the save the field still shows the remark in full, not its first 50 characters.
    QCOMPARE(d.txtBemerkung->text(), remark);
}

void tst_frmsuchergebnis::deletesATransfer()
{
    open();
    select(1);
    // No answers are scripted; the recorder then gives the answer that goes on, so the deletion is
    // carried out.
    m_dialog->cmdLoeschen->click();
    const QList<Message>& shown = m_ledger->messages().shown;
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].lines, QStringList{QStringLiteral("Die Buchung wird nun storniert!")});
    QCOMPARE(shown[0].icon, MessageIcon::Exclamation);
    QCOMPARE(shown[0].buttons, MessageButtons::OkCancel);
    QCOMPARE(shown[1].lines, QStringList{QStringLiteral("Buchung und eventuelle Gegenbuchung gelöscht!")});
    QCOMPARE(shown[1].icon, MessageIcon::None);
    QVERIFY(booking(m_ledger->db(), m_transfer).isEmpty());
    QVERIFY(booking(m_ledger->db(), m_transfer + 1).isEmpty());
    // init() wrote eight bookings; both halves of the transfer are gone.
    QCOMPARE(m_ledger->countBuchungen(), 8 - 2);
    // The grid ran again; the fields show the booking now in the deleted one's place.
    QCOMPARE(m_dialog->dbgSuchergebnis->model()->rowCount(), 4);
    QCOMPARE(m_dialog->dbgSuchergebnis->currentIndex().row(), 1);
    // Six rows less two leave four. The expense of the standing order moved up from row 3 to row 1
    // and is now current.
    QCOMPARE(fields(*m_dialog), QStringLiteral("50 | Ausgabe | 10.05.1997 | Sparen | offen | frei"));
}

// A second ledger on the same file deletes the transfer this result shows; a deletion or a save of
// it here says that the booking is gone, not that it was deleted or saved, and reads the list again.
void tst_frmsuchergebnis::bookingGoneMeanwhileIsSaidAndTheListReadAgain_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::newRow("delete") << true;
    QTest::newRow("save") << false;
}

void tst_frmsuchergebnis::bookingGoneMeanwhileIsSaidAndTheListReadAgain()
{
    QFETCH(bool, deleting);
    open();
    select(1);
    // Done after open() and select(), so the grid and the fields still hold the booking that the
    // table has lost.
    Database::open(m_ledger->path())->run(QStringLiteral("DELETE FROM Buchung WHERE ID IN (?, ?)"),
                                          {m_transfer, m_transfer + 1});
    // Counted after the deletion from outside: the dialog must neither remove a further booking
    // nor write the lost one again.
    const int left = m_ledger->countBuchungen();
    if (deleting) {
        m_dialog->cmdLoeschen->click();
    } else {
        m_dialog->txtBemerkung->setText(QStringLiteral("korrigiert"));
        m_dialog->cmdSpeichern->click();
    }
    const QStringList gone{QStringLiteral("Die Buchung ist nicht mehr vorhanden: Ein anderes Programm hat sie"),
                           QStringLiteral("inzwischen gelöscht oder in einen Saldo übernommen. Die Liste wird neu gelesen.")};
    // The last message, because a deletion asks its usual question before it finds that the
    // booking is gone.
    QCOMPARE(m_ledger->messages().shown.last().lines, gone);
    // The exclamation mark matters. The notice above contains "gelöscht" as well, but only the
    // success message has "gelöscht!".
    for (const Message& shown : m_ledger->messages().shown)
        QVERIFY(!shown.lines.join(u' ').contains(QStringLiteral("gelöscht!")));
    QCOMPARE(m_ledger->countBuchungen(), left);
    QCOMPARE(m_dialog->dbgSuchergebnis->model()->rowCount(), 4);
}

void tst_frmsuchergebnis::deletesAStandingOrderBookingWithItsPartnersBooking()
{
    open();
    select(3);
    m_dialog->cmdLoeschen->click();
    const QList<Message>& shown = m_ledger->messages().shown;
    // A booking made by a standing order brings one question more than a transfer, asked before
    // the usual one.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].lines, (QStringList{QStringLiteral("Die zur Löschung anstehende Buchung wurde von "),
                                          QStringLiteral("einer Dauerbuchung generiert. Soll diese trotzdem"),
                                          QStringLiteral("gelöscht werden?")}));
    QCOMPARE(shown[0].icon, MessageIcon::Question);
    QCOMPARE(shown[0].buttons, MessageButtons::YesNo);
    QCOMPARE(shown[1].lines.first(), QStringLiteral("Die Buchung wird nun storniert!"));
    QCOMPARE(shown[2].lines.first(), QStringLiteral("Buchung und eventuelle Gegenbuchung gelöscht!"));
    QVERIFY(booking(m_ledger->db(), m_standing).isEmpty());
    // The partner's booking is found through the partner order and the same date. The one of June
    // belongs to that order too, but has to stay.
    QVERIFY(booking(m_ledger->db(), m_partnerBooking).isEmpty());
    QVERIFY(!booking(m_ledger->db(), m_partnerJune).isEmpty());
    QCOMPARE(m_ledger->countBuchungen(), 8 - 2);
}

void tst_frmsuchergebnis::noOrCancelDeletesNothing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<int>("boxes");
    // boxes is the number of messages up to the refusal: the first No ends it after one, a Yes
    // leads to the second question.
    QTest::newRow("No to the standing-order question") << 3 << QList<Answer>{Answer::No} << 1;
    QTest::newRow("Yes, then Abbrechen") << 3 << QList<Answer>{Answer::Yes, Answer::Cancel} << 2;
    QTest::newRow("Abbrechen for a transfer") << 1 << QList<Answer>{Answer::Cancel} << 1;
}

void tst_frmsuchergebnis::noOrCancelDeletesNothing()
{
    QFETCH(int, row);
    QFETCH(QList<Answer>, answers);
    QFETCH(int, boxes);
    open();
    select(row);
    const QStringList before = bookings(m_ledger->db());
    // The answers are used up in order, one for each message.
    m_ledger->messages().script(answers);
    m_dialog->cmdLoeschen->click();
    QCOMPARE(m_ledger->messages().shown.size(), boxes);
    QCOMPARE(bookings(m_ledger->db()), before);
    // A refused deletion must not move the user to another row either.
    QCOMPARE(m_dialog->dbgSuchergebnis->currentIndex().row(), row);
}

void tst_frmsuchergebnis::tickedRowLeavesTheUncheckedSearch()
{
    SearchCriteria unchecked;
    unchecked.onlyUnchecked = true;
    // No lower limit is set. The six bookings up to the end of May less the ticked salary give
    // five rows.
    unchecked.to = QDate(1997, 5, 31);
    open(unchecked);
    frmSuchergebnis& d = *m_dialog;
    QCOMPARE(d.dbgSuchergebnis->model()->rowCount(), 5);
    d.chkOK->setChecked(true);
    d.txtBemerkung->setText(QStringLiteral("erledigt"));
    d.cmdSpeichern->click();
    // The saved values are looked up in the table, as the row no longer fits the search and has
    // left the grid.
    QCOMPARE(booking(m_ledger->db(), m_plain), QStringLiteral("%1 -1250 1997-05-02 erledigt ja").arg(m_plain));
    QCOMPARE(d.dbgSuchergebnis->model()->rowCount(), 4);
    // The fields show the new current row, not the saved booking's values.
    QCOMPARE(d.dbgSuchergebnis->currentIndex().row(), 0);
    QCOMPARE(fields(d), QStringLiteral("100 | Ausgabe | 05.05.1997 | Übertrag | offen | frei"));
    // Saving now writes that row's own values back: nothing of the ticked booking reaches it.
    d.cmdSpeichern_Click();
    QCOMPARE(booking(m_ledger->db(), m_transfer), QStringLiteral("%1 -10000 1997-05-05 Übertrag -").arg(m_transfer));
}

void tst_frmsuchergebnis::handBookingUnderSaldoIsWorkedLikeAnyOther()
{
    // "Saldo" is offered in the booking dialog like any category; its booking is found, corrected,
    // ticked off and deleted like any other. The balance booking of a freezing is not listed.
    Database& db = m_ledger->db();
    // Freezes the account up to 30.04.1997. The booking made by hand is dated later, so it can
    // still be changed.
    m_ledger->addBalanceBooking(m_giro, 100000, QDate(1997, 4, 30));
    // 15 is the RubrikID of "Saldo": the search by that name finds this booking.
    const qint64 saldo = postBooking(db, {-700, m_giro, 0, 15, QDate(1997, 5, 15), QStringLiteral("Korrektur"), 0, false});
    SearchCriteria bySaldo;
    bySaldo.category = QStringLiteral("Saldo");
    open(bySaldo);
    frmSuchergebnis& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // The one row is the booking made by hand; the balance booking has the same category name but
    // does not appear.
    QCOMPARE(d.dbgSuchergebnis->model()->rowCount(), 1);
    QCOMPARE(fields(d), QStringLiteral("7 | Ausgabe | 15.05.1997 | Korrektur | offen | frei"));

    d.txtBetrag->setFocus();
    // Selects the whole text so that the typed amount replaces the 7 instead of being added to it.
    QTest::keyClick(d.txtBetrag, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d.txtBetrag, QStringLiteral("7,5"));
    // Five pixels in from the left edge at half the height, so the click meets the box itself and
    // not the middle of the widget.
    QTest::mouseClick(d.chkOK, Qt::LeftButton, {}, QPoint(5, d.chkOK->height() / 2));
    QTest::mouseClick(d.cmdSpeichern, Qt::LeftButton);
    QCOMPARE(booking(db, saldo), QStringLiteral("%1 -750 1997-05-15 Korrektur ja").arg(saldo));
    QCOMPARE(fields(d), QStringLiteral("7,5 | Ausgabe | 15.05.1997 | Korrektur | gecheckt | gesperrt"));

    // Ticking off locks the fields but not the deletion.
    QTest::mouseClick(d.cmdLoeschen, Qt::LeftButton);
    QCOMPARE(m_ledger->messages().shown.last().lines, QStringList{QStringLiteral("Buchung und eventuelle Gegenbuchung gelöscht!")});
    QVERIFY(booking(db, saldo).isEmpty());
    QCOMPARE(d.dbgSuchergebnis->model()->rowCount(), 0);
}

void tst_frmsuchergebnis::failureLeavesTheRowsAsTheyWere_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("routine");
    // The routine is named in the report by its handler, with the umlaut in the case of the
    // deletion.
    QTest::newRow("save") << false << "cmdSpeichern_Click (frmSuchergebnis) aufgetreten:";
    QTest::newRow("delete") << true << "cmdLöschen_Click (frmSuchergebnis) aufgetreten:";
}

void tst_frmsuchergebnis::failureLeavesTheRowsAsTheyWere()
{
    QFETCH(bool, deleting);
    QFETCH(QString, routine);
    open();
    select(1);
    // The counter-booking cannot be written; the booking itself could.
    m_ledger->db().run(QStringLiteral("CREATE TRIGGER Sperre1 BEFORE UPDATE ON Buchung WHEN OLD.ID = %1"
                                      " BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END").arg(m_transfer + 1));
    // Here the expense itself cannot be deleted. Whichever of the two rows the dialog deletes
    // first, both have to be there afterwards.
    m_ledger->db().run(QStringLiteral("CREATE TRIGGER Sperre2 BEFORE DELETE ON Buchung WHEN OLD.ID = %1"
                                      " BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END").arg(m_transfer));
    const QStringList before = bookings(m_ledger->db());
    m_dialog->txtBetrag->setText(QStringLiteral("80"));
    // "Die Buchung wird nun storniert!": OK; the error report: go on.
    m_ledger->messages().script(deleting ? QList<Answer>{Answer::Ok, Answer::Yes} : QList<Answer>{Answer::Yes});
    (deleting ? m_dialog->cmdLoeschen : m_dialog->cmdSpeichern)->click();
    const QList<Message>& shown = m_ledger->messages().shown;
    const Message& report = shown.last();
    QCOMPARE(report.lines.size(), 6);
    QCOMPARE(report.lines[1], routine);
    // The third line ends with the text raised by the trigger, so the cause given by the database
    // reaches the user.
    QVERIFY2(report.lines[2].endsWith(QStringLiteral("(Datenträger voll)")), qPrintable(report.lines[2]));
    // A deletion shows its question and the report, a save the report alone.
    QCOMPARE(shown.size(), deleting ? 2 : 1); // no success notice
    QCOMPARE(bookings(m_ledger->db()), before);
    // The answer Yes to the report means going on, so the program must not have asked to exit.
    QVERIFY(m_ledger->exits.isEmpty());
    // The query ran again: the fields show what is stored.
    QCOMPARE(fields(*m_dialog), QStringLiteral("100 | Ausgabe | 05.05.1997 | Übertrag | offen | frei"));
}

void tst_frmsuchergebnis::failedCheckKeepsTheInput()
{
    open();
    select(0);
    // The frozen-period test of the new date cannot be made.
    m_ledger->db().run(QStringLiteral("ALTER TABLE Buchung RENAME COLUMN RubrikID TO Kategorie"));
    const QStringList before = bookings(m_ledger->db());
    m_dialog->txtBetrag->setText(QStringLiteral("80"));
    m_ledger->messages().script({Answer::Yes});
    m_dialog->cmdSpeichern->click();
    // The report alone: after "Ja" nothing unchecked is saved, and no later step runs into a second report.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown.first().lines[1], QStringLiteral("cmdSpeichern_Click (frmSuchergebnis) aufgetreten:"));
    QCOMPARE(bookings(m_ledger->db()), before);
    // A transaction left open would take in whatever is written next and could still be lost.
    QVERIFY(!m_ledger->db().inTransaction());
    QVERIFY(m_ledger->exits.isEmpty());
    // The fields keep what the user typed.
    QCOMPARE(fields(*m_dialog), QStringLiteral("80 | Ausgabe | 02.05.1997 | Miete | offen | frei"));
}

void tst_frmsuchergebnis::loadFailureGoesToTheErrorReport()
{
    // Renamed before the dialog is built, so its first query fails.
    m_ledger->db().run(QStringLiteral("ALTER TABLE Rubrik RENAME TO RubrikAlt"));
    QDialog search;
    search.show();
    // Given a visible search dialog, the result has to close it even when loading fails; otherwise
    // both windows would stand open.
    m_dialog = std::make_unique<frmSuchergebnis>(m_ledger->context(), SearchCriteria{}, &search);
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown.first().lines[1], QStringLiteral("Form_Load (frmSuchergebnis) aufgetreten:"));
    QVERIFY(!search.isVisible());
    QCOMPARE(m_dialog->dbgSuchergebnis->model()->rowCount(), 0);
    // No row was chosen after the failed query either: there is nothing to save.
    QVERIFY(!m_dialog->cmdSpeichern->isEnabled());
    // Called directly, because click() on a disabled button would not reach the handler. Without a
    // current row both handlers have to return without a message.
    m_dialog->cmdSpeichern_Click();
    m_dialog->cmdLoeschen_Click();
    QCOMPARE(m_ledger->messages().shown.size(), 1);
}

void tst_frmsuchergebnis::emptyResultDoesNothing()
{
    SearchCriteria nobody;
    nobody.account = QStringLiteral("Niemand");
    open(nobody);
    const QStringList before = bookings(m_ledger->db());
    QCOMPARE(m_dialog->dbgSuchergebnis->model()->rowCount(), 0);
    QCOMPARE(m_dialog->txtBetrag->text(), QString());
    QCOMPARE(m_dialog->txtDatum->text(), QString());
    QCOMPARE(m_dialog->txtBemerkung->text(), QString());
    // Values typed without a current row belong to no booking; neither button may write them or
    // report an error.
    m_dialog->txtBetrag->setText(QStringLiteral("5"));
    m_dialog->txtDatum->setText(QStringLiteral("01.05.1997"));
    m_dialog->cmdSpeichern->click();
    m_dialog->cmdLoeschen->click();
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(bookings(m_ledger->db()), before);

    // Deleting the last row of a result empties the fields as well.
    open();
    select(5);
    m_dialog->cmdLoeschen->click();
    // After the last of six rows is deleted, the new last row, 4, becomes current.
    QCOMPARE(m_dialog->dbgSuchergebnis->currentIndex().row(), 4);
    SearchCriteria one;
    one.account = QStringLiteral("Girokonto");
    // The plain expense alone fits this account and day, so deleting it leaves the list empty.
    one.from = one.to = QDate(1997, 5, 2);
    open(one);
    m_dialog->cmdLoeschen->click();
    QCOMPARE(m_dialog->dbgSuchergebnis->model()->rowCount(), 0);
    QCOMPARE(m_dialog->txtBetrag->text(), QString());
    QCOMPARE(m_dialog->txtBemerkung->text(), QString());
}

void tst_frmsuchergebnis::endAsksEveryTime_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("Ja") << Answer::Yes << true;
    QTest::newRow("Nein") << Answer::No << false;
}

void tst_frmsuchergebnis::endAsksEveryTime()
{
    QFETCH(Answer, answer);
    QFETCH(bool, closed);
    open();
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    // A QDialog closes on Escape by default. Here that would go round the question, so the key
    // must have no effect.
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    QVERIFY(m_dialog->isVisible());
    m_ledger->messages().script({answer});
    // Nothing was changed, and the question comes all the same.
    m_dialog->cmdEnde->click();
    const Message& question = m_ledger->messages().shown.last();
    QCOMPARE(question.lines, (QStringList{QStringLiteral("Wollen Sie wirklich keine weiteren Änderungen vornehmen?"),
                                          QStringLiteral("Alle nicht gespeicherten Daten gehen"),
                                          QStringLiteral("verloren, wenn Sie auf 'Ja' klicken!")}));
    QCOMPARE(question.icon, MessageIcon::Exclamation);
    QCOMPARE(question.buttons, MessageButtons::YesNo);
    QCOMPARE(m_dialog->isVisible(), !closed);
    // Closing with End must not look like a wish for a new search.
    QVERIFY(!m_dialog->newSearchWanted());
}

void tst_frmsuchergebnis::newSearchCloses()
{
    open();
    m_dialog->show();
    m_dialog->cmdNeueSuche->click();
    QVERIFY(!m_dialog->isVisible());
    // The flag tells the caller to open the search again. This way out asks no question, although
    // unsaved input is lost here as well.
    QVERIFY(m_dialog->newSearchWanted());
    QVERIFY(m_ledger->messages().shown.isEmpty());
}

void tst_frmsuchergebnis::enterPressesOnlyAFocusedButton()
{
    open();
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    const QStringList before = bookings(m_ledger->db());
    m_dialog->txtBetrag->setFocus();
    m_dialog->txtBetrag->setText(QStringLiteral("99"));
    // No button is the default one, in contrast to the search dialog: Enter in a field must not
    // save the 99.
    QTest::keyClick(m_dialog->txtBetrag, Qt::Key_Return);
    QCOMPARE(bookings(m_ledger->db()), before);
    QVERIFY(m_ledger->messages().shown.isEmpty());
    // With Cancel the question proves that the button was pressed, while the bookings stay as they
    // are.
    m_ledger->messages().script({Answer::Cancel});
    m_dialog->cmdLoeschen->setFocus();
    QTest::keyClick(m_dialog->cmdLoeschen, Qt::Key_Return);
    // Waits for the message, since the press may be handled only after keyClick() has returned.
    QTRY_COMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Die Buchung wird nun storniert!"));
    QCOMPARE(bookings(m_ledger->db()), before);
}

void tst_frmsuchergebnis::hostileRemarkIsStoredExactly_data()
{
    QTest::addColumn<QString>("remark");
    for (const auto& hostile : test::hostileTexts())
        QTest::newRow(hostile.name) << hostile.text;
}

void tst_frmsuchergebnis::hostileRemarkIsStoredExactly()
{
    QFETCH(QString, remark);
    open();
    select(1);
    m_dialog->txtBemerkung->setText(remark);
    m_dialog->cmdSpeichern->click();
    QVERIFY(m_ledger->messages().shown.isEmpty());
    // Both halves of the transfer must hold the text character for character. The column is read
    // by itself, so the format of bookings() plays no part.
    for (const qint64 id : {m_transfer, m_transfer + 1}) {
        QCOMPARE(m_ledger->db().value(QStringLiteral("SELECT Bemerkung FROM Buchung WHERE ID = ?"), {id}).toString(), remark);
    }
    QCOMPARE(m_dialog->txtBemerkung->text(), remark);
}

// The test functions defined below this point run too: the class declares them as slots, and moc
// lists them from there.
ZELVIN_WIDGET_TEST_MAIN(tst_frmsuchergebnis)
#include "tst_frmsuchergebnis.moc"

// A result longer than the grid reads at once (the bookings of 1998, one a day): after a save the
// saved booking stays current, after a deletion the row that took its place.
void tst_frmsuchergebnis::keepsItsPlaceInALongResult_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("newDate"); // empty: the date stays
    QTest::addColumn<bool>("remove");
    QTest::addColumn<int>("currentAfter");
    // A booking moved to another day stands after the bookings of that day written before it.
    QTest::newRow("save the first row") << 0 << "" << false << 0;
    QTest::newRow("save beyond the first read") << 130 << "" << false << 130;
    QTest::newRow("save the last row") << 299 << "" << false << 299;
    // Row 130 is 11.05.1998. Moved to 21.05. it has 130 bookings before it from the earlier rows
    // and nine from 12.05. to 20.05., so it lands in row 139, ahead of that day's own booking,
    // which was written later.
    QTest::newRow("save with a date ten days later") << 130 << "21.05.1998" << false << 139;
    // 01.05. is row 120. Its own booking was written earlier and stays ahead, so the moved one
    // comes to row 121.
    QTest::newRow("save with a date ten days earlier") << 130 << "01.05.1998" << false << 121;
    QTest::newRow("delete beyond the first read") << 130 << "" << true << 130;
    // No row follows the last one, so the row before it becomes current.
    QTest::newRow("delete the last row") << 299 << "" << true << 298;
}

void tst_frmsuchergebnis::keepsItsPlaceInALongResult()
{
    QFETCH(int, row);
    QFETCH(QString, newDate);
    QFETCH(bool, remove);
    QFETCH(int, currentAfter);
    TestLedger& l = *m_ledger;
    // One transaction for the 300 inserts; without it SQLite commits, and writes to the disk, for
    // each statement.
    Transaction transaction(l.db());
    for (int day = 0; day < 300; ++day)
        l.addBuchung(m_giro, m_miete, -100 - day, QDate(1998, 1, 1).addDays(day), QStringLiteral("Tag %1").arg(day));
    transaction.commit();
    SearchCriteria year;
    year.from = QDate(1998, 1, 1);
    year.to = QDate(1998, 12, 31);
    open(year);
    frmSuchergebnis& d = *m_dialog;
    QAbstractItemModel* model = d.dbgSuchergebnis->model();
    // Only the first rows are read until the result is counted; a row further on is reached after the
    // count that follows the first paint.
    QCOMPARE(model->rowCount(), FormattedQueryModel::rowsPerRead);
    if (row >= model->rowCount())
        d.dtcSuchergebnis->model()->countAll();
    d.show(); // painted, the grid counts on after a change
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    select(row);
    // Noted before the change, because the row number may differ afterwards. EditRole gives the
    // plain number and not the text formatted for display.
    const qint64 id = model->index(row, ColID3).data(Qt::EditRole).toLongLong();
    const QString remark = QStringLiteral("Tag %1").arg(row);
    QCOMPARE(d.txtBemerkung->text(), remark);
    if (remove) {
        d.cmdLoeschen_Click();
        QCOMPARE(booking(l.db(), id), QString());
        QTRY_COMPARE(model->rowCount(), 299); // counted as far as the row at once, the rest in steps
    } else {
        d.txtBemerkung->setText(QStringLiteral("geändert"));
        if (!newDate.isEmpty())
            d.txtDatum->setText(newDate);
        d.cmdSpeichern_Click();
        QVERIFY(booking(l.db(), id).contains(QStringLiteral(" geändert ")));
        QTRY_COMPARE(model->rowCount(), 300); // counted as far as the row at once, the rest in steps
    }
    QCOMPARE(d.dbgSuchergebnis->currentIndex().row(), currentAfter);
    // The same booking must be current, not merely the same row number; after a change of date the
    // two differ.
    if (!remove)
        QCOMPARE(model->index(currentAfter, ColID3).data(Qt::EditRole).toLongLong(), id);
    // After a deletion the next booking has moved up: row 130 shows "Tag 131". After the last row
    // is deleted, row 298 shows "Tag 298".
    QCOMPARE(d.txtBemerkung->text(), remove ? QStringLiteral("Tag %1").arg(row + (row == 299 ? -1 : 1)) : QStringLiteral("geändert"));
}

// A ledger that has seen ten million bookings: eight-digit IDs, amounts in the billions. Every heading,
// date, amount and ID shows whole; the remark takes the rest of the grid and shows its whole text when
// the mouse rests on it.
void tst_frmsuchergebnis::columnsShowTheirTextsWhole()
{
    Database& db = m_ledger->db();
    const auto insert = QStringLiteral("INSERT INTO Buchung (ID, KontoID, RubrikID, Betrag, Datum, Bemerkung,"
                                       " DauerbuchungID, GegenbuchungID, gecheckt) VALUES (?, ?, ?, ?, '1998-06-30', ?, ?, ?, ?)");
    const QString longRemark = QStringLiteral("Übertrag für die Urlaubsreise nach Südfrankreich");
    db.insert(insert, {99999998, m_giro, m_miete, -999999999999LL, longRemark, 99999997, 99999999, QStringLiteral("ja")});
    // The empty QVariant at the end leaves the tick NULL, so one row shows a mark and the other
    // none.
    db.insert(insert, {99999999, m_spar, m_miete, 999999999999LL, QStringLiteral("automatisch gebildeter Saldo"), 99999997,
                       99999998, QVariant()});
    SearchCriteria june;
    june.from = QDate(1998, 6, 1);
    june.to = QDate(1998, 6, 30);
    open(june);
    frmSuchergebnis& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    select(0);
    QTableView* grid = d.dbgSuchergebnis;
    // The longest amount has 17 characters with its sign, dots and comma. Checking its length
    // makes sure the widths below are tested with it.
    QCOMPARE(grid->model()->index(0, 3).data().toString().size(), QStringLiteral("-9.999.999.999,99").size());

    // Column 5 is the remark, whose text may be longer than its room. An empty list means that no
    // cut text was found.
    QCOMPARE(zelvin::test::cutTexts(grid, 5), QStringList());
    // No gap may be left at the right edge, as the remark takes up the remaining width.
    QCOMPARE(zelvin::test::emptyRoomRightOfColumns(grid), 0);
    QStringList tips{zelvin::test::toolTipOf(grid, 0, 5), zelvin::test::toolTipOf(grid, 1, 5)};
    // Makes the comparison independent of the order of the rows. Sorting goes by character code,
    // so the small "a" comes before "Ü".
    tips.sort();
    QCOMPARE(tips, (QStringList{QStringLiteral("automatisch gebildeter Saldo"), longRemark}));
    // Column 1 is the account, whose name is shown whole and needs no tip.
    QCOMPARE(zelvin::test::toolTipOf(grid, 0, 1), QString());
}

