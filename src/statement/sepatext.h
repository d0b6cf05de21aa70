#pragma once

#include <QHash>
#include <QString>

namespace zelvin {

// The remittance text of a SEPA payment as banks write it in MT940's :86: and in their CSV files:
// its parts behind keys, "EREF+4711 MREF+M-1 CRED+DE98ZZZ09999999999 SVWZ+Miete Mai ABWA+Oma Erna".
// The keys: EREF (end-to-end reference), KREF (customer reference), MREF (mandate), CRED (creditor
// id), DEBT (debtor id), COAM / OAMT (amounts), SVWZ (the purpose), ABWA / ABWE (the other payer or
// payee), IBAN, BIC, PURP (purpose code). A key is read wherever it stands, also glued to the text
// before it (pieces of 27 characters are joined without a blank: "…RateSVWZ+Spende").
struct SepaText {
    QString beforeKeys;            // the text before the first key (all of it when it has none)
    QHash<QString, QString> parts; // "SVWZ" → "Miete Mai", each value without the blanks around it
};

SepaText readSepaText(const QString& text);

// The purpose of a remittance text: what stands behind SVWZ+ up to the next key; a text without
// SVWZ+ stays whole.
QString sepaPurpose(const QString& text);

} // namespace zelvin
