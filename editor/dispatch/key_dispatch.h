// The key dispatcher: the complete key map of the edit window. The editor binds no shortcuts in
// its menus; every key goes through here, and menu shortcuts post the menu's command.
#pragma once

#include "editor/dispatch/key_event.h"

#include <cstdint>

namespace quillet {

struct Dispatcher;

// Script run state bits as the guards read them.
namespace run_lock {
inline constexpr std::uint32_t kMouseMotion = 0x01; // mouse motion and button release
inline constexpr std::uint32_t kEditing = 0x02;     // editing keys
inline constexpr std::uint32_t kFiles = 0x04;       // file commands
inline constexpr std::uint32_t kCursor = 0x10;      // cursor movement and mouse clicks
inline constexpr std::uint32_t kBlocks = 0x20;      // block and search commands
inline constexpr std::uint32_t kPrinting = 0x40;    // printing
} // namespace run_lock

// The WM_CHAR handler: true when the key was used (the window then repaints), false when the
// window passes it on to its default handling. Key releases are never used.
bool dispatchKey(Dispatcher& d, const KeyEvent& event);

} // namespace quillet
