// Display columns to byte columns, and reading one line of a file.
#include "plugin/message_columns.h"

#include "platform/scoped_fd.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace anvbuild {

namespace {

// An inclusive span of code points. Both tables below list their spans in ascending order without
// overlap, which the binary search in inRanges needs.
struct Range {
    char32_t first, last;
};

// Marks that combine with the character before them, and characters that show nothing.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x0900, 0x0902}, {0x093C, 0x093C}, {0x0941, 0x0948},
    {0x094D, 0x094D}, {0x0951, 0x0957}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064},
    {0x20D0, 0x20FF}, {0x302A, 0x302D}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

// East Asian wide and fullwidth characters.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <std::size_t N>
bool inRanges(const Range (&ranges)[N], char32_t c) {
    const Range* end = std::end(ranges);
    // The first span starting above `c` is found, so only the span before it can hold `c`. For
    // 0x0305 that is {0x0483…}, whose predecessor {0x0300, 0x036F} holds it; 0x0400 lands on the
    // same predecessor but lies past its end.
    const Range* r = std::upper_bound(std::begin(ranges), end, c,
                                      [](char32_t v, const Range& range) { return v < range.first; });
    return r != std::begin(ranges) && c <= (r - 1)->last;
}

} // namespace

int cellWidth(char32_t c) {
    // Zero width is tested first because some marks, such as 0x302A–0x302D and 0x3099–0x309A, sit
    // inside wide spans and must still take no cell.
    if (inRanges(kZeroWidth, c)) return 0;
    if (inRanges(kWide, c)) return 2;
    return 1;
}

std::uint32_t byteColumn(std::string_view line, std::uint32_t cells) {
    std::uint64_t shown = 0; // cells before the byte at `at`
    std::size_t at = 0;
    while (at < line.size()) {
        std::uint64_t width = 1;
        std::size_t length = 1;
        if (line[at] == '\t') {
            // A TAB fills up to the next stop: with 3 cells shown it takes 5 and reaches 8.
            width = kTabStop - shown % kTabStop;
        } else if (static_cast<unsigned char>(line[at]) >= 0x80) {
            // A byte that starts no well-formed sequence keeps width 1 and length 1, so the scan
            // always moves on.
            int n = platform::utf8SequenceLength(line.data() + at, line.size() - at);
            if (n > 0) {
                length = static_cast<std::size_t>(n);
                width = static_cast<std::uint64_t>(cellWidth(platform::decodeUtf8(line.data() + at, n)));
            }
        }
        // The column starts here or falls inside this character: its first byte. A mark that
        // takes no cell belongs to the character before it.
        if (width > 0 && shown + width > cells) return static_cast<std::uint32_t>(at);
        // For "\tab" and cells 3 the TAB spans cells 0 to 7, so the loop returns byte 0 before
        // this step.
        shown += width;
        at += length;
    }
    // Past the end the distance is kept: for "ab" and cells 5 the loop ends with at 2 and shown 2,
    // giving 2 + 3 = 5, held within 32 bits.
    std::uint64_t beyond = at + (cells > shown ? cells - shown : 0);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(beyond, UINT32_MAX));
}

std::optional<std::string> readFileLine(const std::string& path, std::uint32_t number) {
    // Lines count from 1, so 0 names none.
    if (number == 0) return std::nullopt;
    // O_NONBLOCK keeps opening a FIFO from waiting for a writer; fstat then refuses anything but a
    // regular file before a byte is read.
    platform::ScopedFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::uint32_t current = 1;
    std::string line;
    char chunk[16384];
    for (;;) {
        ssize_t n = ::read(fd.fd, chunk, sizeof chunk);
        // An interrupted read is retried; an error or the end of the file ends the scan.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (chunk[i] == '\n') {
                if (current == number) {
                    // A CR before the LF is dropped, so CRLF files give the same text.
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    return line;
                }
                ++current;
            } else if (current == number) {
                line.push_back(chunk[i]);
            }
        }
    }
    if (current == number && !line.empty()) return line;
    return std::nullopt;
}

} // namespace anvbuild
