// Find and change on the current buffer with a find record: the next match in the record's
// direction, changing the highlighted block, and changing every match.
//
// Changes go through the editing operations (block delete, then insert), so undo, line counts,
// jump marks and the modified state follow each step.
#pragma once

#include "editor/find/find_record.h"

#include "platform/return_codes.h"

#include <string_view>

namespace quillet {

struct Editor;

// Before a search: with a block highlighted, the cursor goes to its higher end (forwards) or its
// lower end (backwards), so a search after a match continues behind or before it.
void positionForSearch(Editor& ed, bool backwards);

// Positions the cursor, then searches from it with the record's text, direction and case flag.
bool findNext(Editor& ed, const FindRecord& record);

// Replaces the highlighted block with `changeText` (nothing is inserted when it is empty or
// when no block was highlighted). 8 when the memory could not hold the change.
platform::ReturnCode changeSelection(Editor& ed, std::string_view changeText);

// Change all: replaces the highlighted block (if any) and then every match of the record in
// its direction, each search continuing behind (forwards) or wholly before (backwards) the text
// just inserted, so a change text is never searched again and the run ends after one pass
// over the buffer. Leaves nothing highlighted.
platform::ReturnCode changeAll(Editor& ed, const FindRecord& record);

} // namespace quillet
