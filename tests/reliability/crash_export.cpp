// "Anzeige exportieren ..." in the crash harness: the overview of a year written into a CSV file
// beside the ledger, over and over, five thousand bookings added or taken away between two exports. After a kill at any moment the file is either not there yet or one whole export: the byte
// order mark and the headings, then every row of one moment, each ended by CR LF; never a half file,
// and never anything but the export in its place (the ledger beside it untouched by the writing).

#include "crashharness.h"

#include "core/database.h"
#include "core/userfile.h"
#include "export/csvexport.h"
#include "mainwindow/overview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zelvin::test::crash {

namespace {

constexpr int bookings = 20000;
constexpr int addedAtOnce = 5000;
const QDate from(1997, 1, 1), to(1997, 12, 31);

QString exportFile(const Database& db)
{
    return QDir(QFileInfo(db.path()).absolutePath()).filePath(QStringLiteral("ablage/Anzeige.csv"));
}

ShownList overview()
{
    return {QStringLiteral("Anzeige"), overviewSource(from, to, OverviewMode::AllBookings, {}, OverviewOrder::ByDate),
            overviewColumns(), {}};
}

void prepare(Database& db)
{
    db.run(QStringLiteral("INSERT INTO Konto (ID, Bezeichnung, Bemerkung, von, bis) VALUES (1, 'Girokonto', '-', '1997-01-01', '3999-12-31')"));
    db.run(QStringLiteral("INSERT INTO Rubrik (ID, Bezeichnung, Bemerkung, von, bis) VALUES (1, 'Einkauf', '-', '1997-01-01', '3999-12-31')"));
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                          "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID) "
                          "SELECT 1, 1, -(100 + i % 900), date('1997-01-01', '+' || (i % 365) || ' days'), 'Einkauf ' || i, 0, 0 FROM n"),
           {bookings});
    QDir().mkpath(QFileInfo(exportFile(db)).absolutePath());
}

void run(Database& db, QRandomGenerator& random)
{
    // Five thousand bookings more or fewer, in one statement, so that two exports differ (and a kill
    // may fall inside a write of the ledger too).
    const int added = db.value(QStringLiteral("SELECT count(*) FROM Buchung WHERE Bemerkung = 'dazu'")).toInt();
    if (added >= 3 * addedAtOnce || (added > 0 && random.bounded(2) == 0)) {
        db.run(QStringLiteral("DELETE FROM Buchung WHERE Bemerkung = 'dazu'"));
    } else {
        db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                              "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID) "
                              "SELECT 1, 1, -1, '1997-06-01', 'dazu', 0, 0 FROM n"),
               {addedAtOnce});
    }
    const QFileInfo ledger(db.path());
    exportCsv(db, overview(), exportFile(db), KeptFiles{ledger.absolutePath(), ledger.absoluteFilePath()});
}

QStringList check(Database& db)
{
    const QString path = exportFile(db);
    QFile file(path);
    if (!file.exists())
        return {}; // the first export was killed before its end
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("the export cannot be read: ") + file.errorString()};
    const QByteArray bytes = file.readAll();
    QStringList broken;
    if (!bytes.startsWith("\xEF\xBB\xBF" "Buchungsdatum;Konto;Rubrik;gebuchter Betrag;Bemerkung;ID\r\n"))
        broken << QStringLiteral("the export does not begin with its headings");
    if (!bytes.endsWith("\r\n"))
        broken << QStringLiteral("the export ends inside a row");
    // Every row of one moment: the prepared bookings and those added at once, nothing cut.
    const qsizetype rows = bytes.count("\r\n") - 1;
    const qsizetype added = bytes.count(";dazu;");
    if (rows != bookings + added || added % addedAtOnce != 0)
        broken << QStringLiteral("the export holds %1 rows, %2 of them added").arg(rows).arg(added);
    return broken;
}

const Registration exportRegistration({QStringLiteral("export"), prepare, run, check, 30, std::chrono::milliseconds(150)});

} // namespace

} // namespace zelvin::test::crash
