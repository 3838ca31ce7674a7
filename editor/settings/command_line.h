// The editor's command line: options introduced by "-", the file argument, and the start options.
//
// An option is an argument that starts with "-" ("/" starts an absolute path); the character
// after it, in either case, is its letter and the rest its value. The one other argument is the
// file to edit, which need not exist yet.
#pragma once

#include "platform/return_codes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class EditorUi;

// getOption's result bits.
inline constexpr std::uint32_t kOptionPresent = 0x1;
inline constexpr std::uint32_t kOptionHasValue = 0x2;
inline constexpr std::uint32_t kOptionError = 0x80000000;
// getFileArgument's result when a name is present.
inline constexpr std::uint32_t kFilePresent = 3;

// The exit code of a bad command line (87, shared with anvil).
inline constexpr int kBadCommandLine = platform::kExitBadCommandLine;
inline constexpr const char* kDuplicateParameterCaption = "Error duplicate invocation parameter";

// The arguments after the program name.
std::vector<std::string> commandArguments(int argc, const char* const* argv);

// Looks for option `letter` (compared without regard to case). An option argument of fewer than
// two characters is shown as system error 87 (caption: the argument) and gives kOptionError
// alone; a second occurrence of the letter shows the duplicate box (text: the argument) and
// gives kOptionError with the flags of the first, whose value stays in `value`.
std::uint32_t getOption(const std::vector<std::string>& args, char letter, std::string& value,
                        EditorUi& ui);
// The file argument: kFilePresent with the name, 0 without one; a second name shows the
// duplicate box and gives kOptionError | kFilePresent with the second name.
std::uint32_t getFileArgument(const std::vector<std::string>& args, std::string& name,
                              EditorUi& ui);

// A line and column as option G and the Goto Line dialog take them.
struct LinePosition {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    bool operator==(const LinePosition&) const = default;
};
// "line" or "line,column" in decimal digits, each below 2^32; nothing for anything else.
std::optional<LinePosition> parseLinePosition(std::string_view text);
// A whole decimal number below 2^32 (a window handle); nothing for anything else.
std::optional<std::uint32_t> parseDecimalWord(std::string_view text);

// What the command line asks of this run.
struct StartOptions {
    std::optional<std::string> fileName;   // the file to edit, as given
    std::optional<std::string> scriptPath; // -@: the start-up script path for this run
    std::optional<std::string> errorFile;  // -E: loaded into the error buffer
    std::optional<std::string> script;     // -S: run instead of the start-up script
    std::optional<LinePosition> position;  // -G: go there after loading
    std::optional<std::uint32_t> partner;  // -W: the window to link to
    bool traceLog = false;                 // -L: script trace log from the start
    bool hidden = false;                   // -Q: the frame stays hidden
    bool exitAfterScript = false;          // -X: close when the start-up script ends
};

// Reads every option in the order the program start uses them (L first, then @, Q, the file,
// E, S, G, W, X), showing the boxes getOption shows. Returns 0, or kBadCommandLine when an
// option is malformed, L is repeated, or the value of W (or G) is not whole decimal numbers;
// the program then ends with that code before any window exists. Repeats of the other options
// only show the duplicate box and keep their first value.
int parseStartOptions(const std::vector<std::string>& args, StartOptions& out, EditorUi& ui);

} // namespace quillet
