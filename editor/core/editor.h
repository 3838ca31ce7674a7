// The editor engine's state: regions, buffers, files, marks, scrolling, settings, interfaces.
#pragma once

#include "editor/core/bracket_balance.h"
#include "editor/core/editor_lock.h"
#include "editor/core/editor_ui.h"
#include "editor/core/file_state.h"
#include "editor/core/jump_marks.h"
#include "editor/core/scroll_state.h"
#include "editor/core/settings_word.h"
#include "editor/core/text_buffer.h"
#include "platform/region.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace quillet {

class Clipboard;
class UndoRecorder;

inline constexpr int kEditBuffer = 0;
inline constexpr int kErrorBuffer = 1;

// The six equal regions, in reservation order.
enum class RegionId : int { EditText, ErrorText, Undo, Strings, Script, Dictionary };
inline constexpr int kRegionCount = 6;

// The size of each region: the largest private allocation divided by seven (2 GiB), which is
// also the largest file that can be edited.
std::size_t editorRegionSize();

inline constexpr std::uint32_t kDefaultTabSize = 8;
inline constexpr std::uint32_t kLargestTabSize = 512;

struct Editor {
    std::array<platform::Region, kRegionCount> regions;
    std::size_t regionSize = 0;

    std::array<TextBuffer, 2> buffers;
    std::array<FileState, 2> files;
    // Read with bracketBalance(), which brings the count to the cursor.
    std::array<BracketCache, 2> brackets;
    JumpMarks jumpMarks; // edit buffer only
    int current = kEditBuffer;

    ScrollState scroll;
    std::uint32_t settings = setting::kDefaults;
    std::uint32_t tabSize = kDefaultTabSize; // set with setTabSize, read with workingTabSize
    bool insertMode = true;
    bool expandTabs = true; // the painter draws a TAB as the gap to the next tab stop
    std::uint32_t eventCounter = 0;
    bool keypadEntry = false; // an Alt+keypad character is being composed: do not type
    std::atomic<bool> swallowNextEnter{false};
    std::atomic<std::uint32_t> scriptRunState{0};
    std::atomic<bool> workerRunning{false}; // De-Tab All is running
    std::atomic<bool> spellRunning{false};  // a spell checker walk is running

    EditorUi* ui = nullptr;
    Clipboard* clipboard = nullptr;
    UndoRecorder* undo = nullptr;
    EditorLock lock;

    TextBuffer& buf() { return buffers[current]; }
    const TextBuffer& buf() const { return buffers[current]; }
    FileState& file() { return files[current]; }
    const FileState& file() const { return files[current]; }
    TextEncoding encoding() const { return files[current].encoding; }
    platform::Region& textRegion(int buffer) { return regions[buffer]; }
    platform::Region& region(RegionId id) { return regions[static_cast<int>(id)]; }
    // The attached window interface, or a silent one.
    EditorUi& window();
    bool setting(std::uint32_t bit) const { return (settings & bit) != 0; }
};

// Reserves the six regions and gives each text buffer its first page and an empty text. A
// failure is fatal: the box is shown, the window is asked to close and the code returned.
platform::ReturnCode initializeEditor(Editor& ed, std::size_t regionSize = editorRegionSize());

// Clears buffer `index`'s positions, selection and file sizes (and the jump marks of the edit
// buffer). The caller then writes the EOF character and sets the length.
void resetBuffer(Editor& ed, int index);
// Makes buffer `index` hold exactly the EOF character (length 1, no lines, no brackets),
// committing its first page when none is committed.
platform::ReturnCode emptyBuffer(Editor& ed, int index);
// Adds +1 or -1 to buffer `index`'s modification count; the title follows for the current one.
void markModified(Editor& ed, int delta, int index);

// The bracket balance of buffer `index`: the brackets between offset 0 and its cursor.
BracketBalance& bracketBalance(Editor& ed, int index);
// The same, worked out without bringing the kept count forward.
BracketBalance bracketBalanceAtCursor(const Editor& ed, int index);
// Sets the counters to 0 (a reset or loaded buffer; code that replaces a buffer's bytes itself
// calls this afterwards).
void clearBrackets(Editor& ed, int index);

// The tab size in use; a value outside 1-512 is never used (the default 8 stands in).
std::uint32_t workingTabSize(const Editor& ed);
// Sets the working tab size; refuses (false) a value outside 1-512.
bool setTabSize(Editor& ed, std::uint32_t size);
bool trueTabs(const Editor& ed);
bool autoIndent(const Editor& ed);

} // namespace quillet
