// The block every running copy of the editor shares: its identity and how a copy attaches to it.
//
// Layout (4096 bytes): the identification string at 0 (32 bytes, NUL-padded), the shared find
// history from 32 to 2120 (editor/tools/find_history.h), zeros after that.
#pragma once

#include "platform/return_codes.h"
#include "platform/shared_block.h"

#include <cstddef>
#include <string>

namespace quillet {

struct Editor;

inline constexpr const char* kSharedBlockId = "Quillet shared memory 01";
inline constexpr std::size_t kSharedBlockIdSize = 32;
inline constexpr const char* kInvalidSharedBlockCaption = "@Invalid Sharemem ID";

// Whether `block` starts with the identification string (compared up to its NUL, within the
// first 32 bytes; a field without a NUL there does not match).
bool sharedBlockIdentified(const char* block);

// The notice shown when the shared block's folder is not this user's alone.
inline constexpr const char* kPrivateSharedBlockCaption = "Find history not shared";

// Attaches this copy to the shared block at `name` (this user's, in the private runtime folder, by
// default), making it, zeroed and identified, when no copy has; a block no running copy holds
// that is damaged (cut short, not identified) is made afresh. 1 when the block is usable. When
// the folder is not this user's alone (another user made it, or it is open to others), the copy
// uses a private block instead and says so (kPrivateSharedBlockCaption): its find history is its
// own. A block other running copies hold that carries another identification shows
// "@Invalid Sharemem ID" with code 6 and asks the window to close; a block that cannot be made
// or mapped runs the fatal allocation path. Either gives 0. Gettable objects of this user that
// a killed program left are removed on the way.
int attachSharedBlock(Editor& ed, platform::SharedMemory& block,
                      const std::string& name = platform::namedBlockName());

} // namespace quillet
