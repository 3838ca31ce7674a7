// How the make engine reaches its window: two output sinks, message boxes, alarms, menus, busy
// state.
#pragma once

#include "platform/box_codes.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace anvil {

// Message box styles and answers: the suite's numbers (platform/box_codes.h).
namespace mb = platform::mb;

enum class Alarm { Note, Warning, Error };

// The engine calls these from the thread that runs its work, and status() and alarm() also
// from the thread that interrupts it: an implementation hands them to its window thread.
class EngineWindow {
public:
    virtual ~EngineWindow() = default;

    // The Status window: progress lines and STOP reports, appended as they are.
    virtual void status(std::string_view text) = 0;
    virtual void clearStatus() = 0;
    // The Results window: generated lines of a test make and the output of a make run.
    virtual void results(std::string_view text) = 0;
    virtual void clearResults() = 0;
    // The whole Results text (handed to the plug-in after a run).
    virtual std::string resultsText() = 0;

    // Shows a box and waits for it; returns the button pressed (mb::IdOk, ...).
    virtual int messageBox(std::string_view text, std::string_view caption, int style) = 0;
    // The same box, which also closes by itself, answered with its first button, once `done`
    // answers true. A window asks `done` on its own thread every little while, as long as the
    // box is open and the caller waits for it: `done` may read only what the waiting caller
    // leaves alone (atomics, or objects the caller does not touch meanwhile). A window that
    // answers boxes at once (batch mode) shows it as any box and never asks `done`.
    virtual int messageBoxUntil(std::string_view text, std::string_view caption, int style,
                                const std::function<bool()>& done) {
        (void)done;
        return messageBox(text, caption, style);
    }
    virtual void alarm(Alarm kind) = 0;

    // The user menus were rebuilt (after a variables pass); the window reads them again.
    virtual void menusChanged() = 0;
    // Work began or ended.
    virtual void busyChanged(bool busy) = 0;
    // A make run's session started or ended (layout and read-only state of the Results window).
    virtual void runStarted() {}
    virtual void runEnded() {}
    // A run with more than one job slot: the targets of the jobs running now, in the order they
    // started; called as jobs start and end, and with an empty list when the run ends.
    virtual void running(const std::vector<std::string>& targets) { (void)targets; }

    // Shows the fatal box; the program must end. The engine refuses all work afterwards.
    virtual void fatal(std::string_view caption, std::string_view text) = 0;
    // The run asked for by exit-after-make succeeded: the program ends.
    virtual void closeAfterMake() {}
    // A run failed or was interrupted: a minimized window is restored.
    virtual void restoreWindow() {}
};

} // namespace anvil
