// Find and change on the current buffer with a find record: the next match in the record's
// direction, changing the highlighted block, and changing every match.
//
// Changes go through the editing operations (block delete, then insert), so undo, line counts,
// jump marks and the modified state follow each step.
#pragma once

#include "editor/core/text_buffer.h"
#include "editor/find/find_record.h"

#include "platform/return_codes.h"

#include <string>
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

// A Change all taken a slice at a time, so that a window can let its events in between slices
// (Esc stops a long run, a progress bar moves). Each step is one whole change through the
// editing operations, with its own undo records; a run stopped between steps leaves the changes
// made so far, each of them undoable. A run ends by itself once the buffer it began on is no
// longer the current one. Running every slice to the end is exactly changeAll.
class ChangeAllRun {
public:
    ChangeAllRun(Editor& ed, const FindRecord& record);
    ~ChangeAllRun();
    ChangeAllRun(const ChangeAllRun&) = delete;
    ChangeAllRun& operator=(const ChangeAllRun&) = delete;

    // Takes up to `maxSteps` steps under the editor lock; false once the run is over (no match
    // left, a change the memory refused, or the buffer changed).
    bool slice(int maxSteps);
    // Leaves nothing highlighted; the run is over.
    void finish();
    bool done() const { return done_; }
    platform::ReturnCode result() const { return rc_; }
    // Matches changed so far (a block highlighted at the start counts as one).
    std::uint64_t changes() const { return changes_; }
    // How far the run has come through the text it searches, 0 to 100.
    int percent() const;

private:
    bool step();

    Editor& ed_;
    const std::string find_;
    const std::string change_;
    const bool backwards_;
    const bool caseSensitive_;
    // Where the run began, read under the editor lock.
    int buffer_ = 0;
    Offset start_ = 0;
    Offset reached_ = 0;
    std::uint64_t changes_ = 0;
    platform::ReturnCode rc_ = platform::rc::NoError;
    bool done_ = false;
};

} // namespace quillet
