#include "csvcolumnstore.h"

#include <QDir>
#include <QSettings>

namespace zelvin {

namespace {

QString group(int account)
{
    return QStringLiteral("Konto-%1").arg(account);
}

const QStringList& keys()
{
    static const QStringList names{QStringLiteral("Datum"), QStringLiteral("Betrag"), QStringLiteral("Soll"),
                                   QStringLiteral("Haben"), QStringLiteral("Text"), QStringLiteral("Name")};
    return names;
}

QList<int*> fields(CsvColumns& c)
{
    return {&c.date, &c.amount, &c.debit, &c.credit, &c.text, &c.counterparty};
}

} // namespace

CsvColumnStore::CsvColumnStore(const QString& programDir) : m_path(QDir(programDir).filePath(fileName())) {}

std::optional<CsvColumns> CsvColumnStore::columnsFor(int account, const QStringList& headings) const
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(group(account));
    if (settings.value(QStringLiteral("Spalten")).toStringList() != headings)
        return std::nullopt;
    CsvColumns columns;
    const QList<int*> values = fields(columns);
    for (qsizetype i = 0; i < keys().size(); ++i)
        *values[i] = settings.value(keys()[i], -1).toInt();
    if (!columns.isComplete(int(headings.size())))
        return std::nullopt;
    return columns;
}

bool CsvColumnStore::keep(int account, const QStringList& headings, const CsvColumns& columns)
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(group(account));
    settings.setValue(QStringLiteral("Spalten"), headings);
    CsvColumns kept = columns;
    const QList<int*> values = fields(kept);
    for (qsizetype i = 0; i < keys().size(); ++i)
        settings.setValue(keys()[i], *values[i]);
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString CsvColumnStore::lastFolder() const
{
    return QSettings(m_path, QSettings::IniFormat).value(QStringLiteral("Ordner")).toString();
}

bool CsvColumnStore::keepFolder(const QString& folder)
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("Ordner"), folder);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace zelvin
