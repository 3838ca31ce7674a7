// Batch mode's console: the window interface and the script host of a run without a window.
//
// Every box is written to the box stream (standard error) as "caption: text" and a newline and
// answered with its first button (OK, Yes, Retry); once shut-down has begun the save question is
// answered No, so nothing is saved that the script did not save. Error boxes (script errors,
// system errors, the fatal boxes) are counted for the exit status. The script's requests are
// served on the batch loop's thread as the window serves them: the clipboard is the run's own,
// and file operations and De-Tab All work on the editor.
#pragma once

#include "editor/core/clipboard.h"
#include "editor/core/editor_ui.h"
#include "editor/script/script_host.h"

#include <atomic>
#include <mutex>
#include <string>

namespace quillet {

struct Editor;
struct FileSession;
struct Settings;

namespace front {

class BatchConsole final : public EditorUi, public script::ScriptHost {
public:
    BatchConsole(Editor& ed, FileSession& session, int boxFd);
    BatchConsole(const BatchConsole&) = delete;
    BatchConsole& operator=(const BatchConsole&) = delete;

    // ---- Boxes (the editor's and the script's), from any thread.
    int messageBox(const std::string& caption, const std::string& text, Buttons buttons,
                   Icon icon) override;

    // Nobody answers: questions whose first button could lose data are not asked.
    bool asksUser() const override { return false; }

    // ---- The rest of the window interface: there is no window to change.
    void refreshTitle() override {}
    void setMenuItemText(int, const std::string&) override {}
    void enableMenuItem(int, bool) override {}
    void undoListChanged() override {}
    void beep() override {}
    // The fatal paths ask the window to close: the run ends after the start-up run.
    void requestClose() override { closeRequested_ = true; }

    // ---- Notices of the script thread: nothing waits for them here.
    void scriptStateChanged(std::uint32_t) override {}
    void scriptDone(const script::RunEnd&) override {}
    void requestWaiting() override {}
    void beeps(script::Beeps) override {}

    // ---- Requests, served on the batch loop's thread.
    int clipboard(script::ClipboardOp op) override;
    bool setClipboardText(const std::string& text) override;
    // De-Tab All runs with the working tab size, as its dialog would start it; Escape stops it.
    // No other menu command has a meaning without a window: it answers 0.
    int sendCommand(int commandId) override;
    // A script's dialog box: "<title>: dialog" on standard error.
    void dialogWithoutWindow(const std::string& title) override;
    platform::ReturnCode fileOperation(const std::string& name, std::uint32_t code) override;
    // print(): onto the "PDF file" queue, the file the settings name (never over an existing
    // file); without settings, or outside the confining folder, nothing prints. 0 or the return
    // code, which the engine reports as one "@PrintText" line.
    int print(const std::string& text, const std::string& header) override;
    // The settings print() follows (the run's, read at start-up).
    void usePrintSettings(const Settings* settings) { printSettings_ = settings; }

    // Shut-down has begun: the save question is answered No from now on.
    void beginShutDown() { shuttingDown_ = true; }
    // Keeps the file operations to names inside `folder` (the fuzz driver's): any other name is
    // refused with 5, as a file the user may not touch.
    void confineFiles(std::string folder) { confinedTo_ = std::move(folder); }
    // Escape as De-Tab All reads it (the script engine's flag).
    void watchEscape(const std::atomic<bool>* escape) { escape_ = escape; }

    // Error boxes count for the exit status from now on: boxes shown while the command line is
    // read are notices (a repeated option whose first value is used) or end the program at once.
    void countErrors() { countingErrors_ = true; }
    bool errorShown() const { return errorShown_.load(); }
    bool closeRequested() const { return closeRequested_.load(); }
    // The run's clipboard, empty at the start: there is no desktop clipboard without a window.
    Clipboard& runClipboard() { return clipboard_; }

private:
    bool allowed(const std::string& name) const;

    Editor& ed_;
    FileSession& session_;
    const int boxFd_;
    std::mutex writing_;
    std::atomic<bool> shuttingDown_{false};
    std::atomic<bool> countingErrors_{false};
    std::atomic<bool> errorShown_{false};
    std::atomic<bool> closeRequested_{false};
    const std::atomic<bool>* escape_ = nullptr;
    std::string confinedTo_;
    const Settings* printSettings_ = nullptr;
    MemoryClipboard clipboard_;
};

// Whether a box of the run counts as an error for the exit status: an error box with OK alone
// (script errors, system errors, the fatal boxes) or with Retry and Cancel (a system error
// offered again).
bool isErrorBox(Buttons buttons, Icon icon);

} // namespace front
} // namespace quillet
