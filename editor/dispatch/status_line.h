// The status row at the bottom of the main window: modes, display line, cursor line and column,
// offset and the unmatched brackets before the cursor.
#pragma once

#include <string>

namespace quillet {

struct Editor;

// The status text in UTF-8: "»" with auto indent, "►" with expanded tabs, "INS  " or "OVR  ",
// "Display Line: <top> ", "Cursor[V, H]: <line>, <column> ", " @ <offset> " and "Brackets:"
// followed by each non-zero excess (" 2{," ...). Normalises the current buffer's bracket
// counters and stores them back, as the status line always has.
std::string formatStatusLine(Editor& ed);

} // namespace quillet
