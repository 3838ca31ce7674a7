// The status line's text.
#include "editor/dispatch/status_line.h"

#include "editor/core/editor.h"
#include "editor/dispatch/display_glyphs.h"

#include <string>

namespace quillet {

namespace {
constexpr unsigned char kAutoIndentMark = 0xAF; // » in the PC code page
constexpr unsigned char kExpandTabsMark = 0x10; // ► in the PC code page
} // namespace

std::string formatStatusLine(Editor& ed) {
    EditorLock::Guard guard(ed.lock);
    // The balance is taken by reference, so the normalised counters are stored back into the
    // current buffer while the lock is held.
    BracketBalance& balance = bracketBalance(ed, ed.current);
    normaliseBrackets(balance);
    const TextBuffer& b = ed.buf();

    std::string out;
    // The marks are code-page glyphs turned into UTF-8, and each is shown only while its mode is
    // on.
    if (autoIndent(ed)) appendUtf8(out, cp850Glyph(kAutoIndentMark));
    if (ed.expandTabs) appendUtf8(out, cp850Glyph(kExpandTabsMark));
    out += ed.insertMode ? "INS  " : "OVR  ";
    out += "Display Line: " + std::to_string(b.topLine) + " ";
    out += "Cursor[V, H]: " + std::to_string(b.cursorLine) + ", " + std::to_string(b.column) + " ";
    // The preceding part already ends with a space, so two spaces stand before the "@".
    out += " @ " + std::to_string(b.cursor) + " ";
    out += "Brackets:";
    // Braces, then square brackets, then parentheses; each excess as " <n><bracket>,".
    static constexpr struct {
        BracketCounter counter;
        char bracket;
    } kShown[] = {
        {kOpenBrace, '{'},   {kCloseBrace, '}'}, {kOpenSquare, '['},
        {kCloseSquare, ']'}, {kOpenParen, '('},  {kCloseParen, ')'},
    };
    for (const auto& shown : kShown) {
        std::uint32_t n = balance.counters[shown.counter];
        // Zero counters are skipped: with two unmatched "{" and one ")" the text ends "Brackets:
        // 2{, 1),".
        if (n == 0) continue;
        out += " " + std::to_string(n) + shown.bracket + ",";
    }
    return out;
}

} // namespace quillet
