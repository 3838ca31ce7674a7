// The text buffer record and the byte-level primitives that move text inside its region.
//
// A buffer's text is one contiguous block: lines end with CR LF, the last byte (at length - 1)
// is always the EOF character 0x1A, and the cursor never rests on the LF of a pair. All offsets
// and counts are bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

using Offset = std::uint32_t;

inline constexpr char kEofChar = 0x1A;
inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';
inline constexpr char kTab = '\t';

// A blank: a space or a TAB (the indentation, the first and last non-blank, the tab stops).
inline constexpr bool isBlank(char c) {
    return c == ' ' || c == kTab;
}

// One per buffer (the edit buffer 0 and the error buffer 1).
struct TextBuffer {
    char* text = nullptr;        // base of the buffer's region
    Offset cursor = 0;           // 0 <= cursor <= length - 1
    Offset length = 0;           // bytes in use, the EOF character included
    std::uint32_t committed = 0; // bytes of the region committed (whole pages)
    std::uint32_t lineCount = 0; // LF bytes in the text
    std::uint32_t topLine = 1;   // 1-based line shown at the top of the window
    std::uint32_t cursorLine = 1;
    Offset topOffset = 0;           // first byte of the top line
    std::uint32_t wantedColumn = 0; // byte column that page moves try to keep
    std::uint32_t column = 0;       // bytes from the start of the cursor's line to the cursor
    std::uint32_t leftColumn = 0;   // first display column shown
    Offset selectionStart = 0;      // anchor of the highlighted block
    Offset selectionEnd = 0;        // moving end (not ordered against the anchor)
    std::uint32_t selectionActive = 0;
};

// Moves bytes offset..length-1 up by one and stores `byte` at `offset`; returns length + 1.
// The caller has made sure the commit holds length + 1 bytes.
Offset insertByteAt(char* text, char byte, Offset offset, Offset length);
// Removes the byte at `offset` unless it is the EOF character or beyond; returns the new length.
Offset removeByteAt(char* text, Offset offset, Offset length);
// LF bytes in [min(a, b), max(a, b)).
std::uint32_t countLineEnds(const char* text, Offset a, Offset b);

// Occurrences of `byte` in `n` bytes, counted a block at a time.
std::size_t countByte(const char* p, std::size_t n, char byte);
// The offset just after the `count`-th LF in [from, end), or `end` when there are fewer.
Offset afterLineEnds(const char* text, Offset from, Offset end, std::uint32_t count);
// Scanning back from `from`: the offset just after the `count`-th LF met, or 0 when there are
// fewer.
Offset afterLineEndsBack(const char* text, Offset from, std::uint32_t count);
// The offset after the LF that precedes `offset`, or 0.
Offset lineStartBefore(const char* text, Offset offset);
// The first CR at or after `offset`, or `length` - 1 when the line runs to the EOF character.
Offset lineEndFrom(const char* text, Offset offset, Offset length);

// Moves the tail from `at` up by `n` bytes (the caller fills the gap); returns length + n.
Offset openGap(char* text, Offset at, Offset length, Offset n);
// Removes `n` bytes at `at`; returns length - n.
Offset closeGap(char* text, Offset at, Offset length, Offset n);

// Text in line form holds each line end as one LF (as the undo store and the clipboard keep it).
// Its size in a buffer: one more byte per LF.
std::uint64_t bufferSizeOf(std::string_view lineForm);
// Writes line-form text with CR LF line ends to `dest`; returns the bytes written.
std::size_t writeBufferForm(char* dest, std::string_view lineForm);
// Buffer bytes [lo, hi) in line form: CR bytes are dropped, so CR LF becomes LF.
std::string toLineForm(const char* text, Offset lo, Offset hi);

} // namespace quillet
