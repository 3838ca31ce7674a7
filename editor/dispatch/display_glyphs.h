// What each character of a buffer looks like on screen: the PC glyphs of code page 850 (control
// bytes included), UTF-8 characters, and U+FFFD for a byte that is not UTF-8.
#pragma once

#include "editor/core/text_encoding.h"
#include "platform/utf8.h"

#include <array>
#include <cstddef>
#include <string>

namespace quillet {

inline constexpr char32_t kReplacementGlyph = platform::kReplacementCharacter;

// The glyph of a code page 850 byte as the PC draws it: 0x10 is ►, 0xAF is », 0x7F is ⌂.
char32_t cp850Glyph(unsigned char byte);
// All 256 of them, for the Extended Characters buttons and code page 850 text.
const std::array<char32_t, 256>& cp850GlyphTable();

// One character of a buffer: its glyph and its length in bytes.
struct Glyph {
    char32_t glyph = 0;
    unsigned bytes = 1;
};
// The character at `offset` (below `end`): code page 850 bytes as their PC glyphs; in UTF-8
// one whole character, control bytes as their PC glyphs, a stray byte as U+FFFD.
Glyph glyphAt(TextEncoding encoding, const char* text, std::size_t offset, std::size_t end);

// Text as the window shows it, in UTF-8 (used for the status line's marks).
std::string glyphsToUtf8(const std::u32string& glyphs);

} // namespace quillet
