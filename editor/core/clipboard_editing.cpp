// Clipboard operations: the block goes out as UTF-8 with LF line ends, text comes in the same way.
#include "editor/core/clipboard_editing.h"

#include "editor/core/clipboard.h"
#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/core/memory_regions.h"
#include "editor/core/scroll_state.h"
#include "editor/core/text_changes.h"
#include "editor/core/undo_recorder.h"

#include <cstring>

namespace quillet {

namespace {

// Clipboard text as it is stored in a buffer of `encoding`, in line form: it ends at a NUL,
// every line end (LF, CR LF or a lone CR) becomes one LF.
std::string lineFormFromClipboard(const std::string& utf8, TextEncoding encoding) {
    std::string_view text(utf8.data(), ::strnlen(utf8.data(), utf8.size()));
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != kCr) {
            lines.push_back(text[i]);
        } else {
            lines.push_back(kLf);
            if (i + 1 < text.size() && text[i + 1] == kLf) ++i;
        }
    }
    return encoding == TextEncoding::Cp850 ? utf8ToCp850(lines) : lines;
}

// Buffer bytes as clipboard text: CR LF becomes LF; code page 850 becomes UTF-8.
std::string clipboardFromBuffer(const char* bytes, std::size_t n, TextEncoding encoding) {
    std::string text;
    text.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!(bytes[i] == kCr && i + 1 < n && bytes[i + 1] == kLf)) text.push_back(bytes[i]);
    return encoding == TextEncoding::Cp850 ? cp850ToUtf8(text) : text;
}

} // namespace

void copySelection(Editor& ed) {
    EditorLock::Guard guard(ed.lock);
    Block block = selectedBlock(ed);
    if (block.lo == block.hi || !ed.clipboard) return;
    const char* from = ed.buf().text + block.lo;
    std::size_t n = ::strnlen(from, block.hi - block.lo); // copying stops at a NUL byte
    if (!ed.clipboard->writeText(clipboardFromBuffer(from, n, ed.encoding())))
        ed.window().showError("Error - Cannot read Clipboard");
}

void cutSelection(Editor& ed) {
    EditorLock::Guard guard(ed.lock);
    copySelection(ed);
    deleteSelection(ed);
    undoRecorder(ed).updateUndoMenu();
}

namespace {

// The clipboard's text in line form, or nothing when there is no clipboard or no text.
std::optional<std::string> clipboardText(Editor& ed) {
    if (!ed.clipboard) return std::nullopt;
    std::optional<std::string> text = ed.clipboard->readText();
    if (!text) return std::nullopt;
    return lineFormFromClipboard(*text, ed.encoding());
}

bool insertPasted(Editor& ed, const std::string& lineForm) {
    if (lineForm.empty()) return false;
    TextBuffer& b = ed.buf();
    if (makeRoom(ed, bufferSizeOf(lineForm)) != platform::rc::NoError) return false;
    UndoRecorder& undo = undoRecorder(ed);
    std::uint32_t kind = b.selectionActive ? kUndoPasteOver : kUndoInsertText;
    if (undo.openUndoRecord({kind, b.cursor, b.cursor, lineForm.size(), true, b.cursor}) ==
        UndoStart::Refused)
        return false;
    undo.updateUndoMenu();
    undo.setUndoExtra(b.selectionStart);
    b.selectionActive = 0; // the block's text stays
    std::uint32_t lines =
        static_cast<std::uint32_t>(countByte(lineForm.data(), lineForm.size(), kLf));
    if (lines) shiftMarksForInsert(ed, b.cursorLine, lines);
    Offset at = b.cursor;
    Offset n = insertLineForm(ed, at, lineForm);
    undo.recordUndoBytes(b.text, at, n);
    moveCursorTo(ed, at + n);
    ensureLineVisible(ed, b.cursorLine);
    ensureCursorColumnVisible(ed);
    refreshVerticalScroll(ed);
    markModified(ed, +1, ed.current);
    return true;
}

} // namespace

bool pasteClipboard(Editor& ed) {
    EditorLock::Guard guard(ed.lock);
    if (!ed.clipboard) return false;
    std::optional<std::string> text = clipboardText(ed);
    ++ed.eventCounter;
    return text && insertPasted(ed, *text);
}

bool replaceWithClipboard(Editor& ed) {
    EditorLock::Guard guard(ed.lock);
    std::optional<std::string> text = clipboardText(ed);
    // Text that will not fit leaves the block where it is.
    if (text && makeRoom(ed, bufferSizeOf(*text)) != platform::rc::NoError) return false;
    deleteSelection(ed);
    bool pasted = false;
    if (ed.clipboard) {
        ++ed.eventCounter;
        pasted = text && insertPasted(ed, *text);
    }
    undoRecorder(ed).updateUndoMenu();
    return pasted;
}

bool clipboardHasText(Editor& ed) {
    return ed.clipboard && ed.clipboard->hasText();
}

} // namespace quillet
