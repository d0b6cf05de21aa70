#pragma once

#include <QByteArray>
#include <QString>

namespace zelvin {

// The text of a statement file in whichever of the encodings banks write, told from the bytes: a
// byte order mark says UTF-8 or UTF-16 (and is dropped); without one, text that is valid UTF-8 is
// UTF-8, and text that is not and holds no UTF-8 characters is Windows-1252 (which the banks' older
// exports use). A text that is neither, such as UTF-8 with one byte of another encoding in it, or
// marked as UTF-8 or UTF-16 and not, is refused (StatementError naming the file of the path and the
// line of the first byte that does not read): read in one encoding, the rest would come out wrong
// ("BÃ¤ckerei").
QString decodeStatementText(const QByteArray& bytes, const QString& path = {});

// The first bytes of a file decoded to tell its format: as decodeStatementText, but never refused
// (a character may be cut at their end).
QString decodeStatementHead(const QByteArray& bytes);

} // namespace zelvin
