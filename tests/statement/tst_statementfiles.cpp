// Reading the bank's statement files: the three formats as German banks write them, told apart by
// their content; the files that cannot be read are refused with the file and the place named.

#include "core/dates.h"
#include "core/programsettings.h"
#include "statement/csvcolumnstore.h"
#include "statement/csvtable.h"
#include "statement/statementerror.h"
#include "statement/statementfile.h"
#include "statement/statementparts.h"
#include "statement/textdecoding.h"

#include "files.h"
#include "statementtexts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringEncoder>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvin;
using zelvin::test::filesIn;

namespace {

constexpr auto fixture = &zelvin::test::statementFixture;
constexpr auto fixtureBytes = &zelvin::test::statementFixtureBytes;
constexpr auto shown = &zelvin::test::shownLines;
constexpr auto balance = &zelvin::test::shownBalance;

// The statement of a file, CSV files with the columns the guess gives.
Statement read(const QString& path)
{
    const StatementFile file = openStatementFile(path);
    return readStatement(file, guessCsvColumns(file.csv));
}

const QStringList mayLines{
    QStringLiteral("02.05.1997 -680,00 | Hausverwaltung Müller | Miete Mai"),
    QStringLiteral("05.05.1997 -100,00 | Anna Beispiel | Übertrag auf das Sparbuch"),
    QStringLiteral("10.05.1997 -25,00 | Bäckerei Kraus | Brötchen Mai"),
    QStringLiteral("10.05.1997 -25,00 | Zeitungsverlag | Zeitung Abo Mai 1997"),
    QStringLiteral("20.05.1997 2.500,00 | Arbeitgeber AG | Gehalt Mai"),
    QStringLiteral("28.05.1997 -45,90 | Stadtwerke Musterstadt | Abschlag Strom 05/97"),
};

QStringList reversed(QStringList lines)
{
    std::reverse(lines.begin(), lines.end());
    return lines;
}

// The lines without their counterparties, as a file without such a column gives them.
QStringList withoutCounterparties(QStringList lines)
{
    for (QString& line : lines) {
        const qsizetype from = line.indexOf(QStringLiteral(" | ")) + 3;
        line.remove(from, line.indexOf(QStringLiteral(" | "), from) - from);
    }
    return lines;
}

QByteArray utf16WithMark(const QByteArray& utf8WithMark)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE") + encoder.encode(QString::fromUtf8(utf8WithMark.sliced(3)));
}

QStringList withTexts(QStringList lines, int row, const QString& text)
{
    QString& line = lines[row];
    line = line.left(line.lastIndexOf(QStringLiteral(" | ")) + 3) + text;
    return lines;
}

} // namespace

class tst_statementfiles : public QObject {
    Q_OBJECT
private slots:
    void readsEachFormat_data();
    void readsEachFormat();
    void formatIsToldByContentNotName_data();
    void formatIsToldByContentNotName();
    void refusesWhatCannotBeRead_data();
    void refusesWhatCannotBeRead();
    void mt940DetailsGiveTextAndCounterparty_data();
    void mt940DetailsGiveTextAndCounterparty();
    void mt940OfSeveralStatementsIsOneStatement();
    void mt940CutAnywhereIsRefused();
    void refusesAGigabyteBeforeReadingIt_data();
    void refusesAGigabyteBeforeReadingIt();
    void decodesTheBanksEncodings_data();
    void decodesTheBanksEncodings();
    void readsCsvAmounts_data();
    void readsCsvAmounts();
    void guessesCsvColumnsFromHeadings_data();
    void guessesCsvColumnsFromHeadings();
    void csvWithoutHeadingNamesItsColumns();
    void keepsTheColumnsPerAccount();
    void readsTheBanksCsvFiles_data();
    void readsTheBanksCsvFiles();
    void guessesOnlyWhatAHeadingPlainlyNames_data();
    void guessesOnlyWhatAHeadingPlainlyNames();
    void refusesCsvFilesThatWouldReadWrong_data();
    void refusesCsvFilesThatWouldReadWrong();
    void csvCutInItsLastRowIsRefused_data();
    void csvCutInItsLastRowIsRefused();
    void hugeFieldIsRefusedAtOnce();
    void tellsTheNumberFormFromTheColumn_data();
    void tellsTheNumberFormFromTheColumn();
    void csvWithBothBalancesChecksItsOwnFigures();
    void refusesTextOfNoOneEncoding_data();
    void refusesTextOfNoOneEncoding();

private:
    QTemporaryDir m_dir;
    QString write(const QString& name, const QByteArray& bytes);
};

QString tst_statementfiles::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_statementfiles::readsEachFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QStringList>("lines");

    // The pending entry of 30.05. is left out, and so are the available balance (CLAV) and its 9.999,99.
    QTest::newRow("camt.053.001.02") << "girokonto-mai.camt053.xml" << int(StatementFormat::Camt053) << "DEM"
                                     << "01.05.1997 31.05.1997" << "30.04.1997 955,00" << "31.05.1997 2.579,10" << mayLines;
    // No FrToDt: the period runs from the day of the opening balance (OPBD) to that of the closing one.
    QTest::newRow("camt.053.001.08 in ISO-8859-1")
        << "girokonto-juni.camt053v08.xml" << int(StatementFormat::Camt053) << "DEM" << "01.06.1997 30.06.1997"
        << "01.06.1997 2.579,10" << "30.06.1997 1.849,10"
        << QStringList{QStringLiteral("02.06.1997 -680,00 | Hausverwaltung Müller | RF18 MIETE 0697"),
                       QStringLiteral("15.06.1997 -50,00 |  | Bargeldauszahlung Geldautomat")};
    // Windows-1252; the remittance pieces ?20 and ?21 joined; the period from the day after :60F: to :62F:.
    QTest::newRow("mt940") << "sparbuch-mai.mt940.sta" << int(StatementFormat::Mt940) << "DEM" << "26.04.1997 31.05.1997"
                           << "25.04.1997 1.000,00" << "31.05.1997 1.104,50"
                           << QStringList{QStringLiteral("29.04.1997 5,00 |  | Zinsgutschrift April"),
                                          QStringLiteral("30.04.1997 2,50 |  | Prämie Sparvertrag"),
                                          QStringLiteral("05.05.1997 100,00 | Anna Beispiel | Übertrag vom Girokonto auf das Sparbuch"),
                                          QStringLiteral("20.05.1997 -3,00 | Sparkasse Musterstadt | Kontoführung Mai")};
    // Windows-1252, ";", particulars above the table, dd.mm.yy, debit and credit, a ";" and quotes in a text;
    // the period the particulars state, the closing balance below the table ("Endsaldo") on its last day.
    QTest::newRow("csv volksbank") << "girokonto-mai.volksbank.csv" << int(StatementFormat::Csv) << "" << "01.05.1997 31.05.1997"
                                   << "keiner" << "31.05.1997 2.579,10"
                                   << withTexts(withTexts(mayLines, 1, QStringLiteral("Übertrag; auf das Sparbuch")), 3,
                                                QStringLiteral("Zeitung Abo \"Mai 1997\""));
    // UTF-8 with its byte order mark, ",", signed amounts in quotes, a line break inside a text; the
    // closing balance above the table ("Kontostand vom 31.05.1997:") ends the period.
    QTest::newRow("csv dkb") << "girokonto-mai.dkb.csv" << int(StatementFormat::Csv) << "" << "02.05.1997 31.05.1997"
                             << "keiner" << "31.05.1997 2.579,10"
                             << withTexts(withTexts(mayLines, 1, QStringLiteral("Übertrag, auf das Sparbuch")), 3,
                                          QStringLiteral("Zeitung Abo, Mai 1997"));
}

void tst_statementfiles::readsEachFormat()
{
    QFETCH(QString, file);
    QFETCH(int, format);
    QFETCH(QString, currency);
    QFETCH(QString, period);
    QFETCH(QString, opening);
    QFETCH(QString, closing);
    QFETCH(QStringList, lines);
    const Statement statement = read(fixture(file));
    QCOMPARE(int(statement.format), format);
    QCOMPARE(statement.currency, currency);
    QCOMPARE(formatDate(statement.from) + u' ' + formatDate(statement.to), period);
    QCOMPARE(balance(statement.opening), opening);
    QCOMPARE(balance(statement.closing), closing);
    QCOMPARE(shown(statement), lines);
}

void tst_statementfiles::formatIsToldByContentNotName_data()
{
    QTest::addColumn<QString>("fixtureName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("camt named .csv") << "girokonto-mai.camt053.xml" << "auszug.csv" << int(StatementFormat::Camt053);
    QTest::newRow("mt940 named .xml") << "sparbuch-mai.mt940.sta" << "auszug.xml" << int(StatementFormat::Mt940);
    QTest::newRow("csv named .sta") << "girokonto-mai.volksbank.csv" << "auszug.sta" << int(StatementFormat::Csv);
}

void tst_statementfiles::formatIsToldByContentNotName()
{
    QFETCH(QString, fixtureName);
    QFETCH(QString, name);
    QFETCH(int, format);
    const QString path = write(name, fixtureBytes(fixtureName));
    const Statement statement = read(path);
    QCOMPARE(int(statement.format), format);
    QVERIFY(statement.lines.size() >= 4);
}

void tst_statementfiles::refusesWhatCannotBeRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    const QByteArray camt = fixtureBytes(QStringLiteral("girokonto-mai.camt053.xml"));
    const QByteArray mt940 = fixtureBytes(QStringLiteral("sparbuch-mai.mt940.sta"));
    const QByteArray csv = fixtureBytes(QStringLiteral("girokonto-mai.volksbank.csv"));
    const auto replaced = [](QByteArray bytes, const char* from, const char* to) { return bytes.replace(from, to); };

    QTest::newRow("no format") << QByteArray("Liebe Anna,\nanbei der Auszug.\nGruß\n")
                               << "Sie enthält weder CAMT.053 noch MT940 noch eine Tabelle mit Datum und Betrag (CSV).";
    QTest::newRow("pdf") << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n")
                         << "Sie enthält weder CAMT.053 noch MT940";
    // The end tag of the first amount misspelt in line 40.
    QTest::newRow("damaged xml") << replaced(camt, "680.00</Amt>", "680.00</Amount>") << "Das XML ist beschädigt (Zeile 40, Spalte";
    QTest::newRow("xml ends early") << camt.left(camt.indexOf("<Ntry>") + 40) << "Das XML endet unerwartet (Zeile";
    QTest::newRow("another camt message")
        << QByteArray("<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.02\">"
                      "<BkToCstmrAcctRpt/></Document>")
        << "Das XML ist kein Kontoauszug im Format CAMT.053 (Element <Document>, Namensraum "
           "„urn:iso:std:iso:20022:tech:xsd:camt.052.001.02“).";
    QTest::newRow("xml of another kind") << QByteArray("<html><body>Kontoauszug</body></html>")
                                         << "Das XML ist kein Kontoauszug im Format CAMT.053 (Element <html>).";
    QTest::newRow("camt amount with comma") << replaced(camt, ">680.00<", ">680,00<")
                                            << "Zeile 40: Im Element <Amt> steht kein Betrag („680,00“).";
    QTest::newRow("camt without credit or debit") << replaced(camt, "<CdtDbtInd>DBIT</CdtDbtInd>\n        <Sts>BOOK</Sts>\n        <BookgDt><Dt>1997-05-02",
                                                              "<CdtDbtInd>SOLL</CdtDbtInd>\n        <Sts>BOOK</Sts>\n        <BookgDt><Dt>1997-05-02")
                                                  << "Zeile 41: Im Element <CdtDbtInd> steht weder CRDT noch DBIT („SOLL“).";
    QTest::newRow("camt impossible date") << replaced(camt, "<BookgDt><Dt>1997-05-02", "<BookgDt><Dt>1997-02-30")
                                          << "Zeile 43: Im Element <BookgDt> steht kein Datum („1997-02-30“).";
    QTest::newRow("camt entry without date")
        << replaced(replaced(camt, "<BookgDt><Dt>1997-05-02</Dt></BookgDt>", ""), "<ValDt><Dt>1997-05-02</Dt></ValDt>", "")
        << "Zeile 39: Der Eintrag <Ntry> hat kein Buchungsdatum (<BookgDt>).";
    QTest::newRow("camt of two accounts")
        << replaced(camt, "</Stmt>", "</Stmt><Stmt><Acct><Id><Othr><Id>999999</Id></Othr></Id></Acct></Stmt>")
        << "Zeile 116: Die Datei enthält Auszüge mehrerer Konten (123456 und 999999); bitte lesen Sie je Konto eine eigene Datei ein.";
    QTest::newRow("mt940 of two accounts") << mt940 + replaced(mt940, ":25:10020030/0987654321", ":25:10020030/5555")
                                           << "Zeile 17: Die Datei enthält Auszüge mehrerer Konten (10020030/0987654321 und 10020030/5555)";
    QTest::newRow("mt940 without closing balance") << mt940.left(mt940.indexOf(":62F:"))
                                                   << "Sie endet nach Zeile 13 ohne den Schlusssaldo (:62F:) und ist daher unvollständig.";
    QTest::newRow("mt940 line cut") << replaced(mt940, ":61:9704300430C2,50NMSCNONREF", ":61:9704300430C")
                                    << "Zeile 7: Die Umsatzzeile :61: „9704300430C“ ist unvollständig oder fehlerhaft.";
    QTest::newRow("mt940 opening balance broken") << replaced(mt940, ":60F:C970425DEM1000,00", ":60F:C970425DEM")
                                                  << "Zeile 4: Der Saldo :60F: „C970425DEM“ ist unvollständig oder fehlerhaft.";
    QTest::newRow("mt940 impossible date") << replaced(mt940, ":61:9705200520D", ":61:9702300520D")
                                           << "Zeile 12: „970230“ in der Umsatzzeile :61: ist kein Datum.";
    QTest::newRow("csv amount") << replaced(csv, "\"680,00\"", "\"68O,00\"")
                                << "Zeile 6: „68O,00“ in der Spalte „Soll“ ist kein Betrag.";
    QTest::newRow("csv date") << replaced(csv, "\"20.05.97\";\"20.05.97\"", "\"31.02.97\";\"20.05.97\"")
                              << "Zeile 10: „31.02.97“ in der Spalte „Buchungstag“ ist kein Datum.";
    QTest::newRow("csv neither debit nor credit") << replaced(csv, "\"25,00\";\"\"\r\n\"10.05.97\";\"10.05.97\";\"Zeitungsverlag\"",
                                                              "\"\";\"\"\r\n\"10.05.97\";\"10.05.97\";\"Zeitungsverlag\"")
                                                  << "Zeile 8: Weder in „Soll“ noch in „Haben“ steht ein Betrag.";
    QTest::newRow("csv quote not closed") << replaced(csv, "\"2.579,10 DEM\"", "\"2.579,10 DEM")
                                          << "Zeile 13: Ein Feld in Anführungszeichen wird nicht geschlossen.";
    // A quote too few joins the salary's fields with the next ones: the row is not read wrongly.
    QTest::newRow("csv quote missing") << replaced(csv, "\"Gehalt Mai\"", "\"Gehalt Mai")
                                       << "Zeile 10: Ein Anführungszeichen in einem Feld ist nicht verdoppelt.";
    QTest::newRow("csv row with a separator too many") << replaced(csv, "\"Gehalt Mai\"", "\"Gehalt\";\"Mai\"")
                                                       << "Zeile 10: Die Zeile hat 7 Spalten, die Tabelle 6.";
    QTest::newRow("empty") << QByteArray() << "Sie ist leer.";
}

void tst_statementfiles::refusesWhatCannotBeRead()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = write(QStringLiteral("Auszug 'Mai'.dat"), content);
    try {
        read(path);
        QFAIL("the file was read");
    } catch (const StatementError& error) {
        const QStringList lines = error.lines();
        QCOMPARE(lines.value(0), QStringLiteral("Die Datei „Auszug 'Mai'.dat“ kann nicht als Kontoauszug gelesen werden:"));
        QVERIFY2(lines.value(1).startsWith(reason), qPrintable(lines.value(1)));
        QCOMPARE(lines.value(2), QStringLiteral("Im Haushaltsbuch wurde nichts verändert."));
    }
}

void tst_statementfiles::mt940DetailsGiveTextAndCounterparty_data()
{
    QTest::addColumn<QByteArray>("details"); // the field :86:, its lines as in the file
    QTest::addColumn<QString>("counterparty");
    QTest::addColumn<QString>("text");
    QTest::newRow("sub-fields") << QByteArray("166?00GUTSCHRIFT?20Pr\xe4mie Sparvertrag?32Sparkasse Musterstadt")
                                << "Sparkasse Musterstadt" << "Prämie Sparvertrag";
    // Pieces of 27 characters go on without a blank; a sub-field may also break across lines.
    QTest::newRow("pieces and lines") << QByteArray("166?00\xdc" "BERWEISUNG?20Beitrag Sportverein 1997 f\xfc\r\n?21r Anna?32Sportverein Mus\r\nterstadt e.V.")
                                      << "Sportverein Musterstadt e.V." << "Beitrag Sportverein 1997 für Anna";
    // A SEPA payment writes its parts behind keys: the purpose is what follows SVWZ+.
    QTest::newRow("sepa purpose") << QByteArray("105?00FOLGELASTSCHRIFT?109248?20EREF+2023-0417-88?21MREF+M-4711?22CRED+DE98ZZZ09999999999?23SVWZ+Miete Mai 1997 f\xfcr Woh\r\n?24nung 3?30BYLADEM1001?31DE02120300000000202051?32Hausverwaltung M\xfcller")
                                  << "Hausverwaltung Müller" << "Miete Mai 1997 für Wohnung 3";
    QTest::newRow("sepa purpose before another key") << QByteArray("166?20SVWZ+Zinsen 1997?21ABWA+Oma Erna?32Sparkasse")
                                                     << "Sparkasse" << "Zinsen 1997";
    QTest::newRow("sepa without purpose") << QByteArray("166?20EREF+NOTPROVIDED?32Sparkasse")
                                          << "Sparkasse" << "EREF+NOTPROVIDED";
    QTest::newRow("booking text alone") << QByteArray("805?00ENTGELT?32Sparkasse") << "Sparkasse" << "ENTGELT";
    QTest::newRow("free text") << QByteArray("Kontof\xfchrung\r\nMai 1997") << "" << "Kontoführung Mai 1997";
}

void tst_statementfiles::mt940DetailsGiveTextAndCounterparty()
{
    QFETCH(QByteArray, details);
    QFETCH(QString, counterparty);
    QFETCH(QString, text);
    const QString path = write(QStringLiteral("details.sta"),
                               ":20:STARTUMS\r\n:25:10020030/0987654321\r\n:60F:C970430DEM100,00\r\n"
                               ":61:9705020502D5,00NMSCNONREF\r\n:86:" + details + "\r\n:62F:C970531DEM95,00\r\n-\r\n");
    const Statement statement = read(path);
    QCOMPARE(statement.lines.size(), 1);
    QCOMPARE(statement.lines[0].counterparty, counterparty);
    QCOMPARE(statement.lines[0].text, text);
}

void tst_statementfiles::mt940OfSeveralStatementsIsOneStatement()
{
    // Two statements of the account one after the other, as a bank hands out a month of daily ones.
    QByteArray second = fixtureBytes(QStringLiteral("sparbuch-mai.mt940.sta"));
    second.replace(":60F:C970425DEM1000,00", ":60F:C970531DEM1104,50").replace(":62F:C970531DEM1104,50", ":62F:C970630DEM1209,00");
    const QString path = write(QStringLiteral("zwei.sta"), fixtureBytes(QStringLiteral("sparbuch-mai.mt940.sta")) + second);
    const Statement statement = read(path);
    QCOMPARE(statement.lines.size(), 8);
    QCOMPARE(balance(statement.opening), QStringLiteral("25.04.1997 1.000,00"));
    QCOMPARE(balance(statement.closing), QStringLiteral("30.06.1997 1.209,00"));
    QCOMPARE(formatDate(statement.to), QStringLiteral("30.06.1997"));
}

void tst_statementfiles::mt940CutAnywhereIsRefused()
{
    // A download that broke off: cut after any line before the closing balance, the file is never
    // read as a shorter statement.
    const QList<QByteArray> lines = fixtureBytes(QStringLiteral("sparbuch-mai.mt940.sta")).split('\n');
    int closing = 0;
    while (!lines[closing].startsWith(":62F:"))
        ++closing;
    for (int kept = 1; kept <= closing; ++kept) {
        QByteArray cut;
        for (int i = 0; i < kept; ++i)
            cut += lines[i] + '\n';
        const QString path = write(QStringLiteral("cut.sta"), cut);
        bool refused = false;
        try {
            read(path);
        } catch (const StatementError&) {
            refused = true;
        }
        QVERIFY2(refused, qPrintable(QStringLiteral("cut after line %1 was read").arg(kept)));
    }
}

void tst_statementfiles::refusesAGigabyteBeforeReadingIt_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a gigabyte") << qint64(1024) * 1024 * 1024 << "Sie ist 1024 MB groß; gelesen werden Kontoauszüge bis 64 MB.";
    // Read whole, a CSV file takes about ten times its size in memory: 65 MB would take most of a
    // small machine's.
    QTest::newRow("just above the limit") << qint64(65) * 1024 * 1024 << "Sie ist 65 MB groß; gelesen werden Kontoauszüge bis 64 MB.";
}

void tst_statementfiles::refusesAGigabyteBeforeReadingIt()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, reason);
    // A sparse file: it takes no room on the disk, but reading it whole would take the memory.
    const QString path = m_dir.filePath(QStringLiteral("riesig.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.resize(bytes));
    file.close();
    QElapsedTimer clock;
    clock.start();
    try {
        openStatementFile(path);
        QFAIL("the file was opened");
    } catch (const StatementError& error) {
        QCOMPARE(error.lines().value(1), reason);
    }
    QVERIFY2(clock.elapsed() < 200, "the file was read before it was refused");
}

void tst_statementfiles::decodesTheBanksEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf-8") << QByteArray("M\xc3\xbcller \xe2\x82\xac") << QStringLiteral("Müller €");
    QTest::newRow("utf-8 with mark") << QByteArray("\xef\xbb\xbfM\xc3\xbcller") << QStringLiteral("Müller");
    QTest::newRow("windows-1252") << QByteArray("M\xfcller \x80 \x84Gr\xfc\xdf\x93 \xc4rger") << QStringLiteral("Müller € „Grüß“ Ärger");
    QTest::newRow("ascii") << QByteArray("Miete Mai") << QStringLiteral("Miete Mai");
    QTest::newRow("utf-16 le with mark") << QByteArray("\xff\xfeM\0\xfc\0l\0l\0e\0r\0", 14) << QStringLiteral("Müller");
    QTest::newRow("utf-16 be with mark") << QByteArray("\xfe\xff\0M\0\xfc\0l\0l\0e\0r", 14) << QStringLiteral("Müller");
    // "ß“" are in Windows-1252 the bytes of a UTF-8 character no bank writes: still Windows-1252.
    QTest::newRow("windows-1252 that looks like utf-8") << QByteArray("Gr\xfc\xdf\x93") << QStringLiteral("Grüß“");
}

void tst_statementfiles::decodesTheBanksEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeStatementText(bytes), text);
}

void tst_statementfiles::readsCsvAmounts_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<bool>("isAmount");
    QTest::newRow("decimal comma") << "680,00" << qint64(68000) << true;
    QTest::newRow("thousands points") << "2.500,00" << qint64(250000) << true;
    QTest::newRow("minus") << "-45,9" << qint64(-4590) << true;
    QTest::newRow("minus sign") << QStringLiteral("\u22123,00") << qint64(-300) << true;
    QTest::newRow("minus behind") << "12,50-" << qint64(-1250) << true;
    QTest::newRow("plus") << "+1,00" << qint64(100) << true;
    QTest::newRow("currency after") << "1.234,56 EUR" << qint64(123456) << true;
    QTest::newRow("euro sign") << "-7,00 €" << qint64(-700) << true;
    QTest::newRow("whole") << "100" << qint64(10000) << true;
    QTest::newRow("english point") << "12.50" << qint64(0) << false;
    QTest::newRow("wrong grouping") << "1.23,45" << qint64(0) << false;
    QTest::newRow("letter") << "68O,00" << qint64(0) << false;
    QTest::newRow("empty") << "" << qint64(0) << false;
}

void tst_statementfiles::readsCsvAmounts()
{
    QFETCH(QString, field);
    QFETCH(qint64, cents);
    QFETCH(bool, isAmount);
    const auto amount = csvAmount(field);
    QCOMPARE(amount.has_value(), isAmount);
    if (isAmount)
        QCOMPARE(*amount, cents);
}

void tst_statementfiles::guessesCsvColumnsFromHeadings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("columns"); // date, amount, debit, credit, text, counterparty
    QTest::newRow("volksbank") << "girokonto-mai.volksbank.csv" << QList<int>{0, -1, 4, 5, 3, 2};
    QTest::newRow("dkb") << "girokonto-mai.dkb.csv" << QList<int>{0, 4, -1, -1, 3, 2};
}

void tst_statementfiles::guessesCsvColumnsFromHeadings()
{
    QFETCH(QString, file);
    QFETCH(QList<int>, columns);
    const StatementFile opened = openStatementFile(fixture(file));
    const CsvColumns c = guessCsvColumns(opened.csv);
    QCOMPARE((QList<int>{c.date, c.amount, c.debit, c.credit, c.text, c.counterparty}), columns);
}

void tst_statementfiles::csvWithoutHeadingNamesItsColumns()
{
    const QString path = write(QStringLiteral("ohne.csv"), QByteArray("01.05.1997;Miete;-680,00\n02.05.1997;Brot;-3,50\n"));
    const StatementFile file = openStatementFile(path);
    QCOMPARE(file.csv.columnNames(), (QStringList{"Spalte 1", "Spalte 2", "Spalte 3"}));
    // Nothing to guess from: the user assigns every column.
    QVERIFY(guessCsvColumns(file.csv) == CsvColumns{});
    CsvColumns columns;
    columns.date = 0;
    columns.text = 1;
    columns.amount = 2;
    QCOMPARE(shown(readStatement(file, columns)),
             (QStringList{"01.05.1997 -680,00 |  | Miete", "02.05.1997 -3,50 |  | Brot"}));
}

void tst_statementfiles::keepsTheColumnsPerAccount()
{
    QTemporaryDir programDir;
    CsvColumnStore store(programDir.path());
    const QStringList headings{"Buchungstag", "Auftraggeber, \"Begünstigter\"", "Betrag"};
    CsvColumns columns;
    columns.date = 0;
    columns.text = 1;
    columns.amount = 2;
    QVERIFY(!store.columnsFor(3, headings));
    QVERIFY(store.keep(3, headings, columns));
    // In the program's one settings file, in the statement's group.
    QCOMPARE(filesIn(programDir.path()), QStringList{QStringLiteral("zelvin.ini")});
    QCOMPARE(ProgramSettings(programDir.path(), QStringLiteral("Kontoauszug")).value(QStringLiteral("Konto-3/Spalten")),
             QVariant(headings));

    // Read again by a new store, as at the next start.
    const CsvColumnStore again(programDir.path());
    QVERIFY(again.columnsFor(3, headings) == columns);
    QVERIFY(!again.columnsFor(4, headings));                                    // another account
    QVERIFY(!again.columnsFor(3, QStringList{"Datum", "Text", "Betrag"}));      // another layout
    QVERIFY(!again.columnsFor(3, QStringList{"Buchungstag", "Auftraggeber"}));  // fewer columns

    QVERIFY(store.keepFolder(QStringLiteral("/home/anna/Auszüge")));
    QCOMPARE(CsvColumnStore(programDir.path()).lastFolder(), QStringLiteral("/home/anna/Auszüge"));
}

void tst_statementfiles::readsTheBanksCsvFiles_data()
{
    // The May statement of the current account as German and other banks export it; each file is
    // read with the columns its headings give.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("notes");
    const QString onePending = QStringLiteral("1 vorgemerkter Umsatz ist von der Bank noch nicht gebucht; er wurde ausgelassen.");
    const QString camtMay = QStringLiteral("01.05.1997 31.05.1997");

    // The savings banks' "Info" column: a pending row is no line, and the user is told.
    QTest::newRow("sparkasse camt-csv") << fixtureBytes(QStringLiteral("girokonto-mai.sparkasse-camt.csv")) << "02.05.1997 28.05.1997" << "keiner"
                                        << "keiner" << reversed(mayLines) << QStringList{onePending};
    QTest::newRow("sparkasse mt940-csv")
        << fixtureBytes(QStringLiteral("girokonto-mai.sparkasse-mt940.csv")) << "02.05.1997 28.05.1997" << "keiner" << "keiner" << mayLines
        << QStringList{"2 vorgemerkte Umsätze sind von der Bank noch nicht gebucht; sie wurden ausgelassen."};
    // DKB: "Status", payer and payee apart (the counterparty of a payment is its payee, of the salary
    // its payer), amounts without decimals, the balance above the table.
    QTest::newRow("dkb with status") << fixtureBytes(QStringLiteral("girokonto-mai.dkb-status.csv")) << "02.05.1997 31.05.1997" << "keiner"
                                     << "31.05.1997 2.579,10" << reversed(mayLines) << QStringList{onePending};
    // A cooperative bank: unsigned amounts and S/H, particulars padded to the table's width, the
    // period above, the opening and closing balance as rows at the end.
    QTest::newRow("genobank with S/H") << fixtureBytes(QStringLiteral("girokonto-mai.genobank-sh.csv")) << camtMay << "30.04.1997 955,00"
                                       << "31.05.1997 2.579,10" << mayLines << QStringList{};
    QTest::newRow("ing") << fixtureBytes(QStringLiteral("girokonto-mai.ing.csv")) << camtMay << "keiner" << "31.05.1997 2.579,10" << reversed(mayLines)
                         << QStringList{};
    // comdirect: "offen" for the day of a pending row, old and new balance above and below.
    QTest::newRow("comdirect") << fixtureBytes(QStringLiteral("girokonto-mai.comdirect.csv")) << camtMay << "30.04.1997 955,00" << "31.05.1997 2.579,10"
                               << reversed(mayLines) << QStringList{onePending};
    // ISO dates and a decimal point, told from the values; an account-number column is no name.
    QTest::newRow("fintech") << fixtureBytes(QStringLiteral("girokonto-mai.fintech-iso.csv")) << "02.05.1997 28.05.1997" << "keiner" << "keiner"
                             << mayLines << QStringList{};
    // The card's number is neither the amount nor a name; the footer below is no booking.
    QTest::newRow("credit card") << fixtureBytes(QStringLiteral("girokonto-mai.kreditkarte.csv")) << camtMay << "keiner" << "31.05.1997 2.579,10"
                                 << withoutCounterparties(mayLines)
                                 << QStringList{"Zeile 12 unter der Tabelle ist keine Buchung; sie wurde ausgelassen."};
    // A bank's balance below the table, of the table's width, is its closing balance, not a line.
    const QByteArray dkb = fixtureBytes(QStringLiteral("girokonto-mai.dkb.csv"));
    const QStringList dkbLines = withTexts(withTexts(mayLines, 1, QStringLiteral("Übertrag, auf das Sparbuch")), 3,
                                           QStringLiteral("Zeitung Abo, Mai 1997"));
    QTest::newRow("footer with the balance") << QByteArray(dkb).replace("Kontostand vom 31.05.1997:", "Kontonummer:")
                                                    + "Kontostand,31.05.1997,,,\"2.579,10\"\r\n"
                                             << "02.05.1997 31.05.1997" << "keiner" << "31.05.1997 2.579,10" << dkbLines << QStringList{};
    // Nothing booked yet, the closing balance alone: the period is that balance's day (the fuzzer found it).
    QTest::newRow("balance alone") << QByteArray("Buchungstag;Verwendungszweck;Betrag;Info\n"
                                                 "30.05.1997;Bestellung;-19,99;Umsatz vorgemerkt\n"
                                                 "31.05.1997;Endsaldo;2.579,10;\n")
                                   << "31.05.1997 31.05.1997" << "keiner" << "31.05.1997 2.579,10" << QStringList{} << QStringList{onePending};
    QTest::newRow("balances alone, the opening one undated")
        << QByteArray("Buchungstag;Verwendungszweck;Betrag;Info\n30.05.1997;Bestellung;-19,99;Umsatz vorgemerkt\n"
                      ";Anfangssaldo;955,00;\n31.05.1997;Endsaldo;2.579,10;\n")
        << "31.05.1997 31.05.1997" << "30.05.1997 955,00" << "31.05.1997 2.579,10" << QStringList{} << QStringList{onePending};
    QTest::newRow("utf-16 with mark") << utf16WithMark(dkb) << "02.05.1997 31.05.1997" << "keiner" << "31.05.1997 2.579,10" << dkbLines
                                      << QStringList{};
}

void tst_statementfiles::readsTheBanksCsvFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, period);
    QFETCH(QString, opening);
    QFETCH(QString, closing);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, notes);
    const Statement statement = read(write(QStringLiteral("umsaetze.csv"), content));
    QCOMPARE(int(statement.format), int(StatementFormat::Csv));
    QCOMPARE(shown(statement), lines);
    QCOMPARE(formatDate(statement.from) + u' ' + formatDate(statement.to), period);
    QCOMPARE(balance(statement.opening), opening);
    QCOMPARE(balance(statement.closing), closing);
    QCOMPARE(statement.notes, notes);
}

void tst_statementfiles::guessesOnlyWhatAHeadingPlainlyNames_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("columns"); // date, amount, debit, credit, text, counterparty, sign, payer
    QTest::newRow("sparkasse") << fixtureBytes(QStringLiteral("girokonto-mai.sparkasse-camt.csv")) << QList<int>{1, 14, -1, -1, 4, 11, -1, -1};
    QTest::newRow("dkb payer and payee") << fixtureBytes(QStringLiteral("girokonto-mai.dkb-status.csv")) << QList<int>{0, 8, -1, -1, 5, 4, -1, 3};
    // The account's owner stands in every row of "Auftraggeber/Zahlungsempfänger": the counterparty
    // is the other column; the blank heading over S and H is the sign.
    QTest::newRow("genobank") << fixtureBytes(QStringLiteral("girokonto-mai.genobank-sh.csv")) << QList<int>{0, 11, -1, -1, 8, 3, 12, -1};
    QTest::newRow("credit card") << fixtureBytes(QStringLiteral("girokonto-mai.kreditkarte.csv")) << QList<int>{2, 5, -1, -1, 7, -1, -1, -1};
    QTest::newRow("fintech") << fixtureBytes(QStringLiteral("girokonto-mai.fintech-iso.csv")) << QList<int>{0, 5, -1, -1, 4, 1, -1, -1};
    // "Auftraggeberkonto" holds the account, not the name; an amount column of card numbers is none.
    QTest::newRow("account numbers") << QByteArray("Buchungstag;Auftraggeberkonto;Verwendungszweck;Betrag\n"
                                                   "02.05.1997;DE91100000000123456789;Miete Mai;-680,00\n"
                                                   "05.05.1997;DE12100200300987654321;Sparbuch;-100,00\n")
                                     << QList<int>{0, 3, -1, -1, 2, -1, -1, -1};
    QTest::newRow("card numbers under Betrag") << QByteArray("Datum;Betrag;Umsatz;Beschreibung\n"
                                                             "02.05.1997;4921 1234 5678 9012;-680,00;Miete\n"
                                                             "05.05.1997;4921 1234 5678 9012;-100,00;Sparbuch\n")
                                               << QList<int>{0, 2, -1, -1, 3, -1, -1, -1};
}

void tst_statementfiles::guessesOnlyWhatAHeadingPlainlyNames()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, columns);
    const StatementFile opened = openStatementFile(write(QStringLiteral("spalten.csv"), content));
    const CsvColumns c = guessCsvColumns(opened.csv);
    QCOMPARE((QList<int>{c.date, c.amount, c.debit, c.credit, c.text, c.counterparty, c.sign, c.payer}), columns);
}

void tst_statementfiles::refusesCsvFilesThatWouldReadWrong_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    const QByteArray volksbank = fixtureBytes(QStringLiteral("girokonto-mai.volksbank.csv"));
    const QByteArray fintech = fixtureBytes(QStringLiteral("girokonto-mai.fintech-iso.csv"));
    // Unsigned amounts and nothing that says which are debits: never read as income.
    QTest::newRow("amounts without sign") << QByteArray("Buchungstag;Verwendungszweck;Betrag\n01.05.1997;Miete;680,00\n02.05.1997;Brot;3,50\n")
                                          << "Kein Betrag der Spalte „Betrag“ hat ein Vorzeichen, und keine Spalte sagt, ob er Soll oder Haben ist";
    QTest::newRow("S/H column spoilt") << QByteArray(fixtureBytes(QStringLiteral("girokonto-mai.genobank-sh.csv"))).replace("\"45,90\";\"S\"", "\"45,90\";\"?\"")
                                       << "Kein Betrag der Spalte „Umsatz“ hat ein Vorzeichen";
    QTest::newRow("soll and haben both") << QByteArray(volksbank).replace("\"680,00\";\"\"", "\"680,00\";\"680,00\"")
                                         << "Zeile 6: In „Soll“ und in „Haben“ steht je ein Betrag.";
    // The last row broke off after its last separator: its amount is missing, and it is no footer.
    QTest::newRow("last row without its amount") << QByteArray(fintech).replace("\"-45.9\",\"\",\"\",\"\"\n", "\"\",\"\",\"\",\"\"")
                                                 << "Zeile 7: „“ in der Spalte „Amount (DEM)“ ist kein Betrag.";
    // No booked line, and a closing balance dated before the opening one (the fuzzer found it).
    QTest::newRow("ends before it begins") << QByteArray("Buchungstag;Verwendungszweck;Betrag;Info\n"
                                                         "30.05.1997;Bestellung;-19,99;Umsatz vorgemerkt\n"
                                                         "01.06.1997;Anfangssaldo;2.579,10;\n"
                                                         "31.05.1997;Endsaldo;2.579,10;\n")
                                           << "Der Auszug endet (31.05.1997), bevor er beginnt (01.06.1997).";
    // A decimal comma where the column's other values write a point.
    QTest::newRow("comma among points") << QByteArray(fintech).replace("\"-45.9\"", "\"-45,9\"")
                                        << "Zeile 7: „-45,9“ in der Spalte „Amount (DEM)“ schreibt die Dezimalstellen anders";
    // In a column of decimal points, "1.234" would have three decimals: never read as 1,23.
    QTest::newRow("three decimals after a point") << QByteArray(fintech).replace("\"-100.0\"", "\"1.234\"")
                                                  << "Zeile 3: „1.234“ in der Spalte „Amount (DEM)“ hätte mit dem Dezimalpunkt";
}

void tst_statementfiles::refusesCsvFilesThatWouldReadWrong()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = write(QStringLiteral("falsch.csv"), content);
    try {
        const Statement statement = read(path);
        QFAIL(qPrintable(QStringLiteral("read: ") + shown(statement).join(u'\n')));
    } catch (const StatementError& error) {
        QVERIFY2(error.lines().value(1).startsWith(reason), qPrintable(error.lines().value(1)));
        QCOMPARE(error.lines().value(2), QStringLiteral("Im Haushaltsbuch wurde nichts verändert."));
    }
}

void tst_statementfiles::csvCutInItsLastRowIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("quoted fields") << "girokonto-mai.fintech-iso.csv";
    QTest::newRow("plain fields") << "girokonto-mai.ing.csv";
    QTest::newRow("a text over two lines") << "girokonto-mai.dkb.csv";
}

void tst_statementfiles::csvCutInItsLastRowIsRefused()
{
    // A download that broke off inside its last row, at any character before its last field: never
    // read as a statement without that row. (Cut inside the last field, the row has all its fields
    // and cannot be told from a whole one.)
    QFETCH(QString, file);
    QByteArray whole = fixtureBytes(file);
    while (whole.endsWith('\n') || whole.endsWith('\r'))
        whole.chop(1);
    const qsizetype rowStart = whole.lastIndexOf(file.contains(u"dkb") ? "\n28.05.1997" : "\n") + 1;
    const qsizetype lastField = whole.lastIndexOf(file.contains(u"ing") ? ";" : ",\"");
    for (qsizetype kept = rowStart + 1; kept <= lastField; ++kept) {
        const QString path = write(QStringLiteral("abgebrochen.csv"), whole.left(kept));
        try {
            const Statement statement = read(path);
            QFAIL(qPrintable(QStringLiteral("cut after %1 bytes was read with %2 lines").arg(kept).arg(statement.lines.size())));
        } catch (const StatementError& error) {
            QVERIFY2(error.lines().value(1).contains(QStringLiteral("unvollständig")), qPrintable(error.lines().value(1)));
        }
    }
    // The whole row without its line end is no cut.
    QCOMPARE(read(write(QStringLiteral("ganz.csv"), whole)).lines.size(), 6);
}

void tst_statementfiles::hugeFieldIsRefusedAtOnce()
{
    // One field of 30 MB: refused with its line before it is read whole; one of 10,000 characters is read.
    QByteArray bytes = "Buchungstag;Verwendungszweck;Betrag\n02.05.1997;Miete Mai;-680,00\n05.05.1997;";
    const QString fits = write(QStringLiteral("lang.csv"), bytes + QByteArray(maxCsvFieldCharacters, 'x') + ";-100,00\n");
    QCOMPARE(read(fits).lines.value(1).text.size(), maxCsvFieldCharacters);
    const QString path = write(QStringLiteral("riesig.csv"), bytes + QByteArray(30 * 1024 * 1024, 'x') + ";-100,00\n");
    QElapsedTimer clock;
    clock.start();
    try {
        read(path);
        QFAIL("the field was read");
    } catch (const StatementError& error) {
        QCOMPARE(error.lines().value(1), QStringLiteral("Zeile 3: Ein Feld ist länger als 10.000 Zeichen; so lange Texte schreibt keine Bank."));
    }
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

void tst_statementfiles::tellsTheNumberFormFromTheColumn_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("contradiction");
    QTest::addColumn<QList<qint64>>("cents"); // each value read in the form; -1 for none
    const int comma = int(NumberForm::DecimalComma), point = int(NumberForm::DecimalPoint);
    // German thousands alone say nothing and stay German: never 1,234.
    QTest::newRow("thousands point alone") << QStringList{"1.234", "-2.500"} << comma << -1 << QList<qint64>{123400, -250000};
    QTest::newRow("decimal comma") << QStringList{"1.234", "-59,99"} << comma << -1 << QList<qint64>{123400, -5999};
    QTest::newRow("decimal point") << QStringList{"-59.99", "2500", "1,234.56"} << point << -1 << QList<qint64>{-5999, 250000, 123456};
    QTest::newRow("point and a lone thousands") << QStringList{"-59.99", "1.234"} << point << -1 << QList<qint64>{-5999, -1};
    QTest::newRow("comma thousands") << QStringList{"1,234,567"} << point << -1 << QList<qint64>{123456700};
    QTest::newRow("both, the last decides") << QStringList{"1.234,5", "-7,00 DEM"} << comma << -1 << QList<qint64>{123450, -700};
    QTest::newRow("contradicting") << QStringList{"-59,99", "12.50"} << comma << 1 << QList<qint64>{-5999, -1};
}

void tst_statementfiles::tellsTheNumberFormFromTheColumn()
{
    QFETCH(QStringList, values);
    QFETCH(int, form);
    QFETCH(int, contradiction);
    QFETCH(QList<qint64>, cents);
    const ColumnNumberForm found = numberFormOf(values);
    QCOMPARE(int(found.form), form);
    QCOMPARE(found.contradiction, contradiction);
    for (qsizetype i = 0; i < values.size(); ++i)
        QCOMPARE(csvAmount(values[i], found.form).value_or(-1), cents[i]);
}

void tst_statementfiles::csvWithBothBalancesChecksItsOwnFigures()
{
    // comdirect states the old and the new balance: the lines between add up; a rent the file
    // misstates is said with the difference, before the ledger is compared.
    const QByteArray comdirect = fixtureBytes(QStringLiteral("girokonto-mai.comdirect.csv"));
    QCOMPARE(arithmeticFaults(read(write(QStringLiteral("ganz.csv"), comdirect))), QStringList{});
    const QStringList faults = arithmeticFaults(read(write(QStringLiteral("falsch.csv"),
                                                           QByteArray(comdirect).replace("\"-680,00\"", "\"-608,00\""))));
    QCOMPARE(faults.size(), 1);
    QVERIFY2(faults[0].contains(QStringLiteral("der Endsaldo ist aber 2.579,10 (Differenz -72,00)")), qPrintable(faults[0]));
}

void tst_statementfiles::refusesTextOfNoOneEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // "Bäckerei" in UTF-8, "Müller" with a Latin-1 ü: read as Windows-1252 the first would be "BÃ¤ckerei".
    QTest::newRow("utf-8 with a latin-1 byte") << QByteArray("Buchungstag;Text;Betrag\n02.05.1997;B\xc3\xa4" "ckerei;-2,50\n03.05.1997;M\xfcller;-1,00\n")
                                               << "Zeile 3: Die Datei ist in UTF-8 geschrieben, das Byte 0xFC aber in einer anderen Kodierung";
    QTest::newRow("marked utf-8 with a latin-1 byte") << QByteArray("\xef\xbb\xbf" "Buchungstag;Text;Betrag\n02.05.1997;M\xfcller;-1,00\n")
                                                      << "Zeile 2: Die Datei ist als UTF-8 gekennzeichnet, das Byte 0xFC ist aber keines ihrer Zeichen.";
    QTest::newRow("a byte windows-1252 lacks") << QByteArray("Buchungstag;Text;Betrag\n02.05.1997;M\xfcller\x81;-1,00\n")
                                               << "Zeile 2: Das Byte 0x81 ist weder in UTF-8 noch in Windows-1252 ein Zeichen.";
    QTest::newRow("utf-16 cut") << QByteArray("\xff\xfe" "B\0u\0c\0h\0X", 11)
                                << "Sie ist als UTF-16 gekennzeichnet, ihre Zeichen lesen sich aber nicht so";
}

void tst_statementfiles::refusesTextOfNoOneEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    try {
        read(write(QStringLiteral("kodierung.csv"), bytes));
        QFAIL("the file was read");
    } catch (const StatementError& error) {
        QVERIFY2(error.lines().value(1).startsWith(reason), qPrintable(error.lines().value(1)));
    }
}

QTEST_GUILESS_MAIN(tst_statementfiles)
#include "tst_statementfiles.moc"
