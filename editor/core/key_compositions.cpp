// The editing keys: typing by mode, tab expansion, Enter with auto indent, unindenting Backspace.
#include "editor/core/key_compositions.h"

#include "editor/core/cursor_measures.h"
#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/core/scroll_state.h"

#include <string>

namespace quillet {

namespace {

// Dispatches on insertMode; count repeats the text that many times.
void typeByMode(Editor& ed, std::uint32_t count, std::string_view text) {
    if (ed.insertMode)
        insertText(ed, count, text);
    else
        overtypeText(ed, count, text);
}

// Number of blanks at the start of the cursor's line, at most up to the cursor.
std::uint32_t leadingBlanks(const TextBuffer& b) {
    // The line start is the cursor minus column, since column counts bytes from the line start.
    Offset lineStart = b.cursor - b.column;
    std::uint32_t k = 0;
    while (k < b.column && isBlank(b.text.byteAt(lineStart + k)))
        ++k;
    return k;
}

// Deletes forward n times at the same spot, passing the same cursorBefore to each deletion.
void deleteForward(Editor& ed, Offset n, Offset cursorBefore) {
    for (Offset i = 0; i < n; ++i)
        deleteCharacter(ed, true, cursorBefore);
}

} // namespace

void typeCharacter(Editor& ed, std::string_view character) {
    EditorLock::Guard guard(ed.lock);
    // While keypad entry is active, typed characters are dropped.
    if (ed.keypadEntry) return;
    ensureLineVisible(ed, ed.buf().cursorLine);
    typeByMode(ed, 1, character);
}

void typeTab(Editor& ed) {
    EditorLock::Guard guard(ed.lock);
    // With true tabs one TAB byte is typed, otherwise spaces up to the next stop: tab size 4 at
    // display column 6 gives 2 spaces.
    if (trueTabs(ed))
        typeByMode(ed, 1, "\t");
    else
        typeByMode(ed, tabStepAfter(ed, cursorDisplayColumn(ed)), " ");
}

void typeEnter(Editor& ed) {
    EditorLock::Guard guard(ed.lock);
    // exchange reads and clears the flag in one step, so exactly one Enter is swallowed.
    if (ed.swallowNextEnter.exchange(false)) return;
    if (!autoIndent(ed)) {
        typeByMode(ed, 1, "\n");
        return;
    }
    const TextBuffer& b = ed.buf();
    // The indent is measured before the line end is typed; afterwards the cursor is on the new
    // line.
    std::uint32_t indent = displayColumn(ed, b.cursor - b.column, leadingBlanks(b));
    typeByMode(ed, 1, "\n");
    // The indentation is inserted in overtype mode too.
    std::uint32_t size = workingTabSize(ed);
    // Indent 10 with tab size 4 and true tabs gives 2 tabs and then 2 spaces.
    if (trueTabs(ed) && indent >= size) {
        insertText(ed, indent / size, "\t");
        indent %= size;
    }
    if (indent) insertText(ed, indent, " ");
}

void typeBackspace(Editor& ed) {
    EditorLock::Guard guard(ed.lock);
    if (deleteSelection(ed)) return;
    TextBuffer& b = ed.buf();
    if (b.cursor == 0) return;
    Offset before = b.cursor;
    // The cursor sits after only blanks, and the byte at the cursor is not a blank.
    bool atIndentEnd = b.column > 0 && leadingBlanks(b) == b.column && !isBlank(b.text.byteAt(b.cursor));
    if (autoIndent(ed) && atIndentEnd) {
        // Unindent to the previous tab stop (recorded as Delete).
        Offset n = blanksBeforeTabStop(ed);
        // Moving back first and then deleting forward makes the removal count as Delete.
        moveCursorTo(ed, b.cursor - n);
        deleteForward(ed, n, before);
    } else {
        moveCursorTo(ed, b.cursor - charLeftStep(ed));
        deleteCharacter(ed, false, before);
    }
    // Vertical moves then aim for the column the cursor now has.
    b.wantedColumn = b.column;
    ensureLineVisible(ed, b.cursorLine);
    ensureCursorColumnVisible(ed);
    b.selectionActive = 0;
}

void deleteToTabStop(Editor& ed) {
    EditorLock::Guard guard(ed.lock);
    Offset n = blanksToTabStop(ed);
    // n is measured before the selection is checked; when a highlighted block exists, it is
    // deleted instead.
    if (!deleteSelection(ed)) deleteForward(ed, n, ed.buf().cursor);
}

void backTab(Editor& ed, bool deleteToo) {
    EditorLock::Guard guard(ed.lock);
    TextBuffer& b = ed.buf();
    Offset before = b.cursor;
    Offset n = blanksBeforeTabStop(ed);
    moveCursorTo(ed, b.cursor - n);
    ensureLineVisible(ed, b.cursorLine);
    b.wantedColumn = b.column;
    ensureCursorColumnVisible(ed);
    b.selectionActive = 0;
    // The blanks passed over are deleted forward from the new position, back to where the cursor
    // was.
    if (deleteToo) deleteForward(ed, n, before);
}

void deleteKey(Editor& ed) {
    EditorLock::Guard guard(ed.lock);
    if (!deleteSelection(ed)) deleteCharacter(ed, true, ed.buf().cursor);
    ensureLineVisible(ed, ed.buf().cursorLine);
    ed.buf().selectionActive = 0;
}

} // namespace quillet
