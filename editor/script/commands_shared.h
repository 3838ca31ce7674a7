// What several command groups share: comparison keywords and text comparison (cmp, istxt).
#pragma once

#include "editor/script/interpreter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace quillet::script {

// The comparison modes: bit 0 set compares with case; the relation is mode / 2.
inline constexpr std::array<Interpreter::Keyword, 18> kComparisonKeywords = {{
    {"eq_noca", 0}, {"eq", 1},  {"eq_case", 1},  {"ne_noca", 2}, {"ne", 3},  {"ne_case", 3},
    {"lt_noca", 4}, {"lt", 5},  {"lt_case", 5},  {"ge_noca", 6}, {"ge", 7},  {"ge_case", 7},
    {"gt_noca", 8}, {"gt", 9},  {"gt_case", 9},  {"le_noca", 10}, {"le", 11}, {"le_case", 11},
}};

// A string as the window and the system take it: up to its first NUL.
inline std::string_view beforeNul(std::string_view s) {
    return s.substr(0, s.find('\0'));
}

// A count argument kept within 0 ... most.
inline std::uint32_t countWithin(std::int64_t n, std::uint32_t most) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(n, 0, most));
}

// The wildcard byte (written \? in a literal): matches any byte where the pattern has it.
inline constexpr unsigned char kWildcardByte = 0x1E;

// Compares n bytes of a with n bytes of the pattern b: a wildcard in b matches anything,
// letters a-z compare as upper case when ignoreCase; stops at the first difference or a NUL in
// either. 0 when either begins with a NUL.
std::int32_t textDifference(const char* a, const char* b, std::uint32_t n, bool ignoreCase);
// The mode's relation applied to the difference (a mode of 12 or more tests equality).
bool relationHolds(std::int32_t mode, std::int32_t difference);

} // namespace quillet::script
