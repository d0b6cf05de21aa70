#pragma once

#include <QString>

#include <functional>

namespace zelvin {

class Clock;
class Database;
class MessageService;

// What every dialog and rule of the ledger works with, handed over through constructors.
struct Context {
    Database& db;
    MessageService& messages;
    const Clock& clock;
    QString programDir;
    // Ends the program (the error report's "No"). The programs end the process; tests record the call.
    std::function<void(int status)> exitProgram;
    // Set by the error report once the user chose to end: no guarded step runs after that.
    bool ending = false;
    // Set once a problem of the settings file was said (warnAboutSettingsOnce): said once a run.
    bool settingsWarned = false;
};

} // namespace zelvin
