// The conditions of the enabling rules, read from the editor's state.
#include "editor/dispatch/enable_rules.h"

#include "editor/core/clipboard_editing.h"
#include "editor/core/editor.h"
#include "editor/dispatch/commands_context.h"
#include "editor/dispatch/error_navigation.h"
#include "editor/dispatch/key_dispatch.h"
#include "editor/settings/settings_profile.h"

namespace quillet {

namespace {

// Each condition on its own; ruleHolds asks only those a rule needs (the clipboard costs most).
bool conditionHolds(const Dispatcher& d, std::uint32_t condition) {
    const Editor& ed = d.ed;
    // The run state holds the lock bits of a running script; each lock condition tests one bit,
    // and 0 means no script runs.
    const std::uint32_t runState = ed.scriptRunState.load();
    switch (condition) {
    case need::kNoEditingLock:
        return (runState & run_lock::kEditing) == 0;
    case need::kNoFilesLock:
        return (runState & run_lock::kFiles) == 0;
    case need::kNoCursorLock:
        return (runState & run_lock::kCursor) == 0;
    case need::kNoBlocksLock:
        return (runState & run_lock::kBlocks) == 0;
    case need::kNoPrintLock:
        return (runState & run_lock::kPrinting) == 0;
    case need::kNoScript:
        // Any bit set counts as a running script, whatever it locks.
        return runState == 0;
    case need::kNoWorker:
        return !ed.workerRunning.load();
    case need::kNoParse:
        return !d.parseRunning.load();
    case need::kHoldsText:
        // A length of 1 is the EOF character alone, so the buffer holds no text.
        return ed.buf().length > 1;
    case need::kBlockActive: {
        const TextBuffer& b = ed.buf();
        // A block whose two ends meet counts as off even when flagged active.
        return b.selectionActive && b.selectionStart != b.selectionEnd;
    }
    case need::kEditBufferShown:
        return ed.current == kEditBuffer;
    case need::kWorthSaving:
        // A new file that was never changed is not worth saving; an existing file always is.
        return ed.file().modificationCount != 0 || !ed.file().isNew;
    case need::kWritable:
        return (ed.file().attributes & kAttributeReadOnly) == 0;
    case need::kClipboardText:
        return clipboardHasText(d.ed);
    case need::kParseAllowed:
        return parseAllowed(d);
    case need::kErrorList:
        return d.errors.listPresent;
    case need::kNextError:
        return d.errors.nextAvailable;
    case need::kPreviousError:
        return d.errors.previousAvailable;
    case need::kTextWritable:
        return shownTextWritable(d);
    case need::kClaimable: {
        // Claiming always looks at the edit buffer's file, whichever buffer is shown.
        const FileState& f = ed.files[kEditBuffer];
        return !f.isNew && !f.writeEAs && (f.attributes & kAttributeReadOnly) == 0 &&
               ed.setting(setting::kOwnershipClaiming);
    }
    case need::kDictionary:
        return d.settings && d.settings->dictionaryPresent;
    case need::kNoSpellCheck:
        return !ed.spellRunning.load();
    // A bit that names no condition fails, so a rule carrying it never holds.
    default:
        return false;
    }
}

} // namespace

bool ruleHolds(const Dispatcher& d, Rule rule) {
    // Walks the bits from the lowest up to the highest set in `needs`, stopping at the first
    // condition that fails; `bit != 0` ends the loop once the shift passes bit 31. For needs 0xA0
    // it asks 0x20 then 0x80 and stops at 0x100; kAlways (0) asks nothing and holds.
    for (std::uint32_t bit = 1; bit != 0 && bit <= rule.needs; bit <<= 1)
        if ((rule.needs & bit) && !conditionHolds(d, bit)) return false;
    return true;
}

} // namespace quillet
