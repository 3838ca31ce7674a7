// The MakeBuffer: the include, variables and make files joined in memory, ended by one EOF mark.
#pragma once

#include "grow_area.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace anvil {

// Byte 0x1A: every scanner recognises the end of the make text only by meeting it.
inline constexpr char kEofMark = '\x1A';

// The blanks the scanners pass over between the parts of the make text.
inline bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text always ends with exactly one EOF mark (once anything was loaded) and a NUL after it.
class MakeBuffer {
public:
    MakeBuffer() : area_("MakeBuffer") {}

    platform::ReturnCode reserve(std::size_t size, AreaObserver* observer);

    // Appends a whole file: the previous EOF mark is removed first, and one is added when the
    // file does not end with it (an empty file contributes just the mark). A pipe is read to
    // its end. BufferOverflow when the text would not fit the reserve (the text is then left
    // as it was); AccessDenied for a folder, a device, a socket or a pipe without a writer
    // (never waited for); else 0 or the code of the failed open or read.
    platform::ReturnCode appendFile(const std::string& path);
    // The same for text in memory.
    platform::ReturnCode appendText(std::string_view text);
    // Empties the buffer and gives its memory back.
    void clear();

    const char* text() const { return area_.base(); }
    std::size_t length() const { return length_; }
    bool empty() const { return length_ == 0; }
    std::string_view view() const { return {area_.base(), length_}; }
    bool contains(const char* p) const { return p >= text() && p < text() + length_ + 1; }

    GrowArea& area() { return area_; }
    const GrowArea& area() const { return area_; }

private:
    void removeMark();
    void endText();
    void setLength(std::size_t n);

    GrowArea area_;
    std::size_t length_ = 0;
};

} // namespace anvil
