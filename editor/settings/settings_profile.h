// The editor's settings: the user profile's start-up script path, every key of the private
// profile "quillet.ini" with its format and default, loading at start-up, taking in what another
// copy changed, and writing at shut-down.
//
// Binary keys are taken only when their stored size is exact and strings only when they fit
// their field; anything else leaves the default. The settings word itself is Editor::settings,
// the working tab size Editor::tabSize and the autosave count FileSession::autosaveCount; the
// rest lives in `Settings`. Used from the window's thread only.
#pragma once

#include "editor/files/shipped_scripts.h"
#include "editor/settings/recent_files.h"
#include "editor/settings/settings_records.h"
#include "platform/profile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quillet {

struct Editor;
struct FileSession;
struct StartOptions;
class EditorUi;

inline constexpr const char* kScriptPathKey = "Script Path "; // with its trailing blank
inline constexpr const char* kPrivateProfileName = "quillet.ini";
// String fields: the longest text is one less (the NUL).
inline constexpr std::size_t kPathFieldSize = 260;
inline constexpr std::size_t kTitleFieldSize = 42;

inline constexpr std::uint32_t kDefaultTrueTabSize = 8;
inline constexpr std::uint32_t kDefaultExpandedTabSize = 4;
inline constexpr std::uint32_t kDefaultAutosaveCount = 100;
inline constexpr std::uint32_t kDefaultDictionaryThreshold = 70;
inline constexpr const char* kDefaultDictionaryName = kShippedDictionaryName;
inline constexpr const char* kDefaultFontTitle = "Unintialised Monospaced";
inline constexpr const char* kDefaultPrintHeader = "($$(date) $$(time)) $$(file) Page $$(page)";
inline constexpr const char* kDefaultPdfName = "quillet-print.pdf";

// Where the "PDF file" print queue writes by default: "quillet-print.pdf" in the user's documents
// folder (XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents), or in the
// home folder when that folder does not exist.
std::string defaultPdfPath();

// The settings outside the engine's own records, with their defaults.
struct Settings {
    ColorTable colors;
    FontAttributes screenFont = defaultFontAttributes();
    FontExtra screenFontExtra;
    std::string screenFontTitle = kDefaultFontTitle;
    FontAttributes printerFont = defaultFontAttributes();
    FontExtra printerFontExtra;
    std::string printerFontTitle = kDefaultFontTitle;
    std::string printHeader = kDefaultPrintHeader;
    std::uint32_t printIndent = 0;
    std::string printPdf = defaultPdfPath(); // "PrntPdf": the "PDF file" queue's file
    std::uint32_t trueTabSize = kDefaultTrueTabSize;         // used with the true-tabs bit
    std::uint32_t expandedTabSize = kDefaultExpandedTabSize; // used without it
    std::string parseCommand = kDefaultParseCommand;
    std::string parseScript = kDefaultParseScript;
    std::string dictionary;
    bool dictionaryConfigured = false; // "Dict" and "dicPre" are written only when set
    // Check Spelling is offered: a dictionary is configured, and it loaded when it was last
    // loaded (the spell checker's present flag).
    bool dictionaryPresent = false;
    std::uint32_t dictionaryThreshold = kDefaultDictionaryThreshold;
    bool parseFromStandardError = true; // the redirect choice; bit 0x4 follows it at shut-down
    // Set by every settings dialog's OK, the colour drop, the font dialog, menu 2310 and a
    // default dictionary that was found: the private profile is written at shut-down only then.
    bool changed = false;

    std::string scriptPath;       // the start-up script path of this run (-@ when given)
    std::string storedScriptPath; // the user profile's, which places "quillet.ini"
    bool scriptPathGiven = false; // -@: the user profile's path is not written back
    bool administered = false;    // QLTE_INIPATH is set
};

// Asks the user for the start-up script path (the "Set Script Startup Path and File" dialog,
// showing `proposed`); nothing when cancelled.
using ScriptPathPrompt = std::function<std::optional<std::string>(const std::string& proposed)>;

class SettingsStore {
public:
    explicit SettingsStore(std::string userProfilePath = platform::Profile::userProfilePath());
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // loadSettings: the start-up script path (asking for one when the user profile has none),
    // the template path, "quillet.ini" in the script directory (created with its folder when
    // missing), every key, the lock profile's bits in administered mode, the tab sizes, and the
    // -@ path. 1 on success; 0 when a profile cannot be opened (the box was shown and the window
    // asked to close).
    int load(Editor& ed, FileSession& session, const StartOptions& options,
             const ScriptPathPrompt& askScriptPath = {});
    // The change notice: takes in every key another copy (or the administrator) has changed
    // since it was last read or written here, leaving this copy's other values (also unsaved
    // ones) alone. A new start-up script path in the user profile moves to the "quillet.ini" it
    // places. True when anything was taken; the window then repaints. The window calls it from
    // a timer and when it is activated.
    bool reloadChanged(Editor& ed, FileSession& session);
    // saveSettings: the start-up script path unless -@ gave one; with the settings-changed flag,
    // bit 0x4 from the redirect choice and every key whose value differs from what was last
    // read or written (so a key another copy changed meanwhile is not overwritten by an
    // unchanged one). Write errors are not reported.
    void save(Editor& ed, FileSession& session);

    // Batch mode reads the settings and writes none: a missing "quillet.ini" is then read as
    // empty instead of being created, and save() writes nothing.
    void readOnly() { writes_ = false; }

    bool loaded() const { return privateProfile_ != nullptr; }
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    // The directory of the start-up script path in use: where scripts are looked up.
    std::string scriptDirectory() const;
    std::string privateProfilePath() const;
    RecentFiles& recentFiles() { return recent_; }
    // Where the shipped script library is copied from (shippedScriptFolder() unless set; empty:
    // nothing is copied).
    void setShippedScripts(std::string folder) { shippedScripts_ = std::move(folder); }

private:
    bool openPrivate(const std::string& folder, EditorUi& ui, bool atStartUp);
    bool applyLockProfile(Editor& ed, bool atStartUp);
    void applyTabSizes(Editor& ed);

    platform::Profile userProfile_;
    std::unique_ptr<platform::Profile> privateProfile_;
    Settings settings_;
    RecentFiles recent_;
    // Each key's value, in the form this copy writes it, as last read or written here.
    std::map<std::string, std::optional<std::string>> seen_;
    // The user profile's start-up script path and the lock profile's word as last seen.
    std::optional<std::string> seenScriptPath_;
    std::optional<std::uint32_t> seenLockWord_;
    bool writes_ = true;
    std::string shippedScripts_ = shippedScriptFolder();
};

} // namespace quillet
