// Jump marks: setting, clearing, walking, and shifting them as lines are inserted and removed.
#include "editor/core/jump_marks.h"

#include "editor/core/editor.h"

#include <algorithm>

namespace quillet {

namespace {

// begin and end span only the used entries [0, count), so the standard algorithms below search and
// shift the list in place.
std::uint32_t* begin(JumpMarks& marks) {
    return marks.lines.data();
}
std::uint32_t* end(JumpMarks& marks) {
    return marks.lines.data() + marks.count;
}

// Writes `kept` back as the list, zero-filling the rest.
void store(JumpMarks& marks, const std::uint32_t* kept, std::uint32_t count) {
    // count must not exceed kMaxJumpMarks. Zero-filling the tail keeps unused entries 0;
    // clearJumpMarks passes nullptr and 0, which copies nothing.
    std::copy(kept, kept + count, marks.lines.begin());
    std::fill(marks.lines.begin() + count, marks.lines.end(), 0u);
    marks.count = count;
}

} // namespace

bool isJumpMarked(const JumpMarks& marks, std::uint32_t line) {
    auto first = marks.lines.begin(), last = marks.lines.begin() + marks.count;
    // Binary search is valid only because the used entries stay in ascending order.
    return std::binary_search(first, last, line);
}

bool setJumpMark(Editor& ed) {
    if (ed.current != kEditBuffer) return false;
    JumpMarks& marks = ed.jumpMarks;
    std::uint32_t line = ed.buf().cursorLine;
    // A full list or an already marked line is refused, so the entries stay unique.
    if (marks.count >= kMaxJumpMarks || isJumpMarked(marks, line)) return false;
    std::uint32_t* at = std::lower_bound(begin(marks), end(marks), line);
    std::copy_backward(at, end(marks), end(marks) + 1);
    *at = line;
    ++marks.count;
    marks.changed = true;
    return true;
}

bool clearJumpMark(Editor& ed) {
    if (ed.current != kEditBuffer) return false;
    JumpMarks& marks = ed.jumpMarks;
    std::uint32_t line = ed.buf().cursorLine;
    std::uint32_t* at = std::lower_bound(begin(marks), end(marks), line);
    if (at == end(marks) || *at != line) return false;
    std::copy(at + 1, end(marks), at);
    --marks.count;
    // Zeroes the slot freed by the shift so unused entries stay 0.
    marks.lines[marks.count] = 0;
    marks.changed = true;
    return true;
}

std::uint32_t nextJumpMark(const Editor& ed) {
    std::uint32_t line = ed.buf().cursorLine;
    if (ed.current != kEditBuffer) return line;
    const JumpMarks& marks = ed.jumpMarks;
    auto last = marks.lines.begin() + marks.count;
    // upper_bound finds the first mark strictly after the cursor line: with marks {3, 5, 9},
    // cursor 5 gives 9, and cursor 9 stays 9.
    auto at = std::upper_bound(marks.lines.begin(), last, line);
    return at == last ? line : *at;
}

std::uint32_t previousJumpMark(const Editor& ed) {
    std::uint32_t line = ed.buf().cursorLine;
    if (ed.current != kEditBuffer) return line;
    const JumpMarks& marks = ed.jumpMarks;
    auto first = marks.lines.begin();
    // lower_bound finds the first mark not before the line, so the entry before it is the last one
    // strictly before: with {3, 5, 9}, cursor 5 gives 3, and cursor 3 stays 3.
    auto at = std::lower_bound(first, first + marks.count, line);
    return at == first ? line : *(at - 1);
}

void clearJumpMarks(Editor& ed) {
    if (ed.current != kEditBuffer) return;
    store(ed.jumpMarks, nullptr, 0);
}

void shiftMarksForInsert(JumpMarks& marks, std::uint32_t line, std::uint32_t n,
                         std::uint32_t column) {
    marks.changed = true;
    for (std::uint32_t i = 0; i < marks.count; ++i) {
        std::uint32_t& mark = marks.lines[i];
        if (mark > line || (mark == line && column == 0)) mark += n;
    }
}

void shiftMarksForDelete(JumpMarks& marks, std::uint32_t line, std::uint32_t n,
                         std::uint32_t column) {
    marks.changed = true;
    // Removing no line end leaves every line where it is.
    if (n == 0) return;
    std::array<std::uint32_t, kMaxJumpMarks> kept{};
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < marks.count; ++i) {
        std::uint32_t mark = marks.lines[i];
        // A mark on the line goes only when the change starts at column 0.
        if (mark == line && column == 0) continue;
        if (mark > line) {
            if (mark < line + n) continue;
            mark -= n;
        }
        // A mark that moves onto a marked line merges with it, so one Clear removes it.
        if (count > 0 && kept[count - 1] == mark) continue;
        kept[count++] = mark;
    }
    store(marks, kept.data(), count);
}

void shiftMarksForInsert(Editor& ed, std::uint32_t line, std::uint32_t n) {
    // Only the edit buffer has marks; the column is taken from its cursor.
    if (ed.current == kEditBuffer) shiftMarksForInsert(ed.jumpMarks, line, n, ed.buf().column);
}

void shiftMarksForDelete(Editor& ed, std::uint32_t line, std::uint32_t n) {
    if (ed.current == kEditBuffer) shiftMarksForDelete(ed.jumpMarks, line, n, ed.buf().column);
}

void assignJumpMarks(JumpMarks& marks, std::span<const std::uint32_t> lines) {
    std::array<std::uint32_t, kMaxJumpMarks> kept{};
    std::uint32_t count = 0;
    // Takes at most the first 128 values and skips zeros, since 0 denotes an unused entry.
    for (std::uint32_t line : lines.first(std::min<std::size_t>(lines.size(), kMaxJumpMarks)))
        if (line != 0) kept[count++] = line;
    std::sort(kept.begin(), kept.begin() + count);
    // After sorting, std::unique packs the distinct values at the front; count becomes their
    // number.
    count =
        static_cast<std::uint32_t>(std::unique(kept.begin(), kept.begin() + count) - kept.begin());
    store(marks, kept.data(), count);
    // The list now matches the stored values, so it is not marked changed.
    marks.changed = false;
}

} // namespace quillet
