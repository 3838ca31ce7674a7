// Building, reading and checking find records.
#include "editor/find/find_record.h"

#include "editor/core/text_encoding.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cstring>

namespace quillet {

namespace {

// The bytes a text field takes: up to the first NUL, at most 254.
std::string_view fieldText(std::string_view text) {
    // The text is cut at its first NUL before the length cap is applied, so "ab\0cd" becomes "ab"
    // however long the rest is.
    std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    return text.substr(0, std::min(text.size(), kFindTextMax));
}

// Only the first 254 bytes are searched for a NUL, and the field's last byte is never read, so a
// field written without a terminator still yields exactly 254 bytes.
std::string_view textOfField(const char (&field)[kFindTextField]) {
    const void* nul = std::memchr(field, 0, kFindTextMax);
    std::size_t n = nul ? std::size_t(static_cast<const char*>(nul) - field) : kFindTextMax;
    return {field, n};
}

} // namespace

FindRecord makeFindRecord(std::string_view findText, std::string_view changeText,
                          bool caseSensitive, bool backwards) {
    // The default member initialisers zero every byte, including the two-byte zero field, which
    // sameFindRecord's byte-for-byte comparison depends on.
    FindRecord record;
    replaceFindField(record.findText, findText);
    replaceFindField(record.changeText, changeText);
    record.caseSensitive = caseSensitive ? 1 : 0;
    record.backwards = backwards ? 1 : 0;
    return record;
}

std::string_view findTextOf(const FindRecord& record) {
    return textOfField(record.findText);
}
std::string_view changeTextOf(const FindRecord& record) {
    return textOfField(record.changeText);
}

bool replaceFindField(char (&field)[kFindTextField], std::string_view text) {
    text = fieldText(text);
    // An unchanged text leaves the field untouched and reports false; for example, field "abc" and
    // text "abc\0x" are equal once the text is cut.
    if (textOfField(field) == text) return false;
    // The whole field is zeroed first so that no tail of a longer earlier text survives behind the
    // new NUL.
    std::memset(field, 0, kFindTextField);
    std::memcpy(field, text.data(), text.size());
    return true;
}

FindRecord sanitizedFindRecord(const void* bytes) {
    // Copy first: the source may change under us, and every check must see one version.
    FindRecord raw;
    std::memcpy(&raw, bytes, sizeof raw);
    // Rebuilding through makeFindRecord bounds both texts, zeroes everything else and turns any
    // nonzero flag word into 1.
    return makeFindRecord(findTextOf(raw), changeTextOf(raw), raw.caseSensitive != 0,
                          raw.backwards != 0);
}

bool sameFindRecord(const FindRecord& a, const FindRecord& b) {
    return std::memcmp(&a, &b, sizeof(FindRecord)) == 0;
}

std::string_view cutText(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // This steps back over up to three continuation bytes to the start of the character the cut
    // lands in. For example, with maxBytes 4 and "abc" followed by a three-byte character, text[4]
    // is a continuation byte, so start becomes 3; the sequence ends at 6, past 4, and "abc" is
    // returned.
    std::size_t start = maxBytes;
    for (int back = 0;
         back < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80; ++back)
        --start;
    const int length = platform::utf8SequenceLength(text.data() + start, text.size() - start);
    if (length > 1 && start + static_cast<std::size_t>(length) > maxBytes)
        return text.substr(0, start);
    // A cut at a character boundary, or one inside a sequence whose reported length is not above
    // one, keeps all maxBytes bytes.
    return text.substr(0, maxBytes);
}

} // namespace quillet
