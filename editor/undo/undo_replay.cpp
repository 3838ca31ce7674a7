// Undo and redo: replaying records with the three actions (delete text, re-insert, exchange).
#include "editor/core/editor.h"
#include "editor/core/jump_marks.h"
#include "editor/core/line_model.h"
#include "editor/core/memory_regions.h"
#include "editor/core/scroll_state.h"
#include "editor/core/text_changes.h"
#include "editor/undo/undo_store.h"

#include <algorithm>
#include <cstring>

namespace quillet {

namespace {

// Counts the LF bytes in a record's text. A record keeps each line end as one LF, and the buffer
// takes one more byte per line end, so deleteText removes, and reinsertText inserts, textLength
// plus this count. For example, "ab\ncd" is 5 record bytes and 6 buffer bytes.
std::uint32_t lineEndsIn(const char* text, std::uint32_t n) {
    return static_cast<std::uint32_t>(countByte(text, n, kLf));
}

} // namespace

// Returns the cursor as it was before moving to the change's position, so that leaveStep can store
// it in the record.
Offset UndoStore::enterStep(Offset position) {
    Offset saved = ed_.buf().cursor;
    moveCursorTo(ed_, position);
    ensureLineVisible(ed_, ed_.buf().cursorLine);
    return saved;
}

// Ends at the record's restore cursor and then writes the cursor saved by enterStep into that
// field. Each undo or redo of the record therefore swaps these two positions. The selection is
// switched off here; callers set it again afterwards.
void UndoStore::leaveStep(std::uint32_t offset, Offset restore, Offset saved) {
    moveCursorTo(ed_, restore);
    ensureLineVisible(ed_, ed_.buf().cursorLine);
    setField(offset, kRestore, saved);
    ed_.buf().selectionActive = 0;
    refreshVerticalScroll(ed_);
}

// Undoes an insertion, or redoes a deletion.
bool UndoStore::deleteText(std::uint32_t offset, std::uint32_t kind) {
    TextBuffer& b = ed_.buf();
    UndoRecordHeader h = header(offset);
    std::uint32_t lines = lineEndsIn(textOf(offset), h.textLength);
    Offset saved = enterStep(h.position);
    // Marks move while the cursor line is still the line where the removed text starts. They must
    // move before the bytes go.
    shiftMarksForDelete(ed_, b.cursorLine, lines);
    removeBytes(ed_, h.position, h.textLength + lines);
    leaveStep(offset, h.restoreCursor, saved);
    // The text is trimmed only after the cursor has left the removed range.
    trimText(ed_);
    // Only pastes keep the selection anchor in the record.
    if (kind == kUndoInsertText || kind == kUndoPasteOver) {
        // For these kinds, extra holds the selection anchor. The selection runs from it to the
        // restored cursor.
        b.selectionStart = h.extra;
        b.selectionEnd = b.cursor;
    }
    return true;
}

// Undoes a deletion, or redoes an insertion.
bool UndoStore::reinsertText(std::uint32_t offset) {
    TextBuffer& b = ed_.buf();
    UndoRecordHeader h = header(offset);
    std::string_view text(textOf(offset), h.textLength);
    std::uint32_t lines = lineEndsIn(text.data(), h.textLength);
    Offset n = h.textLength + lines;
    // Memory is committed before anything moves. A failure returns false with the buffer, cursor
    // and marks untouched.
    if (ensureCommitted(ed_, ed_.textRegion(kEditBuffer), std::uint64_t(b.length) + n,
                        b.committed) != platform::rc::NoError)
        return false;
    Offset saved = enterStep(h.position);
    // Marks shift only when line ends come back.
    if (lines) shiftMarksForInsert(ed_, b.cursorLine, lines);
    // The selection covers the re-inserted block in buffer bytes, line-end bytes included.
    b.selectionStart = h.position;
    b.selectionEnd = h.position + n;
    insertLineForm(ed_, h.position, text);
    leaveStep(offset, h.restoreCursor, saved);
    return true;
}

// Replays an overtype in either direction. The record's text is written over the buffer, and the
// bytes it replaced become the record's text, so the next replay swaps them back.
bool UndoStore::exchangeText(std::uint32_t offset) {
    TextBuffer& b = ed_.buf();
    UndoRecordHeader h = header(offset);
    std::string text(textOf(offset), h.textLength);
    // extra is the length to return to. The current length is stored in extra at the end, for the
    // next replay.
    const Offset lengthAfter = h.extra, lengthBefore = b.length;
    // Room for the larger of the restored length and the current length plus the text's buffer
    // size, and one more byte.
    if (ensureCommitted(ed_, ed_.textRegion(kEditBuffer),
                        std::max<std::uint64_t>(lengthAfter, b.length + bufferSizeOf(text)) + 1,
                        b.committed) != platform::rc::NoError)
        return false;
    // In a UTF-8 buffer the characters that come back may be longer than those they replace.
    if (ed_.encoding() == TextEncoding::Utf8 &&
        makeRoom(std::uint64_t(end_) + 3 * std::uint64_t(text.size())) != platform::rc::NoError)
        return false;
    Offset saved = enterStep(h.position);
    Overwrite done = overwriteAtCursor(ed_, text);
    if (done.rc != platform::rc::NoError) return false;
    // The replaced bytes may be longer than the record's text, which is why the UTF-8 case made
    // room in the store above.
    replaceRecordText(offset, done.replaced);
    // The length before the step comes back from the record; characters beyond it are the
    // positions that took the place of the EOF character when the text was extended.
    Offset length = std::min(lengthAfter, b.length);
    // Line ends in the cut tail leave the line count. For example, with lengthAfter 10 and length
    // 14, the count covers positions 9 to 13.
    if (length < b.length) b.lineCount -= countLineEnds(b.text, length - 1, b.length - 1);
    b.length = length;
    // The last position of the new length holds the EOF character again.
    b.text[length - 1] = kEofChar;
    // Keeps the top of the view inside the shortened text.
    b.topOffset = std::min(b.topOffset, length - 1);
    setField(offset, kExtra, lengthBefore);
    trimText(ed_);
    leaveStep(offset, h.restoreCursor, saved);
    return true;
}

// Redo kinds are stored as the undo kind plus kRedoKindOffset, so they are lowered first. Undoing
// an insertion kind, or redoing any other kind, deletes text. Redoing an insertion kind, or
// undoing any other kind, re-inserts it. For example, undoing Delete gives insertion false and
// undo true, so the text is re-inserted. Overtype always exchanges.
bool UndoStore::applyStep(std::uint32_t offset, bool undo) {
    std::uint32_t kind = field(offset, kKind);
    if (!undo) kind -= kRedoKindOffset;
    bool insertion = kind == kUndoInsertText || kind == kUndoTyping || kind == kUndoPasteOver;
    bool done;
    if (kind == kUndoOvertype)
        done = exchangeText(offset);
    else if (insertion == undo)
        done = deleteText(offset, kind);
    else
        done = reinsertText(offset);
    // Selection fix-ups follow only a successful undo.
    if (!done || !undo) return done;
    TextBuffer& b = ed_.buf();
    if (kind == kUndoClear) b.selectionActive = 1; // the re-inserted block is highlighted again
    if (kind == kUndoPasteOver) {
        // The block that was highlighted when the text was pasted over it.
        b.selectionStart = field(offset, kExtra);
        b.selectionEnd = b.cursor;
        b.selectionActive = 1;
    }
    return true;
}

// When a step fails, the record and its links stay as they were, and the result is still 1.
int UndoStore::undoLast() {
    EditorLock::Guard guard(ed_.lock);
    if (!editBufferCurrent()) return 0;
    if (!undoAvailable_) {
        ed_.window().beep();
        return 1;
    }
    if (!applyStep(current_, true)) return 1;
    // Marks the record as undone, so its menu text and list item read "Redo".
    setField(current_, kKind, field(current_, kKind) + kRedoKindOffset);
    // A back offset of 0 is the first record. It stays current with undoAvailable_ false, so
    // redoNext replays current_ itself.
    if (std::uint32_t back = field(current_, kBack))
        current_ -= back;
    else
        undoAvailable_ = false;
    redoAvailable_ = true;
    updateUndoMenu();
    // Counts the undone step against the modified state.
    markModified(ed_, -1, kEditBuffer);
    return 1;
}

// The step to redo is the record after current_, reached through its forward offset. When nothing
// can be undone, it is current_ itself.
int UndoStore::redoNext() {
    EditorLock::Guard guard(ed_.lock);
    if (!editBufferCurrent()) return 0;
    if (!redoAvailable_) {
        ed_.window().beep();
        return 1;
    }
    std::uint32_t next = undoAvailable_ ? current_ + field(current_, kForward) : current_;
    if (!applyStep(next, false)) return 1;
    current_ = next;
    setField(current_, kKind, field(current_, kKind) - kRedoKindOffset);
    // A forward offset of 0 means the newest record has been redone.
    if (field(current_, kForward) == 0) redoAvailable_ = false;
    undoAvailable_ = true;
    updateUndoMenu();
    markModified(ed_, +1, kEditBuffer);
    return 1;
}

// The UndoRun holds back Undo List refills until it is destroyed at the end of this call. Escape
// is checked before each step.
void UndoStore::runSteps(int selectedIndex, bool undo, const std::function<bool()>& escapeHeld) {
    UndoRun run(*this, selectedIndex, undo);
    while (!(escapeHeld && escapeHeld()) && run.step()) {
    }
}

void UndoStore::undoToItem(int selectedIndex, const std::function<bool()>& escapeHeld) {
    runSteps(selectedIndex, true, escapeHeld);
}

void UndoStore::redoToItem(int selectedIndex, const std::function<bool()>& escapeHeld) {
    runSteps(selectedIndex, false, escapeHeld);
}

UndoRun::UndoRun(UndoStore& store, int selectedIndex, bool undo) : store_(store), undo_(undo) {
    const int current = store.undoList().currentIndex;
    // The distance between the current item and the selected one, at least one. For example,
    // undoing from current item 5 to item 2 takes 3 steps. Redoing from 5 to item 2 gives -3,
    // raised to 1.
    left_ = std::max(undo ? current - selectedIndex : selectedIndex - current, 1);
    // updateUndoMenu reads this flag and skips its list refill.
    store_.listRefreshSuppressed_ = true;
}

// Lifts the suppression and asks for the one refill the run held back.
UndoRun::~UndoRun() {
    store_.listRefreshSuppressed_ = false;
    store_.ed_.window().undoListChanged();
}

// Each step counts even when undoLast or redoNext only beeped or failed.
bool UndoRun::step() {
    if (left_ <= 0) return false;
    --left_;
    if (undo_)
        store_.undoLast();
    else
        store_.redoNext();
    return true;
}

} // namespace quillet
