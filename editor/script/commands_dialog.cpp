// Script dialog boxes and the progress bar: dlgbox, control, the ctrl* commands, dlgexit, pc_bar,
// pc_set and pc_done.
#include "editor/script/command_table.h"
#include "editor/script/commands_shared.h"
#include "editor/script/interpreter.h"

#include <algorithm>

namespace quillet::script {

namespace {

// Control kinds with the height of the slot each takes in the dialog's stack.
constexpr Interpreter::Keyword kControlKinds[] = {
    {"static", 1}, {"entry", 2}, {"chkbox", 3}, {"radio", 4}, {"push", 5}};

// Heights of the slots for kinds 1 to 5 as in kControlKinds; any other number has height 0.
std::int32_t slotHeight(std::int32_t kind) {
    switch (kind) {
    case 1: return 10;
    case 2: return 14;
    case 3:
    case 4: return 12;
    case 5: return 16;
    default: return 0;
    }
}

// Takes argument 1 as one of the kind keywords or a number; a string result is an error.
std::int32_t kindArgument(Interpreter& in, CommandHead& h) {
    Slot holder;
    const ScriptValue kind = in.keywordArgument(h, 1, kControlKinds, holder);
    if (isString(kind.kind)) in.fail(ScriptError::CannotBeString);
    return in.toInteger(kind);
}

// control(id, kind, text[, enabled[, initial]]): the layout pass adds its height, the build
// pass adds the control. Its block is its action.
void cmdControl(Interpreter& in, CommandHead& h, Slot& r) {
    // Only valid while a dialog is open and in its layout or build pass.
    OpenDialog* d = in.dialog();
    if (!d || (in.dialogPass() != DialogPass::Layout && in.dialogPass() != DialogPass::Build))
        in.fail(ScriptError::MustBeInDialog);
    // The layout pass only adds the slot's height to the dialog's height and yields that height
    // less 2 (12 for an entry); no other argument is evaluated.
    if (in.dialogPass() == DialogPass::Layout) {
        const std::int32_t height = slotHeight(kindArgument(in, h));
        d->layout.height += height;
        return r.setNumber(height - 2);
    }
    // In the build pass the arguments are evaluated in order: id, kind, text, then the optional
    // enabled and initial.
    Slot id;
    in.evaluateResolved(h, 0, id);
    if (isString(id.kind())) in.fail(ScriptError::CannotBeString);
    const std::int32_t kind = kindArgument(in, h);
    Slot text;
    in.evaluateResolved(h, 2, text);
    if (!isString(text.kind())) in.fail(ScriptError::MustBeString);
    const Piece t = in.placeString(text.value());
    // Enabled defaults to 1 and initial to 0.
    const std::int32_t enabled = h.argCount > 3 ? in.integerArgument(h, 3) : 1;
    const std::int32_t initial = h.argCount > 4 ? in.integerArgument(h, 4) : 0;
    const std::int32_t height = slotHeight(kind);
    // Reached only after every argument has been evaluated, so their faults still show.
    if (height == 0) return r.setNumber(0); // another number gives no control
    // The stack grows by the slot before placing, so y counts back up from the slot's bottom: with
    // the stack at 20, an entry moves it to 34 and sits at y 24.
    d->stack += height;
    DialogControl c;
    c.id = in.toInteger(id);
    c.kind = static_cast<ControlKind>(kind);
    c.text = beforeNul(t.view());
    c.enabled = enabled != 0;
    c.initial = initial;
    // Six units of margin on each side for the full-width kinds.
    const std::int32_t w = d->layout.width - 12;
    // The stack runs from the top; each control sits at the bottom of its slot, some raised.
    switch (c.kind) {
    case ControlKind::Static: c.x = 6, c.width = w, c.height = 8, c.y = d->stack - 8; break;
    case ControlKind::Entry: c.x = 8, c.width = w - 4, c.height = 8, c.y = d->stack - 10; break;
    case ControlKind::CheckBox:
    case ControlKind::Radio: c.x = 6, c.width = w, c.height = 8, c.y = d->stack - 9; break;
    // Push buttons get width 0 and the full 14-unit height.
    case ControlKind::Push: c.x = 6, c.width = 0, c.height = 14, c.y = d->stack - 14; break;
    }
    // A radio button starts a new group when it is the first control, follows a non-radio, or has
    // a non-zero initial value; radio, radio with initial 1, radio gives two groups.
    c.startsGroup = c.kind == ControlKind::Radio &&
                    (initial != 0 || d->layout.controls.empty() ||
                     d->layout.controls.back().kind != ControlKind::Radio);
    d->layout.controls.push_back(c);
    // Pushed with the control, so actions[i] is the head of controls[i]'s command, whose block is
    // that control's action.
    d->actions.push_back(&h);
    // The result is the id offset by 6000.
    r.setNumber(6000 + c.id);
}

// ctrlgetchk and ctrlsetchk are allowed only in the action of a check box, radio button or push
// button.
void requireButtonAction(Interpreter& in) {
    const ControlKind k = in.dialog()->acting;
    if (k != ControlKind::CheckBox && k != ControlKind::Radio && k != ControlKind::Push)
        in.fail(ScriptError::NotSupportedByControl);
}

std::int32_t controlId(Interpreter& in, CommandHead& h) {
    Slot id;
    in.evaluateResolved(h, 0, id);
    if (isString(id.kind())) in.fail(ScriptError::CannotBeString);
    return in.toInteger(id);
}

void cmdCtrlenable(Interpreter& in, CommandHead& h, Slot&) {
    const std::int32_t id = controlId(in, h);
    std::string none;
    in.controlCommand(ControlOp::Enable, id, in.integerArgument(h, 1) != 0, none);
}

void cmdCtrlgettxt(Interpreter& in, CommandHead& h, Slot& r) {
    const std::int32_t id = controlId(in, h);
    // A non-zero second argument returns the text exactly as the control holds it.
    const bool raw = h.argCount > 1 && in.integerArgument(h, 1) != 0;
    std::string text;
    in.controlCommand(ControlOp::GetText, id, 0, text);
    if (raw) return r.setText(text.data(), static_cast<std::uint32_t>(text.size()));
    // By default the text is used as a literal would be: escapes processed, quotes dropped.
    std::string processed(text.size() * 2 + 1, '\0');
    const std::uint32_t n = processLiteral(text.data(), static_cast<std::uint32_t>(text.size()),
                                           LineEnds::CrLf, processed.data());
    r.setText(processed.data(), n);
}

void cmdCtrlsettxt(Interpreter& in, CommandHead& h, Slot&) {
    const std::int32_t id = controlId(in, h);
    const Piece t = in.stringArgument(h, 1);
    // The text is cut at its first NUL before it goes to the control.
    std::string text(beforeNul(t.view()));
    in.controlCommand(ControlOp::SetText, id, 0, text);
}

void cmdCtrlgetchk(Interpreter& in, CommandHead& h, Slot& r) {
    requireButtonAction(in);
    const std::int32_t id = controlId(in, h);
    std::string none;
    r.setFlag(in.controlCommand(ControlOp::GetCheck, id, 0, none));
}

void cmdCtrlsetchk(Interpreter& in, CommandHead& h, Slot&) {
    requireButtonAction(in);
    const std::int32_t id = controlId(in, h);
    std::string none;
    in.controlCommand(ControlOp::SetCheck, id, in.integerArgument(h, 1), none);
}

void cmdDlgexit(Interpreter& in, CommandHead& h, Slot&) {
    // Records the value in the open dialog; the command itself ends nothing.
    in.dialog()->exitValue = in.integerArgument(h, 0);
}

void cmdDlgbox(Interpreter& in, CommandHead& h, Slot& r) {
    // Not allowed inside another dialog box, in either a pass or an action.
    if (in.dialogPass() != DialogPass::None || in.dialog()) in.fail(ScriptError::CannotBeInDialog);
    in.runDialog(h, r);
}

void cmdPcBar(Interpreter& in, CommandHead& h, Slot&) {
    if (in.dialogPass() != DialogPass::None || in.dialog()) in.fail(ScriptError::CannotBeInDialog);
    const Piece title = in.stringArgument(h, 0);
    const std::int32_t value = in.numberArgument(h, 1);
    const std::int32_t max = in.numberArgument(h, 2);
    // The title, cut at its first NUL and to 254 bytes, is kept in the interpreter's lasting state
    // rather than a local, and showProgress is handed that stored string.
    std::string& area = in.lasting().titleArea;
    area.assign(beforeNul(title.view()).substr(0, 254));
    in.lasting().progressValue = value;
    in.showProgress(area, value, max);
}

void cmdPcSet(Interpreter& in, CommandHead& h, Slot&) {
    const std::int32_t value = in.numberArgument(h, 0);
    // An unchanged value sends no update.
    if (value == in.lasting().progressValue) return;
    in.lasting().progressValue = value;
    in.progressChanged(value);
}

void cmdPcDone(Interpreter& in, CommandHead&, Slot&) {
    in.endProgress();
}

using C = CommandClass;
using namespace row_flag;

// The table's rows for this group; control and the ctrl* commands are kept apart in kDialogRows.
constexpr CommandRow kRows[] = {
    {"dlgbox", C::Statement, 3, 3, kBlock, cmdDlgbox},
    {"pc_bar", C::Statement, 3, 3, kCountFirst, cmdPcBar},
    {"pc_set", C::Statement, 1, 1, kCountFirst, cmdPcSet},
    {"pc_done", C::Statement, 0, 0, kCountFirst, cmdPcDone},
};

// Names that are commands only inside a dialog box: control in its block, the others in
// actions (anywhere else they are no commands at all).
constexpr CommandRow kDialogRows[] = {
    {"control", C::Statement, 3, 5, kBlock | kDialogBlock, cmdControl},
    {"ctrlenable", C::Statement, 2, 2, kCountFirst | kInActions, cmdCtrlenable},
    {"ctrlgettxt", C::Argument, 1, 2, kCountFirst | kInActions, cmdCtrlgettxt},
    {"ctrlsettxt", C::Statement, 2, 2, kCountFirst | kInActions, cmdCtrlsettxt},
    {"ctrlgetchk", C::Argument, 1, 1, kCountFirst | kInActions, cmdCtrlgetchk},
    {"ctrlsetchk", C::Statement, 2, 2, kCountFirst | kInActions, cmdCtrlsetchk},
    {"dlgexit", C::Statement, 1, 1, kCountFirst | kInActions, cmdDlgexit},
};

} // namespace

// Contributed to the assembled table.
std::span<const CommandRow> dialogCommands() {
    return kRows;
}

// Searched only by findDialogCommand.
std::span<const CommandRow> dialogOnlyCommands() {
    return kDialogRows;
}

} // namespace quillet::script
