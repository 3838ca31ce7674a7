// Buffer choice, cursor motion, highlighting, jump marks, search and tests at the cursor.
//
// Arguments are evaluated first; the editor lock is then held while the buffer is read or the
// cursor moved, so the window never sees half a command.
#include "editor/core/cursor_measures.h"
#include "editor/core/editor.h"
#include "editor/core/jump_marks.h"
#include "editor/core/line_model.h"
#include "editor/core/scroll_state.h"
#include "editor/script/command_table.h"
#include "editor/script/commands_shared.h"
#include "editor/script/interpreter.h"
#include "editor/find/find_engine.h"

#include <algorithm>

namespace quillet::script {

namespace {

// After a move: wantedColumn follows (column sync) and the window is painted whole.
void settle(Editor& ed, bool columnSync = true) {
    if (columnSync) ed.buf().wantedColumn = ed.buf().column;
    ed.scroll.repaint = Repaint::WholeWindow;
}

Offset lastOffset(const Editor& ed) {
    return ed.buf().length ? ed.buf().length - 1 : 0;
}

// Keyword 1 ("errlist"), or any other nonzero value, picks the error buffer, and 0 ("main") picks
// the edit buffer. The scroll range is recomputed under the same lock because it belongs to
// whichever buffer is now current.
void cmdBuffer(Interpreter& in, CommandHead& h, Slot&) {
    static constexpr Interpreter::Keyword keywords[] = {{"main", 0}, {"errlist", 1}};
    Slot holder;
    const ScriptValue v = in.keywordArgument(h, 0, keywords, holder);
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    ed.current = v.number != 0 ? kErrorBuffer : kEditBuffer;
    updateScrollRange(ed);
}

// left, right, leftwrd, rightwrd, up and down: n steps of one measure.
template <Offset (*measure)(const Editor&), bool forward, bool byLines>
void cmdStep(Interpreter& in, CommandHead& h, Slot&) {
    // With no argument the command takes one step.
    const std::int64_t count = h.argCount ? in.integerArgument(h, 0) : 1;
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    // The count is bounded by what the buffer could allow: by the line count for up and down, by
    // the text length for forward steps, and by the cursor offset for backward ones. For example,
    // left(1000) with the cursor at 5 runs at most 5 times, and a negative count runs no step at
    // all.
    const std::uint32_t n = countWithin(
        count, byLines ? ed.buf().lineCount : forward ? ed.buf().length : ed.buf().cursor);
    for (std::uint32_t i = 0; i < n; ++i) {
        // The measure is taken again on each pass because it depends on where the previous step
        // left the cursor.
        const Offset d = measure(ed);
        moveCursorTo(ed, forward ? ed.buf().cursor + d : ed.buf().cursor - d);
    }
    // Line steps pass false, so wantedColumn keeps the column it had before the up or down moves.
    settle(ed, !byLines);
}

// The word step to the right as Ctrl+Right takes it: on a line end, where the word measure is 0,
// one character (the whole CR LF), so repeated steps always get on.
Offset wordRightStep(const Editor& ed) {
    const Offset d = wordRightDistance(ed);
    return d ? d : charRightStep(ed);
}

// home, txthome, txtend, end, tabmov: one move by a signed distance.
template <std::int64_t (*distance)(const Editor&)>
void cmdLineMove(Interpreter& in, CommandHead&, Slot&) {
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    // The distance is signed (home gives a negative one), so it is added in 64-bit signed
    // arithmetic before being converted back to an Offset.
    moveCursorTo(ed, static_cast<Offset>(std::int64_t(ed.buf().cursor) + distance(ed)));
    settle(ed);
}

std::int64_t toLineStart(const Editor& ed) {
    // With the cursor at column 7, this gives -7, which takes the cursor back to the line start.
    return -std::int64_t(columnOfCursor(ed));
}
std::int64_t toLineEnd(const Editor& ed) {
    return distanceToLineEnd(ed);
}
std::int64_t toTabStop(const Editor& ed) {
    // The move never passes the line's end: with 4 blanks to the next stop but only 2 characters
    // left, it moves 2.
    return std::min(blanksToTabStop(ed), distanceToLineEnd(ed));
}

void cmdBacktab(Interpreter& in, CommandHead&, Slot&) {
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    // Unlike tabmov, backtab also switches the selection off.
    moveCursorTo(ed, ed.buf().cursor - blanksBeforeTabStop(ed));
    ed.buf().selectionActive = 0;
    settle(ed);
}

void cmdAbs(Interpreter& in, CommandHead& h, Slot&) {
    const std::int32_t pos = in.integerArgument(h, 0);
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    // abs(-5) lands on offset 0, and a position past the text lands on the last offset.
    moveCursorTo(ed, static_cast<Offset>(std::clamp<std::int64_t>(pos, 0, lastOffset(ed))));
    settle(ed);
}

void cmdLine(Interpreter& in, CommandHead& h, Slot&) {
    // Line numbers below 1 become 1 and negative columns become 0; clampColumn then keeps the
    // column within the chosen line.
    const std::int32_t n = std::max(in.integerArgument(h, 0), 1);
    const std::int32_t col = h.argCount > 1 ? std::max(in.integerArgument(h, 1), 0) : 0;
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    // There are two moves: the first goes to the line's start, the second goes on by the column
    // from there.
    moveCursorTo(ed, offsetOfLine(ed, static_cast<std::uint32_t>(n)));
    moveCursorTo(ed, ed.buf().cursor + clampColumn(ed, static_cast<std::uint32_t>(col)));
    // wantedColumn is set directly rather than through settle, so no whole-window repaint is asked
    // for.
    ed.buf().wantedColumn = ed.buf().column;
}

void cmdSysptr(Interpreter& in, CommandHead& h, Slot&) {
    Editor& ed = in.editor();
    {
        // The edit buffer comes first, even when the statement then fails its checks.
        EditorLock::Guard guard(ed.lock);
        ed.current = kEditBuffer;
        updateScrollRange(ed);
    }
    // The row carries kNoChecks, so the call mode and argument count are checked here, after the
    // buffer switch above.
    if (in.callMode() == CallMode::Argument) in.fail(ScriptError::CannotBeArgument);
    if (h.argCount != 2) in.fail(ScriptError::ArgumentCount);
    const std::int32_t n = in.integerArgument(h, 0);
    const std::int32_t col = in.integerArgument(h, 1);
    EditorLock::Guard guard(ed.lock);
    if (n != 0 && static_cast<std::uint32_t>(n) <= ed.buf().lineCount) {
        moveCursorTo(ed, offsetOfLine(ed, static_cast<std::uint32_t>(n)));
        // The line's length is the cursor's column plus the distance to the line end. A column of
        // 500 on a 20-character line therefore lands at the line end.
        const std::uint32_t length = columnOfCursor(ed) + distanceToLineEnd(ed);
        const auto c = static_cast<std::uint32_t>(std::clamp<std::int64_t>(col, 0, length));
        moveCursorTo(ed, ed.buf().cursor + c);
    }
    refreshVerticalScroll(ed);
}

// hilst and hilend: the cursor, or a position kept within the text.
template <bool start>
void cmdHighlightEnd(Interpreter& in, CommandHead& h, Slot&) {
    const std::int64_t pos = h.argCount ? in.integerArgument(h, 0) : -1;
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    TextBuffer& b = ed.buf();
    // With an argument, the position is clamped to 0 ... lastOffset; without one, the cursor's
    // offset is used and the -1 above is never read.
    const Offset at =
        h.argCount ? static_cast<Offset>(std::clamp<std::int64_t>(pos, 0, lastOffset(ed))) : b.cursor;
    (start ? b.selectionStart : b.selectionEnd) = at;
}

void cmdHilall(Interpreter& in, CommandHead&, Slot&) {
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    // The whole text, from 0 to the last offset, is selected and the selection is switched on.
    ed.buf().selectionStart = 0;
    ed.buf().selectionEnd = lastOffset(ed);
    ed.buf().selectionActive = 1;
}

void cmdHilite(Interpreter& in, CommandHead& h, Slot&) {
    const std::int32_t on = in.integerArgument(h, 0);
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    TextBuffer& b = ed.buf();
    // The selection is only switched on when the range is not empty: hilite(1) with start equal to
    // end leaves it off.
    b.selectionActive = on != 0 && b.selectionEnd != b.selectionStart;
}

template <std::uint32_t (*mark)(const Editor&)>
void cmdGoToMark(Interpreter& in, CommandHead&, Slot&) {
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    // The mark gives a line number, and the cursor goes to that line's start. No settle follows,
    // so wantedColumn and the repaint request are left unchanged.
    moveCursorTo(ed, offsetOfLine(ed, mark(ed)));
}

void cmdSetmark(Interpreter& in, CommandHead&, Slot& r) {
    EditorLock::Guard guard(in.editor().lock);
    r.setFlag(setJumpMark(in.editor()));
}

void cmdFreemark(Interpreter& in, CommandHead&, Slot& r) {
    EditorLock::Guard guard(in.editor().lock);
    r.setFlag(clearJumpMark(in.editor()));
}

void cmdFind(Interpreter& in, CommandHead& h, Slot& r) {
    // Bit 0 of the value asks for a case match and bit 1 for a backward search. For example,
    // "eq_n" (0) searches forward ignoring case, and "req_case" (3) searches backward with case.
    static constexpr Interpreter::Keyword keywords[] = {
        {"eq_noca", 0}, {"eq_n", 0}, {"eq", 1}, {"eq_case", 1},
        {"req_noca", 2}, {"req_n", 2}, {"req", 3}, {"req_case", 3}};
    const Piece s = in.stringArgument(h, 0);
    Slot holder;
    const std::int32_t mode = in.toInteger(in.keywordArgument(h, 1, keywords, holder));
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    const Offset cursor = ed.buf().cursor;
    const bool matchCase = (mode & 1) != 0;
    r.setFlag((mode & 2) ? findBackward(ed, cursor, s.text, s.length, matchCase)
                         : findForward(ed, cursor, s.text, s.length, matchCase));
}

void cmdIstxt(Interpreter& in, CommandHead& h, Slot& r) {
    const Piece s = in.stringArgument(h, 0);
    Slot holder;
    const std::int32_t mode = in.toInteger(in.keywordArgument(
        h, 1, kComparisonKeywords, holder));
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    const TextBuffer& b = ed.buf();
    // The comparison is only made when the cursor plus the string's length stays below the text
    // length; the sum is widened so it cannot wrap. For example, with a length of 10, a cursor at
    // 7 and a 3-byte string, 10 >= 10 gives false.
    if (std::uint64_t(b.cursor) + s.length >= b.length) return r.setFlag(0);
    // Case is ignored when bit 0 of the mode is clear, and relationHolds applies the relation that
    // the mode selects from kComparisonKeywords.
    r.setFlag(relationHolds(mode, textDifference(b.text.over(b.cursor, b.cursor + s.length) + b.cursor, s.text, s.length,
                                                 (mode & 1) == 0)));
}

void cmdIschar(Interpreter& in, CommandHead& h, Slot& r) {
    const Piece s = in.stringArgument(h, 0);
    Editor& ed = in.editor();
    EditorLock::Guard guard(ed.lock);
    const char here = ed.buf().text.byteAt(ed.buf().cursor);
    // The flag is true when the byte under the cursor appears anywhere in the string; an empty
    // string gives false.
    r.setFlag(std::find(s.text, s.text + s.length, here) != s.text + s.length);
}

using C = CommandClass;
using namespace row_flag;

// Each row names a command, where it may stand, its least and most argument counts, its flags and
// its handler.
constexpr CommandRow kRows[] = {
    {"buffer", C::Either, 0, kMaxArguments, kNoChecks, cmdBuffer},
    {"left", C::Statement, 0, 1, kCountFirst, cmdStep<charLeftStep, false, false>},
    {"right", C::Statement, 0, 1, kCountFirst, cmdStep<charRightStep, true, false>},
    {"leftwrd", C::Statement, 0, 1, kCountFirst, cmdStep<wordLeftDistance, false, false>},
    {"rightwrd", C::Statement, 0, 1, kCountFirst, cmdStep<wordRightStep, true, false>},
    {"up", C::Statement, 0, 1, kCountFirst, cmdStep<lineUpDistance, false, true>},
    {"down", C::Statement, 0, 1, kCountFirst, cmdStep<lineDownDistance, true, true>},
    {"home", C::Statement, 0, 0, kCountFirst, cmdLineMove<toLineStart>},
    {"txthome", C::Statement, 0, 0, kCountFirst, cmdLineMove<firstNonBlankDistance>},
    {"txtend", C::Statement, 0, 0, kCountFirst, cmdLineMove<lastNonBlankDistance>},
    {"end", C::Statement, 0, 0, kCountFirst, cmdLineMove<toLineEnd>},
    {"tabmov", C::Statement, 0, 0, kCountFirst, cmdLineMove<toTabStop>},
    {"backtab", C::Statement, 0, 0, kCountFirst, cmdBacktab},
    {"abs", C::Statement, 1, 1, 0, cmdAbs},
    {"line", C::Statement, 1, kMaxArguments, 0, cmdLine},
    {"sysptr", C::Statement, 2, 2, kNoChecks, cmdSysptr},
    {"hilst", C::Statement, 0, 1, 0, cmdHighlightEnd<true>},
    {"hilend", C::Statement, 0, 1, 0, cmdHighlightEnd<false>},
    {"hilall", C::Statement, 0, 0, kCountFirst, cmdHilall},
    {"hilite", C::Statement, 1, 1, 0, cmdHilite},
    {"lastmark", C::Statement, 0, 0, 0, cmdGoToMark<previousJumpMark>},
    {"nextmark", C::Statement, 0, 0, 0, cmdGoToMark<nextJumpMark>},
    {"setmark", C::Either, 0, 0, 0, cmdSetmark},
    {"freemark", C::Either, 0, 0, 0, cmdFreemark},
    {"find", C::Either, 2, 2, 0, cmdFind},
    {"istxt", C::Argument, 2, 2, 0, cmdIstxt},
    {"ischar", C::Argument, 1, 1, 0, cmdIschar},
};

} // namespace

std::span<const CommandRow> motionCommands() {
    return kRows;
}

} // namespace quillet::script
