// Tests of the settings dialogs' states and actions: File management, Tab Size, Setup Parse
// Profile with its script list, and the start-up script path.
#include "editor/settings/settings_dialogs.h"

#include "editor/core/editor.h"
#include "editor/settings/settings_profile.h"
#include "temp_dir.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace quillet;

class SettingsDialogTest : public ::testing::Test {
protected:
    SettingsDialogTest() { ed.settings = setting::kDefaults; }
    // Sets or clears only the given bit, leaving the rest of ed.settings.
    void set(std::uint32_t bit, bool on) {
        ed.settings = on ? ed.settings | bit : ed.settings & ~bit;
    }

    editor_testing::TestEditor te;
    Editor& ed = te.ed;
    Settings s;
};

TEST_F(SettingsDialogTest, FileManagementStoresItsEightBitsOnly) {
    // Bit 0x2 lies outside the dialog's mask, so the view does not check it and accepting keeps
    // it. Only the bits of 0x1C03C8 are taken from the dialog, here all of them except
    // kShareLocking.
    ed.settings = 0x00000002 | setting::kShareLocking;
    FileManagementView view = fileManagementView(ed, s);
    EXPECT_EQ(view.checked, setting::kShareLocking);
    EXPECT_TRUE(view.enabled);

    ASSERT_TRUE(acceptFileManagement(ed, s, 0xFFFFFFFF & ~setting::kShareLocking));
    EXPECT_EQ(ed.settings, 0x00000002u | (0x1C03C8u & ~setting::kShareLocking));
    EXPECT_TRUE(s.changed);
}

TEST_F(SettingsDialogTest, FileManagementIsReadOnlyInAdministeredMode) {
    // When administered, the view is disabled; accepting returns false and leaves both the
    // settings and changed as they were.
    s.administered = true;
    EXPECT_FALSE(fileManagementView(ed, s).enabled);
    const std::uint32_t before = ed.settings;
    EXPECT_FALSE(acceptFileManagement(ed, s, 0));
    EXPECT_EQ(ed.settings, before);
    EXPECT_FALSE(s.changed);
}

TEST_F(SettingsDialogTest, TabSizeFieldsAreWholeNumbersUpTo512) {
    struct Case {
        const char* field;
        std::optional<std::uint32_t> size;
    };
    // Sizes above 512 clamp to 512, even a string too large for 32 bits. Zero, empty, trailing
    // letters and a sign give no size.
    const Case cases[] = {{"4", 4},  {"512", 512}, {"513", 512}, {"99999999999999", 512},
                          {"0", {}}, {"", {}},     {"4a", {}},   {"-3", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(tabSizeFromField(c.field), c.size);
    }
}

TEST_F(SettingsDialogTest, TogglingTrueTabsKeepsTheSizeOfTheModeLeft) {
    set(setting::kTrueTabs, false);
    s.trueTabSize = 8;
    s.expandedTabSize = 4;
    setTabSize(ed, 4);
    TabSizeView view = tabSizeView(ed);
    EXPECT_EQ(view.field, "4");
    EXPECT_FALSE(view.trueTabs);
    EXPECT_TRUE(view.enabled);

    // Toggling from expanded mode stores the field, 3, as the expanded size and returns the
    // true-tab size, 8, for the field. Toggling back with the unusable "0" keeps 8 and returns 3.
    // No toggle marks changed.
    EXPECT_EQ(toggleTrueTabs(ed, s, "3"), "8");
    EXPECT_TRUE(trueTabs(ed));
    EXPECT_EQ(s.expandedTabSize, 3u);
    EXPECT_EQ(workingTabSize(ed), 8u);
    EXPECT_EQ(toggleTrueTabs(ed, s, "0"), "3"); // an unusable field keeps the size it had
    EXPECT_EQ(s.trueTabSize, 8u);
    EXPECT_FALSE(s.changed);

    EXPECT_FALSE(acceptTabSize(ed, s, "x"));
    // True tabs are off again, so the clamped 512 goes to expandedTabSize and becomes the working
    // size.
    ASSERT_TRUE(acceptTabSize(ed, s, "600"));
    EXPECT_EQ(s.expandedTabSize, 512u);
    EXPECT_EQ(workingTabSize(ed), 512u);
    EXPECT_TRUE(s.changed);
}

TEST_F(SettingsDialogTest, LockedTabSettingsChangeNothing) {
    set(setting::kTabSettingsLocked, true);
    const std::uint32_t before = ed.settings;
    EXPECT_FALSE(tabSizeView(ed).enabled);
    // Under the lock, toggling returns the field untouched and neither sizes nor bits change.
    EXPECT_EQ(toggleTrueTabs(ed, s, "5"), "5");
    EXPECT_FALSE(acceptTabSize(ed, s, "5"));
    EXPECT_EQ(ed.settings, before);
    EXPECT_EQ(s.trueTabSize, kDefaultTrueTabSize);
}

TEST_F(SettingsDialogTest, TheParseProfileListsScriptsAndStoresCommandAndCopyBit) {
    testing_support::TempDir dir;
    dir.write("B.SCR", "");
    dir.write("a.scr", "");
    dir.write("notes.txt", "");
    ASSERT_EQ(::mkdir(dir.file("DIR.SCR").c_str(), 0700), 0);
    s.parseScript = "B.SCR";
    s.parseCommand = "cc";
    set(setting::kParseTemporaryCopy, false);
    ParseProfileView view = parseProfileView(ed, s, dir.path(), te.ui);
    // Only regular files named .SCR in either case are listed: the DIR.SCR folder and notes.txt
    // are left out. Upper-case "B.SCR" sorts first.
    EXPECT_EQ(view.scripts, (std::vector<std::string>{"B.SCR", "a.scr"}));
    EXPECT_EQ(view.parseScript, "B.SCR");
    EXPECT_EQ(view.parseCommand, "cc");
    EXPECT_TRUE(view.standardError);
    EXPECT_FALSE(view.temporaryCopy);
    EXPECT_TRUE(view.temporaryCopyEnabled);
    EXPECT_TRUE(view.enabled);

    chooseParseScript(s, "a.scr");
    // Choosing a script or the redirect updates s but does not mark it changed.
    chooseParseRedirect(s, false);
    EXPECT_EQ(s.parseScript, "a.scr");
    EXPECT_FALSE(s.parseFromStandardError);
    EXPECT_FALSE(s.changed);

    EXPECT_FALSE(acceptParseProfile(ed, s, std::string(260, 'c'), true)); // never cut
    EXPECT_EQ(s.parseCommand, "cc");
    // Passing true sets the temporary-copy bit that was off.
    ASSERT_TRUE(acceptParseProfile(ed, s, "make -k", true));
    EXPECT_EQ(s.parseCommand, "make -k");
    EXPECT_TRUE(ed.setting(setting::kParseTemporaryCopy));
    EXPECT_TRUE(s.changed);
    EXPECT_TRUE(te.ui.events.empty());
}

TEST_F(SettingsDialogTest, ALockedOrAdministeredParseProfileDisablesItsControls) {
    testing_support::TempDir empty;
    s.administered = true;
    ParseProfileView view = parseProfileView(ed, s, empty.path(), te.ui);
    EXPECT_TRUE(view.scripts.empty());
    EXPECT_FALSE(view.temporaryCopyEnabled);
    EXPECT_TRUE(view.enabled);
    // Copy control disabled when administered, so the inverted bit passed here is ignored and the
    // settings stay at their defaults. The command is still stored.
    ASSERT_TRUE(acceptParseProfile(ed, s, "make", !ed.setting(setting::kParseTemporaryCopy)));
    EXPECT_EQ(ed.settings, setting::kDefaults); // the copy bit stays as administered

    set(setting::kParseProfileLocked, true);
    // The lock disables the whole dialog, and accepting leaves the stored command as "make".
    view = parseProfileView(ed, s, empty.path(), te.ui);
    EXPECT_FALSE(view.enabled);
    EXPECT_FALSE(acceptParseProfile(ed, s, "other", false));
    EXPECT_EQ(s.parseCommand, "make");
    EXPECT_TRUE(te.ui.events.empty()); // a folder without scripts lists nothing, quietly
}

TEST_F(SettingsDialogTest, AMissingScriptFolderIsReported) {
    // A missing folder gives an empty list and one box naming "*.SCR" with rc = 3.
    EXPECT_TRUE(listScripts("/nonexistent-folder", te.ui).empty());
    ASSERT_EQ(te.ui.boxes().size(), 1u);
    EXPECT_EQ(te.ui.boxes()[0].substr(0, 39), "@SetFullScriptListFirst *.SCR | rc = 3 ");
}

TEST_F(SettingsDialogTest, TheScriptPathDialogHonoursItsLockAndTheFieldLimit) {
    s.scriptPath = "/s/MAIN.SCR";
    ScriptPathView view = scriptPathView(ed, s);
    EXPECT_EQ(view.field, "/s/MAIN.SCR");
    EXPECT_TRUE(view.enabled);
    // A 260-byte path is refused.
    EXPECT_FALSE(acceptScriptPath(ed, s, "/" + std::string(259, 'x')));
    ASSERT_TRUE(acceptScriptPath(ed, s, "/t/START.SCR"));
    EXPECT_EQ(s.scriptPath, "/t/START.SCR");
    EXPECT_TRUE(s.changed);

    set(setting::kScriptPathLocked, true);
    EXPECT_FALSE(scriptPathView(ed, s).enabled);
    EXPECT_FALSE(acceptScriptPath(ed, s, "/u/X.SCR"));
    EXPECT_EQ(s.scriptPath, "/t/START.SCR");
}

} // namespace
