// Backup generations under the kills: the ledger writes generation after generation (plain and
// encrypted by turns) and is killed at any moment. After every kill each named generation is whole
// (a plain one passes the full check, an encrypted one decrypts to a ledger that does), the ledger is
// untouched, and what a killed copy left behind is only its hidden temporary file, which the next
// generation removes.

#include "crashharness.h"

#include "common/generationcopy.h"
#include "core/database.h"
#include "testledger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace crash = zelvin::test::crash;
namespace generations = zelvin::generations;

namespace {

const QString password = QStringLiteral("Sommerhaus 1997");

QString ledgerIn(const QString& dir)
{
    return QDir(dir).filePath(QStringLiteral("zelvin.mdb"));
}
QString folderIn(const QString& dir)
{
    return QDir(dir).filePath(QStringLiteral("Sicherungen"));
}
QString keyFile(const QString& dir)
{
    return QDir(dir).filePath(QStringLiteral("schluessel.txt"));
}

// A ledger of a few megabytes, so that a generation takes long enough to be hit in the middle.
void prepare(const QString& dir)
{
    zelvin::Database::create(ledgerIn(dir), zelvin::test::TestLedger::schemaScript());
    auto db = zelvin::Database::open(ledgerIn(dir));
    zelvin::Transaction transaction(*db);
    for (int i = 0; i < 20000; ++i) {
        db->run(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID) "
                               "VALUES (1, 19, ?, '2026-12-01', ?, 0, 0)"),
                {-100 - i, QStringLiteral("Miete %1 mit einer längeren Bemerkung, damit die Datei wächst").arg(i)});
    }
    transaction.commit();
    QFile key(keyFile(dir));
    if (!key.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the key");
    key.write(generations::newBackupKey(password)->toText().toUtf8());
}

const crash::RoutineRegistration writes({QStringLiteral("generation-writes"), [](const QStringList& arguments) {
                                            const QString dir = arguments.value(0);
                                            QFile keyText(keyFile(dir));
                                            keyText.open(QIODevice::ReadOnly);
                                            const generations::BackupKey key = generations::BackupKey::fromText(QString::fromUtf8(keyText.readAll()));
                                            QDateTime when(QDate(2027, 1, 5), QTime(20, 0));
                                            crash::signalRunning();
                                            for (int turn = 0;; ++turn) {
                                                when = when.addSecs(3600);
                                                const generations::Written written = generations::writeGeneration(
                                                    ledgerIn(dir), folderIn(dir), when,
                                                    turn % 2 ? std::optional<generations::BackupKey>(key) : std::nullopt, dir);
                                                if (written.result != generations::Result::Done)
                                                    throw std::runtime_error(written.message.toStdString());
                                            }
                                        }});

// Every named generation whole; the ledger as prepared.
class Check {
public:
    explicit Check(QString dir) : m_dir(std::move(dir)) {}
    int generationsChecked = 0;

    QStringList operator()()
    {
        QStringList broken;
        const generations::Checked ledger = generations::checkCopy(ledgerIn(m_dir), generations::Depth::Quick);
        if (!ledger.contents || ledger.contents->bookings != 20000)
            broken << QStringLiteral("the ledger changed: %1").arg(ledger.problem);
        const QList<generations::Generation> all = generations::inFolder(folderIn(m_dir));
        // The newest one, and now and then an older one: every one is checked often over the kills.
        for (const generations::Generation& generation : all.mid(0, 2)) {
            if (m_seen.contains(generation.path))
                continue;
            m_seen.insert(generation.path);
            ++generationsChecked;
            QTemporaryDir unpackTo;
            const generations::Unpacked unpacked = generations::unpackGeneration(generation, password, unpackTo.path());
            if (unpacked.result != generations::Result::Done || unpacked.contents.bookings != 20000)
                broken << QStringLiteral("%1: %2").arg(generation.path, unpacked.message);
        }
        for (const QString& name : QDir(folderIn(m_dir)).entryList(QDir::Files | QDir::Hidden)) {
            if (!generations::writtenAt(name) && !name.startsWith(QLatin1String(generations::temporaryPrefix)))
                broken << QStringLiteral("a stray file: %1").arg(name);
        }
        return broken;
    }

private:
    QString m_dir;
    QSet<QString> m_seen;
};

} // namespace

class tst_crash_generations : public QObject {
    Q_OBJECT

private slots:
    void generationsSurviveKills();
};

void tst_crash_generations::generationsSurviveKills()
{
    QTemporaryDir dir;
    prepare(dir.path());
    Check check(dir.path());
    const int kills = crash::scaledKills(30);
    const crash::KillReport report = crash::killRepeatedly(crash::routineArguments(QStringLiteral("generation-writes"), {dir.path()}),
                                                           kills, std::ref(check), std::chrono::milliseconds(400));
    qInfo("generations: %d kills, %d generations checked, %d failures", report.kills, check.generationsChecked,
          int(report.failures.size()));
    for (const QString& failure : report.failures)
        qWarning("%s", qPrintable(failure));
    QVERIFY(report.failures.isEmpty());
    QCOMPARE(report.kills, kills);
    QVERIFY2(check.generationsChecked > 0, "no generation was ever finished");
    // The temporary files of the killed copies go with the next generation.
    const auto before = QDir(folderIn(dir.path())).entryList(QDir::Files | QDir::Hidden).size();
    auto db = zelvin::Database::open(ledgerIn(dir.path()));
    QCOMPARE(generations::writeGeneration(db->handle(), folderIn(dir.path()), QDateTime(QDate(2030, 1, 1), QTime(0, 0)), std::nullopt, {})
                 .result,
             generations::Result::Done);
    for (const QString& name : QDir(folderIn(dir.path())).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(!name.startsWith(QLatin1String(generations::temporaryPrefix)), qPrintable(name));
    QVERIFY(before > 0);
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (const auto status = crash::runChildIfAsked(app.arguments()))
        return *status;
    tst_crash_generations test;
    return QTest::qExec(&test, argc, argv);
}

#include "crash_generations.moc"
