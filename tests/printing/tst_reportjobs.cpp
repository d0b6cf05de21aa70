/*
 * Runs the report jobs against a fresh test ledger and checks what each one hands to the report
 * engine: layout file, selection formula, formula fields and heading note. The engine is replaced
 * by a recorder, so nothing is printed; a job that reaches run() leaves a snapshot, and one that
 * fails or refuses leaves none. Before a test function or data row starts, init() rebuilds ledger
 * and recorder with fixed row IDs, and the expected formulas depend on these. The later tests
 * cover name lookup, the order in which a job sets things before it fails, and periods whose
 * bookings were replaced by a balance.
 */
#include "printing/reportengine.h"
#include "printing/reportjobs.h"
#include "core/dates.h"
#include "core/errors.h"
#include "common/messages.h"
#include "core/names.h"
#include "testledger.h"

#include <QDir>
#include <QTest>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// What the engine held when a job ran it.
struct Run {
    // The field order matters: run() fills this struct by position with a braced list, so a
    // reordered or inserted field must be matched there.
    QString reportFile;
    QString selectionFormula;
    std::array<QString, 3> formulas;
    QString headingNote;
};

// Stands in for a real engine by overriding only run(). The jobs set the inherited fields as
// usual, and run() copies them at that moment, so a later job on the same engine cannot alter an
// earlier record.
class RecordingEngine final : public ReportEngine {
public:
    void run() override { runs.append({reportFile(), selectionFormula(), formulas(), headingNote()}); }
    QList<Run> runs;
};

} // namespace

// Qt Test calls the private slots as tests, with init() before and cleanup() after each function
// and each data row. A slot ending in _data supplies the rows for the slot of the same name
// without the suffix.
class tst_reportjobs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void statementOfAnAccount();
    void overviewOfACategory();
    void balancesToday();
    void balancesPerKeyDate();
    void monthCompilation_data();
    void monthCompilation();
    void standingOrdersStillRunning();
    void accountsAndCategories();
    void namesWithQuotesAreLookedUpAndShownUnchanged();
    void liveAccountWinsOverADeletedOneOfTheSameName();
    void unknownNameFailsBeforeAnythingIsSet();
    void dateThatIsNoDateFailsAfterTheFormulaFields();
    void frozenPeriod_data();
    void frozenPeriod();

private:
    // Expected path of a layout file: the jobs must look for it in the ledger's own directory.
    QString layout(const QString& file) const { return QDir(m_ledger->dir()).filePath(file); }

    std::unique_ptr<TestLedger> m_ledger;
    // Lives as long as the test object, so fields and runs left by one test would show up in the
    // next if init() did not assign a new engine.
    RecordingEngine m_rpt;
};

// Sets up the rows whose IDs the tests write out literally. Accounts are numbered from 1, so
// Girokonto, added third, gets 3; the category counter is set to 15, so Miete gets 16. Adding
// another account before Girokonto or another category before Miete would break the expected
// formulas.
void tst_reportjobs::init()
{
    m_ledger = std::make_unique<TestLedger>();
    m_rpt = RecordingEngine();
    // Counting starts afresh after the delivered rows, as in a ledger the user began with.
    m_ledger->db().run(QStringLiteral("UPDATE sqlite_sequence SET seq = 0 WHERE name = 'Konto'"));
    // SQLite gives an AUTOINCREMENT table's next row an ID above the stored sequence value, hence
    // 15 for the wanted 16.
    m_ledger->db().run(QStringLiteral("UPDATE sqlite_sequence SET seq = 15 WHERE name = 'Rubrik'"));
    m_ledger->addKonto(QStringLiteral("Bargeld"));
    m_ledger->addKonto(QStringLiteral("Sparbuch"));
    m_ledger->addKonto(QStringLiteral("Girokonto")); // ID 3
    m_ledger->addRubrik(QStringLiteral("Miete"));     // ID 16
}

void tst_reportjobs::cleanup()
{
    m_ledger.reset();
}

void tst_reportjobs::statementOfAnAccount()
{
    PrintInputs in;
    in.konto = QStringLiteral("Girokonto");
    in.von = QStringLiteral("01.03.1997");
    in.bis = QStringLiteral("15.03.1997");
    AuszugDrucken(m_ledger->context(), m_rpt, in);
    QCOMPARE(m_rpt.runs.size(), 1);
    const Run& run = m_rpt.runs.first();
    QCOMPARE(run.reportFile, layout(QStringLiteral("Auszug.rpt")));
    // The account's name is resolved to its ID, and the dates typed as day.month.year become
    // Date(year,month,day) without leading zeros: 01.03.1997 turns into Date(1997,3,1). Both ends
    // of the period are included.
    QCOMPARE(run.selectionFormula, QStringLiteral("{Buchung.KontoID} = 3 and {Buchung.Datum} >= Date(1997,3,1) and "
                                                  "{Buchung.Datum} <= Date(1997,3,15)"));
    QCOMPARE(run.formulas[0], QStringLiteral("Von = \"01.03.1997\""));
    QCOMPARE(run.formulas[1], QStringLiteral("Bis = \"15.03.1997\""));
    QCOMPARE(run.formulas[2], QStringLiteral("Konto = \"Girokonto\""));
}

void tst_reportjobs::overviewOfACategory()
{
    PrintInputs in;
    in.rubrik = QStringLiteral("Miete");
    in.von = QStringLiteral("01.01.1997");
    in.bis = QStringLiteral("31.12.1997");
    AusgabenEinnahmenDrucken(m_ledger->context(), m_rpt, in);
    // value(0) yields a default Run when nothing was recorded, so a job that did not run shows up
    // as a failed comparison instead of an out-of-range access.
    const Run& run = m_rpt.runs.value(0);
    QCOMPARE(run.reportFile, layout(QStringLiteral("AusEin.rpt")));
    QCOMPARE(run.selectionFormula, QStringLiteral("{Buchung.RubrikID} = 16 and {Buchung.Datum} >= Date(1997,1,1) and "
                                                  "{Buchung.Datum} <= Date(1997,12,31)"));
    QCOMPARE(run.formulas[0], QStringLiteral("Von = \"01.01.1997\""));
    QCOMPARE(run.formulas[1], QStringLiteral("Bis = \"31.12.1997\""));
    QCOMPARE(run.formulas[2], QStringLiteral("Rubrik = \"Miete\""));
}

void tst_reportjobs::balancesToday()
{
    // One minute before midnight: the time of day must not push the key date on to the 16th.
    m_ledger->clock().set(QDateTime(QDate(1997, 3, 15), QTime(23, 59)));
    AktuelleDrucken(m_ledger->context(), m_rpt);
    const Run& run = m_rpt.runs.value(0);
    QCOMPARE(run.reportFile, layout(QStringLiteral("Aktuell.rpt")));
    QCOMPARE(run.selectionFormula, QStringLiteral("{Buchung.Datum} <= Date(1997,3,15)"));
    QCOMPARE(run.formulas[0], QStringLiteral("Per = \"per 15.03.1997\""));
    QVERIFY(run.formulas[1].isEmpty() && run.formulas[2].isEmpty());
}

void tst_reportjobs::balancesPerKeyDate()
{
    PrintInputs in;
    in.per = QStringLiteral("01.01.1990"); // before the first booking: the report still runs
    // Uses the same layout and the same field as today's balances; only the source of the key date
    // differs, here the input instead of the clock.
    AllePerDrucken(m_ledger->context(), m_rpt, in);
    const Run& run = m_rpt.runs.value(0);
    QCOMPARE(run.reportFile, layout(QStringLiteral("Aktuell.rpt")));
    QCOMPARE(run.selectionFormula, QStringLiteral("{Buchung.Datum} <= Date(1990,1,1)"));
    QCOMPARE(run.formulas[0], QStringLiteral("Per = \"per 01.01.1990\""));
}

void tst_reportjobs::monthCompilation_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("monthName");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("heading");
    // The month input counts from zero, so 1 is February. The last day has to come from the
    // calendar: 29 in 1996, 28 in 1997.
    QTest::newRow("February of a leap year") << 1 << "Februar" << "1996"
        << "{Buchung.KontoID} = 3 and {Buchung.Datum} >= Date(1996,2,1) and {Buchung.Datum} <= Date(1996,2,29)"
        << "Monat = \"für den Monat Februar 1996\"";
    QTest::newRow("February") << 1 << "Februar" << "1997"
        << "{Buchung.KontoID} = 3 and {Buchung.Datum} >= Date(1997,2,1) and {Buchung.Datum} <= Date(1997,2,28)"
        << "Monat = \"für den Monat Februar 1997\"";
    QTest::newRow("March") << 2 << "März" << "1997"
        << "{Buchung.KontoID} = 3 and {Buchung.Datum} >= Date(1997,3,1) and {Buchung.Datum} <= Date(1997,3,31)"
        << "Monat = \"für den Monat März 1997\"";
    QTest::newRow("April has 30 days") << 3 << "April" << "1997"
        << "{Buchung.KontoID} = 3 and {Buchung.Datum} >= Date(1997,4,1) and {Buchung.Datum} <= Date(1997,4,30)"
        << "Monat = \"für den Monat April 1997\"";
    // The highest month index, 11, where working out the last day must not slip into the next
    // year.
    QTest::newRow("December") << 11 << "Dezember" << "2002"
        << "{Buchung.KontoID} = 3 and {Buchung.Datum} >= Date(2002,12,1) and {Buchung.Datum} <= Date(2002,12,31)"
        << "Monat = \"für den Monat Dezember 2002\"";
}

// The number in monat decides the date range, while monatText is only put into the heading
// together with the year. The account is taken from konto2, which is why konto is filled with a
// different name.
void tst_reportjobs::monthCompilation()
{
    QFETCH(int, month);
    QFETCH(QString, monthName);
    QFETCH(QString, year);
    QFETCH(QString, formula);
    QFETCH(QString, heading);
    PrintInputs in;
    in.konto2 = QStringLiteral("Girokonto");
    in.konto = QStringLiteral("Bargeld"); // the statement's account plays no part
    in.monat = month;
    in.monatText = monthName;
    in.jahr = year;
    ZusammenstellungDrucken(m_ledger->context(), m_rpt, in);
    const Run& run = m_rpt.runs.value(0);
    QCOMPARE(run.reportFile, layout(QStringLiteral("Zusammen.rpt")));
    QCOMPARE(run.selectionFormula, formula);
    QCOMPARE(run.formulas[0], heading);
    QCOMPARE(run.formulas[1], QStringLiteral("Konto = \"Girokonto\""));
    QVERIFY(run.formulas[2].isEmpty());
}

void tst_reportjobs::standingOrdersStillRunning()
{
    // No clock is set here, so the date in the expected formula, 31.05.1997, is the day a new
    // TestLedger starts with. The frozen-period rows for today's balances rely on the same day.
    DauerbuchungDrucken(m_ledger->context(), m_rpt);
    const Run& run = m_rpt.runs.value(0);
    QCOMPARE(run.reportFile, layout(QStringLiteral("Dauerbuchung.rpt")));
    QCOMPARE(run.selectionFormula, QStringLiteral("{Dauerbuchung.letzte} >= Date(1997,5,31)"));
    QCOMPARE(run.formulas, (std::array<QString, 3>{}));
}

// Two plain lists without a period or a choice: both must leave the selection and the three fields
// empty. They share one engine, so the runs are told apart by their order.
void tst_reportjobs::accountsAndCategories()
{
    KontoDrucken(m_ledger->context(), m_rpt);
    RubrikDrucken(m_ledger->context(), m_rpt);
    QCOMPARE(m_rpt.runs.size(), 2);
    QCOMPARE(m_rpt.runs[0].reportFile, layout(QStringLiteral("Konto.rpt")));
    QCOMPARE(m_rpt.runs[1].reportFile, layout(QStringLiteral("Rubrik.rpt")));
    for (const Run& run : m_rpt.runs) {
        QVERIFY(run.selectionFormula.isEmpty());
        QCOMPARE(run.formulas, (std::array<QString, 3>{}));
    }
}

void tst_reportjobs::namesWithQuotesAreLookedUpAndShownUnchanged()
{
    // The single quote would end a text literal in SQL and the double quote one in a report
    // formula, so a name with both checks the lookup and the display at once.
    const int oma = m_ledger->addKonto(QStringLiteral("Omas 'Spar\"buch\""));
    const int drinks = m_ledger->addRubrik(QStringLiteral("Getränke \"Zum Ochsen\""));
    PrintInputs in;
    in.konto = QStringLiteral("Omas 'Spar\"buch\"");
    in.konto2 = in.konto;
    in.rubrik = QStringLiteral("Getränke \"Zum Ochsen\"");
    in.von = QStringLiteral("01.03.1997");
    in.bis = QStringLiteral("31.03.1997");
    in.monat = 2;
    in.monatText = QStringLiteral("März");
    in.jahr = QStringLiteral("1997");
    AuszugDrucken(m_ledger->context(), m_rpt, in);
    AusgabenEinnahmenDrucken(m_ledger->context(), m_rpt, in);
    ZusammenstellungDrucken(m_ledger->context(), m_rpt, in);
    QCOMPARE(m_rpt.runs.size(), 3);
    QVERIFY(m_rpt.runs[0].selectionFormula.startsWith(QStringLiteral("{Buchung.KontoID} = %1 and").arg(oma)));
    // Inside the formula text each double quote of the name is doubled. The name ends in a quote
    // itself, so the text closes with three: two for the name's last character and one as
    // delimiter.
    QCOMPARE(m_rpt.runs[0].formulas[2], QStringLiteral("Konto = \"Omas 'Spar\"\"buch\"\"\""));
    QVERIFY(m_rpt.runs[1].selectionFormula.startsWith(QStringLiteral("{Buchung.RubrikID} = %1 and").arg(drinks)));
    QCOMPARE(m_rpt.runs[1].formulas[2], QStringLiteral("Rubrik = \"Getränke \"\"Zum Ochsen\"\"\""));
    QCOMPARE(m_rpt.runs[2].formulas[1], QStringLiteral("Konto = \"Omas 'Spar\"\"buch\"\"\""));
}

void tst_reportjobs::liveAccountWinsOverADeletedOneOfTheSameName()
{
    const int deleted = m_ledger->addKonto(QStringLiteral("Haushalt"), QStringLiteral("1997-01-01"));
    const int live = m_ledger->addKonto(QStringLiteral("Haushalt"));
    // Makes sure the deleted row has the lower ID; otherwise a lookup that simply takes the first
    // match would pass as well.
    QVERIFY(deleted < live);
    PrintInputs in;
    in.konto = QStringLiteral("Haushalt");
    in.von = QStringLiteral("01.03.1997");
    in.bis = QStringLiteral("15.03.1997");
    AuszugDrucken(m_ledger->context(), m_rpt, in);
    // The space after the number keeps an ID from matching as the mere beginning of a longer one,
    // such as 5 in 50.
    QVERIFY(m_rpt.runs.value(0).selectionFormula.startsWith(QStringLiteral("{Buchung.KontoID} = %1 ").arg(live)));
}

void tst_reportjobs::unknownNameFailsBeforeAnythingIsSet()
{
    PrintInputs in;
    in.konto = QStringLiteral("Gibt es nicht");
    // The unknown name goes into all three name fields, so each job fails at its own lookup,
    // whichever field it reads. The dates are valid and cannot be the cause.
    in.konto2 = in.konto;
    in.rubrik = in.konto;
    in.von = QStringLiteral("01.03.1997");
    in.bis = QStringLiteral("15.03.1997");
    in.monat = 2;
    in.jahr = QStringLiteral("1997");
    const std::function<void()> jobs[] = {
        [&] { AuszugDrucken(m_ledger->context(), m_rpt, in); },
        [&] { AusgabenEinnahmenDrucken(m_ledger->context(), m_rpt, in); },
        [&] { ZusammenstellungDrucken(m_ledger->context(), m_rpt, in); },
    };
    for (const auto& job : jobs) {
        try {
            job();
            // QFAIL records the failure and returns from the test function, so the catch below
            // does not swallow it.
            QFAIL("a name without a row was accepted");
        } catch (const Error& error) {
            QCOMPARE(error.number(), 3021);
        }
    }
    QVERIFY(m_rpt.runs.isEmpty());
    // All three jobs used this one engine, so empty fields here show that each looks up its name
    // before it sets the layout or a formula field.
    QVERIFY(m_rpt.reportFile().isEmpty());
    QVERIFY(m_rpt.formula(0).isEmpty());
}

// Pins down the order within the statement job: the dates go into the formula fields as typed, and
// only afterwards are they parsed for the selection. So 31.02.1997 still appears in the first
// field, while the selection stays empty and nothing runs.
void tst_reportjobs::dateThatIsNoDateFailsAfterTheFormulaFields()
{
    PrintInputs in;
    in.konto = QStringLiteral("Girokonto");
    in.von = QStringLiteral("31.02.1997");
    in.bis = QStringLiteral("15.03.1997");
    try {
        AuszugDrucken(m_ledger->context(), m_rpt, in);
        QFAIL("31.02.1997 was taken for a date");
    } catch (const Error& error) {
        QCOMPARE(error.number(), 13);
    }
    QVERIFY(m_rpt.runs.isEmpty());
    QCOMPARE(m_rpt.formula(0), QStringLiteral("Von = \"31.02.1997\""));
    QVERIFY(m_rpt.selectionFormula().isEmpty());

    in.per = QStringLiteral("");
    QVERIFY_THROWS_EXCEPTION(Error, AllePerDrucken(m_ledger->context(), m_rpt, in));
    // The engine still holds the fields from the failed statement, so only the absence of a run
    // says something about this second job.
    QVERIFY(m_rpt.runs.isEmpty());
}

// Sets out how each job treats a period touching the frozen one. Statements and category overviews
// still run but carry a note if they start on or before the freeze date. Balances are refused for
// a key date before the freeze date, and a compilation for a month that lies within the frozen
// period.
void tst_reportjobs::frozenPeriod_data()
{
    QTest::addColumn<QDate>("freezeDate");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("date"); // the period's first day, the key date, or the month's first day
    QTest::addColumn<QStringList>("refusal"); // empty: the report runs
    QTest::addColumn<bool>("marked");         // the run's heading says the period reaches into the frozen one

    const QDate march(1997, 3, 31);
    const QStringList frozenMonth{QStringLiteral("Der Monat ist festgeschrieben: Die Buchungen bis zum 31.03.1997"),
                                  QStringLiteral("sind in einem Saldo je Konto zusammengefasst. Einnahmen und"),
                                  QStringLiteral("Ausgaben dieses Monats lassen sich daher nicht mehr ermitteln.")};
    // Builds the expected refusal for balances; the first date is the freeze date, the second the
    // key date asked for.
    const auto frozenKeyDate = [](const QString& freezeDate, const QString& keyDate) {
        return QStringList{QStringLiteral("Die Kontostände sind bis zum %1 festgeschrieben: Die").arg(freezeDate),
                           QStringLiteral("Buchungen bis zu diesem Tag sind in einem Saldo je Konto"),
                           QStringLiteral("zusammengefasst. Die Kontostände per %1 lassen sich").arg(keyDate),
                           QStringLiteral("daher nicht mehr ermitteln.")};
    };
    QTest::newRow("statement from before the freeze date") << march << "Auszug" << "15.03.1997" << QStringList() << true;
    QTest::newRow("statement from the freeze date") << march << "Auszug" << "31.03.1997" << QStringList() << true;
    QTest::newRow("statement from the day after") << march << "Auszug" << "01.04.1997" << QStringList() << false;
    QTest::newRow("category overview from before") << march << "AusEin" << "01.01.1997" << QStringList() << true;
    QTest::newRow("category overview from the day after") << march << "AusEin" << "01.04.1997" << QStringList() << false;
    QTest::newRow("balances per the day before the freeze date")
        << march << "AllePer" << "30.03.1997" << frozenKeyDate("31.03.1997", "30.03.1997") << false;
    // The freeze date itself is allowed because the balance that replaces the older bookings
    // carries that date; one day earlier, on 30.03.1997, there is nothing left to add up.
    QTest::newRow("balances per the freeze date") << march << "AllePer" << "31.03.1997" << QStringList() << false;
    QTest::newRow("today's balances, the month before frozen") << march << "Aktuell" << "" << QStringList() << false;
    // The key date comes from the ledger's clock, 31.05.1997. That lies before the freeze date
    // 30.06.1997, so even today's balances are refused, whereas with a freeze at the end of March
    // they run.
    QTest::newRow("today's balances, the current month frozen")
        << QDate(1997, 6, 30) << "Aktuell" << "" << frozenKeyDate("30.06.1997", "31.05.1997") << false;
    QTest::newRow("compilation of the freeze date's month") << march << "Zusammen" << "01.03.1997" << frozenMonth << false;
    QTest::newRow("compilation of an earlier month") << march << "Zusammen" << "01.02.1997" << frozenMonth << false;
    QTest::newRow("compilation of the month after") << march << "Zusammen" << "01.04.1997" << QStringList() << false;
}

void tst_reportjobs::frozenPeriod()
{
    QFETCH(QDate, freezeDate);
    QFETCH(QString, job);
    QFETCH(QString, date);
    QFETCH(QStringList, refusal);
    QFETCH(bool, marked);
    const int miete = 16;
    m_ledger->addBuchung(3, miete, -50000, QDate(1997, 4, 3));
    // The only point where freezeDate enters the ledger, so the jobs must recognise the frozen
    // period from what this call stores.
    m_ledger->addBalanceBooking(3, 120000, freezeDate);

    PrintInputs in;
    in.konto = in.konto2 = QStringLiteral("Girokonto");
    in.rubrik = QStringLiteral("Miete");
    // One date column serves several jobs: it fills the start of the period and the key date, and
    // below it also gives month and year. The end, 30.04.1997, lies after every start date in the
    // rows.
    in.von = in.per = date;
    in.bis = QStringLiteral("30.04.1997");
    // 01.03.1997 gives monat 2 and jahr 1997. If no date can be read, the invalid QDate yields
    // month 0 and so monat -1, which does not matter to AktuelleDrucken, as it takes no inputs.
    const QDate first = parseDate(date).value_or(QDate());
    in.monat = first.month() - 1;
    in.jahr = QString::number(first.year());
    Context& context = m_ledger->context();
    // Names not listed here fall through to the compilation, so a new job in the data rows needs
    // its own branch.
    if (job == u"Auszug")
        AuszugDrucken(context, m_rpt, in);
    else if (job == u"AusEin")
        AusgabenEinnahmenDrucken(context, m_rpt, in);
    else if (job == u"AllePer")
        AllePerDrucken(context, m_rpt, in);
    else if (job == u"Aktuell")
        AktuelleDrucken(context, m_rpt);
    else
        ZusammenstellungDrucken(context, m_rpt, in);

    const auto& shown = m_ledger->messages().shown;
    // A refusal is not an exception: the job shows one message without an icon and returns
    // normally, with nothing run.
    if (!refusal.isEmpty()) {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().lines, refusal);
        QCOMPARE(shown.first().icon, MessageIcon::None);
        QVERIFY(m_rpt.runs.isEmpty());
        return;
    }
    QVERIFY(shown.isEmpty());
    QCOMPARE(m_rpt.runs.size(), 1);
    const QString note = m_rpt.runs.first().headingNote;
    // The note is written out with 31.03.1997, so rows with marked set to true must use that
    // freeze date.
    QCOMPARE(note, marked ? QStringLiteral("Festgeschrieben bis 31.03.1997: Die Buchungen bis zu diesem Tag sind durch "
                                           "einen Saldo je Konto ersetzt.")
                          : QString());
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_reportjobs)
#include "tst_reportjobs.moc"
