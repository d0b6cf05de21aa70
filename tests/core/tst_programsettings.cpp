#include "core/programsettings.h"

#include "files.h"
#include "fulldisk.h"

#include <QByteArray>
#include <QDir>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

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
};

void tst_programsettings::valuesComeBackAtTheNextStart_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("folder with umlauts") << QVariant(QStringLiteral("/home/anna/Auszüge ß"));
    QTest::newRow("headings with comma and quotes")
        << QVariant(QStringList{QStringLiteral("Buchungstag"), QStringLiteral("Auftraggeber, \"Begünstigter\""), {}});
    QTest::newRow("number") << QVariant(-1);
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
        QVERIFY(!settings.value(QStringLiteral("Fenster")).isValid());
        QCOMPARE(settings.value(QStringLiteral("Fenster"), 7), QVariant(7));
        settings.setValue(QStringLiteral("Fenster"), value);
        QVERIFY(settings.save());
    }
    QCOMPARE(filesIn(programDir.path()), QStringList{QStringLiteral("zelvin.ini")});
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
    ProgramSettings chart(programDir.path(), QStringLiteral("Verlauf"));
    statement.setValue(QStringLiteral("Ordner"), QStringLiteral("/home/anna"));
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
    QVERIFY(!ProgramSettings(programDir.path(), QStringLiteral("Verlauf")).value(QStringLiteral("Konto-3/Datum")).isValid());
}

void tst_programsettings::anExistingFileIsFoundInAnyLetterCase()
{
    QTemporaryDir programDir;
    writeFile(QDir(programDir.path()).filePath(QStringLiteral("ZELVIN.INI")), "[Verlauf]\nBreite=900\n");
    QCOMPARE(ProgramSettings::pathIn(programDir.path()), QDir(programDir.path()).filePath(QStringLiteral("ZELVIN.INI")));
    ProgramSettings settings(programDir.path(), QStringLiteral("Verlauf"));
    QCOMPARE(settings.value(QStringLiteral("Breite")).toInt(), 900);
    settings.setValue(QStringLiteral("Breite"), 1000);
    QVERIFY(settings.save());
    QCOMPARE(filesIn(programDir.path()), QStringList{QStringLiteral("ZELVIN.INI")});
}

void tst_programsettings::aFileThatCannotBeWrittenIsSaid()
{
    QTemporaryDir programDir;
    // A program directory below a plain file cannot be made (the tests may run as root, whom no
    // permission stops).
    const QString blocked = QDir(programDir.path()).filePath(QStringLiteral("datei"));
    writeFile(blocked, "x");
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
        FullDisk full(before.size() + 10);
        settings.setValue(QStringLiteral("Titel"), QString(4000, QLatin1Char('x')));
        QVERIFY(!settings.save());
    }
    QCOMPARE(contentOf(path), before);
}

QTEST_GUILESS_MAIN(tst_programsettings)
#include "tst_programsettings.moc"
