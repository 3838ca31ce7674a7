// The PC glyph table of code page 850 and the glyph of each buffer character.
#include "editor/dispatch/display_glyphs.h"
#include "platform/utf8.h"

namespace quillet {

namespace {

// Bytes 0x00-0x1F as the PC's character generator draws them.
constexpr char32_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, // 18-1F
};
constexpr char32_t kDeleteGlyph = 0x2302; // 0x7F

// Bytes 0x00-0x1F and 0x7F take their drawn glyphs, and every other byte takes its code page 850
// character, so printable ASCII maps to itself.
std::array<char32_t, 256> buildTable() {
    std::array<char32_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        if (b < 0x20)
            table[b] = kControlGlyphs[b];
        else if (b == 0x7F)
            table[b] = kDeleteGlyph;
        else
            table[b] = cp850ToUnicode(static_cast<unsigned char>(b));
    }
    return table;
}

} // namespace

const std::array<char32_t, 256>& cp850GlyphTable() {
    // The table is built on the first call only, and later calls return the same array.
    static const std::array<char32_t, 256> table = buildTable();
    return table;
}

char32_t cp850Glyph(unsigned char byte) {
    return cp850GlyphTable()[byte];
}

Glyph glyphAt(TextEncoding encoding, const char* text, std::size_t offset, std::size_t end) {
    auto byte = static_cast<unsigned char>(text[offset]);
    // Control bytes in UTF-8 text also take the PC glyphs, because every byte below 0x80 goes
    // through the table.
    if (encoding == TextEncoding::Cp850 || byte < 0x80) return {cp850Glyph(byte), 1};
    const int length = platform::utf8SequenceLength(text + offset, end - offset);
    // An invalid sequence, or one cut short by `end`, shows one replacement glyph and advances a
    // single byte, matching the rule that each such byte counts as one character.
    if (length <= 0) return {kReplacementGlyph, 1};
    return {platform::decodeUtf8(text + offset, length), static_cast<unsigned>(length)};
}

std::string glyphsToUtf8(const std::u32string& glyphs) {
    std::string out;
    // Each glyph is appended as its UTF-8 bytes, so control glyphs come out as their drawn symbols
    // rather than the raw bytes.
    for (char32_t c : glyphs)
        appendUtf8(out, c);
    return out;
}

} // namespace quillet
