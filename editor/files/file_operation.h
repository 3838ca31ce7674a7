// The coded file operations shared by the script command "file" and requests from other copies.
#pragma once

#include "platform/return_codes.h"

#include <cstdint>
#include <string>

namespace quillet {

struct Editor;
struct FileSession;

// The operation codes; any other code saves a named, modified current buffer.
namespace file_op {
inline constexpr std::uint32_t kSave = 1;
inline constexpr std::uint32_t kClose = 4;    // ask first (edit buffer), then empty it
inline constexpr std::uint32_t kClear = 5;    // empty it without asking
inline constexpr std::uint32_t kLoad = 8;     // load; the previous name skips the recent list
inline constexpr std::uint32_t kLoadKeep = 9; // load; the previous name goes to the recent list
inline constexpr std::uint32_t kSaveAs = 18;
inline constexpr std::uint32_t kSaveAsNew = 19; // 80 when the name exists
inline constexpr std::uint32_t kClaim = 40;
} // namespace file_op

// Runs operation `code` on the current buffer with `name` (relative names are taken from the
// working directory). Returns 0 or the code of the failure, which is shown with the system-error
// box (caption `name`, or "Script @file()" without one) unless it was shown already. A close
// whose save question is cancelled answers 95; a load that fails answers the load's code.
platform::ReturnCode fileOperation(Editor& ed, FileSession& session, const std::string& name,
                                   std::uint32_t code);

} // namespace quillet
