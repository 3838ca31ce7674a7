// Running a script dialog box: the layout and build passes, showing it, the actions on the
// script thread, its end; the progress bar's window.
#include "editor/core/editor.h"
#include "editor/script/interpreter.h"
#include "editor/script/script_host.h"

namespace quillet::script {

namespace {

// Keyword values for dlgbox's third argument. "none" gives 0xFFFF, which runDialog uses to choose
// the shorter height and which buttonsOf turns into no buttons, as it does any number that names
// no set (3 included).
constexpr Interpreter::Keyword kButtonSets[] = {
    {"none", 0xFFFF}, {"ok", 0},      {"okcancel", 1}, {"retrycancel", 2},
    {"yesno", 4},     {"yesnocancel", 5}, {"done", 6}};

// Builds the button row of a set from left to right. Each button sits 4 units above the dialog's
// bottom edge. For example, set 1 at height 32 with button height b gives Ok at (6, 28-b) and
// Cancel at (49, 28-b).
std::vector<DialogButton> buttonsOf(std::int32_t set, std::int32_t dialogHeight) {
    std::vector<std::pair<const char*, std::int32_t>> row;
    switch (set) {
    case 0: row = {{"Ok", 1}}; break;
    case 1: row = {{"Ok", 1}, {"Cancel", 2}}; break;
    case 2: row = {{"Retry", 4}, {"Cancel", 2}}; break;
    case 4: row = {{"Yes", 6}, {"No", 7}}; break;
    case 5: row = {{"Yes", 6}, {"No", 7}, {"Cancel", 2}}; break;
    case 6: row = {{"Done", 9}}; break;
    default: break; // none, or a number that names no set
    }
    std::vector<DialogButton> buttons;
    // The largest set has three buttons, one for each of these x positions.
    const std::int32_t xs[] = {6, 49, 92};
    for (std::size_t i = 0; i < row.size(); ++i) {
        DialogButton b;
        b.text = row[i].first;
        b.id = row[i].second;
        b.x = xs[i];
        b.y = dialogHeight - 4 - b.height; // 4 units above the bottom
        buttons.push_back(b);
    }
    return buttons;
}

} // namespace

// Performs a ctrl* operation on the records of a dialog that has no window. It returns 0 when no
// control has that id and 1 otherwise, except GetCheck, which returns the control's check value.
// Only the first control with the id is touched, because every case returns.
int applyToControls(std::vector<DialogControl>& controls, ControlOp op, std::int32_t id,
                    std::int32_t value, std::string& text) {
    for (DialogControl& c : controls) {
        if (c.id != id) continue;
        switch (op) {
        case ControlOp::Enable: c.enabled = value != 0; return 1;
        case ControlOp::GetText: text = c.text; return 1;
        case ControlOp::SetText: c.text = text; return 1;
        case ControlOp::GetCheck: return c.initial;
        case ControlOp::SetCheck: c.initial = value; return 1;
        }
    }
    return 0;
}

// The word is stored in the editor before the window is told, so the window reads the new value.
void Interpreter::setRunState(std::uint32_t state) {
    ed_.scriptRunState = state;
    requests_.runStateChanged();
}

// Runs the dlgbox block once. Commands read dialogPass() to know whether this pass lays out the
// dialog or builds its controls.
void Interpreter::runDialogPass(DialogPass pass, Slot& r) {
    dialogPass_ = pass;
    executeBlock(r);
    dialogPass_ = DialogPass::None;
}

// Makes the control's own statement the current frame, so executeBlock runs the block after it.
// acting is set so commands can tell which kind of control is acting. The caller's call mode comes
// back afterwards.
void Interpreter::runControlAction(std::size_t index, Slot& r) {
    OpenDialog& d = *dialog_;
    d.acting = d.layout.controls[index].kind;
    pushFrame();
    frames_[depth_] = d.actions[index];
    dialogPass_ = DialogPass::Action;
    const CallMode saved = callMode_;
    callMode_ = CallMode::Block;
    executeBlock(r);
    callMode_ = saved;
    dialogPass_ = DialogPass::None;
    popFrame();
}

// With a window, the operation goes to the main thread, which may write its answer into text
// through textAnswer. When a request brings no answer, the result is 0.
std::int32_t Interpreter::controlCommand(ControlOp op, std::int32_t id, std::int32_t value,
                                         std::string& text) {
    OpenDialog& d = *dialog_;
    if (d.withWindow) {
        ScriptRequest req;
        req.kind = RequestKind::Control;
        req.code = static_cast<int>(op);
        req.value = id;
        req.number = value;
        req.text = text;
        req.textAnswer = &text;
        return request(req).value_or(0);
    }
    // Without a window the controls are their records.
    return applyToControls(d.layout.controls, op, id, value, text);
}

// Does nothing when no dialog exists. Otherwise it drops the dialog and sets the run state back to
// running.
void Interpreter::closeDialog() {
    if (!dialog_) return;
    // A window that ended the dialog itself still holds its box until told.
    if (dialog_->withWindow) requests_.submit({RequestKind::DialogClose, {}, {}, Buttons::Ok, Icon::None, 0});
    dialog_.reset();
    setRunState(run_state::kRunning);
}

// Order matters. The layout pass needs the width and height, the title is checked only after that
// pass, and the buttons are added after the build pass. Then the dialog is opened, the Static
// actions run, and the events run until the dialog ends.
void Interpreter::runDialog(CommandHead& h, Slot& r) {
    dialog_ = std::make_unique<OpenDialog>();
    OpenDialog& d = *dialog_;
    setRunState(run_state::kDialog);
    Slot title, width, holder;
    evaluateResolved(h, 0, title);
    evaluateResolved(h, 1, width);
    const ScriptValue set = keywordArgument(h, 2, kButtonSets, holder);
    if (isString(width.kind()) || isString(set.kind)) fail(ScriptError::CannotBeString);
    d.layout.width = toInteger(width);
    const std::int32_t buttonSet = toInteger(set);
    // This height is also what buttonsOf places the buttons from.
    d.layout.height = buttonSet == 0xFFFF ? 16 : 32;
    runDialogPass(DialogPass::Layout, r);
    if (!isString(title.kind())) fail(ScriptError::MustBeString);
    const Piece t = placeString(title.value());
    d.layout.title.assign(t.text, t.length);
    // The title ends at its first NUL byte, so "Ab\0c" becomes "Ab".
    if (const std::size_t nul = d.layout.title.find('\0'); nul != std::string::npos)
        d.layout.title.resize(nul);
    runDialogPass(DialogPass::Build, r);
    d.layout.buttons = buttonsOf(buttonSet, d.layout.height);
    d.layout.events = d.events;

    ScriptRequest open;
    open.kind = RequestKind::DialogOpen;
    open.dialog = &d.layout;
    // Only an answer of 1 means a window was opened. Any other answer, or none, runs the dialog on
    // its records alone.
    d.withWindow = request(open).value_or(0) == 1;
    if (!d.withWindow) {
        ScriptRequest told;
        told.kind = RequestKind::DialogWithoutWindow;
        told.caption = d.layout.title;
        request(told);
    }
    // Static controls' actions run once, as soon as the dialog has been built.
    for (std::size_t i = 0; i < d.layout.controls.size() && !d.exitValue && !stopRequested(); ++i)
        if (d.layout.controls[i].kind == ControlKind::Static) runControlAction(i, r);

    // 2 is the result when the dialog is closed or the run is asked to stop.
    std::int32_t result = 2;
    if (d.exitValue) {
        result = *d.exitValue;
    } else if (!d.withWindow) {
        // Without a window the dialog ends as if its first button had been pressed.
        if (!d.layout.buttons.empty()) result = d.layout.buttons.front().id;
    } else {
        // Each pass waits at most one timer tick for an event, so dlgexit, a stop request and
        // Escape are seen within about 10 ms. An event for an id that matches no control is
        // ignored.
        for (;;) {
            if (d.exitValue) {
                result = *d.exitValue;
                break;
            }
            if (stopRequested()) break; // closed: 2
            if (escapeDown()) fail(ScriptError::Interrupted);
            const std::optional<DialogEvent> e = d.events->next(std::chrono::milliseconds(kTimerTickMs));
            if (!e) continue;
            if (e->kind == DialogEvent::Kind::Interrupt) fail(ScriptError::Interrupted);
            if (e->kind == DialogEvent::Kind::Ended) {
                result = e->id;
                break;
            }
            for (std::size_t i = 0; i < d.layout.controls.size(); ++i)
                if (d.layout.controls[i].id == e->id) {
                    runControlAction(i, r);
                    break;
                }
        }
    }
    closeDialog();
    // Recorded after the dialog is closed, so both the last dialog result and r get the same
    // value.
    lasting_.lastDialogResult = result;
    r.setNumber(result);
    // A break left by an action does not carry past dlgbox.
    breakState_ = false;
}

// ---- The progress bar

void Interpreter::showProgress(const std::string& title, std::int32_t value, std::int32_t max) {
    // number carries the current value and value carries the maximum.
    ScriptRequest open;
    open.kind = RequestKind::ProgressOpen;
    open.caption = title;
    open.number = value;
    open.value = max;
    request(open);
    progressShown_ = true;
}

void Interpreter::progressChanged(std::int32_t value) {
    // Values are sent only while the bar is shown.
    if (progressShown_) requests_.progressValue(value);
}

void Interpreter::endProgress() {
    // A second call, or a call with no bar shown, sends nothing.
    if (!progressShown_) return;
    progressShown_ = false;
    requests_.submit({RequestKind::ProgressClose, {}, {}, Buttons::Ok, Icon::None, 0});
}

} // namespace quillet::script
