// The text search of the file search. Two bytes of the text (the rarest ones in program source,
// judged by a fixed table) are tested at 16 candidate places at once; only where both match is
// the whole text compared. Files are read in large blocks; the last bytes of a block are carried
// to the front of the next one so that a text across the boundary is found.
#include "editor/search/text_scanner.h"

#include "platform/byte_lanes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <unistd.h>

namespace quillet::search {

namespace {

constexpr std::array<unsigned char, 256> makeUpper() {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
    return table;
}
constexpr std::array<unsigned char, 256> kUpper = makeUpper();

// How common a byte is in program source, roughly (higher: more common). Blanks, lower-case
// letters and the common punctuation come first; upper-case letters and rare symbols last.
int commonness(unsigned char c) {
    static constexpr std::string_view kOrder = " etaoinsrlcdhu\nmpfgb(),;.=_yvwk*x0\t1/\"-{}>2#<&[]";
    std::size_t at = kOrder.find(static_cast<char>(c));
    return at == std::string_view::npos ? 0 : static_cast<int>(kOrder.size() - at);
}

using platform::lanes::anyLane;
using platform::lanes::kLanes;
using platform::lanes::Lanes;
using platform::lanes::load;
using platform::lanes::splat;

// The test of one anchor byte: a letter compared without regard to case is tested with its
// 0x20 bit set, which only its two spellings pass.
struct Anchor {
    Lanes mask, value;
    Anchor(unsigned char byte, bool caseSensitive) {
        bool letter = !caseSensitive && byte >= 'A' && byte <= 'Z';
        mask = splat(letter ? 0x20 : 0);
        value = splat(letter ? byte | 0x20 : byte);
    }
};

} // namespace

TextScanner::TextScanner(std::string_view text, bool caseSensitive)
    : text_(text), caseSensitive_(caseSensitive),
      lineEndsMatter_(text.find_first_of("\r\n") != std::string_view::npos) {
    if (!caseSensitive_)
        for (char& c : text_)
            c = static_cast<char>(kUpper[static_cast<unsigned char>(c)]);
    auto rank = [&](std::size_t i) {
        unsigned char c = static_cast<unsigned char>(text_[i]);
        int n = commonness(c);
        if (!caseSensitive_ && c >= 'A' && c <= 'Z') n = std::max(n, commonness(c | 0x20));
        return n;
    };
    for (std::size_t i = 1; i < text_.size(); ++i)
        if (rank(i) < rank(anchorOne_)) anchorOne_ = i;
    // The second anchor: another byte value where there is one, the rarer the better.
    anchorTwo_ = anchorOne_;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (i == anchorOne_) continue;
        bool other = text_[i] != text_[anchorOne_];
        bool twoOther = text_[anchorTwo_] != text_[anchorOne_];
        if (anchorTwo_ == anchorOne_ || (other && !twoOther) ||
            (other == twoOther && rank(i) < rank(anchorTwo_)))
            anchorTwo_ = i;
    }
}

std::size_t TextScanner::find(const char* bytes, std::size_t size) const {
    const std::size_t length = text_.size();
    if (length == 0) return 0;
    if (size < length) return npos;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* t = reinterpret_cast<const unsigned char*>(text_.data());
    auto matchesAt = [&](std::size_t a) {
        if (caseSensitive_) return std::memcmp(p + a, t, length) == 0;
        for (std::size_t i = 0; i < length; ++i)
            if (kUpper[p[a + i]] != t[i]) return false;
        return true;
    };
    const std::size_t places = size - length + 1;
    const Anchor one(t[anchorOne_], caseSensitive_), two(t[anchorTwo_], caseSensitive_);
    std::size_t a = 0;
    auto hits = [&](std::size_t at) {
        return ((load(p + at + anchorOne_) | one.mask) == one.value) &
               ((load(p + at + anchorTwo_) | two.mask) == two.value);
    };
    auto firstIn = [&](std::size_t at, auto h) {
        for (std::size_t i = 0; i < kLanes; ++i)
            if (h[i] && matchesAt(at + i)) return at + i;
        return npos;
    };
    // Four groups of 16 places are tested before any is looked at closer.
    while (a + 4 * kLanes <= places) {
        auto h0 = hits(a), h1 = hits(a + kLanes), h2 = hits(a + 2 * kLanes),
             h3 = hits(a + 3 * kLanes);
        if (anyLane(h0 | h1 | h2 | h3)) {
            std::size_t at = firstIn(a, h0);
            if (at == npos) at = firstIn(a + kLanes, h1);
            if (at == npos) at = firstIn(a + 2 * kLanes, h2);
            if (at == npos) at = firstIn(a + 3 * kLanes, h3);
            if (at != npos) return at;
        }
        a += 4 * kLanes;
    }
    while (a + kLanes <= places) {
        auto h = hits(a);
        if (anyLane(h)) {
            std::size_t at = firstIn(a, h);
            if (at != npos) return at;
        }
        a += kLanes;
    }
    for (; a < places; ++a)
        if (matchesAt(a)) return a;
    return npos;
}

// `read` (destination, most bytes) answers the bytes read, 0 at the end, -1 on an error.
template <class Read>
bool TextScanner::scanBlocks(Read&& read, std::size_t blockSize, const std::atomic<bool>* stop,
                             std::vector<char>& buffer) const {
    if (text_.empty()) return true;
    const std::size_t keep = text_.size() - 1;
    // Carried bytes, one byte for a CR held back from the previous block, the block.
    buffer.resize(keep + 1 + blockSize);
    char* base = buffer.data();
    std::size_t held = 0;
    bool heldCr = false; // a CR ended the last block: it goes when the next byte is LF
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed)) return false;
        char* in = base + held + (lineEndsMatter_ ? 1 : 0);
        long n = read(in, blockSize);
        if (n < 0) return false;
        std::size_t end = held + static_cast<std::size_t>(n);
        if (lineEndsMatter_) {
            // Text mode: a CR directly before an LF goes; the rest stays. The output never
            // overtakes the input, so the block is turned in place.
            char* out = base + held;
            if (heldCr && (n == 0 || in[0] != '\n')) *out++ = '\r';
            heldCr = false;
            for (long i = 0; i < n; ++i) {
                char c = in[i];
                if (c == '\r') {
                    if (i + 1 == n) {
                        heldCr = true;
                        continue;
                    }
                    if (in[i + 1] == '\n') continue;
                }
                *out++ = c;
            }
            end = static_cast<std::size_t>(out - base);
        }
        if (find(base, end) != npos) return true;
        if (n == 0) return false;
        held = std::min(keep, end);
        std::memmove(base, base + end - held, held);
    }
}

bool TextScanner::fileContains(int fd, std::size_t sizeHint, const std::atomic<bool>& stop,
                               std::vector<char>& buffer) const {
    std::size_t total = 0;
    bool atEnd = false;
    auto read = [&](char* to, std::size_t most) -> long {
        if (atEnd) return 0;
        ssize_t n;
        do
            n = ::read(fd, to, most);
        while (n < 0 && errno == EINTR);
        if (n > 0) {
            total += static_cast<std::size_t>(n);
            // A short read that reaches the size the file had is its end: no second read.
            if (static_cast<std::size_t>(n) < most && total >= sizeHint) atEnd = true;
        }
        return static_cast<long>(n);
    };
    return scanBlocks(read, kBlockSize, &stop, buffer);
}

bool TextScanner::bytesContain(std::string_view bytes, std::size_t blockSize) const {
    std::vector<char> buffer;
    std::size_t at = 0;
    auto read = [&](char* to, std::size_t most) -> long {
        std::size_t n = std::min(most, bytes.size() - at);
        std::memcpy(to, bytes.data() + at, n);
        at += n;
        return static_cast<long>(n);
    };
    return scanBlocks(read, std::max<std::size_t>(blockSize, 1), nullptr, buffer);
}

} // namespace quillet::search
