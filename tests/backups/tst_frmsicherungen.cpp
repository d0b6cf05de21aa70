// The ledger backs itself up: a generation at every end of the main window, the window "Sicherungen"
// to choose the folder and a password, to write one now and to restore one at the next start.

#include "backups/automaticbackup.h"
#include "backups/frmsicherungen.h"
#include "closing/frmsaldenfest.h"
#include "common/generations.h"
#include "core/programsettings.h"
#include "mainwindow/frmzelvin.h"
#include "driving.h"
#include "files.h"
#include "testledger.h"
#include "testmain.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::contentOf;
using zelvin::test::tabRound;

namespace {

// A household's ledger with a few bookings.
struct Household {
    // The ledger runs on a clock set to this moment. Generations written by the windows therefore
    // carry 18:30:00, and the tests can compare whole messages and dates.
    TestLedger ledger{QDateTime(QDate(2027, 1, 5), QTime(18, 30))};
    // Kept for the restore test, which adds a third booking to the same account after the backup.
    int konto = 0;
    Household()
    {
        konto = ledger.addKonto(QStringLiteral("Girokonto"));
        const int rubrik = ledger.addRubrik(QStringLiteral("Miete"));
        // One booking lies in December 2026 and one in January 2027, so freezing up to December
        // replaces the first.
        ledger.addBuchung(konto, rubrik, -80000, QDate(2026, 12, 1), QStringLiteral("Miete Dezember"), true);
        ledger.addBuchung(konto, rubrik, -80000, QDate(2027, 1, 2), QStringLiteral("Miete Januar"), true);
    }
    // The place used as long as no other has been saved. Tests that save a different folder must
    // not look for their generations here.
    QString folder() const { return BackupPlace::defaultFolder(ledger.dir()); }
    // Reads the folder anew at each call, so the result shows what is on the disk and not what a
    // window remembers.
    QList<generations::Generation> generations() const { return generations::inFolder(folder()); }
};

// Gives one column from top to bottom, with one text per row. Comparing whole lists checks the
// number of rows along with their contents; an empty list gives no texts.
QStringList rowTexts(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

} // namespace

// Each test builds its own household, so saved folders, passwords and scripted answers do not
// carry over from one to the next.
class tst_frmsicherungen : public QObject {
    Q_OBJECT

private slots:
    void everyEndOfTheLedgerWritesAGeneration();
    void aFailedBackupAtTheEndIsSaidAndTheLedgerCloses();
    void tabGoesThroughEveryControlAndComesRound();
    void writesOneNowAndListsIt();
    void passwordEncryptsAndIsNeverKept();
    void shortPasswordIsRefused();
    void restoreWaitsForTheNextStartAndKeepsTheLedger();
    void freezingBacksUpFirst();
    void freezingWithoutABackupOnlyWhenTheUserSaysSo();
};

void tst_frmsicherungen::everyEndOfTheLedgerWritesAGeneration()
{
    Household household;
    {
        // The window lives in a block of its own, so it is closed and destroyed before the folder
        // is read.
        frmZelvin window(household.ledger.context());
        window.start();
        window.cmdEnde->click();
        QVERIFY(!window.isVisible());
    }
    const QList<generations::Generation> written = household.generations();
    QCOMPARE(written.size(), 1);
    // The moment comes from the ledger's clock and not from the computer's.
    QCOMPARE(written.first().written, QDateTime(QDate(2027, 1, 5), QTime(18, 30)));
    const generations::Checked checked = generations::checkCopy(written.first().path, generations::Depth::Full);
    QVERIFY2(checked.contents, qPrintable(checked.problem));
    QCOMPARE(checked.contents->bookings, 2);
    QCOMPARE(checked.contents->lastBooking, QDate(2027, 1, 2));
    // A backup that succeeds at the end is silent; a message here would hold up every closing of
    // the program.
    QVERIFY(household.ledger.messages().shown.isEmpty());
}

void tst_frmsicherungen::aFailedBackupAtTheEndIsSaidAndTheLedgerCloses()
{
    // The chosen folder is on a stick that is not there: a file stands where it was.
    Household household;
    const QString gone = QDir(household.ledger.dir()).filePath(QStringLiteral("Stick"));
    // With a file in this place the folder below it cannot be created, which makes the backup fail
    // without a real stick.
    zelvin::test::writeFile(gone, "kein Ordner");
    BackupPlace place{QDir(gone).filePath(QStringLiteral("Sicherungen")), std::nullopt};
    // The window learns the folder from what is saved beside the ledger, so this has to happen
    // before it starts.
    QVERIFY(place.save(household.ledger.dir()));
    frmZelvin window(household.ledger.context());
    window.start();
    // Closes the window itself, where the test above uses the button; both ways have to lead to
    // the backup.
    window.close();
    QVERIFY(!window.isVisible());
    // The failure is reported but does not prevent the end: the database is closed all the same.
    QVERIFY(!household.ledger.db().isOpen());
    QCOMPARE(household.ledger.messages().shown.size(), 1);
    QVERIFY2(household.ledger.messages().lastText().contains(QStringLiteral("ist nicht gelungen")),
             qPrintable(household.ledger.messages().lastText()));
    QVERIFY(household.ledger.messages().lastText().contains(QStringLiteral("Die älteren Sicherungen bleiben, wie sie sind.")));
}

void tst_frmsicherungen::tabGoesThroughEveryControlAndComesRound()
{
    Household household;
    // With a generation in the list the restore button is enabled. In an empty folder it would be
    // disabled, take no focus and be missing from the round.
    QVERIFY(generations::writeGeneration(household.ledger.db().handle(), household.folder(), QDateTime::currentDateTime(),
                                         std::nullopt, {})
                .result
            == generations::Result::Done);
    frmSicherungen dialog(household.ledger.context());
    dialog.show();
    // Keyboard focus needs a window that is really on the screen, so the round starts only after
    // that.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // cmdOhneKennwort is absent because no password is set and a disabled button takes no focus.
    // The outer brackets keep the commas of the list from being read as further arguments of the
    // macro.
    QCOMPARE(tabRound(dialog.txtOrdner),
             (QStringList{QStringLiteral("txtOrdner"), QStringLiteral("cmdOrdner"), QStringLiteral("cmdKennwort"), QStringLiteral("lstSicherungen"),
                          QStringLiteral("cmdJetzt"), QStringLiteral("cmdWiederherstellen"), QStringLiteral("cmdSchliessen")}));
    // Every access key is its own.
    QStringList keys;
    // Goes through all child widgets, including those the round skipped, because their keys could
    // clash as soon as they are enabled.
    for (const QWidget* control : dialog.findChildren<QWidget*>()) {
        QString text;
        if (const auto* button = qobject_cast<const QPushButton*>(control))
            text = button->text();
        else if (const auto* label = qobject_cast<const QLabel*>(control))
            text = label->text();
        // The letter after the ampersand is the access key: "&Jetzt" would give "j". A text
        // without one gives -1, and an ampersand at the very end has no letter behind it; both are
        // passed over.
        const int amp = text.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < text.size())
            keys << text.at(amp + 1).toLower();
    }
    // A set drops repeated letters, so it is smaller than the list as soon as two controls share a
    // key.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    // Escape closes it, Enter presses "Schließen".
    QVERIFY(dialog.cmdSchliessen->isDefault());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

void tst_frmsicherungen::writesOneNowAndListsIt()
{
    Household household;
    frmSicherungen dialog(household.ledger.context());
    dialog.show();
    QCOMPARE(dialog.lstSicherungen->topLevelItemCount(), 0);
    // Nothing can be restored from an empty list; the button comes to life with the first
    // generation, as checked further down.
    QVERIFY(!dialog.cmdWiederherstellen->isEnabled());
    QCOMPARE(dialog.txtOrdner->text(), QDir::toNativeSeparators(household.folder()));
    QTest::mouseClick(dialog.cmdJetzt, Qt::LeftButton);
    QCOMPARE(household.ledger.messages().lastText(), QStringLiteral("Die Sicherung vom 05.01.2027, 18:30:00 wurde geschrieben und geprüft."));
    QCOMPARE(rowTexts(dialog.lstSicherungen, frmSicherungen::Datum), QStringList{QStringLiteral("05.01.2027, 18:30:00")});
    QCOMPARE(rowTexts(dialog.lstSicherungen, frmSicherungen::Verschluesselt), QStringList{QStringLiteral("nein")});
    // The count is read beside the window.
    QTRY_COMPARE(rowTexts(dialog.lstSicherungen, frmSicherungen::Buchungen), QStringList{QStringLiteral("2")});
    QCOMPARE(rowTexts(dialog.lstSicherungen, frmSicherungen::LetzteBuchung), QStringList{QStringLiteral("02.01.2027")});
    QVERIFY(dialog.cmdWiederherstellen->isEnabled());

    // A generation damaged afterwards shows so at the next listing.
    QFile cut(household.generations().first().path);
    // Shortening the file leaves its name intact, so it still counts as a generation and must be
    // exposed by its content.
    QVERIFY(cut.resize(cut.size() - 1000));
    frmSicherungen again(household.ledger.context());
    // A new window lists the folder while it is built, without being shown. The damage is expected
    // at once, so no waiting is needed as it was for the count.
    QCOMPARE(rowTexts(again.lstSicherungen, frmSicherungen::Buchungen), QStringList{QStringLiteral("beschädigt")});
}

void tst_frmsicherungen::passwordEncryptsAndIsNeverKept()
{
    Household household;
    frmSicherungen dialog(household.ledger.context());
    QStringList asked;
    // The window asks for passwords through this function, so a test can put its own in place and
    // no input box waits for a user.
    dialog.askPassword = [&](const QString& question, bool twice) -> std::optional<QString> {
        // The mark records that a new password is requested twice, since a typing error in it
        // would make the later backups unreadable for its owner.
        asked << question + (twice ? QStringLiteral(" (zweimal)") : QString());
        return QStringLiteral("Sommerhaus 1997");
    };
    QVERIFY(!dialog.cmdOhneKennwort->isEnabled());
    QTest::mouseClick(dialog.cmdKennwort, Qt::LeftButton);
    QCOMPARE(asked, QStringList{QStringLiteral("Mit welchem Kennwort sollen die Sicherungen verschlüsselt werden? (zweimal)")});
    QVERIFY(dialog.lblKennwort->text().startsWith(QStringLiteral("Die Sicherungen werden mit Ihrem Kennwort verschlüsselt.")));
    QVERIFY(dialog.cmdOhneKennwort->isEnabled());
    // The settings file is read as raw bytes, so the password would be found in whatever entry it
    // had been written.
    const QByteArray ini = contentOf(ProgramSettings::pathIn(household.ledger.dir()));
    QVERIFY(ini.contains("Schluessel"));
    QVERIFY(!ini.contains("Sommerhaus"));

    QTest::mouseClick(dialog.cmdJetzt, Qt::LeftButton);
    QCOMPARE(rowTexts(dialog.lstSicherungen, frmSicherungen::Verschluesselt), QStringList{QStringLiteral("ja")});
    // The count of an encrypted generation cannot be read without its password, so the list shows
    // a dash and does not call the file damaged.
    QCOMPARE(rowTexts(dialog.lstSicherungen, frmSicherungen::Buchungen), QStringList{QStringLiteral("–")});
    QVERIFY(!contentOf(household.generations().first().path).contains("Miete Januar"));

    // Without the password the next one is in clear again.
    QTest::mouseClick(dialog.cmdOhneKennwort, Qt::LeftButton);
    QCOMPARE(dialog.lblKennwort->text(), QStringLiteral("Die Sicherungen werden unverschlüsselt geschrieben."));
    // Read from the disk again, so the key must be gone from the settings and not just from the
    // window.
    QVERIFY(!BackupPlace::of(household.ledger.dir()).key);
}

void tst_frmsicherungen::shortPasswordIsRefused()
{
    Household household;
    frmSicherungen dialog(household.ledger.context());
    // Four characters, where at least eight are required.
    dialog.askPassword = [](const QString&, bool) -> std::optional<QString> { return QStringLiteral("kurz"); };
    QTest::mouseClick(dialog.cmdKennwort, Qt::LeftButton);
    QCOMPARE(household.ledger.messages().lastText(), QStringLiteral("Bitte wählen Sie ein Kennwort von mindestens 8 Zeichen."));
    // The refusal comes before anything is saved; otherwise the next backup would be encrypted
    // with a password the user was told is not accepted.
    QVERIFY(!BackupPlace::of(household.ledger.dir()).key);
}

void tst_frmsicherungen::restoreWaitsForTheNextStartAndKeepsTheLedger()
{
    Household household;
    // An encrypted generation of two bookings; then a third booking is made.
    {
        frmSicherungen dialog(household.ledger.context());
        dialog.askPassword = [](const QString&, bool) -> std::optional<QString> { return QStringLiteral("Sommerhaus 1997"); };
        QTest::mouseClick(dialog.cmdKennwort, Qt::LeftButton);
        QTest::mouseClick(dialog.cmdJetzt, Qt::LeftButton);
    }
    // The third booking tells the two states apart from here on: two bookings in the generation,
    // three in the ledger as it stands.
    household.ledger.addBuchung(household.konto, 15, 100, QDate(2027, 1, 4), QStringLiteral("nach der Sicherung"));
    household.ledger.clock().set(QDateTime(QDate(2027, 1, 6), QTime(9, 0)));

    frmSicherungen dialog(household.ledger.context());
    QStringList asked;
    dialog.askPassword = [&](const QString& question, bool) -> std::optional<QString> {
        asked << question;
        return QStringLiteral("Sommerhaus 1997");
    };
    // The answer is laid down before the click, because the confirmation is asked while the click
    // is still being handled.
    household.ledger.messages().script({Answer::Yes});
    QTest::mouseClick(dialog.cmdWiederherstellen, Qt::LeftButton);
    // The password is asked for now and not at the next start, which is why restorePending below
    // takes none.
    QCOMPARE(asked, QStringList{QStringLiteral("Kennwort der Sicherung:")});
    QVERIFY(dialog.restoreChosen());
    QVERIFY(!dialog.isVisible());
    // The unpacked ledger waits under this name. The one in use stays untouched while its database
    // is open.
    QVERIFY(QFile::exists(pendingRestorePath(household.ledger.dir())));

    // At the next start the generation takes the ledger's place; the ledger as it was is kept.
    household.ledger.db().close();
    // The database is closed first, as at the end of the program, because its file is about to be
    // replaced. The moment is passed in, and an empty result would mean that nothing was waiting.
    const auto restored = restorePending(household.ledger.dir(), household.ledger.path(), QDateTime(QDate(2027, 1, 6), QTime(9, 5)));
    QVERIFY(restored);
    QCOMPARE(restored->result, generations::Result::Done);
    // The waiting file is used up; if it stayed, each further start would replace the ledger with
    // the old state again.
    QVERIFY(!QFile::exists(pendingRestorePath(household.ledger.dir())));
    const generations::Checked now = generations::checkCopy(household.ledger.path(), generations::Depth::Full);
    QCOMPARE(now.contents->bookings, 2);
    const generations::Checked kept = generations::checkCopy(restored->kept.path, generations::Depth::Full);
    // Three bookings: the state before the restoring was kept, so a restore chosen by mistake can
    // itself be undone.
    QCOMPARE(kept.contents->bookings, 3);
    // The kept ledger lies in the ordinary backup folder, where the window lists it with the other
    // generations.
    QCOMPARE(QFileInfo(restored->kept.path).absolutePath(), household.folder());
    // Nothing more waits.
    QVERIFY(!restorePending(household.ledger.dir(), household.ledger.path(), QDateTime::currentDateTime()));
}

void tst_frmsicherungen::freezingBacksUpFirst()
{
    // The generation written before the freezing holds the bookings the freezing replaces.
    Household household;
    frmSaldenFest dialog(household.ledger.context());
    // Positions in the list start at 0, so 11 is the twelfth month.
    dialog.cboMonat->setCurrentIndex(11); // December
    dialog.cboJahr->setCurrentText(QStringLiteral("2026"));
    QTest::mouseClick(dialog.cmdFestschreiben, Qt::LeftButton);
    QCOMPARE(household.ledger.messages().lastText(), QStringLiteral("Saldenermittlung wurde durchgeführt."));
    const QList<generations::Generation> written = household.generations();
    QCOMPARE(written.size(), 1);
    const generations::Checked before = generations::checkCopy(written.first().path, generations::Depth::Full);
    // Two bookings show that the generation was written before the freezing and not after it.
    QCOMPARE(before.contents->bookings, 2);
    // The December booking is gone from the ledger, so the generation is now where it can still be
    // found.
    QCOMPARE(household.ledger.db().value(QStringLiteral("SELECT count(*) FROM Buchung WHERE Bemerkung = 'Miete Dezember'")).toInt(), 0);
}

void tst_frmsicherungen::freezingWithoutABackupOnlyWhenTheUserSaysSo()
{
    Household household;
    const QString gone = QDir(household.ledger.dir()).filePath(QStringLiteral("Stick"));
    zelvin::test::writeFile(gone, "kein Ordner");
    // The additional brackets are needed because the macro would otherwise split its argument at
    // the comma inside the braces.
    QVERIFY((BackupPlace{QDir(gone).filePath(QStringLiteral("Sicherungen")), std::nullopt}).save(household.ledger.dir()));
    frmSaldenFest dialog(household.ledger.context());
    dialog.cboMonat->setCurrentIndex(11);
    dialog.cboJahr->setCurrentText(QStringLiteral("2026"));

    household.ledger.messages().script({Answer::No});
    QTest::mouseClick(dialog.cmdFestschreiben, Qt::LeftButton);
    // Exactly one message: after "No" neither a success nor a second error may follow.
    QCOMPARE(household.ledger.messages().shown.size(), 1);
    const Message asked = household.ledger.messages().shown.first();
    QCOMPARE(asked.lines.first(), QStringLiteral("Vor der Saldenermittlung sollte eine Sicherung geschrieben werden."));
    QCOMPARE(asked.lines.last(), QStringLiteral("Trotzdem fortfahren?"));
    // "No" is the preselected answer, so pressing Enter without reading does not freeze the
    // bookings without a backup.
    QVERIFY(asked.noByDefault);
    QCOMPARE(household.ledger.countBuchungen(), 2); // nothing frozen

    // The same window is used again, so a refusal must leave it ready for another attempt. The
    // folder is still unusable, and only the answer differs.
    household.ledger.messages().script({Answer::Yes});
    QTest::mouseClick(dialog.cmdFestschreiben, Qt::LeftButton);
    QCOMPARE(household.ledger.messages().lastText(), QStringLiteral("Saldenermittlung wurde durchgeführt."));
}

ZELVIN_WIDGET_TEST_MAIN(tst_frmsicherungen)
#include "tst_frmsicherungen.moc"
