// The editing operations on the current buffer: insert, overtype, delete, block delete, select all.
//
// Each keeps the buffer's invariants, counts one editing event, marks the buffer modified and
// hands the change to the undo recorder. Each takes the editor lock. A change the memory cannot
// hold is refused with code 8 and leaves the buffer as it was.
#pragma once

#include "editor/core/text_buffer.h"
#include "platform/return_codes.h"

#include <cstdint>
#include <string_view>

namespace quillet {

struct Editor;

// Inserts `text` `count` times at the cursor. An LF stands for a line end; CR bytes are dropped
// (a line end is always CR LF). Deletes a highlighted block first.
platform::ReturnCode insertText(Editor& ed, std::uint32_t count, std::string_view text);
// Overwrites from the cursor, character for character; typing over the EOF character extends
// the text and an LF replaces the character under the cursor with a line end.
platform::ReturnCode overtypeText(Editor& ed, std::uint32_t count, std::string_view text);
// Removes the character at the cursor (a line end as a whole). `isDelete`: Delete, else
// Backspace (the caller has moved the cursor back). `cursorBefore`: the cursor before the key.
platform::ReturnCode deleteCharacter(Editor& ed, bool isDelete, Offset cursorBefore);
// Makes the current buffer's commit hold `bytes` more (code 8, with its message, when it cannot).
platform::ReturnCode makeRoom(Editor& ed, std::uint64_t bytes);
// Deletes the highlighted block; false when there was none.
bool deleteSelection(Editor& ed);
// Highlights everything before the EOF character (nothing in an empty buffer).
void selectAll(Editor& ed);

// The highlighted block [lo, hi) cut to the text, with its ends on whole line ends and
// characters; lo == hi when nothing is highlighted.
struct Block {
    Offset lo = 0;
    Offset hi = 0;
};
Block selectedBlock(const Editor& ed);

} // namespace quillet
