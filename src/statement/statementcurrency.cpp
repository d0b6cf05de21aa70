/*
 * Decides whether the currencies of statement and ledger agree, and words the refusal if not; an
 * empty result means the comparison may go on.
 */
#include "statementcurrency.h"

namespace zelvin {

std::optional<QStringList> currencyRefusal(const Statement& statement, const Currency& ledger)
{
    if (statement.currency.trimmed().isEmpty() || namesCurrency(statement.currency, ledger))
        return std::nullopt;
    QStringList refusal{QStringLiteral("Der Kontoauszug ist in %1, das Haushaltsbuch wird in %2 geführt.")
                            .arg(statement.currency.trimmed(), ledger.label),
                        QStringLiteral("Er wird nicht abgeglichen: Beträge verschiedener Währungen lassen sich nicht vergleichen.")};
    // The hint is tied to this one pair, so a DM statement against a EUR ledger gets two lines
    // only.
    if (ledger == dmCurrency() && namesCurrency(statement.currency, euroCurrency()))
        refusal << QStringLiteral("Ein Haushaltsbuch in DM stellen Sie mit „Service“ › „Euro-Umstellung ...“ auf EUR um.");
    return refusal;
}

} // namespace zelvin
