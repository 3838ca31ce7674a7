// Byte changes of the current buffer that keep length, lines, window top, brackets and marks.
#include "editor/core/text_changes.h"

#include "editor/core/editor.h"
#include "editor/core/memory_regions.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quillet {

namespace {

// Calls `visit` for each character of line-form text: a UTF-8 sequence (in a UTF-8 buffer) or
// one byte; CR bytes are skipped, as line ends are LFs in line form.
template <typename Visit>
void forEachCharacter(TextEncoding encoding, std::string_view text, Visit visit) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == kCr) {
            ++i;
            continue;
        }
        unsigned length =
            text[i] == kLf ? 1 : characterLengthAt(encoding, text.data(), i, text.size());
        visit(text.substr(i, length));
        i += length;
    }
}

// Keeps the bracket counts in step when [at, at + removed) gives way to `added` bytes (called
// before the bytes move): only changes before the counted point matter.
void adjustBrackets(Editor& ed, Offset at, Offset removed, const char* added, Offset addedSize) {
    BracketCache& cache = ed.brackets[ed.current];
    if (cache.at <= at) return;
    Offset gone = std::min(cache.at, at + removed) - at;
    uncountBrackets(cache.counted, ed.buf().text.over(at, at + gone) + at, gone);
    countBrackets(cache.counted, added, addedSize);
    cache.at = cache.at - gone + addedSize;
}

// Keeps the window's top line valid when [at, at + removed) is replaced by `added` bytes
// holding `addedLines` line ends.
void adjustTop(TextBuffer& b, Offset at, Offset removed, Offset added, std::uint32_t addedLines) {
    if (b.topOffset <= at) return;
    if (b.topOffset >= at + removed) {
        std::uint32_t removedLines = countLineEnds(b.text, at, at + removed);
        b.topOffset = b.topOffset - removed + added;
        b.topLine = b.topLine - removedLines + addedLines;
        return;
    }
    // The top line's start is being removed: the top becomes the start of the line holding `at`.
    Offset start = lineStartBefore(b.text, at);
    b.topLine -= countLineEnds(b.text, start, b.topOffset);
    b.topOffset = start;
}

} // namespace

Offset insertLineForm(Editor& ed, Offset at, std::string_view lineForm, std::uint32_t count) {
    TextBuffer& b = ed.buf();
    Offset one = static_cast<Offset>(bufferSizeOf(lineForm));
    Offset total = one * count;
    if (total == 0) return 0;
    std::uint32_t lines =
        static_cast<std::uint32_t>(countByte(lineForm.data(), lineForm.size(), kLf)) * count;
    adjustTop(b, at, 0, total, lines);
    char* dest = b.text.openAt(at, total, b.length, b.committed);
    b.length += total;
    writeBufferForm(dest, lineForm);
    // Further copies double what is already there.
    for (Offset filled = one; filled < total;) {
        Offset n = std::min(filled, total - filled);
        std::memcpy(dest + filled, dest, n);
        filled += n;
    }
    b.lineCount += lines;
    BracketCache& cache = ed.brackets[ed.current];
    if (cache.at > at) {
        cache.at += total;
        countBrackets(cache.counted, dest, total);
    }
    return total;
}

void removeBytes(Editor& ed, Offset at, Offset n) {
    TextBuffer& b = ed.buf();
    n = std::min(n, b.length - 1 - at);
    if (n == 0) return;
    std::uint32_t lines = countLineEnds(b.text, at, at + n);
    adjustTop(b, at, n, 0, 0);
    adjustBrackets(ed, at, n, nullptr, 0);
    b.text.removeAt(at, n, b.length);
    b.length -= n;
    b.lineCount -= lines;
}

void trimText(Editor& ed) {
    TextBuffer& b = ed.buf();
    if (b.text.gapSize() > kLargestKeptGap) b.text.closeGap();
    trimCommitted(ed.textRegion(ed.current), usedBytes(b), b.committed);
}

Overwrite overwriteAtCursor(Editor& ed, std::string_view units) {
    TextBuffer& b = ed.buf();
    TextEncoding encoding = ed.encoding();
    const Offset last = b.length - 1, at = b.cursor;
    struct Shift {
        bool insert;
        std::uint32_t line, column;
    };
    std::vector<Shift> shifts;
    Overwrite result;
    std::string added;
    Offset q = at;
    std::uint32_t line = b.cursorLine, column = b.column, addedLines = 0;
    forEachCharacter(encoding, units, [&](std::string_view unit) {
        // A line end under the cursor goes as a whole: its CR first, then its LF below.
        if (q < last && b.text.byteAt(q) == kCr) {
            shifts.push_back({false, line, column});
            ++q;
        }
        if (q >= last) {
            result.replaced.push_back(kEofChar);
        } else {
            unsigned length = characterLengthAt(encoding, b.text, q, last);
            result.replaced.append(b.text + q, length);
            q += length;
        }
        if (unit[0] == kLf) {
            shifts.push_back({true, line, column});
            added += "\r\n";
            ++line;
            ++addedLines;
            column = 0;
        } else {
            added += unit;
            column += static_cast<std::uint32_t>(unit.size());
        }
    });
    std::uint64_t newLength = std::uint64_t(b.length) - (q - at) + added.size();
    result.rc = ensureCommitted(ed, ed.textRegion(ed.current), newLength, b.committed);
    if (result.rc != platform::rc::NoError) {
        result.replaced.clear();
        result.end = at;
        return result;
    }
    if (ed.current == kEditBuffer) {
        for (const Shift& s : shifts) {
            if (s.insert)
                shiftMarksForInsert(ed.jumpMarks, s.line, 1, s.column);
            else
                shiftMarksForDelete(ed.jumpMarks, s.line, 1, s.column);
        }
    }
    std::uint32_t removedLines = countLineEnds(b.text, at, q);
    adjustTop(b, at, q - at, static_cast<Offset>(added.size()), addedLines);
    adjustBrackets(ed, at, q - at, added.data(), static_cast<Offset>(added.size()));
    if (added.size() != q - at) std::memmove(b.text + at + added.size(), b.text + q, b.length - q);
    std::memcpy(b.text + at, added.data(), added.size());
    b.length = static_cast<Offset>(newLength);
    b.lineCount = b.lineCount - removedLines + addedLines;
    result.end = at + static_cast<Offset>(added.size());
    return result;
}

} // namespace quillet
