// The forward and backward find engines and how they show a match.
#include "editor/find/find_engine.h"

#include "editor/core/command_ids.h"
#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/core/scroll_state.h"
#include "editor/find/find_pattern.h"

namespace quillet {

namespace {

// Highlights [from, to) after the cursor has been put at one end of it.
void showMatch(Editor& ed, Offset from, Offset to, std::uint32_t lineToShow) {
    TextBuffer& b = ed.buf();
    b.selectionStart = from;
    b.selectionEnd = to;
    b.selectionActive = 1;
    ed.window().enableMenuItem(cmd::Cut, true);
    ed.window().enableMenuItem(cmd::Copy, true);
    ensureLineVisible(ed, lineToShow);
    ensureCursorColumnVisible(ed);
}

} // namespace

bool findForward(Editor& ed, Offset start, const char* pattern, std::size_t length,
                 bool caseSensitive) {
    EditorLock::Guard guard(ed.lock);
    TextBuffer& b = ed.buf();
    const std::size_t n = b.length;
    if (length == 0 || length >= n) return false;
    FindPattern find({pattern, length}, caseSensitive);
    // Candidates end before the EOF character: a < n - length.
    std::size_t a = find.searchForward(b.text, start, n - length);
    if (a == FindPattern::npos) return false;
    moveCursorTo(ed, static_cast<Offset>(a + length));
    // A quarter of the window below the match stays in view.
    showMatch(ed, static_cast<Offset>(a), b.cursor, b.cursorLine + ed.scroll.visibleLines / 4);
    return true;
}

bool findBackward(Editor& ed, Offset start, const char* pattern, std::size_t length,
                  bool caseSensitive) {
    EditorLock::Guard guard(ed.lock);
    TextBuffer& b = ed.buf();
    const std::size_t n = b.length;
    if (start == 0 || length == 0 || length >= n) return false;
    const std::size_t before = start + length < n ? start : n - length;
    FindPattern find({pattern, length}, caseSensitive);
    std::size_t e = find.searchBackward(b.text, 0, before);
    if (e == FindPattern::npos) return false;
    moveCursorTo(ed, static_cast<Offset>(e));
    // A quarter of the window above the match stays in view.
    std::uint32_t context = ed.scroll.visibleLines / 4;
    std::uint32_t line = context < b.cursorLine ? b.cursorLine - context : b.cursorLine;
    showMatch(ed, static_cast<Offset>(e), static_cast<Offset>(e + length), line);
    return true;
}

} // namespace quillet
