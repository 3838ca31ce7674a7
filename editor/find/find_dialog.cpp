// The Find dialog's buttons, refresh and idle check.
#include "editor/find/find_dialog.h"

#include "editor/core/editor.h"
#include "editor/find/find_change.h"
#include "editor/find/find_slots.h"

#include <limits>

namespace quillet {

namespace {

// Reads the find field into the record; a new text marks the record changed and, where the
// button says so, retitles the dialog.
void readFindField(FindDialogSlot& slot, const FindDialogFields& fields, FindDialogView* view) {
    if (!replaceFindField(slot.record.findText, fields.findText)) return;
    slot.recordChanged = true;
    // dialogCancel passes no view, so there a new find text leaves the title as it is.
    if (view) view->setTitle(findDialogTitle(slot));
}

// Only a change text that differs from the record's sets recordChanged, the flag that dialogFind
// and dialogCancel test before storing the record in a history.
void readChangeField(FindDialogSlot& slot, const FindDialogFields& fields) {
    if (replaceFindField(slot.record.changeText, fields.changeText)) slot.recordChanged = true;
}

// The boxes are copied on every read but never set recordChanged, so a record that differs only in
// its boxes is not stored in a history.
void readCheckBoxes(FindDialogSlot& slot, const FindDialogFields& fields) {
    slot.record.caseSensitive = fields.caseSensitive ? 1 : 0;
    slot.record.backwards = fields.backwards ? 1 : 0;
}

// All three Change buttons go on together here, while pollFindDialog later turns off only Change
// and Change, then find.
void enableChangeButtons(FindDialogView& view, bool enabled) {
    view.enableButton(kChangeButton, enabled);
    view.enableButton(kChangeAllButton, enabled);
    view.enableButton(kChangeThenFindButton, enabled);
}

// Change without clearing the highlight.
platform::ReturnCode changeStep(FindDialogSlot& slot, Editor& ed, const FindDialogFields& fields) {
    // Only the change field is read; the find text and the boxes stay as the last read left them.
    readChangeField(slot, fields);
    return changeSelection(ed, changeTextOf(slot.record));
}

void clearHighlight(Editor& ed) {
    // Only the active flag is cleared, under the lock; the next pollFindDialog sees no highlight
    // and turns the Change buttons off.
    EditorLock::Guard guard(ed.lock);
    ed.buf().selectionActive = 0;
}

} // namespace

void dialogFind(FindState& state, Editor& ed, int index, const FindDialogFields& fields,
                FindDialogView& view) {
    FindDialogSlot& slot = state.slots[index];
    readFindField(slot, fields, &view);
    readCheckBoxes(slot, fields);
    // An empty find text ends here, with no history entry, no search and no repaint.
    if (isEmptyFind(slot.record)) return;
    // A local-history dialog stores a new record here, once; clearing recordChanged keeps
    // dialogCancel from storing it again. When the record is already in the local ring the flag
    // stays set.
    if (slot.recordChanged && slot.historyKind == kLocalHistoryKind &&
        !inLocalHistory(state.localHistory, slot.record)) {
        addLocalHistory(state.localHistory, slot.record);
        slot.recordChanged = false;
    }
    // On a match the found flag and the Change buttons go on; on no match both are left as they
    // were.
    if (findNext(ed, slot.record)) {
        slot.found = true;
        enableChangeButtons(view, true);
    } else {
        view.messageBox(kCannotFindCaption, std::string(findTextOf(slot.record)), Buttons::Ok,
                        Icon::Warning);
    }
    // The repaint follows both outcomes.
    view.repaintEditWindow();
}

platform::ReturnCode dialogChange(FindState& state, Editor& ed, int index,
                                  const FindDialogFields& fields, FindDialogView& view) {
    platform::ReturnCode rc = changeStep(state.slots[index], ed, fields);
    // The highlight is cleared even when the change failed, and the change's code is returned
    // unchanged.
    clearHighlight(ed);
    view.repaintEditWindow();
    return rc;
}

platform::ReturnCode dialogChangeThenFind(FindState& state, Editor& ed, int index,
                                          const FindDialogFields& fields, FindDialogView& view) {
    platform::ReturnCode rc = changeStep(state.slots[index], ed, fields);
    // A failed change skips the search and leaves the highlight as the change left it.
    if (rc != platform::rc::NoError) {
        view.repaintEditWindow();
        return rc;
    }
    // dialogFind reads the find field and boxes again and returns nothing, so the result is the
    // change's code.
    dialogFind(state, ed, index, fields, view);
    return rc;
}

std::unique_ptr<ChangeAllRun> startDialogChangeAll(FindState& state, int index,
                                                   const FindDialogFields& fields, Editor& ed,
                                                   FindDialogView& view) {
    FindDialogSlot& slot = state.slots[index];
    readFindField(slot, fields, &view);
    readChangeField(slot, fields);
    readCheckBoxes(slot, fields);
    // An empty find text gives no run, which dialogChangeAll reports as no error with nothing
    // changed.
    if (isEmptyFind(slot.record)) return nullptr;
    // The run copies the find and change texts, so later edits to the fields do not reach it.
    return std::make_unique<ChangeAllRun>(ed, slot.record);
}

platform::ReturnCode endDialogChangeAll(ChangeAllRun& run, FindDialogView& view) {
    // finish comes before the repaint, so the repainted window shows no highlight.
    run.finish();
    view.repaintEditWindow();
    return run.result();
}

platform::ReturnCode dialogChangeAll(FindState& state, Editor& ed, int index,
                                     const FindDialogFields& fields, FindDialogView& view) {
    std::unique_ptr<ChangeAllRun> run = startDialogChangeAll(state, index, fields, ed, view);
    if (!run) return platform::rc::NoError;
    // Each slice may take INT_MAX steps, so this loop runs the whole Change all at once, with no
    // events let in between.
    while (run->slice(std::numeric_limits<int>::max())) {
    }
    return endDialogChangeAll(*run, view);
}

void dialogCancel(FindState& state, int index, const FindDialogFields& fields) {
    FindDialogSlot& slot = state.slots[index];
    readFindField(slot, fields, nullptr);
    readChangeField(slot, fields);
    readCheckBoxes(slot, fields);
    // A record without a find text shows in no menu: stored, it would only push a real search
    // out of the four (docs/quillet.md, "Choices worth knowing").
    if (slot.recordChanged && !isEmptyFind(slot.record)) {
        // A local-history dialog adds a record that is new to the local ring; in any other case
        // the record goes to the shared ring if that ring lacks it.
        if (slot.historyKind == kLocalHistoryKind &&
            !inLocalHistory(state.localHistory, slot.record))
            addLocalHistory(state.localHistory, slot.record);
        else if (!inSharedHistory(state.sharedHistory, slot.record))
            addSharedHistory(state.sharedHistory, slot.record);
    }
    // The flag is cleared even when nothing was stored, so a later Cancel does not store the same
    // record.
    slot.recordChanged = false;
    slot.running = false;
}

void refreshFindDialog(FindState& state, int index, FindDialogView& view) {
    FindDialogSlot& slot = state.slots[index];
    view.setCheckBox(kCaseSensitiveBox, slot.record.caseSensitive != 0);
    view.setCheckBox(kBackwardsBox, slot.record.backwards != 0);
    view.setTitle(findDialogTitle(slot));
    std::string_view find = findTextOf(slot.record);
    // With an empty find text the fields keep whatever they hold; the change field is filled
    // without select-all.
    if (!find.empty()) {
        view.setFieldText(kFindField, std::string(find), true);
        std::string_view change = changeTextOf(slot.record);
        if (!change.empty()) view.setFieldText(kChangeField, std::string(change), false);
    }
    view.enableButton(kFindButton, !find.empty());
    // The Change buttons follow the found flag that dialogFind set and pollFindDialog clears.
    bool found = slot.found;
    enableChangeButtons(view, found);
}

void pollFindDialog(FindState& state, Editor& ed, int index, FindDialogView& view) {
    FindDialogSlot& slot = state.slots[index];
    if (!slot.found) return;
    bool highlighted;
    {
        EditorLock::Guard guard(ed.lock);
        // Only the active flag is read under the lock, which is let go before the view is touched.
        highlighted = ed.buf().selectionActive != 0;
    }
    if (highlighted) return;
    // Change all is left as it is, since a run needs no highlighted block.
    view.enableButton(kChangeButton, false);
    view.enableButton(kChangeThenFindButton, false);
    slot.found = false;
}

} // namespace quillet
