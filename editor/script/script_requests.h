// Requests a run makes of the main thread, and the channel through which it makes them.
#pragma once

#include "editor/script/script_host.h"

#include <optional>
#include <string>

namespace quillet {
struct Editor;
}

namespace quillet::script {

enum class RequestKind : std::uint8_t { MessageBox, Print, Clipboard, ClipboardText, Send, File };

struct ScriptRequest {
    RequestKind kind = RequestKind::MessageBox;
    std::string caption; // box caption; the page header of a print
    std::string text;    // box text; text to print; clipboard text; file name
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    int code = 0; // clipboard operation, command id, file operation code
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

protected:
    ~RequestChannel() = default;
};

} // namespace quillet::script
