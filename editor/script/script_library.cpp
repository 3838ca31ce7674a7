// The script slots, the script menu entry count and their texts.
#include "editor/script/script_library.h"

#include "platform/file_info.h"

#include <algorithm>

namespace quillet::script {

// An out-of-range number is refused before the lock is taken. The name is copied out under the
// lock, so the caller's string stays valid even if the script thread changes the slot afterwards.
std::string ScriptLibrary::slot(int n) const {
    if (n < 0 || n >= kScriptSlotCount) return {};
    std::lock_guard<std::mutex> lk(mutex_);
    return slots_[static_cast<std::size_t>(n)];
}

// The view's characters are copied into the slot under the lock, so the caller's buffer need not
// outlive the call.
bool ScriptLibrary::setSlot(int n, std::string_view name) {
    if (n < 0 || n >= kScriptSlotCount) return false;
    std::lock_guard<std::mutex> lk(mutex_);
    slots_[static_cast<std::size_t>(n)] = name;
    return true;
}

int ScriptLibrary::menuEntryCount() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return menuEntries_;
}

void ScriptLibrary::setMenuEntryCount(int count) {
    std::lock_guard<std::mutex> lk(mutex_);
    // A negative count becomes 0 and, for example, 20 becomes 16, so the count never reaches past
    // the menu slots.
    menuEntries_ = std::clamp(count, 0, kMenuSlotCount);
}

// 'C' is folded to 'c' and gives 16 + 2 = 18. Digits, punctuation and any byte outside 'A'-'Z' and
// 'a'-'z' give -1.
int keySlotOfLetter(char letter) {
    const char c = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
    return c >= 'a' && c <= 'z' ? kFirstKeySlot + (c - 'a') : -1;
}

std::string menuShortcutText(int entry) {
    // Entry 0 gives "\tAlt+1" and entry 7 gives "\tAlt+8". Entry 8 gives "\tCtrl+1" (8 - 8 + 1),
    // and entry 15 gives "\tCtrl+8".
    if (entry < kAltDigitEntries) return "\tAlt+" + std::to_string(entry + 1);
    return "\tCtrl+" + std::to_string(entry - kAltDigitEntries + 1);
}

std::vector<std::string> keyAssignmentLines(const ScriptLibrary& library) {
    std::vector<std::string> lines;
    // Every letter A-Z maps to a slot from 16 to 41, so slot() never meets an out-of-range number
    // here.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        lines.push_back(std::string("Ctrl+Shift+") + letter + " = " +
                        library.slot(keySlotOfLetter(letter)));
    return lines;
}

ScriptFileList scriptFiles(const std::string& directory) {
    ScriptFileList list;
    platform::DirSearch search;
    platform::FileInfo found;
    // An empty directory searches the current one.
    const std::string pattern = (directory.empty() ? std::string(".") : directory) + "/*.SCR";
    platform::ReturnCode code = search.first(pattern, platform::attr::Normal, found);
    // This stays true only until the first file is found, so the error subject tells a failed
    // first search from a failed later step.
    bool first = true;
    while (code == platform::rc::NoError) {
        list.names.push_back(found.name);
        code = search.next(found);
        first = false;
    }
    // No (more) files end the list quietly; anything else (a missing folder too) is shown.
    if (code != platform::rc::NoMoreFiles && code != platform::rc::FileNotFound) {
        list.code = code;
        list.subject = first ? "@SetFullScriptListFirst *.SCR" : "@SetFullScriptListNext *.scr";
    }
    // std::sort on std::string compares bytes, so upper-case names sort before lower-case ones.
    std::sort(list.names.begin(), list.names.end());
    return list;
}

std::string chosenScriptName(const ScriptLibrary& library, bool allScripts, int index,
                             const std::string& line) {
    if (index < 0) return {};
    // The line is cut to at most 260 characters; a shorter line is taken whole.
    if (allScripts) return line.substr(0, kLongestListedName);
    // Index 0 reads slot 16 (Ctrl+Shift+A), and index 25 reads slot 41 (Ctrl+Shift+Z).
    return library.slot(kFirstKeySlot + index);
}

bool slotRunnable(const ScriptLibrary& library, int slot) {
    // Key slots 16-41 are always runnable. A menu slot runs only below the entry count: with 3
    // entries, slots 0-2 run and slot 3 does not.
    if (slot >= kFirstKeySlot) return slot < kScriptSlotCount;
    return slot >= 0 && slot < library.menuEntryCount();
}

} // namespace quillet::script
