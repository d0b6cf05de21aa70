#pragma once

#include <QString>

#include <stdexcept>

namespace zelvin {

// A failure as the error report shows it: a number and a German text. Database failures carry the
// engine's own code and text; the program's own failures take a number and text from the table below.
class Error : public std::runtime_error {
public:
    Error(int number, QString text);

    int number() const { return m_number; }
    const QString& text() const { return m_text; }

private:
    int m_number;
    QString m_text;
};

// The program's own failures (numbers as the original platform used them).
enum class OwnError {
    Overflow = 6,           // a sum of amounts beyond what the ledger can count (Cents)
    TypeMismatch = 13,      // a text that should be a date or number is none
    NoCurrentRecord = 3021, // a command needs a current row and there is none
    FileAccess = 75,        // a file cannot be written (no permission, a full disk)
};

Error ownError(OwnError which);

// The sum of two sums of amounts, exact; where it leaves what qint64 cents hold (only a file with
// amounts no booking can have gets there) it throws ownError(OwnError::Overflow), never wraps round.
qint64 addAmounts(qint64 a, qint64 b);

// Numbers of the engine's failures lie above every number of the program's own: the engine's
// extended result code plus this base ("10013" is a full disk, never "13 - Typen unverträglich").
inline constexpr int engineErrorBase = 10000;

// A failure of the database engine as the user reads it: the common ones (locked, disk full,
// read-only, file moved or deleted, I/O error, damaged file) in German, the engine's own words after.
Error engineError(int extendedCode, const QString& engineText);

} // namespace zelvin
