// The string store: placing literals and copies, giving them back, the cat text.
#include "editor/script/string_store.h"

#include "editor/core/editor.h"
#include "editor/core/memory_regions.h"
#include "editor/script/script_scanner.h"

#include <cstring>

namespace quillet::script {

namespace {

constexpr char kWildcard = 0x1E;

// Maps one byte to its digit value in the given base. The initial 99 is at least any base used
// here, so a byte that is no digit at all returns -1 just like a digit too large for the base (for
// example '8' in base 8).
int digitValue(unsigned char c, int base) {
    int v = 99;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

// A numeric escape read as a signed 32-bit number (saturating) in decimal, 0x hexadecimal or 0
// octal; returns the bytes read, 0 when no digits stand there.
std::uint32_t readEscapeNumber(const char* p, std::uint32_t n, std::int64_t& value) {
    std::uint32_t i = 0;
    bool negative = false;
    // A single leading sign is taken before the base is chosen, so "-0x10" reads as -16.
    if (i < n && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
    int base = 10;
    // A leading 0 selects octal, and the 0 itself is read as a digit of value 0, so a lone "0"
    // still counts as digits read. It becomes hexadecimal only when a hex digit follows the x;
    // otherwise "0x" reads as the number 0 and stops before the x.
    if (i < n && p[i] == '0') {
        base = 8;
        if (i + 2 < n && (p[i + 1] == 'x' || p[i + 1] == 'X') &&
            digitValue(static_cast<unsigned char>(p[i + 2]), 16) >= 0) {
            base = 16;
            i += 2;
        }
    }
    // Marks where the digits start, so that a sign or "0x" with nothing after them reports 0 bytes
    // read.
    const std::uint32_t digits = i;
    std::int64_t v = 0;
    while (i < n) {
        const int d = digitValue(static_cast<unsigned char>(p[i]), base);
        if (d < 0) break;
        // Accumulation stops once the value passes 2^31, but the remaining digits are still
        // consumed. This keeps v from overflowing and still leaves it large enough for the clamp
        // below.
        if (v <= 0x80000000LL) v = v * base + d;
        ++i;
    }
    if (i == digits) return 0;
    if (negative) v = -v;
    // Clamps to the signed 32-bit range, for example "99999999999" gives 2147483647 and
    // "-99999999999" gives -2147483648.
    value = v > 0x7FFFFFFFLL ? 0x7FFFFFFFLL : v < -0x80000000LL ? -0x80000000LL : v;
    return i;
}

} // namespace

std::uint32_t processLiteral(const char* lit, std::uint32_t length, LineEnds ends, char* out) {
    std::uint32_t o = 0;
    std::uint32_t i = 0;
    while (i < length) {
        const unsigned char c = static_cast<unsigned char>(lit[i]);
        // An unescaped quote is dropped wherever it stands, not only at the ends, so "a"b" yields
        // ab.
        if (c == '"') {
            ++i;
            continue;
        }
        // A backslash that is the literal's last byte has no escape to read and is written as
        // itself.
        if (c != '\\' || i + 1 >= length) {
            out[o++] = static_cast<char>(c);
            ++i;
            continue;
        }
        ++i;
        const unsigned char e = static_cast<unsigned char>(lit[i]);
        char stored = 0;
        switch (e) {
        case '"': stored = '"'; break;
        case '\'': stored = '\''; break;
        // The escaped question mark is stored as the kWildcard byte rather than as '?'.
        case '?': stored = kWildcard; break;
        case '\\': stored = '\\'; break;
        case 'a': stored = 0x07; break;
        case 'b': stored = 0x08; break;
        case 'f': stored = 0x0C; break;
        case 'r': stored = 0x0D; break;
        case 't': stored = 0x09; break;
        case 'v': stored = 0x0B; break;
        case 'n':
            // With CR LF line ends one escape writes two bytes, so the output can be longer than
            // the escape that produced it.
            if (ends == LineEnds::CrLf) out[o++] = '\r';
            stored = '\n';
            break;
        default:
            // A backslash followed by blanks joins text across them. The byte after the blanks is
            // written unprocessed even if it is a quote or a backslash.
            if (isBlank(e)) {
                // A continuation: the blanks go, the byte after them is kept as it is.
                while (i < length && isBlank(static_cast<unsigned char>(lit[i])))
                    ++i;
                if (i < length) out[o++] = lit[i++];
                continue;
            }
            std::int64_t value = 0;
            // The number starts at the byte after the backslash. For example \65 and \0x41 both
            // give 'A', \012 gives a line feed, and \-1 gives byte 0xFF, since only the low byte
            // is kept.
            const std::uint32_t used = readEscapeNumber(lit + i, length - i, value);
            out[o++] = static_cast<char>(value & 0xFF);
            i += used; // no digits: a NUL, and reading goes on after the backslash
            continue;
        }
        out[o++] = stored;
        ++i;
    }
    return o;
}

// The region is looked up once here, and every placement works relative to its base.
StringStore::StringStore(Editor& ed) : ed_(ed), region_(ed.region(RegionId::Strings)) {}

platform::ReturnCode StringStore::reset() {
    used_ = 0;
    catLength_ = 0;
    // Only the very first reset commits the first page. Later resets keep what is committed and
    // trim it to one page.
    if (committedBytes_ == 0) {
        if (platform::ReturnCode code = region_.commit(0, platform::kPageSize)) return code;
        committedBytes_ = platform::kPageSize;
    }
    trimCommitted(region_, platform::kPageSize, committedBytes_);
    // committed_ mirrors committedBytes_ so that committed() can be read through the atomic.
    committed_ = committedBytes_;
    return platform::rc::NoError;
}

std::uint64_t StringStore::spaceLeft() const {
    const std::uint64_t size = region_.size();
    // The space left is the region size less the bytes used and the warning margin, or 0 once
    // used_ reaches the margin.
    return size > std::uint64_t(used_) + kWarningMargin ? size - used_ - kWarningMargin : 0;
}

char* StringStore::reserve(std::uint64_t bytes) {
    const std::uint32_t before = committedBytes_;
    const platform::ReturnCode code =
        ensureCommitted(ed_, region_, std::uint64_t(used_) + bytes, committedBytes_);
    // The mirror is updated even when the commit fails, so committed() shows any growth that did
    // happen.
    committed_.store(committedBytes_, std::memory_order_relaxed);
    if (code != platform::rc::NoError) return nullptr;
    // Growth into the warning margin has shown the memory box: the caller ends the run.
    if (committedBytes_ != before && std::uint64_t(committedBytes_) + kWarningMargin >= region_.size())
        return nullptr;
    // The pointer is only valid until the next reserve or release; used_ is advanced by the caller
    // once it knows the final length.
    return region_.base() + used_;
}

void StringStore::releaseTo(std::uint32_t mark) {
    // Clamping to floor() keeps the cat text and its NUL at the start of the region, whatever mark
    // is asked for.
    if (mark < floor()) mark = floor();
    if (mark >= used_) return;
    used_ = mark;
    // Committed pages are trimmed only when the surplus exceeds 16 MiB, and then down to used plus
    // 4 MiB. For example, with 20 MiB committed and used dropping to 1 MiB, the surplus of 19 MiB
    // is trimmed to a commit of 5 MiB.
    if (committedBytes_ - used_ > kTrimmedSurplus) {
        trimCommitted(region_, std::uint64_t(used_) + kKeptSurplus, committedBytes_);
        committed_.store(committedBytes_, std::memory_order_relaxed);
    }
}

bool StringStore::placeLiteral(const char* literal, std::uint32_t length, LineEnds ends,
                               Piece& out) {
    // The literal's length plus one is reserved, but only n + 1 bytes are kept. For example the
    // six-byte literal "a\tb" (quotes included) is stored as a, TAB, b and a NUL, so used_ grows
    // by 4.
    char* dest = reserve(std::uint64_t(length) + 1);
    if (!dest) return false;
    const std::uint32_t n = processLiteral(literal, length, ends, dest);
    dest[n] = '\0';
    out = {dest, n};
    used_ += n + 1;
    return true;
}

bool StringStore::placeCopy(const char* bytes, std::uint32_t length, LineEnds ends, Piece& out) {
    char* dest = reserve(std::uint64_t(length) + 1);
    if (!dest) return false;
    std::uint32_t n = 0;
    if (ends == LineEnds::CrLf) {
        // In CR LF mode bytes are copied up to the first NUL, and the rest up to length is
        // NUL-filled, so the piece's length is always the full length.
        const void* nul = std::memchr(bytes, 0, length);
        const std::uint32_t copied =
            nul ? static_cast<std::uint32_t>(static_cast<const char*>(nul) - bytes) : length;
        std::memmove(dest, bytes, copied);
        std::memset(dest + copied, 0, length - copied);
        n = length;
    } else {
        for (std::uint32_t i = 0; i < length; ++i) {
            // A CR is dropped only when an LF follows it; a lone CR is kept. For example "a\r\nb"
            // becomes "a\nb" with n = 3.
            if (bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n') continue;
            dest[n++] = bytes[i];
        }
    }
    dest[n] = '\0';
    out = {dest, n};
    used_ += n + 1;
    return true;
}

std::string_view StringStore::catText() const {
    // The cat text always starts at the region base because it is the first string placed and is
    // never released.
    return {region_.base(), catLength_};
}

bool StringStore::openCat() {
    // Appending to the cat text needs it to be the last string in the store. Otherwise the
    // appended piece would not lie directly after it.
    if (used_ != floor()) return false;
    // Rewinding onto the cat text's NUL makes the next placement overwrite that NUL and continue
    // the text. For example, for "ab", used_ goes from 3 back to 2.
    if (catLength_) used_ = catLength_;
    return true;
}

void StringStore::closeCat(const Piece& appended) {
    // The cat length is measured from the region base to the end of the appended piece. For
    // example, appending "cd" at base + 2 gives 4, which makes floor() 5.
    catLength_ = static_cast<std::uint32_t>(appended.text - region_.base()) + appended.length;
}

void StringStore::freeCat() {
    // The cat length is cleared first so that floor() becomes 0 and releaseTo(0) can release
    // everything.
    catLength_ = 0;
    releaseTo(0);
}

} // namespace quillet::script
