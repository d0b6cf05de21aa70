#pragma once

#include "statement/statement.h"

#include <QString>

class QIODevice;

namespace zelvin {

// Reads a CAMT.053 statement (ISO 20022 XML, the versions .001.02 to .001.08 and their kin) as a
// stream, element by element, without holding the document: per statement (Stmt) its period
// (FrToDt), currency (Acct/Ccy) and balances (Bal: OPBD or PRCD the opening, CLBD the closing); per
// booked entry (Ntry with Sts BOOK) its amount (Amt) with CdtDbtInd, booking and value date, the
// counterparty (the creditor of a debit, the debtor of a credit) and the remittance text (RmtInf/Ustrd,
// else the creditor's reference or AddtlNtryInf). Entries still pending (PDNG) are left out. Several
// statements in one file are its parts, also of several accounts: of those only the account's are
// read (finishParts; without an account such a file is refused with SeveralAccountsError).
// Throws StatementError naming the file and the line and element of what does not read: XML that is
// damaged, ends early or nests deeper than any bank's, a document that is no camt.053, an entry
// without amount or date, or in another currency than its statement.
Statement readCamt(QIODevice& device, const QString& path, const QString& account = {});

} // namespace zelvin
