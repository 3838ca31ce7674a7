// Byte primitives of a text buffer: single-byte and block moves, line-end counting, line form.
#include "editor/core/text_buffer.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillet {

// Needs offset <= length and room for one more byte; the moved bytes include the EOF character at
// length - 1, so it stays last.
Offset insertByteAt(char* text, char byte, Offset offset, Offset length) {
    std::memmove(text + offset + 1, text + offset, length - offset);
    text[offset] = byte;
    return length + 1;
}

// A text shorter than 2 bytes holds at most the EOF character, and offset length - 1 is that
// character, so both are refused and the length comes back unchanged.
Offset removeByteAt(char* text, Offset offset, Offset length) {
    if (length < 2 || offset > length - 2) return length;
    std::memmove(text + offset, text + offset + 1, length - offset - 1);
    return length - 1;
}

// The SSE2 path and the byte loop below give the same count; the loop also takes the last n % 16
// bytes, or every byte when SSE2 is absent.
std::size_t countByte(const char* p, std::size_t n, char byte) {
    std::size_t count = 0, i = 0;
#if defined(__SSE2__)
    // A matching lane compares to 0xFF, which is -1, so subtracting the compare adds one to that
    // lane.
    const __m128i needle = _mm_set1_epi8(byte);
    const __m128i zero = _mm_setzero_si128();
    while (n - i >= 16) {
        // Each lane counts up to 255 matches before the lanes are summed.
        std::size_t blocks = std::min<std::size_t>((n - i) / 16, 255);
        __m128i lanes = zero;
        for (std::size_t b = 0; b < blocks; ++b, i += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, needle));
        }
        // _mm_sad_epu8 sums each 8-byte half into a 16-bit value, at 16-bit positions 0 and 4;
        // with at most 255 per lane, each half sums to at most 2040.
        __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<std::size_t>(_mm_extract_epi16(sums, 0)) +
                 static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; i < n; ++i)
        count += p[i] == byte;
    return count;
}

namespace {

// Counts are taken a block at a time before the block holding the wanted line end is walked.
constexpr Offset kCountBlock = 64 * 1024;
// At or below this count the walks use memchr/memrchr directly; above it they count whole blocks
// with countByte first.
constexpr std::uint32_t kFewLineEnds = 64;

// The forward and backward walks over one block; `count` keeps the line ends still to pass.
Offset walkLineEnds(const char* text, Offset from, Offset end, std::uint32_t& count) {
    Offset p = from;
    // A few line ends are walked to one by one: counting a whole block first would read far
    // more than the walk needs.
    if (count <= kFewLineEnds) {
        for (; count > 0; --count) {
            // Each search runs to `end`; when no LF is left, `end` is returned with `count` still
            // above zero, which the gap-aware caller uses to go on past the gap.
            auto lf = static_cast<const char*>(std::memchr(text + p, kLf, end - p));
            if (!lf) return end;
            p = static_cast<Offset>(lf - text) + 1;
        }
        return p;
    }
    while (count > 0) {
        // Example: 1000 line ends to pass and 300 LFs in the first 64 KiB block leaves 700 to find
        // from the next block.
        Offset chunk = std::min(kCountBlock, end - p);
        if (chunk == 0) return end;
        std::size_t inChunk = countByte(text + p, chunk, kLf);
        if (inChunk < count) {
            count -= static_cast<std::uint32_t>(inChunk);
            p += chunk;
            continue;
        }
        // The remaining count fits in this block, so each memchr finds its LF inside it.
        for (; count > 0; --count) {
            auto lf = static_cast<const char*>(std::memchr(text + p, kLf, end - p));
            p = static_cast<Offset>(lf - text) + 1;
        }
    }
    return p;
}

// Scanning back from `from` to `floor`: the offset of the `count`-th LF met, or `floor` with
// `count` left over when there are fewer.
Offset walkLineEndsBack(const char* text, Offset floor, Offset from, std::uint32_t& count) {
    // Unlike the forward walk, this returns the offset of the LF itself; callers add one to reach
    // the line start.
    Offset p = from;
    if (count <= kFewLineEnds) {
        for (; count > 0; --count) {
            auto lf = static_cast<const char*>(::memrchr(text + floor, kLf, p - floor));
            if (!lf) return floor;
            p = static_cast<Offset>(lf - text);
        }
        return p;
    }
    while (count > 0) {
        // Blocks are counted from `p` downwards, [p - chunk, p), never below `floor`.
        Offset chunk = std::min(kCountBlock, p - floor);
        if (chunk == 0) return floor;
        std::size_t inChunk = countByte(text + p - chunk, chunk, kLf);
        if (inChunk < count) {
            count -= static_cast<std::uint32_t>(inChunk);
            p -= chunk;
            continue;
        }
        for (; count > 0; --count)
            p = static_cast<Offset>(static_cast<const char*>(::memrchr(text + floor, kLf, p - floor)) -
                                    text);
    }
    return p;
}

} // namespace

Offset afterLineEnds(const char* text, Offset from, Offset end, std::uint32_t count) {
    return walkLineEnds(text, from, end, count);
}

Offset afterLineEndsBack(const char* text, Offset from, std::uint32_t count) {
    // Example: text "ab\r\ncd" with from = 6 and count 1 meets the LF at 3 and returns 4, the
    // start of "cd"; with too few LFs the result is 0.
    Offset p = walkLineEndsBack(text, 0, from, count);
    return count > 0 ? 0 : p + 1;
}

Offset afterLineEnds(const BufferText& text, Offset from, Offset end, std::uint32_t count) {
    const Offset g = text.gapAt();
    // No gap, or a gap outside (from, end): the range is one run in the region, and over() returns
    // its base without moving bytes.
    if (text.gapSize() == 0 || g <= from || g >= end)
        return walkLineEnds(text.over(from, end), from, end, count);
    // The gap lies inside the range: over(from, g) ends at the gap and over(g, end) starts at it,
    // so neither call moves the gap; the part after the gap is walked only while line ends remain.
    Offset p = walkLineEnds(text.over(from, g), from, g, count);
    return count > 0 ? walkLineEnds(text.over(g, end), g, end, count) : p;
}

Offset afterLineEndsBack(const BufferText& text, Offset from, std::uint32_t count) {
    const Offset g = text.gapAt();
    // The gap at or after `from` means all of [0, from) lies before it, so the plain-pointer walk
    // serves.
    if (text.gapSize() == 0 || g >= from) return afterLineEndsBack(text.over(0, from), from, count);
    // The part after the gap is nearer to `from`, so it is walked first; the part before the gap
    // is walked only for the line ends still left.
    Offset p = walkLineEndsBack(text.over(g, from), g, from, count);
    if (count > 0) p = walkLineEndsBack(text.over(0, g), 0, g, count);
    return count > 0 ? 0 : p + 1;
}

std::uint32_t countLineEnds(const char* text, Offset a, Offset b) {
    // The order of a and b does not matter.
    if (a > b) std::swap(a, b);
    return static_cast<std::uint32_t>(countByte(text + a, b - a, kLf));
}

Offset lineStartBefore(const char* text, Offset offset) {
    // Offset 0 is already a line start; memrchr is also not called with a zero length.
    if (offset == 0) return 0;
    const void* lf = ::memrchr(text, kLf, offset);
    return lf ? static_cast<Offset>(static_cast<const char*>(lf) - text) + 1 : 0;
}

std::uint32_t countLineEnds(const BufferText& text, Offset a, Offset b) {
    if (a > b) std::swap(a, b);
    BufferText::Parts p = text.parts(a, b);
    return static_cast<std::uint32_t>(countByte(p.first, p.firstSize, kLf) +
                                      countByte(p.second, p.secondSize, kLf));
}

Offset lineStartBefore(const BufferText& text, Offset offset) {
    if (offset == 0) return 0;
    BufferText::Parts p = text.parts(0, offset);
    // The part after the gap is the later text, so the nearest LF is looked for there first; its
    // text offset is offset - secondSize plus the LF's place in that part.
    if (p.secondSize) {
        if (const void* lf = ::memrchr(p.second, kLf, p.secondSize))
            return offset - p.secondSize +
                   static_cast<Offset>(static_cast<const char*>(lf) - p.second) + 1;
    }
    // p.first starts at text offset 0 in every case parts() returns, so a place in it is a text
    // offset.
    const void* lf = ::memrchr(p.first, kLf, p.firstSize);
    return lf ? static_cast<Offset>(static_cast<const char*>(lf) - p.first) + 1 : 0;
}

Offset lineEndFrom(const BufferText& text, Offset offset, Offset length) {
    // last is the EOF character's offset; an offset at or past it yields last.
    Offset last = length - 1;
    if (offset >= last) return last;
    BufferText::Parts p = text.parts(offset, last);
    if (const void* cr = std::memchr(p.first, kCr, p.firstSize))
        return offset + static_cast<Offset>(static_cast<const char*>(cr) - p.first);
    if (p.secondSize == 0) return last;
    if (const void* cr = std::memchr(p.second, kCr, p.secondSize))
        return offset + p.firstSize + static_cast<Offset>(static_cast<const char*>(cr) - p.second);
    return last;
}

Offset lineEndFrom(const char* text, Offset offset, Offset length) {
    Offset last = length - 1;
    if (offset >= last) return last;
    const void* cr = std::memchr(text + offset, kCr, last - offset);
    return cr ? static_cast<Offset>(static_cast<const char*>(cr) - text) : last;
}

void BufferText::moveGapTo(Offset at) const {
    // With no gap nothing lies between, so only the bookkeeping moves: the text is still gapAt_ +
    // tail_ bytes, and tail_ becomes the bytes from `at` on.
    if (gap_ == 0) {
        // An empty gap moves without moving a byte.
        tail_ = gapAt_ + tail_ - at;
        gapAt_ = at;
        return;
    }
    if (at < gapAt_) {
        // Moving down: text bytes [at, gapAt_) shift up by gap_ to sit after the gap, and join the
        // tail.
        std::memmove(base_ + at + gap_, base_ + at, gapAt_ - at);
        tail_ += gapAt_ - at;
    } else if (at > gapAt_) {
        // Moving up: the first at - gapAt_ bytes after the gap shift down in front of it.
        std::memmove(base_ + gapAt_, base_ + gapAt_ + gap_, at - gapAt_);
        tail_ -= at - gapAt_;
    }
    gapAt_ = at;
}

void BufferText::closeGap() const {
    if (gap_ == 0) return;
    // The text ends at gapAt_ + tail_; moving the gap there leaves tail_ at 0, and only then is
    // the gap forgotten.
    moveGapTo(gapAt_ + tail_);
    gap_ = 0;
    tail_ = 0;
}

char* BufferText::over(Offset lo, Offset hi) const {
    // The gap lies at or past hi, so every offset in the range is at its own region byte.
    if (gap_ == 0 || hi <= gapAt_) return base_;
    // The range starts at or after the gap, so each offset lies gap_ bytes further on.
    if (lo >= gapAt_) return base_ + gap_;
    // The range holds the gap: it goes to the nearer end of the range.
    if (gapAt_ - lo <= hi - gapAt_) {
        moveGapTo(lo);
        return base_ + gap_;
    }
    moveGapTo(hi);
    return base_;
}

BufferText::Near BufferText::near(Offset at, Offset length) const {
    // Example: at 2 gives [0, 6); at near length is cut to end at length.
    const Offset lo = at > 4 ? at - 4 : 0, hi = at + 4 < length ? at + 4 : length;
    if (gap_ == 0 || hi <= gapAt_) return {base_, 0};
    if (lo >= gapAt_) return {base_ + gap_, 0};
    // The gap lies within [lo, hi), so the up to eight bytes are gathered through byteAt into
    // window_.
    for (Offset i = lo; i < hi; ++i)
        window_[i - lo] = byteAt(i);
    return {window_, lo};
}

BufferText::Parts BufferText::parts(Offset lo, Offset hi) const {
    // Three cases: all before the gap, all after it, or split at gapAt_ with the second part
    // starting past the gap's bytes.
    if (gap_ == 0 || hi <= gapAt_) return {base_ + lo, hi - lo, nullptr, 0};
    if (lo >= gapAt_) return {base_ + gap_ + lo, hi - lo, nullptr, 0};
    return {base_ + lo, gapAt_ - lo, base_ + gapAt_ + gap_, hi - gapAt_};
}

char* BufferText::openAt(Offset at, Offset n, Offset length, std::uint64_t room) {
    // With no gap, gapAt_ and tail_ carry no meaning, so the gap is set, zero bytes wide, at the
    // end of the text.
    if (gap_ == 0) {
        gapAt_ = length;
        tail_ = 0;
    }
    moveGapTo(at);
    if (gap_ < n) {
        // The gap takes every spare committed byte but one, so the tail moves up only once
        // for each page of growth.
        std::uint64_t spare = room > std::uint64_t(length) + 1 ? room - length - 1 : n;
        auto wider = static_cast<Offset>(std::max<std::uint64_t>(spare, n));
        // The tail moves up so the gap ends where the tail now starts.
        std::memmove(base_ + gapAt_ + wider, base_ + gapAt_ + gap_, tail_);
        gap_ = wider;
    }
    // The n bytes now sit just before the gap at [at, at + n), which are also their text offsets,
    // so base_ + at is where the caller writes.
    gapAt_ += n;
    gap_ -= n;
    return base_ + at;
}

void BufferText::removeAt(Offset at, Offset n, Offset length) {
    if (gap_ == 0) {
        gapAt_ = length;
        tail_ = 0;
    }
    // Example: gap at 50, removing 3 bytes at 47: the gap starts at 47 and is 3 bytes wider, and
    // no byte moves.
    if (gapAt_ == at + n) {
        // Backspacing: the gap grows down over the bytes.
        gapAt_ = at;
    } else {
        // After the move the removed bytes are the first n of the tail, so the gap swallows them.
        moveGapTo(at);
        tail_ -= n;
    }
    gap_ += n;
}

Offset openGap(char* text, Offset at, Offset length, Offset n) {
    // The bytes moved include the EOF character; the caller must have room for length + n.
    std::memmove(text + at + n, text + at, length - at);
    return length + n;
}

Offset closeGap(char* text, Offset at, Offset length, Offset n) {
    // Needs at + n <= length.
    std::memmove(text + at, text + at + n, length - at - n);
    return length - n;
}

std::uint64_t bufferSizeOf(std::string_view lineForm) {
    // Each LF gains a CR in the buffer; example: "a\nb" is 3 bytes and needs 4.
    return lineForm.size() + countByte(lineForm.data(), lineForm.size(), kLf);
}

// `dest` must hold bufferSizeOf(lineForm) bytes; example: "a\nb" is written as "a\r\nb" and 4 is
// returned.
std::size_t writeBufferForm(char* dest, std::string_view lineForm) {
    char* out = dest;
    const char* p = lineForm.data();
    const char* end = p + lineForm.size();
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, kLf, end - p));
        const char* stop = lf ? lf : end;
        std::memcpy(out, p, stop - p);
        out += stop - p;
        if (!lf) break;
        *out++ = kCr;
        *out++ = kLf;
        p = lf + 1;
    }
    return out - dest;
}

std::string toLineForm(const char* text, Offset lo, Offset hi) {
    std::string out;
    // The result is never longer than the input, since bytes are only dropped.
    out.reserve(hi - lo);
    const char* p = text + lo;
    const char* end = text + hi;
    while (p < end) {
        // Any CR is dropped, whether or not an LF follows it.
        const char* cr = static_cast<const char*>(std::memchr(p, kCr, end - p));
        const char* stop = cr ? cr : end;
        out.append(p, stop);
        if (!cr) break;
        p = cr + 1;
    }
    return out;
}

} // namespace quillet
