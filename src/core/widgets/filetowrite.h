#pragma once

#include "core/programsettings.h"

#include <QString>

class QWidget;

namespace zelvin {

struct Context;

// What a save dialog asks for.
struct FileToWrite {
    QString dialogName; // the dialog's objectName ("dlgExportieren")
    QString title;      // its window title
    QString proposal;   // the file proposed, with its folder
    QString filter;     // "CSV-Dateien (*.csv)"
    QString ending;     // "csv": what a name that does not end so gets added
    // Where the folder of the file chosen is kept for the next time (zelvin.ini); the dialog then
    // starts there, with the proposal's name. None: always at the proposal.
    const SettingValue<QString>* folder = nullptr;
};

// The one save dialog of every file the program writes on the user's choice (an export, the chart's
// picture, a PDF). Asks for the file to write: the name the user gives (a '"' in it is part of the
// name), with "." and the ending added when it does not end so, in any letter case ("x.CSV" stays
// as it is: the program that opens the file goes by its ending). Then:
// - a file that must not be written (refusalToWrite: the open ledger, its journal, a file the
//   program needs, a link to one of them, a folder or a pipe) is refused with a German message, and
//   the dialog opens again at that name;
// - a file of that name that is there is replaced only when the user says so, in a question that
//   names the file that will be written ("Die Datei „x.csv“ ist bereits vorhanden. Soll sie ersetzt
//   werden?"; for a link also that only the link is replaced, the file it points to unchanged);
//   "Nein" opens the dialog again.
// The file dialog's own question is not asked: it would name the file before the ending was added.
// Empty when cancelled.
QString askFileToWrite(Context& context, QWidget* parent, const FileToWrite& what);

// A title as the name of a file proposed ("Übersicht Ausgaben/Einnahmen" →
// "Übersicht Ausgaben-Einnahmen"): a '/' would make a folder of what stands before it.
QString fileNameOf(QString title);

// The files the program must not write over (core/userfile.h): the open ledger's, the program directory's.
KeptFiles keptFiles(const Context& context);

} // namespace zelvin
