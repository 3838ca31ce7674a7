// The forward and backward find engines and how they show a match.
#include "editor/find/find_engine.h"

#include "editor/core/command_ids.h"
#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "editor/core/scroll_state.h"
#include "editor/find/find_pattern.h"

#include <algorithm>
#include <string>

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

// The parts of a search over text [first, end) around the gap at `g`: candidates that lie
// wholly before it, those that hold it, and those that start after it. The text is never moved.
struct GapSplit {
    std::size_t beforeEnd;   // candidates [first, beforeEnd) end before the gap
    std::size_t acrossBegin; // candidates [acrossBegin, acrossEnd) hold it
    std::size_t acrossEnd;
};

GapSplit splitAtGap(std::size_t first, std::size_t last, std::size_t g, std::size_t m) {
    std::size_t across = g + 1 >= m ? g + 1 - m : 0;
    std::size_t beforeEnd = std::clamp(across, first, last);
    return {beforeEnd, beforeEnd, std::clamp<std::size_t>(g, beforeEnd, last)};
}

// The logical bytes [lo, hi) copied out of the buffer.
std::string bytesOf(const BufferText& text, std::size_t lo, std::size_t hi) {
    std::string out(hi - lo, '\0');
    for (std::size_t i = lo; i < hi; ++i)
        out[i - lo] = text.byteAt(static_cast<Offset>(i));
    return out;
}

// The first match start a with first <= a < last, read across the gap without moving it.
std::size_t searchForward(const BufferText& text, const FindPattern& find, std::size_t first,
                          std::size_t last) {
    const std::size_t m = find.size(), end = last - 1 + m;
    const std::size_t g = text.gapAt();
    if (first >= last) return FindPattern::npos;
    if (text.gapSize() == 0 || g <= first || g >= end)
        return find.searchForward(text.over(first, end), first, last);
    GapSplit s = splitAtGap(first, last, g, m);
    std::size_t a = FindPattern::npos;
    if (first < s.beforeEnd) a = find.searchForward(text.over(first, g), first, s.beforeEnd);
    if (a == FindPattern::npos && s.acrossBegin < s.acrossEnd) {
        std::string window = bytesOf(text, s.acrossBegin, s.acrossEnd - 1 + m);
        std::size_t i = find.searchForward(window.data(), 0, s.acrossEnd - s.acrossBegin);
        if (i != FindPattern::npos) a = s.acrossBegin + i;
    }
    if (a == FindPattern::npos && s.acrossEnd < last)
        a = find.searchForward(text.over(g, end), s.acrossEnd, last);
    return a;
}

// The last match start e with first <= e < last, read across the gap without moving it.
std::size_t searchBackward(const BufferText& text, const FindPattern& find, std::size_t first,
                           std::size_t last) {
    const std::size_t m = find.size(), end = last - 1 + m;
    const std::size_t g = text.gapAt();
    if (first >= last) return FindPattern::npos;
    if (text.gapSize() == 0 || g <= first || g >= end)
        return find.searchBackward(text.over(first, end), first, last);
    GapSplit s = splitAtGap(first, last, g, m);
    std::size_t e = FindPattern::npos;
    if (s.acrossEnd < last) e = find.searchBackward(text.over(g, end), s.acrossEnd, last);
    if (e == FindPattern::npos && s.acrossBegin < s.acrossEnd) {
        std::string window = bytesOf(text, s.acrossBegin, s.acrossEnd - 1 + m);
        std::size_t i = find.searchBackward(window.data(), 0, s.acrossEnd - s.acrossBegin);
        if (i != FindPattern::npos) e = s.acrossBegin + i;
    }
    if (e == FindPattern::npos && first < s.beforeEnd)
        e = find.searchBackward(text.over(first, g), first, s.beforeEnd);
    return e;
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
    std::size_t a = searchForward(b.text, find, start, n - length);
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
    std::size_t e = searchBackward(b.text, find, 0, before);
    if (e == FindPattern::npos) return false;
    moveCursorTo(ed, static_cast<Offset>(e));
    // A quarter of the window above the match stays in view.
    std::uint32_t context = ed.scroll.visibleLines / 4;
    std::uint32_t line = context < b.cursorLine ? b.cursorLine - context : b.cursorLine;
    showMatch(ed, static_cast<Offset>(e), static_cast<Offset>(e + length), line);
    return true;
}

} // namespace quillet
