#pragma once

#include "statement/statement.h"

#include <QString>

namespace zelvin {

// Reads an MT940 statement (the SWIFT text statement German banks hand out): the opening balance
// :60F: (or :60M:) with its currency, the lines :61: with their details :86: (the German sub-fields
// ?00 booking text, ?20–?29 and ?60–?63 remittance text, of a SEPA payment the purpose behind SVWZ+,
// ?32–?33 the counterparty), the closing
// balance :62F: (or :62M:). A file may hold several statements (parts), also of several accounts
// (:25:): of those only the account's are read (finishParts; without an account such a file is
// refused with SeveralAccountsError). Throws StatementError naming the file and the line of a field
// that does not read, or saying that the file ends before its closing balance.
Statement readMt940(const QString& text, const QString& path, const QString& account = {});

// Whether a text looks like MT940: a line that begins with a field tag such as ":20:" or ":60F:".
bool looksLikeMt940(QStringView text);

} // namespace zelvin
