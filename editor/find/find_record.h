// The record of one search (find text, change text, case and direction flags) in its stored layout.
//
// Copies of it live in the editor copies' shared block and are compared byte for byte, so its
// layout is fixed and a record is always zero-filled before it is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillet {

inline constexpr std::size_t kFindTextField = 255; // a text and its NUL
inline constexpr std::size_t kFindTextMax = kFindTextField - 1;

struct FindRecord {
    char findText[kFindTextField] = {};   // NUL-terminated
    char changeText[kFindTextField] = {}; // NUL-terminated
    char zero[2] = {};
    std::uint32_t caseSensitive = 0; // 0 or 1
    std::uint32_t backwards = 0;     // 0 or 1
};

inline constexpr std::size_t kFindRecordSize = 520;
static_assert(sizeof(FindRecord) == kFindRecordSize);
static_assert(offsetof(FindRecord, changeText) == 255);
static_assert(offsetof(FindRecord, caseSensitive) == 512);
static_assert(offsetof(FindRecord, backwards) == 516);

// A zero-filled record holding the texts (each cut at a NUL and to 254 bytes) and the flags.
FindRecord makeFindRecord(std::string_view findText, std::string_view changeText,
                          bool caseSensitive, bool backwards);

// The texts up to their NUL; a field without one yields its first 254 bytes.
std::string_view findTextOf(const FindRecord& record);
std::string_view changeTextOf(const FindRecord& record);
inline bool isEmptyFind(const FindRecord& record) {
    return record.findText[0] == 0;
}

// Replaces a text field's contents (cut at a NUL and to 254 bytes, the rest zeroed); returns
// true when the field held a different text before.
bool replaceFindField(char (&field)[kFindTextField], std::string_view text);

// A clean record rebuilt from 520 bytes that another process may have written or be writing:
// each text ends within its field, the padding is zero and the flags are 0 or 1.
FindRecord sanitizedFindRecord(const void* bytes);

// Equal over all 520 bytes.
bool sameFindRecord(const FindRecord& a, const FindRecord& b);

// `text` cut to at most `maxBytes` bytes; a well-formed UTF-8 character that the cut would split
// is left out whole, so titles and menu items never end in half a character.
std::string_view cutText(std::string_view text, std::size_t maxBytes);

} // namespace quillet
