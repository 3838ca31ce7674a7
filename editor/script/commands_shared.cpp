// Text comparison shared by cmp and istxt.
#include "editor/script/commands_shared.h"

namespace quillet::script {

namespace {

unsigned char upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

} // namespace

// An empty count, or a NUL at the start of either side, compares as equal, so such a pattern
// matches anything. The NUL check comes before the wildcard test, so a NUL in a still ends the
// comparison. The difference subtracts unsigned bytes: 'a' against 'b' gives -1.
std::int32_t textDifference(const char* a, const char* b, std::uint32_t n, bool ignoreCase) {
    if (n == 0 || a[0] == '\0' || b[0] == '\0') return 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca == 0 || cb == 0) return ca - cb;
        if (cb == kWildcardByte) continue;
        if (ignoreCase) {
            ca = upper(ca);
            cb = upper(cb);
        }
        if (ca != cb) return ca - cb;
    }
    return 0;
}

bool relationHolds(std::int32_t mode, std::int32_t d) {
    // mode / 2 selects the relation: eq 0, ne 1, lt 2, ge 3, gt 4, le 5. For example, lt_case is
    // 5, 5 / 2 = 2, and the test is d < 0.
    switch (static_cast<std::uint32_t>(mode) / 2) {
    case 1: return d != 0;
    case 2: return d < 0;
    case 3: return d >= 0;
    case 4: return d > 0;
    case 5: return d <= 0;
    default: return d == 0;
    }
}

} // namespace quillet::script
