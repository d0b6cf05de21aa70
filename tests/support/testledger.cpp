/*
 * Builds a ledger that a test can fill: the constructor creates the database file from the schema
 * script, opens it, removes the starter rows if asked and binds database, messages, clock and exit
 * hook into one Context. The add methods then insert rows directly by SQL and return the result of
 * insert, which tests pass on as the row's ID. A script or layout that cannot be read or copied
 * ends the test program through qFatal.
 */
#include "testledger.h"

#include "core/dates.h"
#include "core/errors.h"

#include <QDir>
#include <QFile>

namespace zelvin::test {

// m_dir is declared before m_db, so the database object is destroyed before the directory is
// removed; exits and unrecoverable outlive both, since the handlers write to them.
TestLedger::TestLedger(QDateTime now, Rows rows)
    : m_clock(std::move(now))
{
    Database::create(path(), schemaScript());
    m_db = Database::open(path());
    m_db->setUnrecoverableHandler([this](const Error& error) { unrecoverable << error.text(); });
    if (rows == Rows::OnlySaldo) {
        m_db->run(QStringLiteral("DELETE FROM Konto"));
        // Category 15 must stay: addBalanceBooking books on it by that number.
        m_db->run(QStringLiteral("DELETE FROM Rubrik WHERE ID <> 15"));
    }
    m_context.reset(new Context{*m_db, m_messages, m_clock, m_dir.path(), [this](int status) { exits << status; }});
}

QString TestLedger::schemaScript()
{
    QFile file(QStringLiteral(ZELVIN_SCHEMA_FILE));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the schema %s", ZELVIN_SCHEMA_FILE);
    return QString::fromUtf8(file.readAll());
}

QString TestLedger::formatOneScript()
{
    QFile file(QStringLiteral(ZELVIN_FORMAT1_FILE));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the format-1 ledger %s", ZELVIN_FORMAT1_FILE);
    return QString::fromUtf8(file.readAll());
}

QString TestLedger::path() const
{
    return m_dir.filePath(QStringLiteral("zelvin.mdb"));
}

int TestLedger::addKonto(const QString& name, const QVariant& bis)
{
    // The account starts on the test clock's day, not the machine's.
    return int(m_db->insert(QStringLiteral("INSERT INTO Konto (Bezeichnung, Bemerkung, von, bis) VALUES (?, '-', ?, ?)"),
                            {name, isoDate(m_clock.today()), bis}));
}

int TestLedger::addRubrik(const QString& name, const QVariant& bis)
{
    return int(m_db->insert(QStringLiteral("INSERT INTO Rubrik (Bezeichnung, Bemerkung, von, bis) VALUES (?, '-', ?, ?)"),
                            {name, isoDate(m_clock.today()), bis}));
}

int TestLedger::addBuchung(int konto, int rubrik, Cents amount, const QDate& date, const QString& remark, bool checked)
{
    // An amount of 250000 is 2500,00; an unchecked booking stores NULL in gecheckt, not a text.
    return int(m_db->insert(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, "
                                           "DauerbuchungID, GegenbuchungID, gecheckt) VALUES (?, ?, ?, ?, ?, 0, 0, ?)"),
                            {konto, rubrik, amount, isoDate(date), remark,
                             checked ? QVariant(QStringLiteral("ja")) : QVariant()}));
}

int TestLedger::addBalanceBooking(int konto, Cents amount, const QDate& date)
{
    // DauerbuchungID and GegenbuchungID are left to the columns' defaults, where addBuchung writes
    // 0.
    return int(m_db->insert(QStringLiteral("INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, gecheckt) "
                                           "VALUES (?, 15, ?, ?, 'automatisch gebildeter Saldo', 'ja')"),
                            {konto, amount, isoDate(date)}));
}

void TestLedger::installLayouts(const QStringList& names)
{
    const QDir layouts(QStringLiteral(ZELVIN_LAYOUT_DIR));
    const QStringList files = names.isEmpty() ? layouts.entryList({QStringLiteral("*.rpt")}) : names;
    for (const QString& file : files) {
        // QFile::copy never overwrites, so installing the same layout twice ends the program.
        if (!QFile::copy(layouts.filePath(file), QDir(dir()).filePath(file)))
            qFatal("The layout %s could not be copied", qPrintable(file));
    }
}

int TestLedger::countBuchungen()
{
    return m_db->value(QStringLiteral("SELECT count(*) FROM Buchung")).toInt();
}

} // namespace zelvin::test
