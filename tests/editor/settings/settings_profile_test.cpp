// Tests of the settings profiles: defaults, exact sizes, round trips, -@, administered mode, the
// fatal cases, and two copies taking in each other's changes.
#include "editor/settings/settings_profile.h"

#include "editor/files/file_session.h"
#include "editor/settings/command_line.h"
#include "editor/settings/settings_administered.h"
#include "editor/settings/settings_script_path.h"
#include "temp_dir.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace quillet;
using platform::Profile;

// Sets an environment variable for one test.
class ScopedEnv {
public:
    // The constructor saves any earlier value before overwriting it, so the destructor can put the
    // environment back as it found it.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // When the variable had no value before the test, it is removed, not set to an empty string.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name passed in must outlive this object; the tests pass
    // string literals.
    const char* name_;
    std::optional<std::string> old_;
};

// One editor copy: its engine, session and settings store, with its profiles in the test folder.
struct Copy {
    // Every copy built on the same folder shares one user profile, user.ini, so two copies in one
    // test see each other's saved changes.
    explicit Copy(const testing_support::TempDir& dir) : store(dir.file("user.ini")) {
        session.workingDirectory = dir.path();
    }
    // The callback stands in for the dialog that asks for a script path. It records each proposed
    // path and returns the test's answer, which is empty unless a test sets it. The return value
    // is 1 on a successful load and 0 on a fatal one.
    int load(const StartOptions& options = {}) {
        return store.load(te.ed, session, options, [this](const std::string& proposed) {
            prompts.push_back(proposed);
            return answer;
        });
    }
    editor_testing::TestEditor te;
    // These reference members rely on declaration order: te and store are declared before ed and
    // s, so they are built before the references bind to them.
    Editor& ed = te.ed;
    FileSession session = makeFileSession();
    SettingsStore store;
    Settings& s = store.settings();
    std::vector<std::string> prompts;
    std::optional<std::string> answer;
};

// Each test gets a fresh folder whose user profile already names scripts/MAIN.SCR. The private
// profile is therefore expected beside it, at scripts/quillet.ini.
class SettingsTest : public ::testing::Test {
protected:
    // Writing the script path up front means load has no need to prompt, unless a test removes the
    // key again.
    SettingsTest() {
        Profile user(dir.file("user.ini"));
        user.writeString(kSettingsApplication, kScriptPathKey, scriptPath());
    }
    std::string scriptPath() const { return dir.file("scripts/MAIN.SCR"); }
    std::string iniPath() const { return dir.file("scripts/quillet.ini"); }
    Profile& ini() { return ini_; }

    testing_support::TempDir dir;
    // This member is declared after dir, so the folder exists by the time the path is taken from
    // it.
    Profile ini_{dir.file("scripts/quillet.ini")};
};

TEST_F(SettingsTest, AMissingPrivateProfileIsCreatedAndEveryKeyHasItsDefault) {
    Copy c(dir);
    ASSERT_EQ(c.load(), 1);
    struct stat st;
    // A zero return from stat shows that load created the private profile file.
    EXPECT_EQ(::stat(iniPath().c_str(), &st), 0);
    // The fixture supplied a script path, so the prompt callback must never run.
    EXPECT_TRUE(c.prompts.empty());
    EXPECT_EQ(c.ed.settings, 0xAA46u);
    EXPECT_EQ(c.s.trueTabSize, 8u);
    EXPECT_EQ(c.s.expandedTabSize, 4u);
    EXPECT_EQ(workingTabSize(c.ed), 8u); // the default word has true tabs on
    EXPECT_EQ(c.session.autosaveCount, 100u);
    EXPECT_EQ(c.session.autosaveText, "100");
    EXPECT_EQ(c.s.colors, ColorTable{});
    EXPECT_EQ(c.s.colors.background, (ColorEntry{0x10, 0xFFFFFF}));
    EXPECT_EQ(c.s.screenFont.face(), "System Monospaced");
    EXPECT_EQ(c.s.screenFont.maxBaselineExtent, 20);
    EXPECT_EQ(c.s.screenFont.averageCharWidth, 9);
    EXPECT_EQ(c.s.screenFontExtra, (FontExtra{0, 100}));
    EXPECT_EQ(c.s.screenFontTitle, "Unintialised Monospaced");
    EXPECT_EQ(c.s.printHeader, "($$(date) $$(time)) $$(file) Page $$(page)");
    EXPECT_EQ(c.s.printPdf, defaultPdfPath());
    // A new profile parses with the system's C compiler and steps with the shipped find script.
    EXPECT_EQ(c.s.parseCommand, "cc -c -Wall -o /dev/null $$(file)");
    EXPECT_EQ(c.s.parseScript, "GCCERR.SCR");
    EXPECT_TRUE(c.s.parseFromStandardError);
    EXPECT_FALSE(c.s.dictionaryConfigured);
    EXPECT_EQ(c.s.dictionary, dir.file("scripts/english.dic"));
    EXPECT_EQ(c.s.dictionaryThreshold, 70u);
    // Freshly filled defaults do not count as a change, so a save right after this load writes
    // nothing (see NothingIsWrittenWithoutAChange).
    EXPECT_FALSE(c.s.changed);
    EXPECT_EQ(c.s.scriptPath, scriptPath());
    EXPECT_EQ(c.store.scriptDirectory(), dir.file("scripts"));
    EXPECT_EQ(c.session.templatePath, dir.file("scripts/quillet.eas"));
}

TEST_F(SettingsTest, WithoutAScriptPathTheUserIsAskedAndTheAnswerPlacesTheProfile) {
    // Removing the key forces load to ask for a path. The proposed path is defaultScriptPath(),
    // and the answer chooses the folder the private profile goes into.
    Profile(dir.file("user.ini")).removeKey(kSettingsApplication, kScriptPathKey);
    Copy c(dir);
    c.answer = dir.file("chosen/START.SCR");
    ASSERT_EQ(c.load(), 1);
    EXPECT_EQ(c.prompts, std::vector<std::string>{defaultScriptPath()});
    EXPECT_EQ(c.s.scriptPath, dir.file("chosen/START.SCR"));
    EXPECT_EQ(c.store.privateProfilePath(), dir.file("chosen/quillet.ini"));
    // A path taken from the prompt marks the settings changed, which is what lets the save below
    // store it in user.ini.
    EXPECT_TRUE(c.s.changed);
    c.store.save(c.ed, c.session);
    EXPECT_EQ(Profile(dir.file("user.ini")).queryString(kSettingsApplication, kScriptPathKey),
              dir.file("chosen/START.SCR"));
}

TEST_F(SettingsTest, EveryValueSurvivesASaveWithItsExactSize) {
    Copy a(dir);
    ASSERT_EQ(a.load(), 1);
    // Bit 0x4 is set on reload because parseFromStandardError is true. Saving 0x00100B53 therefore
    // reads back as 0x00100B53 | 0x4 = 0x00100B57.
    a.ed.settings = 0x00100B53; // without bit 0x4: the redirect choice decides it
    a.s.parseFromStandardError = true;
    a.s.colors.markBackground.rgb = 0x00FF00;
    a.s.screenFont.setFace("Mono");
    a.s.screenFont.maxBaselineExtent = 31;
    a.s.printerFont.averageCharWidth = 12;
    a.s.screenFontExtra = {1, 120};
    a.s.printerFontExtra = {0, 80};
    a.s.screenFontTitle = "Mono 12";
    a.s.printerFontTitle = "Printer";
    a.s.printHeader = "$$(name)";
    a.s.printIndent = 77;
    a.s.printPdf = "/x/my prints/$out.pdf";
    // A true tab size of 512 is the largest accepted value (see
    // TabSizesOutsideOneTo512AreNeverUsed), so it must survive the round trip.
    a.s.trueTabSize = 512;
    a.s.expandedTabSize = 3;
    a.session.autosaveCount = 250;
    a.s.parseCommand = "cc -c $$(file)";
    a.s.parseScript = "CC.SCR";
    a.s.dictionary = "/d/words.dic";
    a.s.dictionaryConfigured = true;
    a.s.dictionaryThreshold = 85;
    a.s.changed = true;
    a.store.save(a.ed, a.session);

    struct Size {
        const char* key;
        std::size_t size;
    };
    // Binary values have fixed sizes. Strings are stored with their terminating null: "cc -c
    // $$(file)" is 14 characters and stores as 15, "Mono 12" as 8, and "/d/words.dic" as 12 + 1 =
    // 13.
    for (const Size& k : {Size{"Flags", 4},
                          {"Color", 24},
                          {"Fontsize", 56},
                          {"FontExtra", 8},
                          {"PrFtsize", 56},
                          {"PrFtExtra", 8},
                          {"Tabsize", 4},
                          {"PrntIndent", 4},
                          {"Autosave Count", 4},
                          {"dicPre", 4},
                          {"Parse Command", 15},
                          {"FontTitle", 8},
                          {"Dict", 13}}) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(ini().querySize(kSettingsApplication, k.key), k.size);
    }

    // A second copy loading from disk proves that the values came from the file and not from
    // memory shared with a.
    Copy b(dir);
    ASSERT_EQ(b.load(), 1);
    EXPECT_EQ(b.ed.settings, 0x00100B57u);
    EXPECT_EQ(b.s.colors, a.s.colors);
    EXPECT_EQ(b.s.screenFont, a.s.screenFont);
    EXPECT_EQ(b.s.printerFont, a.s.printerFont);
    EXPECT_EQ(b.s.screenFontExtra, a.s.screenFontExtra);
    EXPECT_EQ(b.s.printerFontExtra, a.s.printerFontExtra);
    EXPECT_EQ(b.s.screenFontTitle, "Mono 12");
    EXPECT_EQ(b.s.printerFontTitle, "Printer");
    EXPECT_EQ(b.s.printHeader, "$$(name)");
    EXPECT_EQ(b.s.printIndent, 77u);
    EXPECT_EQ(b.s.printPdf, "/x/my prints/$out.pdf");
    EXPECT_EQ(b.s.trueTabSize, 512u);
    EXPECT_EQ(b.s.expandedTabSize, 3u);
    EXPECT_EQ(workingTabSize(b.ed), 512u);
    EXPECT_EQ(b.session.autosaveCount, 250u);
    EXPECT_EQ(b.session.autosaveText, "250");
    EXPECT_EQ(b.s.parseCommand, "cc -c $$(file)");
    EXPECT_EQ(b.s.parseScript, "CC.SCR");
    EXPECT_EQ(b.s.dictionary, "/d/words.dic");
    EXPECT_TRUE(b.s.dictionaryConfigured);
    EXPECT_EQ(b.s.dictionaryThreshold, 85u);
}

// Each value differs from its exact size by a byte or more: Color 23 instead of 24, Flags 3
// instead of 4, Fontsize 57 instead of 56, FontExtra 4 instead of 8, Autosave Count 8 instead of
// 4. The two strings are too long for their fields. Every one of them must be ignored.
TEST_F(SettingsTest, ValuesOfTheWrongSizeOrTooLongForTheirFieldLeaveTheDefault) {
    ASSERT_EQ(ini().create(), 0u);
    ini().writeData(kSettingsApplication, "Color", std::string(23, '\x7f'));
    ini().writeData(kSettingsApplication, "Flags", std::string("\x01\x00\x00", 3));
    ini().writeData(kSettingsApplication, "Fontsize", std::string(57, 'x'));
    ini().writeData(kSettingsApplication, "FontExtra", std::string(4, 'x'));
    ini().writeData(kSettingsApplication, "Autosave Count", std::string(8, '\0'));
    ini().writeString(kSettingsApplication, "Parse Command", std::string(260, 'c'));
    ini().writeString(kSettingsApplication, "FontTitle", std::string(42, 't'));
    Copy c(dir);
    ASSERT_EQ(c.load(), 1);
    EXPECT_EQ(c.s.colors, ColorTable{});
    EXPECT_EQ(c.ed.settings, setting::kDefaults);
    EXPECT_EQ(c.s.screenFont, defaultFontAttributes());
    EXPECT_EQ(c.s.screenFontExtra, FontExtra{});
    EXPECT_EQ(c.session.autosaveCount, 100u);
    // A parse command too long for its field is dropped whole rather than truncated.
    EXPECT_EQ(c.s.parseCommand, kDefaultParseCommand); // never a command cut short
    EXPECT_EQ(c.s.screenFontTitle, kDefaultFontTitle);
}

TEST_F(SettingsTest, TabSizesOutsideOneTo512AreNeverUsed) {
    struct Case {
        std::uint32_t stored;
        std::uint32_t trueSize, expandedSize;
    };
    // The stored word holds the true size in its high 16 bits and the expanded size in its low 16
    // bits. Each half is checked on its own. For example, 0x02010000 gives 513 and 0, both out of
    // range, so both become the defaults 8 and 4. 0xFFFF0006 keeps only the 6.
    const Case cases[] = {
        {0, 8, 4},          {0x00050002, 5, 2}, {0x02000200, 512, 512},
        {0x02010000, 8, 4}, {0xFFFF0006, 8, 6},
    };
    ASSERT_EQ(ini().create(), 0u);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        ini().writeData(kSettingsApplication, "Tabsize", wordBytes(k.stored));
        // A new copy is built on each pass, so every case is read from the file and not left over
        // from the previous load.
        Copy c(dir);
        ASSERT_EQ(c.load(), 1);
        EXPECT_EQ(c.s.trueTabSize, k.trueSize);
        EXPECT_EQ(c.s.expandedTabSize, k.expandedSize);
    }
}

// With no english.dic on disk, neither Dict nor dicPre is written, even on a save marked as
// changed.
TEST_F(SettingsTest, TheDefaultDictionaryCountsOnlyWhenItExists) {
    Copy without(dir);
    ASSERT_EQ(without.load(), 1);
    without.s.changed = true;
    without.store.save(without.ed, without.session);
    EXPECT_FALSE(ini().querySize(kSettingsApplication, "Dict"));
    EXPECT_FALSE(ini().querySize(kSettingsApplication, "dicPre"));

    dir.write("scripts/english.dic", "words");
    Copy with(dir);
    ASSERT_EQ(with.load(), 1);
    EXPECT_TRUE(with.s.dictionaryConfigured);
    // When the default dictionary exists, load itself marks the settings changed, so the next save
    // records it.
    EXPECT_TRUE(with.s.changed);
    with.store.save(with.ed, with.session);
    EXPECT_EQ(ini().queryString(kSettingsApplication, "Dict"), dir.file("scripts/english.dic"));
    EXPECT_EQ(ini().querySize(kSettingsApplication, "dicPre"), 4u);
}

// When a shipped-scripts folder holds english.dic and the user has no dictionary yet, load copies
// the file byte for byte into the script folder and configures it.
TEST_F(SettingsTest, TheShippedDictionaryBecomesANewUsersDefault) {
    std::filesystem::create_directory(dir.file("shipped"));
    const std::string image{'\0', '\x02', 'a', 'b', '\0', '\0'};
    dir.write("shipped/english.dic", image);
    Copy c(dir);
    c.store.setShippedScripts(dir.file("shipped"));
    ASSERT_EQ(c.load(), 1);
    EXPECT_EQ(testing_support::readFile(dir.file("scripts/english.dic")), image);
    EXPECT_TRUE(c.s.dictionaryConfigured);
    EXPECT_EQ(c.s.dictionary, dir.file("scripts/english.dic"));
}

TEST_F(SettingsTest, OptionAtReplacesTheScriptPathForThisRunOnly) {
    StartOptions options;
    // The override moves only scriptDirectory. The private profile and template path stay where
    // user.ini's script path puts them, and user.ini keeps its stored script path after a save.
    options.scriptPath = "other/RUN.SCR"; // relative: taken from the working directory
    Copy c(dir);
    ASSERT_EQ(c.load(options), 1);
    EXPECT_EQ(c.s.scriptPath, dir.file("other/RUN.SCR"));
    EXPECT_EQ(c.store.scriptDirectory(), dir.file("other"));
    EXPECT_EQ(c.store.privateProfilePath(), iniPath());
    EXPECT_EQ(c.session.templatePath, dir.file("scripts/quillet.eas"));
    c.s.changed = true;
    c.store.save(c.ed, c.session);
    EXPECT_EQ(Profile(dir.file("user.ini")).queryString(kSettingsApplication, kScriptPathKey),
              scriptPath());
}

// The script path points inside a plain file, so the folder for the private profile cannot be
// made. Load returns 0, shows the fatal box, closes, and leaves the store unloaded.
TEST_F(SettingsTest, APrivateProfileThatCannotBeMadeIsFatal) {
    dir.write("blocker", "a file where a folder should be");
    Profile(dir.file("user.ini"))
        .writeString(kSettingsApplication, kScriptPathKey, dir.file("blocker/MAIN.SCR"));
    Copy c(dir);
    EXPECT_EQ(c.load(), 0);
    EXPECT_EQ(c.te.ui.events, (std::vector<std::string>{
                                  "box quillet.ini | FATAL - Cannot open INI file", "close"}));
    EXPECT_FALSE(c.store.loaded());
}

TEST_F(SettingsTest, AProfileThatIsNoFileIsFatalAndNeverBlocks) {
    // A FIFO would block a plain open for ever, and a folder cannot be read as a profile.
    ASSERT_EQ(::mkdir(dir.file("scripts").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(iniPath().c_str(), 0600), 0);
    Copy c(dir);
    EXPECT_EQ(c.load(), 0);
    EXPECT_EQ(c.te.ui.events, (std::vector<std::string>{
                                  "box quillet.ini | FATAL - Cannot open INI file", "close"}));
    EXPECT_FALSE(c.store.loaded());

    // The second half repeats the check for the lock profile in administered mode. readLockWord
    // must also refuse the FIFO.
    ASSERT_EQ(::unlink(iniPath().c_str()), 0);
    ASSERT_EQ(::mkdir(dir.file("admin").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(dir.file("admin/qletlock.ini").c_str(), 0600), 0);
    ScopedEnv env("QLTE_INIPATH", dir.file("admin/quillet.eas"));
    std::optional<std::uint32_t> word;
    EXPECT_FALSE(readLockWord(dir.file("admin/qletlock.ini"), word));
    Copy d(dir);
    EXPECT_EQ(d.load(), 0);
    EXPECT_EQ(d.te.ui.events, (std::vector<std::string>{"box " + dir.file("admin/qletlock.ini") +
                                                            " | FATAL - Cannot open INI file",
                                                        "close"}));
}

// The lock profile is read from the folder of the QLTE_INIPATH file. The private profile's Flags
// are all ones, so every policy bit in the result has to come from the lock's 0x8.
TEST_F(SettingsTest, AdministeredModeTakesThePolicyBitsFromTheLockProfile) {
    ScopedEnv env("QLTE_INIPATH", dir.file("admin/quillet.eas"));
    ASSERT_EQ(ini().create(), 0u);
    ini().writeData(kSettingsApplication, "Flags", wordBytes(0xFFFFFFFF));
    Profile lock(dir.file("admin/qletlock.ini"));
    lock.writeData(kSettingsApplication, "Flags", wordBytes(0x00000008));
    Copy c(dir);
    ASSERT_EQ(c.load(), 1);
    EXPECT_TRUE(c.s.administered);
    // Bits outside kAdministeredBits keep the private profile's value. Bits inside it take the
    // lock's value, which is why the three policy settings below read as off.
    EXPECT_EQ(c.ed.settings, (0xFFFFFFFFu & ~kAdministeredBits) | 0x8);
    EXPECT_FALSE(c.ed.setting(setting::kParsingEnabled));
    EXPECT_FALSE(c.ed.setting(setting::kShareLocking));
    EXPECT_FALSE(c.ed.setting(setting::kOwnershipClaiming));
    // In administered mode the template path comes from the environment variable, not from the
    // script folder.
    EXPECT_EQ(c.session.templatePath, dir.file("admin/quillet.eas"));
}

// A missing lock profile is fatal, and load creates neither the file nor its folder.
TEST_F(SettingsTest, AMissingLockProfileIsFatalAndNeverCreated) {
    ScopedEnv env("QLTE_INIPATH", dir.file("admin/quillet.eas"));
    Copy c(dir);
    EXPECT_EQ(c.load(), 0);
    EXPECT_EQ(c.te.ui.events, (std::vector<std::string>{"box " + dir.file("admin/qletlock.ini") +
                                                            " | FATAL - Cannot open INI file",
                                                        "close"}));
    struct stat st;
    EXPECT_NE(::stat(dir.file("admin/qletlock.ini").c_str(), &st), 0);
    EXPECT_NE(::stat(dir.file("admin").c_str(), &st), 0);
}

TEST_F(SettingsTest, ACopyTakesInWhatAnotherChangedAndKeepsItsOwnUnsavedValues) {
    Copy a(dir), b(dir);
    ASSERT_EQ(a.load(), 1);
    ASSERT_EQ(b.load(), 1);
    // Straight after both loads nothing has changed on disk, so reloadChanged reports false.
    EXPECT_FALSE(a.store.reloadChanged(a.ed, a.session));

    a.s.parseCommand = "make"; // A's own change, not yet saved
    a.s.changed = true;
    b.s.screenFontTitle = "Other Font";
    b.s.expandedTabSize = 2;
    b.ed.settings &= ~setting::kTrueTabs;
    b.s.changed = true;
    b.store.save(b.ed, b.session);

    // Values saved by b are taken in, while a's unsaved parseCommand survives the reload.
    ASSERT_TRUE(a.store.reloadChanged(a.ed, a.session));
    EXPECT_EQ(a.s.screenFontTitle, "Other Font");
    EXPECT_EQ(a.s.expandedTabSize, 2u);
    EXPECT_FALSE(trueTabs(a.ed));
    EXPECT_EQ(workingTabSize(a.ed), 2u);
    EXPECT_EQ(a.s.parseCommand, "make");
    // Once b's save has been taken in, a second check finds nothing new.
    EXPECT_FALSE(a.store.reloadChanged(a.ed, a.session));

    // A's save writes its own change and leaves B's values standing.
    a.store.save(a.ed, a.session);
    Copy c(dir);
    ASSERT_EQ(c.load(), 1);
    EXPECT_EQ(c.s.parseCommand, "make");
    EXPECT_EQ(c.s.screenFontTitle, "Other Font");
    EXPECT_EQ(c.s.expandedTabSize, 2u);
}

// Recent-file writes reach the same profile: a sees the new entry, yet they do not count as a
// settings change.
TEST_F(SettingsTest, RecentFileWritesOfAnotherCopyAreNoSettingsChange) {
    Copy a(dir), b(dir);
    ASSERT_EQ(a.load(), 1);
    ASSERT_EQ(b.load(), 1);
    b.store.recentFiles().add(dir.file("x.c"));
    EXPECT_FALSE(a.store.reloadChanged(a.ed, a.session));
    EXPECT_EQ(a.store.recentFiles().read(0), dir.file("x.c"));
}

// A new script path in user.ini moves the private profile to that path's folder, and its values
// are read from there.
TEST_F(SettingsTest, ANewScriptPathFromAnotherCopyMovesToItsProfile) {
    Profile moved(dir.file("moved/quillet.ini"));
    moved.writeString(kSettingsApplication, "Parse Command", "from the new place");
    Copy a(dir);
    ASSERT_EQ(a.load(), 1);
    Profile(dir.file("user.ini"))
        .writeString(kSettingsApplication, kScriptPathKey, dir.file("moved/MAIN.SCR"));
    ASSERT_TRUE(a.store.reloadChanged(a.ed, a.session));
    EXPECT_EQ(a.s.scriptPath, dir.file("moved/MAIN.SCR"));
    EXPECT_EQ(a.store.privateProfilePath(), dir.file("moved/quillet.ini"));
    EXPECT_EQ(a.s.parseCommand, "from the new place");
    EXPECT_EQ(a.session.templatePath, dir.file("moved/quillet.eas"));
}

// An unchanged load followed by a save leaves the private profile without a single key in the
// settings section.
TEST_F(SettingsTest, NothingIsWrittenWithoutAChange) {
    Copy a(dir);
    ASSERT_EQ(a.load(), 1);
    a.store.save(a.ed, a.session);
    EXPECT_TRUE(ini().keys(kSettingsApplication).empty());
}

TEST(ScriptPath, DirectoriesAndScriptNames) {
    // scriptDirectoryOf drops the last path part: "/MAIN.SCR" gives "", and a name without a slash
    // comes back whole.
    EXPECT_EQ(scriptDirectoryOf("/home/me/.config/quillet/MAIN.SCR"), "/home/me/.config/quillet");
    EXPECT_EQ(scriptDirectoryOf("/MAIN.SCR"), "");
    EXPECT_EQ(scriptDirectoryOf("MAIN.SCR"), "MAIN.SCR");
    // Relative names are joined to the directory with ".." resolved, absolute names are kept, and
    // an empty name stays empty.
    EXPECT_EQ(resolveScriptName("/s/q", "A.SCR"), "/s/q/A.SCR");
    EXPECT_EQ(resolveScriptName("/s/q", "../A.SCR"), "/s/A.SCR");
    EXPECT_EQ(resolveScriptName("/s/q", "/abs/A.SCR"), "/abs/A.SCR");
    EXPECT_EQ(resolveScriptName("/s/q", ""), "");
    // A result too long to hold is returned as "" rather than truncated.
    EXPECT_EQ(resolveScriptName("/s/q", std::string(260, 'a')), ""); // never cut
    EXPECT_EQ(defaultScriptPath(),
              std::string(std::getenv("XDG_CONFIG_HOME")) + "/quillet/MAIN.SCR");
}

// The dialogs take a start-up script path only when it is a full path naming no folder: a
// relative one would be read against whatever folder a later start runs in, and a folder taken
// as the script directory and the script at once.
TEST(ScriptPath, OnlyAFullPathToAFileIsTaken) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.file("scripts"));
    struct Case {
        std::string path;
        const char* fault; // a part of the message; nullptr when the path is taken
    };
    // The last case is one character longer than kLongestScriptPath.
    const Case cases[] = {
        {dir.file("scripts/MAIN.SCR"), nullptr},  // need not exist yet
        {"/no such folder/MAIN.SCR", nullptr},   // is reported when it is used
        {"MAIN.SCR", "must be a full path"},
        {"~/quillet/MAIN.SCR", "must be a full path"},
        {"", "must be a full path"},
        {dir.file("scripts"), "is a folder"},
        {dir.file("scripts") + "/", "is a folder"},
        {"/" + std::string(kLongestScriptPath, 'a'), "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string fault = scriptPathFault(c.path);
        // A path that is accepted must produce an empty message. For a refused one, only a part of
        // the message is matched.
        if (!c.fault)
            EXPECT_EQ(fault, "");
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
}

// The "PDF file" queue's default file: in the documents folder that user-dirs.dirs names, else
// in ~/Documents, else in the home folder, whichever exists first.
TEST(PrintPdfDefault, TheDocumentsFolderWhenThereIsOne) {
    // HOME and XDG_CONFIG_HOME are saved and restored by hand. Only EXPECT checks sit in between,
    // so the restore always runs.
    testing_support::TempDir dir;
    const std::string home = std::getenv("HOME");
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    ::setenv("HOME", dir.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    // At this point neither Documents nor user-dirs.dirs exists, so the home folder itself is
    // used.
    EXPECT_EQ(defaultPdfPath(), dir.file("quillet-print.pdf"));
    ::mkdir(dir.file("Documents").c_str(), 0700);
    EXPECT_EQ(defaultPdfPath(), dir.file("Documents/quillet-print.pdf"));
    ::mkdir(dir.file("config").c_str(), 0700);
    ::mkdir(dir.file("Papers").c_str(), 0700);
    dir.write("config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                       "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    // The documents folder named in user-dirs.dirs takes precedence over ~/Documents, with $HOME
    // expanded to the test's home.
    EXPECT_EQ(defaultPdfPath(), dir.file("Papers/quillet-print.pdf"));
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

} // namespace
