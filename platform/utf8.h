// UTF-8 sequences: how long the well-formed sequence at some bytes is, and the code point it
// stands for. Used wherever bytes are read as UTF-8, by whole texts and by streams alike.
#pragma once

#include <cstddef>

namespace platform {

// The answer for bytes that begin a well-formed sequence which `available` ends too early.
inline constexpr int kUtf8CutShort = -1;

// Length (1-4) of the well-formed UTF-8 sequence at `p`; 0 when the bytes there are not one (a
// stray continuation byte, an overlong form, a surrogate, a value beyond U+10FFFF, or a wrong
// byte within the bytes available); kUtf8CutShort when every byte available fits a sequence
// that needs more of them (or none is available). A stream keeps such bytes until the rest
// arrives; in a whole text they are no character.
int utf8SequenceLength(const char* p, std::size_t available);

// The code point of a well-formed sequence of `length` bytes (as utf8SequenceLength gave it);
// U+FFFD for any other length.
char32_t decodeUtf8(const char* p, int length);
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

} // namespace platform
