#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace zelvin {

// The question which account of a statement file of several is read ("dlgKontoWahl"): the accounts
// as the file names them (IBAN, bank code and number) in a list, "OK" reads the chosen one, "Abbrechen"
// none. The chosen account, or nothing.
std::optional<QString> chooseStatementAccount(QWidget* parent, const QString& fileName, const QStringList& accounts);

} // namespace zelvin
