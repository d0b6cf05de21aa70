#pragma once

#include "core/currency.h"
#include "statement/statement.h"

#include <QStringList>

#include <optional>

namespace zelvin {

// Whether a statement may be compared with a ledger kept in its currency: a statement that names
// none (most CSV files) or the ledger's may; one in another currency is refused, in German lines that
// name both ("Der Kontoauszug ist in EUR, das Haushaltsbuch wird in DM geführt."), since its amounts
// would be taken 1:1; for a EUR statement and a DM ledger a third line points to the Euro changeover.
// Nothing when it may.
std::optional<QStringList> currencyRefusal(const Statement& statement, const Currency& ledger);

} // namespace zelvin
