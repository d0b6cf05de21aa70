// Reading the bank's statement files: the three formats as German banks write them, told apart by
// their content; the files that cannot be read are refused with the file and the place named.

#include "core/dates.h"
#include "core/programsettings.h"
#include "statement/csvcolumnstore.h"
#include "statement/csvtable.h"
#include "statement/statementerror.h"
#include "statement/statementfile.h"
#include "statement/textdecoding.h"

#include "files.h"
#include "statementtexts.h"

#include <QDir>
#include <QElapsedTimer>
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
    // Windows-1252, ";", particulars above the table, dd.mm.yy, debit and credit, a ";" and quotes in a text.
    QTest::newRow("csv volksbank") << "girokonto-mai.volksbank.csv" << int(StatementFormat::Csv) << "" << "02.05.1997 28.05.1997"
                                   << "keiner" << "keiner"
                                   << withTexts(withTexts(mayLines, 1, QStringLiteral("Übertrag; auf das Sparbuch")), 3,
                                                QStringLiteral("Zeitung Abo \"Mai 1997\""));
    // UTF-8 with its byte order mark, ",", signed amounts in quotes, a line break inside a text.
    QTest::newRow("csv dkb") << "girokonto-mai.dkb.csv" << int(StatementFormat::Csv) << "" << "02.05.1997 28.05.1997"
                             << "keiner" << "keiner"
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

QTEST_GUILESS_MAIN(tst_statementfiles)
#include "tst_statementfiles.moc"
