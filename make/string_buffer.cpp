// StringBuffer appends and releases; the NUL after the end is always in committed memory.
#include "string_buffer.h"

#include <cstring>

namespace anvil {

platform::ReturnCode StringBuffer::reserve(std::size_t size, AreaObserver* observer) {
    end_ = 0;
    platform::ReturnCode code = area_.reserve(size, observer);
    // Committing two bytes and writing a NUL at the base lets an empty buffer read as "" straight
    // after a successful reserve.
    if (code == platform::rc::NoError && area_.ensure(2)) area_.base()[0] = '\0';
    return code;
}

void StringBuffer::release(const char* mark) {
    // A mark outside base to base plus end is ignored, and so is any mark while nothing is
    // reserved. Releasing never moves the end forward.
    if (!area_.base() || mark < area_.base() || mark > area_.base() + end_) return;
    setEnd(static_cast<std::size_t>(mark - area_.base()));
    area_.base()[end_] = '\0';
}

void StringBuffer::append(std::string_view text) {
    if (!room(text.size())) return;
    char* p = area_.base() + end_;
    // memmove rather than memcpy, because the text may itself be a view into this buffer, such as
    // one returned by since().
    if (!text.empty()) std::memmove(p, text.data(), text.size());
    p[text.size()] = '\0';
    setEnd(end_ + text.size());
}

} // namespace anvil
