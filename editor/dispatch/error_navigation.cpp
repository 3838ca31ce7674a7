// Parse File and First, Next and Previous Error.
#include "editor/dispatch/error_navigation.h"

#include "editor/core/command_ids.h"
#include "editor/core/cursor_measures.h"
#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/core/scroll_state.h"
#include "editor/core/undo_recorder.h"
#include "editor/dispatch/commands.h"
#include "editor/files/file_session.h"
#include "editor/parse/parse_runner.h"
#include "editor/settings/settings_profile.h"

namespace quillet {

// Reads the edit buffer's file state whichever buffer is current, so the test asks about the file
// that would be parsed and not about the buffer on screen.
bool parseAllowed(const Dispatcher& d) {
    const Editor& ed = d.ed;
    const FileState& f = ed.files[kEditBuffer];
    return ed.setting(setting::kParsingEnabled) && f.isNamed &&
           (f.attributes & kAttributeReadOnly) == 0 && !d.parseRunning.load();
}

bool shownTextWritable(const Dispatcher& d) {
    return !(d.ed.current == kErrorBuffer && d.parseRunning.load());
}

void onParseFile(Dispatcher& d, int) {
    {
        // The lock is held only for the check and is released before prepareParse, so the save
        // question and the runner's start run without it.
        EditorLock::Guard guard(d.ed.lock);
        if (!parseAllowed(d) || !d.parse) return;
    }
    // An empty result means the parse does not go ahead, and nothing is started.
    std::optional<std::string> command = prepareParse(d);
    if (!command) return;
    ParseRequest request;
    request.command = std::move(*command);
    request.folder = d.session.workingDirectory;
    request.standardError = d.settings->parseFromStandardError;
    d.parse->start(std::move(request));
}

void onErrorStep(Dispatcher& d, int id) {
    Editor& ed = d.ed;
    ErrorNavigation& nav = d.errors;
    {
        EditorLock::Guard guard(ed.lock);
        // No step is taken while there is no error list or a parse is running. Next and Previous
        // also stop at the list's ends, as the flags record; First Error needs only a list.
        if (!nav.listPresent || d.parseRunning.load()) return;
        if ((id == cmd::NextError && !nav.nextAvailable) ||
            (id == cmd::PreviousError && !nav.previousAvailable))
            return;
        d.shiftSelecting = false;
        // The title, the vertical scroll and the undo menu are refreshed only when the shown
        // buffer actually changes.
        if (ed.current != kErrorBuffer) {
            ed.current = kErrorBuffer;
            ed.window().refreshTitle();
            refreshVerticalScroll(ed);
            undoRecorder(ed).updateUndoMenu();
        }
        TextBuffer& b = ed.buf();
        b.selectionActive = 0;
        if (id == cmd::FirstError) {
            moveCursorTo(ed, 0);
            b.wantedColumn = 0;
        } else if (id == cmd::NextError) {
            // Next Error moves the cursor one line down, and Previous Error below moves it one
            // line up.
            moveCursorTo(ed, b.cursor + lineDownDistance(ed));
        } else {
            moveCursorTo(ed, b.cursor - lineUpDistance(ed));
        }
        ensureLineVisible(ed, b.cursorLine);
        nav.previousAvailable = b.cursorLine > 1;
        nav.nextAvailable = b.cursorLine < b.lineCount;
        // The script finds the file's block switched off; it may make its own.
        ed.buffers[kEditBuffer].selectionActive = 0;
    }
    // The script runs after the lock is released.
    if (d.runScript) d.runScript(kParseScript);
}

} // namespace quillet
