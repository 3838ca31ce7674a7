// The test editor: small regions, text loading with a cursor mark, and whole-state dumps.
#include "test_editor.h"

#include "editor/core/buffer_invariants.h"
#include "editor/core/line_model.h"
#include "editor/core/scroll_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace editor_testing {

using namespace quillet;

// The window and clipboard are attached before the editor starts, and start-up's recorded calls
// are cleared so each test sees only its own.
TestEditor::TestEditor(std::size_t regionSize) {
    ed.ui = &ui;
    ed.clipboard = &clipboard;
    if (initializeEditor(ed, regionSize) != platform::rc::NoError)
        throw std::runtime_error("cannot start the test editor");
    ui.events.clear();
}

// Strips every '|' and keeps the place of the last one; the buffer is made current for the calls
// that take no index and the previous current buffer is restored at the end.
void TestEditor::load(std::string_view text, int index, TextEncoding encoding) {
    std::string plain;
    std::size_t caret = std::string_view::npos;
    for (char c : text) {
        if (c == '|')
            caret = plain.size();
        else
            plain.push_back(c);
    }
    int saved = ed.current;
    ed.current = index;
    TextBuffer& b = ed.buffers[index];
    resetBuffer(ed, index);
    // One byte more for the EOF character; the commit is rounded up to whole pages with one page
    // to spare, e.g. with 4096-byte pages a size of 10 commits 4096 and a size of 4096 commits
    // 8192; commits are only ever grown here.
    std::uint64_t size = bufferSizeOf(plain) + 1;
    std::uint32_t pages =
        static_cast<std::uint32_t>((size / platform::kPageSize + 1) * platform::kPageSize);
    if (b.committed < pages) {
        ed.textRegion(index).commit(b.committed, pages - b.committed);
        b.committed = pages;
    }
    // The text is written in buffer form and followed by the EOF character, which `length` counts.
    std::size_t n = writeBufferForm(b.text, plain);
    b.text[n] = kEofChar;
    b.length = static_cast<Offset>(n + 1);
    b.lineCount = countLineEnds(b.text, 0, b.length);
    clearBrackets(ed, index);
    ed.files[index].encoding = encoding;
    updateScrollRange(ed);
    // The caret's place is measured in buffer form, so in "a\n|b" the cursor lands at 3, after the
    // CR LF.
    if (caret != std::string_view::npos)
        moveCursorTo(ed, static_cast<Offset>(bufferSizeOf(plain.substr(0, caret))));
    // Keeps the wanted column equal to the loaded column so vertical moves start from it.
    b.wantedColumn = b.column;
    ed.current = saved;
}

std::string TestEditor::bytes() const {
    const TextBuffer& b = ed.buf();
    // length - 1 leaves out the EOF character.
    return std::string(b.text, b.length - 1);
}

std::string TestEditor::shown() const {
    const TextBuffer& b = ed.buf();
    std::string out;
    // Stops before the EOF byte; the CR of a CR LF is skipped so the line end shows as LF, and the
    // cursor mark comes before the byte it sits on.
    for (Offset i = 0; i + 1 < b.length; ++i) {
        if (i == b.cursor) out.push_back('|');
        if (b.text[i] == kCr && b.text[i + 1] == kLf) continue;
        out.push_back(b.text[i]);
    }
    // A cursor on the EOF character gets its mark after the last byte.
    if (b.cursor == b.length - 1) out.push_back('|');
    return out;
}

std::string TestEditor::broken() const {
    std::string problem = checkInvariants(ed, ed.current);
    // A problem in the current buffer is reported first; the edit buffer is checked only when the
    // current buffer is clean and is another one.
    if (problem.empty() && ed.current != kEditBuffer) problem = checkInvariants(ed, kEditBuffer);
    return problem;
}

// Runs up to the EOF position so marks there are still written, then stops; ']' comes before '|'
// at the same place, so a block 0-2 with the cursor at 2 in "abc" reads "[ab]|c". An empty block
// gets no brackets.
std::string markedText(const TextBuffer& b) {
    Offset lo = 0, hi = 0;
    if (b.selectionActive) {
        lo = std::min(b.selectionStart, b.selectionEnd);
        hi = std::max(b.selectionStart, b.selectionEnd);
    }
    std::string out;
    for (Offset i = 0; i < b.length; ++i) {
        if (hi > lo && i == hi) out.push_back(']');
        if (hi > lo && i == lo) out.push_back('[');
        if (i == b.cursor) out.push_back('|');
        if (i == b.length - 1) break;
        if (b.text[i] == '\r' && b.text[i + 1] == '\n') continue;
        out.push_back(b.text[i]);
    }
    return out;
}

// Sets the ends directly, in either order; readers such as markedText order them themselves.
void highlight(Editor& ed, Offset from, Offset to) {
    ed.buf().selectionStart = from;
    ed.buf().selectionEnd = to;
    ed.buf().selectionActive = 1;
}

std::string escaped(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        switch (c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case 0x1A:
            out += "<EOF>";
            break;
        default:
            // Other control and non-ASCII bytes print as lower-case hex, e.g. 0xC3 as "\xc3".
            if (c < 0x20 || c >= 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out;
}

// The text includes the EOF character, shown as <EOF>; the bracket counters are normalised before
// printing, and jump marks are listed only for the edit buffer.
std::string dump(const Editor& ed, int index) {
    const TextBuffer& b = ed.buffers[index];
    auto n = [](std::uint64_t v) { return std::to_string(v); };
    std::string s = "text \"" + escaped(std::string_view(b.text, b.length)) + "\"\n";
    s += "length " + n(b.length) + " lines " + n(b.lineCount) + "\n";
    s += "cursor " + n(b.cursor) + " line " + n(b.cursorLine) + " column " + n(b.column) +
         " wanted " + n(b.wantedColumn) + "\n";
    s += "top " + n(b.topLine) + "@" + n(b.topOffset) + " left " + n(b.leftColumn) + "\n";
    s += "selection " + n(b.selectionStart) + "-" + n(b.selectionEnd) +
         (b.selectionActive ? " on" : " off") + "\n";
    // The balance as it reads at the cursor.
    BracketBalance balance = bracketBalanceAtCursor(ed, index);
    normaliseBrackets(balance);
    s += "brackets";
    for (std::uint32_t c : balance.counters)
        s += " " + n(c);
    s += "\nmodified " + std::to_string(ed.files[index].modificationCount) + "\n";
    if (index == kEditBuffer) {
        s += "marks";
        for (std::uint32_t i = 0; i < ed.jumpMarks.count; ++i)
            s += " " + n(ed.jumpMarks.lines[i]);
        s += "\n";
    }
    return s;
}

} // namespace editor_testing
