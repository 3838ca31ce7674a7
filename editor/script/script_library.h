// The script library's assignments: the 42 script slots (the Script menu's entries 0-15 and the
// keys Ctrl+Shift+A ... Z, 16-41), the number of script menu entries, and the texts the menu and
// the "Script Key Assignments" list show for them.
//
// The assignments last while the editor runs and are not saved. The script thread changes them
// (setkey, setmenu and their kin) while the window reads them (its keys, menus and dialogs), so
// every access is locked.
#pragma once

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

// The key slot of a letter (either case), or -1 for anything that is no letter a-z.
int keySlotOfLetter(char letter);
// The shortcut part of script menu entry n: "\tAlt+1" ... "\tAlt+8", then "\tCtrl+1" ...
std::string menuShortcutText(int entry);
// The lines of the key assignments list: "Ctrl+Shift+A = name" ... "Ctrl+Shift+Z = " (26).
std::vector<std::string> keyAssignmentLines(const ScriptLibrary& library);

} // namespace quillet::script
