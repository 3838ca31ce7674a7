// The editing operations: insert, overtype, delete a character, delete the block, select all.
#include "editor/core/editing.h"

#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/core/memory_regions.h"
#include "editor/core/scroll_state.h"
#include "editor/core/text_changes.h"
#include "editor/core/undo_recorder.h"

#include <algorithm>

namespace quillet {

namespace {

using platform::ReturnCode;

// The input of insert and overtype in line form: a line end is one LF, so CR bytes go (a lone
// CR in the text would break the line model and the undo records).
std::string lineFormOf(std::string_view text, std::uint32_t count) {
    std::string one;
    one.reserve(text.size());
    for (char c : text)
        if (c != kCr) one.push_back(c);
    if (count == 1 || one.empty()) return one;
    std::string all;
    all.reserve(one.size() * count);
    for (std::uint32_t i = 0; i < count; ++i)
        all += one;
    return all;
}

// What insert and overtype do after the change: show the cursor, keep its column.
void finishTyping(Editor& ed) {
    TextBuffer& b = ed.buf();
    ensureLineVisible(ed, b.cursorLine);
    b.wantedColumn = b.column;
    ensureCursorColumnVisible(ed);
    refreshVerticalScroll(ed);
    b.selectionActive = 0;
}

void startedStep(Editor& ed, UndoRecorder& undo, UndoStart start) {
    if (start != UndoStart::Started) return;
    undo.updateUndoMenu();
    markModified(ed, +1, ed.current);
}

} // namespace

ReturnCode makeRoom(Editor& ed, std::uint64_t bytes) {
    TextBuffer& b = ed.buf();
    return ensureCommitted(ed, ed.textRegion(ed.current), b.length + bytes, b.committed);
}

ReturnCode insertText(Editor& ed, std::uint32_t count, std::string_view text) {
    EditorLock::Guard guard(ed.lock);
    std::string lineForm = lineFormOf(text, 1);
    std::uint64_t size = bufferSizeOf(lineForm) * count;
    // Room is made before a highlighted block goes, so a refusal leaves everything as it was.
    ReturnCode rc = makeRoom(ed, size);
    if (rc != platform::rc::NoError) return rc;
    deleteSelection(ed);
    ++ed.eventCounter;
    if (size == 0) return platform::rc::NoError;
    TextBuffer& b = ed.buf();
    if ((rc = makeRoom(ed, size)) != platform::rc::NoError) return rc;
    UndoRecorder& undo = undoRecorder(ed);
    UndoStart start = undo.openUndoRecord(
        {kUndoTyping, b.cursor, b.cursor, lineForm.size() * std::uint64_t(count), false, b.cursor});
    if (start == UndoStart::Refused) return platform::rc::NotEnoughMemory;
    startedStep(ed, undo, start);
    std::uint32_t lines =
        static_cast<std::uint32_t>(countByte(lineForm.data(), lineForm.size(), kLf)) * count;
    if (lines) shiftMarksForInsert(ed, b.cursorLine, lines);
    Offset at = b.cursor;
    Offset n = insertLineForm(ed, at, lineForm, count);
    moveCursorTo(ed, at + n);
    undo.recordUndoBytes(b.text.over(at, at + n), at, n);
    finishTyping(ed);
    return platform::rc::NoError;
}

ReturnCode overtypeText(Editor& ed, std::uint32_t count, std::string_view text) {
    EditorLock::Guard guard(ed.lock);
    std::string units = lineFormOf(text, count);
    // Room for the worst case (nothing overwritten) before anything is opened or changed.
    std::uint64_t most = units.empty() ? 0 : bufferSizeOf(units) + 1;
    ReturnCode rc = makeRoom(ed, most);
    if (rc != platform::rc::NoError) return rc;
    deleteSelection(ed);
    ++ed.eventCounter;
    if (units.empty()) return platform::rc::NoError;
    TextBuffer& b = ed.buf();
    if ((rc = makeRoom(ed, most)) != platform::rc::NoError) return rc;
    std::uint64_t recorded = units.size() * (ed.encoding() == TextEncoding::Utf8 ? 4u : 1u);
    UndoRecorder& undo = undoRecorder(ed);
    // Every overtype is a step of its own: its record exchanges characters at one place.
    UndoStart start =
        undo.openUndoRecord({kUndoOvertype, b.cursor, b.cursor, recorded, true, b.cursor});
    if (start == UndoStart::Refused) return platform::rc::NotEnoughMemory;
    if (start == UndoStart::Started) undo.setUndoExtra(b.length);
    startedStep(ed, undo, start);
    Overwrite done = overwriteAtCursor(ed, units);
    if (done.rc != platform::rc::NoError) return done.rc;
    undo.recordUndoBytes(done.replaced.data(), 0, static_cast<std::uint32_t>(done.replaced.size()));
    moveCursorTo(ed, done.end);
    finishTyping(ed);
    return platform::rc::NoError;
}

ReturnCode deleteCharacter(Editor& ed, bool isDelete, Offset cursorBefore) {
    EditorLock::Guard guard(ed.lock);
    ++ed.eventCounter;
    TextBuffer& b = ed.buf();
    const Offset last = b.length - 1, at = b.cursor;
    if (at >= last) return platform::rc::NoError;
    // A line end goes as a whole: its CR, then the LF as the recorded character.
    Offset crLength = b.text.byteAt(at) == kCr ? 1 : 0;
    Offset charLength = 0;
    if (at + crLength < last) {
        const BufferText::Near n = b.text.near(at + crLength, b.length);
        charLength = static_cast<Offset>(
            characterLengthAt(ed.encoding(), n.text, at + crLength - n.origin, last - n.origin));
    }
    // Backspace extends its record when the last byte came from just right of the cursor; a
    // line end joined by Backspace starts a step of its own.
    Offset merge = isDelete ? at : at + (crLength ? 1 : charLength);
    UndoRecorder& undo = undoRecorder(ed);
    UndoStart start = undo.openUndoRecord(
        {isDelete ? kUndoDelete : kUndoBackspace, at, cursorBefore, charLength, false, merge});
    if (start == UndoStart::Refused) return platform::rc::NotEnoughMemory;
    startedStep(ed, undo, start);
    if (crLength) shiftMarksForDelete(ed, b.cursorLine, 1);
    if (isDelete) {
        undo.recordUndoBytes(b.text.over(at, at + crLength + charLength), at + crLength, charLength);
    } else {
        for (Offset i = charLength; i-- > 0;)
            undo.recordUndoByte(b.text.byteAt(at + crLength + i), false);
        undo.setUndoPosition(at);
    }
    removeBytes(ed, at, crLength + charLength);
    updateScrollRange(ed);
    trimText(ed);
    return platform::rc::NoError;
}

Block selectedBlock(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    if (!b.selectionActive) return {};
    const Offset last = b.length - 1;
    Offset hi = std::min(std::max(b.selectionStart, b.selectionEnd), last);
    Offset lo = std::min(std::min(b.selectionStart, b.selectionEnd), hi);
    // Never split a CR LF pair or a character.
    if (lo > 0 && b.text.byteAt(lo) == kLf && b.text.byteAt(lo - 1) == kCr) --lo;
    if (hi > 0 && hi < last && b.text.byteAt(hi) == kLf && b.text.byteAt(hi - 1) == kCr) ++hi;
    TextEncoding encoding = ed.encoding();
    // Each read sees the few bytes around its place (text offset o is n.text[o - n.origin]).
    BufferText::Near n = b.text.near(lo, b.length);
    lo = static_cast<Offset>(characterStart(encoding, n.text, lo - n.origin, last - n.origin)) +
         n.origin;
    n = b.text.near(hi, b.length);
    Offset start =
        static_cast<Offset>(characterStart(encoding, n.text, hi - n.origin, last - n.origin)) +
        n.origin;
    if (start != hi) {
        n = b.text.near(start, b.length);
        hi = start + static_cast<Offset>(characterLengthAt(encoding, n.text, start - n.origin,
                                                           last - n.origin));
    }
    return {lo, hi};
}

bool deleteSelection(Editor& ed) {
    EditorLock::Guard guard(ed.lock);
    TextBuffer& b = ed.buf();
    if (!b.selectionActive) return false;
    if (b.selectionStart == b.selectionEnd) {
        b.selectionActive = 0;
        return false;
    }
    ++ed.eventCounter;
    Block block = selectedBlock(ed);
    if (block.lo == block.hi) {
        b.selectionActive = 0;
        return false;
    }
    UndoRecorder& undo = undoRecorder(ed);
    UndoStart start =
        undo.openUndoRecord({kUndoClear, block.lo, b.cursor, block.hi - block.lo, true, 0});
    if (start == UndoStart::Refused) return false;
    undo.updateUndoMenu();
    undo.recordUndoBytes(b.text.over(block.lo, block.hi), block.lo, block.hi - block.lo);
    moveCursorTo(ed, block.lo);
    // The marks shift from the block's own line and column.
    shiftMarksForDelete(ed, b.cursorLine, countLineEnds(b.text, block.lo, block.hi));
    // With the cursor line shown the window's top stays before the block.
    ensureLineVisible(ed, b.cursorLine);
    removeBytes(ed, block.lo, block.hi - block.lo);
    trimText(ed);
    markModified(ed, +1, ed.current);
    b.selectionActive = 0;
    refreshVerticalScroll(ed);
    return true;
}

void selectAll(Editor& ed) {
    EditorLock::Guard guard(ed.lock);
    TextBuffer& b = ed.buf();
    if (b.length <= 1) return;
    b.selectionStart = 0;
    b.selectionEnd = b.length - 1;
    b.selectionActive = 1;
}

} // namespace quillet
