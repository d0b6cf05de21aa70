#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QIODevice;

namespace zelvin {

// The files that a file the user names (an export, a picture, a PDF) must never take the place of:
// the open ledger with its journal, wherever it lies, and the files of the program directory the
// program needs (the programs, the layouts, the help, zelvin.ini, the ledger and its kept copies).
struct KeptFiles {
    QString programDir;
    QString ledger; // the open ledger's path
};

// A file the user named that was not written: refused (one the program needs, or no plain file)
// or failed (a folder that cannot be written, a full disk). lines() is what the user reads in a
// plain message box (the error report shows such a failure so, ErrorReport); the number is 75 for
// wherever it arrives all the same.
class FileNotWritten : public Error {
public:
    explicit FileNotWritten(QStringList lines);
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// Why file must not be written, in the user's words; nothing when it may. The name is resolved
// first: a link is judged by what it points to (though only the link itself is ever replaced).
// Refused are the open ledger and its journal, a file of the program directory the program needs,
// and what is no plain file (a folder, a pipe, a device).
std::optional<QStringList> refusalToWrite(const QString& file, const KeptFiles& kept);

// The one translation of a failed file operation (systemText: the system's words, as a
// QFileDevice's errorString() gives them) into the user's:
// "Die Datei „…“ kann nicht geschrieben werden: Der Datenträger ist voll." (or "… ist
// schreibgeschützt.", "Den Ordner … gibt es nicht.", else the system's words), then "Eine vorhandene
// Datei dieses Namens bleibt unverändert."
QStringList fileErrorLines(const QString& file, const QString& systemText);

// A file the user named, written whole or not at all. The bytes go to a temporary file in the
// file's folder, which takes the file's name only at commit(): until then an existing file of that
// name stays as it was, and a writing that is cancelled or fails, or an object destroyed without
// commit(), leaves no file behind. A link of that name is replaced itself: what it points to stays
// untouched. A file replaced keeps its permissions; a new one gets the usual ones (umask).
// Every failure is FileNotWritten, the refusal of refusalToWrite() among them.
class UserFile {
public:
    // Checks the name and opens the temporary file.
    UserFile(QString file, const KeptFiles& kept);
    ~UserFile();
    UserFile(const UserFile&) = delete;
    UserFile& operator=(const UserFile&) = delete;

    // Where the bytes go (for a writer that wants a device, QPdfWriter); its errors count at commit().
    QIODevice& device();
    void write(const QByteArray& bytes);
    // Whether a write to device() has failed (the writing may stop there).
    bool failed() const;
    // The file complete under its name.
    void commit();
    // Nothing written, the temporary file gone.
    void cancel();

private:
    class Sink;

    [[noreturn]] void fail(int code);

    QString m_file;
    std::unique_ptr<Sink> m_sink; // the temporary file while it is open
};

} // namespace zelvin
