// The edit link's messages between the editor and the controlling window of another program, and
// the layout of the exchange object that carries names and large positions.
//
// Header only and in the layer under both programs, so a partner (the build plug-in, a test peer)
// speaks the protocol without linking the editor. The names stay the editor's own (its link).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillet::edit_link {

// Message numbers: WM_USER + 0x14 carries commands and notifications, WM_USER + 0x15 queries.
inline constexpr std::uint32_t kCommandMessage = 0x1014;
inline constexpr std::uint32_t kQueryMessage = 0x1015;
// WM_USER + 3: the partner's acknowledgement of a notification.
inline constexpr std::uint32_t kAcknowledgeMessage = 0x1003;

// Commands to the editor: the low word of the first parameter.
inline constexpr std::uint32_t kLoadFile = 1;      // second parameter: exchange object, a name
inline constexpr std::uint32_t kFileOperation = 2; // high word: the operation; exchange: a name
inline constexpr std::uint32_t kGotoPosition = 3;  // second parameter: line | column << 16
inline constexpr std::uint32_t kRunScript = 4;     // exchange: a script name
inline constexpr std::uint32_t kCloseEditor = 127; // second parameter: 127

// Command 3 with this high word: the second parameter is an exchange object holding the line
// and the column as 32-bit words (positions that do not fit 16 bits).
inline constexpr std::uint32_t kPositionInExchange = 1;

// Notifications to the partner (first parameter; the second is the editor's window).
inline constexpr std::uint32_t kLinked = 64;           // sent: the answer 0 accepts the link
inline constexpr std::uint32_t kClosing = 65;          // second parameter 0
inline constexpr std::uint32_t kLoaded = 128;          // command 1 loaded (or found no file)
inline constexpr std::uint32_t kNotLoaded = 129;       // command 1 was cancelled or failed
inline constexpr std::uint32_t kScriptEnded = 192;     // a script run ended
inline constexpr std::uint32_t kScriptNotLoaded = 193; // command 4's script did not load

// Queries: the first parameter; the second is an exchange object where one is used.
inline constexpr std::uint32_t kFileName = 1;
inline constexpr std::uint32_t kIsNamed = 10;
inline constexpr std::uint32_t kModificationCount = 11;
inline constexpr std::uint32_t kIsNew = 12;
inline constexpr std::uint32_t kPosition = 20;
inline constexpr std::uint32_t kLength = 21;
inline constexpr std::uint32_t kLineCount = 22;

// Command 127's answer.
inline constexpr std::uint32_t kClosedAnswer = 9;
// Query 20's answer when line or column does not fit 16 bits: both are in the exchange object
// (when one was given; the editor writes them there whenever it gets one).
inline constexpr std::uint32_t kPositionInExchangeAnswer = 0xFFFFFFFF;
// Command 4's answer when this editor cannot run scripts yet.
inline constexpr std::uint32_t kScriptsUnavailable = 50;

// The exchange object: a gettable shared memory object of exactly this size, owned by the side
// that made it. A name is NUL-terminated within it; a position is two words from offset 0.
inline constexpr std::size_t kExchangeSize = 4096;

inline constexpr bool fitsShortPosition(std::uint32_t line, std::uint32_t column) {
    return line <= 0xFFFF && column <= 0xFFFF;
}
inline constexpr std::uint32_t packPosition(std::uint32_t line, std::uint32_t column) {
    return (line & 0xFFFF) | (column & 0xFFFF) << 16;
}
inline void storePosition(char* exchange, std::uint32_t line, std::uint32_t column) {
    std::memcpy(exchange, &line, 4);
    std::memcpy(exchange + 4, &column, 4);
}
inline void readPosition(const char* exchange, std::uint32_t& line, std::uint32_t& column) {
    std::memcpy(&line, exchange, 4);
    std::memcpy(&column, exchange + 4, 4);
}

} // namespace quillet::edit_link
