// STOP line formatting.
#include "stop_text.h"

#include "make_buffer.h"

namespace anvil {

// The message is cut to its first 32 bytes. A null context adds nothing after "-> ".
std::string stopText(std::string_view message, const char* context) {
    std::string out = "\nSTOP - ";
    out.append(message.substr(0, kStopMessageLength));
    out.append("-> ");
    // The copy stops after 79 bytes, or at NUL or the EOF mark, whichever comes first. The
    // substitutions below keep the whole STOP line on one output line.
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

} // namespace anvil
