// Buffer encodings (UTF-8 or code page 850): detection, whole-character steps and conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

// How a buffer's bytes are read. Decided when a file is loaded; new and empty buffers are UTF-8.
enum class TextEncoding : std::uint8_t { Utf8, Cp850 };

// UTF-8 when `bytes` are valid UTF-8 (plain ASCII included), else code page 850.
TextEncoding detectEncoding(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

// UTF-8 sequences are measured and decoded by platform/utf8.h. A buffer is a whole text: a
// sequence its end cuts short is no character, and each of its bytes counts as one.

// Bytes of the character at `offset` (which must be below `end`): a whole UTF-8 sequence, else
// one byte. Code page 850 characters are always one byte.
unsigned characterLengthAt(TextEncoding encoding, const char* text, std::size_t offset,
                           std::size_t end);
// Bytes of the character that ends at `offset` (0 at offset 0).
unsigned characterLengthBefore(TextEncoding encoding, const char* text, std::size_t offset);
// The start of the character that holds `offset` (offset itself unless it is inside a sequence).
std::size_t characterStart(TextEncoding encoding, const char* text, std::size_t offset,
                           std::size_t end);
// Number of characters (display cells, tabs counted as one) in `n` bytes.
std::size_t countCharacters(TextEncoding encoding, const char* text, std::size_t n);

// Code page 850 <-> Unicode. Bytes below 0x80 are ASCII; unicodeToCp850 gives -1 when the code
// page has no such character.
char32_t cp850ToUnicode(unsigned char byte);
int unicodeToCp850(char32_t codePoint);

void appendUtf8(std::string& out, char32_t codePoint);
std::string cp850ToUtf8(std::string_view bytes);
// Characters that code page 850 lacks, and bytes that are not UTF-8, become '?'.
std::string utf8ToCp850(std::string_view utf8);
// The bytes a typed character is stored as in a buffer of the given encoding ('?' when code
// page 850 lacks it).
std::string encodeCharacter(TextEncoding encoding, char32_t codePoint);

} // namespace quillet
