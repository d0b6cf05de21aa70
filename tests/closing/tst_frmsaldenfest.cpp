/*
 * Drives the dialog frmSaldenFest through its own widgets and checks the bookings, messages,
 * cursor and window state that result. init builds a ledger in which March 1997 can be frozen and
 * April can't; a test then adjusts the clock or the data, creates the dialog, chooses a month and
 * clicks. Messages and program exits are recorded by the test ledger, so a click returns without a
 * user and the records can be read afterwards. SQL functions called from triggers let a test look
 * into a freezing while it runs, or slow it down.
 */
#include "bookings/frozenperiod.h"
#include "closing/frmsaldenfest.h"
#include "core/widgets/datacontrol.h"
#include "mainwindow/frmzelvin.h"
#include "driving.h"
#include "gridcheck.h"
#include "testledger.h"
#include "testmain.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// Leaves out the IDs and links but keeps their order, so expected lines need no ID counting.
// quote() shows a missing mark as NULL and a set one as 'ja'.
QStringList rows(Database& db)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT KontoID, RubrikID, Betrag, Datum, Bemerkung, quote(gecheckt) FROM Buchung ORDER BY ID"));
    QStringList lines;
    while (q.next())
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toString(), q.value(5).toString());
    return lines;
}

// Reads the entries in the order in which the list offers them, so a comparison checks the order
// too.
QStringList items(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The shape of the application's override cursor whenever a booking is written (-1: none).
QList<int> cursorsSeen;
// Called by SQLite from a trigger, in the middle of the INSERT, which is the moment when the busy
// cursor must be set. The function is registered without user data, so it reports through the list
// above.
void recordCursor(sqlite3_context* context, int, sqlite3_value**)
{
    const QCursor* cursor = QApplication::overrideCursor();
    cursorsSeen << (cursor ? int(cursor->shape()) : -1);
    // The trigger has no use for a value, so the function returns NULL.
    sqlite3_result_null(context);
}

// Waits a moment for every booking deleted: freezing a few thousand bookings then takes seconds, as
// freezing a large ledger does.
void slowly(sqlite3_context* context, int, sqlite3_value**)
{
    // 300 microseconds for each deletion; the 6003 bookings of the cancel test take at least 1.8
    // seconds.
    QThread::usleep(300);
    sqlite3_result_null(context);
}

// Returns an empty array if the file can't be opened. A caller that compares two readings must
// first check that one is not empty, or two failed readings would pass as equal.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test works with one ledger and at most one m_dialog. The dialog is built on the ledger's
// context, so the ledger has to outlive it.
class tst_frmsaldenfest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithItsControls();
    void januaryChoosesNoMonth();
    void refusesWithoutWriting_data();
    void refusesWithoutWriting();
    void freezesWithABusyCursorAndConfirms();
    void abbrechenLeavesTheLedgerAsItWas();
    void failureGoesToTheErrorReport_data();
    void failureGoesToTheErrorReport();
    void onlyEndClosesIt();
    void enterPressesOnlyAFocusedButton();
    void mainWindowOpensItFromTheMenu();
    void accountListShowsItsTextsWhole();

private:
    void makeDialog();

    // Declared before the dialog, so it is destroyed after it, since members go in reverse order
    // of declaration.
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<frmSaldenFest> m_dialog;
    int m_giro = 0, m_bargeld = 0, m_miete = 0;
};

// The bookings up to 31 March are ticked off and the one on 1 April is not. Freezing March
// therefore succeeds, with a balance for Girokonto and one for Bargeld, while freezing April is
// refused.
void tst_frmsaldenfest::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_bargeld = m_ledger->addKonto(QStringLiteral("Bargeld"));
    // Has no bookings: it appears in the dialog's account list but gets no balance.
    m_ledger->addKonto(QStringLiteral("Omas 'Sparbuch'"));
    m_ledger->addKonto(QStringLiteral("Altes Konto"), QStringLiteral("1997-01-01"));
    m_miete = m_ledger->addRubrik(QStringLiteral("Miete"));
    m_ledger->addBuchung(m_giro, m_miete, -68000, QDate(1997, 3, 1), QStringLiteral("Miete"), true);
    m_ledger->addBuchung(m_giro, m_miete, -100, QDate(1997, 2, 1), QStringLiteral("-"), true);
    m_ledger->addBuchung(m_bargeld, m_miete, -2050, QDate(1997, 3, 31), QStringLiteral("-"), true);
    m_ledger->addBuchung(m_bargeld, m_miete, -999, QDate(1997, 4, 1), QStringLiteral("-"));
    // The list is global and would otherwise carry entries over from an earlier test.
    cursorsSeen.clear();
}

void tst_frmsaldenfest::cleanup()
{
    // The dialog goes first, because it uses the ledger's context.
    m_dialog.reset();
    m_ledger.reset();
}

// The dialog takes its preset month and year and its account list from the ledger as it stands, so
// a test sets the clock and changes accounts before calling this.
void tst_frmsaldenfest::makeDialog()
{
    m_dialog = std::make_unique<frmSaldenFest>(m_ledger->context());
}

void tst_frmsaldenfest::opensWithItsControls()
{
    makeDialog();
    frmSaldenFest& d = *m_dialog;
    QCOMPARE(d.objectName(), QStringLiteral("frmSaldenFest"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Kontostände festschreiben"));
    // No system menu, no close, minimise or maximise box.
    for (Qt::WindowType hint : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint})
        QVERIFY(!(d.windowFlags() & hint));
    // Without this flag Qt would add its default title bar buttons for a dialog.
    QVERIFY(d.windowFlags() & Qt::CustomizeWindowHint);

    // The warning in its red frame.
    QCOMPARE(d.Label2->text(), QStringLiteral("Achtung! Wenn die Kontostände festgeschrieben sind können Sie keine "
                                              "Änderungen mehr an den Buchungen vornehmen. Auch eine Ausgabe der einzelnen "
                                              "Buchungen nach Rubrik oder Konto ist dann nicht mehr möglich!"));
    QCOMPARE(d.Shape1->lineWidth(), 3);
    QCOMPARE(d.Shape1->frameShape(), QFrame::Box);
    QCOMPARE(d.Shape1->palette().color(QPalette::WindowText), QColor(Qt::red));
    // geometry() is relative to the parent, so this comparison makes sense only while frame and
    // label share one.
    QVERIFY(d.Shape1->geometry().contains(d.Label2->geometry()));
    QCOMPARE(d.Label1->text(), QStringLiteral("Bis zu welchem Monat sollen die Kontostände festge- schrieben werden?"));
    // The text is wider than its label when set on one line, so it has to wrap.
    QVERIFY(d.Label1->width() < d.Label1->fontMetrics().horizontalAdvance(d.Label1->text())); // on two lines
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("Monat"));
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("Jahr"));
    QCOMPARE(d.cboMonat->accessibleName(), QStringLiteral("Monat"));

    // Today is 31.05.1997: April of this year; three years to choose from; no typing.
    QCOMPARE(items(d.cboMonat), (QStringList{"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August",
                                             "September", "Oktober", "November", "Dezember"}));
    // The preset is the month before the current one, the latest that is complete.
    QCOMPARE(d.cboMonat->currentText(), QStringLiteral("April"));
    QCOMPARE(items(d.cboJahr), (QStringList{"1995", "1996", "1997"}));
    QCOMPARE(d.cboJahr->currentText(), QStringLiteral("1997"));
    QVERIFY(!d.cboMonat->isEditable());
    QVERIFY(!d.cboJahr->isEditable());

    // The data control "Konto" with the live accounts in name order.
    QCOMPARE(d.dtcKonto->accessibleName(), QStringLiteral("Konto"));
    // Column 0 of the grid's model holds the account name.
    QAbstractItemModel* accounts = d.dbgKonto->model();
    QStringList names;
    for (int row = 0; row < accounts->rowCount(); ++row)
        names << accounts->index(row, 0).data().toString();
    // Altes Konto ended on 1 January 1997 and is missing here, although init adds it.
    QCOMPARE(names, (QStringList{"Bargeld", "Girokonto", "Omas 'Sparbuch'"}));

    QCOMPARE(d.cmdFestschreiben->text(), QStringLiteral("&Festschreiben"));
    QCOMPARE(d.cmdEnde->text(), QStringLiteral("&Ende"));
    // Tab passes the account grid as one stop.
    ZELVIN_COMPARE_TAB_ORDER(d.cboMonat, (QStringList{"cboMonat", "cboJahr", "dbgKonto", "cmdFestschreiben", "cmdEnde"}));
}

// The month before the current one is list entry 3, April, when today is in May. In January the
// same step leads to -1, which a QComboBox shows as no choice. The year stays the current one, so
// the user has to pick a month.
void tst_frmsaldenfest::januaryChoosesNoMonth()
{
    m_ledger->clock().set(QDateTime(QDate(1998, 1, 15), QTime(9, 0)));
    makeDialog();
    QCOMPARE(m_dialog->cboMonat->currentIndex(), -1);
    QCOMPARE(items(m_dialog->cboJahr), (QStringList{"1996", "1997", "1998"}));
    QCOMPARE(m_dialog->cboJahr->currentText(), QStringLiteral("1998"));
}

// One row for each ground of refusal: no choice, a month too late, open bookings. The third one
// comes from the ledger's data, the other two from the choice and the date alone.
void tst_frmsaldenfest::refusesWithoutWriting_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("month"); // empty: none chosen
    QTest::addColumn<QString>("year");
    QTest::addColumn<QStringList>("message");
    QTest::newRow("no month chosen") << QDate(1998, 1, 15) << "" << "1997"
                                     << QStringList{"Bitte wählen Sie noch einen Monat aus."};
    QTest::newRow("a month after this one")
        << QDate(1997, 5, 31) << "Juni" << "1997"
        << QStringList{"Die Saldenermittlung kann nicht für einen", "in der Zukunft liegenden Zeitpunkt erfolgen!",
                       "Bitte wählen Sie einen anderen Monat aus."};
    // Its cause is the unticked booking of -999 that init puts on 1 April, which lies within the
    // month to be frozen.
    QTest::newRow("an unchecked booking on the freeze date of April")
        << QDate(1997, 5, 31) << "April" << "1997"
        << QStringList{"Festschreibung nicht möglich, da noch nicht alle Posten abgeglichen.",
                       "Verlassen Sie diesen Dialog und klicken Sie auf den Button",
                       "'Buchung bearbeiten'. Löschen Sie das 'Von-Datum' und wählen",
                       "Sie als 'Bis-Datum' 30.04.1997 aus.",
                       "Kreuzen Sie außerdem 'Alle Buchungen, die noch nicht gecheckt",
                       "sind' an. Im dann folgenden Dialog können Sie die Buchungen",
                       "mit Ihren Kontoauszügen abgleichen und jeden Posten als 'gecheckt'",
                       "markieren."};
}

void tst_frmsaldenfest::refusesWithoutWriting()
{
    QFETCH(QDate, today);
    QFETCH(QString, month);
    QFETCH(QString, year);
    QFETCH(QStringList, message);
    // Set before the dialog is made, because the preset depends on it: 15 January leaves the month
    // unchosen, which the first row needs.
    m_ledger->clock().set(QDateTime(today, QTime(9, 0)));
    makeDialog();
    // An empty name means that the list keeps what the dialog chose itself.
    if (!month.isEmpty())
        m_dialog->cboMonat->setCurrentText(month);
    m_dialog->cboJahr->setCurrentText(year);
    const QStringList before = rows(m_ledger->db());
    // click() runs the handler before it returns, so the message is already recorded in the next
    // line.
    m_dialog->cmdFestschreiben->click();
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    QCOMPARE(m_ledger->messages().shown.last().lines, message);
    QCOMPARE(m_ledger->messages().shown.last().icon, MessageIcon::None);
    QCOMPARE(m_ledger->messages().shown.last().buttons, MessageButtons::Ok);
    // The refusal must leave the ledger alone, also in the April case, where bookings ready for
    // freezing exist.
    QCOMPARE(rows(m_ledger->db()), before);
}

void tst_frmsaldenfest::freezesWithABusyCursorAndConfirms()
{
    Database& db = m_ledger->db();
    // Makes the C function known to this one connection as an SQL function without arguments; the
    // trigger below can call it only there.
    QCOMPARE(sqlite3_create_function(db.handle(), "recordCursor", 0, SQLITE_UTF8, nullptr, recordCursor, nullptr, nullptr),
             SQLITE_OK);
    // A temporary trigger belongs to the connection and is not stored in the ledger's file. It
    // fires before each balance booking is inserted.
    db.run(QStringLiteral("CREATE TEMP TRIGGER Zeiger BEFORE INSERT ON Buchung BEGIN SELECT recordCursor(); END"));
    makeDialog();
    m_dialog->show();
    m_dialog->cboMonat->setCurrentText(QStringLiteral("März"));
    m_dialog->cmdFestschreiben->click();

    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Saldenermittlung wurde durchgeführt."));
    QCOMPARE(m_ledger->messages().shown.last().icon, MessageIcon::Information);
    // Two entries for two balance bookings, Girokonto and Bargeld, each written under the wait
    // cursor.
    QCOMPARE(cursorsSeen, (QList<int>{Qt::WaitCursor, Qt::WaitCursor}));
    // The cursor has to be taken back once the freezing is over, or the whole application would go
    // on looking busy.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // The April booking has the lowest ID left and comes first. Girokonto follows with -68000 -
    // 100 = -68100, then Bargeld with -2050, its one booking up to 31 March.
    QCOMPARE(rows(db), (QStringList{QStringLiteral("%1 %2 -999 1997-04-01 - NULL").arg(m_bargeld).arg(m_miete),
                                    QStringLiteral("%1 15 -68100 1997-03-31 automatisch gebildeter Saldo 'ja'").arg(m_giro),
                                    QStringLiteral("%1 15 -2050 1997-03-31 automatisch gebildeter Saldo 'ja'").arg(m_bargeld)}));
    QCOMPARE(latestFreezeDate(db), std::optional<QDate>(QDate(1997, 3, 31)));
    QVERIFY(m_dialog->isVisible()); // it stays open
}

void tst_frmsaldenfest::abbrechenLeavesTheLedgerAsItWas()
{
    // Ten more accounts with 600 ticked-off bookings each: long enough for the progress to appear.
    Database& db = m_ledger->db();
    for (int i = 0; i < 10; ++i) {
        // 600 rows for each account, two a day, from 1 January to 26 October 1996. Ten accounts
        // make 6000, and with the three March-ready bookings of init the total is the 6003 in the
        // progress text.
        db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 600) "
                              "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID, gecheckt) "
                              "SELECT ?, ?, -(100 + i), date('1996-01-01', '+' || (i / 2) || ' days'), 'Posten', 0, 0, 'ja' FROM n"),
               {m_ledger->addKonto(QStringLiteral("Konto %1").arg(i)), m_miete});
    }
    QCOMPARE(sqlite3_create_function(db.handle(), "slowly", 0, SQLITE_UTF8, nullptr, slowly, nullptr, nullptr), SQLITE_OK);
    // Hooks the delay into the deletions, which make up most of the work: 6003 rows against a
    // dozen balance bookings.
    db.run(QStringLiteral("CREATE TEMP TRIGGER Langsam BEFORE DELETE ON Buchung BEGIN SELECT slowly(); END"));
    // Reads the ledger file itself, because equal rows alone would not show whether the cancelled
    // freezing had written to it.
    const QByteArray before = contentOf(m_ledger->path());
    QVERIFY(!before.isEmpty());

    makeDialog();
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    m_dialog->cboMonat->setCurrentText(QStringLiteral("März"));
    // Must exist before the click, which returns only when the freezing has ended.
    test::ProgressWatcher watcher(true);
    QTest::mouseClick(m_dialog->cmdFestschreiben, Qt::LeftButton);

    // The progress was on the screen, counting the bookings, and "Abbrechen" undid the whole freezing.
    QVERIFY(watcher.seen.shown);
    QCOMPARE(watcher.seen.title, QStringLiteral("Kontostände festschreiben"));
    // The number done when the progress is seen depends on the speed of the machine, so it is
    // matched by a pattern. The total is fixed and has a dot between the thousands.
    static const QRegularExpression counted(
        QStringLiteral("^Die Kontostände werden festgeschrieben \\.\\.\\.\n[0-9.]+ von 6\\.003 Buchungen ersetzt$"));
    QVERIFY2(counted.match(watcher.seen.label).hasMatch(), qPrintable(watcher.seen.label));
    // A cancel is the user's own wish: neither a success message nor an error report follows.
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(sqlite3_get_autocommit(db.handle()));
    QCOMPARE(contentOf(m_ledger->path()), before); // byte for byte
    QCOMPARE(latestFreezeDate(db), std::nullopt);
}

// The same failure with both answers to the question whether to go on.
void tst_frmsaldenfest::failureGoesToTheErrorReport_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("Ja: the dialog stays") << true;
    QTest::newRow("Nein: the program ends") << false;
}

void tst_frmsaldenfest::failureGoesToTheErrorReport()
{
    QFETCH(bool, goOn);
    Database& db = m_ledger->db();
    // The second account's balance booking fails, after the first account was frozen.
    db.run(QStringLiteral("CREATE TRIGGER Sperre BEFORE INSERT ON Buchung WHEN NEW.KontoID = %1 "
                          "BEGIN SELECT RAISE(ABORT, 'Platte voll'); END")
               .arg(m_bargeld));
    makeDialog();
    m_dialog->show();
    m_dialog->cboMonat->setCurrentText(QStringLiteral("März"));
    // Taken after the trigger is in place and before the click, so it is the state that the failed
    // freezing must restore.
    const QStringList before = rows(db);
    // The answer has to be laid down beforehand, because the question is asked during the click.
    m_ledger->messages().script({goOn ? Answer::Yes : Answer::No});
    m_dialog->cmdFestschreiben->click();

    const QList<Message>& shown = m_ledger->messages().shown;
    // A copy, since the third line is replaced below while the record stays as it was.
    QStringList lines = shown.first().lines;
    // value(2) gives an empty string if there are too few lines, so the check fails cleanly before
    // lines[2] is touched.
    QVERIFY2(lines.value(2).endsWith(QStringLiteral("(Platte voll)")), qPrintable(lines.value(2)));
    // The third line holds SQLite's error details. Its end has been checked, so fixed text takes
    // its place and the rest can be compared as a whole.
    lines[2] = QStringLiteral("number - text");
    QCOMPARE(lines, (QStringList{"Es ist folgender Fehler im Modul", "cmdFestschreiben_Click (frmSaldenFest) aufgetreten:",
                                 "number - text", "Bitte informieren Sie den Autor!", "", "Wollen Sie trotzdem fortfahren?"}));
    QCOMPARE(shown.first().buttons, MessageButtons::YesNo);
    QCOMPARE(rows(db), before);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    if (goOn) {
        QCOMPARE(shown.size(), 1); // no success message after a failed freezing
        QVERIFY(m_dialog->isVisible());
        QVERIFY(m_ledger->exits.isEmpty());
    } else {
        // After No a second message announces the end and the dialog closes. The exit is recorded
        // with its code 1 instead of ending the test program.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().lines, QStringList{"Das Programm wird nun beendet!"});
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_ledger->exits, QList<int>{1});
    }
}

void tst_frmsaldenfest::onlyEndClosesIt()
{
    makeDialog();
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    // Escape would normally reject a QDialog; here it must do nothing.
    QTest::keyClick(m_dialog->cboJahr, Qt::Key_Escape);
    QVERIFY(m_dialog->isVisible());
    // close() returns false when the window refuses the close event, so the window manager can't
    // close the dialog either.
    QVERIFY(!m_dialog->close());
    QVERIFY(m_dialog->isVisible());
    // Alt+E is the access key from the & in the caption of cmdEnde, and it works although the
    // focus is on the month list.
    QTest::keyClick(m_dialog->cboMonat, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(!m_dialog->isVisible()); // an access key clicks its button with a short animation
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(m_ledger->messages().shown.isEmpty());
}

void tst_frmsaldenfest::enterPressesOnlyAFocusedButton()
{
    makeDialog();
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    // With March chosen, a freezing set off by mistake would succeed and change the bookings, so
    // the comparison below would notice it.
    m_dialog->cboMonat->setCurrentText(QStringLiteral("März"));
    // Qt can make a push button of a dialog the default one, and Enter in another field would then
    // press it. For a step that can't be undone this is ruled out.
    QVERIFY(!m_dialog->cmdFestschreiben->isDefault());
    const QStringList before = rows(m_ledger->db());
    for (QWidget* list : {static_cast<QWidget*>(m_dialog->cboMonat), static_cast<QWidget*>(m_dialog->cboJahr)}) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
    }
    QVERIFY(m_ledger->messages().shown.isEmpty());
    QCOMPARE(rows(m_ledger->db()), before);

    m_dialog->cmdFestschreiben->setFocus();
    QTest::keyClick(m_dialog->cmdFestschreiben, Qt::Key_Return);
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Saldenermittlung wurde durchgeführt."));
    m_dialog->cmdEnde->setFocus();
    // The Enter key of the number pad has a key code of its own, so both keys are tried, one on
    // each button.
    QTest::keyClick(m_dialog->cmdEnde, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!m_dialog->isVisible());
}

void tst_frmsaldenfest::mainWindowOpensItFromTheMenu()
{
    frmZelvin window(m_ledger->context());
    window.start();
    QString dialogName;
    // Registered before the menu action, because trigger() opens the dialog modally and comes back
    // only after it has closed.
    zelvin::test::onNextModal([&](QWidget* modal) {
        dialogName = modal->objectName();
        auto* months = modal->findChild<QComboBox*>(QStringLiteral("cboMonat"));
        months->setCurrentText(QStringLiteral("März"));
        modal->findChild<QPushButton*>(QStringLiteral("cmdFestschreiben"))->click();
        // Closes the dialog; without this click trigger() would not return.
        modal->findChild<QPushButton*>(QStringLiteral("cmdEnde"))->click();
    });
    window.mnuFestschreiben->trigger();
    QCOMPARE(dialogName, QStringLiteral("frmSaldenFest"));
    QCOMPARE(m_ledger->messages().lastText(), QStringLiteral("Saldenermittlung wurde durchgeführt."));
    // The freezing done in the dialog has reached the same ledger that the main window was given.
    QCOMPARE(latestFreezeDate(m_ledger->db()), std::optional<QDate>(QDate(1997, 3, 31)));
}

// The account list shows its headings and the names of usual length whole; the remark takes the rest of the list and shows its
// whole text, line breaks and all, when the mouse rests on it.
void tst_frmsaldenfest::accountListShowsItsTextsWhole()
{
    // Long and with a line break, so that it can't fit into one row of the list and the tool tip
    // has to show the rest.
    const QString remark = QStringLiteral("Gemeinschaftskonto bei der Sparkasse, Kontonummer 1234567\nDispositionskredit bis 5.000");
    // Written before the dialog is made, so that the account list is loaded with it.
    m_ledger->db().run(QStringLiteral("UPDATE Konto SET Bemerkung = ? WHERE ID = ?"), {remark, m_giro});
    makeDialog();
    frmSaldenFest& d = *m_dialog;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTableView* grid = d.dbgKonto;
    grid->selectRow(0); // headings are shown bold beside a selected row
    // The accounts stand in name order, Bargeld in row 0 and Girokonto in row 1; the tool tip
    // checks below rely on that.
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("Girokonto"));

    QCOMPARE(zelvin::test::cutTexts(grid, 1), QStringList());
    // The last column has to reach the right edge of the list, which gives the remark all the room
    // left by the name.
    QCOMPARE(zelvin::test::emptyRoomRightOfColumns(grid), 0);
    // Column 1 is the remark and offers its full text. The name in column 0 fits, so it has no
    // tool tip.
    QCOMPARE(zelvin::test::toolTipOf(grid, 1, 1), remark);
    QCOMPARE(zelvin::test::toolTipOf(grid, 1, 0), QString());
}

ZELVIN_WIDGET_TEST_MAIN(tst_frmsaldenfest)
#include "tst_frmsaldenfest.moc"
