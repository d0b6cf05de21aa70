// The MT940 and CAMT.053 files banks really write: the variants of their fields read right, a file of
// several statements or accounts read as what it is, what the ledger cannot hold refused with the
// line named, and what the statement says of its own figures.

#include "core/currency.h"
#include "core/dates.h"
#include "statement/camtreader.h"
#include "statement/sepatext.h"
#include "statement/statementcurrency.h"
#include "statement/statementerror.h"
#include "statement/statementfile.h"
#include "statement/statementparts.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "statementtexts.h"

using namespace zelvin;

namespace {

// The fixture helper takes a QString, so the string literals and QByteArray names passed to it
// below are converted at the call.
constexpr auto fixtureBytes = &zelvin::test::statementFixtureBytes;
constexpr auto shown = &zelvin::test::shownLines;
constexpr auto balance = &zelvin::test::shownBalance;

// Takes the bytes by value, so a fixture kept in a local variable stays as it was and can be the
// base of several rows. Every occurrence of the text is replaced, so `from` has to be long enough
// to hit just the field meant.
QByteArray replaced(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    // Without this stop, a fixture edited later would leave the row testing the unchanged file,
    // and a row that expects success would go on passing for the wrong reason.
    if (!bytes.contains(from))
        qFatal("the fixture holds no %s", from.constData());
    return bytes.replace(from, to);
}

const QByteArray camtMay = "girokonto-mai.camt053.xml";
const QByteArray mt940May = "sparbuch-mai.mt940.sta";

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot of the same name with
// `_data`, so the two names must change together. The rows hold whole files as bytes, mostly
// fixtures with one field altered; `read()` takes them through the disk and the reader, and the
// test compares the statement, or the text of the error thrown, with the row. `write()` and
// `read()` are no slots, so they are not run as tests.
class tst_bankfiles : public QObject {
    Q_OBJECT
private slots:
    void readsTheBanksVariants_data();
    void readsTheBanksVariants();
    void refusesWhatTheLedgerCannotHold_data();
    void refusesWhatTheLedgerCannotHold();
    void readsOneAccountOfSeveral_data();
    void readsOneAccountOfSeveral();
    void checksItsOwnArithmetic_data();
    void checksItsOwnArithmetic();
    void refusesAnotherCurrency_data();
    void refusesAnotherCurrency();
    void namesThePlaceOfAnEncodingFault();
    void refusesDeepNestingAtOnce();
    void readsHostileFilesInOnePass_data();
    void readsHostileFilesInOnePass();
    void readsTheSepaKeys_data();
    void readsTheSepaKeys();

private:
    // Lives as long as the test object and removes its directory with all files in it when
    // destroyed.
    QTemporaryDir m_dir;
    QString write(const QString& name, const QByteArray& bytes);
    Statement read(const QByteArray& bytes, const QString& account = {});
};

// Returns the path of the file written. The file is closed, and with that flushed, when `file`
// goes out of scope, so the caller can open the path at once.
QString tst_bankfiles::write(const QString& name, const QByteArray& bytes)
{
    // The same name gives the same path, so a later call overwrites what an earlier one wrote.
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too: a truncated file would show up as a puzzling reader
    // error instead.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The statement of a file's bytes, CSV files with the columns the guess gives.
Statement tst_bankfiles::read(const QByteArray& bytes, const QString& account)
{
    // MT940, CAMT and CSV all get the same neutral name, so the format has to be recognised from
    // the content and not from the file's ending.
    const StatementFile file = openStatementFile(write(QStringLiteral("auszug.dat"), bytes));
    // The column guess is made for every format, so it also has to cope with a file that is no
    // CSV. An empty `account` means that no choice was made.
    return readStatement(file, guessCsvColumns(file.csv), account);
}

void tst_bankfiles::readsTheBanksVariants_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QStringList>("lines");

    // :86: with the text straight after the transaction code, no sub-fields.
    QTest::newRow("free text after the code")
        << fixtureBytes("freitext-details.mt940.sta") << "01.06.1997 30.06.1997" << "31.05.1997 1.104,50" << "30.06.1997 1.199,50"
        << QStringList{"02.06.1997 -25,00 |  | SEPA_STANDING_ORDER:Unkostenbeitrag Verein Juni",
                       "05.06.1997 120,00 |  | TRANSAKCJA PRZYCHODZACA Zwrot kosztów"};
    // The pieces ?20–?29 joined as the bank cut them, inside words; SVWZ+ after another key.
    QTest::newRow("remittance pieces")
        << fixtureBytes("verwendungszweck-stuecke.mt940.sta") << "01.07.1997 31.07.1997" << "30.06.1997 1.199,50"
        << "31.07.1997 452,70"
        << QStringList{"01.07.1997 -31,80 | Zeitungsverlag | Abo Frankfurter Rundschau inklusive Zustellung",
                       "02.07.1997 15,00 | Heizöl Becker | Erstattung IBAN: DE42500105170123456789",
                       "03.07.1997 -50,00 | Tierschutzverein | Spende Tierheim",
                       "04.07.1997 -680,00 | Hausverwaltung Müller | Miete Juli Wohnung 3"};
    // A blank before the type, no entry date, a funds code, odd types; reversals of a credit (RC)
    // and of a debit (RD) take and bring back money.
    QTest::newRow(":61: variants and reversals")
        << fixtureBytes("umsatzzeilen.mt940.sta") << "01.07.1997 31.07.1997" << "30.06.1997 1.199,50" << "31.07.1997 1.161,65"
        << QStringList{"01.07.1997 -12,35 |  | Buch Abholung",
                       "02.07.1997 -20,00 |  | Ohne Buchungstag",
                       "03.07.1997 -5,00 |  | Mit Waehrungskennung",
                       "04.07.1997 7,50 |  | Buchungsart DF",
                       "05.07.1997 -3,00 |  | Buchungsart NOV",
                       "06.07.1997 1,00 |  | Buchungsart S mit Leerstellen",
                       "10.07.1997 -10,00 |  | Storno einer Gutschrift",
                       "11.07.1997 4,00 |  | Storno einer Lastschrift"};
    // 30.02. with the entry date beside it, 30.02. booked on 03.03., 31.04. without an entry date.
    QTest::newRow("value date 30 February")
        << fixtureBytes("valuta-30-februar.mt940.sta") << "01.02.1997 30.04.1997" << "31.01.1997 500,00" << "30.04.1997 489,50"
        << QStringList{"28.02.1997 -7,50 |  | Kontoführung Februar", "03.03.1997 -2,00 |  | Porto Februar",
                       "30.04.1997 -1,00 |  | Kontoführung April"};
    // Three SWIFT messages: "-}" on the line of the closing balance (with the ETX of a transfer
    // after it) and before the next header, control characters between them, a trailer at the end.
    QTest::newRow("swift messages")
        << fixtureBytes("swift-nachrichten.mt940.sta") << "26.04.1997 30.06.1997" << "25.04.1997 1.000,00" << "30.06.1997 1.003,50"
        << QStringList{"29.04.1997 5,00 |  | Zinsgutschrift April", "20.05.1997 -3,00 | Sparkasse Musterstadt | Kontoführung Mai",
                       "30.06.1997 1,50 |  | Zinsgutschrift Juni"};
    // June's statement before May's: ordered by date, the opening of May, the closing of June.
    const QStringList mayAndJune{"02.05.1997 -680,00 |  | Miete Mai", "20.05.1997 2.500,00 |  | Gehalt Mai",
                                 "02.06.1997 -680,00 |  | Miete Juni", "15.06.1997 -50,00 |  | Bargeld"};
    // Over both months the figures run 955,00 - 680,00 + 2.500,00 = 2.775,00 for May, then
    // 2.775,00 - 680,00 - 50,00 = 2.045,00 for June.
    QTest::newRow("camt: June before May") << fixtureBytes("juni-vor-mai.camt053.xml") << "01.05.1997 30.06.1997"
                                          << "30.04.1997 955,00" << "30.06.1997 2.045,00" << mayAndJune;
    // Two <Stmt> in the order of their dates, each with its period.
    const QByteArray inOrder = replaced(replaced(fixtureBytes("juni-vor-mai.camt053.xml"), "<Id>1997-06</Id>", "<Id>A</Id>"),
                                        "<Id>1997-05</Id>", "<Id>B</Id>");
    // Renaming the Ids 1997-06 and 1997-05 to A and B turns their sort order round, while the
    // expected result stays the same: the Id must not decide which statement comes first.
    QTest::newRow("camt: two statements") << inOrder << "01.05.1997 30.06.1997" << "30.04.1997 955,00" << "30.06.1997 2.045,00"
                                          << mayAndJune;
    // The previous closing balance (PRCD) as the opening, no FrToDt: the period begins the day after it.
    QTest::newRow("camt: PRCD without FrToDt")
        << replaced(replaced(fixtureBytes("girokonto-juni.camt053v08.xml"), "<Cd>OPBD</Cd>", "<Cd>PRCD</Cd>"), "1997-06-01T00:00:00",
                    "1997-05-31T00:00:00")
        << "01.06.1997 30.06.1997" << "31.05.1997 2.579,10" << "30.06.1997 1.849,10"
        << QStringList{"02.06.1997 -680,00 | Hausverwaltung Müller | RF18 MIETE 0697",
                       "15.06.1997 -50,00 |  | Bargeldauszahlung Geldautomat"};
    // A CSV's purpose column with the SEPA keys: the booked remark is the purpose.
    QTest::newRow("csv with sepa keys") << fixtureBytes("sepa-verwendungszweck.csv") << "01.07.1997 02.07.1997" << "keiner" << "keiner"
                                        << QStringList{"01.07.1997 -11,90 | Netzdienste GmbH | Domain-Provider RE123456",
                                                       "02.07.1997 -30,00 | Anna Beispiel | Geschenk Oma"};
}

// The rows name one account each, so the file is read without a choice.
void tst_bankfiles::readsTheBanksVariants()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, period);
    QFETCH(QString, opening);
    QFETCH(QString, closing);
    QFETCH(QStringList, lines);
    const Statement statement = read(content);
    // The lines are compared in order, so a wrong sequence fails just like a wrong amount.
    QCOMPARE(shown(statement), lines);
    QCOMPARE(formatDate(statement.from) + u' ' + formatDate(statement.to), period);
    QCOMPARE(balance(statement.opening), opening);
    QCOMPARE(balance(statement.closing), closing);
    // Each row must also add up in itself, which catches a wrong sign: 1.104,50 - 25,00 + 120,00 =
    // 1.199,50 in the first row. The CSV row states no balances, and that is expected to be no
    // fault.
    QCOMPARE(arithmeticFaults(statement), QStringList());
}

// `reason` is only the beginning of the expected message, so a row may stop once the line number
// and the cause are unmistakable.
void tst_bankfiles::refusesWhatTheLedgerCannotHold_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    const QByteArray camt = fixtureBytes(camtMay);
    const QByteArray mt940 = fixtureBytes(mt940May);
    const QByteArray csv = fixtureBytes("sepa-verwendungszweck.csv");

    // 31.12.9999 is a real calendar day, so it is the ledger's range that refuses it and not the
    // date parser. The line named is that of the element at fault: 39 for the entry, 40 for its
    // amount, 43 for its booking date.
    QTest::newRow("camt line after 3999") << replaced(camt, "<BookgDt><Dt>1997-05-02", "<BookgDt><Dt>9999-12-31")
                                          << "Zeile 43: Das Datum 31.12.9999 liegt nach dem letzten Tag, den das Haushaltsbuch kennt (31.12.3999).";
    // The message quotes the amount as the file writes it, with a decimal point, and the limit in
    // the German form.
    QTest::newRow("camt amount too large") << replaced(camt, ">680.00<", ">999999999999.99<")
                                           << "Zeile 40: Der Betrag „999999999999.99“ ist größer als der größte, den eine Buchung aufnimmt (9.999.999.999,00).";
    QTest::newRow("mt940 amount too large") << replaced(mt940, "C5,00NMSC", "C99999999999,99NMSC")
                                            << "Zeile 5: Der Betrag „99999999999,99“ ist größer als der größte";
    QTest::newRow("mt940 balance too large") << replaced(mt940, ":60F:C970425DEM1000,00", ":60F:C970425DEM10000000000,00")
                                             << "Zeile 4: Der Betrag „10000000000,00“ ist größer als der größte";
    // A debit is measured by its size without the sign; compared as a signed number, it would lie
    // far below the limit and pass.
    QTest::newRow("csv amount too large") << replaced(csv, ";-30,00", ";-999.999.999.999,99")
                                          << "Zeile 3: Der Betrag „-999.999.999.999,99“ ist größer als der größte";
    // 680.005 lies halfway between 680.00 and 680.01, so either way of rounding would book an
    // amount the bank never stated.
    QTest::newRow("camt three decimals") << replaced(camt, ">680.00<", ">680.005<")
                                         << "Zeile 40: Der Betrag „680.005“ hat mehr als 2 Nachkommastellen; er wird nicht gerundet, sondern abgelehnt.";
    QTest::newRow("mt940 three decimals") << replaced(mt940, "C5,00NMSC", "C5,001NMSC") << "Zeile 5: Der Betrag „5,001“ hat mehr als 2 Nachkommastellen";
    // The points only group the thousands here; the decimals counted are the three after the
    // comma, 891.
    QTest::newRow("csv three decimals") << replaced(csv, ";-30,00", ";-1.234.567,891")
                                        << "Zeile 3: Der Betrag „-1.234.567,891“ hat mehr als 2 Nachkommastellen";
    // An entry in another currency than its statement's is no line of the account.
    QTest::newRow("camt entry in USD") << replaced(camt, "<Amt Ccy=\"DEM\">680.00", "<Amt Ccy=\"USD\">680.00")
                                       << "Zeile 39: Der Eintrag <Ntry> ist in USD, der Kontoauszug in DEM.";
    // A value date that is no day, beside an entry date far from it: no usable date.
    QTest::newRow("mt940 value date 13th month") << replaced(mt940, ":61:9705200520D", ":61:9713200520D")
                                                 << "Zeile 12: „971320“ in der Umsatzzeile :61: ist kein Datum.";
    // This line has no entry date that could stand in for the value date. Unlike 30.02. or 31.04.,
    // which are moved to the end of their month, a 32nd is no slip of the calendar and is refused.
    QTest::newRow("mt940 value date 32nd") << replaced(mt940, ":61:9705200520D", ":61:970532D")
                                           << "Zeile 12: „970532“ in der Umsatzzeile :61: ist kein Datum.";
    // A period that ends before it begins.
    QTest::newRow("camt period reversed")
        << replaced(fixtureBytes("juni-vor-mai.camt053.xml"), "<ToDtTm>1997-06-30T23:59:59", "<ToDtTm>1997-05-30T23:59:59")
        << "Zeile 6: Der Auszug endet (30.05.1997), bevor er beginnt (01.06.1997).";
    // Statements of two currencies in one file.
    QTest::newRow("mt940 in two currencies") << mt940 + replaced(replaced(mt940, "DEM1000,00", "EUR1104,50"), "DEM1104,50", "EUR1209,00")
                                            << "Zeile 16: Dieser Auszug ist in EUR, ein anderer der Datei in DEM.";
}

// Opening the file and reading it both happen inside `read()`, so a refusal by either step is
// caught here.
void tst_bankfiles::refusesWhatTheLedgerCannotHold()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    try {
        read(content);
        // Reached only if nothing was thrown; it records the failure and leaves the function.
        QFAIL("the file was read");
    } catch (const StatementError& error) {
        // `value()` gives an empty string for a line that does not exist, so a message that is too
        // short fails the comparison instead of reading past the end of the list.
        QVERIFY2(error.lines().value(1).startsWith(reason), qPrintable(error.lines().value(1)));
        QCOMPARE(error.lines().value(2), QStringLiteral("Im Haushaltsbuch wurde nichts verändert."));
    }
}

// The accounts must be listed in the order the error gives them, and the account chosen is written
// exactly as in that list.
void tst_bankfiles::readsOneAccountOfSeveral_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("balances");
    QTest::addColumn<QString>("note");

    // MT940 accounts appear as bank code and account number with a slash between them, the CAMT
    // ones below as IBANs.
    const QStringList mt940Accounts{"10020030/0123456", "10020030/0987654321"};
    QTest::newRow("mt940 current account")
        << "zwei-konten.mt940.sta" << mt940Accounts << "10020030/0123456"
        << QStringList{"02.05.1997 -680,00 | Hausverwaltung Müller | Miete Mai", "02.06.1997 -680,00 | Hausverwaltung Müller | Miete Juni"}
        << "01.05.1997 30.06.1997" << "30.04.1997 955,00 30.06.1997 -405,00"
        << "Die Datei enthält auch Auszüge des Kontos 10020030/0987654321; seine 2 Zeilen wurden nicht gelesen.";
    // Period and balances belong to the chosen account alone: this one ends on 31.05. with
    // 1.000,00 + 100,00 - 3,00 = 1.097,00, while the other account of the same file runs to 30.06.
    QTest::newRow("mt940 savings book") << "zwei-konten.mt940.sta" << mt940Accounts << "10020030/0987654321"
                                        << QStringList{"05.05.1997 100,00 | Anna Beispiel | Übertrag vom Girokonto",
                                                       "20.05.1997 -3,00 | Sparkasse Musterstadt | Kontoführung Mai"}
                                        << "26.04.1997 31.05.1997" << "25.04.1997 1.000,00 31.05.1997 1.097,00"
                                        << "Die Datei enthält auch Auszüge des Kontos 10020030/0123456; seine 2 Zeilen wurden nicht gelesen.";
    const QStringList camtAccounts{"DE12100200300001234560", "DE98100200300009876543"};
    QTest::newRow("camt savings book") << "zwei-konten.camt053.xml" << camtAccounts << "DE98100200300009876543"
                                       << QStringList{"05.05.1997 100,00 |  | Übertrag vom Girokonto"} << "01.05.1997 31.05.1997"
                                       << "30.04.1997 1.000,00 31.05.1997 1.100,00"
                                       << "Die Datei enthält auch Auszüge des Kontos DE12100200300001234560; seine 4 Zeilen wurden nicht gelesen.";
}

// Reads the same bytes twice, first without an account and then with one. Both results matter: the
// first gives the user the list to choose from, the second must accept an entry of that list.
void tst_bankfiles::readsOneAccountOfSeveral()
{
    QFETCH(QString, file);
    QFETCH(QStringList, accounts);
    QFETCH(QString, account);
    QFETCH(QStringList, lines);
    QFETCH(QString, period);
    QFETCH(QString, balances);
    QFETCH(QString, note);
    const QByteArray bytes = fixtureBytes(file);
    // Without a choice it is refused, naming the accounts to choose from.
    try {
        read(bytes);
        QFAIL("a file of several accounts was read without a choice");
    } catch (const SeveralAccountsError& error) {
        // Only this type of error carries the accounts. Any other exception is not caught here, so
        // it cannot pass for the expected refusal.
        QCOMPARE(error.accounts(), accounts);
        QVERIFY2(error.lines().value(1).contains(QStringLiteral("mehrerer Konten")), qPrintable(error.lines().value(1)));
    }
    // `read()` writes and opens the file anew, so nothing of the refused attempt is carried over
    // except the account passed here.
    const Statement statement = read(bytes, account);
    QCOMPARE(shown(statement), lines);
    QCOMPARE(formatDate(statement.from) + u' ' + formatDate(statement.to), period);
    QCOMPARE(balance(statement.opening) + u' ' + balance(statement.closing), balances);
    // Exactly one note is allowed; it tells the user which account was left out and how many lines
    // that was.
    QCOMPARE(statement.notes, QStringList{note});
    QCOMPARE(arithmeticFaults(statement), QStringList());
}

// A statement that does not add up is still read; the faults come back as sentences, one per
// fault, and an empty list means that the figures agree.
void tst_bankfiles::checksItsOwnArithmetic_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("faults");
    const QByteArray mt940 = fixtureBytes(mt940May);
    // Only the balances change, so the four lines still sum to 104,50: 1.104,50 + 104,50 =
    // 1.209,00. The lines keep their dates in May, which the check of the balances does not mind.
    const QByteArray second = replaced(replaced(mt940, ":60F:C970425DEM1000,00", ":60F:C970531DEM1104,50"), ":62F:C970531DEM1104,50",
                                       ":62F:C970630DEM1209,00");

    QTest::newRow("mt940 adds up") << mt940 << QStringList();
    // The second opening balance, 1.104,50, equals the first closing one, so the two statements
    // join without a gap.
    QTest::newRow("mt940 two statements chain") << mt940 + second << QStringList();
    // The difference is the stated balance less the computed one: 1.114,50 - 1.104,50 = 10,00.
    QTest::newRow("mt940 closing balance off")
        << replaced(mt940, ":62F:C970531DEM1104,50", ":62F:C970531DEM1114,50")
        << QStringList{"Der Auszug vom 26.04.1997 bis 31.05.1997 (ab Zeile 1) geht nicht auf: Anfangssaldo 1.000,00 und die 4 Umsätze "
                       "ergeben 1.104,50, der Endsaldo ist aber 1.114,50 (Differenz 10,00)."};
    // The second statement's opening balance is not the first one's closing: a statement is missing between them.
    QTest::newRow("mt940 statements do not chain")
        << mt940 + replaced(second, ":60F:C970531DEM1104,50", ":60F:C970531DEM1100,00").replace(":62F:C970630DEM1209,00", ":62F:C970630DEM1204,50")
        << QStringList{"Der Auszug vom 01.06.1997 bis 30.06.1997 (ab Zeile 16) schließt nicht an den davor an: Dessen Endsaldo ist "
                       "1.104,50, sein Anfangssaldo 1.100,00 (Differenz -4,50)."};
    QTest::newRow("camt adds up") << fixtureBytes(camtMay) << QStringList();
    // Only June's closing balance is raised: 2.775,00 - 680,00 - 50,00 gives 2.045,00, so 50,00 is
    // left unexplained. May still adds up and joins on to June, hence a single fault.
    QTest::newRow("camt a line missing")
        << replaced(fixtureBytes("juni-vor-mai.camt053.xml"), "<Amt Ccy=\"DEM\">2045.00", "<Amt Ccy=\"DEM\">2095.00")
        << QStringList{"Der Auszug vom 01.06.1997 bis 30.06.1997 (ab Zeile 6) geht nicht auf: Anfangssaldo 2.775,00 und die 2 Umsätze "
                       "ergeben 2.045,00, der Endsaldo ist aber 2.095,00 (Differenz 50,00)."};
}

// Compares the whole list, so an additional fault fails the row as well as a missing one.
void tst_bankfiles::checksItsOwnArithmetic()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, faults);
    QCOMPARE(arithmeticFaults(read(content)), faults);
}

// `refusal` holds the lines shown to the user; an empty list means that the currency is accepted.
void tst_bankfiles::refusesAnotherCurrency_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("refusal");
    const QByteArray camt = fixtureBytes(camtMay);
    QTest::newRow("DEM") << camt << QStringList();
    // A file that names no currency is not refused, as there is nothing that contradicts the
    // ledger's.
    QTest::newRow("no currency") << fixtureBytes("sepa-verwendungszweck.csv") << QStringList();
    // `replace` works in place, hence the copy of the constant `camt`. Every currency mark has to
    // change together: with some left in DEM, `read()` would refuse an entry whose currency
    // differs from its statement's, and the comparison with the ledger would not be reached.
    QTest::newRow("EUR") << QByteArray(camt).replace("Ccy=\"DEM\"", "Ccy=\"EUR\"").replace("<Ccy>DEM</Ccy>", "<Ccy>EUR</Ccy>")
                         << QStringList{"Der Kontoauszug ist in EUR, das Haushaltsbuch wird in DM geführt.",
                                        "Er wird nicht abgeglichen: Beträge verschiedener Währungen lassen sich nicht vergleichen.",
                                        "Ein Haushaltsbuch in DM stellen Sie mit „Service“ › „Euro-Umstellung ...“ auf EUR um."};
    // Only a statement in EUR gets the third line, which points to the conversion of the ledger;
    // for USD two lines are expected.
    QTest::newRow("USD in MT940") << QByteArray(fixtureBytes(mt940May)).replace("DEM", "USD")
                                  << QStringList{"Der Kontoauszug ist in USD, das Haushaltsbuch wird in DM geführt.",
                                                 "Er wird nicht abgeglichen: Beträge verschiedener Währungen lassen sich nicht vergleichen."};
}

// Reading does not refuse a foreign currency; that is a separate step which needs the ledger's
// currency. No refusal is an empty optional, turned here into an empty list to match the rows.
void tst_bankfiles::refusesAnotherCurrency()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, refusal);
    QCOMPARE(currencyRefusal(read(content), dmCurrency()).value_or(QStringList()), refusal);
}

void tst_bankfiles::namesThePlaceOfAnEncodingFault()
{
    // The whole statement on one line, as some banks write it, and one Latin-1 byte in its UTF-8.
    QByteArray camt = fixtureBytes(camtMay);
    // Blanks take the place of the line feeds, so that words and attributes parted only by a line
    // break stay apart.
    camt.replace("\r", "").replace("\n", " ");
    const qsizetype umlaut = camt.indexOf("\xc3\xbc"); // the first "ü", after only ASCII
    // Also fails if there is no "ü" at all, as `indexOf` then gives -1.
    QVERIFY(umlaut > 1000);
    // Two bytes become one: 0xFC is "ü" in Latin-1 and cannot occur anywhere in UTF-8.
    camt.replace(umlaut, 2, "\xfc");
    try {
        read(camt);
        QFAIL("the file was read");
    } catch (const StatementError& error) {
        // Columns count from 1 and the index from 0. Since only ASCII precedes the fault, bytes
        // and characters agree: index 1200 would be column 1201.
        QCOMPARE(error.lines().value(1), QStringLiteral("Das XML ist beschädigt (Zeile 1, Spalte %1): Die Bytes an dieser Stelle sind "
                                                        "kein UTF-8 (die Kodierung der Datei).")
                                             .arg(umlaut + 1));
    }
}

void tst_bankfiles::refusesDeepNestingAtOnce()
{
    // A million nested elements: refused with a German message as soon as the depth is beyond any
    // bank's, without reading on (before, each end tag looked through every open element).
    QByteArray xml = "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><Stmt>";
    const int depth = 1'000'000;
    // Each level takes seven bytes, three for the start tag and four for the end tag; reserving
    // them spares the array from growing again and again.
    xml.reserve(xml.size() + qsizetype(depth) * 7);
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    // The end tags keep the XML well-formed, so the depth is the only thing to object to.
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    xml += "</Stmt></BkToCstmrStmt></Document>";
    QBuffer device(&xml);
    QVERIFY(device.open(QIODevice::ReadOnly));
    // Started after the text is built, so only the reading is timed.
    QElapsedTimer clock;
    clock.start();
    try {
        // Calls the CAMT reader directly on the buffer, without the file and the recognition of
        // its format that `read()` would add.
        readCamt(device, QStringLiteral("tief.xml"));
        QFAIL("the file was read");
    } catch (const StatementError& error) {
        QCOMPARE(error.lines().value(1), QStringLiteral("Das XML ist tiefer als 500 Ebenen verschachtelt (Zeile 1); so schreibt keine "
                                                        "Bank einen Kontoauszug."));
    }
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
}

void tst_bankfiles::readsHostileFilesInOnePass_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    // Five megabytes on one line: a million messages that end as soon as they begin.
    const QByteArray mt940 = fixtureBytes(mt940May);
    QTest::newRow("mt940 line of message ends") << mt940 + QByteArray("-}{4:").repeated(1'000'000) + "\n:61:"
                                                << "Zeile 17: Vor der Umsatzzeile :61: steht kein Anfangssaldo (:60F:).";
    // Here 2.500.000 headers follow each other without a message end between them, 7,5 million
    // bytes in one line.
    QTest::newRow("mt940 line of headers") << mt940 + QByteArray("{4:").repeated(2'500'000) + "\n:61:"
                                           << "Zeile 17: Vor der Umsatzzeile :61: steht kein Anfangssaldo (:60F:).";
    // Two hundred thousand statements, each of another account.
    QByteArray camt = "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt>\n";
    for (int i = 0; i < 200'000; ++i)
        camt += "<Stmt><Acct><Id><Othr><Id>" + QByteArray::number(i) + "</Id></Othr></Id></Acct></Stmt>\n";
    camt += "</BkToCstmrStmt></Document>\n";
    QTest::newRow("camt of many accounts") << camt << "Zeile 52: Die Datei enthält Auszüge von mehr als 50 Konten";
}

void tst_bankfiles::readsHostileFilesInOnePass()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    // The time includes writing the file to disk, as `read()` does both.
    QElapsedTimer clock;
    clock.start();
    try {
        read(content);
        QFAIL("the file was read");
    } catch (const StatementError& error) {
        QVERIFY2(error.lines().value(1).startsWith(reason), qPrintable(error.lines().value(1)));
    }
    // Read piece by piece anew from each piece on, these take hours.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
}

// `mandate` is the value of the key MREF, and "" where the text has none.
void tst_bankfiles::readsTheSepaKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QString>("mandate");
    // No blank parts the keys, so a value ends where the next known key begins: the mandate stops
    // before CRED+, and its own hyphens belong to it.
    QTest::newRow("keys glued") << "EREF+RE123456MREF+KD-12345-002CRED+DE11ZZZ00000123456SVWZ+Domain-Provider RE123456"
                                << "Domain-Provider RE123456" << "KD-12345-002";
    // The purpose ends at ABWA+, and the blank before that key is not part of it.
    QTest::newRow("purpose first") << "SVWZ+Miete Mai ABWA+Oma Erna" << "Miete Mai" << "";
    QTest::newRow("after a purpose code") << "PURP+RINP Dauerauftrag/RateSVWZ+Spende" << "Spende" << "";
    QTest::newRow("no keys") << "Miete Mai" << "Miete Mai" << "";
    // Without SVWZ+ the whole text is the purpose, keys included, so that the user still sees
    // something; the mandate is found all the same.
    QTest::newRow("no purpose") << "EREF+NOTPROVIDED MREF+M-1" << "EREF+NOTPROVIDED MREF+M-1" << "M-1";
}

// The purpose and the single keys come from two separate functions, so both are checked on the
// same text.
void tst_bankfiles::readsTheSepaKeys()
{
    QFETCH(QString, text);
    QFETCH(QString, purpose);
    QFETCH(QString, mandate);
    QCOMPARE(sepaPurpose(text), purpose);
    QCOMPARE(readSepaText(text).parts.value(QStringLiteral("MREF")), mandate);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_bankfiles)
#include "tst_bankfiles.moc"
