// What the script engine needs from outside the editor engine, and what it tells the outside.
//
// Three kinds of host serve it: the main window (posting the notices to itself and serving
// requests on the GUI thread), a batch main loop without a window (serving requests between
// waits), and tests (serving requests on the test's thread). The engine calls the notices and
// beeps on the script thread: they must not block. The request methods are called on the thread
// that serves requests (ScriptEngine::serveRequests), or directly when a script runs on that
// thread itself (ScriptEngine::runNow).
#pragma once

#include "editor/core/editor_ui.h"
#include "platform/return_codes.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillet::script {

// Where a run request came from; reported back when the run cycle ends.
enum class RunOrigin : std::uint8_t {
    Startup,     // the start-up script or the script named on the command line
    TypedScript, // the text typed into "Set Execute Script" (menu or Alt+X)
    Rerun,       // Ctrl+R: the script already loaded
    ScriptList,  // "Script Key Assignments", Execute
    ScriptKey,   // Ctrl+Shift+letter
    ScriptMenu,  // a script menu entry
    ErrorList,   // First, Next and Previous Error: the parse profile's find script
    EditLink,    // another program asked for the run
    Batch,       // a run without a window
};

// The script run state word (the editor's scriptRunState): which the main window reads to set
// the pointer and menus and the key dispatcher as the mask of refused key groups.
namespace run_state {
inline constexpr std::uint32_t kIdle = 0;
inline constexpr std::uint32_t kRunning = 255;   // requested or in progress
inline constexpr std::uint32_t kDialog = 8;      // a script dialog box is open; the end is told
inline constexpr std::uint32_t kSuspended = 45;  // suspend(): the user edits until Enter
} // namespace run_state

// How a run cycle ended, as the script-done notice reports it.
struct RunEnd {
    RunOrigin origin = RunOrigin::Startup;
    bool closeRequested = false; // close(): close the editor as if the user had
    bool failed = false;         // the last run ended on an error box
};

enum class ClipboardOp : int { Paste = 1, InsertText = 2, Cut = 3, Copy = 4 };

// ---- Script dialog boxes.
// Control kinds, as scripts number them.
enum class ControlKind : std::int32_t { Static = 1, Entry = 2, CheckBox = 3, Radio = 4, Push = 5 };

// One control of a script dialog box; places and sizes in dialog units from the dialog's
// top-left corner (a push button's width follows its text and is left to the window).
struct DialogControl {
    std::int32_t id = 0; // the script's id
    ControlKind kind = ControlKind::Static;
    std::string text;
    bool enabled = true;
    std::int32_t initial = 0; // check state; an entry field's text limit when above 1
    bool startsGroup = false; // a radio button that starts a group of its own
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};

struct DialogButton {
    std::string text;
    std::int32_t id = 0;
    std::int32_t x = 0, y = 0, width = 40, height = 14;
};

// What happens in an open dialog box, told to the script thread in order.
struct DialogEvent {
    enum class Kind : std::uint8_t {
        Action,    // control `id` was worked: run its action
        Ended,     // a button or the close box ended the dialog with `id` (it is gone)
        Interrupt, // Escape in the dialog: the run ends with "script interrupted by user"
    };
    Kind kind = Kind::Action;
    std::int32_t id = 0;
};

// The queue from the dialog's window to the script thread; any thread may post.
class DialogEvents {
public:
    void post(DialogEvent e) {
        {
            std::lock_guard<std::mutex> lk(mutex_);
            queue_.push_back(e);
        }
        arrived_.notify_all();
    }
    // The next event, waiting up to `wait` for one.
    std::optional<DialogEvent> next(std::chrono::milliseconds wait) {
        std::unique_lock<std::mutex> lk(mutex_);
        if (!arrived_.wait_for(lk, wait, [&] { return !queue_.empty(); })) return std::nullopt;
        const DialogEvent e = queue_.front();
        queue_.pop_front();
        return e;
    }
    void clear() {
        std::lock_guard<std::mutex> lk(mutex_);
        queue_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<DialogEvent> queue_;
};

struct DialogLayout {
    std::string title;
    std::int32_t width = 0, height = 0; // dialog units
    std::vector<DialogControl> controls;
    std::vector<DialogButton> buttons;
    // Where the window tells what happens; shared, so a window that outlives the dialog's run
    // (a close request not taken up) posts into a queue that still exists.
    std::shared_ptr<DialogEvents> events;
};

// What the ctrl* commands do to a control of the open dialog.
enum class ControlOp : std::uint8_t { Enable, GetText, SetText, GetCheck, SetCheck };

// A ctrl* command carried out on control records (a dialog without a window): the result word,
// 0 when no control has the id.
int applyToControls(std::vector<DialogControl>& controls, ControlOp op, std::int32_t id,
                    std::int32_t value, std::string& text);

// The three tones sounded when a request is not taken up in time (440, 560, 440 Hz) and when a
// run does not stop in time at shut-down (560, 440, 560 Hz), 200 ms each.
enum class Beeps : std::uint8_t { RequestTimeout, StopTimeout };

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // ---- Notices from the script thread (must not block).
    // The script run state changed: wait pointer while it is kRunning, menus off while non-zero.
    virtual void scriptStateChanged(std::uint32_t runState) = 0;
    // The run cycle ended: restore the title, refresh the undo items, answer a linked program,
    // close when asked to.
    virtual void scriptDone(const RunEnd& end) = 0;
    // A request waits: have ScriptEngine::serveRequests called on the serving thread soon.
    virtual void requestWaiting() = 0;
    virtual void beeps(Beeps pattern) = 0;
    // The desktop alarm of alarm(): 0 warning, 1 note, 2 error (other values as given).
    virtual void alarm(int kind) { (void)kind; }
    // errlist(): the error list counts as present, or not, for the Tools menu's First, Next and
    // Previous Error. Without a window there is no error navigation to tell.
    virtual void errorListFlag(bool present) { (void)present; }

    // ---- Requests, on the serving thread.
    // A modal box; returns the id of the button that closed it.
    virtual int messageBox(const std::string& caption, const std::string& text, Buttons buttons,
                           Icon icon) = 0;
    // print(): prints a text with its page header (none when empty) without asking, on the
    // selected print queue (batch mode: the "PDF file" queue). 0 when it was printed; otherwise
    // the return code, which the engine shows as a system error ("@PrintText") before it ends
    // the run. A host that cannot print answers 50 (not supported).
    virtual int print(const std::string& text, const std::string& header) {
        (void)text;
        (void)header;
        return static_cast<int>(platform::rc::NotSupported);
    }
    // Paste, insert, cut or copy on the current buffer; the result word (1 when text went in).
    virtual int clipboard(ClipboardOp op) { return op == ClipboardOp::Copy ? 1 : 0; }
    // Replaces the clipboard's contents with text (LF line ends); false when the hand-over failed.
    virtual bool setClipboardText(const std::string& text) {
        (void)text;
        return false;
    }
    // A menu command sent to the main window (WM_COMMAND with that id); the result word.
    virtual int sendCommand(int commandId) {
        (void)commandId;
        return 0;
    }
    // The coded file operation on the current buffer (its failure box shown by the host).
    virtual platform::ReturnCode fileOperation(const std::string& name, std::uint32_t code) {
        (void)name;
        (void)code;
        return platform::rc::NotSupported;
    }
    // suspend(): whether the user can edit the text now (the window is shown). With true the
    // run waits for Enter (or Escape) while its state is kSuspended; with false suspend()
    // returns at once, as it does without a window.
    virtual bool canSuspend() { return false; }
    // paint(): the text is drawn as it is now; returns once it has been painted.
    virtual void paint() {}
    // setmenu(): appends the script menu entry of `slot` (menu item 10000 + slot) to the Script
    // submenu with `text`, its label and shortcut ("Build\tAlt+1"). freemenu() removes it again.
    // Without a window there is no menu: the entry is taken as added.
    virtual void addScriptMenuEntry(int slot, const std::string& text) {
        (void)slot;
        (void)text;
    }
    virtual void removeScriptMenuEntry(int slot) { (void)slot; }

    // ---- Script dialog boxes and the progress bar (requests, on the serving thread).
    // Shows the dialog box (centred, modeless) and returns at once: what the user does arrives
    // through layout.events. False when there is no window to show it in; the engine then runs
    // the dialog without one and tells dialogWithoutWindow.
    virtual bool openDialog(const DialogLayout& layout) {
        (void)layout;
        return false;
    }
    // A dialog box built without a window ("<title>: dialog" in batch mode).
    virtual void dialogWithoutWindow(const std::string& title) { (void)title; }
    // Dismisses the open dialog box (nothing when none is open).
    virtual void closeDialog() {}
    // A ctrl* command on control `id` of the open dialog; GetText answers in `text`, GetCheck
    // in the result.
    virtual int controlCommand(ControlOp op, std::int32_t id, std::int32_t value,
                               std::string& text) {
        (void)op;
        (void)id;
        (void)value;
        (void)text;
        return 0;
    }
    // pc_bar: shows the progress window with its title and value; returns once it has been
    // drawn. pc_set's value arrives through progressValue (a notice, on the script thread: it
    // must not block). pc_done and the end of a run close the window.
    virtual void openProgress(const std::string& title, std::int32_t value, std::int32_t max) {
        (void)title;
        (void)value;
        (void)max;
    }
    virtual void progressValue(std::int32_t value) { (void)value; }
    virtual void closeProgress() {}
};

} // namespace quillet::script
