// The script slots, the script menu entry count and their texts.
#include "editor/script/script_library.h"

#include <algorithm>

namespace quillet::script {

std::string ScriptLibrary::slot(int n) const {
    if (n < 0 || n >= kScriptSlotCount) return {};
    std::lock_guard<std::mutex> lk(mutex_);
    return slots_[static_cast<std::size_t>(n)];
}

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
    menuEntries_ = std::clamp(count, 0, kMenuSlotCount);
}

int keySlotOfLetter(char letter) {
    const char c = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
    return c >= 'a' && c <= 'z' ? kFirstKeySlot + (c - 'a') : -1;
}

std::string menuShortcutText(int entry) {
    if (entry < kAltDigitEntries) return "\tAlt+" + std::to_string(entry + 1);
    return "\tCtrl+" + std::to_string(entry - kAltDigitEntries + 1);
}

std::vector<std::string> keyAssignmentLines(const ScriptLibrary& library) {
    std::vector<std::string> lines;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        lines.push_back(std::string("Ctrl+Shift+") + letter + " = " +
                        library.slot(keySlotOfLetter(letter)));
    return lines;
}

} // namespace quillet::script
