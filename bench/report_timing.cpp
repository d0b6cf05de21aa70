// zelvin_report_timing: the reports on a generated ledger, timed and weighed.
//
//   zelvin_report_timing [--ledger=FILE] [--plans] [--pdf] [--case=WORD] [--keep=FILE] [repetitions]
//   zelvin_report_timing [--ledger=FILE] --memory=preview|pdf
//
// Runs three reports through their jobs as "Drucken mit Vorschau" does, on the ledger of a million
// bookings (bench-data, generated on first use) or the one given:
//   - the statement of Girokonto for the year 2025 (AuszugDrucken),
//   - the balances of all accounts per 31.12.2026 and per 31.12.2006 (AllePerDrucken),
//   - the category Lebensmittel over all 40 years (AusgabenEinnahmenDrucken).
// For each it reports the time from the job's call to the preview window's first page (look-up,
// layout, formula, count and sums, page 1 read and painted), the time of the jump to the last page,
// and the time to save the whole report as a PDF file as the program does (with its progress dialog).
// With --memory it does nothing but print a statement of about 50000 rows (Girokonto, 2021-2025)
// into the preview or into a PDF file, and reports the process's peak resident memory and how far
// it rose above the resident memory before the run (one report per process, so that nothing earlier
// hides in the heap).
// --plans prints the query plan of each report's row query; --pdf measures only the PDF files (with the
// CPU time they took: the machine is shared, and the wall clock shows every other process too);
// --case=WORD runs only the reports whose name contains WORD (e.g. --case=Lebensmittel); --keep=FILE
// keeps the last PDF file written, to look at. Runs
// offscreen unless QT_QPA_PLATFORM says otherwise.

#include "answeringmessages.h"
#include "benchtimes.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/database.h"
#include "core/germancollation.h"
#include "common/german.h"
#include "ledgergenerator.h"
#include "processmemory.h"
#include "printing/engine/preparedreport.h"
#include "printing/engine/reportrenderer.h"
#include "printing/reportengine.h"
#include "printing/reportjobs.h"
#include "printing/reportoutput.h"
#include "printing/reportpreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

enum class Target { Preview, Pdf };

qint64 countRows(const report::PreparedReport& prepared)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(prepared.databasePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    qint64 rows = -1;
    if (sqlite3_prepare_v2(db, prepared.summarySql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
        for (int i = 0; i < prepared.summaryValues.size(); ++i) {
            const QVariant& value = prepared.summaryValues[i];
            if (value.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            else
                sqlite3_bind_text(statement, i + 1, value.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        if (sqlite3_step(statement) == SQLITE_ROW)
            rows = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// The floor of a report: its rows as one query through SQLite's C API, every column read; ms.
double rowsFloorMs(const report::PreparedReport& prepared)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(prepared.databasePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    registerGermanCollation(db);
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, prepared.rowsSql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
        for (int i = 0; i < prepared.values.size(); ++i) {
            const QVariant& value = prepared.values[i];
            if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
                sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            else
                sqlite3_bind_text(statement, i + 1, value.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column)
                (void)sqlite3_column_text(statement, column);
        }
    }
    sqlite3_finalize(statement);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}

// The engine of the measurements: prepares the run as the real one does and paints it into a print
// preview (without showing a window) or a PDF file.
class MeasuringEngine final : public ReportEngine {
public:
    explicit MeasuringEngine(QString pdf) : m_pdf(std::move(pdf)) {}

    Target target = Target::Preview;
    int pages = 0;
    double lastPageMs = 0;
    QElapsedTimer job;       // started by the caller with the job
    double firstPageMs = 0;  // from the job's call until page 1 is painted
    double laidOutMs = 0;    // then until every page is known, laid out in the preview's steps
    double longestStepMs = 0;
    qint64 rows = 0;
    QString rowsSql;
    QVariantList values;
    report::PreparedReport last;

    void run() override
    {
        const report::PreparedReport prepared =
            report::prepareReport(reportFile(), selectionFormula(), {formula(0), formula(1), formula(2)},
                                  QDateTime(QDate(2026, 12, 31), QTime(12, 0)));
        rowsSql = prepared.rowsSql;
        values = prepared.values;
        last = prepared;
        if (target == Target::Pdf) {
            // As "Als PDF speichern" does it: its progress dialog, the file written beside and renamed.
            const report::ReportPages reportPages(prepared);
            savePdf(reportPages, prepared.layout.title, m_pdf, {}, nullptr);
            pages = reportPages.pageCount();
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        // What "Drucken mit Vorschau" does before the window appears: count and sum, then paint page 1.
        const report::ReportPages reportPages(prepared);
        ReportPreview preview(reportPages, printer, [](const QString&) { return QString(); });
        preview.showPage(1);
        firstPageMs = job.nsecsElapsed() / 1e6;
        // The rest laid out as the preview does between the user's events (a step of 15 ms).
        QElapsedTimer all;
        all.start();
        longestStepMs = 0;
        for (bool known = reportPages.pagesKnown(); !known;) {
            QElapsedTimer step;
            step.start();
            known = reportPages.layOutSome(QDeadlineTimer(15));
            longestStepMs = std::max(longestStepMs, step.nsecsElapsed() / 1e6);
        }
        laidOutMs = all.nsecsElapsed() / 1e6;
        pages = reportPages.pageCount();
        // Then the jump to the last page ("Letzte Seite"), which reads only that page's rows.
        QElapsedTimer timer;
        timer.start();
        preview.showPage(pages);
        lastPageMs = timer.nsecsElapsed() / 1e6;
    }

private:
    QString m_pdf;
};

struct Case {
    const char* name;
    std::function<void(Context&, ReportEngine&)> job;
};

PrintInputs statement(const char* from, const char* to)
{
    PrintInputs in;
    in.konto = busyAccount();
    in.von = QString::fromLatin1(from);
    in.bis = QString::fromLatin1(to);
    return in;
}

void printPlan(const QString& dbPath, const QString& sql, const QVariantList& values)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_create_collation(db, "DEUTSCH", SQLITE_UTF8, nullptr,
                             [](void*, int, const void*, int, const void*) { return 0; });
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        for (int i = 0; i < values.size(); ++i) {
            const QByteArray value = values[i].toString().toUtf8();
            if (values[i].typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(statement, i + 1, values[i].toLongLong());
            else
                sqlite3_bind_text(statement, i + 1, value.constData(), -1, SQLITE_TRANSIENT);
        }
        while (sqlite3_step(statement) == SQLITE_ROW)
            std::printf("      %s\n", reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QString ledger = takeLedgerArgument(argc, argv);
    bool plans = false;
    bool pdfOnly = false;
    int repetitions = 3;
    std::string memory;
    std::string only;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plans") == 0)
            plans = true;
        else if (std::strcmp(argv[i], "--pdf") == 0)
            pdfOnly = true;
        else if (std::strncmp(argv[i], "--case=", 7) == 0)
            only = argv[i] + 7;
        else if (std::strncmp(argv[i], "--keep=", 7) == 0)
            keep = QString::fromLocal8Bit(argv[i] + 7);
        else if (std::strncmp(argv[i], "--memory=", 9) == 0)
            memory = argv[i] + 9;
        else
            repetitions = std::max(1, std::atoi(argv[i]));
    }
    QApplication app(argc, argv);
    installGerman(app);
    if (ledger.isEmpty())
        ledger = cachedLedger(1'000'000);

    // A program directory: the layouts and the ledger beside them.
    QTemporaryDir programDir;
    const QDir layouts(QStringLiteral(ZELVIN_LAYOUT_DIR));
    for (const QString& file : layouts.entryList({QStringLiteral("*.rpt")}))
        QFile::copy(layouts.filePath(file), QDir(programDir.path()).filePath(file));
    const QString dbPath = QDir(programDir.path()).filePath(QStringLiteral("zelvin.mdb"));
    QFile::link(QFileInfo(ledger).absoluteFilePath(), dbPath);

    auto db = Database::open(dbPath);
    AnsweringMessages messages;
    FixedClock clock(QDateTime(QDate(2026, 12, 31), QTime(12, 0)));
    Context context{*db, messages, clock, programDir.path(), [](int status) { std::exit(status); }};
    const QString pdf = QDir(programDir.path()).filePath(QStringLiteral("bericht.pdf"));
    MeasuringEngine engine(pdf);

    const std::vector<Case> cases = {
        {"statement Girokonto 2025", [](Context& c, ReportEngine& e) { AuszugDrucken(c, e, statement("01.01.2025", "31.12.2025")); }},
        {"balances per 31.12.2026", [](Context& c, ReportEngine& e) {
             PrintInputs in;
             in.per = QStringLiteral("31.12.2026");
             AllePerDrucken(c, e, in);
         }},
        {"balances per 31.12.2006", [](Context& c, ReportEngine& e) {
             PrintInputs in;
             in.per = QStringLiteral("31.12.2006");
             AllePerDrucken(c, e, in);
         }},
        {"statement Girokonto 1987-2026", [](Context& c, ReportEngine& e) { AuszugDrucken(c, e, statement("01.01.1987", "31.12.2026")); }},
        {"category Lebensmittel 1987-2026", [](Context& c, ReportEngine& e) {
             PrintInputs in;
             in.rubrik = busyCategory();
             in.von = QStringLiteral("01.01.1987");
             in.bis = QStringLiteral("31.12.2026");
             AusgabenEinnahmenDrucken(c, e, in);
         }},
    };

    if (!memory.empty()) {
        const Target target = memory == "pdf" ? Target::Pdf : Target::Preview;
        engine.target = target;
        const long before = statusKiB("VmRSS");
        resetPeakResidentMemory();
        QElapsedTimer timer;
        timer.start();
        AuszugDrucken(context, engine, statement("01.01.2021", "31.12.2025"));
        const double ms = timer.nsecsElapsed() / 1e6;
        const long peak = statusKiB("VmHWM");
        engine.rows = countRows(engine.last);
        std::printf("statement 2021-2025 (%lld rows, %d pages) into the %s: %.0f ms, resident %ld MB before, "
                    "peak %ld MB (+%ld MB)\n",
                    static_cast<long long>(engine.rows), engine.pages, target == Target::Preview ? "preview" : "PDF file",
                    ms, before / 1024, peak / 1024, (peak - before) / 1024);
        return 0;
    }

    std::printf("%-34s %8s %8s %12s %12s %10s %12s %12s %12s %12s\n", "report", "rows", "pages", "page 1 (ms)",
                "laid out", "step (ms)", "last page", "PDF (ms)", "PDF CPU (ms)", "rows floor");
    for (const Case& c : cases) {
        if (!only.empty() && !std::strstr(c.name, only.c_str()))
            continue;
        std::vector<double> preview{0}, pdf, pdfCpu, last{0}, laidOut{0}, step{0};
        if (!pdfOnly) {
            preview.clear();
            last.clear();
            laidOut.clear();
            step.clear();
        }
        for (int i = 0; i < repetitions; ++i) {
            for (Target target : {Target::Preview, Target::Pdf}) {
                if (pdfOnly && target == Target::Preview)
                    continue;
                engine.target = target;
                // As the selection dialog does before every job.
                for (int f = 0; f < 3; ++f)
                    engine.setFormula(f, QString());
                engine.setSelectionFormula(QString());
                QElapsedTimer timer;
                const double cpuBefore = cpuMs();
                timer.start();
                engine.job.start();
                c.job(context, engine);
                const double ms = timer.nsecsElapsed() / 1e6;
                if (target == Target::Preview) {
                    preview.push_back(engine.firstPageMs);
                    laidOut.push_back(engine.laidOutMs);
                    step.push_back(engine.longestStepMs);
                    last.push_back(engine.lastPageMs);
                } else {
                    pdf.push_back(ms);
                    pdfCpu.push_back(cpuMs() - cpuBefore);
                }
            }
        }
        engine.rows = countRows(engine.last);
        std::printf("%-34s %8lld %8d %12.1f %12.1f %10.1f %12.1f %12.1f %12.1f %12.1f\n", c.name,
                    static_cast<long long>(engine.rows), engine.pages, median(preview), median(laidOut), median(step),
                    median(last), median(pdf), median(pdfCpu), rowsFloorMs(engine.last));
        if (plans)
            printPlan(dbPath, engine.rowsSql, engine.values);
    }
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(pdf, keep);
    }

    return 0;
}
