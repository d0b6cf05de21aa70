#pragma once

#include <QString>

class QWidget;

namespace zelvin {

class MessageService;

// What a save dialog asks for.
struct FileToWrite {
    QString dialogName; // the dialog's objectName ("dlgExportieren")
    QString title;      // its window title
    QString proposal;   // the file proposed, with its folder
    QString filter;     // "CSV-Dateien (*.csv)"
    QString ending;     // "csv": what a name that does not end so gets added
};

// Asks for a file to write in a save dialog: the name the user gives, with "." and the ending added
// when it does not end so (the program that opens the file goes by its ending). The dialog asks
// before it replaces a file it sees; for a name the ending was added to, it did not see that file,
// so the question comes here ("Die Datei „x.csv“ ist bereits vorhanden. Soll sie ersetzt
// werden?"), and "Nein" opens the dialog again at that name. Empty when cancelled.
QString askFileToWrite(MessageService& messages, QWidget* parent, const FileToWrite& what);

} // namespace zelvin
