// Reading the lock profile of administered mode.
#include "editor/settings/settings_administered.h"

#include "editor/core/editor_ui.h"
#include "editor/files/file_session.h"
#include "editor/settings/settings_records.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace quillet {

// Opening for reading is the whole test: success means the path exists and this user may read it.
bool readableFile(const std::string& path) {
    platform::File file;
    return file.open(path, platform::openForReading()) == platform::rc::NoError;
}

// Administered mode depends only on whether a template path is found.
bool administeredMode() {
    return administeredTemplatePath().has_value();
}

std::string lockProfilePath() {
    std::optional<std::string> templatePath = administeredTemplatePath();
    if (!templatePath) return {};
    // The lock profile sits in the template's folder under the fixed name kLockProfileName.
    return platform::joinPath(platform::folderOf(*templatePath), kLockProfileName);
}

// `word` is cleared first, so a false result or a profile without "Flags" leaves it empty.
bool readLockWord(const std::string& path, std::optional<std::uint32_t>& word) {
    word.reset();
    // Opened here only to learn that it is a readable file: the profile layer would take a
    // missing file for an empty one.
    if (!readableFile(path)) return false;
    platform::Profile lock(path);
    // A "Flags" value that wordFromBytes refuses leaves `word` empty while the result stays true.
    if (std::optional<std::string> raw = lock.queryData(kSettingsApplication, "Flags"))
        word = wordFromBytes(*raw);
    return true;
}

std::uint32_t administeredWord(std::optional<std::uint32_t> lockWord, std::uint32_t current) {
    if (!lockWord) return current;
    // Bits inside kAdministeredBits come from the lock word and all others from `current`; for
    // example, current 0x1 with lock word 0xFFFFFFFF gives 0x1C03D9.
    return (*lockWord & kAdministeredBits) | (current & ~kAdministeredBits);
}

std::uint32_t readAdministeredFlags(EditorUi& ui, const std::string& path, std::uint32_t current,
                                    bool& opened) {
    std::optional<std::uint32_t> word;
    opened = readLockWord(path, word);
    // On failure the caption is the path and the text is entry 52; `current` comes back unchanged
    // so the caller keeps a usable word while the window closes.
    if (!opened) {
        ui.messageBox(path, kCannotOpenIniText, Buttons::Ok, Icon::Error);
        ui.requestClose();
        return current;
    }
    return administeredWord(word, current);
}

} // namespace quillet
