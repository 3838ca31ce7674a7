// The text of a STOP line: the message and a one-line glimpse of where the make text went wrong.
#pragma once

#include "platform/print_text.h"

#include <string>
#include <string_view>

namespace anvil {

// The message is cut to this many bytes, the context to this many.
inline constexpr std::size_t kStopMessageLength = 32;
inline constexpr std::size_t kStopContextLength = 79;

// "\nSTOP - <message>-> <context>\n". The context is copied up to its NUL or EOF mark with TAB
// shown as a blank, LF as byte 0x19 and CR as byte 0xAF, so that it stays on one line.
std::string stopText(std::string_view message, const char* context);

using platform::printText;

} // namespace anvil
