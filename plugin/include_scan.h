// The "#include" lines of a source file: the header names it includes in double quotes.
#pragma once

#include "platform/return_codes.h"

#include <string>
#include <string_view>
#include <vector>

namespace anvbuild {

// A line is read as at most this many bytes; the rest of a longer line is skipped.
inline constexpr std::size_t kIncludeLineLength = 4095;

enum class IncludeLine {
    None,    // not an include line, or one without a name in double quotes
    Header,  // names a header
    Refused, // names a header that cannot be handed on as make text
};

// An include line has "#include" with only blanks (0x20) before it, then blanks or tabs and a
// name between double quotes on the same line. A name holding ; { } ^ $ " or a control byte
// would be read as make text where the header goes: such a line is refused.
IncludeLine includeLine(std::string_view line, std::string& name);

struct IncludeScan {
    std::vector<std::string> headers; // in the order of the file
    int refused = 0;                  // include lines with a name that was refused
};

// Reads the source file `path` (a regular file; anything else is refused with 5, so a FIFO
// never blocks the make) into a private buffer line by line. 0, or the code it failed with.
platform::ReturnCode scanIncludes(const std::string& path, IncludeScan& out);

} // namespace anvbuild
