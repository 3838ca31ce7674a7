// Tests of the recent-file ring: adding, the menu items, compacting, bad stored indexes, and
// opening an entry.
#include "editor/settings/recent_files.h"

#include "editor/files/file_session.h"
#include "editor/settings/settings_records.h"
#include "temp_dir.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace quillet;

// dir is declared before profile, so the temporary folder exists when the profile file is named
// inside it. The constructor binds recent to this profile before any test body runs.
class RecentFilesTest : public ::testing::Test {
protected:
    RecentFilesTest() { recent.attach(&profile); }

    // A file that exists, by its full path.
    std::string file(const std::string& name) { return dir.write(name, "text\n"); }
    // Renders each item as its id, a space and its text. Ids here match 2020 plus the stored slot:
    // Open1 shows as 2021 and Open2 as 2022 in the masking test.
    std::vector<std::string> menu() {
        std::vector<std::string> texts;
        for (const RecentMenuItem& item : recent.menuItems(true))
            texts.push_back(std::to_string(item.id) + " " + item.text);
        return texts;
    }
    // Writes the raw 32-bit word under "OpenSE", where the ring's two indexes are read from.
    void storeRing(std::uint32_t word) {
        profile.writeData(kSettingsApplication, "OpenSE", wordBytes(word));
    }

    testing_support::TempDir dir;
    platform::Profile profile{dir.file("quillet.ini")};
    RecentFiles recent;
};

TEST_F(RecentFilesTest, TheNewestComesFirstAndTheFifthReplacesTheOldest) {
    const std::string a = file("a.c"), b = file("b.c"), c = file("c.c"), d = file("d.c"),
                      e = file("e.c");
    recent.add(a);
    // Compacting closes the ring up from its start, so an entry may change slots.
    EXPECT_EQ(menu(), std::vector<std::string>{"2021 1: " + a});
    recent.add(b);
    // Adding a path already in the list leaves the order as it was.
    recent.add(a); // already there: nothing changes
    recent.add(c);
    recent.add(d);
    EXPECT_EQ(menu(), (std::vector<std::string>{"2020 1: " + d, "2023 2: " + c, "2022 3: " + b,
                                                "2021 4: " + a}));
    // With four entries present, e displaces a, the oldest, and takes slot 1.
    recent.add(e);
    EXPECT_EQ(menu(), (std::vector<std::string>{"2021 1: " + e, "2020 2: " + d, "2023 3: " + c,
                                                "2022 4: " + b}));
    // With false, menuItems returns nothing even though entries exist.
    EXPECT_TRUE(recent.menuItems(false).empty());
}

TEST_F(RecentFilesTest, EmptyAndOverlongPathsAreNotAdded) {
    recent.add("");
    // The rejected path writes nothing under Open0 and leaves the ring at {0, 0}.
    recent.add("/" + std::string(259, 'p')); // 260 bytes: would be cut by its field
    EXPECT_FALSE(profile.querySize(kSettingsApplication, "Open0"));
    EXPECT_EQ(recent.ring(), (RecentRing{0, 0}));
    // One byte less fits its field.
    recent.add("/" + std::string(258, 'p'));
    EXPECT_EQ(recent.read(0), "/" + std::string(258, 'p'));
}

TEST_F(RecentFilesTest, DeletedFilesDropOutAndMayComeBack) {
    const std::string a = file("a.c"), b = file("b.c"), c = file("c.c");
    recent.add(a);
    recent.add(b);
    recent.add(c);
    ASSERT_EQ(::unlink(b.c_str()), 0);
    // Building the menu drops entries whose file no longer exists and clears their slots, as the
    // reads below show.
    EXPECT_EQ(menu(), (std::vector<std::string>{"2020 1: " + c, "2023 2: " + a}));
    ASSERT_EQ(::unlink(a.c_str()), 0);
    ASSERT_EQ(::unlink(c.c_str()), 0);
    EXPECT_TRUE(menu().empty());
    for (int slot = 0; slot < kRecentSlots; ++slot)
        EXPECT_EQ(recent.read(slot), "") << slot;
    // A name that dropped out is no longer "already in the list".
    file("b.c");
    recent.add(b);
    EXPECT_EQ(menu(), std::vector<std::string>{"2020 1: " + b});
}

TEST_F(RecentFilesTest, StoredIndexesAreMaskedSoEveryWalkEnds) {
    const std::string a = file("a.c"), b = file("b.c");
    profile.writeString(kSettingsApplication, "Open1", a);
    profile.writeString(kSettingsApplication, "Open2", b);
    // Both halves are cut down the same way, 5 to 1 and 7 to 3, consistent with keeping their low
    // two bits. The menu then lists slot 2 before slot 1, and the next add lands in slot 3.
    storeRing(0x00070005); // end 7, start 5: slots 3 and 1
    EXPECT_EQ(recent.ring(), (RecentRing{1, 3}));
    EXPECT_EQ(menu(), (std::vector<std::string>{"2022 1: " + b, "2021 2: " + a}));
    recent.add(file("c.c"));
    EXPECT_EQ(recent.read(3), dir.file("c.c"));
}

TEST_F(RecentFilesTest, CompactingWritesOnlyWhenSomethingChanged) {
    recent.add(file("a.c"));
    recent.add(file("b.c"));
    recent.compact(); // moves them to the start of the ring
    struct stat before, after;
    ASSERT_EQ(::stat(profile.path().c_str(), &before), 0);
    recent.compact();
    recent.menuItems(true);
    ASSERT_EQ(::stat(profile.path().c_str(), &after), 0);
    // Since each write makes a new file, an unchanged inode shows that neither the second compact
    // nor menuItems(true) wrote anything.
    EXPECT_EQ(before.st_ino, after.st_ino); // every write replaces the file
}

TEST_F(RecentFilesTest, AStoredPathLongerThanItsFieldIsNotTrusted) {
    profile.writeString(kSettingsApplication, "Open0", "/" + std::string(300, 'x'));
    // An overlong stored path reads back as "" rather than as a cut-down path.
    EXPECT_EQ(recent.read(0), "");
    // 259 bytes fill the field exactly (with its NUL): still the editor's own.
    const std::string longest = "/" + std::string(258, 'y');
    profile.writeString(kSettingsApplication, "Open1", longest);
    EXPECT_EQ(recent.read(1), longest);
}

class OpenRecentTest : public RecentFilesTest {
protected:
    // Relative names resolve in the temporary folder, and the editor starts from the default
    // settings.
    OpenRecentTest() {
        session.workingDirectory = dir.path();
        ed.settings = setting::kDefaults;
    }
    editor_testing::TestEditor te;
    Editor& ed = te.ed;
    FileSession session = makeFileSession();
};

TEST_F(OpenRecentTest, AsksFirstAndLoadsNothingWhenCancelled) {
    const std::string a = dir.write("a.c", "alpha\n");
    recent.add(a);
    // The buffer is named and has one modification, so openRecentFile asks first with exactly one
    // box. Cancel leaves the text shown; No loads the file without saving and puts the cursor at
    // the start.
    te.load("changed text|");
    ed.files[kEditBuffer].isNamed = true;
    ed.files[kEditBuffer].name = dir.file("current.c");
    ed.files[kEditBuffer].modificationCount = 1;
    te.ui.answers = {mb::IdCancel};
    EXPECT_EQ(openRecentFile(ed, session, recent, 0), RecentOpen::Cancelled);
    EXPECT_EQ(te.shown(), "changed text|");
    EXPECT_EQ(te.ui.boxes().size(), 1u);

    te.ui.answers = {mb::IdNo};
    EXPECT_EQ(openRecentFile(ed, session, recent, 0), RecentOpen::Loaded);
    EXPECT_EQ(te.shown(), "|alpha\n");
    EXPECT_EQ(ed.files[kEditBuffer].name, a);
}

TEST_F(OpenRecentTest, AnEmptySlotOrAGoneFileDoesNothing) {
    // An empty slot and a deleted file both give Unavailable without showing any box.
    EXPECT_EQ(openRecentFile(ed, session, recent, 2), RecentOpen::Unavailable);
    recent.add(file("gone.c"));
    ASSERT_EQ(::unlink(dir.file("gone.c").c_str()), 0);
    EXPECT_EQ(openRecentFile(ed, session, recent, 0), RecentOpen::Unavailable);
    EXPECT_TRUE(te.ui.events.empty());
}

} // namespace
