// Serving requests: the host's methods, and the clipboard operations every host performs.
#include "editor/script/script_requests.h"

#include "editor/core/clipboard_editing.h"

namespace quillet::script {

// Each request kind goes to its host method, and the answer is folded into one int. A bool becomes
// 1 or 0, and a void method answers 1.
int serveRequest(ScriptHost& host, const ScriptRequest& r) {
    switch (r.kind) {
    case RequestKind::MessageBox: return host.messageBox(r.caption, r.text, r.buttons, r.icon);
    // A print request carries its page header in the caption field.
    case RequestKind::Print: return host.print(r.text, r.caption);
    case RequestKind::Clipboard: return host.clipboard(static_cast<ClipboardOp>(r.code));
    case RequestKind::ClipboardText: return host.setClipboardText(r.text) ? 1 : 0;
    case RequestKind::Send: return host.sendCommand(r.code);
    case RequestKind::File:
        return static_cast<int>(host.fileOperation(r.text, static_cast<std::uint32_t>(r.code)));
    case RequestKind::Suspend: return host.canSuspend() ? 1 : 0;
    case RequestKind::Paint: host.paint(); return 1;
    case RequestKind::AddMenuEntry: host.addScriptMenuEntry(r.code, r.text); return 1;
    case RequestKind::RemoveMenuEntry: host.removeScriptMenuEntry(r.code); return 1;
    case RequestKind::DialogOpen: return r.dialog && host.openDialog(*r.dialog) ? 1 : 0;
    case RequestKind::DialogWithoutWindow: host.dialogWithoutWindow(r.caption); return 1;
    case RequestKind::DialogClose: host.closeDialog(); return 1;
    case RequestKind::Control: {
        // When textAnswer is set, the request's text is copied into it and the host reads and
        // overwrites the caller's string. Otherwise a local copy takes the host's answer, which is
        // then dropped.
        std::string scratch = r.text;
        std::string& text = r.textAnswer ? *r.textAnswer : scratch;
        if (r.textAnswer) text = r.text;
        // The request's value field carries the control id, and its number field carries the
        // command's value.
        return host.controlCommand(static_cast<ControlOp>(r.code), r.value, r.number, text);
    }
    // Here number is the starting value and value is the maximum.
    case RequestKind::ProgressOpen: host.openProgress(r.caption, r.number, r.value); return 1;
    case RequestKind::ProgressClose: host.closeProgress(); return 1;
    }
    // This is reached only for a kind cast from a value that names no enumerator.
    return 0;
}

// Paste and InsertText answer 1 only when their clipboard call succeeds; Cut and Copy always
// answer 1.
int performClipboard(Editor& ed, ClipboardOp op) {
    switch (op) {
    case ClipboardOp::Paste: return replaceWithClipboard(ed) ? 1 : 0;
    case ClipboardOp::InsertText: return pasteClipboard(ed) ? 1 : 0;
    case ClipboardOp::Cut: cutSelection(ed); return 1;
    case ClipboardOp::Copy: copySelection(ed); return 1;
    }
    return 0;
}

} // namespace quillet::script
