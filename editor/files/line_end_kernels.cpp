// Block kernels of the line-end conversion, with SSE2 and, where the processor has it, SSSE3.
#include "editor/files/line_end_kernels.h"

#include "editor/core/text_buffer.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define QUILLET_SHUFFLE_KERNEL 1
#endif

namespace quillet {

namespace {

#if defined(QUILLET_SHUFFLE_KERNEL)
// For each pattern of LFs in 8 bytes: the shuffle that spreads the bytes so that each LF has a
// free byte before it (index 0x80 reads as 0), that free byte's CR, and how many were added.
struct ExpandTable {
    alignas(16) std::array<std::array<unsigned char, 16>, 256> shuffle{};
    alignas(16) std::array<std::array<unsigned char, 16>, 256> crs{};
    std::array<unsigned char, 256> added{};
};

constexpr ExpandTable makeExpandTable() {
    ExpandTable t;
    for (unsigned m = 0; m < 256; ++m) {
        unsigned k = 0;
        for (unsigned i = 0; i < 8; ++i) {
            if ((m >> i) & 1) {
                t.shuffle[m][k] = 0x80;
                t.crs[m][k] = static_cast<unsigned char>(kCr);
                ++k;
                ++t.added[m];
            }
            t.shuffle[m][k++] = static_cast<unsigned char>(i);
        }
        for (; k < 16; ++k)
            t.shuffle[m][k] = 0x80;
    }
    return t;
}

constexpr ExpandTable kExpand = makeExpandTable();

// Writes 8 bytes (the low half of `bytes`) with a CR before each LF of `mask`; returns the new
// output position.
__attribute__((target("ssse3"))) inline char* spreadHalf(__m128i bytes, unsigned mask, char* o) {
    __m128i spread = _mm_shuffle_epi8(
        bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(kExpand.shuffle[mask].data())));
    spread = _mm_or_si128(
        spread, _mm_load_si128(reinterpret_cast<const __m128i*>(kExpand.crs[mask].data())));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), spread);
    return o + 8 + kExpand.added[mask];
}

__attribute__((target("ssse3"))) std::uint64_t
expandWithShuffles(const char*& p, const char* end, char*& o, unsigned char& seenByte) {
    const __m128i lf = _mm_set1_epi8(kLf);
    __m128i seen = _mm_setzero_si128();
    const char* start = p;
    char* out = o;
    while (end - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        seen = _mm_or_si128(seen, v);
        unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
        out = spreadHalf(v, m & 0xFF, out);
        out = spreadHalf(_mm_srli_si128(v, 8), m >> 8, out);
        p += 16;
    }
    if (_mm_movemask_epi8(seen)) seenByte |= 0x80;
    // Every byte added is the CR of one LF.
    std::uint64_t added = static_cast<std::uint64_t>((out - o) - (p - start));
    o = out;
    return added;
}

bool hasShuffles() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

} // namespace

std::uint64_t expandLfBlocks(const char*& p, const char* end, char*& o, unsigned char& seen) {
#if defined(QUILLET_SHUFFLE_KERNEL)
    if (hasShuffles()) return expandWithShuffles(p, end, o, seen);
#endif
    (void)p, (void)end, (void)o, (void)seen;
    return 0;
}

void copyUntilByte(const char*& p, const char* end, char*& o, char key, bool lookahead,
                   unsigned char& seenByte) {
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(key);
    __m128i seen = _mm_setzero_si128();
    const std::ptrdiff_t block = lookahead ? 17 : 16;
    while (end - p >= block) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        seen = _mm_or_si128(seen, v);
        // The whole block is stored; the caller's step writes over what follows the line end.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
        unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, needle)));
        unsigned at = hits ? static_cast<unsigned>(__builtin_ctz(hits)) : 16;
        p += at;
        o += at;
        if (hits) break;
    }
    if (_mm_movemask_epi8(seen)) seenByte |= 0x80;
#else
    (void)p, (void)end, (void)o, (void)key, (void)lookahead, (void)seenByte;
#endif
}

void copyUntilLoneCr(const char*& p, const char* end, char*& o, unsigned char& seenByte) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(kCr);
    const __m128i lf = _mm_set1_epi8(kLf);
    __m128i seen = _mm_setzero_si128();
    while (end - p >= 17) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        seen = _mm_or_si128(seen, v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
        unsigned lone = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(v, cr))));
        unsigned at = lone ? static_cast<unsigned>(__builtin_ctz(lone)) : 16;
        p += at;
        o += at;
        if (lone) break;
    }
    if (_mm_movemask_epi8(seen)) seenByte |= 0x80;
#else
    (void)p, (void)end, (void)o, (void)seenByte;
#endif
}

} // namespace quillet
