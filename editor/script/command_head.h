// Command heads: a command name with up to seven arguments, parsed once per text position.
#pragma once

#include "editor/script/script_scanner.h"

#include <array>
#include <cstdint>

namespace quillet::script {

struct CommandRow;
struct Expression;
struct NameSite;

inline constexpr std::uint32_t kMaxArguments = 7;
inline constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;

// How the text after a block command's head is shaped.
enum class BlockShape : std::uint8_t { Unknown, Empty, Single, Braced };

// The parsed head (the command's frame) and the facts worked out about its text on first
// use; the script text never changes during a run, so they hold until the next load.
struct CommandHead {
    std::uint32_t pos = 0; // first character of the name
    std::uint32_t nameLength = 0;
    std::uint32_t headLength = 0; // from the name through the closing ")"
    std::uint32_t argCount = 0;   // non-empty arguments
    std::array<ArgSlot, kMaxArguments> args{};

    // The command table's row, once looked up (null: no command of that name).
    const CommandRow* row = nullptr;
    bool rowKnown = false;
    std::uint32_t afterBlanks = kUnknown;   // after the head and the blanks that follow it
    std::uint32_t afterComments = kUnknown; // after the head, blanks and comments
    std::uint32_t blockEnd = kUnknown;      // after the block that follows (skip block)
    std::uint32_t statementEnd = kUnknown;  // after its terminator or block, as a statement
    std::uint32_t nextStart = kUnknown;     // the next statement (blanks and comments skipped)
    CommandHead* nextHead = nullptr;        // that statement's head, once it has run
    std::uint32_t bodyStart = kUnknown;     // a braced block's first statement
    CommandHead* bodyHead = nullptr;        // and its head
    bool checked = false;                   // its class and count were found right
    BlockShape shape = BlockShape::Unknown;
    std::uint32_t blockStart = 0; // the single statement, or the character after "{"
    // Per argument: its compiled expression or its name's resolution, made on first use.
    std::array<const Expression*, kMaxArguments> expressions{};
    std::array<const NameSite*, kMaxArguments> names{};

    std::uint32_t end() const { return pos + headLength; }
};

// Parses the head at p: a name, "(" directly after it, the arguments and ")". After a seventh
// argument the head ends at the character that follows it. Faults: "cannot find any
// parameters" (no "(" after the name), "command at eof", and those of the arguments.
CommandHead parseHead(const Scanner& s, std::uint32_t p);

} // namespace quillet::script
