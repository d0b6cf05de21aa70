/*
 * Asks in a modal dialog which account of a statement file is to be read and returns the chosen
 * list entry, or nothing when the user cancels. The dialog lives on the stack and owns its
 * widgets, so they go with it on return.
 */
#include "accountchoice.h"

#include "core/widgets/dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvin {

std::optional<QString> chooseStatementAccount(QWidget* parent, const QString& fileName, const QStringList& accounts)
{
    QDialog dialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    dialog.setObjectName(QStringLiteral("dlgKontoWahl"));
    dialog.setWindowTitle(QStringLiteral("Konto des Kontoauszugs"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* question = named(new QLabel(QStringLiteral("Die Datei „%1“ enthält Auszüge von %2 Konten.\n"
                                                     "Die Auszüge &welches Kontos sollen gelesen werden?")
                                          .arg(fileName)
                                          .arg(accounts.size()),
                                      &dialog),
                           QStringLiteral("lblKontoWahl"));
    auto* list = named(new QComboBox(&dialog), QStringLiteral("cboKontoWahl"));
    list->addItems(accounts);
    list->setAccessibleName(QStringLiteral("Konto des Kontoauszugs"));
    // The label's mnemonic (&w) works through its buddy: Alt+W moves the focus to the list.
    question->setBuddy(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdAbbrechen"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(question);
    layout->addWidget(list);
    layout->addWidget(buttons);
    // With the focus on the list and OK as default button, the choice can be made by keyboard
    // alone.
    list->setFocus();
    centreOnScreen(&dialog);
    // Closing the window rejects the dialog just as "Abbrechen" does.
    if (runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    // The first account is preselected, so OK without a choice returns that one.
    return list->currentText();
}

} // namespace zelvin
