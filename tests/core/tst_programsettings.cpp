/*
 * Checks how ProgramSettings reads, keeps and writes zelvin.ini, each time in a temporary
 * directory of the test's own. A value goes in by setValue, reaches the disk by save, and is then
 * read by a newly made object, so that the file and not the memory is tested. Some tests name a
 * group in the constructor and use text keys; the others pass only the directory and use the typed
 * entries of the setting namespace. Failures show in the result of save and, for a file that
 * cannot be read, in the lines of problem().
 */
#include "core/programsettings.h"

#include "files.h"
#include "fulldisk.h"

#include <QByteArray>
#include <QFileInfo>
#include <QDir>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelvin;
using namespace zelvin::test;

// What one window keeps comes back at the next start, beside what other windows keep in the one
// file zelvin.ini of the program directory; a file that cannot be written is said.
class tst_programsettings : public QObject {
    Q_OBJECT
private slots:
    void valuesComeBackAtTheNextStart_data();
    void valuesComeBackAtTheNextStart();
    void windowsShareOneFileInTheirOwnGroups();
    void anExistingFileIsFoundInAnyLetterCase();
    void aFileThatCannotBeWrittenIsSaid();
    void whatIsNoPlainFileIsNeverWaitedFor_data();
    void whatIsNoPlainFileIsNeverWaitedFor();
    void eachSettingHasItsTypeAndFallback();
    void existingFilesKeepTheirKeys();
};

void tst_programsettings::valuesComeBackAtTheNextStart_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("folder with umlauts") << QVariant(QStringLiteral("/home/anna/Auszüge ß"));
    // The comma and the quotes inside an entry must not split the list, and the empty last entry
    // must not get lost.
    QTest::newRow("headings with comma and quotes")
        << QVariant(QStringList{QStringLiteral("Buchungstag"), QStringLiteral("Auftraggeber, \"Begünstigter\""), {}});
    QTest::newRow("number") << QVariant(-1);
    // The length is given because the data contains zero bytes, at which an array made from the
    // bare pointer would end. The line break, equals sign and brackets have a meaning in ini files
    // and must come back as data.
    QTest::newRow("geometry bytes") << QVariant(QByteArray("\x01\xd9\xd0\xcb\x00\x03\x00\x00\n=[x]", 14));
    QTest::newRow("size") << QVariant(QSize(1024, 640));
    QTest::newRow("rectangle") << QVariant(QRect(10, 20, 800, 600));
    QTest::newRow("yes") << QVariant(true);
}

void tst_programsettings::valuesComeBackAtTheNextStart()
{
    QFETCH(QVariant, value);
    QTemporaryDir programDir;
    {
        ProgramSettings settings(programDir.path(), QStringLiteral("Verlauf"));
        // A key that was never set gives an invalid QVariant, or the default if the caller passes
        // one.
        QVERIFY(!settings.value(QStringLiteral("Fenster")).isValid());
        QCOMPARE(settings.value(QStringLiteral("Fenster"), 7), QVariant(7));
        settings.setValue(QStringLiteral("Fenster"), value);
        QVERIFY(settings.save());
    }
    // Saving may leave no temporary or lock file beside the ini file.
    QCOMPARE(filesIn(programDir.path()), QStringList{QStringLiteral("zelvin.ini")});
    // A second object, made after the first is gone, knows only what is on the disk.
    const ProgramSettings again(programDir.path(), QStringLiteral("Verlauf"));
    QVariant read = again.value(QStringLiteral("Fenster"));
    // An ini file keeps no type for plain texts: a number or a yes comes back as its text.
    if (read.metaType() != value.metaType())
        QVERIFY(read.convert(value.metaType()));
    QCOMPARE(read, value);
}

void tst_programsettings::windowsShareOneFileInTheirOwnGroups()
{
    QTemporaryDir programDir;
    ProgramSettings statement(programDir.path(), QStringLiteral("Kontoauszug"));
    // Both objects are made before either saves. The later save of this one must therefore keep
    // the group that the other has written meanwhile, instead of replacing the file with what it
    // saw at the start.
    ProgramSettings chart(programDir.path(), QStringLiteral("Verlauf"));
    statement.setValue(QStringLiteral("Ordner"), QStringLiteral("/home/anna"));
    // The slash makes a group within the group, here one for Konto-3.
    statement.setValue(QStringLiteral("Konto-3/Datum"), 0);
    QVERIFY(statement.save());
    chart.setValue(QStringLiteral("Ordner"), QStringLiteral("/tmp"));
    QVERIFY(chart.save());

    QCOMPARE(filesIn(programDir.path()), QStringList{QStringLiteral("zelvin.ini")});
    const QByteArray text = contentOf(QDir(programDir.path()).filePath(QStringLiteral("zelvin.ini")));
    QVERIFY2(text.contains("[Kontoauszug]") && text.contains("[Verlauf]"), text.constData());
    QCOMPARE(ProgramSettings(programDir.path(), QStringLiteral("Kontoauszug")).value(QStringLiteral("Ordner")),
             QVariant(QStringLiteral("/home/anna")));
    QCOMPARE(ProgramSettings(programDir.path(), QStringLiteral("Kontoauszug")).value(QStringLiteral("Konto-3/Datum")).toInt(), 0);
    QCOMPARE(ProgramSettings(programDir.path(), QStringLiteral("Verlauf")).value(QStringLiteral("Ordner")),
             QVariant(QStringLiteral("/tmp")));
    // A key of one group must not show up in another.
    QVERIFY(!ProgramSettings(programDir.path(), QStringLiteral("Verlauf")).value(QStringLiteral("Konto-3/Datum")).isValid());
}

void tst_programsettings::anExistingFileIsFoundInAnyLetterCase()
{
    QTemporaryDir programDir;
    writeFile(QDir(programDir.path()).filePath(QStringLiteral("ZELVIN.INI")), "[Verlauf]\nBreite=900\n");
    // The path carries the name as it is spelled on the disk, not the usual lower-case one.
    QCOMPARE(ProgramSettings::pathIn(programDir.path()), QDir(programDir.path()).filePath(QStringLiteral("ZELVIN.INI")));
    ProgramSettings settings(programDir.path(), QStringLiteral("Verlauf"));
    QCOMPARE(settings.value(QStringLiteral("Breite")).toInt(), 900);
    settings.setValue(QStringLiteral("Breite"), 1000);
    QVERIFY(settings.save());
    // Saving goes back into the file that was found. Where letter case counts in file names, a
    // second zelvin.ini could otherwise appear beside it.
    QCOMPARE(filesIn(programDir.path()), QStringList{QStringLiteral("ZELVIN.INI")});
}

void tst_programsettings::aFileThatCannotBeWrittenIsSaid()
{
    QTemporaryDir programDir;
    // A program directory below a plain file cannot be made (the tests may run as root, whom no
    // permission stops).
    const QString blocked = QDir(programDir.path()).filePath(QStringLiteral("datei"));
    writeFile(blocked, "x");
    // The parent of this directory is the plain file just written, so no directory can be made
    // there and save has to report it.
    ProgramSettings below(blocked + QStringLiteral("/Zelvin"), QStringLiteral("Verlauf"));
    below.setValue(QStringLiteral("Breite"), 900);
    QVERIFY(!below.save());

    // A full disk leaves the file that was there as it was.
    ProgramSettings settings(programDir.path(), QStringLiteral("Verlauf"));
    settings.setValue(QStringLiteral("Breite"), 900);
    QVERIFY(settings.save());
    const QString path = QDir(programDir.path()).filePath(QStringLiteral("zelvin.ini"));
    const QByteArray before = contentOf(path);
    {
        // The limit is ten bytes above the old content, while the new title alone takes 4000
        // characters, so the save cannot succeed. The limit is confined to this block, and the
        // file is compared after it.
        FullDisk full(before.size() + 10);
        settings.setValue(QStringLiteral("Titel"), QString(4000, QLatin1Char('x')));
        QVERIFY(!settings.save());
    }
    // Still the old content byte for byte: a failed save must not leave a shortened or
    // half-written file.
    QCOMPARE(contentOf(path), before);
}

// What stands in the place of zelvin.ini in whatIsNoPlainFileIsNeverWaitedFor.
enum class Unusable { Pipe, Folder, Huge };
Q_DECLARE_METATYPE(Unusable)

void tst_programsettings::whatIsNoPlainFileIsNeverWaitedFor_data()
{
    QTest::addColumn<Unusable>("there");
    QTest::addColumn<QString>("why");
    QTest::newRow("a pipe") << Unusable::Pipe << QStringLiteral("Das ist keine gewöhnliche Datei.");
    QTest::newRow("a folder") << Unusable::Folder << QStringLiteral("Das ist keine gewöhnliche Datei.");
    QTest::newRow("a file of megabytes") << Unusable::Huge << QStringLiteral("Die Datei ist mit 3 MB viel zu groß.");
}

void tst_programsettings::whatIsNoPlainFileIsNeverWaitedFor()
{
    QFETCH(Unusable, there);
    QFETCH(QString, why);
    QTemporaryDir programDir;
    const QString path = QDir(programDir.path()).filePath(QStringLiteral("zelvin.ini"));
    // Begins with a valid window size on purpose. If the test still gets an empty size, the file
    // was refused as a whole and not read up to some limit.
    const QByteArray huge = "[Verlauf]\nGroesse=@Size(700 520)\n" + QByteArray(3 * 1024 * 1024, '#');
    switch (there) {
    case Unusable::Pipe:
        // Opening a pipe for reading normally blocks until someone opens it for writing, and here
        // nobody does.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Unusable::Folder:
        QVERIFY(QDir().mkpath(path));
        break;
    case Unusable::Huge:
        writeFile(path, huge);
        break;
    }
    // Read and written (or not) within a second: a pipe nobody writes into is never opened.
    struct Outcome {
        QSize size;
        bool saved = true;
        // The problem is noted before and after saving, because the refused save must neither
        // clear it nor add to it.
        QStringList problem, afterSave;
    };
    // Runs in a thread of its own, since a blocked open cannot be given up from within. The lambda
    // refers to local variables of the test, so the thread has to end before the test does.
    auto done = std::async(std::launch::async, [&] {
        Outcome outcome;
        ProgramSettings settings(programDir.path());
        outcome.size = settings.value(setting::historyWindowSize);
        outcome.problem = settings.problem();
        settings.setValue(setting::historyWindowSize, QSize(800, 600));
        outcome.saved = settings.save();
        outcome.afterSave = settings.problem();
        return outcome;
    });
    // Waiting gives up after a second, but the thread goes on; a pipe then has to be released
    // before get().
    const bool inTime = done.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    if (!inTime && there == Unusable::Pipe) {
        // What waits for the pipe gets its end, so that the test can say so and go on.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY);
        ::close(writer);
    }
    // Waits without a limit, so it comes after the release of the pipe. It also comes before the
    // first check, so that the thread is finished even if that check fails.
    const Outcome outcome = done.get();
    QVERIFY2(inTime, "the settings file was waited for");
    // Taken for an empty file, left as it is, and said.
    QCOMPARE(outcome.size, QSize());
    // A file that could not be read must not be overwritten either, or its content would be lost.
    QVERIFY(!outcome.saved);
    QCOMPARE(outcome.problem,
             (QStringList{QStringLiteral("Die Einstellungen in „%1“ können nicht gelesen werden: %2").arg(path, why),
                          QStringLiteral("Das Programm nimmt die üblichen Werte und merkt sich in diesem Lauf nichts.")}));
    QCOMPARE(outcome.afterSave, outcome.problem);
    const QFileInfo info(path);
    // Only the large file is compared by content. Reading the pipe here would wait again, so for
    // pipe and folder it is enough that they still exist and have not been replaced by a plain
    // file.
    if (there == Unusable::Huge)
        QCOMPARE(contentOf(path), huge);
    else
        QVERIFY(!info.isFile() && info.exists());
}

void tst_programsettings::eachSettingHasItsTypeAndFallback()
{
    QTemporaryDir programDir;
    // Two values do not fit their types: "breit" is no size and "zwei" is no number. "4" is a
    // valid number beside them.
    writeFile(QDir(programDir.path()).filePath(QStringLiteral("zelvin.ini")),
              "[Verlauf]\nGroesse=breit\n[Kontoauszug]\nKonto-3/Datum=zwei\nKonto-3/Betrag=4\n");
    // No group is named here, because the typed settings bring their own.
    ProgramSettings settings(programDir.path());
    // What the file lacks, or holds as no value of the type, is the setting's fallback.
    QCOMPARE(settings.value(setting::historyWindowSize), QSize());
    // The argument 3 selects the keys below Konto-3. "zwei" is not turned into 0, which would be a
    // valid column number, but gives the fallback -1.
    QCOMPARE(settings.value(setting::csvDate, 3), -1);
    QCOMPARE(settings.value(setting::csvAmount, 3), 4);
    // There is no Konto-5 in the file, so the value 4 of Konto-3 must not be used for it.
    QCOMPARE(settings.value(setting::csvAmount, 5), -1);
    QCOMPARE(settings.value(setting::exportFolder), QString());
    // When setting, the value comes first and the number that completes the key after it.
    settings.setValue(setting::csvHeadings, QStringList{QStringLiteral("Buchungstag")}, 5);
    settings.setValue(setting::exportFolder, QStringLiteral("/home/anna/Ablage"));
    QVERIFY(settings.save());
    const ProgramSettings again(programDir.path());
    QCOMPARE(again.value(setting::csvHeadings, 5), QStringList{QStringLiteral("Buchungstag")});
    QCOMPARE(again.value(setting::exportFolder), QStringLiteral("/home/anna/Ablage"));
    // Values of the wrong type lead to fallbacks but do not count as a problem with the file.
    QVERIFY(again.problem().isEmpty());
}

void tst_programsettings::existingFilesKeepTheirKeys()
{
    // A zelvin.ini as earlier versions wrote it reads as it did.
    QTemporaryDir programDir;
    // In the ini format of QSettings a slash within a key is written as a backslash, doubled here
    // for C++. The two escaped bytes in the folder name are an "ü" in UTF-8, which must be read as
    // one letter.
    writeFile(QDir(programDir.path()).filePath(QStringLiteral("zelvin.ini")),
              "[Kontoauszug]\nOrdner=/home/anna/Ausz\xc3\xbcge\nKonto-3\\Spalten=Buchungstag, Text, Betrag\n"
              "Konto-3\\Datum=0\nKonto-3\\Betrag=2\nKonto-3\\Soll=-1\nKonto-3\\Haben=-1\nKonto-3\\Text=1\n"
              "Konto-3\\Name=-1\n\n[Verlauf]\nGroesse=@Size(700 520)\n"
              "[Hauptfenster]\nFenster=@Rect(10 20 800 600)\nMaximiert=true\nSpalten\\DBGrid1=80, 0, 120\n");
    const ProgramSettings settings(programDir.path());
    QCOMPARE(settings.value(setting::statementFolder), QStringLiteral("/home/anna/Auszüge"));
    QCOMPARE(settings.value(setting::historyWindowSize), QSize(700, 520));
    // The entries are unquoted in the file; commas separate them, and the blanks after the commas
    // do not belong to the headings.
    QCOMPARE(settings.value(setting::csvHeadings, 3),
             (QStringList{QStringLiteral("Buchungstag"), QStringLiteral("Text"), QStringLiteral("Betrag")}));
    // 0 is a real value here and must stay distinct from -1, which is also what a missing key
    // gives.
    QCOMPARE(settings.value(setting::csvDate, 3), 0);
    QCOMPARE(settings.value(setting::csvAmount, 3), 2);
    QCOMPARE(settings.value(setting::csvDebit, 3), -1);
    QCOMPARE(settings.value(setting::csvCredit, 3), -1);
    QCOMPARE(settings.value(setting::csvText, 3), 1);
    QCOMPARE(settings.value(setting::csvCounterparty, 3), -1);
    const QString main = QStringLiteral("Hauptfenster");
    // The window's name is passed in and selects the group, so one setting serves several windows.
    QCOMPARE(settings.value(setting::windowFrame, main), QRect(10, 20, 800, 600));
    QCOMPARE(settings.value(setting::windowMaximised, main), true);
    // Two names complete this key: the window gives the group, the grid the last part after
    // Spalten. The widths stay texts, as the entries of a list are kept.
    QCOMPARE(settings.value(setting::gridColumnWidths, main, QStringLiteral("DBGrid1")),
             (QStringList{QStringLiteral("80"), QStringLiteral("0"), QStringLiteral("120")}));
    // The file has no group of this name, so the fallback applies and not the true of the main
    // window.
    QCOMPARE(settings.value(setting::windowMaximised, QStringLiteral("Suchergebnis")), false);
}

QTEST_GUILESS_MAIN(tst_programsettings)
#include "tst_programsettings.moc"
