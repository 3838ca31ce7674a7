// printf-style formatting into a string.
#include "print_text.h"

#include <cstdarg>
#include <cstdio>

namespace platform {

std::string printText(const char* format, ...) {
    // One pass for the usual short line; a longer one is formatted again at its size.
    char line[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::string out;
    if (n > 0 && static_cast<std::size_t>(n) < sizeof line) {
        out.assign(line, static_cast<std::size_t>(n));
    } else if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, copy);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(copy);
    return out;
}

} // namespace platform
