// STOP line formatting and the printf helper used for every status text.
#include "stop_text.h"

#include "make_buffer.h"

#include <cstdio>

namespace anvil {

std::string stopText(std::string_view message, const char* context) {
    std::string out = "\nSTOP - ";
    out.append(message.substr(0, kStopMessageLength));
    out.append("-> ");
    for (std::size_t i = 0; context && i < kStopContextLength; ++i) {
        char c = context[i];
        if (c == '\0' || c == kEofMark) break;
        if (c == '\t')
            c = ' ';
        else if (c == '\n')
            c = '\x19';
        else if (c == '\r')
            c = '\xAF';
        out.push_back(c);
    }
    out.push_back('\n');
    return out;
}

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

} // namespace anvil
