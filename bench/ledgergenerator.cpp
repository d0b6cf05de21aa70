/*
 * Fills a new SQLite ledger with household bookings drawn from a seeded random generator, and
 * keeps finished ledgers on disk for reuse. generateLedger() creates the file from the schema,
 * opens it again through the small SQLite wrappers here and runs writeLedger() in one transaction.
 * writeLedger() inserts the names first, since standing orders and bookings refer to them by ID,
 * and then walks through the calendar day by day, while BookingWriter hands out the booking IDs
 * and keeps the account balances. cachedLedger() calls generateLedger() only when its file is not
 * there yet.
 */
#include "ledgergenerator.h"

#include "core/database.h"
#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelvin::bench {

namespace {

// Added to the three delivered accounts (Bargeld, Girokonto, Sparbuch): 20 in all.
const char* const moreAccounts[] = {
    "Tagesgeld", "Festgeld", "Depot", "Bausparvertrag", "Kreditkarte", "Gemeinschaftskonto", "Haushaltskasse",
    "Urlaubskasse", "Postbank", "Volksbank", "Sparkasse", "Lebensversicherung", "Kinderkonto Anna",
    "Kinderkonto Ben", "Ärztekasse", "Börsenkonto", "Paypal",
};

// Added to the fourteen delivered categories (Saldo and the starter set): 60 in all.
const char* const moreCategories[] = {
    "Abonnements", "Apotheke", "Arzt", "Ausbildung", "Bäcker", "Baumarkt", "Bücher", "Drogerie", "Einrichtung",
    "Elektronik", "Essen gehen", "Fahrrad", "Friseur", "Garten", "Gebühren", "Getränke", "Haustiere", "Heizöl",
    "Hobby", "Internet", "Kino", "Kita", "Kirchensteuer", "Kredit", "Mitgliedsbeiträge", "Musikschule",
    "Nachhilfe", "Nahverkehr", "Porto", "Rundfunkbeitrag", "Reparaturen", "Schule", "Spenden", "Sport", "Steuern",
    "Taschengeld", "Tanken", "Urlaub", "Werkzeug", "Zeitung", "Zahnarzt", "Rente", "Nebeneinkünfte",
    "Steuererstattung", "Mieteinnahmen", "Übernachtung",
};

// Decides the sign of a hand-made booking: a category named here gets a positive amount, the
// others a negative one unless it is a refund. The spelling must match the category table, or the
// name counts as an expense.
const char* const incomeCategories[] = {"Gehalt", "Kindergeld", "Zinsen", "Rente", "Nebeneinkünfte",
                                        "Steuererstattung", "Mieteinnahmen"};

// How often bookings go to an account or category, relative to the others (default 1).
const std::map<std::string, double> accountWeights = {
    {"Girokonto", 40}, {"Bargeld", 25}, {"Kreditkarte", 8}, {"Haushaltskasse", 5}, {"Paypal", 4},
};
const std::map<std::string, double> categoryWeights = {
    {"Lebensmittel", 20}, {"Bäcker", 6},    {"Tanken", 5},   {"Drogerie", 4}, {"Essen gehen", 4},
    {"Getränke", 3},      {"Freizeit", 3},  {"Kleidung", 3}, {"Auto", 2},     {"Apotheke", 2},
};

// Remarks of hand-made bookings; %d takes a number (receipt, invoice).
const char* const remarks[] = {
    "Wocheneinkauf", "Markt", "Beleg %d", "Rechnung %d", "Geburtstag Oma", "Tankstelle an der B 27",
    "Sommerschlussverkauf", "Kinobesuch mit Kindern", "Rezeptgebühr", "Ersatzteil", "Monatskarte",
    "Jahresbeitrag", "Kontoführung", "Brötchen", "Getränkemarkt", "Weihnachtsgeschenke", "Zahnreinigung",
    "Reparatur Waschmaschine", "Schulbücher", "Klassenfahrt", "Pizzeria Da Luigi", "Baumarkt: Farbe",
    "Gartenmöbel", "Tierarzt", "Bestellung %d", "Parkgebühr", "Friseur Müller", "Spende Rotes Kreuz",
    "Ölwechsel", "Nachzahlung %d", "Erstattung Krankenkasse", "Flohmarkt", "Bücherei Mahngebühr",
};

struct StandingOrder {
    const char* account;
    const char* category;
    qint64 amount; // cents
    // isDue() compares the day exactly, so an order on the 31st would miss the shorter months.
    int day;       // of the month, at most 28
    int months;    // between two bookings: m 1, v 3, h 6, j 12
    const char* remark;
    QDate first;
    QDate last;
};

// The accounts and categories must exist in the ledger under exactly these names, or writeLedger()
// ends with an exception from at(). Earlier rows go first when a day has room for only some of the
// orders due.
const StandingOrder standingOrders[] = {
    {"Girokonto", "Gehalt", 285000, 28, 1, "Gehalt", QDate(1987, 1, 28), QDate(2026, 12, 28)},
    {"Girokonto", "Miete", -68000, 1, 1, "Miete Lindenstraße 12", QDate(1987, 1, 1), QDate(1999, 12, 1)},
    {"Girokonto", "Miete", -94000, 1, 1, "Miete Am Hang 3", QDate(2000, 1, 1), QDate(2026, 12, 1)},
    {"Girokonto", "Nebenkosten", -11500, 10, 1, "Abschlag Strom", QDate(1987, 1, 10), QDate(2026, 12, 10)},
    {"Girokonto", "Versicherungen", -41280, 15, 12, "Hausrat und Haftpflicht", QDate(1987, 3, 15), QDate(2026, 3, 15)},
    {"Girokonto", "Telefon", -3999, 5, 1, "Telefon und Internet", QDate(1998, 1, 5), QDate(2026, 12, 5)},
    {"Girokonto", "Kindergeld", 25000, 20, 1, "Kindergeld", QDate(1995, 4, 20), QDate(2020, 9, 20)},
    {"Girokonto", "Auto", -9800, 1, 6, "Kfz-Steuer", QDate(1990, 1, 1), QDate(2026, 7, 1)},
    {"Kreditkarte", "Abonnements", -1299, 3, 1, "Streaming", QDate(2012, 1, 3), QDate(2026, 12, 3)},
    {"Sparbuch", "Zinsen", 2500, 28, 12, "Zinsgutschrift", QDate(1987, 12, 28), QDate(2026, 12, 28)},
};

// Counts whole months since the first booking and takes each multiple of the interval. For the
// Kfz-Steuer (first 1990-01-01, every 6 months) 1990-07-01 gives 6 % 6 = 0 and is due, 1990-04-01
// gives 3 and is not. The range check comes first, so the difference is never negative.
bool isDue(const StandingOrder& order, const QDate& date)
{
    if (date < order.first || date > order.last || date.day() != order.day)
        return false;
    const int months = (date.year() - order.first.year()) * 12 + date.month() - order.first.month();
    return months % order.months == 0;
}

// Every five years the balances are frozen: one balance booking per account on 31 December.
bool isFreezeDay(const QDate& date)
{
    return date.month() == 12 && date.day() == 31 && date.year() % 5 == 0;
}

// Owns one SQLite handle and turns error codes into exceptions. Statements must be gone before it
// closes, as sqlite3_close() refuses while one is still open; writeLedger() keeps them local for
// that. Closing with a transaction still open, after an exception, rolls it back.
class Connection {
public:
    explicit Connection(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        // Without SQLITE_OPEN_CREATE a missing file is an error, so Database::create() has to come
        // first.
        check(sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), "open");
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_db; }

    void check(int rc, const char* what) const
    {
        // DONE and ROW are the normal answers of sqlite3_step(), so one check serves preparing,
        // stepping and exec(). m_db is null only when SQLite could not even allocate the handle.
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(std::string(what) + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory"));
    }

    void exec(const char* sql) const { check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), sql); }

private:
    sqlite3* m_db = nullptr;
};

// A prepared statement that is used again for many rows: bind the values, run(), bind the next. It
// keeps a reference to the connection, which must outlive it. Parameters count from 1.
class Statement {
public:
    Statement(const Connection& db, const char* sql) : m_db(db)
    {
        m_db.check(sqlite3_prepare_v2(db.handle(), sql, -1, &m_stmt, nullptr), sql);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, qint64 value)
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Statement& bind(int index, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so callers may pass temporaries such as
        // std::string("ja").
        sqlite3_bind_text(m_stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindNull(int index)
    {
        sqlite3_bind_null(m_stmt, index);
        return *this;
    }
    // Runs the statement once (no result rows expected) and makes it ready for the next values.
    void run()
    {
        m_db.check(sqlite3_step(m_stmt), "insert");
        // Without the reset the next bind would be refused, and without clearing, a parameter left
        // unbound would keep the value of the previous row instead of NULL.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    const Connection& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

QString readSchema()
{
    QFile file(QStringLiteral(ZELVIN_SCHEMA_FILE));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the schema " ZELVIN_SCHEMA_FILE);
    return QString::fromUtf8(file.readAll());
}

// The table name is put into the SQL text because SQLite cannot bind names; callers pass literals
// only. The map sorts by name, which gives WeightedPick and the balance bookings a fixed order
// whatever order the rows come in.
std::map<std::string, qint64> idsByName(const Connection& db, const char* table)
{
    Statement select(db, (std::string("SELECT Bezeichnung, ID FROM ") + table).c_str());
    std::map<std::string, qint64> ids;
    while (sqlite3_step(select.handle()) == SQLITE_ROW)
        ids[reinterpret_cast<const char*>(sqlite3_column_text(select.handle(), 0))] =
            sqlite3_column_int64(select.handle(), 1);
    return ids;
}

// Picks names with the given weights (default 1); the names "except" are never picked.
class WeightedPick {
public:
    // The three members run in parallel: the drawn index leads to both ID and name. A weight whose
    // name is not in ids has no effect. With the 20 accounts the weights sum to 82 for the five
    // listed plus 15 for the rest, so Girokonto gets 40 of 97 draws, about 41 %.
    WeightedPick(const std::map<std::string, qint64>& ids, const std::map<std::string, double>& weights,
                 const std::vector<std::string>& except = {})
    {
        std::vector<double> w;
        for (const auto& [name, id] : ids) {
            if (std::find(except.begin(), except.end(), name) != except.end())
                continue;
            m_ids.push_back(id);
            m_names.push_back(name);
            const auto weight = weights.find(name);
            w.push_back(weight == weights.end() ? 1.0 : weight->second);
        }
        m_pick = std::discrete_distribution<size_t>(w.begin(), w.end());
    }
    size_t operator()(std::mt19937_64& random) { return m_pick(random); }
    qint64 id(size_t i) const { return m_ids[i]; }
    const std::string& name(size_t i) const { return m_names[i]; }

private:
    std::vector<qint64> m_ids;
    std::vector<std::string> m_names;
    std::discrete_distribution<size_t> m_pick;
};

// Writes the bookings with IDs counted up from 1, so the table must be empty at the start and
// nothing else may insert into it meanwhile.
class BookingWriter {
public:
    explicit BookingWriter(const Connection& db)
        : m_insert(db, "INSERT INTO Buchung (ID, KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID,"
                       " GegenbuchungID, gecheckt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
    {
    }

    qint64 written() const { return m_written; }
    // The ID the next write() will use. A transfer needs it beforehand, to name a counter-booking
    // that is not written yet.
    qint64 nextId() const { return m_written + 1; }

    // standingOrder and partner: 0 for none, -1 for an empty field (balance bookings).
    void write(qint64 account, qint64 category, qint64 amount, const std::string& date, const std::string& remark,
               qint64 standingOrder, qint64 partner, bool checked)
    {
        m_insert.bind(1, nextId()).bind(2, account).bind(3, category).bind(4, amount).bind(5, date).bind(6, remark);
        standingOrder < 0 ? m_insert.bindNull(7) : m_insert.bind(7, standingOrder);
        partner < 0 ? m_insert.bindNull(8) : m_insert.bind(8, partner);
        checked ? m_insert.bind(9, std::string("ja")) : m_insert.bindNull(9);
        m_insert.run();
        m_balances[account] += amount;
        ++m_written;
    }

    // The balance booking of freezing: the sum of the account's bookings so far (balance bookings
    // apart), ticked off, without standing order or counter-booking.
    void writeBalance(qint64 account, const std::string& date)
    {
        const qint64 balance = m_balances[account];
        write(account, 15, balance, date, "Saldo", -1, -1, true);
        // write() has just added the balance to itself: an account at 5000 cents would now stand
        // at 10000 and the next freeze would be wrong, so the old sum is put back.
        m_balances[account] = balance;
    }

private:
    Statement m_insert;
    qint64 m_written = 0;
    std::map<qint64, qint64> m_balances;
};

void insertNames(const Connection& db, const char* table, const auto& names)
{
    Statement insert(db, (std::string("INSERT INTO ") + table
                          + " (Bezeichnung, Bemerkung, von, bis) VALUES (?, '-', '1987-01-01', '3999-12-31')")
                             .c_str());
    for (const char* name : names)
        insert.bind(1, std::string(name)).run();
}

// Writes exactly the given number of bookings, spread over all the days. The names must be
// inserted before idsByName() reads them back, as the IDs come from the database.
void writeLedger(const Connection& db, qint64 bookings)
{
    insertNames(db, "Konto", moreAccounts);
    insertNames(db, "Rubrik", moreCategories);
    const auto accounts = idsByName(db, "Konto");
    const auto categories = idsByName(db, "Rubrik");

    Statement insertOrder(db, "INSERT INTO Dauerbuchung (KontoID, RubrikID, Betrag, Erste, Letzte, Zahlweise,"
                              " Bemerkung, GegenbuchungID) VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
    std::vector<qint64> orderIds;
    for (const StandingOrder& order : standingOrders) {
        const char* every = order.months == 1 ? "m" : order.months == 3 ? "v" : order.months == 6 ? "h" : "j";
        insertOrder.bind(1, accounts.at(order.account))
            .bind(2, categories.at(order.category))
            .bind(3, order.amount)
            .bind(4, order.first.toString(Qt::ISODate).toStdString())
            .bind(5, order.last.toString(Qt::ISODate).toStdString())
            .bind(6, std::string(every))
            .bind(7, std::string(order.remark))
            .run();
        // Read right after the insert, before another one replaces it. orderIds keeps the order of
        // standingOrders, so the same index serves both.
        orderIds.push_back(sqlite3_last_insert_rowid(db.handle()));
    }

    // The seed is fixed, so the same build draws the same numbers in each run. An added or removed
    // draw shifts everything after it.
    std::mt19937_64 random(19870101);
    WeightedPick account(accounts, accountWeights);
    WeightedPick category(categories, categoryWeights, {"Saldo", "Umbuchung"});
    const qint64 transferCategory = categories.at("Umbuchung");
    std::bernoulli_distribution transfer(0.03), refund(0.04), noRemark(0.35), uncheckedRecent(0.5);
    // Expenses median 20 €, income median 300 €: on average the income pays for the expenses.
    std::lognormal_distribution<double> expense(7.6, 1.1), income(10.3, 1.0);
    std::uniform_int_distribution<size_t> remark(0, std::size(remarks) - 1);
    std::uniform_int_distribution<int> number(1, 9999);
    const auto cents = [&random](std::lognormal_distribution<double>& amount) {
        // exp(7.6) is about 1998 cents and exp(10.3) about 29700, the medians above. The lower
        // bound of 1 keeps rounding down from giving a booking of 0; the upper one cuts the long
        // tail at 100000 €.
        return std::clamp<qint64>(qint64(amount(random)), 1, 10'000'000);
    };
    const auto isIncome = [&](size_t pick) {
        return std::find(std::begin(incomeCategories), std::end(incomeCategories), category.name(pick))
            != std::end(incomeCategories);
    };
    const auto handRemark = [&]() -> std::string {
        if (noRemark(random))
            return "-";
        char text[80];
        // The number is drawn for remarks without %d too; snprintf ignores the surplus argument.
        std::snprintf(text, sizeof text, remarks[remark(random)], number(random));
        return text;
    };

    BookingWriter writer(db);
    const QDate first = ledgerFirstDay();
    const qint64 days = first.daysTo(ledgerLastDay()) + 1;
    const QDate uncheckedFrom = ledgerLastDay().addDays(-41); // the last six weeks are partly unchecked
    // A day may run past its target, by the second half of a transfer or by balance bookings; the
    // following days then write less until the target has caught up.
    for (qint64 day = 0; day < days && writer.written() < bookings; ++day) {
        const QDate date = first.addDays(day);
        const std::string iso = date.toString(Qt::ISODate).toStdString();
        // Bookings are spread evenly: by the end of this day this many are written.
        const qint64 target = std::min(bookings, (day + 1) * bookings / days);
        // The date is tested first, so older bookings are checked without using up a random
        // number.
        const auto checked = [&] { return date < uncheckedFrom || !uncheckedRecent(random); };

        // Due orders beyond the day's target are dropped, not made up later, so a small ledger
        // holds only part of them.
        for (size_t i = 0; i < std::size(standingOrders) && writer.written() < target; ++i) {
            const StandingOrder& order = standingOrders[i];
            if (isDue(order, date))
                writer.write(accounts.at(order.account), categories.at(order.category), order.amount, iso,
                             order.remark, orderIds[i], 0, checked());
        }
        while (writer.written() < target) {
            // A transfer takes two bookings, so it needs room for both; with one place left an
            // ordinary booking is written instead.
            if (transfer(random) && writer.written() + 2 <= bookings) {
                const size_t from = account(random);
                size_t to = account(random);
                while (to == from)
                    to = account(random);
                const qint64 amount = cents(income);
                // The two bookings point at each other: with id 500 the first names 501 as its
                // partner and the second, which gets 501, names 500. Nothing may be written
                // between them. The tick is drawn once so that both sides agree.
                const qint64 id = writer.nextId();
                const bool isChecked = checked();
                writer.write(account.id(from), transferCategory, -amount, iso, "Umbuchung auf " + account.name(to), 0,
                             id + 1, isChecked);
                writer.write(account.id(to), transferCategory, amount, iso, "Umbuchung von " + account.name(from), 0, id,
                             isChecked);
                continue;
            }
            const size_t pick = category(random);
            qint64 amount = isIncome(pick) ? cents(income) : -cents(expense);
            if (amount < 0 && refund(random))
                amount = -amount;
            writer.write(account.id(account(random)), category.id(pick), amount, iso, handRemark(), 0, 0, checked());
        }
        // Comes after the day's other bookings, so that the balance includes them. An account
        // without bookings gets a balance of 0.
        if (isFreezeDay(date)) {
            for (const auto& [name, id] : accounts) {
                if (writer.written() < bookings)
                    writer.writeBalance(id, iso);
            }
        }
    }
}

} // namespace

// Refuses an existing file. If writing fails after the file was created, it stays behind, and a
// second call with the same path is refused until it is removed.
void generateLedger(const QString& path, const LedgerOptions& options)
{
    if (QFileInfo::exists(path))
        throw std::runtime_error("the file " + path.toStdString() + " exists already; it is left as it is");
    try {
        Database::create(path, readSchema());
    } catch (const Error& error) {
        // Passes the error's text on as a std::runtime_error, which the callers' handlers for
        // std::exception can print.
        throw std::runtime_error("cannot create " + path.toStdString() + ": " + error.text().toStdString());
    }

    Connection db(path);
    // Fast bulk writing: nothing is synced until the end, the indexes stay in memory.
    db.exec("PRAGMA synchronous=OFF");
    db.exec("PRAGMA cache_size=-524288");
    // One transaction for everything; otherwise each insert would be committed on its own.
    db.exec("BEGIN");
    writeLedger(db, options.bookings);
    db.exec("COMMIT");
    // Runs after the bookings are in, because ANALYZE gathers its statistics from the rows
    // present.
    if (options.analyze)
        db.exec("ANALYZE");
}

// A file found under the name is returned unread. After a change to the schema or to this
// generator the cached ledgers must be deleted by hand, or the benchmarks go on with the old ones.
QString cachedLedger(qint64 bookings)
{
    const QDir dir(QStringLiteral(ZELVIN_BENCH_DATA_DIR));
    const QString path = dir.filePath(QStringLiteral("ledger-%1.mdb").arg(bookings));
    if (QFileInfo::exists(path))
        return path;

    std::fprintf(stderr, "Generating a ledger of %lld bookings into %s (once) ...\n", static_cast<long long>(bookings),
                 qPrintable(path));
    dir.mkpath(QStringLiteral("."));
    // Written under another name first, so that an interrupted run leaves no half ledger behind.
    const QString part = path + QStringLiteral(".part");
    // A leftover from an interrupted run would make generateLedger() refuse.
    QFile::remove(part);
    generateLedger(part, {bookings, false});
    if (!QFile::rename(part, path))
        throw std::runtime_error("cannot rename " + part.toStdString());
    return path;
}

// Takes --ledger=FILE out of argv, so that a later parser does not stumble over it, and returns
// the file, empty if none was given; the last one wins. {prog, --ledger=a.mdb, --x} becomes {prog,
// --x} with argc 2. kept never passes i, so no argument is overwritten before it is read.
QString takeLedgerArgument(int& argc, char* argv[])
{
    QString path;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--ledger=", 9) == 0)
            path = QFile::decodeName(argv[i] + 9);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return path;
}

} // namespace zelvin::bench
