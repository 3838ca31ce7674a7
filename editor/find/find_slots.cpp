// The Find dialog slots and the Edit menu commands that open them.
#include "editor/find/find_slots.h"

#include "editor/core/command_ids.h"
#include "editor/core/editor.h"

#include <algorithm>
#include <cstring>

namespace quillet {

namespace {

// The raw highlighted block [lo, hi), cut to the text; lo == hi when none is highlighted.
struct RawBlock {
    Offset lo = 0;
    Offset hi = 0;
};

// Both ends are clamped to the last byte, so an end past the buffer cannot widen the block; for
// example, start 5 and end 2 in a 4-byte buffer give lo 2 and hi 3. An inactive selection or an
// empty buffer gives lo == hi == 0.
RawBlock highlightedBlock(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    if (!b.selectionActive || b.length == 0) return {};
    Offset last = b.length - 1;
    Offset hi = std::min(std::max(b.selectionStart, b.selectionEnd), last);
    Offset lo = std::min(std::min(b.selectionStart, b.selectionEnd), hi);
    return {lo, hi};
}

// This stages the highlighted text as a case-insensitive, forward record with no change text, and
// marks the Nextfind slot found and changed. It returns -1 without touching the state when nothing
// is highlighted.
int nextFindCommand(FindState& state, Editor& ed) {
    EditorLock::Guard guard(ed.lock);
    RawBlock block = highlightedBlock(ed);
    if (block.lo == block.hi) return -1;
    const TextBuffer& b = ed.buf();
    // At most 254 bytes, and no further than a NUL (the record's texts end at one).
    std::size_t n = std::min<std::size_t>(block.hi - block.lo, kFindTextMax);
    const void* nul = std::memchr(b.text + block.lo, 0, n);
    // A NUL inside the block shortens the text to the bytes before it; a 300-byte block without
    // one gives 254 bytes.
    if (nul) n = static_cast<std::size_t>(static_cast<const char*>(nul) - (b.text + block.lo));
    state.staging = makeFindRecord({b.text + block.lo, n}, {}, false, false);
    FindDialogSlot& slot = state.slots[kNextFindSlot];
    slot.found = true;
    slot.historyKind = kLocalHistoryKind;
    slot.recordChanged = true;
    return kNextFindSlot;
}

int findCommand(FindState& state) {
    // A plain Find always starts from an empty record.
    state.staging = FindRecord{};
    // The first Find slot whose dialog is not running is taken and remembered as the one used
    // last.
    for (int s = kFirstFindSlot; s <= kLastFindSlot; ++s) {
        FindDialogSlot& slot = state.slots[s];
        if (slot.running) continue;
        slot.found = false;
        slot.historyKind = kSharedHistoryKind;
        state.lastFindSlot = s;
        return s;
    }
    // All three are open: activate them in turn.
    state.lastFindSlot =
        state.lastFindSlot >= kLastFindSlot ? kFirstFindSlot : state.lastFindSlot + 1;
    // For example, 5 wraps to 3 and 3 gives 4. The returned slot's dialog is running, so
    // beginFindDialog reports false and the window activates it.
    return state.lastFindSlot;
}

bool bufferHoldsText(Editor& ed) {
    EditorLock::Guard guard(ed.lock);
    // More than one byte counts as holding text.
    return ed.buf().length > 1;
}

int sharedHistoryCommand(FindState& state, Editor& ed, int index) {
    // The record is staged even when -1 is returned below.
    state.staging = readSharedHistory(state.sharedHistory, index);
    FindDialogSlot& slot = state.slots[kQuickFindSlot];
    EditorLock::Guard guard(ed.lock);
    RawBlock block = highlightedBlock(ed);
    bool found = false;
    if (block.lo != block.hi) {
        // The block starts with the find text (as far as the block and 254 bytes reach).
        std::string_view find = findTextOf(state.staging);
        std::size_t n = std::min<std::size_t>({find.size(), block.hi - block.lo, kFindTextMax});
        // Only the common prefix is compared: a find text "abcdef" against a highlighted "abc"
        // compares 3 bytes and counts as found.
        found = std::memcmp(ed.buf().text + block.lo, find.data(), n) == 0;
    }
    slot.found = found;
    slot.historyKind = kSharedHistoryKind;
    return ed.buf().length > 1 ? kQuickFindSlot : -1;
}

} // namespace

FindState::FindState() {
    const char* titles[kFindSlotCount] = {"Nextfind", "Quicknext", "Quickfind",
                                          "Find",     "Find",      "Find"};
    for (int s = 0; s < kFindSlotCount; ++s) {
        slots[s].title = titles[s];
        // Nextfind and Quicknext start on the local history; Quickfind and the three Find slots
        // start on the shared one.
        slots[s].historyKind = s <= kQuickNextSlot ? kLocalHistoryKind : kSharedHistoryKind;
    }
}

int findMenuCommand(FindState& state, Editor& ed, int id) {
    if (id == cmd::Find) return findCommand(state);
    if (id == cmd::NextFind) return nextFindCommand(state, ed);
    // A local-history item's id minus LocalHistoryFirst is the slot index 0-3 that is read.
    if (id >= cmd::LocalHistoryFirst && id < cmd::LocalHistoryFirst + kFindHistorySlots) {
        state.staging = readLocalHistory(state.localHistory, id - cmd::LocalHistoryFirst);
        FindDialogSlot& slot = state.slots[kQuickNextSlot];
        slot.historyKind = kLocalHistoryKind;
        slot.found = true;
        return bufferHoldsText(ed) ? kQuickNextSlot : -1;
    }
    if (id >= cmd::SharedHistoryFirst && id < cmd::SharedHistoryFirst + kFindHistorySlots)
        return sharedHistoryCommand(state, ed, id - cmd::SharedHistoryFirst);
    return -1;
}

bool beginFindDialog(FindState& state, int slot) {
    if (slot < 0 || slot >= kFindSlotCount) return false;
    bool wasRunning = false;
    // The exchange succeeds for only one caller while the slot is free, so two openings cannot
    // both claim it. The staging record is copied only after the claim.
    if (!state.slots[slot].running.compare_exchange_strong(wasRunning, true)) return false;
    state.slots[slot].record = state.staging;
    return true;
}

void endFindDialog(FindState& state, int slot) {
    if (slot < 0 || slot >= kFindSlotCount) return;
    // The record is left as it is; the next beginFindDialog overwrites it.
    state.slots[slot].running = false;
}

std::string findDialogTitle(const FindDialogSlot& slot) {
    std::string title = slot.title;
    std::string_view find = findTextOf(slot.record);
    if (find.empty()) return title;
    title += ":- ";
    // cutText keeps the title from ending in half a UTF-8 character.
    title += cutText(find, 70);
    return title;
}

int findHelpPanel(const FindDialogSlot& slot) {
    // Any kind other than the shared one gets the second panel.
    return slot.historyKind == kSharedHistoryKind ? 208 : 215;
}

bool showFindHistory(Editor& ed) {
    // The buffer test takes the editor lock, and the two other fields are read after it has been
    // released.
    return bufferHoldsText(ed) && !ed.workerRunning && ed.scriptRunState == 0;
}

} // namespace quillet
