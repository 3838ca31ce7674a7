// The text buffer record and the byte-level primitives that move text inside its region.
//
// A buffer's text reads as one block of `length` bytes: lines end with CR LF, the last byte (at
// length - 1) is always the EOF character 0x1A, and the cursor never rests on the LF of a pair.
// All offsets and counts are bytes. In its region the text may hold a gap where the last edit
// was (see BufferText); every offset names a byte of the text, never a place in the region.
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

// The bytes of a buffer in its region, with a gap of unused committed bytes kept where the last
// edit was: an insert fills the gap and a delete widens it, so an edit moves only the bytes
// between it and the edit before, never the whole tail of the text.
//
// Text offset i lives at region byte i before the gap and at i + gapSize() from the gap on.
// Readers see the text as one block in one of two ways. Converting to `char*` gives the whole
// text as one block: the gap is first moved behind the text, which costs the bytes after it
// once, after which the text is plain until the next edit. `over(lo, hi)` gives a base that is
// valid for the offsets [lo, hi) only: the gap leaves that range for its nearer end, which costs
// at most the range, so a reader of a few lines never moves the rest.
//
// The gap lies inside the committed pages: committed >= length + gapSize(). A base obtained
// before an edit is stale after it.
class BufferText {
public:
    BufferText() = default;
    BufferText(char* base) : base_(base) {} // NOLINT: a region base is a plain text
    BufferText& operator=(char* base) {
        base_ = base;
        gapAt_ = gap_ = tail_ = 0;
        return *this;
    }
    operator char*() const { // NOLINT: whole-text readers take the block as a pointer
        if (gap_) closeGap();
        return base_;
    }
    // A base valid for text offsets [lo, hi).
    char* over(Offset lo, Offset hi) const;
    char byteAt(Offset i) const { return base_[i < gapAt_ ? i : i + gap_]; }
    // The few bytes around `at` that a character step reads, [at - 4, at + 4) within a text of
    // `length` bytes: text offset o is `text[o - origin]`. The gap stays: bytes around it are read
    // from a copy (origin at - 4), which the next call replaces; elsewhere origin is 0.
    struct Near {
        const char* text;
        Offset origin;
    };
    Near near(Offset at, Offset length) const;
    Offset gapAt() const { return gapAt_; }
    Offset gapSize() const { return gap_; }
    // The two parts of text [lo, hi) as they lie in the region: before the gap and after it.
    struct Parts {
        const char* first;
        Offset firstSize;
        const char* second;
        Offset secondSize;
    };
    Parts parts(Offset lo, Offset hi) const;

    // Makes room for `n` bytes at `at` in a text of `length` bytes whose region holds `room`
    // committed bytes (room >= length + n); returns where the n bytes go. The caller writes them
    // and the text is then length + n bytes long.
    char* openAt(Offset at, Offset n, Offset length, std::uint64_t room);
    // Drops bytes [at, at + n) of a text of `length` bytes.
    void removeAt(Offset at, Offset n, Offset length);
    // Moves the gap behind the text.
    void closeGap() const;
    // Moves the gap to text offset `at`, moving the bytes between.
    void moveGapTo(Offset at) const;
    // Forgets the gap of a text that is being thrown away (its bytes no longer matter).
    void discard() { gapAt_ = gap_ = tail_ = 0; }

private:
    char* base_ = nullptr;
    mutable Offset gapAt_ = 0; // text offset where the gap begins
    mutable Offset gap_ = 0;   // bytes in the gap
    mutable Offset tail_ = 0;  // text bytes after the gap (meaningful while gap_ > 0)
    mutable char window_[8] = {};
};

// One per buffer (the edit buffer 0 and the error buffer 1).
struct TextBuffer {
    BufferText text;             // the text in the buffer's region
    Offset cursor = 0;           // 0 <= cursor <= length - 1
    Offset length = 0;           // bytes in use, the EOF character included
    std::uint32_t committed = 0; // bytes of the region committed (whole pages), the gap included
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

// Region bytes in use: the text and its gap.
inline std::uint64_t usedBytes(const TextBuffer& b) {
    return std::uint64_t(b.length) + b.text.gapSize();
}
// Gaps larger than this are closed before pages are given back, so a large delete frees memory.
inline constexpr Offset kLargestKeptGap = 1u << 20;

// LF bytes in text [min(a, b), max(a, b)), read across the gap.
std::uint32_t countLineEnds(const BufferText& text, Offset a, Offset b);
// The offset after the LF that precedes `offset`, or 0, read across the gap.
Offset lineStartBefore(const BufferText& text, Offset offset);
// The first CR at or after `offset`, or `length` - 1, read across the gap.
Offset lineEndFrom(const BufferText& text, Offset offset, Offset length);

// afterLineEnds and afterLineEndsBack read across the gap.
Offset afterLineEnds(const BufferText& text, Offset from, Offset end, std::uint32_t count);
Offset afterLineEndsBack(const BufferText& text, Offset from, std::uint32_t count);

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
