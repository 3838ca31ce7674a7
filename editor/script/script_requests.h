// Requests a run makes of the main thread, and the channel through which it makes them.
#pragma once

#include "editor/script/script_host.h"

#include <optional>
#include <string>

namespace quillet {
struct Editor;
}

namespace quillet::script {

enum class RequestKind : std::uint8_t {
    MessageBox,
    Print,
    Clipboard,
    ClipboardText,
    Send,
    File,
    Suspend,         // may the run wait for the user (answer 1)?
    Paint,           // draw the text now
    AddMenuEntry,    // a script menu entry for slot `code` with `text`
    RemoveMenuEntry, // the script menu entry of slot `code` goes
    DialogOpen,      // show `dialog` (answer 1), or 0 when there is no window
    DialogWithoutWindow, // a dialog box titled `caption` runs without a window
    DialogClose,     // dismiss the open dialog box
    Control,         // ctrl* command `code` (a ControlOp) on control `value`, with `number`
    ProgressOpen,    // the progress window: title `caption`, value `number`, maximum `value`
    ProgressClose,   // the progress window goes
};

struct ScriptRequest {
    RequestKind kind = RequestKind::MessageBox;
    std::string caption; // box caption; the page header of a print
    std::string text;    // box text; text to print; clipboard text; file name; menu entry text
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    int code = 0; // clipboard operation, command id, file operation code, menu slot, ControlOp
    std::int32_t value = 0;  // control id; progress maximum
    std::int32_t number = 0; // ctrl* argument; progress value
    const DialogLayout* dialog = nullptr; // DialogOpen: kept by the waiting script thread
    std::string* textAnswer = nullptr;  // Control GetText: filled by the serving thread
    // Not taken up in time: the run goes on as if it had been served (a menu entry's
    // acknowledgement), instead of the three tones and the end of the run.
    bool quietTimeout = false;
};

// Serves a request with the host's methods; returns the result word.
int serveRequest(ScriptHost& host, const ScriptRequest& r);
// What a host does for a clipboard request: the editing operation on the current buffer; the
// result word (1 when clipboard text went in, for paste and insert).
int performClipboard(Editor& ed, ClipboardOp op);

class RequestChannel {
public:
    // The result word, or nothing when the request was withdrawn (not taken up in time: the
    // run has been told to stop).
    virtual std::optional<int> submit(const ScriptRequest& r) = 0;
    // The desktop alarm (no answer is awaited).
    virtual void alarm(int kind) = 0;
    // Notices that need no answer: the run state word changed (suspend), the error list flag.
    virtual void runStateChanged() = 0;
    virtual void errorListFlag(bool present) = 0;
    // pc_set's new value for the progress window, if one is shown.
    virtual void progressValue(std::int32_t value) = 0;

protected:
    ~RequestChannel() = default;
};

} // namespace quillet::script
