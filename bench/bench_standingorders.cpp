// bench_standingorders: setting up, shortening and extending a standing order in a ledger of a
// million bookings, each against its floor.
//
//   bench_standingorders [--ledger=FILE] [Google Benchmark flags]
//
// Each iteration is one user command on a copy of the ledger, written through to the disk
// (synchronous=FULL):
//   SetUp/zelvin     "Einrichten": a monthly standing order over 60 months with counter-account, that
//                    is two orders and 122 bookings, through setUpStandingOrder (every occurrence through
//                    the posting routine, all in one transaction);
//   Shorten/zelvin   "Änderung speichern" moving its last date two years earlier (lastDateChange, then
//                    shortenStandingOrder: 48 bookings deleted, both orders' Letzte);
//   Extend/zelvin    the same moving it back again (lastDateChange, then extendStandingOrder: 48
//                    bookings written, both orders' Letzte).
// ".../floor" runs the same statements with the same values through SQLite's C API on the same
// connection, prepared once, in one transaction; SetUp/floor_each_commit writes the 124 rows one
// statement and one commit at a time.
//
// List/...: the list of standing orders ("Dauerbuchungen bearbeiten") on a copy of the ledger with
// 20000 more standing orders spread over its accounts: the grid's ways through it (gridwalks.h), and
// List/First/floor, the list's query with its sort by account name stepped for a screenful through
// SQLite alone.

#include "core/database.h"
#include "core/dates.h"
#include "core/keyedquery.h"
#include "core/names.h"
#include "gridwalks.h"
#include "ledgergenerator.h"
#include "standingorders/occurrences.h"
#include "standingorders/orderlist.h"
#include "standingorders/standingorder.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

using namespace zelvin;
using namespace zelvin::bench;

namespace {

QString ledgerFile;
const QDate first(2027, 1, 1);
const QDate last = addMonths(first, 60);
const QDate shortened = addMonths(first, 36);

// A copy of the ledger for one benchmark, opened as the program opens it.
struct Copy {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    NewStandingOrder order;

    bool open()
    {
        const QString path = dir.filePath(QStringLiteral("zelvin.mdb"));
        if (!QFile::copy(ledgerFile, path))
            return false;
        db = Database::open(path);
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
        order.amount = -65000;
        order.account = *idForName(*db, MasterTable::Konto, busyAccount(), now);
        order.counterAccount = *idForName(*db, MasterTable::Konto, QStringLiteral("Sparbuch"), now);
        order.category = *idForName(*db, MasterTable::Rubrik, QStringLiteral("Miete"), now);
        order.first = first;
        order.last = last;
        order.zahlweise = QStringLiteral("m");
        order.remark = QStringLiteral("Wohnung 'Altbau'");
        order.withCounterAccount = true;
        return true;
    }
};

// Prepared statements on the program's own connection.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_statement); }

    template <typename... Values>
    void run(Values... values)
    {
        int index = 0;
        (bind(++index, values), ...);
        const int result = sqlite3_step(m_statement); // a query's first row is read, as the program reads it
        if (result != SQLITE_DONE && result != SQLITE_ROW)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_reset(m_statement);
    }

private:
    void bind(int index, qint64 value) { sqlite3_bind_int64(m_statement, index, value); }
    void bind(int index, int value) { sqlite3_bind_int64(m_statement, index, value); }
    void bind(int index, const QByteArray& text) { sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT); }

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

QList<QByteArray> iso(const QList<QDate>& dates)
{
    QList<QByteArray> texts;
    for (const QDate& date : dates)
        texts << isoDate(date).toUtf8();
    return texts;
}

// The set-up's statements: the two orders, the link, both series.
void floorSetUp(sqlite3* h, const NewStandingOrder& o, const QList<QByteArray>& dates, bool eachCommit)
{
    static const char* insertOrder = "INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, "
                                     "Bemerkung, GegenbuchungID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    static const char* insertBooking = "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, "
                                       "GegenbuchungID) VALUES (?, ?, ?, ?, ?, ?, 0)";
    Statement orders(h, insertOrder);
    Statement link(h, "UPDATE Dauerbuchung SET GegenbuchungID = ? WHERE ID = ?");
    Statement bookings(h, insertBooking);
    const QByteArray remark = o.remark.toUtf8();
    const QByteArray firstText = isoDate(o.first).toUtf8(), lastText = isoDate(o.last).toUtf8(), m = QByteArrayLiteral("m");
    if (!eachCommit)
        exec(h, "BEGIN");
    orders.run(o.account, o.category, o.amount, firstText, lastText, m, remark, 0);
    const qint64 order = sqlite3_last_insert_rowid(h);
    orders.run(o.counterAccount, o.category, -o.amount, firstText, lastText, m, remark, order);
    const qint64 partner = sqlite3_last_insert_rowid(h);
    link.run(partner, order);
    for (const QByteArray& date : dates)
        bookings.run(o.account, o.category, o.amount, date, remark, order);
    for (const QByteArray& date : dates)
        bookings.run(o.counterAccount, o.category, -o.amount, date, remark, partner);
    if (!eachCommit)
        exec(h, "COMMIT");
}

void SetUp(benchmark::State& state, int variant) // 0 zelvin, 1 floor, 2 floor with a commit per row
{
    Copy copy;
    if (!copy.open()) {
        state.SkipWithError("cannot copy the ledger");
        return;
    }
    const QList<QByteArray> dates = iso(occurrenceDates(first, last, 1));
    for (auto _ : state) {
        if (variant == 0)
            setUpStandingOrder(*copy.db, copy.order);
        else
            floorSetUp(copy.db->handle(), copy.order, dates, variant == 2);
    }
    state.counters["bookings"] = double(dates.size() * 2);
}

// Shortening and extending: each iteration changes the last date of a fresh standing order (set up
// outside the timing), shortening from 60 to 36 months or extending a shortened one back to 60.
void Change(benchmark::State& state, bool extend, bool floor)
{
    Copy copy;
    if (!copy.open()) {
        state.SkipWithError("cannot copy the ledger");
        return;
    }
    Database& db = *copy.db;
    sqlite3* h = db.handle();
    const QList<QByteArray> added = iso(extensionDates(shortened, last, 1));
    const QByteArray remark = copy.order.remark.toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        const SetUpOrders orders = setUpStandingOrder(db, copy.order);
        if (extend)
            shortenStandingOrder(db, *readStandingOrder(db, orders.order), shortened);
        state.ResumeTiming();

        const QDate newLast = extend ? last : shortened;
        if (!floor) {
            const StandingOrder order = *readStandingOrder(db, orders.order);
            if (lastDateChange(db, order, newLast) == LastDateChange::Shorten)
                shortenStandingOrder(db, order, newLast);
            else
                extendStandingOrder(db, order, newLast);
            continue;
        }
        // The same statements: the order, the latest booking, then the writes.
        Statement read(h, "SELECT ID, KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, GegenbuchungID "
                          "FROM Dauerbuchung WHERE ID = ?");
        read.run(orders.order);
        Statement latest(h, "SELECT max(Datum) FROM Buchung WHERE DauerbuchungID IN (?, ?)");
        latest.run(orders.order, orders.partner);
        Statement setLast(h, "UPDATE Dauerbuchung SET Letzte = ? WHERE ID IN (?, ?)");
        exec(h, "BEGIN");
        if (extend) {
            Statement partnerAccount(h, "SELECT KontoID FROM Dauerbuchung WHERE ID = ?");
            partnerAccount.run(orders.partner);
            Statement bookings(h, "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, "
                                  "GegenbuchungID) VALUES (?, ?, ?, ?, ?, ?, 0)");
            const NewStandingOrder& o = copy.order;
            for (const QByteArray& date : added)
                bookings.run(o.account, o.category, o.amount, date, remark, orders.order);
            for (const QByteArray& date : added)
                bookings.run(o.counterAccount, o.category, -o.amount, date, remark, orders.partner);
        } else {
            Statement remove(h, "DELETE FROM Buchung WHERE DauerbuchungID IN (?, ?) AND Datum > ?");
            remove.run(orders.order, orders.partner, isoDate(shortened).toUtf8());
        }
        setLast.run(isoDate(newLast).toUtf8(), orders.order, orders.partner);
        exec(h, "COMMIT");
    }
    state.counters["bookings"] = double(added.size() * 2);
}

} // namespace

BENCHMARK_CAPTURE(SetUp, zelvin, 0)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK_CAPTURE(SetUp, floor, 1)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK_CAPTURE(SetUp, floor_each_commit, 2)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(Change, Shorten_zelvin, false, false)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(Change, Shorten_floor, false, true)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(Change, Extend_zelvin, true, false)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(Change, Extend_floor, true, true)->Unit(benchmark::kMillisecond)->Iterations(50);

namespace {

constexpr int listedOrders = 20000;
std::unique_ptr<Database> listLedger; // open while main() runs the benchmarks

// A copy of the ledger with listedOrders more standing orders, every account's in turn.
std::unique_ptr<Database> ledgerWithManyOrders(const QTemporaryDir& dir)
{
    const QString copy = dir.filePath(QStringLiteral("orders.mdb"));
    if (!QFile::copy(ledgerFile, copy))
        throw std::runtime_error("cannot copy the ledger");
    auto db = Database::open(copy);
    Transaction transaction(*db);
    db->run(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?),"
                " account(position, id) AS (SELECT row_number() OVER (ORDER BY ID) - 1, ID FROM Konto)"
                " INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise, Bemerkung, GegenbuchungID)"
                " SELECT account.id, (SELECT min(ID) FROM Rubrik WHERE ID <> 15), -i, '2020-01-01', '2030-12-01', 'm',"
                " 'Auftrag ' || i, 0"
                " FROM n JOIN account ON account.position = n.i % (SELECT count(*) FROM Konto)"),
            {listedOrders});
    transaction.commit();
    return db;
}

void listFloor(benchmark::State& state)
{
    const RecordSource source = plainQuery(*listLedger, standingOrderListSource());
    for (auto _ : state) {
        QSqlQuery q = listLedger->run(source.sql + QStringLiteral(" LIMIT ?"), source.values + QVariantList{screenful});
        int rows = 0;
        while (q.next()) {
            for (int column = 0; column < orderColumnCount; ++column)
                benchmark::DoNotOptimize(q.value(column));
            ++rows;
        }
        state.counters["rows"] = rows;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    ledgerFile = takeLedgerArgument(argc, argv);
    if (ledgerFile.isEmpty())
        ledgerFile = cachedLedger(1'000'000);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    QTemporaryDir dir;
    listLedger = ledgerWithManyOrders(dir);
    registerGridWalks("List", standingOrderListColumns(), [] () -> const Database& { return *listLedger; },
                      standingOrderListSource());
    benchmark::RegisterBenchmark("List/First/floor", listFloor)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    listLedger.reset();
    benchmark::Shutdown();
    return 0;
}
