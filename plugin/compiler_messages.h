// Compiler messages in a build's output: which lines are messages, the file each names and the
// place in it.
#pragma once

#include "plugin/kedge_interface.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace anvbuild {

// A message line shows at most this many bytes.
inline constexpr std::size_t kMessageShown = 260;

struct CompilerMessage {
    std::string text; // the line without its line end, at most kMessageShown bytes
    std::string file; // empty: the line names no file
    std::uint32_t line = 0;
    std::uint32_t column = 0; // from 0
    // The column counts display cells (the GNU form), not bytes: see message_columns.h.
    bool displayColumn = false;
};

// A message line in one of three forms:
// - "file:line:column: kind: text" (the column may be missing), kind one of "error",
//   "warning", "note" and "fatal error": the file is the text before ":line", the column a
//   display column;
// - the linker's "file:(section+offset): text": the file, without a line (its start);
// - a line holding ": informa", ": warning", ": error", ": severe" or ": fatal": the file is
//   the text before the line's first "(" (none without one), the line the number after it and
//   the column the number after the next ":", less 1.
// A name holding ": " is a program's prefix and the text after it ("ld: warning: x.so (...)"),
// never a file: such a message names no file. Nothing for other lines.
std::optional<CompilerMessage> parseMessageLine(std::string_view line);

// The most the messages kept from one build may take: their texts and file names and what each
// costs besides. A build that prints more keeps its first messages and says the list is full.
inline constexpr std::size_t kMessageListBound = std::size_t{64} << 20;

// What a message costs against that bound.
std::size_t keptSize(const CompilerMessage& message);

struct MessageScan {
    std::vector<CompilerMessage> messages;
    bool full = false;    // messages past the bound were left out
    bool stopped = false; // the scan was told to stop before the end of the output
};

// Every message line of the output from its scan offset on, as long as the kept messages stay
// within `bound`; the offset is left at 0. `stop`, when given, is asked every few thousand
// lines and ends the scan when it answers true.
MessageScan scanMessages(KedgeShareDescriptor& output, std::size_t bound = kMessageListBound,
                         const std::function<bool()>& stop = {});

// The file names of the messages, each once, in ascending byte order.
std::vector<std::string> messageFiles(const std::vector<CompilerMessage>& messages);

// The messages that name a file, as indices: file by file in ascending byte order, each file's
// messages in the order of the output.
std::vector<std::size_t> messagesByFile(const std::vector<CompilerMessage>& messages);

// A text cut to at most `limit` bytes without splitting a UTF-8 character.
std::string_view cutText(std::string_view text, std::size_t limit);

} // namespace anvbuild
