// The script library's assignments: the 42 script slots (the Script menu's entries 0-15 and the
// keys Ctrl+Shift+A ... Z, 16-41), the number of script menu entries, and the texts the menu and
// the "Script Key Assignments" list show for them.
//
// The assignments last while the editor runs and are not saved. The script thread changes them
// (setkey, setmenu and their kin) while the window reads them (its keys, menus and dialogs), so
// every access is locked.
#pragma once

#include "platform/return_codes.h"

#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::script {

inline constexpr int kScriptSlotCount = 42;
inline constexpr int kMenuSlotCount = 16;    // slots 0-15: script menu entries
inline constexpr int kFirstKeySlot = 16;     // slots 16-41: Ctrl+Shift+A ... Z
inline constexpr int kAltDigitEntries = 8;   // entries 0-7 have Alt+1 ... 8, 8-15 Ctrl+1 ... 8
// The longest menu entry text (label and shortcut), as the menu item's field allows.
inline constexpr std::size_t kLongestMenuEntry = 259;

class ScriptLibrary {
public:
    // The file name of a slot ("" when it holds none, and for a slot number out of range).
    std::string slot(int n) const;
    // Stores a name in a slot (an empty name frees it); false for a slot number out of range.
    bool setSlot(int n, std::string_view name);
    void freeSlot(int n) { setSlot(n, {}); }

    // How many script menu entries exist (0-16); entry n uses slot n.
    int menuEntryCount() const;
    void setMenuEntryCount(int count);

private:
    mutable std::mutex mutex_;
    std::array<std::string, kScriptSlotCount> slots_;
    int menuEntries_ = 0;
};

// ---- The dialogs' logic ("Set Execute Script" and "Script Key Assignments").

// The longest typed script the "Set Execute Script" dialog keeps.
inline constexpr std::size_t kLongestTypedScript = 1023;
// The longest script name taken from a line of the all-scripts list.
inline constexpr std::size_t kLongestListedName = 260;

// What the user chose to run and how the dialogs were left; kept while the editor runs.
struct ScriptDialogState {
    std::string typedScript; // the text last typed into "Set Execute Script"
    bool allScripts = false; // the key assignments list shows every script file instead
};

// The script files of a directory for the all-scripts list: the names of the normal files
// matching "*.SCR" (any case), sorted. A search that fails for another reason than finding
// nothing gives its code and the subject of its error box.
struct ScriptFileList {
    std::vector<std::string> names;
    platform::ReturnCode code = 0;
    std::string subject;
};
ScriptFileList scriptFiles(const std::string& directory);

// The script name behind the chosen line of the list: in the all-scripts list the line itself
// (at most kLongestListedName characters); in the key list the name in slot Ctrl+Shift+A +
// index ("" for a key without a script, and for no selection: index < 0).
std::string chosenScriptName(const ScriptLibrary& library, bool allScripts, int index,
                             const std::string& line);

// Whether a script menu entry or its key (Alt+1 ... 8, Ctrl+1 ... 8) may run slot n: it exists.
// The Ctrl+Shift letters always may (an empty slot shows the load failure).
bool slotRunnable(const ScriptLibrary& library, int slot);

// The key slot of a letter (either case), or -1 for anything that is no letter a-z.
int keySlotOfLetter(char letter);
// The shortcut part of script menu entry n: "\tAlt+1" ... "\tAlt+8", then "\tCtrl+1" ...
std::string menuShortcutText(int entry);
// The lines of the key assignments list: "Ctrl+Shift+A = name" ... "Ctrl+Shift+Z = " (26).
std::vector<std::string> keyAssignmentLines(const ScriptLibrary& library);

} // namespace quillet::script
