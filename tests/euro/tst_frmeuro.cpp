/*
 * Drives the changeover dialog, and the main window's menu entry for it, with keys and mouse
 * clicks, and compares the messages, amounts and ledger currency that result. Each test starts on
 * a fresh ledger with one account, one category and no bookings. The order within a test matters:
 * bookings first, then the dialog, then the scripted answers, and the confirming key last, because
 * question, changeover and summary all run inside that one key press. For the tests of progress
 * and responsiveness a database trigger slows each converted booking, so that the work lasts long
 * enough to be watched.
 */
#include "core/currency.h"
#include "core/dates.h"
#include "euro/changeover.h"
#include "euro/frmeuro.h"
#include "mainwindow/frmzelvin.h"
#include "driving.h"
#include "testledger.h"
#include "testmain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <QThread>

#include <sqlite3.h>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// Today in every test: the dialog accepts days up to 15.02.2002, and 16.02.2002 is the first day
// it refuses.
const QDateTime february2002(QDate(2002, 2, 15), QTime(12, 0));

QStringList amounts(Database& db)
{
    QStringList lines;
    QSqlQuery q = db.run(QStringLiteral("SELECT ID, Betrag FROM Buchung ORDER BY ID"));
    while (q.next())
        lines << q.value(0).toString() + u' ' + q.value(1).toString();
    return lines;
}

// Makes each converted booking take a moment, so that a changeover of a few thousand takes seconds.
void slowly(sqlite3_context* context, int, sqlite3_value**)
{
    // 5000 bookings at 300 µs each hold the conversion for at least 1.5 seconds, long enough for
    // the progress to appear and for a blocked window to show.
    QThread::usleep(300);
    sqlite3_result_null(context);
}

// Gives every connection opened from now on the function slowly(), also the one the changeover
// opens for itself.
int registerSlowly(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    // SQLite runs this while it opens a connection; any code but SQLITE_OK would make the opening
    // fail, so the result is handed on.
    return sqlite3_create_function(db, "slowly", 0, SQLITE_UTF8, nullptr, slowly, nullptr, nullptr);
}

// While it lives, every booking the changeover converts takes a moment (a trigger in the file).
class SlowConversion {
public:
    explicit SlowConversion(Database& db)
    {
        // The automatic extension reaches only connections opened later, so the ledger's own, open
        // already, is given the function by hand. Both must have it: the trigger lies in the file
        // and is seen by every connection, and an update of Buchung on one without slowly() fails.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(registerSlowly));
        registerSlowly(db.handle(), nullptr, nullptr);
        db.run(QStringLiteral("CREATE TRIGGER Langsam BEFORE UPDATE ON Buchung BEGIN SELECT slowly(); END"));
    }
    // The registration holds for the whole process; left in place it would reach the ledgers of
    // later tests as well. The trigger itself stays in this ledger's file.
    ~SlowConversion() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(registerSlowly)); }
    SlowConversion(const SlowConversion&) = delete;
    SlowConversion& operator=(const SlowConversion&) = delete;
};

} // namespace

class tst_frmeuro : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void offersTheDayAfterTheLastDmMonth();
    void enterConfirmedChangesOver();
    void answeringNoChangesNothing();
    void refusedDayKeepsTheDialogOpen_data();
    void refusedDayKeepsTheDialogOpen();
    void emptyLedgerIsAskedOtherwise();
    void tabGoesRound();
    void abbrechenInTheProgressLeavesTheDmLedger();
    void windowHandlesItsEventsThroughoutTheChangeover();
    void mainWindowOffersItOnlyInADmLedger();
    void mainWindowCountsOnlyOnceTheDialogIsClosed();

private:
    Database& db() { return m_ledger->db(); }
    void makeDialog();
    // 5000 DM bookings of 2001 on the Girokonto: -0,01 DM, -0,02 DM, … -50,00 DM.
    void addDmBookings();
    void typeDate(const QString& text);

    // The dialog works on the ledger's context, so it must go first: it is declared after the
    // ledger, and cleanup() resets it before.
    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<frmEuro> m_dialog;
    int m_giro = 0;
    int m_haushalt = 0;
};

void tst_frmeuro::init()
{
    m_ledger = std::make_unique<TestLedger>(february2002);
    m_giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    m_haushalt = m_ledger->addRubrik(QStringLiteral("Haushalt"));
}

void tst_frmeuro::cleanup()
{
    m_dialog.reset();
    m_ledger.reset();
}

void tst_frmeuro::makeDialog()
{
    // Add the bookings before calling this: the day the dialog offers depends on them. The wait at
    // the end is needed because without an active window the application has no focus widget to
    // send keys to.
    m_dialog = std::make_unique<frmEuro>(m_ledger->context());
    m_dialog->show();
    QApplication::setActiveWindow(m_dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

void tst_frmeuro::addDmBookings()
{
    Transaction transaction(db());
    for (int i = 0; i < 5000; ++i)
        m_ledger->addBuchung(m_giro, m_haushalt, -1 - i, QDate(2001, 1, 1).addDays(i % 300));
    transaction.commit();
}

void tst_frmeuro::typeDate(const QString& text)
{
    m_dialog->txtDatum->setFocus();
    QTest::keyClick(m_dialog->txtDatum, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(m_dialog->txtDatum, text);
}

void tst_frmeuro::offersTheDayAfterTheLastDmMonth()
{
    // The booking of 20.01.2002 makes January the last DM month, so 01.02.2002 is offered. The
    // next test has bookings of June 2001 only and expects 01.01.2002, not 01.07.2001.
    m_ledger->addBuchung(m_giro, m_haushalt, -100, QDate(2002, 1, 20));
    makeDialog();
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Euro-Umstellung"));
    QCOMPARE(m_dialog->txtDatum->text(), QStringLiteral("01.02.2002"));
    QCOMPARE(m_dialog->Label1->buddy(), m_dialog->txtDatum);
    QVERIFY(m_dialog->cmdUmstellen->isDefault());
}

void tst_frmeuro::enterConfirmedChangesOver()
{
    // Three bookings of 0,01 DM: each is 0,0051 EUR and becomes 0,01, together 0,03, while the
    // balance of 0,03 DM is 0,0153 EUR and becomes 0,02. The account needs a rounding booking of
    // -0,01, which the summary reports.
    m_ledger->addBuchung(m_giro, m_haushalt, 1, QDate(2001, 6, 1));
    m_ledger->addBuchung(m_giro, m_haushalt, 1, QDate(2001, 6, 2));
    m_ledger->addBuchung(m_giro, m_haushalt, 1, QDate(2001, 6, 3));
    makeDialog();
    QCOMPARE(m_dialog->txtDatum->text(), QStringLiteral("01.01.2002"));
    m_ledger->messages().script({Answer::Yes});
    m_dialog->txtDatum->setFocus();
    // The key press returns only when question, changeover and summary are through, so the answer
    // has to be scripted before it. The summary is mere information and needs no scripted answer.
    QTest::keyClick(m_dialog->txtDatum, Qt::Key_Return);

    const auto& shown = m_ledger->messages().shown;
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].lines.value(0), QStringLiteral("Sollen alle Beträge zum 01.01.2002 von DM in EUR umgerechnet werden?"));
    QCOMPARE(shown[0].buttons, MessageButtons::YesNo);
    QCOMPARE(shown[1].icon, MessageIcon::Information);
    QCOMPARE(shown[1].lines, (QStringList{"Die Euro-Umstellung zum 01.01.2002 wurde durchgeführt.", "Umgerechnete Buchungen: 3",
                                          "Umgerechnete Dauerbuchungen: 0", "Konten mit Rundungsbuchung: 1",
                                          "Größte Rundungsdifferenz: -0,01 EUR", "Die DM-Daten sind in „zelvin-DM.mdb“ gesichert."}));
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(ledgerCurrency(db()), euroCurrency());
    QVERIFY(QFile::exists(m_ledger->dir() + QStringLiteral("/zelvin-DM.mdb")));
}

void tst_frmeuro::answeringNoChangesNothing()
{
    m_ledger->addBuchung(m_giro, m_haushalt, -75541, QDate(2001, 6, 1));
    makeDialog();
    m_ledger->messages().script({Answer::No});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(m_ledger->messages().shown.size(), 1); // an access key clicks as a mouse does, a moment later
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(amounts(db()), QStringList{QStringLiteral("1 -75541")});
    QCOMPARE(ledgerCurrency(db()), dmCurrency());
    QVERIFY(!QFile::exists(m_ledger->dir() + QStringLiteral("/zelvin-DM.mdb")));
}

void tst_frmeuro::refusedDayKeepsTheDialogOpen_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("after today") << "16.02.2002"
                                 << QStringList{"Der Umstellungstag 16.02.2002 liegt in der Zukunft.",
                                                "Bitte wählen Sie einen Tag bis heute (15.02.2002)."};
    // The short form is read as 31.05.2001, one day before the first booking on 01.06.2001, so the
    // edge itself is tested.
    QTest::newRow("before the first booking") << "31.5.01"
                                              << QStringList{"Der Umstellungstag 31.05.2001 liegt vor der ersten Buchung (01.06.2001).",
                                                             "Bitte wählen Sie einen späteren Tag."};
    QTest::newRow("no date") << "31.02.2002"
                             << QStringList{"Bitte geben Sie den Umstellungstag als Datum ein (z. B. 01.01.2002)."};
}

void tst_frmeuro::refusedDayKeepsTheDialogOpen()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, lines);
    m_ledger->addBuchung(m_giro, m_haushalt, -75541, QDate(2001, 6, 1));
    makeDialog();
    typeDate(typed);
    // A Yes lies ready although no question may come: if one did, it would be answered and the
    // count below would be more than one.
    m_ledger->messages().script({Answer::Yes});
    QTest::keyClick(m_dialog->txtDatum, Qt::Key_Return);
    QCOMPARE(m_ledger->messages().shown.size(), 1); // no question before the refusal
    QCOMPARE(m_ledger->messages().shown.last().lines, lines);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(test::focusedControlName(), QStringLiteral("txtDatum"));
    QCOMPARE(amounts(db()), QStringList{QStringLiteral("1 -75541")});
    QCOMPARE(ledgerCurrency(db()), dmCurrency());
}

void tst_frmeuro::emptyLedgerIsAskedOtherwise()
{
    makeDialog();
    m_ledger->messages().script({Answer::Yes});
    QTest::keyClick(m_dialog->txtDatum, Qt::Key_Return);
    const auto& shown = m_ledger->messages().shown;
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].lines, (QStringList{"Das Haushaltsbuch enthält noch keine Buchungen.", "Soll es ab jetzt in EUR geführt werden?"}));
    QCOMPARE(shown[1].lines.value(0), QStringLiteral("Das Haushaltsbuch wird ab jetzt in EUR geführt."));
    QCOMPARE(ledgerCurrency(db()), euroCurrency());
}

void tst_frmeuro::tabGoesRound()
{
    makeDialog();
    QCOMPARE(test::tabRound(m_dialog->txtDatum), (QStringList{"txtDatum", "cmdUmstellen", "cmdAbbrechen"}));
    QCOMPARE(test::tabRound(m_dialog->txtDatum, test::TabDirection::Backwards), (QStringList{"txtDatum", "cmdAbbrechen", "cmdUmstellen"}));
}

void tst_frmeuro::abbrechenInTheProgressLeavesTheDmLedger()
{
    addDmBookings();
    const SlowConversion slow(db());
    const QStringList before = amounts(db());
    makeDialog();
    m_ledger->messages().script({Answer::Yes});
    // Must exist before the key press, which does not return until the changeover is over. With
    // true it also cancels the progress, as nothing else here does.
    test::ProgressWatcher watcher(true);
    QTest::keyClick(m_dialog->txtDatum, Qt::Key_Return);

    QVERIFY(watcher.seen.shown);
    // The progress may come only after a while, so that a quick changeover does not flash one up.
    QVERIFY2(watcher.seen.afterMs >= 450, qPrintable(QString::number(watcher.seen.afterMs)));
    QCOMPARE(watcher.seen.title, QStringLiteral("Euro-Umstellung"));
    QCOMPARE(watcher.seen.label, QStringLiteral("Die Beträge werden in EUR umgerechnet ..."));
    QCOMPARE(m_ledger->messages().shown.last().lines,
             (QStringList{"Die Euro-Umstellung wurde abgebrochen.", "Das Haushaltsbuch ist unverändert in DM."}));
    QCOMPARE(amounts(db()), before);
    QCOMPARE(ledgerCurrency(db()), dmCurrency());
    QCOMPARE(QDir(m_ledger->dir()).entryList({QStringLiteral("zelvin-DM*")}, QDir::Files), QStringList());
    QVERIFY(m_dialog->isVisible());
}

void tst_frmeuro::windowHandlesItsEventsThroughoutTheChangeover()
{
    // Two stretches of bookings, each of which takes the engine over a second.
    addDmBookings();
    const SlowConversion slow(db());
    makeDialog();
    m_ledger->messages().script({Answer::Yes});

    // A timer of the window's thread: the longest time between two of its ticks is the longest the
    // window was held, from the key press to the summary.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QElapsedTimer sinceTick;
    qint64 longestMs = 0;
    int ticks = 0;
    // Each tick records how long ago the one before it was. A window thread that waits for the
    // engine handles no timer events, and the gap grows.
    connect(&ticker, &QTimer::timeout, [&] {
        longestMs = std::max(longestMs, sinceTick.restart());
        ++ticks;
    });
    ticker.start();
    sinceTick.start();
    QTest::keyClick(m_dialog->txtDatum, Qt::Key_Return);
    // The gap after the last tick counts as well; without this line a hold right at the end would
    // go unseen.
    longestMs = std::max(longestMs, sinceTick.elapsed());

    QCOMPARE(m_ledger->messages().shown.last().lines.value(0), QStringLiteral("Die Euro-Umstellung zum 01.01.2002 wurde durchgeführt."));
    QCOMPARE(ledgerCurrency(db()), euroCurrency());
    QCOMPARE(db().value(QStringLiteral("SELECT Betrag FROM Buchung ORDER BY ID LIMIT 1")).toLongLong(), -1); // -0,01 DM
    // Only the test's own category is asked, because a rounding booking of the changeover may come
    // last in the table. -5000 pfennigs are -2556,46 cents, so -2556 is stored.
    QCOMPARE(db().value(QStringLiteral("SELECT Betrag FROM Buchung WHERE RubrikID = ? ORDER BY ID DESC LIMIT 1"), {m_haushalt}).toLongLong(),
             -2556); // -50,00 DM
    // At 5 ms a tick, 20 ticks are about 100 ms: fewer would mean that the changeover was too
    // short to prove anything.
    QVERIFY2(ticks > 20, qPrintable(QString::number(ticks)));
    // Each stretch holds the engine for over a second: a window that waited for it would be held that
    // long. The 50 ms of the program's goal are measured by bench/euro_timing; a test run shares the
    // machine with every other test, whose scheduling alone can hold a thread for some tens of ms.
    QVERIFY2(longestMs <= 250, qPrintable(QStringLiteral("the window was held for %1 ms").arg(longestMs)));
}

void tst_frmeuro::mainWindowOffersItOnlyInADmLedger()
{
    m_ledger->addBuchung(m_giro, m_haushalt, -100, QDate(2001, 6, 1));
    frmZelvin window(m_ledger->context());
    window.start();
    QVERIFY(window.mnuEuroUmstellung->isVisible());
    QCOMPARE(window.mnuEuroUmstellung->text(), QStringLiteral("&Euro-Umstellung ..."));
    m_ledger->messages().script({Answer::Yes});
    QString seen;
    test::onNextModal([&seen](QWidget* modal) {
        seen = modal->objectName();
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return);
    });
    window.mnuEuroUmstellung->trigger();
    QCOMPARE(seen, QStringLiteral("frmEuro"));
    QCOMPARE(ledgerCurrency(db()), euroCurrency());
    QVERIFY(!window.mnuEuroUmstellung->isVisible());

    frmZelvin again(m_ledger->context());
    again.start();
    QVERIFY(!again.mnuEuroUmstellung->isVisible());
}

void tst_frmeuro::mainWindowCountsOnlyOnceTheDialogIsClosed()
{
    // The changeover writes through a connection of its own; a read of the main window's meanwhile
    // would wait for its lock. So the grid's count, begun once the grid is painted, waits until the
    // dialog is closed.
    addDmBookings();
    frmZelvin window(m_ledger->context());
    window.start();
    window.txtVon->setText(QStringLiteral("01.01.2001"));
    window.txtBis->setText(QStringLiteral("31.12.2001"));
    window.cmdAnzeigen->click();
    // Stays -1 if the dialog never came, which the check below then reports.
    int rowsWhileOpen = -1;
    test::onNextModal([&](QWidget* modal) {
        rowsWhileOpen = window.DBGrid1->model()->rowCount();
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("cmdAbbrechen")), Qt::LeftButton);
    });
    window.mnuEuroUmstellung->trigger();
    // More than 0 rows shows that the grid had begun, fewer than 5000 that its count was not
    // finished while the dialog was open. Once it is closed the count runs on to the end by
    // itself.
    QVERIFY2(rowsWhileOpen > 0 && rowsWhileOpen < 5000, qPrintable(QString::number(rowsWhileOpen)));
    QTRY_COMPARE(window.DBGrid1->model()->rowCount(), 5000);
}

ZELVIN_WIDGET_TEST_MAIN(tst_frmeuro)
#include "tst_frmeuro.moc"
