// The settings dialogs' states and actions.
#include "editor/settings/settings_dialogs.h"

#include "editor/core/editor.h"
#include "editor/settings/settings_profile.h"
#include "editor/settings/settings_script_path.h"
#include "platform/file_info.h"
#include "platform/paths.h"

#include <algorithm>

namespace quillet {

namespace {

// The OR of the eight boxes' bits; it is constexpr so that acceptFileManagement can fold the mask
// when it compiles.
constexpr std::uint32_t fileManagementBits() {
    std::uint32_t bits = 0;
    for (const SettingCheckBox& box : kFileManagementBoxes)
        bits |= box.bit;
    return bits;
}

// Sets or clears the given bit in the editor's settings word, leaving the other bits alone.
void setBit(Editor& ed, std::uint32_t bit, bool on) {
    if (on)
        ed.settings |= bit;
    else
        ed.settings &= ~bit;
}

// Returns a reference into `settings` that is chosen by the current true-tabs bit, so calls before
// and after the bit flips name different fields; toggleTrueTabs depends on this.
std::uint32_t& modeSize(Editor& ed, Settings& settings) {
    return trueTabs(ed) ? settings.trueTabSize : settings.expandedTabSize;
}

} // namespace

FileManagementView fileManagementView(const Editor& ed, const Settings& settings) {
    // Only the file-management bits are passed on, and the boxes are enabled only outside
    // administered mode.
    return FileManagementView{ed.settings & fileManagementBits(), !settings.administered};
}

bool acceptFileManagement(Editor& ed, Settings& settings, std::uint32_t checked) {
    if (settings.administered) return false;
    EditorLock::Guard guard(ed.lock);
    constexpr std::uint32_t bits = fileManagementBits();
    // Bits outside the mask keep their values, and any bits of `checked` outside it are ignored.
    ed.settings = (ed.settings & ~bits) | (checked & bits);
    settings.changed = true;
    return true;
}

TabSizeView tabSizeView(const Editor& ed) {
    // The field shows the working tab size, not either mode's stored size.
    return TabSizeView{std::to_string(workingTabSize(ed)), trueTabs(ed),
                       !ed.setting(setting::kTabSettingsLocked)};
}

std::optional<std::uint32_t> tabSizeFromField(const std::string& field) {
    // Only plain decimal digits are accepted: an empty field, a sign or a space gives nothing.
    if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // Any number above the largest size stands for the largest, however many digits it has.
    std::uint64_t value = 0;
    // Each step is capped at kLargestTabSize + 1, so a field of any length cannot overflow; a
    // 30-digit field stays at that cap and comes back as kLargestTabSize, while "0007" gives 7.
    for (char c : field)
        value = std::min<std::uint64_t>(value * 10 + std::uint64_t(c - '0'), kLargestTabSize + 1);
    // Zero, "000" included, gives nothing, because sizes start at 1.
    if (value == 0) return std::nullopt;
    return std::uint32_t(std::min<std::uint64_t>(value, kLargestTabSize));
}

std::string toggleTrueTabs(Editor& ed, Settings& settings, const std::string& field) {
    // While the tab settings are locked, the field text comes back as it was, so the dialog shows
    // no change.
    if (ed.setting(setting::kTabSettingsLocked)) return field;
    EditorLock::Guard guard(ed.lock);
    // A usable field size is stored for the mode being left, since modeSize is read before the bit
    // flips; an unusable field keeps that mode's stored size.
    if (std::optional<std::uint32_t> size = tabSizeFromField(field)) modeSize(ed, settings) = *size;
    setBit(ed, setting::kTrueTabs, !trueTabs(ed));
    // After the flip, modeSize names the other mode. For example, in expanded mode with field "4"
    // and a stored true size of 8, the expanded size becomes 4, true tabs go on, the working size
    // is 8 and "8" is returned.
    setTabSize(ed, modeSize(ed, settings));
    return std::to_string(modeSize(ed, settings));
}

bool acceptTabSize(Editor& ed, Settings& settings, const std::string& field) {
    std::optional<std::uint32_t> size = tabSizeFromField(field);
    // An unusable field or a lock leaves everything untouched, and false keeps the dialog open.
    if (!size || ed.setting(setting::kTabSettingsLocked)) return false;
    EditorLock::Guard guard(ed.lock);
    // The size goes to the mode selected now, which a toggle during the dialog may have switched.
    modeSize(ed, settings) = *size;
    setTabSize(ed, *size);
    settings.changed = true;
    return true;
}

std::vector<std::string> listScripts(const std::string& scriptDirectory, EditorUi& ui) {
    std::vector<platform::FileInfo> found;
    // Only normal files matching *.SCR in the script directory are gathered.
    platform::ReturnCode code = platform::findAll(platform::joinPath(scriptDirectory, "*.SCR"),
                                                  platform::attr::Normal, found);
    std::vector<std::string> names;
    // NoMoreFiles and FileNotFound mean an empty directory; any other code shows the error and
    // gives an empty list.
    if (code != platform::rc::NoError && code != platform::rc::NoMoreFiles &&
        code != platform::rc::FileNotFound) {
        ui.showSystemError("@SetFullScriptListFirst *.SCR", code);
        return names;
    }
    for (const platform::FileInfo& info : found)
        names.push_back(info.name);
    return names;
}

ParseProfileView parseProfileView(const Editor& ed, const Settings& settings,
                                  const std::string& scriptDirectory, EditorUi& ui) {
    // The parse-profile lock disables the whole dialog; the temporary-copy box is also disabled in
    // administered mode.
    const bool locked = ed.setting(setting::kParseProfileLocked);
    ParseProfileView view;
    view.scripts = listScripts(scriptDirectory, ui);
    view.parseScript = settings.parseScript;
    view.parseCommand = settings.parseCommand;
    view.standardError = settings.parseFromStandardError;
    view.temporaryCopy = ed.setting(setting::kParseTemporaryCopy);
    view.temporaryCopyEnabled = !settings.administered && !locked;
    view.enabled = !locked;
    return view;
}

void chooseParseScript(Settings& settings, const std::string& name) {
    // A name that would not fit its field together with a NUL is ignored, and the previous script
    // stays.
    if (name.size() < kPathFieldSize) settings.parseScript = name;
}

void chooseParseRedirect(Settings& settings, bool standardError) {
    settings.parseFromStandardError = standardError;
}

bool acceptParseProfile(Editor& ed, Settings& settings, const std::string& command,
                        bool temporaryCopy) {
    // A command of kPathFieldSize bytes or more has no room for its NUL, so it is refused rather
    // than cut.
    if (ed.setting(setting::kParseProfileLocked) || command.size() >= kPathFieldSize) return false;
    EditorLock::Guard guard(ed.lock);
    settings.parseCommand = command;
    // The box is disabled in administered mode: the bit stays as the lock profile set it.
    if (!settings.administered) setBit(ed, setting::kParseTemporaryCopy, temporaryCopy);
    settings.changed = true;
    return true;
}

ScriptPathView scriptPathView(const Editor& ed, const Settings& settings) {
    return ScriptPathView{settings.scriptPath, !ed.setting(setting::kScriptPathLocked)};
}

bool acceptScriptPath(const Editor& ed, Settings& settings, const std::string& field) {
    // A path is accepted up to and including kLongestScriptPath bytes; when locked or too long,
    // neither the path nor the changed mark is touched.
    if (ed.setting(setting::kScriptPathLocked) || field.size() > kLongestScriptPath) return false;
    settings.scriptPath = field;
    settings.changed = true;
    return true;
}

} // namespace quillet
