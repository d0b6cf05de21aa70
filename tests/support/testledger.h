#pragma once

#include "core/clock.h"
#include "core/context.h"
#include "core/database.h"
#include "core/money.h"
#include "recordingmessages.h"

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace zelvin::test {

// A fresh ledger from data/schema.sql in a temporary program directory, with the recording message
// service and a fixed clock (31.05.1997, 12:00 unless told otherwise). The starter accounts and
// categories are removed, so a test sees only what it adds; the category "Saldo" (ID 15) stays.
class TestLedger {
public:
    enum class Rows { OnlySaldo, Delivered };

    explicit TestLedger(QDateTime now = QDateTime(QDate(1997, 5, 31), QTime(12, 0)), Rows rows = Rows::OnlySaldo);

    static QString schemaScript();
    // A ledger of format 1, the first, as data/schema.sql made it before the format was raised.
    static QString formatOneScript();

    Database& db() { return *m_db; }
    Context& context() { return *m_context; }
    RecordingMessages& messages() { return m_messages; }
    FixedClock& clock() { return m_clock; }
    QString dir() const { return m_dir.path(); }
    QString path() const;

    // bis is stored as given: ISO text or a null QVariant for an empty end date.
    int addKonto(const QString& name, const QVariant& bis = QStringLiteral("3999-12-31"));
    int addRubrik(const QString& name, const QVariant& bis = QStringLiteral("3999-12-31"));
    int addBuchung(int konto, int rubrik, Cents amount, const QDate& date, const QString& remark = QStringLiteral("-"),
                   bool checked = false);

    // A balance booking as freezing writes it: category 15, ticked off, no standing order or counter-booking.
    int addBalanceBooking(int konto, Cents amount, const QDate& date);

    int countBuchungen();

    // Copies the delivered report layouts (all of them, or the named ones) into the program directory.
    void installLayouts(const QStringList& names = {});

    // The exit hook's calls: the statuses it was asked to end with.
    QList<int> exits;
    // The texts with which the database asked to end the program (a transaction it could not undo).
    QStringList unrecoverable;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    RecordingMessages m_messages;
    FixedClock m_clock;
    std::unique_ptr<Context> m_context;
};

} // namespace zelvin::test
