/*
 * Loads and saves a column assignment and a folder through ProgramSettings, which every call
 * constructs anew, so the store itself holds only the directory and the problems of the last save.
 * Reading and writing walk the same list of setting and column pairs, so both sides cover the same
 * columns.
 */
#include "csvcolumnstore.h"

#include "core/programsettings.h"

namespace zelvin {

namespace {

// Each column of an assignment with the setting it is kept in.
QList<std::pair<const SettingValue<int>*, int*>> fields(CsvColumns& c)
{
    // A column added to CsvColumns is neither kept nor restored until it has its pair here.
    return {{&setting::csvDate, &c.date},     {&setting::csvAmount, &c.amount}, {&setting::csvDebit, &c.debit},
            {&setting::csvCredit, &c.credit}, {&setting::csvText, &c.text},     {&setting::csvCounterparty, &c.counterparty},
            {&setting::csvSign, &c.sign},     {&setting::csvPayer, &c.payer}};
}

} // namespace

CsvColumnStore::CsvColumnStore(const QString& programDir) : m_programDir(programDir) {}

std::optional<CsvColumns> CsvColumnStore::columnsFor(int account, const QStringList& headings) const
{
    const ProgramSettings settings(m_programDir);
    if (settings.value(setting::csvHeadings, account) != headings)
        return std::nullopt;
    CsvColumns columns;
    for (const auto& [kept, column] : fields(columns))
        *column = settings.value(*kept, account);
    // Kept indices that do not make a complete assignment for this number of headings count as
    // none at all.
    if (!columns.isComplete(int(headings.size())))
        return std::nullopt;
    return columns;
}

bool CsvColumnStore::keep(int account, const QStringList& headings, const CsvColumns& columns)
{
    ProgramSettings settings(m_programDir);
    settings.setValue(setting::csvHeadings, headings, account);
    // The list pairs settings with pointers to non-const members, so the const argument is copied
    // first.
    CsvColumns kept = columns;
    for (const auto& [where, column] : fields(kept))
        settings.setValue(*where, *column, account);
    const bool saved = settings.save();
    m_problem = settings.problem();
    return saved;
}

QString CsvColumnStore::lastFolder() const
{
    return ProgramSettings(m_programDir).value(setting::statementFolder);
}

bool CsvColumnStore::keepFolder(const QString& folder)
{
    ProgramSettings settings(m_programDir);
    settings.setValue(setting::statementFolder, folder);
    const bool saved = settings.save();
    m_problem = settings.problem();
    return saved;
}

} // namespace zelvin
