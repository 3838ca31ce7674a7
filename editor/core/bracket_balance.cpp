// The bracket balance counters: counting bytes and blocks, and the status line's normal form.
#include "editor/core/bracket_balance.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillet {

namespace {

int counterOf(char byte) {
    switch (byte) {
    case '{':
        return kOpenBrace;
    case '}':
        return kCloseBrace;
    case '(':
        return kOpenParen;
    case ')':
        return kCloseParen;
    case '[':
        return kOpenSquare;
    case ']':
        return kCloseSquare;
    default:
        return -1;
    }
}

// Openers and closers sit side by side: the partner of counter i is i ^ 1.
int partnerOf(int counter) {
    return counter ^ 1;
}

} // namespace

void countBracket(BracketBalance& balance, char byte) {
    int i = counterOf(byte);
    if (i >= 0) ++balance.counters[i];
}

void uncountBracket(BracketBalance& balance, char byte) {
    int i = counterOf(byte);
    if (i >= 0) ++balance.counters[partnerOf(i)];
}

namespace {

// Openers minus closers of each pair ({}, (), []) in a block.
std::array<std::int64_t, 3> netOpeners(const char* p, std::size_t n) {
    std::array<std::int64_t, 3> net{};
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i open[3] = {_mm_set1_epi8('{'), _mm_set1_epi8('('), _mm_set1_epi8('[')};
    const __m128i close[3] = {_mm_set1_epi8('}'), _mm_set1_epi8(')'), _mm_set1_epi8(']')};
    const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi8(-128);
    while (n - i >= 16) {
        // Signed byte lanes: at most 127 blocks before they are summed.
        std::size_t blocks = std::min<std::size_t>((n - i) / 16, 127);
        __m128i lanes[3] = {zero, zero, zero};
        for (std::size_t b = 0; b < blocks; ++b, i += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            for (int k = 0; k < 3; ++k)
                lanes[k] = _mm_add_epi8(lanes[k], _mm_sub_epi8(_mm_cmpeq_epi8(v, close[k]),
                                                               _mm_cmpeq_epi8(v, open[k])));
        }
        for (int k = 0; k < 3; ++k) {
            __m128i sums = _mm_sad_epu8(_mm_xor_si128(lanes[k], bias), zero);
            net[k] +=
                std::int64_t(_mm_extract_epi16(sums, 0)) + _mm_extract_epi16(sums, 4) - 128 * 16;
        }
    }
#endif
    for (; i < n; ++i) {
        int c = counterOf(p[i]);
        if (c >= 0) net[c / 2] += (c % 2 == 0) ? 1 : -1;
    }
    return net;
}

// Adds `delta` to the net balance of pair `k`, leaving the pair normalised.
void addNet(BracketBalance& balance, int k, std::int64_t delta) {
    std::int64_t net = std::int64_t(balance.counters[2 * k]) - balance.counters[2 * k + 1] + delta;
    balance.counters[2 * k] = net > 0 ? static_cast<std::uint32_t>(net) : 0;
    balance.counters[2 * k + 1] = net < 0 ? static_cast<std::uint32_t>(-net) : 0;
}

} // namespace

void countBrackets(BracketBalance& balance, const char* bytes, std::size_t n) {
    auto net = netOpeners(bytes, n);
    for (int k = 0; k < 3; ++k)
        addNet(balance, k, net[k]);
}

void uncountBrackets(BracketBalance& balance, const char* bytes, std::size_t n) {
    auto net = netOpeners(bytes, n);
    for (int k = 0; k < 3; ++k)
        addNet(balance, k, -net[k]);
}

void normaliseBrackets(BracketBalance& balance) {
    for (int open = 0; open < 6; open += 2) {
        std::uint32_t& a = balance.counters[open];
        std::uint32_t& b = balance.counters[open + 1];
        if (a >= b) {
            a -= b;
            b = 0;
        } else {
            b -= a;
            a = 0;
        }
    }
}

} // namespace quillet
