#pragma once

#include "context.h"
#include "errors.h"
#include "userfile.h"
#include "common/messages.h"

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace zelvin {

class ErrorReport;

// The steps of one handler body, handed to the body by ErrorReport::run (and only there).
class HandlerSteps {
public:
    HandlerSteps(const HandlerSteps&) = delete;
    HandlerSteps& operator=(const HandlerSteps&) = delete;

    // A step the rest of the handler depends on (the entry checks, building a query, looking up an
    // id, the write whose success a notice reports): when it fails, the report is shown and the
    // handler body is left at once, also after "Ja", because going on would write unchecked or wrong
    // data or report what did not happen.
    template <typename Step>
    void required(Step&& step);

    // An independent step: when it fails, the report is shown and after "Ja" the body goes on with
    // its next line; whatever this step should have produced stays as it was (the warning query at
    // start-up failed, the window still shows). Returns true when the step succeeded.
    template <typename Step>
    bool independent(Step&& step);

private:
    friend class ErrorReport;
    // Thrown to leave the body; only ErrorReport::run catches it.
    struct Stop {};

    explicit HandlerSteps(ErrorReport& report) : m_report(report) {}

    ErrorReport& m_report;
};

// Guards the steps of one larger event handler. A failing step shows the six-line Yes/No report;
// "Nein" shows "Das Programm wird nun beendet!", unloads the owning window, ends the program and
// leaves the handler. A file the user named that cannot be written (FileNotWritten, core/userfile.h)
// is no fault of the program: its plain message is shown instead, and the step counts as failed.
// A handler puts its whole body into run() and names the kind of each step:
//
//     ErrorReport report(m_context, QStringLiteral("cmdBuchen_Click (frmBuchungen)"), [this] { done(Rejected); });
//     report.run([&](HandlerSteps& step) {
//         step.required([&] { refusal = Eingabefehler(m_context.db, entry); }); // failed: body left at once
//         if (refusal) { ...; return; }
//         step.independent([&] { dtcAnzeige->refresh(); });                     // failed: "Ja" goes on
//     });
class ErrorReport {
public:
    // routine: the name shown in line 2, e.g. "cmdAnzeigen_Click (frmZelvin)".
    // unloadOwner: the owning window's own unload handling (the main window closes the database).
    ErrorReport(Context& context, QString routine, std::function<void()> unloadOwner = {});

    // Runs the handler body, body(HandlerSteps&), until its end or until a step leaves it.
    template <typename Body>
    void run(Body&& body)
    {
        HandlerSteps steps(*this);
        try {
            body(steps);
        } catch (const HandlerSteps::Stop&) {
        }
    }

    // True once the user chose to end the program: no guarded step runs any more.
    bool ended() const { return m_context.ending; }

private:
    friend class HandlerSteps;

    // Runs one step; on failure shows the report. True when the step ran and succeeded.
    template <typename Step>
    bool guarded(Step&& step)
    {
        if (ended())
            return false;
        try {
            step();
            return true;
        } catch (const FileNotWritten& failure) {
            // A file the user named that cannot be written is the user's case, not the program's.
            m_context.messages.show({failure.lines(), MessageIcon::Exclamation, MessageButtons::Ok});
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

template <typename Step>
void HandlerSteps::required(Step&& step)
{
    if (!m_report.guarded(std::forward<Step>(step)))
        throw Stop{};
}

template <typename Step>
bool HandlerSteps::independent(Step&& step)
{
    if (m_report.guarded(std::forward<Step>(step)))
        return true;
    // The program is ending: nothing more of the handler runs.
    if (m_report.ended())
        throw Stop{};
    return false;
}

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
