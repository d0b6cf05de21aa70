#pragma once

#include "context.h"
#include "errors.h"
#include "common/messages.h"

#include <QString>

#include <exception>
#include <functional>

namespace zelvin {

// Guards the steps of one larger event handler. A failing step shows the six-line Yes/No report;
// Yes goes on with the next step (whatever the failed step should have produced stays as it was),
// No shows "Das Programm wird nun beendet!", unloads the owning window and ends the program.
class ErrorReport {
public:
    // routine: the name shown in line 2, e.g. "cmdAnzeigen_Click (frmZelvin)".
    // unloadOwner: the owning window's own unload handling (the main window closes the database).
    ErrorReport(Context& context, QString routine, std::function<void()> unloadOwner = {});

    // The two kinds of step of a handler. Both run the step and, when it fails, show the report; they
    // differ in what the handler does after "Ja", and the name says which at every call.
    //
    // An independent step: the handler goes on with its next step after "Ja", whatever this one
    // should have produced stays as it was (the warning query at start-up failed, the window still
    // shows). Returns true when the step succeeded.
    template <typename Step>
    bool independentStep(Step&& run)
    {
        return guarded(std::forward<Step>(run));
    }

    // A step the rest of the handler depends on (the entry checks, building a query, looking up an
    // id, the write whose success a notice reports): when it fails the handler must stop, also after
    // "Ja", because going on would write unchecked or wrong data or report what did not happen.
    // Returns true when the step succeeded; the caller returns on false.
    template <typename Step>
    [[nodiscard]] bool requiredStep(Step&& run)
    {
        return guarded(std::forward<Step>(run));
    }

    // True once the user chose to end the program: no guarded step runs any more.
    bool ended() const { return m_context.ending; }

private:
    template <typename Step>
    bool guarded(Step&& run)
    {
        if (ended())
            return false;
        try {
            run();
            return true;
        } catch (const Error& error) {
            report(error.number(), error.text());
        } catch (const std::exception& error) {
            report(0, QString::fromLocal8Bit(error.what()));
        }
        return false;
    }

    void report(int number, const QString& text);

    Context& m_context;
    QString m_routine;
    std::function<void()> m_unloadOwner;
};

// For the handlers without an error report (keys, focus, list choices, a grid scrolling on): a
// failure shows its number and text in a plain box and the dialog stays open.
void showFailure(Context& context, const Error& error);

template <typename Action>
void runShowingFailure(Context& context, Action&& action)
{
    if (context.ending)
        return;
    try {
        action();
    } catch (const Error& error) {
        showFailure(context, error);
    } catch (const std::exception& error) {
        showFailure(context, Error(0, QString::fromLocal8Bit(error.what())));
    }
}

} // namespace zelvin
