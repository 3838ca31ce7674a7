// The byte search behind the find engines: 16 candidate places at a time are tested on two rare
// bytes of the pattern, and only places where both match are compared in full.
#include "editor/find/find_pattern.h"

#include "platform/byte_lanes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace quillet {

namespace {

constexpr std::array<unsigned char, 256> makeTable(bool upper) {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(upper && i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
    return table;
}

constexpr std::array<unsigned char, 256> kSame = makeTable(false);
constexpr std::array<unsigned char, 256> kUpper = makeTable(true);

// Bytes looked at to judge how rare each byte is: enough to tell common bytes from rare ones,
// few enough that a search which stops at a near match (Change all, a script loop) costs little.
constexpr std::size_t kSampleBytes = 256;

using platform::lanes::anyLane;
using platform::lanes::kLanes;
using platform::lanes::Lanes;
using platform::lanes::load;
using platform::lanes::splat;
constexpr std::size_t kUnroll = 4;
constexpr std::size_t kStride = kLanes * kUnroll;

// Tests the byte at one anchor for 16 places at once. A letter that case does not tell apart
// is tested with its 0x20 bit set: only its two spellings give its lower-case form then.
struct AnchorTest {
    Lanes mask = {}, value = {};
    std::size_t at = 0;
    AnchorTest() = default;
    AnchorTest(unsigned char folded, bool caseSensitive, std::size_t position) : at(position) {
        bool letter = !caseSensitive && folded >= 'A' && folded <= 'Z';
        mask = splat(letter ? 0x20 : 0);
        value = splat(letter ? folded | 0x20 : folded);
    }
    Lanes test(const unsigned char* place) const {
        return reinterpret_cast<Lanes>((load(place + at) | mask) == value);
    }
};

// The two anchors of a search: the pattern's rarest bytes near its start, judged by a sample
// of the text. Only places where both match are compared in full.
class AnchorScan {
public:
    AnchorScan(const std::string& pattern, const unsigned char* fold, const char* text,
               std::size_t first, std::size_t last)
        : text_(reinterpret_cast<const unsigned char*>(text)) {
        std::array<std::uint32_t, 256> count{};
        std::size_t end = std::min(last - 1 + pattern.size(), first + kSampleBytes);
        for (std::size_t i = first; i < end; ++i)
            ++count[fold[text_[i]]];
        auto rarity = [&](std::size_t i) { return count[static_cast<unsigned char>(pattern[i])]; };
        auto usable = [&](std::size_t i) { return pattern[i] != kFindWildcard; };

        std::size_t one = pattern.size();
        for (std::size_t i = 0; i < pattern.size(); ++i)
            if (usable(i) && (one == pattern.size() || rarity(i) < rarity(one))) one = i;
        // The second: the rarest other byte value, else another place of the same byte.
        std::size_t two = one;
        auto better = [&](std::size_t i) {
            bool otherByte = pattern[i] != pattern[one];
            bool twoOther = pattern[two] != pattern[one];
            return two == one || (otherByte && !twoOther) ||
                   (otherByte == twoOther && rarity(i) < rarity(two));
        };
        for (std::size_t i = 0; i < pattern.size(); ++i)
            if (usable(i) && i != one && better(i)) two = i;

        bool caseSensitive = fold == kSame.data();
        one_ = AnchorTest(static_cast<unsigned char>(pattern[one]), caseSensitive, one);
        two_ = AnchorTest(static_cast<unsigned char>(pattern[two]), caseSensitive, two);
    }

    // The first (or last) of the places a .. a + N * 16 - 1 where both anchors match and
    // `match` agrees; npos when there is none.
    template <std::size_t N, typename Match>
    std::size_t firstHit(std::size_t a, const Match& match) const {
        Lanes hits[N];
        if (!test<N>(a, hits)) return FindPattern::npos;
        for (std::size_t i = 0; i < N * kLanes; ++i)
            if (hits[i / kLanes][i % kLanes] && match(a + i)) return a + i;
        return FindPattern::npos;
    }
    template <std::size_t N, typename Match>
    std::size_t lastHit(std::size_t a, const Match& match) const {
        Lanes hits[N];
        if (!test<N>(a, hits)) return FindPattern::npos;
        for (std::size_t i = N * kLanes; i-- > 0;)
            if (hits[i / kLanes][i % kLanes] && match(a + i)) return a + i;
        return FindPattern::npos;
    }

private:
    // All N blocks are tested before any is looked into.
    template <std::size_t N> bool test(std::size_t a, Lanes (&hits)[N]) const {
        Lanes any = {};
        for (std::size_t k = 0; k < N; ++k) {
            const unsigned char* place = text_ + a + k * kLanes;
            hits[k] = one_.test(place) & two_.test(place);
            any |= hits[k];
        }
        return anyLane(any);
    }

    const unsigned char* text_;
    AnchorTest one_, two_;
};

} // namespace

unsigned char foldCase(unsigned char byte) {
    return kUpper[byte];
}

FindPattern::FindPattern(std::string_view pattern, bool caseSensitive)
    : pattern_(pattern), fold_(caseSensitive ? kSame.data() : kUpper.data()) {
    for (char& c : pattern_) {
        c = static_cast<char>(fold_[static_cast<unsigned char>(c)]);
        if (c != kFindWildcard) onlyWildcards_ = false;
    }
}

bool FindPattern::matchesAt(const char* at) const {
    const auto* text = reinterpret_cast<const unsigned char*>(at);
    for (std::size_t i = 0; i < pattern_.size(); ++i) {
        if (pattern_[i] == kFindWildcard) continue;
        if (fold_[text[i]] != static_cast<unsigned char>(pattern_[i])) return false;
    }
    return true;
}

std::size_t FindPattern::searchForward(const char* text, std::size_t first,
                                       std::size_t last) const {
    if (first >= last) return npos;
    if (onlyWildcards_) return first; // any place matches
    AnchorScan scan(pattern_, fold_, text, first, last);
    auto match = [&](std::size_t place) { return matchesAt(text + place); };
    std::size_t a = first;
    // Blocks of places a, a + 1, ...; the bytes read stay within the text because every anchor
    // lies inside the pattern.
    for (; last - a >= kStride; a += kStride) {
        std::size_t at = scan.firstHit<kUnroll>(a, match);
        if (at != npos) return at;
    }
    for (; last - a >= kLanes; a += kLanes) {
        std::size_t at = scan.firstHit<1>(a, match);
        if (at != npos) return at;
    }
    for (; a < last; ++a)
        if (match(a)) return a;
    return npos;
}

std::size_t FindPattern::searchBackward(const char* text, std::size_t first,
                                        std::size_t last) const {
    if (first >= last) return npos;
    if (onlyWildcards_) return last - 1;
    AnchorScan scan(pattern_, fold_, text, first, last);
    auto match = [&](std::size_t place) { return matchesAt(text + place); };
    // `e` is one past the highest place still to be tested.
    std::size_t e = last;
    for (; e - first >= kStride; e -= kStride) {
        std::size_t at = scan.lastHit<kUnroll>(e - kStride, match);
        if (at != npos) return at;
    }
    for (; e - first >= kLanes; e -= kLanes) {
        std::size_t at = scan.lastHit<1>(e - kLanes, match);
        if (at != npos) return at;
    }
    while (e-- > first)
        if (match(e)) return e;
    return npos;
}

} // namespace quillet
