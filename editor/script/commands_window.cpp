// Commands that work through the main window: print, suspend, paint and errlist.
#include "editor/core/cursor_measures.h"
#include "editor/core/editor.h"
#include "editor/core/scroll_state.h"
#include "editor/script/command_table.h"
#include "editor/script/commands_shared.h"
#include "editor/script/interpreter.h"

#include <chrono>
#include <thread>

namespace quillet::script {

namespace {

void cmdPrint(Interpreter& in, CommandHead& h, Slot&) {
    const Piece text = in.stringArgument(h, 0);
    const Piece header = in.stringArgument(h, 1);
    ScriptRequest r;
    r.kind = RequestKind::Print;
    r.text = beforeNul(text.view());
    r.caption = beforeNul(header.view());
    const std::optional<int> status = in.request(r);
    // Nothing printed must not pass for printed: the run ends after the system error.
    if (status && *status != 0) {
        ScriptRequest box{RequestKind::MessageBox, "@PrintText",
                          systemErrorText(static_cast<platform::ReturnCode>(*status)),
                          Buttons::Ok, Icon::Error, 0};
        in.request(box);
        in.failQuietly();
    }
}

// The user edits the text until Enter; Escape and a stop request end the pause too. Without a
// window to edit in (hidden, or a run without one) it returns at once.
void cmdSuspend(Interpreter& in, CommandHead&, Slot&) {
    if (in.dialogPass() != DialogPass::None) in.fail(ScriptError::CannotBeInDialog);
    ScriptRequest ask;
    ask.kind = RequestKind::Suspend;
    if (in.request(ask).value_or(0) == 0) return;
    Editor& ed = in.editor();
    const std::uint32_t state = ed.scriptRunState.load();
    ed.swallowNextEnter = true;
    ed.scriptRunState = run_state::kSuspended;
    in.announceRunState();
    while (ed.swallowNextEnter.load() && !in.escapeDown() && !in.stopRequested())
        std::this_thread::sleep_for(std::chrono::milliseconds(kTimerTickMs));
    ed.swallowNextEnter = false;
    ed.scriptRunState = state;
    in.announceRunState();
    if (in.escapeDown()) in.fail(ScriptError::Interrupted);
}

void cmdPaint(Interpreter& in, CommandHead&, Slot&) {
    {
        Editor& ed = in.editor();
        EditorLock::Guard guard(ed.lock);
        ensureLineVisible(ed, ed.buf().cursorLine);
        ensureCursorColumnVisible(ed);
    }
    // A paint the window does not take up in time sounds the tones and stops the run.
    ScriptRequest r;
    r.kind = RequestKind::Paint;
    in.request(r);
}

void cmdErrlist(Interpreter& in, CommandHead& h, Slot&) {
    in.errorListFlag(in.integerArgument(h, 0) != 0);
}

using C = CommandClass;
using namespace row_flag;

constexpr CommandRow kRows[] = {
    {"print", C::Statement, 2, 2, 0, cmdPrint},
    {"suspend", C::Statement, 0, 0, kCountFirst, cmdSuspend},
    {"paint", C::Statement, 0, 0, kCountFirst, cmdPaint},
    {"errlist", C::Either, 0, kMaxArguments, kNoChecks, cmdErrlist},
};

} // namespace

std::span<const CommandRow> windowCommands() {
    return kRows;
}

} // namespace quillet::script
