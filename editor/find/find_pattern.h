// Locating a find text in a block of bytes: the wildcard byte, ASCII case folding, whole-block
// scans.
//
// A pattern byte 0x1E matches any byte. Without case sensitivity both sides are compared
// through the C locale's upper-case table, so only the letters a-z and A-Z fold; every other
// byte (UTF-8 and code page 850 letters included) is compared as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet {

inline constexpr char kFindWildcard = 0x1E;

class FindPattern {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    FindPattern(std::string_view pattern, bool caseSensitive);

    std::size_t size() const { return pattern_.size(); }

    // The first match start a with first <= a < last. The text must hold the bytes up to
    // last - 1 + size().
    std::size_t searchForward(const char* text, std::size_t first, std::size_t last) const;
    // The last match start e with first <= e < last, under the same condition.
    std::size_t searchBackward(const char* text, std::size_t first, std::size_t last) const;

    // True when the pattern matches the bytes at `at`.
    bool matchesAt(const char* at) const;

private:
    std::string pattern_; // folded when not case-sensitive
    const unsigned char* fold_;
    bool onlyWildcards_ = true;
};

// The byte's upper-case form in the C locale (only a-z change).
unsigned char foldCase(unsigned char byte);

} // namespace quillet
