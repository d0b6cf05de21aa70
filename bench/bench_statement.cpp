// bench_statement: "Kontoauszug abgleichen" on a ledger of a million bookings.
//
//   bench_statement [--ledger=FILE] [--plans] [Google Benchmark flags]
//
// A statement of 100,000 lines is made from the busiest account's latest bookings, as a bank would
// state them: every third line booked by the bank one to three days after the ledger's date, every
// hundredth booking not on the statement, every 97th line with an amount the ledger lacks. It is
// written once as CAMT.053, MT940 and CSV into a temporary folder.
//
// ReadAndCompare/<format> is what the user waits for after "Einlesen": the file looked at and read
// (openStatementFile, readStatement) and compared with the account's bookings (reconcile: the
// bookings of the period and seven days around it in one query through BuchungKontoDatum, the
// matching in memory, the balances, the proposed categories). Read/<format> is the reading alone,
// Compare the comparison alone, CompareUnknownCounterparties the comparison when the proposed
// categories have to look through every booking of the account. TakeOver is "Übernehmen" on a fresh copy of the ledger whose
// bookings of the statement's period were unticked first: every matched booking ticked and every
// missing line booked, in one transaction written through to the disk.
//
// Before the benchmarks the EXPLAIN QUERY PLAN of the comparison's queries is printed; --plans
// prints only that. The benchmarks work on a copy of the ledger.

#include "bookings/balancebooking.h"
#include "core/database.h"
#include "core/dates.h"
#include "core/names.h"
#include "ledgergenerator.h"
#include "statement/reconciliation.h"
#include "statement/statementfile.h"
#include "statement/takeover.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

constexpr int statementLines = 100'000;
const QDateTime now(QDate(2026, 12, 31), QTime(12, 0));

QString ledgerFile;
int account = 0;
int category = 0;
std::unique_ptr<QTemporaryDir> folder;
Statement made; // the statement as it was made, before it was written

QString file(StatementFormat format)
{
    switch (format) {
    case StatementFormat::Camt053:
        return folder->filePath(QStringLiteral("auszug.xml"));
    case StatementFormat::Mt940:
        return folder->filePath(QStringLiteral("auszug.sta"));
    case StatementFormat::Csv:
        break;
    }
    return folder->filePath(QStringLiteral("auszug.csv"));
}

void makeStatement(const Database& db)
{
    const ResultPart ordinary = allButBalanceBookings();
    QSqlQuery q = db.run(QStringLiteral("SELECT Datum, Betrag, Bemerkung FROM Buchung WHERE KontoID = ? AND ") + ordinary.condition
                             + QStringLiteral(" ORDER BY Datum DESC LIMIT ?"),
                         QVariantList{account} + ordinary.values + QVariantList{statementLines + statementLines / 50});
    QList<StatementLine> lines;
    int n = 0;
    while (q.next() && lines.size() < statementLines) {
        ++n;
        if (n % 100 == 0)
            continue; // not on the statement
        StatementLine line;
        line.bookingDate = dateFromIso(q.value(0).toString()).addDays(n % 3 == 0 ? 1 + (n / 3) % 3 : 0);
        line.valueDate = line.bookingDate;
        line.amount = q.value(1).toLongLong() + (n % 97 == 0 ? 1 : 0);
        line.counterparty = n % 7 == 0 ? QStringLiteral("Stadtwerke Musterstadt") : QStringLiteral("Händler %1").arg(n % 500);
        line.text = q.value(2).toString();
        lines.prepend(line);
    }
    made.format = StatementFormat::Camt053;
    made.currency = QStringLiteral("EUR");
    made.lines = lines;
    completePeriod(made);
    const Cents opening = accountBalanceAt(db, account, made.from.addDays(-1));
    Cents closing = opening;
    for (const StatementLine& line : std::as_const(made.lines))
        closing += line.amount;
    made.opening = StatedBalance{made.from.addDays(-1), opening};
    made.closing = StatedBalance{made.to, closing};
}

QString decimal(Cents cents, QChar point)
{
    const Cents magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2%3").arg(magnitude / 100).arg(point).arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

void writeCamt()
{
    QFile out(file(StatementFormat::Camt053));
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the CAMT file");
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(QStringLiteral("urn:iso:std:iso:20022:tech:xsd:camt.053.001.02"));
    xml.writeStartElement(QStringLiteral("Document"));
    xml.writeStartElement(QStringLiteral("BkToCstmrStmt"));
    xml.writeStartElement(QStringLiteral("Stmt"));
    xml.writeStartElement(QStringLiteral("FrToDt"));
    xml.writeTextElement(QStringLiteral("FrDtTm"), isoDate(made.from) + QStringLiteral("T00:00:00"));
    xml.writeTextElement(QStringLiteral("ToDtTm"), isoDate(made.to) + QStringLiteral("T23:59:59"));
    xml.writeEndElement();
    const auto amount = [&xml](Cents cents) {
        xml.writeStartElement(QStringLiteral("Amt"));
        xml.writeAttribute(QStringLiteral("Ccy"), QStringLiteral("EUR"));
        xml.writeCharacters(decimal(cents, u'.'));
        xml.writeEndElement();
        xml.writeTextElement(QStringLiteral("CdtDbtInd"), cents < 0 ? QStringLiteral("DBIT") : QStringLiteral("CRDT"));
    };
    for (const auto& [code, balance] : {std::pair{QStringLiteral("PRCD"), *made.opening}, std::pair{QStringLiteral("CLBD"), *made.closing}}) {
        xml.writeStartElement(QStringLiteral("Bal"));
        xml.writeStartElement(QStringLiteral("Tp"));
        xml.writeStartElement(QStringLiteral("CdOrPrtry"));
        xml.writeTextElement(QStringLiteral("Cd"), code);
        xml.writeEndElement();
        xml.writeEndElement();
        amount(balance.amount);
        xml.writeStartElement(QStringLiteral("Dt"));
        xml.writeTextElement(QStringLiteral("Dt"), isoDate(balance.date));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    for (const StatementLine& line : std::as_const(made.lines)) {
        xml.writeStartElement(QStringLiteral("Ntry"));
        amount(line.amount);
        xml.writeTextElement(QStringLiteral("Sts"), QStringLiteral("BOOK"));
        xml.writeStartElement(QStringLiteral("BookgDt"));
        xml.writeTextElement(QStringLiteral("Dt"), isoDate(line.bookingDate));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("ValDt"));
        xml.writeTextElement(QStringLiteral("Dt"), isoDate(line.valueDate));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("NtryDtls"));
        xml.writeStartElement(QStringLiteral("TxDtls"));
        xml.writeStartElement(QStringLiteral("RltdPties"));
        xml.writeStartElement(line.amount < 0 ? QStringLiteral("Cdtr") : QStringLiteral("Dbtr"));
        xml.writeTextElement(QStringLiteral("Nm"), line.counterparty);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("RmtInf"));
        xml.writeTextElement(QStringLiteral("Ustrd"), line.text);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndDocument();
}

QString shortDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyMMdd"));
}

void writeMt940()
{
    QFile out(file(StatementFormat::Mt940));
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the MT940 file");
    QTextStream text(&out);
    const auto balance = [](const StatedBalance& b) {
        return QStringLiteral("%1%2EUR%3").arg(QChar(b.amount < 0 ? u'D' : u'C'), shortDate(b.date), decimal(b.amount, u','));
    };
    text << ":20:STARTUMS\r\n:25:10020030/1234567\r\n:28C:1/1\r\n:60F:" << balance(*made.opening) << "\r\n";
    for (const StatementLine& line : std::as_const(made.lines)) {
        text << ":61:" << shortDate(line.valueDate) << line.bookingDate.toString(QStringLiteral("MMdd")) << (line.amount < 0 ? "D" : "C")
             << decimal(line.amount, u',') << "NMSCNONREF\r\n";
        text << ":86:166?00UEBERWEISUNG?20" << line.text.left(27) << "?32" << line.counterparty.left(27) << "\r\n";
    }
    text << ":62F:" << balance(*made.closing) << "\r\n-\r\n";
}

void writeCsv()
{
    QFile out(file(StatementFormat::Csv));
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the CSV file");
    QTextStream text(&out);
    text << "\"Kontonummer\";\"1234567\"\r\n\r\n\"Buchungstag\";\"Valuta\";\"Empfänger\";\"Verwendungszweck\";\"Betrag\"\r\n";
    for (const StatementLine& line : std::as_const(made.lines)) {
        text << formatDate(line.bookingDate) << ';' << formatDate(line.valueDate) << ";\"" << line.counterparty << "\";\""
             << QString(line.text).replace(u'"', QStringLiteral("\"\"")) << "\";" << (line.amount < 0 ? "-" : "")
             << decimal(line.amount, u',') << "\r\n";
    }
}

Statement readFile(StatementFormat format)
{
    const StatementFile opened = openStatementFile(file(format));
    return readStatement(opened, guessCsvColumns(opened.csv));
}

void Read(benchmark::State& state, StatementFormat format)
{
    try {
        qsizetype lines = 0;
        for (auto _ : state)
            lines = readFile(format).lines.size();
        state.counters["lines"] = double(lines);
        state.counters["MB"] = double(QFile(file(format)).size()) / 1e6;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void ReadAndCompare(benchmark::State& state, StatementFormat format)
{
    try {
        const auto db = Database::open(ledgerFile);
        Reconciliation r;
        for (auto _ : state)
            r = reconcile(*db, account, readFile(format));
        state.counters["matched"] = double(r.matched.size());
        state.counters["missing"] = double(r.missingInLedger.size());
        state.counters["unmatched"] = double(r.missingOnStatement.size());
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void Compare(benchmark::State& state)
{
    const auto db = Database::open(ledgerFile);
    for (auto _ : state)
        benchmark::DoNotOptimize(reconcile(*db, account, made));
}

// The worst case of the proposed categories: every missing line has a counterparty no booking names,
// so the remarks of all the account's bookings are walked back from the statement's end.
void CompareUnknownCounterparties(benchmark::State& state)
{
    const auto db = Database::open(ledgerFile);
    Statement unknown = made;
    for (qsizetype i = 0; i < unknown.lines.size(); i += 97)
        unknown.lines[i].counterparty = QStringLiteral("Unbekannt %1").arg(i);
    Reconciliation r;
    for (auto _ : state)
        r = reconcile(*db, account, unknown);
    state.counters["missing"] = double(r.missingInLedger.size());
}

// The latest `lines` lines of the statement as a statement of their own (no stated balances).
Statement latestLines(qsizetype lines)
{
    if (lines >= made.lines.size())
        return made;
    Statement part = made;
    part.lines = made.lines.mid(made.lines.size() - lines);
    part.from = QDate();
    part.to = QDate();
    part.opening.reset();
    part.closing.reset();
    completePeriod(part);
    return part;
}

// recorded: as the program takes over (the command recorded for undo); otherwise inside an unnamed
// outer transaction, which records nothing: the difference is what the recording costs.
void TakeOver(benchmark::State& state, qsizetype lines, bool recorded)
{
    const Statement statement = latestLines(lines);
    try {
        qint64 ticked = 0, booked = 0, historyBytes = 0;
        for (auto _ : state) {
            state.PauseTiming();
            QTemporaryDir copyDir;
            const QString copy = copyDir.filePath(QStringLiteral("zelvin.mdb"));
            if (!QFile::copy(ledgerFile, copy))
                throw std::runtime_error("cannot copy the ledger");
            auto db = Database::open(copy);
            db->run(QStringLiteral("UPDATE Buchung SET gecheckt = NULL WHERE KontoID = ? AND Datum >= ? AND Datum <= ?"),
                    {account, isoDate(made.from), isoDate(made.to)});
            const Reconciliation r = reconcile(*db, account, statement);
            QHash<int, int> categories;
            for (int i = 0; i < int(r.missingInLedger.size()); ++i)
                categories.insert(i, category);
            const Takeover takeover = takeoverOf(r, categories);
            state.ResumeTiming();
            TakeoverResult result;
            if (recorded) {
                result = takeOver(*db, takeover, now);
            } else {
                Transaction unrecorded(*db);
                result = takeOver(*db, takeover, now);
                unrecorded.commit();
            }
            state.PauseTiming();
            if (result.outcome != TakeoverOutcome::Done)
                throw std::runtime_error("the takeover was refused");
            ticked = result.ticked;
            booked = result.booked;
            historyBytes = db->value(QStringLiteral("SELECT coalesce(max(length(Aenderung)), 0) FROM Aenderungsverlauf")).toLongLong();
            db.reset();
            state.ResumeTiming();
        }
        state.counters["ticked"] = double(ticked);
        state.counters["booked"] = double(booked);
        state.counters["history_bytes"] = double(historyBytes);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void printPlans(const Database& db)
{
    const QDate to = made.to.isValid() ? made.to : ledgerLastDay();
    const QDate from = made.from.isValid() ? made.from : to.addYears(-10);
    const auto print = [&db](const char* title, const RecordSource& source) {
        std::printf("%s\n", title);
        QSqlQuery plan = db.run(QStringLiteral("EXPLAIN QUERY PLAN ") + source.sql, source.values);
        while (plan.next())
            std::printf("  %s\n", qPrintable(plan.value(3).toString()));
    };
    print("the bookings of the period", statementBookingsSource(account, from.addDays(-7), to.addDays(7)));
    print("the remarks back from a day (proposed categories)", remarksBackFromSource(account, to));
    print("the balance at a day", accountBalanceSource(account, to));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    ledgerFile = takeLedgerArgument(argc, argv);
    if (ledgerFile.isEmpty())
        ledgerFile = cachedLedger(1'000'000);
    bool plansOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plans") == 0) {
            plansOnly = true;
            for (int j = i; j < argc - 1; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    try {
        // The generated ledger has balance bookings every five years, the latest on 31.12.2025, which
        // would put the statement's ten years into the frozen period; on a working copy those after
        // 2015 are left out, so that every line can be ticked or booked.
        folder = std::make_unique<QTemporaryDir>();
        const QString working = folder->filePath(QStringLiteral("zelvin.mdb"));
        if (!QFile::copy(ledgerFile, working))
            throw std::runtime_error("cannot copy the ledger");
        ledgerFile = working;
        const auto db = Database::open(ledgerFile);
        const ResultPart balance = balanceBookings();
        db->run(QStringLiteral("DELETE FROM Buchung WHERE Datum > '2015-12-31' AND ") + balance.condition, balance.values);
        account = *idForName(*db, MasterTable::Konto, busyAccount(), now);
        category = *idForName(*db, MasterTable::Rubrik, busyCategory(), now);
        makeStatement(*db);
        printPlans(*db);
        if (plansOnly)
            return 0;
        writeCamt();
        writeMt940();
        writeCsv();
        std::printf("statement: %lld lines from %s to %s\n", static_cast<long long>(made.lines.size()),
                    qPrintable(formatDate(made.from)), qPrintable(formatDate(made.to)));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    for (const auto& [name, format] : {std::pair{"CAMT053", StatementFormat::Camt053}, std::pair{"MT940", StatementFormat::Mt940},
                                       std::pair{"CSV", StatementFormat::Csv}}) {
        benchmark::RegisterBenchmark((std::string("ReadAndCompare/") + name).c_str(), ReadAndCompare, format)
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("Read/") + name).c_str(), Read, format)
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("Compare", Compare)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("CompareUnknownCounterparties", CompareUnknownCounterparties)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("TakeOver", TakeOver, made.lines.size(), true)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("TakeOver10000/recorded", TakeOver, 10000, true)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("TakeOver10000/unrecorded", TakeOver, 10000, false)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
