// Buffer encodings: UTF-8 validation and steps, the code page 850 table and conversions.
#include "editor/core/text_encoding.h"

#include "platform/utf8.h"

#include <array>
#include <cstring>

namespace quillet {

namespace {

// Code page 850, bytes 0x80-0xFF.
constexpr std::array<char16_t, 128> kCp850High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8
};

// Bytes of the form 10xxxxxx, the second to fourth bytes of a UTF-8 sequence.
bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The bytes from `p` (of `n`) that are whole words of ASCII, eight bytes at a time: source text
// is mostly ASCII, a character a byte, so only the words that hold other bytes are looked at
// byte by byte. (Eight, not a lane of sixteen: the runs between TABs are short.)
std::size_t asciiWords(const char* p, std::size_t n) {
    // The result is a multiple of eight; the caller handles the byte that stops the run and the
    // last bytes under eight. Example: 20 ASCII bytes return 16.
    std::size_t i = 0;
    for (std::uint64_t word; n - i >= 8; i += 8) {
        std::memcpy(&word, p + i, 8);
        // A set high bit in any byte of the word ends the run at the start of that word.
        if (word & 0x8080808080808080ull) break;
    }
    return i;
}

} // namespace

// Empty input is valid; each non-ASCII stretch is checked one sequence at a time, and any length
// of zero or below fails the whole text.
bool isValidUtf8(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t n = bytes.size(), i = 0;
    while (i < n) {
        i += asciiWords(p + i, n - i);
        if (i == n) break;
        const int length = platform::utf8SequenceLength(p + i, n - i);
        if (length <= 0) return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

TextEncoding detectEncoding(std::string_view bytes) {
    // Text that is all ASCII, or empty, passes as UTF-8.
    return isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp850;
}

unsigned characterLengthAt(TextEncoding encoding, const char* text, std::size_t offset,
                           std::size_t end) {
    // Past the end, and for an invalid sequence below, the step is one byte, so a bad byte is
    // passed over on its own.
    if (encoding == TextEncoding::Cp850 || offset >= end) return 1;
    const int length = platform::utf8SequenceLength(text + offset, end - offset);
    return length > 0 ? static_cast<unsigned>(length) : 1;
}

// Returns 0 at the start of the text; otherwise the bytes to step back over.
unsigned characterLengthBefore(TextEncoding encoding, const char* text, std::size_t offset) {
    if (offset == 0) return 0;
    if (encoding == TextEncoding::Cp850 ||
        !isContinuation(static_cast<unsigned char>(text[offset - 1])))
        return 1;
    // Accepts the shortest k for which a whole sequence of exactly k bytes ends at offset;
    // example: the two bytes C3 A9 before offset give 2.
    for (unsigned k = 2; k <= 4 && k <= offset; ++k)
        if (platform::utf8SequenceLength(text + offset - k, k) == static_cast<int>(k)) return k;
    // A stray continuation byte is stepped over alone.
    return 1;
}

std::size_t characterStart(TextEncoding encoding, const char* text, std::size_t offset,
                           std::size_t end) {
    // Only a continuation byte can be inside a character; any other offset is already a start.
    if (encoding == TextEncoding::Cp850 || offset >= end ||
        !isContinuation(static_cast<unsigned char>(text[offset])))
        return offset;
    for (std::size_t k = 1; k <= 3 && k <= offset; ++k) {
        std::size_t start = offset - k;
        // A start k bytes back counts only if its sequence reaches past offset; example: offset on
        // the A9 of C3 A9 finds C3 at k = 1 with length 2 > 1.
        if (platform::utf8SequenceLength(text + start, end - start) > static_cast<int>(k))
            return start;
    }
    return offset;
}

std::size_t countCharacters(TextEncoding encoding, const char* text, std::size_t n) {
    // In code page 850 each byte is one character.
    if (encoding == TextEncoding::Cp850) return n;
    std::size_t count = 0, i = 0;
    while (i < n) {
        const std::size_t ascii = asciiWords(text + i, n - i);
        i += ascii;
        count += ascii;
        if (i == n) break;
        // The byte that stopped asciiWords may still be ASCII when fewer than eight bytes
        // remained.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            ++count;
            continue;
        }
        const int length = platform::utf8SequenceLength(text + i, n - i);
        // An invalid byte counts as one character, matching characterLengthAt.
        i += length > 0 ? static_cast<std::size_t>(length) : 1;
        ++count;
    }
    return count;
}

char32_t cp850ToUnicode(unsigned char byte) {
    return byte < 0x80 ? char32_t(byte) : char32_t(kCp850High[byte - 0x80]);
}

int unicodeToCp850(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<int>(codePoint);
    // A linear search of the 128 high entries; -1 means the code point has no byte in the code
    // page.
    for (int i = 0; i < 128; ++i)
        if (kCp850High[i] == codePoint) return 0x80 + i;
    return -1;
}

// One to four bytes, chosen by the code point's range; example: U+00E9 gives C3 A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string cp850ToUtf8(std::string_view bytes) {
    std::string out;
    // A reserve only: each high byte grows to two or three bytes of UTF-8.
    out.reserve(bytes.size());
    for (char b : bytes)
        appendUtf8(out, cp850ToUnicode(static_cast<unsigned char>(b)));
    return out;
}

std::string utf8ToCp850(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const int length = platform::utf8SequenceLength(utf8.data() + i, utf8.size() - i);
        // An invalid byte becomes one '?' and the walk moves on by a single byte.
        if (length <= 0) {
            out.push_back('?');
            ++i;
            continue;
        }
        int byte = unicodeToCp850(platform::decodeUtf8(utf8.data() + i, length));
        // A code point outside code page 850 becomes '?'.
        out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// Always returns at least one byte; a code point that code page 850 lacks gives '?'.
std::string encodeCharacter(TextEncoding encoding, char32_t codePoint) {
    std::string out;
    if (encoding == TextEncoding::Utf8) {
        appendUtf8(out, codePoint);
    } else {
        int byte = unicodeToCp850(codePoint);
        out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return out;
}

} // namespace quillet
