// Byte primitives of a text buffer: single-byte and block moves, line-end counting, line form.
#include "editor/core/text_buffer.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillet {

Offset insertByteAt(char* text, char byte, Offset offset, Offset length) {
    std::memmove(text + offset + 1, text + offset, length - offset);
    text[offset] = byte;
    return length + 1;
}

Offset removeByteAt(char* text, Offset offset, Offset length) {
    if (length < 2 || offset > length - 2) return length;
    std::memmove(text + offset, text + offset + 1, length - offset - 1);
    return length - 1;
}

std::size_t countByte(const char* p, std::size_t n, char byte) {
    std::size_t count = 0, i = 0;
#if defined(__SSE2__)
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

} // namespace

Offset afterLineEnds(const char* text, Offset from, Offset end, std::uint32_t count) {
    Offset p = from;
    while (count > 0) {
        Offset chunk = std::min(kCountBlock, end - p);
        if (chunk == 0) return end;
        std::size_t inChunk = countByte(text + p, chunk, kLf);
        if (inChunk < count) {
            count -= static_cast<std::uint32_t>(inChunk);
            p += chunk;
            continue;
        }
        for (; count > 0; --count) {
            auto lf = static_cast<const char*>(std::memchr(text + p, kLf, end - p));
            p = static_cast<Offset>(lf - text) + 1;
        }
    }
    return p;
}

Offset afterLineEndsBack(const char* text, Offset from, std::uint32_t count) {
    Offset p = from;
    while (count > 0) {
        Offset chunk = std::min(kCountBlock, p);
        if (chunk == 0) return 0;
        std::size_t inChunk = countByte(text + p - chunk, chunk, kLf);
        if (inChunk < count) {
            count -= static_cast<std::uint32_t>(inChunk);
            p -= chunk;
            continue;
        }
        for (; count > 0; --count)
            p = static_cast<Offset>(static_cast<const char*>(::memrchr(text, kLf, p)) - text);
    }
    return p + 1;
}

std::uint32_t countLineEnds(const char* text, Offset a, Offset b) {
    if (a > b) std::swap(a, b);
    return static_cast<std::uint32_t>(countByte(text + a, b - a, kLf));
}

Offset lineStartBefore(const char* text, Offset offset) {
    if (offset == 0) return 0;
    const void* lf = ::memrchr(text, kLf, offset);
    return lf ? static_cast<Offset>(static_cast<const char*>(lf) - text) + 1 : 0;
}

Offset lineEndFrom(const char* text, Offset offset, Offset length) {
    Offset last = length - 1;
    if (offset >= last) return last;
    const void* cr = std::memchr(text + offset, kCr, last - offset);
    return cr ? static_cast<Offset>(static_cast<const char*>(cr) - text) : last;
}

Offset openGap(char* text, Offset at, Offset length, Offset n) {
    std::memmove(text + at + n, text + at, length - at);
    return length + n;
}

Offset closeGap(char* text, Offset at, Offset length, Offset n) {
    std::memmove(text + at, text + at + n, length - at - n);
    return length - n;
}

std::uint64_t bufferSizeOf(std::string_view lineForm) {
    return lineForm.size() + countByte(lineForm.data(), lineForm.size(), kLf);
}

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
    out.reserve(hi - lo);
    const char* p = text + lo;
    const char* end = text + hi;
    while (p < end) {
        const char* cr = static_cast<const char*>(std::memchr(p, kCr, end - p));
        const char* stop = cr ? cr : end;
        out.append(p, stop);
        if (!cr) break;
        p = cr + 1;
    }
    return out;
}

} // namespace quillet
