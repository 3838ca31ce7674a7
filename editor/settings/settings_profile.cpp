// The settings profiles: the key table of "quillet.ini", loading, taking in changes, saving.
#include "editor/settings/settings_profile.h"

#include "editor/core/editor.h"
#include "editor/files/file_session.h"
#include "editor/settings/command_line.h"
#include "editor/settings/settings_administered.h"
#include "editor/settings/settings_script_path.h"
#include "platform/file_info.h"
#include "platform/paths.h"
#include "platform/private_file.h"

#include <cstdlib>
#include <fstream>

namespace quillet {

namespace {

using Raw = std::optional<std::string>;

// What the keys are read into and written from: the settings and the engine's fields.
struct KeyTargets {
    // The members are references, so a key's read writes straight into whatever they name: the
    // live settings and fields from targetsOf, or a Scratch's copies.
    Settings& s;
    std::uint32_t& flags;
    std::uint32_t& autosaveCount;
    std::string& autosaveText;
};

// Somewhere to decode a stored value without touching the real settings.
struct Scratch {
    // A Scratch starts as a copy of the current settings, so readDictionary's fallback still sees
    // the real storedScriptPath; the flags and autosave fields start at zero and are set by their
    // own keys' reads.
    explicit Scratch(const Settings& settings) : s(settings) {}
    KeyTargets targets() { return {s, flags, autosaveCount, autosaveText}; }
    Settings s;
    std::uint32_t flags = 0;
    std::uint32_t autosaveCount = 0;
    std::string autosaveText;
};

// Flags and Tabs tell readKeys which follow-up work a key that was taken in needs. Dictionary keys
// are written only once a dictionary is configured, and when they are missing they stay missing in
// seen_.
enum class KeyKind { Plain, Flags, Tabs, Dictionary };

// One row per profile key: its name, its kind, a decoder from stored bytes into targets and an
// encoder back to bytes; seen_ and save compare encoder output.
struct KeyBinding {
    const char* key;
    KeyKind kind;
    // Takes the stored bytes, or the default when they are missing or unusable.
    void (*read)(KeyTargets& t, const Raw& raw);
    std::string (*write)(const KeyTargets& t);
};

// A string value up to its NUL, when it fits a field of `field` bytes with that NUL.
std::optional<std::string> stringIn(const Raw& raw, std::size_t field) {
    if (!raw) return std::nullopt;
    // The text is cut at the first NUL; a value that has no NUL is taken whole.
    std::string text = raw->substr(0, raw->find('\0'));
    // The text must leave room for its NUL: with a 260-byte field, 259 bytes fit and 260 are
    // refused, so the caller's default is used.
    if (text.size() + 1 > field) return std::nullopt;
    return text;
}

// The NUL is appended so that stored strings are terminated, the form stringIn reads back.
std::string stringBytes(const std::string& text) {
    return text + '\0';
}

std::uint32_t wordOr(const Raw& raw, std::uint32_t fallback) {
    // A missing key or bytes that wordFromBytes refuses both give the fallback.
    std::optional<std::uint32_t> word = raw ? wordFromBytes(*raw) : std::nullopt;
    return word.value_or(fallback);
}

template <typename Record> Record recordOr(const Raw& raw, const Record& fallback) {
    // Each record type decodes itself with fromBytes; a missing key or a refusal gives the
    // fallback record.
    std::optional<Record> record = raw ? Record::fromBytes(*raw) : std::nullopt;
    return record.value_or(fallback);
}

// A tab size that may be used; 0 and anything above the largest stand for the default.
std::uint32_t tabSizeOr(std::uint32_t size, std::uint32_t fallback) {
    // Both 0 and anything above kLargestTabSize give the fallback.
    return size >= 1 && size <= kLargestTabSize ? size : fallback;
}

bool regularFile(const std::string& path) {
    platform::FileInfo info;
    // Directories and system files do not count.
    return platform::queryPathInfo(path, info) == platform::rc::NoError &&
           (info.attributes & (platform::attr::Directory | platform::attr::System)) == 0;
}

void readDictionary(KeyTargets& t, const Raw& raw) {
    // A stored name that is missing, empty or too long for its field gives the default.
    std::string name = stringIn(raw, kPathFieldSize).value_or("");
    if (!name.empty()) {
        // A stored name counts as configured and present without the file being checked.
        t.s.dictionary = name;
        t.s.dictionaryConfigured = t.s.dictionaryPresent = true;
        return;
    }
    // The default is built from the stored script path's directory, not from a path given with -@;
    // it counts only when a regular file is there, and then `changed` is set so that save writes
    // the key.
    t.s.dictionary =
        platform::joinPath(scriptDirectoryOf(t.s.storedScriptPath), kDefaultDictionaryName);
    t.s.dictionaryConfigured = t.s.dictionaryPresent = regularFile(t.s.dictionary);
    if (t.s.dictionaryConfigured) t.s.changed = true;
}

// In the order the keys are written at shut-down.
const KeyBinding kKeys[] = {
    {"Color", KeyKind::Plain,
     [](KeyTargets& t, const Raw& raw) { t.s.colors = recordOr(raw, ColorTable{}); },
     [](const KeyTargets& t) { return t.s.colors.toBytes(); }},
    {"Autosave Count", KeyKind::Plain,
     [](KeyTargets& t, const Raw& raw) {
         // The text form is kept in step with the count.
         t.autosaveCount = wordOr(raw, kDefaultAutosaveCount);
         t.autosaveText = std::to_string(t.autosaveCount);
     },
     [](const KeyTargets& t) { return wordBytes(t.autosaveCount); }},
    {"Flags", KeyKind::Flags,
     [](KeyTargets& t, const Raw& raw) { t.flags = wordOr(raw, setting::kDefaults); },
     [](const KeyTargets& t) { return wordBytes(t.flags); }},
    {"Tabsize", KeyKind::Tabs,
     [](KeyTargets& t, const Raw& raw) {
         // True size in the high 16 bits and expanded size in the low 16 bits: 0x00080004 gives
         // true 8 and expanded 4. Each half falls back on its own, and a missing key (0) gives
         // both defaults.
         std::uint32_t word = wordOr(raw, 0);
         t.s.trueTabSize = tabSizeOr(word >> 16, kDefaultTrueTabSize);
         t.s.expandedTabSize = tabSizeOr(word & 0xFFFF, kDefaultExpandedTabSize);
     },
     [](const KeyTargets& t) { return wordBytes(t.s.trueTabSize << 16 | t.s.expandedTabSize); }},
    {"PrntIndent", KeyKind::Plain,
     [](KeyTargets& t, const Raw& raw) { t.s.printIndent = wordOr(raw, 0); },
     [](const KeyTargets& t) { return wordBytes(t.s.printIndent); }},
    {"FontExtra", KeyKind::Plain,
     [](KeyTargets& t, const Raw& raw) { t.s.screenFontExtra = recordOr(raw, FontExtra{}); },
     [](const KeyTargets& t) { return t.s.screenFontExtra.toBytes(); }},
    {"PrFtExtra", KeyKind::Plain,
     [](KeyTargets& t, const Raw& raw) { t.s.printerFontExtra = recordOr(raw, FontExtra{}); },
     [](const KeyTargets& t) { return t.s.printerFontExtra.toBytes(); }},
    {"Fontsize", KeyKind::Plain,
     [](KeyTargets& t, const Raw& raw) { t.s.screenFont = recordOr(raw, defaultFontAttributes()); },
     [](const KeyTargets& t) { return t.s.screenFont.toBytes(); }},
    {"PrFtsize", KeyKind::Plain,
     [](KeyTargets& t, const Raw& raw) {
         t.s.printerFont = recordOr(raw, defaultFontAttributes());
     },
     [](const KeyTargets& t) { return t.s.printerFont.toBytes(); }},
    {"Parse Command", KeyKind::Plain,
     [](KeyTargets& t, const Raw& raw) {
         t.s.parseCommand = stringIn(raw, kPathFieldSize).value_or(kDefaultParseCommand);
     },
     [](const KeyTargets& t) { return stringBytes(t.s.parseCommand); }},
    {"FontTitle", KeyKind::Plain,
     [](KeyTargets& t, const Raw& raw) {
         t.s.screenFontTitle = stringIn(raw, kTitleFieldSize).value_or(kDefaultFontTitle);
     },
     [](const KeyTargets& t) { return stringBytes(t.s.screenFontTitle); }},
    {"PrFtTitle", KeyKind::Plain,
     [](KeyTargets& t, const Raw& raw) {
         t.s.printerFontTitle = stringIn(raw, kTitleFieldSize).value_or(kDefaultFontTitle);
     },
     [](const KeyTargets& t) { return stringBytes(t.s.printerFontTitle); }},
    {"PrntHead", KeyKind::Plain,
     [](KeyTargets& t, const Raw& raw) {
         t.s.printHeader = stringIn(raw, kPathFieldSize).value_or(kDefaultPrintHeader);
     },
     [](const KeyTargets& t) { return stringBytes(t.s.printHeader); }},
    {"PrntPdf", KeyKind::Plain,
     [](KeyTargets& t, const Raw& raw) {
         // value_or evaluates defaultPdfPath() on every read of this key; an empty stored path is
         // then replaced by the default as well.
         t.s.printPdf = stringIn(raw, kPathFieldSize).value_or(defaultPdfPath());
         if (t.s.printPdf.empty()) t.s.printPdf = defaultPdfPath();
     },
     [](const KeyTargets& t) { return stringBytes(t.s.printPdf); }},
    {"Parse Script", KeyKind::Plain,
     [](KeyTargets& t, const Raw& raw) {
         t.s.parseScript = stringIn(raw, kPathFieldSize).value_or(kDefaultParseScript);
     },
     [](const KeyTargets& t) { return stringBytes(t.s.parseScript); }},
    {"Dict", KeyKind::Dictionary, readDictionary,
     [](const KeyTargets& t) { return stringBytes(t.s.dictionary); }},
    {"dicPre", KeyKind::Dictionary,
     [](KeyTargets& t, const Raw& raw) {
         // dicPre is a Dictionary key, so it is only written once a dictionary is configured.
         t.s.dictionaryThreshold = wordOr(raw, kDefaultDictionaryThreshold);
     },
     [](const KeyTargets& t) { return wordBytes(t.s.dictionaryThreshold); }},
};

using Seen = std::map<std::string, std::optional<std::string>>;

// Whether any key was taken in, and whether Flags or Tabsize was among them.
struct Taken {
    bool any = false;
    bool flags = false;
    bool tabs = false;
};

// A key's value as `seen` keeps it: the form this copy writes it in, so a key that another copy
// stored for the first time with the value this copy already had (its default) is no change. A
// missing dictionary key stays missing there: the default found in the script directory is
// written at shut-down.
std::optional<std::string> seenForm(const KeyBinding& k, const Raw& raw, const KeyTargets& t) {
    // A missing dictionary key is recorded as missing, not as this copy's default, so shut-down
    // still writes the default it found.
    if (k.kind == KeyKind::Dictionary && !raw) return std::nullopt;
    return k.write(t);
}

// Reads every key, or with `onlyChanged` only those whose value differs from `seen`.
Taken readKeys(platform::Profile& profile, KeyTargets& t, Seen& seen, bool onlyChanged) {
    Taken taken;
    // One scratch copy serves every key: each key decodes into and writes from its own fields.
    std::optional<Scratch> scratch;
    // The scratch copy is only needed when keys are being compared.
    if (onlyChanged) scratch.emplace(t.s);
    for (const KeyBinding& k : kKeys) {
        Raw raw = profile.queryData(kSettingsApplication, k.key);
        if (scratch) {
            KeyTargets decoded = scratch->targets();
            // Decoding into the scratch first lets a key be compared without disturbing the live
            // settings.
            k.read(decoded, raw);
            auto it = seen.find(k.key);
            // A key never seen before is always taken; a seen key whose encoding matches is
            // skipped.
            if (it != seen.end() && it->second == seenForm(k, raw, decoded)) continue;
        }
        k.read(t, raw);
        // The re-encoded value is recorded, not the raw bytes: a stored Tabsize of 0 is recorded
        // as the defaults' encoding, so a later save of those defaults counts as no change.
        seen[k.key] = seenForm(k, raw, t);
        taken.any = true;
        taken.flags = taken.flags || k.kind == KeyKind::Flags;
        taken.tabs = taken.tabs || k.kind == KeyKind::Tabs;
    }
    return taken;
}

KeyTargets targetsOf(Settings& s, Editor& ed, FileSession& session) {
    // Binds the live settings, the editor's flags word and the session's autosave fields.
    return {s, ed.settings, session.autosaveCount, session.autosaveText};
}

bool isFolder(const std::string& path) {
    platform::FileInfo info;
    // An empty path is refused without a query.
    return !path.empty() && platform::queryPathInfo(path, info) == platform::rc::NoError &&
           (info.attributes & platform::attr::Directory) != 0;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs, with $HOME replaced; "" when unset.
std::string documentsFolderSetting(const std::string& home) {
    // XDG_CONFIG_HOME is used when it is set and not empty; otherwise $HOME/.config.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string folder =
        config && *config ? std::string(config) : platform::joinPath(home, ".config");
    std::ifstream in(platform::joinPath(folder, "user-dirs.dirs"));
    const std::string key = "XDG_DOCUMENTS_DIR=";
    for (std::string line; std::getline(in, line);) {
        // Only lines that begin with the key are considered, and the first one wins; an unreadable
        // file gives no lines and so "".
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        // Surrounding double quotes are removed.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Only a leading "$HOME" is replaced: "$HOME/Docs" with home /home/u gives /home/u/Docs.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        return value;
    }
    return {};
}

} // namespace

std::string defaultPdfPath() {
    const char* homeVariable = std::getenv("HOME");
    // An unset or empty HOME gives "/".
    const std::string home = homeVariable && *homeVariable ? homeVariable : "/";
    std::string folder = documentsFolderSetting(home);
    // The folder falls back to home/Documents and then to home itself when the setting names no
    // existing folder.
    if (!isFolder(folder)) folder = platform::joinPath(home, "Documents");
    if (!isFolder(folder)) folder = home;
    return platform::joinPath(folder, kDefaultPdfName);
}

SettingsStore::SettingsStore(std::string userProfilePath)
    : userProfile_(std::move(userProfilePath)) {}

SettingsStore::~SettingsStore() = default;

std::string SettingsStore::scriptDirectory() const {
    return scriptDirectoryOf(settings_.scriptPath);
}

std::string SettingsStore::privateProfilePath() const {
    // Empty while no private profile is open.
    return privateProfile_ ? privateProfile_->path() : std::string();
}

bool SettingsStore::openPrivate(const std::string& folder, EditorUi& ui, bool atStartUp) {
    auto profile =
        std::make_unique<platform::Profile>(platform::joinPath(folder, kPrivateProfileName));
    bool usable;
    // A copy that writes creates the profile and then requires it to be readable. Otherwise an
    // existing readable file or a missing one is accepted, since this copy never creates it.
    if (writes_) {
        usable = profile->create() == platform::rc::NoError && readableFile(profile->path());
    } else {
        platform::FileInfo info;
        const platform::ReturnCode found = platform::queryPathInfo(profile->path(), info);
        usable = readableFile(profile->path()) || found == platform::rc::FileNotFound ||
                 found == platform::rc::PathNotFound;
    }
    // The caption is the profile's name. At start-up the window is asked to close; later the old
    // profile stays in use.
    if (!usable) {
        ui.messageBox(kPrivateProfileName, kCannotOpenIniText, Buttons::Ok, Icon::Error);
        if (atStartUp) ui.requestClose();
        return false;
    }
    // recent_ is re-attached with the new profile so the recent ring lives in the same profile as
    // the keys.
    privateProfile_ = std::move(profile);
    recent_.attach(privateProfile_.get());
    return true;
}

bool SettingsStore::applyLockProfile(Editor& ed, bool atStartUp) {
    const std::string path = lockProfilePath();
    std::optional<std::uint32_t> word;
    // At start-up readAdministeredFlags applies the bits and reports an open failure; the lock
    // word is then read again only to record it in seenLockWord_.
    if (atStartUp) {
        bool opened = false;
        ed.settings = readAdministeredFlags(ed.window(), path, ed.settings, opened);
        if (!opened) return false;
        readLockWord(path, word);
    } else if (!readLockWord(path, word)) {
        // Later, an unreadable lock profile leaves both the settings word and seenLockWord_ as
        // they were.
        return true; // perhaps being replaced just now: the bits stay as they are
    } else {
        ed.settings = administeredWord(word, ed.settings);
    }
    // Recorded so reloadChanged can tell when the lock word changes.
    seenLockWord_ = word;
    return true;
}

void SettingsStore::applyTabSizes(Editor& ed) {
    // The working size comes from the mode that the flags now select.
    setTabSize(ed, trueTabs(ed) ? settings_.trueTabSize : settings_.expandedTabSize);
}

int SettingsStore::load(Editor& ed, FileSession& session, const StartOptions& options,
                        const ScriptPathPrompt& askScriptPath) {
    // Everything is reset, so load can run again; recent_ is detached until the new private
    // profile opens.
    settings_ = Settings{};
    seen_.clear();
    seenLockWord_.reset();
    privateProfile_.reset();
    recent_.attach(nullptr);

    // The raw bytes are kept so later reloads and saves can tell whether the key changed.
    seenScriptPath_ = userProfile_.queryData(kSettingsApplication, kScriptPathKey);
    std::string stored = stringIn(seenScriptPath_, kPathFieldSize).value_or("");
    // Without a stored path, the default is offered to the prompt; an empty, too long or withheld
    // answer keeps the default, and an accepted one marks the settings changed.
    if (stored.empty()) {
        stored = defaultScriptPath();
        if (askScriptPath) {
            std::optional<std::string> chosen = askScriptPath(stored);
            if (chosen && !chosen->empty() && chosen->size() <= kLongestScriptPath) {
                stored = *chosen;
                settings_.changed = true;
            }
        }
    }
    settings_.storedScriptPath = stored;

    // The editor lock is held for the rest of the load.
    EditorLock::Guard guard(ed.lock);
    const std::string folder = scriptDirectoryOf(stored);
    placeTemplate(session, folder);
    settings_.administered = administeredMode();
    // A new user's script folder is made for the library, in batch mode too (where no profile is
    // written); it is the user's alone.
    if (writes_ || !shippedScripts_.empty()) platform::createFolders(folder, 0700);
    // Failure ends the load with 0 after the window has been asked to close.
    if (!openPrivate(folder, ed.window(), true)) return 0;
    installShippedScripts(shippedScripts_, folder);
    installShippedDictionary(shippedScripts_, folder);

    KeyTargets targets = targetsOf(settings_, ed, session);
    // Every key is read into the live settings, which fills seen_.
    readKeys(*privateProfile_, targets, seen_, false);
    // The lock profile comes after the keys so that its bits override the stored Flags; failure
    // gives 0.
    if (settings_.administered && !applyLockProfile(ed, true)) return 0;
    // The redirect choice mirrors its flag bit; save copies it back before writing Flags.
    settings_.parseFromStandardError = ed.setting(setting::kParseStandardError);
    applyTabSizes(ed);

    // A -@ path replaces the script path for this run only: scriptPathGiven stops save from
    // storing it and reloadChanged from replacing it.
    if (options.scriptPath) {
        settings_.scriptPath = resolveName(session, *options.scriptPath);
        settings_.scriptPathGiven = true;
    } else {
        settings_.scriptPath = stored;
    }
    return 1;
}

bool SettingsStore::reloadChanged(Editor& ed, FileSession& session) {
    // Nothing is reloaded before a successful load.
    if (!loaded()) return false;
    EditorLock::Guard guard(ed.lock);
    bool any = false;

    Raw scriptPath = userProfile_.queryData(kSettingsApplication, kScriptPathKey);
    // The raw bytes are compared, so an unchanged key costs nothing more.
    if (scriptPath != seenScriptPath_) {
        std::string path = stringIn(scriptPath, kPathFieldSize).value_or("");
        // An empty, too long or unchanged path only updates seenScriptPath_.
        if (!path.empty() && path != settings_.storedScriptPath) {
            const std::string folder = scriptDirectoryOf(path);
            // The private profile moves only when the folder changes. If the new one cannot be
            // opened, false returns before seenScriptPath_ is updated, so the next reload tries
            // again.
            if (folder != scriptDirectoryOf(settings_.storedScriptPath)) {
                // The old profile stays in use when the new one cannot be opened.
                if (!openPrivate(folder, ed.window(), false)) return false;
                // With seen_ empty, readKeys below takes every key from the profile in the new
                // place.
                seen_.clear(); // every key now comes from the profile in the new place
                placeTemplate(session, folder);
                installShippedScripts(shippedScripts_, folder);
                installShippedDictionary(shippedScripts_, folder);
            }
            settings_.storedScriptPath = path;
            // A path given with -@ stays in force for this run.
            if (!settings_.scriptPathGiven) settings_.scriptPath = path;
            any = true;
        }
        seenScriptPath_ = std::move(scriptPath);
    }

    KeyTargets targets = targetsOf(settings_, ed, session);
    // Only keys whose encoding differs from seen_ are taken in.
    Taken taken = readKeys(*privateProfile_, targets, seen_, true);
    any = any || taken.any;
    if (settings_.administered) {
        std::optional<std::uint32_t> lockWord;
        // The lock counts as changed only when it is readable and its word differs from the last
        // one recorded.
        bool lockChanged = readLockWord(lockProfilePath(), lockWord) && lockWord != seenLockWord_;
        // A Flags key taken from the private profile overwrote the administered bits, so the lock
        // profile is applied again.
        if (taken.flags || lockChanged) applyLockProfile(ed, false);
        any = any || lockChanged;
    }
    if (taken.flags) settings_.parseFromStandardError = ed.setting(setting::kParseStandardError);
    // A changed tab mode or tab size resets the working size.
    if (taken.flags || taken.tabs) applyTabSizes(ed);
    return any;
}

void SettingsStore::save(Editor& ed, FileSession& session) {
    // Nothing is saved before a load or by a copy that does not write.
    if (!loaded() || !writes_) return;
    EditorLock::Guard guard(ed.lock);
    // The script path goes to the user profile only when it was not given with -@ and differs from
    // the bytes last seen; this happens before the `changed` check, so it is saved even when
    // nothing else changed.
    if (!settings_.scriptPathGiven) {
        std::string bytes = stringBytes(settings_.scriptPath);
        if (seenScriptPath_ != bytes) {
            userProfile_.writeString(kSettingsApplication, kScriptPathKey, settings_.scriptPath);
            seenScriptPath_ = std::move(bytes);
        }
    }
    if (!settings_.changed) return;
    // The redirect choice is folded into the flags word before Flags is encoded.
    if (settings_.parseFromStandardError)
        ed.settings |= setting::kParseStandardError;
    else
        ed.settings &= ~setting::kParseStandardError;
    KeyTargets targets = targetsOf(settings_, ed, session);
    for (const KeyBinding& k : kKeys) {
        // Dictionary keys are skipped while no dictionary is configured.
        if (k.kind == KeyKind::Dictionary && !settings_.dictionaryConfigured) continue;
        std::string value = k.write(targets);
        auto it = seen_.find(k.key);
        // A key whose encoding matches what this copy last read or wrote is left alone, so a value
        // another copy stored since then is not overwritten.
        if (it != seen_.end() && it->second == value) continue;
        privateProfile_->writeData(kSettingsApplication, k.key, value);
        seen_[k.key] = std::move(value);
    }
}

} // namespace quillet
