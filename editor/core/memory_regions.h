// Page commits of the reserved regions: growth with its warning and refusal, trimming, fatal boxes.
//
// A growth that fails, or that would pass the region's end, is refused: the system message for
// code 8 is shown (caption: the edit buffer's file name) and the caller leaves its text as it
// was. Growth that comes within 8 KB of the region's end warns and carries on.
#pragma once

#include "platform/region.h"
#include "platform/return_codes.h"

#include <cstdint>
#include <string>

namespace quillet {

struct Editor;

inline constexpr std::uint32_t kWarningMargin = 8192;

// Makes `committed` exceed neededLength + 1 (there is always room for one more byte).
platform::ReturnCode ensureCommitted(Editor& ed, platform::Region& region,
                                     std::uint64_t neededLength, std::uint32_t& committed);
// Gives back the whole pages beyond `length` when more than one spare page is committed.
platform::ReturnCode trimCommitted(platform::Region& region, std::uint64_t length,
                                   std::uint32_t& committed);
// Gives back every committed page (before a file is loaded).
platform::ReturnCode decommitAll(platform::Region& region, std::uint32_t& committed);
// Commits (byteCount / 4096 + 1) more pages after the committed part (a file of known size),
// with the same warning and refusal as ensureCommitted.
platform::ReturnCode commitFor(Editor& ed, platform::Region& region, std::uint64_t byteCount,
                               std::uint32_t& committed);

// The caption of memory messages: the edit buffer's file name, "UNTITLED" when unnamed.
std::string memoryMessageCaption(const Editor& ed);
// The fatal boxes ("FATAL Error rc = %d"), followed by a request to close the window.
void fatalAllocateFailure(Editor& ed, platform::ReturnCode code);
void fatalCommitFailure(Editor& ed, platform::ReturnCode code);

} // namespace quillet
