// Reading the lock profile of administered mode.
#include "editor/files/settings_administered.h"

#include "editor/core/editor_ui.h"
#include "editor/files/file_session.h"
#include "editor/files/settings_records.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {

// Treats an empty QLTE_INIPATH the same as an unset one, so only a non-empty value turns
// administered mode on.
const char* templatePathVariable() {
    const char* value = std::getenv("QLTE_INIPATH");
    return value && *value ? value : nullptr;
}

} // namespace

bool administeredMode() {
    return templatePathVariable() != nullptr;
}

// The lock profile sits beside the template: the folder of the variable's value joined with
// kLockProfileName. Empty when the variable is unset or empty, so callers must check
// administeredMode() or the empty result.
std::string lockProfilePath() {
    const char* templatePath = templatePathVariable();
    if (!templatePath) return {};
    return platform::joinPath(folderOf(templatePath), kLockProfileName);
}

bool readLockWord(const std::string& path, std::optional<std::uint32_t>& word) {
    // Cleared first, so a readable profile without a Flags entry returns true with no word, and
    // the current flags then stay untouched.
    word.reset();
    // Opened here only to learn that it is there and readable: the profile layer would take a
    // missing file for an empty one.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Checked on the open descriptor, so a missing file, a folder or a device all count as not
    // opened, rather than as an empty profile.
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) return false;
    platform::Profile lock(path);
    if (std::optional<std::string> raw = lock.queryData(kSettingsApplication, "Flags"))
        word = wordFromBytes(*raw);
    return true;
}

std::uint32_t administeredWord(std::optional<std::uint32_t> lockWord, std::uint32_t current) {
    if (!lockWord) return current;
    // Takes the administered bits from the lock word and every other bit from the current word.
    // With a mask of 0x0F, lock 0xA5 and current 0x3C give 0x05 | 0x30 = 0x35.
    return (*lockWord & kAdministeredBits) | (current & ~kAdministeredBits);
}

std::uint32_t readAdministeredFlags(EditorUi& ui, const std::string& path, std::uint32_t current,
                                    bool& opened) {
    std::optional<std::uint32_t> word;
    opened = readLockWord(path, word);
    // An unreadable profile is shown, the editor is asked to close, and the current flags come
    // back unchanged; `opened` tells the caller which case this was.
    if (!opened) {
        ui.messageBox(path, kCannotOpenIniText, Buttons::Ok, Icon::Error);
        ui.requestClose();
        return current;
    }
    return administeredWord(word, current);
}

} // namespace quillet
