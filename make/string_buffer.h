// The StringBuffer: scratch space where every value is built, given back with mark and release.
#pragma once

#include "grow_area.h"

#include <cstddef>
#include <string_view>

namespace anvil {

// Every value lives here NUL-terminated. A mark is a position; releasing to it drops all that
// was appended after it. The area never moves, so pointers into it stay valid until released.
class StringBuffer {
public:
    StringBuffer() : area_("StringBuffer") {}

    platform::ReturnCode reserve(std::size_t size, AreaObserver* observer);

    char* mark() const { return area_.base() + end_; }
    // Moves the end back to `mark` (ignored when it is not inside the buffer's used part).
    void release(const char* mark);
    void clear() { release(area_.base()); }

    void append(char c) {
        if (!room(1)) return;
        char* p = area_.base() + end_;
        p[0] = c;
        p[1] = '\0';
        setEnd(end_ + 1);
    }
    void append(std::string_view text);

    // The text from `mark` to the end.
    std::string_view since(const char* mark) const {
        return {mark, static_cast<std::size_t>(area_.base() + end_ - mark)};
    }
    bool contains(const char* p) const { return p >= area_.base() && p <= area_.base() + end_; }
    std::size_t size() const { return end_; }
    GrowArea& area() { return area_; }
    const GrowArea& area() const { return area_; }

private:
    // The used size plus the new bytes plus 2 must be committed before appending.
    bool room(std::size_t n) { return area_.ensure(end_ + n + 2); }
    void setEnd(std::size_t end) {
        end_ = end;
        area_.setUsed(end);
    }

    GrowArea area_;
    std::size_t end_ = 0;
};

} // namespace anvil
