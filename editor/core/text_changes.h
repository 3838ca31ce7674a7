// Byte changes of the current buffer that keep its lengths, lines, window top and marks in step.
#pragma once

#include "editor/core/text_buffer.h"
#include "platform/return_codes.h"

#include <string>
#include <string_view>

namespace quillet {

struct Editor;

// Inserts line-form text (each LF becomes CR LF) at `at`, `count` times; returns the bytes
// inserted. The caller has ensured the commit. Cursor, marks and brackets are the caller's.
Offset insertLineForm(Editor& ed, Offset at, std::string_view lineForm, std::uint32_t count = 1);
// Removes `n` bytes at `at` (never the EOF character).
void removeBytes(Editor& ed, Offset at, Offset n);
// Gives back the current buffer's spare pages beyond its text and gap; a gap grown too large to
// keep is closed first, so a large delete returns its memory.
void trimText(Editor& ed);

struct Overwrite {
    platform::ReturnCode rc = platform::rc::NoError;
    std::string replaced; // the characters overwritten, in line form (0x1A for the EOF position)
    Offset end = 0;       // offset just after the new text
};

// Overwrites, from the cursor, one character of the buffer for each character of `units`
// (line form): a CR LF pair counts as one character, and so does a UTF-8 sequence. A line end
// in `units` is written as CR LF. Characters beyond the text are added before the EOF
// character, each replacing the EOF position (recorded as 0x1A). Keeps lineCount and the jump
// marks in step; the cursor stays. On a refused commit nothing changes.
Overwrite overwriteAtCursor(Editor& ed, std::string_view units);

} // namespace quillet
