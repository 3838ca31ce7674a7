// The find state of one editor copy: the staging record, the six Find dialog slots, the two
// histories, and the Edit menu commands that fill a slot and say which dialog to open.
//
// The dialogs themselves belong to the window layer: it opens a dialog for the slot a command
// names (beginFindDialog tells whether one must be started or the running one activated) and
// calls the operations of find_commands.h from it.
#pragma once

#include "editor/find/find_history.h"
#include "editor/find/find_record.h"

#include <array>
#include <atomic>
#include <string>

namespace quillet {

struct Editor;

inline constexpr int kFindSlotCount = 6;
inline constexpr int kNextFindSlot = 0;  // "Nextfind", Edit menu Next Find
inline constexpr int kQuickNextSlot = 1; // "Quicknext", a local-history item
inline constexpr int kQuickFindSlot = 2; // "Quickfind", a shared-history item
inline constexpr int kFirstFindSlot = 3; // 3, 4, 5: "Find", Edit menu Find
inline constexpr int kLastFindSlot = 5;

inline constexpr int kSharedHistoryKind = 1;
inline constexpr int kLocalHistoryKind = 0;

// The control block of one Find dialog. The flags are read and written by the window thread
// and the dialog's own thread.
struct FindDialogSlot {
    FindRecord record;                // the dialog's own record, taken at its start
    std::atomic<bool> running{false}; // the dialog is open
    std::atomic<bool> found{false};   // a search succeeded: the Change buttons may be used
    std::atomic<int> historyKind{kSharedHistoryKind};
    std::atomic<bool> recordChanged{false}; // differs from what was last put into a history
    const char* title = "Find";
};

struct FindState {
    FindState();

    FindRecord staging; // filled by the command that opens a dialog
    std::array<FindDialogSlot, kFindSlotCount> slots;
    int lastFindSlot = kLastFindSlot; // the Find slot used last (so the first is 3)
    LocalFindHistory localHistory;
    SharedFindHistory sharedHistory;
};

// Carries out Edit menu command `id` (Find 2107, Next Find 2115, local-history items
// 2120-2123, shared-history items 2130-2133) on the staging record and the slots. Returns the
// slot whose dialog is to be opened, or -1 when nothing is to be opened.
int findMenuCommand(FindState& state, Editor& ed, int id);

// Opening a slot's dialog: false when it already runs (the window refreshes and activates it);
// true when it did not run: it now does and owns a copy of the staging record, and the window
// starts its dialog.
bool beginFindDialog(FindState& state, int slot);
// The dialog has ended: the slot is free again.
void endFindDialog(FindState& state, int slot);

// The dialog's title: the title word alone while the find text is empty, else the title word,
// ":- " and at most 70 bytes of the find text.
std::string findDialogTitle(const FindDialogSlot& slot);
// The help panel of the slot's Help button.
int findHelpPanel(const FindDialogSlot& slot);

// Whether the Edit menu shows the history items: the current buffer holds text and neither
// De-Tab All nor a script runs.
bool showFindHistory(Editor& ed);

} // namespace quillet
