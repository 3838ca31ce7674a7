// What the settings dialogs show and do, without the dialogs: File management (3810), Tab Size
// (3200), Setup Parse Profile (3700) and "Set Script Startup Path and File" (3600). The window
// builds each dialog from its view, calls these on the user's actions, and shows the help panel.
#pragma once

#include "editor/core/settings_word.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

struct Editor;
struct Settings;
class EditorUi;

// A check box that shows and sets one bit of the settings word.
struct SettingCheckBox {
    int id;
    const char* text;
    std::uint32_t bit;
};

// File management (menu 2306, dialog 3810).
inline constexpr int kFileManagementDialog = 3810;
inline constexpr int kFileManagementHelp = 505;
inline constexpr std::array<SettingCheckBox, 8> kFileManagementBoxes{{
    {3811, "Save the EO~F Character", setting::kSaveEofCharacter},
    {3812, "Enable f~ile share locking", setting::kShareLocking},
    {3822, "Lock ~Script path dialog", setting::kScriptPathLocked},
    {3813, "Lock ~parse profile settings", setting::kParseProfileLocked},
    {3814, "~Enable parsing", setting::kParsingEnabled},
    {3815, "Enable o~wnership claiming", setting::kOwnershipClaiming},
    {3820, "~Lock Spell Check settings", setting::kSpellSettingsLocked},
    {3821, "Lock ~Tab settings", setting::kTabSettingsLocked},
}};

struct FileManagementView {
    std::uint32_t checked = 0; // the settings word: box i is checked when its bit is set
    bool enabled = true;       // the boxes and "~Ok"; off in administered mode
};
FileManagementView fileManagementView(const Editor& ed, const Settings& settings);
// "~Ok": stores the eight boxes' bits from `checked` and marks the settings changed. False (and
// nothing stored) in administered mode.
bool acceptFileManagement(Editor& ed, Settings& settings, std::uint32_t checked);

// Tab Size (menu 2304, dialog 3200).
inline constexpr int kTabSizeDialog = 3200;
inline constexpr int kTabSizeHelp = 503;
inline constexpr int kTabSizeField = 3202;
inline constexpr int kTrueTabsBox = 3201;

struct TabSizeView {
    std::string field;     // the working tab size, shown selected
    bool trueTabs = false; // "~Use true tabs"
    bool enabled = true;   // the box, the field and "~Ok"; off with "Lock ~Tab settings"
};
TabSizeView tabSizeView(const Editor& ed);
// The field's tab size: decimal digits, above 512 taken as 512; nothing for 0 or other text
// (a size outside 1-512 is never used).
std::optional<std::uint32_t> tabSizeFromField(const std::string& field);
// "~Use true tabs" toggled: the field's size is kept for the mode being left (when usable), the
// true-tabs bit switches and the other mode's size becomes the working size. Returns the text the
// field shows now. Nothing changes while the tab settings are locked.
std::string toggleTrueTabs(Editor& ed, Settings& settings, const std::string& field);
// "~Ok": the field's size for the chosen mode, as the working size; marks the settings changed.
// False (dialog stays open) when the field holds no usable size or the settings are locked.
bool acceptTabSize(Editor& ed, Settings& settings, const std::string& field);

// Setup Parse Profile (menu 2308, dialog 3700).
inline constexpr int kParseProfileDialog = 3700;
inline constexpr int kParseProfileHelp = 508;

struct ParseProfileView {
    std::vector<std::string> scripts; // combination box 3702: the script directory's *.SCR
    std::string parseScript;          // shown in 3702
    std::string parseCommand;         // entry field 3701
    bool standardError = true;        // "STD~ERR" (3705) checked, else "~STDOUT" (3704)
    bool temporaryCopy = false;       // "~Use temporary file" (3706)
    bool temporaryCopyEnabled = true; // outside administered mode and while not locked
    bool enabled = true;              // the other controls and "~Ok"; off while locked
};
ParseProfileView parseProfileView(const Editor& ed, const Settings& settings,
                                  const std::string& scriptDirectory, EditorUi& ui);
// Choosing a script in 3702 sets "Parse Script" at once.
void chooseParseScript(Settings& settings, const std::string& name);
// The radio buttons set the redirect choice at once.
void chooseParseRedirect(Settings& settings, bool standardError);
// "~Ok": stores the command and the temporary-copy bit and marks the settings changed. False
// (nothing stored) while the profile is locked or when the command is longer than 259 bytes (a
// command is never cut: a cut command could do something else).
bool acceptParseProfile(Editor& ed, Settings& settings, const std::string& command,
                        bool temporaryCopy);

// The script files of a directory ("*.SCR", any case, normal files), sorted by name. A search
// failure other than "no files" shows "@SetFullScriptListFirst *.SCR".
std::vector<std::string> listScripts(const std::string& scriptDirectory, EditorUi& ui);

// "Set Script Startup Path and File" (menu 2307, dialog 3600; at start-up without a path).
inline constexpr int kScriptPathDialog = 3600;
inline constexpr int kScriptPathHelp = 507;

struct ScriptPathView {
    std::string field;   // the start-up script path
    bool enabled = true; // the field and "~Ok"; off with "Lock ~Script path dialog"
};
ScriptPathView scriptPathView(const Editor& ed, const Settings& settings);
// "~Ok": the field becomes the start-up script path for later script look-ups and is saved with
// the settings. False (nothing changed) when locked or longer than 259 bytes.
bool acceptScriptPath(const Editor& ed, Settings& settings, const std::string& field);

} // namespace quillet
