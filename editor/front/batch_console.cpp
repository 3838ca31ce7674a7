// Batch mode's console: boxes as lines on standard error, requests served on the batch loop.
#include "editor/front/batch_console.h"

#include "editor/core/command_ids.h"
#include "editor/core/detab.h"
#include "editor/core/editor.h"
#include "editor/files/file_operation.h"
#include "editor/files/file_session.h"
#include "editor/print/print_clock.h"
#include "editor/print/print_job.h"
#include "editor/script/script_requests.h"
#include "platform/files.h"

namespace quillet::front {

bool isErrorBox(Buttons buttons, Icon icon) {
    // A warning or question, or an error with any other buttons, is not counted.
    return icon == Icon::Error && (buttons == Buttons::Ok || buttons == Buttons::RetryCancel);
}

BatchConsole::BatchConsole(Editor& ed, FileSession& session, int boxFd)
    : ed_(ed), session_(session), boxFd_(boxFd) {}

int BatchConsole::messageBox(const std::string& caption, const std::string& text,
                             Buttons buttons, Icon icon) {
    // Before countErrors is called, no box counts, whatever its kind.
    if (countingErrors_ && isErrorBox(buttons, icon)) errorShown_ = true;
    {
        // The lock keeps lines written from different threads from interleaving on the box stream.
        std::lock_guard<std::mutex> lock(writing_);
        platform::writeToStream(boxFd_, mb::boxLine(caption, text));
    }
    // Only the save question has these buttons: at shut-down it is answered No.
    if (shuttingDown_ && buttons == Buttons::YesNoCancel) return mb::IdNo;
    // Every other box is answered with its style's first button, as if OK, Yes or Retry were
    // pressed.
    return mb::firstButton(boxStyle(buttons, icon));
}

void BatchConsole::dialogWithoutWindow(const std::string& title) {
    std::lock_guard<std::mutex> lock(writing_);
    platform::writeToStream(boxFd_, mb::boxLine(title, "dialog"));
}

int BatchConsole::clipboard(script::ClipboardOp op) {
    return script::performClipboard(ed_, op);
}

bool BatchConsole::setClipboardText(const std::string& text) {
    return clipboard_.writeText(text);
}

int BatchConsole::sendCommand(int commandId) {
    if (commandId != cmd::DeTabAll) return 0;
    std::uint32_t tabSize;
    {
        EditorLock::Guard guard(ed_.lock);
        // Only the tab size is read under the lock; detabAll runs after the guard has been
        // released.
        tabSize = workingTabSize(ed_);
    }
    // Without a watched Escape flag, the run has nothing to stop it, because this flag stays
    // false.
    static const std::atomic<bool> neverStopped{false};
    detabAll(ed_, tabSize, escape_ ? *escape_ : neverStopped);
    return 0;
}

int BatchConsole::print(const std::string& text, const std::string& header) {
    // Without settings the run prints nothing and reports NotSupported.
    if (!printSettings_) return static_cast<int>(platform::rc::NotSupported);
    print::PrintSettings settings;
    {
        EditorLock::Guard guard(ed_.lock);
        // The settings are copied under the lock, and the PDF is then written from that copy.
        settings = print::printSettingsOf(ed_, *printSettings_);
    }
    // The PDF path is checked against the confining folder in the same way as a file operation's
    // name.
    if (!allowed(settings.pdfPath)) return static_cast<int>(platform::rc::AccessDenied);
    const print::Stamp now = print::stampNow(print::localClockForm());
    const print::PdfResult result =
        print::printToPdf(text, header, settings, {settings.file, now.date, now.time});
    return static_cast<int>(result.rc);
}

bool BatchConsole::allowed(const std::string& name) const {
    // With no confining folder, every name is allowed.
    if (confinedTo_.empty()) return true;
    const std::string path = resolveName(session_, name);
    // The trailing slash stops "/tmp/f" from admitting "/tmp/fx/a". "/tmp/f/a" passes, while
    // "/tmp/f/../x" and "/tmp/f/.." are refused by the checks below.
    const std::string inside = confinedTo_ + "/";
    if (path.compare(0, inside.size(), inside) != 0) return false;
    return path.find("/../") == std::string::npos &&
           (path.size() < 3 || path.compare(path.size() - 3, 3, "/..") != 0);
}

platform::ReturnCode BatchConsole::fileOperation(const std::string& name, std::uint32_t code) {
    // An empty name skips the check and goes straight to the editor's file operation. A refused
    // name shows the system error box and is not passed on.
    if (!name.empty() && !allowed(name)) {
        showSystemError(name, platform::rc::AccessDenied);
        return platform::rc::AccessDenied;
    }
    return quillet::fileOperation(ed_, session_, name, code);
}

} // namespace quillet::front
