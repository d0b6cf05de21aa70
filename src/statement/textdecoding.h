#pragma once

#include <QByteArray>
#include <QString>

namespace zelvin {

// The text of a statement file in whichever of the encodings German banks write: UTF-8 with or
// without its byte order mark, or else Windows-1252 (which the banks' older exports use, and which
// reads every byte). A byte order mark is dropped. Text that is valid UTF-8 is taken as UTF-8: a
// Windows-1252 text with umlauts is never valid UTF-8 by chance in practice.
QString decodeStatementText(const QByteArray& bytes);

} // namespace zelvin
