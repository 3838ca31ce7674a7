// A check of a buffer's invariants, naming the first one broken.
#include "editor/core/buffer_invariants.h"

#include "editor/core/editor.h"

#include <algorithm>

namespace quillet {

namespace {

// A fresh count from offset 0, normalised so it can be compared directly with the normalised kept
// count.
BracketBalance bracketsBefore(const char* text, Offset n) {
    BracketBalance balance;
    countBrackets(balance, text, n);
    normaliseBrackets(balance);
    return balance;
}

} // namespace

// Checks run in order and the first failure is returned, e.g. at("cursorLine wrong", 7) gives
// "cursorLine wrong (7)". Later checks depend on earlier ones, such as length - 1 being a valid
// index.
std::string checkInvariants(const Editor& ed, int index) {
    const TextBuffer& b = ed.buffers[index];
    auto at = [](const char* what, std::uint64_t value) {
        return std::string(what) + " (" + std::to_string(value) + ")";
    };
    if (b.length < 1) return "length is 0";
    if (b.committed < b.length) return at("committed below length", b.committed);
    if (b.text.byteAt(b.length - 1) != kEofChar) return "no EOF character at length - 1";
    if (b.cursor > b.length - 1) return at("cursor beyond the EOF character", b.cursor);
    // The cursor may not sit between the CR and LF of a pair.
    if (b.cursor > 0 && b.text.byteAt(b.cursor) == kLf && b.text.byteAt(b.cursor - 1) == kCr)
        return at("cursor on the LF of a pair", b.cursor);
    if (b.lineCount != countLineEnds(b.text, 0, b.length))
        return at("lineCount differs from the LF count", b.lineCount);
    // Lines count from 1: with no line end before the cursor, cursorLine must be 1.
    if (b.cursorLine != 1 + countLineEnds(b.text, 0, b.cursor))
        return at("cursorLine wrong", b.cursorLine);
    if (b.column != b.cursor - lineStartBefore(b.text, b.cursor))
        return at("column wrong", b.column);
    if (b.topOffset > b.length - 1) return at("topOffset beyond the EOF character", b.topOffset);
    if (b.topLine != 1 + countLineEnds(b.text, 0, b.topOffset))
        return at("topLine wrong", b.topLine);
    TextEncoding encoding = ed.files[index].encoding;
    // characterStart returns the cursor unchanged only when it already starts a character.
    if (characterStart(encoding, b.text, b.cursor, b.length - 1) != b.cursor)
        return at("cursor inside a character", b.cursor);
    if (ed.brackets[index].at > b.length - 1)
        return at("bracketsAt beyond the text", ed.brackets[index].at);
    // The kept count brought to the cursor, against a count from offset 0.
    BracketBalance balance = bracketBalanceAtCursor(ed, index);
    normaliseBrackets(balance);
    if (balance.counters != bracketsBefore(b.text, b.cursor).counters)
        return "bracket balance differs from the text before the cursor";
    if (index == kEditBuffer) {
        const JumpMarks& marks = ed.jumpMarks;
        if (marks.count > kMaxJumpMarks) return at("too many jump marks", marks.count);
        auto used = marks.lines.begin() + marks.count;
        if (std::find(marks.lines.begin(), used, 0u) != used) return "a jump mark is 0";
        // greater_equal finds any adjacent pair that is not strictly rising, so {3, 3} fails as
        // well as {5, 2}.
        if (std::adjacent_find(marks.lines.begin(), used, std::greater_equal<>()) != used)
            return "jump marks not strictly ascending";
        // The tail beyond count must stay all zero.
        if (std::any_of(used, marks.lines.end(), [](std::uint32_t m) { return m != 0; }))
            return "an unused jump-mark entry is not 0";
    }
    // An empty string means every invariant holds.
    return {};
}

} // namespace quillet
