// The backup tool restores a generation the ledger wrote: listed from the backup directory (or the
// ledger's own folder "Sicherungen"), checked, the ledger as it was kept first; refused while the
// ledger is open, for a wrong password and for a damaged generation, with the ledger unchanged.

#include "frmgenerationen.h"
#include "common/generationcopy.h"
#include "core/database.h"
#include "files.h"
#include "testledger.h"
#include "testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::contentOf;
namespace generations = zelvin::generations;

namespace {

// An application directory with a ledger of `bookings` bookings, and a stick.
struct Setting {
    // Deleted with its contents when the Setting goes, so each test starts from a fresh pair of
    // folders. The paths below are worked out from it on every call.
    QTemporaryDir root;
    QString app() const { return root.filePath(QStringLiteral("app")); }
    QString stick() const { return root.filePath(QStringLiteral("stick")); }
    QString ledger() const { return QDir(app()).filePath(QStringLiteral("zelvin.mdb")); }

    // The folders must exist before the ledger is created in one of them. Three bookings are the
    // starting state the tests count from.
    Setting()
    {
        QDir(root.path()).mkpath(QStringLiteral("app"));
        QDir(root.path()).mkpath(QStringLiteral("stick"));
        Database::create(ledger(), TestLedger::schemaScript());
        book(3);
    }
    // The handle lives only until the end of this function. That matters because a handle still
    // held makes a restore fail, as refusedWhileTheLedgerIsOpen shows.
    void book(int bookings)
    {
        auto db = Database::open(ledger());
        for (int i = 0; i < bookings; ++i)
            db->run(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID) "
                                   "VALUES (1, 19, -100, '2026-12-01', 'Miete', 0, 0)"));
    }
    // Counts by checking the ledger file itself. -1 stands for a ledger whose check yields no
    // contents, so a comparison with an expected count fails instead of reading an empty result.
    qint64 bookings() const
    {
        const generations::Checked checked = generations::checkCopy(ledger(), generations::Depth::Quick);
        return checked.contents ? checked.contents->bookings : -1;
    }
    // The time is passed in rather than taken from the clock, so that tests can compare the
    // displayed date exactly. Without a key the generation is written unencrypted.
    generations::Written generation(const QDateTime& when, const std::optional<generations::BackupKey>& key = std::nullopt)
    {
        return generations::writeGeneration(ledger(), stick(), when, key, app());
    }
};

// Shown by the dialog as "04.01.2027, 20:00:00"; addDays(1) gives "05.01.2027, 20:00:00".
const QDateTime monday(QDate(2027, 1, 4), QTime(20, 0));

} // namespace

// Every test builds its own Setting and shares only the constant date with the others, so their
// order does not matter. Answers are scripted before the click, because the click runs the whole
// restore, messages included, before it returns.
class tst_frmgenerationen : public QObject {
    Q_OBJECT

private slots:
    void listsTheBackupDirectoryOrTheLedgersFolder();
    void restoresAndKeepsTheLedgerAsItWas();
    void refusedWhileTheLedgerIsOpen();
    void encryptedNeedsTheRightPassword();
    void damagedGenerationIsShownAndRefused();
};

void tst_frmgenerationen::listsTheBackupDirectoryOrTheLedgersFolder()
{
    Setting s;
    test::RecordingMessages messages;
    {
        // Nothing on the stick: the ledger's own folder is listed.
        zezezu::frmGenerationen dialog(messages, s.app(), s.stick());
        QCOMPARE(dialog.folder(), QDir(s.app()).filePath(QStringLiteral("Sicherungen")));
        QCOMPARE(dialog.lstSicherungen->topLevelItemCount(), 0);
        QVERIFY(!dialog.cmdWiederherstellen->isEnabled());
    }
    // The older one is written first, so the order expected below cannot come from the order of
    // writing.
    QCOMPARE(s.generation(monday).result, generations::Result::Done);
    QCOMPARE(s.generation(monday.addDays(1)).result, generations::Result::Done);
    zezezu::frmGenerationen dialog(messages, s.app(), s.stick());
    QCOMPARE(dialog.folder(), s.stick());
    QCOMPARE(dialog.lstSicherungen->topLevelItemCount(), 2);
    // Newest first, and chosen.
    QCOMPARE(dialog.lstSicherungen->topLevelItem(0)->text(0), QStringLiteral("05.01.2027, 20:00:00"));
    // The other tests rely on this choice: they click the restore button without selecting a row.
    QCOMPARE(dialog.lstSicherungen->currentItem(), dialog.lstSicherungen->topLevelItem(0));
    QCOMPARE(dialog.lstSicherungen->topLevelItem(0)->text(3), QStringLiteral("in Ordnung"));
}

void tst_frmgenerationen::restoresAndKeepsTheLedgerAsItWas()
{
    Setting s;
    QCOMPARE(s.generation(monday).result, generations::Result::Done);
    s.book(5); // eight bookings now; the generation holds three
    // Taken before the restore and compared at the end: replacing the ledger must not change who
    // may read or write it.
    const QFile::Permissions permissions = QFileInfo(s.ledger()).permissions();
    test::RecordingMessages messages;
    messages.script({Answer::Yes});
    zezezu::frmGenerationen dialog(messages, s.app(), s.stick());
    QTest::mouseClick(dialog.cmdWiederherstellen, Qt::LeftButton);
    // One scripted answer but two messages: the confirmation, then the report, which is the last
    // text.
    QCOMPARE(messages.shown.size(), 2);
    QVERIFY2(messages.lastText().startsWith(QStringLiteral("Die Sicherung vom 04.01.2027, 20:00:00 wurde wiederhergestellt.")),
             qPrintable(messages.lastText()));
    QCOMPARE(s.bookings(), 3);
    const QList<generations::Generation> kept = generations::inFolder(QDir(s.app()).filePath(QStringLiteral("Sicherungen")));
    QCOMPARE(kept.size(), 1);
    // 3 + 5 = 8 bookings: the copy kept in "Sicherungen" holds the state just before the restore,
    // while the ledger is back at 3.
    QCOMPARE(generations::checkCopy(kept.first().path, generations::Depth::Full).contents->bookings, 8);
    // Nothing else stands in the application directory, and the ledger may be used as before.
    QCOMPARE(zelvin::test::filesIn(s.app()), QStringList{QStringLiteral("zelvin.mdb")});
    QCOMPARE(QFileInfo(s.ledger()).permissions(), permissions);
}

void tst_frmgenerationen::refusedWhileTheLedgerIsOpen()
{
    Setting s;
    QCOMPARE(s.generation(monday).result, generations::Result::Done);
    // Read before the ledger is opened, and compared only after the handle is released, so both
    // readings are of a closed file.
    const QByteArray before = contentOf(s.ledger());
    auto open = Database::open(s.ledger()); // the ledger runs
    test::RecordingMessages messages;
    messages.script({Answer::Yes});
    zezezu::frmGenerationen dialog(messages, s.app(), s.stick());
    QTest::mouseClick(dialog.cmdWiederherstellen, Qt::LeftButton);
    QVERIFY2(messages.lastText().contains(QStringLiteral("ist noch geöffnet")), qPrintable(messages.lastText()));
    QVERIFY(messages.lastText().endsWith(QStringLiteral("Operation war nicht erfolgreich!")));
    open.reset();
    QCOMPARE(contentOf(s.ledger()), before);
    QCOMPARE(zelvin::test::filesIn(s.app()), QStringList{QStringLiteral("zelvin.mdb")});
}

void tst_frmgenerationen::encryptedNeedsTheRightPassword()
{
    Setting s;
    const auto key = generations::newBackupKey(QStringLiteral("Sommerhaus 1997"));
    QCOMPARE(s.generation(monday, key).result, generations::Result::Done);
    // Makes the ledger differ from the generation, four bookings against three; otherwise a
    // restore and a refusal could not be told apart by the count.
    s.book(1);
    const QByteArray before = contentOf(s.ledger());
    test::RecordingMessages messages;
    zezezu::frmGenerationen dialog(messages, s.app(), s.stick());
    QCOMPARE(dialog.lstSicherungen->topLevelItem(0)->text(2), QStringLiteral("ja"));

    // Stands in for the password prompt, so the test runs without input.
    dialog.askPassword = [] { return std::optional<QString>(QStringLiteral("Winterhaus")); };
    messages.script({Answer::Yes});
    QTest::mouseClick(dialog.cmdWiederherstellen, Qt::LeftButton);
    QVERIFY2(messages.lastText().contains(QStringLiteral("Kennwort ist falsch")), qPrintable(messages.lastText()));
    QCOMPARE(contentOf(s.ledger()), before);
    QCOMPARE(zelvin::test::filesIn(s.app()), QStringList{QStringLiteral("zelvin.mdb")});

    // The same dialog is used again: a wrong password must not block a later attempt with the
    // right one. Each attempt needs its own scripted answer.
    dialog.askPassword = [] { return std::optional<QString>(QStringLiteral("Sommerhaus 1997")); };
    messages.script({Answer::Yes});
    QTest::mouseClick(dialog.cmdWiederherstellen, Qt::LeftButton);
    QVERIFY2(messages.lastText().contains(QStringLiteral("wurde wiederhergestellt")), qPrintable(messages.lastText()));
    QCOMPARE(s.bookings(), 3);
}

void tst_frmgenerationen::damagedGenerationIsShownAndRefused()
{
    Setting s;
    const generations::Written written = s.generation(monday);
    QFile cut(written.generation.path);
    // Cuts 512 bytes off the end. The file keeps its name, so it is still listed, and the cut
    // comes before the dialog is built because the state column is read right after construction.
    QVERIFY(cut.resize(cut.size() - 512));
    const QByteArray before = contentOf(s.ledger());
    test::RecordingMessages messages;
    // Only the last message is checked, so the test leaves open whether the confirmation comes
    // before the refusal.
    messages.script({Answer::Yes});
    zezezu::frmGenerationen dialog(messages, s.app(), s.stick());
    QCOMPARE(dialog.lstSicherungen->topLevelItem(0)->text(3), QStringLiteral("beschädigt"));
    QTest::mouseClick(dialog.cmdWiederherstellen, Qt::LeftButton);
    QVERIFY2(messages.lastText().endsWith(QStringLiteral("Operation war nicht erfolgreich!")), qPrintable(messages.lastText()));
    QCOMPARE(contentOf(s.ledger()), before);
    QCOMPARE(zelvin::test::filesIn(s.app()), QStringList{QStringLiteral("zelvin.mdb")});
}

ZELVIN_WIDGET_TEST_MAIN(tst_frmgenerationen)
#include "tst_frmgenerationen.moc"
