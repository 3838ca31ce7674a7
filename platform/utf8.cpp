// UTF-8 sequences: the well-formedness rules of the Unicode standard, byte by byte.
#include "platform/utf8.h"

namespace platform {

int utf8SequenceLength(const char* text, std::size_t available) {
    if (available == 0) return kUtf8CutShort;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    int length;
    unsigned char low = 0x80, high = 0xBF; // the range allowed for the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // no overlong forms
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // Each byte present is checked before the end of the bytes counts: a wrong byte makes the
    // sequence no sequence, however short the bytes are.
    for (int k = 1; k < length; ++k) {
        if (static_cast<std::size_t>(k) >= available) return kUtf8CutShort;
        const unsigned char b = p[k];
        if (k == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80) return 0;
    }
    return length;
}

char32_t decodeUtf8(const char* text, int length) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    switch (length) {
    case 1:
        return p[0];
    case 2:
        return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    case 3:
        return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    case 4:
        return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
               char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
    default:
        return kReplacementCharacter;
    }
}

} // namespace platform
