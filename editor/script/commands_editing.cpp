// Commands that change the text: insert, overtype, delete, tabs, indent, numbers at the cursor,
// the clipboard (carried out by the main thread) and De-Tab All.
//
// Arguments are evaluated first; the editor lock is then held for the change. Long repeats stop
// when the memory refuses a change and end the run when Escape is down.
#include "editor/core/command_ids.h"
#include "editor/core/cursor_measures.h"
#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/core/scroll_state.h"
#include "editor/core/undo_recorder.h"
#include "editor/script/command_table.h"
#include "editor/script/commands_shared.h"
#include "editor/script/interpreter.h"

namespace quillet::script {

namespace {

// ins and ovr: a string with single LF line ends, `n` times.
template <platform::ReturnCode (*change)(Editor&, std::uint32_t, std::string_view)>
void cmdPut(Interpreter& in, CommandHead& h, Slot&) {
    // The count is converted to unsigned without a check of its own.
    const Piece s = in.stringArgument(h, 0, LineEnds::SingleLf);
    const auto n = static_cast<std::uint32_t>(in.integerArgument(h, 1));
    // An empty string or a zero count does nothing; this also keeps s.length from being a divisor
    // of zero below.
    if (s.length == 0 || n == 0) return;
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    // The free room in the region, or 0 when the text already fills it.
    const std::uint64_t room = ed.regionSize > ed.buf().length ? ed.regionSize - ed.buf().length : 0;
    // The check is strict: with room 100 and a 30-byte string, room / length is 3, so 3 copies
    // fail though 90 bytes would fit.
    if (n >= room / s.length) in.fail(ScriptError::OutputTooLarge);
    // The cursor's line is brought into view before the text changes.
    ensureLineVisible(ed, ed.buf().cursorLine);
    change(ed, n, s.view());
}

void cmdDel(Interpreter& in, CommandHead& h, Slot&) {
    // Without an argument one character is deleted.
    const std::int64_t count = h.argCount ? in.integerArgument(h, 0) : 1;
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    // The count is limited to the characters after the cursor, and each pass deletes forward at
    // the cursor.
    const std::uint32_t n = countWithin(count, ed.buf().length - ed.buf().cursor);
    for (std::uint32_t i = 0; i < n; ++i)
        deleteCharacter(ed, true, ed.buf().cursor);
    ed.buf().selectionActive = 0;
}

void cmdBacksp(Interpreter& in, CommandHead& h, Slot&) {
    const std::int64_t count = h.argCount ? in.integerArgument(h, 0) : 1;
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    TextBuffer& b = ed.buf();
    // Limited to the cursor offset; the loop also stops once the cursor reaches the start.
    const std::uint32_t n = countWithin(count, b.cursor);
    for (std::uint32_t i = 0; i < n && b.cursor != 0; ++i) {
        const Offset before = b.cursor;
        // The step left can span more than one byte; the character is then deleted backwards from
        // the old cursor position, and the wanted column follows the new column.
        moveCursorTo(ed, b.cursor - charLeftStep(ed));
        deleteCharacter(ed, false, before);
        b.wantedColumn = b.column;
    }
    b.selectionActive = 0;
}

// tabins and tabovr: a TAB with true tabs on, else the spaces to the next tab stop; n times.
template <platform::ReturnCode (*change)(Editor&, std::uint32_t, std::string_view)>
void cmdTab(Interpreter& in, CommandHead& h, Slot&) {
    const std::int64_t count = h.argCount ? in.integerArgument(h, 0) : 1;
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    ensureLineVisible(ed, ed.buf().cursorLine);
    // Escape is checked before each repeat and ends the run; a refused change ends the repeats
    // quietly.
    for (std::int64_t i = 0; i < count; ++i) {
        if (in.escapeDown()) in.fail(ScriptError::Interrupted);
        const platform::ReturnCode rc =
            trueTabs(ed) ? change(ed, 1, "\t") : change(ed, tabStepAfter(ed, ed.buf().column), " ");
        if (rc != platform::rc::NoError) break; // refused: the memory message was shown
    }
}

void cmdTabset(Interpreter& in, CommandHead& h, Slot&) {
    const std::int32_t n = in.integerArgument(h, 0);
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    // Zero leaves the size alone; either way the working size is passed back to the script.
    if (n != 0) setTabSize(ed, static_cast<std::uint32_t>(n));
    in.setTabValue(static_cast<std::int32_t>(workingTabSize(ed)));
}

void cmdTabdel(Interpreter& in, CommandHead& h, Slot&) {
    static constexpr Interpreter::Keyword keywords[] = {{"toright", 1}, {"toleft", 0}};
    Slot holder;
    const ScriptValue v = in.keywordArgument(h, 0, keywords, holder);
    if (isString(v.kind)) in.fail(ScriptError::CannotBeString);
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    TextBuffer& b = ed.buf();
    Offset k = 0;
    // "toright" deletes the blanks up to the next tab stop, no further than the line's end; when a
    // selection exists it is deleted instead and nothing more is removed.
    if (v.number != 0) {
        k = std::min(blanksToTabStop(ed), distanceToLineEnd(ed));
        if (deleteSelection(ed)) return;
    } else {
        // "toleft" moves back over the blanks before the tab stop, clears the selection and then
        // deletes them forward.
        k = blanksBeforeTabStop(ed);
        moveCursorTo(ed, b.cursor - k);
        b.selectionActive = 0;
        b.wantedColumn = b.column;
    }
    for (Offset i = 0; i < k; ++i)
        deleteCharacter(ed, true, b.cursor);
}

void cmdIndent(Interpreter& in, CommandHead& h, Slot&) {
    // A negative width counts as 0, which just strips the line's indent.
    std::int64_t n = std::max(in.integerArgument(h, 0), 0);
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    TextBuffer& b = ed.buf();
    // The cursor moves back by its column to reach the line's start.
    moveCursorTo(ed, b.cursor - columnOfCursor(ed));
    // Spaces and tabs at the start are deleted, without ever deleting the buffer's last byte.
    while (b.cursor + 1 < b.length && (b.text.byteAt(b.cursor) == ' ' || b.text.byteAt(b.cursor) == '\t'))
        deleteCharacter(ed, true, b.cursor);
    const std::uint32_t tab = workingTabSize(ed);
    // With true tabs a width of 10 at tab size 4 becomes two tabs and two spaces; without them it
    // is ten spaces.
    if (trueTabs(ed)) {
        const std::int64_t tabs = n / tab;
        if (tabs > 0) insertText(ed, static_cast<std::uint32_t>(tabs), "\t");
        n -= tabs * tab;
    }
    if (n > 0) insertText(ed, static_cast<std::uint32_t>(n), " ");
}

void cmdTxtset(Interpreter& in, CommandHead& h, Slot&) {
    Slot target;
    // The target is evaluated before the lock is taken; the assignment follows after the lock is
    // released.
    in.evaluate(h, 0, target);
    std::int32_t value;
    {
        Editor& ed = in.editor();
        EditorLock::Guard guard(ed.lock);
        const TextBuffer& b = ed.buf();
        // The number is read from the text starting at the cursor.
        value = parseNumeral(b.text + b.cursor, b.length - 1 - b.cursor);
    }
    in.assign(target.value(), ScriptValue::numberValue(value));
}

// paste, instxt, cut and copy: the main thread works the clipboard.
std::int32_t clipboardRequest(Interpreter& in, ClipboardOp op) {
    ScriptRequest r;
    r.kind = RequestKind::Clipboard;
    r.code = static_cast<int>(op);
    // A request that comes back without a value counts as 0.
    return in.request(r).value_or(0);
}

void cmdPaste(Interpreter& in, CommandHead&, Slot& r) {
    r.setFlag(clipboardRequest(in, ClipboardOp::Paste) != 0);
}

void cmdInstxt(Interpreter& in, CommandHead&, Slot& r) {
    {
        // The line is made visible under the lock, which is released before the request is sent.
        EditorLock::Guard guard(in.editor().lock);
        ensureLineVisible(in.editor(), in.editor().buf().cursorLine);
    }
    r.setFlag(clipboardRequest(in, ClipboardOp::InsertText) != 0);
}

bool highlighted(Interpreter& in) {
    EditorLock::Guard guard(in.editor().lock);
    return in.editor().buf().selectionActive != 0;
}

void cmdCut(Interpreter& in, CommandHead&, Slot& r) {
    // Cut is requested only with an active selection; the result tells whether there was one.
    const bool active = highlighted(in);
    if (active) clipboardRequest(in, ClipboardOp::Cut);
    r.setFlag(active);
}

void cmdCopy(Interpreter& in, CommandHead&, Slot&) {
    if (highlighted(in)) clipboardRequest(in, ClipboardOp::Copy);
}

void cmdClear(Interpreter& in, CommandHead&, Slot& r) {
    // The result tells whether deleteSelection reported deleting a selection.
    r.setFlag(deleteSelection(in.editor()));
}

void cmdFreeundo(Interpreter& in, CommandHead&, Slot&) {
    undoRecorder(in.editor()).resetUndo();
}

void cmdDetab(Interpreter& in, CommandHead&, Slot&) {
    // Refused during a dialog pass; otherwise the De-Tab All command is sent as a request.
    if (in.dialogPass() != DialogPass::None) in.fail(ScriptError::CannotBeInDialog);
    ScriptRequest r;
    r.kind = RequestKind::Send;
    r.code = cmd::DeTabAll;
    in.request(r);
}

using C = CommandClass;
using namespace row_flag;

// ins and ovr share one handler, as do tabins and tabovr, each bound to insertText or
// overtypeText.
constexpr CommandRow kRows[] = {
    {"paste", C::Statement, 0, 0, 0, cmdPaste},
    {"instxt", C::Statement, 0, 0, 0, cmdInstxt},
    {"cut", C::Statement, 0, 0, 0, cmdCut},
    {"clear", C::Statement, 0, 0, 0, cmdClear},
    {"copy", C::Statement, 0, 0, 0, cmdCopy},
    {"freeundo", C::Statement, 0, 0, 0, cmdFreeundo},
    {"detab", C::Statement, 0, 0, kCountFirst, cmdDetab},
    {"ins", C::Statement, 2, 2, 0, cmdPut<insertText>},
    {"ovr", C::Statement, 2, 2, 0, cmdPut<overtypeText>},
    {"del", C::Statement, 0, 1, kCountFirst, cmdDel},
    {"backsp", C::Statement, 0, 1, kCountFirst, cmdBacksp},
    {"tabset", C::Statement, 1, 1, 0, cmdTabset},
    {"tabins", C::Statement, 0, 1, kCountFirst, cmdTab<insertText>},
    {"tabovr", C::Statement, 0, 1, kCountFirst, cmdTab<overtypeText>},
    {"tabdel", C::Statement, 1, 1, 0, cmdTabdel},
    {"txtset", C::Statement, 1, 1, 0, cmdTxtset},
    {"indent", C::Statement, 1, 1, 0, cmdIndent},
};

} // namespace

// Contributed to the assembled table.
std::span<const CommandRow> editingCommands() {
    return kRows;
}

} // namespace quillet::script
