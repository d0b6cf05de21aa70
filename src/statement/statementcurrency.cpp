#include "statementcurrency.h"

namespace zelvin {

std::optional<QStringList> currencyRefusal(const Statement& statement, const Currency& ledger)
{
    if (statement.currency.trimmed().isEmpty() || namesCurrency(statement.currency, ledger))
        return std::nullopt;
    return QStringList{QStringLiteral("Der Kontoauszug ist in %1, das Haushaltsbuch wird in %2 geführt.")
                           .arg(statement.currency.trimmed(), ledger.label),
                       QStringLiteral("Er wird nicht abgeglichen: Beträge verschiedener Währungen lassen sich nicht vergleichen.")};
}

} // namespace zelvin
