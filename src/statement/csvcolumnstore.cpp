#include "csvcolumnstore.h"

#include "core/programsettings.h"

namespace zelvin {

namespace {

// The account's keys are "Konto-<ID>/<name>".
QString key(int account, const QString& name)
{
    return QStringLiteral("Konto-%1/%2").arg(account).arg(name);
}

const QStringList& keys()
{
    static const QStringList names{QStringLiteral("Datum"), QStringLiteral("Betrag"), QStringLiteral("Soll"),
                                   QStringLiteral("Haben"), QStringLiteral("Text"), QStringLiteral("Name"),
                                   QStringLiteral("Vorzeichen"), QStringLiteral("Zahler")};
    return names;
}

QList<int*> fields(CsvColumns& c)
{
    return {&c.date, &c.amount, &c.debit, &c.credit, &c.text, &c.counterparty, &c.sign, &c.payer};
}

const QString headingsKey = QStringLiteral("Spalten");
const QString folderKey = QStringLiteral("Ordner");

} // namespace

CsvColumnStore::CsvColumnStore(const QString& programDir) : m_programDir(programDir) {}

std::optional<CsvColumns> CsvColumnStore::columnsFor(int account, const QStringList& headings) const
{
    const ProgramSettings settings(m_programDir, group());
    if (settings.value(key(account, headingsKey)).toStringList() != headings)
        return std::nullopt;
    CsvColumns columns;
    const QList<int*> values = fields(columns);
    for (qsizetype i = 0; i < keys().size(); ++i)
        *values[i] = settings.value(key(account, keys()[i]), -1).toInt();
    if (!columns.isComplete(int(headings.size())))
        return std::nullopt;
    return columns;
}

bool CsvColumnStore::keep(int account, const QStringList& headings, const CsvColumns& columns)
{
    ProgramSettings settings(m_programDir, group());
    settings.setValue(key(account, headingsKey), headings);
    CsvColumns kept = columns;
    const QList<int*> values = fields(kept);
    for (qsizetype i = 0; i < keys().size(); ++i)
        settings.setValue(key(account, keys()[i]), *values[i]);
    return settings.save();
}

QString CsvColumnStore::lastFolder() const
{
    return ProgramSettings(m_programDir, group()).value(folderKey).toString();
}

bool CsvColumnStore::keepFolder(const QString& folder)
{
    ProgramSettings settings(m_programDir, group());
    settings.setValue(folderKey, folder);
    return settings.save();
}

} // namespace zelvin
