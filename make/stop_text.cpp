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
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}

} // namespace anvil
