#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace zelvin {

// A statement file that cannot be read: the lines of the German message that says which file and
// where in it. Nothing has been written when it is thrown.
class StatementError : public std::runtime_error {
public:
    explicit StatementError(QStringList lines);
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// The refusal of a file: "Die Datei „auszug.csv“ kann nicht gelesen werden:" and the reason.
StatementError unreadableFile(const QString& path, const QString& reason);

// The refusal of one place in a file: the file, "Zeile 12: " and what is wrong there.
StatementError faultAtLine(const QString& path, int line, const QString& fault);

} // namespace zelvin
