// The enabling rules of quillet's keys and menu items, each named once: a rule is the set of
// conditions it needs, read from the editor's state in one place (ruleHolds). The key map's rows
// and the menu rules name the same rules; where a key is allowed on other terms than its menu
// item (Ctrl+F may go while a script blocks the block commands, Ctrl+O while the error list is
// shown), its row names a rule of its own, so the difference stands here in plain sight.
#pragma once

#include <cstdint>

namespace quillet {

struct Dispatcher;

// The conditions a rule may need.
namespace need {
inline constexpr std::uint32_t kNoEditingLock = 1u << 0; // a running script lets editing keys go
inline constexpr std::uint32_t kNoFilesLock = 1u << 1;   // ... file commands
inline constexpr std::uint32_t kNoCursorLock = 1u << 2;  // ... cursor moves and clicks
inline constexpr std::uint32_t kNoBlocksLock = 1u << 3;  // ... block and search commands
inline constexpr std::uint32_t kNoScript = 1u << 4;      // no script runs
inline constexpr std::uint32_t kNoWorker = 1u << 5;      // De-Tab All does not run
inline constexpr std::uint32_t kNoParse = 1u << 6;       // the parse command does not run
inline constexpr std::uint32_t kHoldsText = 1u << 7;     // the buffer shown holds text
inline constexpr std::uint32_t kBlockActive = 1u << 8;   // a block of at least one byte is on
inline constexpr std::uint32_t kEditBufferShown = 1u << 9;
inline constexpr std::uint32_t kWorthSaving = 1u << 10; // its file was changed or exists
inline constexpr std::uint32_t kWritable = 1u << 11;    // its file was not opened read-only
inline constexpr std::uint32_t kClipboardText = 1u << 12;
inline constexpr std::uint32_t kNoPrintLock = 1u << 13; // a running script lets printing go
inline constexpr std::uint32_t kParseAllowed = 1u << 14; // the edit buffer's file may be parsed
inline constexpr std::uint32_t kErrorList = 1u << 15;    // the error list is present
inline constexpr std::uint32_t kNextError = 1u << 16;    // its cursor line is before its last
inline constexpr std::uint32_t kPreviousError = 1u << 17; // its cursor line is after its first
// The buffer shown may change: not the error buffer while the parse output arrives in it.
inline constexpr std::uint32_t kTextWritable = 1u << 18;
// The edit buffer's file may be claimed: it exists, does not carry the editor's attributes yet,
// was not opened read-only, and claiming is on.
inline constexpr std::uint32_t kClaimable = 1u << 19;
inline constexpr std::uint32_t kDictionary = 1u << 20;   // a spelling dictionary is present
inline constexpr std::uint32_t kNoSpellCheck = 1u << 21; // no spell checker walk runs
} // namespace need

struct Rule {
    std::uint32_t needs = 0;
    constexpr Rule operator|(Rule other) const { return {needs | other.needs}; }
};

namespace rule {
inline constexpr Rule kAlways{0};
// The key classes a running script may hold back.
inline constexpr Rule kEditingKeys{need::kNoEditingLock | need::kTextWritable};
inline constexpr Rule kCursorKeys{need::kNoCursorLock};
// No script, no De-Tab All and no spell checker walk: the script keys and the error list.
inline constexpr Rule kNoScriptRunning{need::kNoScript | need::kNoWorker | need::kNoSpellCheck};
inline constexpr Rule kViewErrorsKey = kNoScriptRunning | Rule{need::kNoParse};
// Editing allowed and De-Tab All not running: Ctrl+\, Ctrl+N, Ctrl+U.
inline constexpr Rule kEditingIdle{need::kNoEditingLock | need::kTextWritable | need::kNoWorker};
inline constexpr Rule kFindKey = kEditingIdle | Rule{need::kHoldsText};
// Goto Line, by key and by menu.
inline constexpr Rule kGotoLine{need::kNoCursorLock | need::kNoWorker | need::kHoldsText};
// Files: Ctrl+O and Ctrl+E ask no more than this of the buffer shown; the File menu also wants
// the edit buffer shown ("can edit files").
inline constexpr Rule kFilesIdle{need::kNoFilesLock | need::kNoWorker | need::kNoParse};
inline constexpr Rule kSaveAsKey = kFilesIdle | Rule{need::kWorthSaving};
inline constexpr Rule kSaveKey{need::kNoFilesLock | need::kNoWorker | need::kWritable |
                               need::kWorthSaving};
inline constexpr Rule kCanEditFiles = kFilesIdle | Rule{need::kEditBufferShown};
inline constexpr Rule kSaveAs = kCanEditFiles | Rule{need::kWorthSaving};
inline constexpr Rule kSave = kSaveAs | Rule{need::kWritable};
inline constexpr Rule kClaim = kCanEditFiles | Rule{need::kClaimable};
// The Edit menu's block and clipboard items.
inline constexpr Rule kBlockCommands{need::kBlockActive | need::kNoWorker | need::kNoBlocksLock};
// Cut and Clear change the text as well.
inline constexpr Rule kCutCommands = kBlockCommands | Rule{need::kTextWritable};
inline constexpr Rule kInsertText{need::kClipboardText | need::kNoWorker | need::kNoFilesLock |
                                  need::kTextWritable};
inline constexpr Rule kPaste = kInsertText | Rule{need::kBlockActive};
inline constexpr Rule kFind{need::kHoldsText | need::kNoWorker | need::kNoBlocksLock};
inline constexpr Rule kDeTabAll{need::kHoldsText | need::kNoWorker | need::kNoScript |
                              need::kTextWritable};
inline constexpr Rule kPrintKey{need::kNoPrintLock | need::kNoWorker | need::kHoldsText};
// File > Print: the buffer shown holds text, no De-Tab All, file commands allowed.
inline constexpr Rule kPrint{need::kHoldsText | need::kNoWorker | need::kNoFilesLock};
// Parse File and the error steps (the Tools menu is off while a script runs; so are their keys).
inline constexpr Rule kParseFile{need::kParseAllowed};
inline constexpr Rule kFirstError{need::kErrorList | need::kNoParse};
inline constexpr Rule kNextError = kFirstError | Rule{need::kNextError};
inline constexpr Rule kPreviousError = kFirstError | Rule{need::kPreviousError};
// Check Spelling: Alt+C wants no script; the Tools menu, off during a run, wants the block
// commands free.
inline constexpr Rule kCheckSpellingKey{need::kDictionary | need::kNoScript | need::kNoWorker};
inline constexpr Rule kCheckSpelling{need::kDictionary | need::kNoWorker | need::kNoBlocksLock};
// The Options menu.
inline constexpr Rule kNoWorkerRunning{need::kNoWorker};
inline constexpr Rule kNoParseRunning{need::kNoParse};
} // namespace rule

// Whether every condition of `rule` holds now (the caller holds the editor lock).
bool ruleHolds(const Dispatcher& d, Rule rule);

} // namespace quillet
