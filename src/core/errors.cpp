#include "errors.h"

namespace zelvin {

Error::Error(int number, QString text)
    : std::runtime_error(text.toStdString()), m_number(number), m_text(std::move(text))
{
}

Error ownError(OwnError which)
{
    switch (which) {
    case OwnError::TypeMismatch:
        return Error(int(which), QStringLiteral("Typen unverträglich"));
    case OwnError::NoCurrentRecord:
        return Error(int(which), QStringLiteral("Kein aktueller Datensatz."));
    }
    return Error(int(which), QStringLiteral("Unbekannter Fehler"));
}

} // namespace zelvin
