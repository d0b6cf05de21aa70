#pragma once

#include "statement/csvtable.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zelvin {

// What the statement dialog remembers between two runs: each account's assignment of the columns of
// its bank's CSV files, and the folder a statement file was last chosen from. They are kept in the
// group "Kontoauszug" of the program's settings (core/programsettings.h), beside the ledger whose
// account IDs they name; the ledger file itself stays as it is (the program creates no tables).
class CsvColumnStore {
public:
    explicit CsvColumnStore(const QString& programDir);

    // The account's assignment, when it was made for a table with these column headings (a bank that
    // changes its layout is asked about again).
    std::optional<CsvColumns> columnsFor(int account, const QStringList& headings) const;
    // Keeps the assignment; false when it could not be written.
    bool keep(int account, const QStringList& headings, const CsvColumns& columns);

    // The folder of the last statement file chosen; empty before the first.
    QString lastFolder() const;
    bool keepFolder(const QString& folder);

    // Why the settings file could not be read or written at the last keep (ProgramSettings::problem()).
    const QStringList& problem() const { return m_problem; }

private:
    QString m_programDir;
    QStringList m_problem;
};

} // namespace zelvin
