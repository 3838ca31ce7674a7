// The title and its modified mark, the Statistics figures and autosave.
#include "editor/files/autosave.h"
#include "editor/files/statistics.h"
#include "editor/files/window_title.h"

#include "file_fixture.h"

#include "editor/core/editor.h"
#include "editor/files/load_file.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace quillet;
using files_testing::FileTest;
using testing_support::readFile;
namespace rc = platform::rc;

// Uses FileTest's editor, session, file writing, typing, settings and UI recorder.
class WindowStateTest : public FileTest {};

// The second argument picks the layout. With false, the program name comes first with the full
// path. With true, the file's base name comes first. The modified mark " *" goes at the end in
// both.
TEST_F(WindowStateTest, TitleInBothLayouts) {
    EXPECT_EQ(windowTitle(ed, false), "Quillet - UNTITLED");
    EXPECT_EQ(windowTitle(ed, true), "UNTITLED - Quillet");
    std::string file = write("main.c", "x\n");
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    EXPECT_EQ(windowTitle(ed, false), "Quillet - " + file);
    EXPECT_EQ(windowTitle(ed, true), "main.c - Quillet");
    markModified(ed, 1, kEditBuffer);
    EXPECT_EQ(windowTitle(ed, false), "Quillet - " + file + " *");
    EXPECT_EQ(windowTitle(ed, true), "main.c - Quillet *");
}

// refreshModifiedMark adds " *" only once and removes it when the file is unmodified.
TEST(WindowTitle, ModifiedMark) {
    struct {
        std::string title;
        bool modified;
        std::string expected;
    } cases[] = {
        {"Quillet - a.c", true, "Quillet - a.c *"},
        {"Quillet - a.c *", true, "Quillet - a.c *"},
        {"Quillet - a.c *", false, "Quillet - a.c"},
        {"Quillet - a.c", false, "Quillet - a.c"},
        {"*", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The last case shows that a bare "*" is removed even without a space before it, which
        // leaves an empty title.
        EXPECT_EQ(refreshModifiedMark(c.title, c.modified), c.expected);
    }
}

TEST_F(WindowStateTest, StatisticsFigures) {
    std::string file = write("main.c", "a\nb\n");
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    ASSERT_TRUE(setAutosaveCount(session, "250"));
    setting(setting::kAutosave, true);
    // The memory-in-use figure checked below is 4096, plus each of these sizes, plus both buffers'
    // committed bytes. The zero entry adds nothing.
    StoreSizes stores{0x3000, 0x1000, 0x2000, 0, 0x1000};
    std::map<int, std::string> f;
    for (const auto& field : statisticsFields(ed, session, stores, "1.0", true))
        f[field.id] = field.text;
    namespace id = statistics_field;
    EXPECT_EQ(f[id::kPath], file);
    EXPECT_EQ(f[id::kEof], "Strip EOF");
    // Lengths are shown as "0x" followed by eight hex digits.
    EXPECT_EQ(f[id::kEditLength], "0x00000007");
    EXPECT_EQ(f[id::kEditCommitted], statisticsBytes(ed.buffers[kEditBuffer].committed));
    EXPECT_EQ(f[id::kEditLines], "2");
    EXPECT_EQ(f[id::kErrorLength], "0x00000001");
    EXPECT_EQ(f[id::kUndoStore], "0x00003000");
    EXPECT_EQ(f[id::kMemoryInUse],
              statisticsBytes(4096 + 0x3000 + 0x1000 + 0x2000 + 0x1000 + ed.buffers[0].committed +
                              ed.buffers[1].committed));
    // A value wider than eight hex digits is shown in full, not cut.
    EXPECT_EQ(f[id::kMaxPrivateMemory], "0x380000000");
    EXPECT_EQ(f[id::kRegionSize], statisticsBytes(editor_testing::kTestRegionSize));
    EXPECT_EQ(f[id::kVersion], "Version:_1.0");
    EXPECT_EQ(f[id::kModified], "Unmodified");
    EXPECT_EQ(f[id::kFileKind], "Update File");
    EXPECT_EQ(f[id::kTabSize], "8");
    EXPECT_EQ(f[id::kAutosave], "Autosave after 250");
    EXPECT_EQ(f[id::kRemoteLink], "Remote link");
    // With the last argument true, there are 21 fields.
    EXPECT_EQ(f.size(), 21u);

    ed.files[kEditBuffer].attributes = kAttributeReadOnly;
    setting(setting::kAutosave, false);
    // The map keeps the first pass's entries. kRemoteLink reads empty only if this call sends that
    // field again with empty text, rather than leaving it out.
    for (const auto& field : statisticsFields(ed, session, stores, "1.0", false))
        f[field.id] = field.text;
    EXPECT_EQ(f[id::kFileKind], "Read-only");
    EXPECT_EQ(f[id::kAutosave], "Autosave off");
    EXPECT_EQ(f[id::kRemoteLink], "");
}

// Only plain decimal text that fits in 32 bits is accepted; 4294967296 is one past the largest
// value. When text is rejected, both the count and its text keep their earlier values (7 and "7").
TEST(Autosave, CountText) {
    struct {
        std::string text;
        bool taken;
        std::uint32_t count;
    } cases[] = {
        {"100", true, 100},
        {"0", true, 0},
        {"4294967295", true, 4294967295u},
        {"4294967296", false, 7},
        {"12345678901", false, 7},
        {"", false, 7},
        {"1e3", false, 7},
        {"-5", false, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FileSession session;
        session.autosaveCount = 7;
        session.autosaveText = "7";
        EXPECT_EQ(setAutosaveCount(session, c.text), c.taken);
        EXPECT_EQ(session.autosaveCount, c.count);
        EXPECT_EQ(session.autosaveText, c.taken ? c.text : "7");
    }
}

// With a count of 3, autosave is due only once the event counter reaches 3 and the autosave
// setting is on.
TEST_F(WindowStateTest, AutosaveSavesAfterTheCountOfEvents) {
    std::string file = write("auto.c", "a\n");
    ASSERT_EQ(loadFile(ed, session, file, kEditBuffer), 0u);
    ASSERT_TRUE(setAutosaveCount(session, "3"));
    type("b\n");
    ed.eventCounter = 2;
    setting(setting::kAutosave, true);
    // At 2 events, nothing is saved and the file keeps its old bytes.
    EXPECT_FALSE(autosaveDue(ed, session));
    EXPECT_EQ(autosaveIfDue(ed, session), 0u);
    EXPECT_EQ(readFile(file), "a\n");
    ed.eventCounter = 3;
    setting(setting::kAutosave, false);
    // Reaching the count is not enough while the setting is off.
    EXPECT_FALSE(autosaveDue(ed, session));
    setting(setting::kAutosave, true);
    // A save writes the buffer and then resets both the event counter and the modification count.
    EXPECT_EQ(autosaveIfDue(ed, session), 0u);
    EXPECT_EQ(readFile(file), "b\n");
    EXPECT_EQ(ed.eventCounter, 0u);
    EXPECT_EQ(ed.files[kEditBuffer].modificationCount, 0);

    // A failing autosave is shown once and the count starts again.
    type("c\n");
    // The counter is past the count of 3, so the save is due, and it fails with the injected
    // disk-full code.
    ed.eventCounter = 5;
    session.faults.textWrite = rc::DiskFull;
    EXPECT_EQ(autosaveIfDue(ed, session), rc::DiskFull);
    // The failure is shown in exactly one box, with the path and the system's text for the code.
    EXPECT_EQ(ui.boxes(), std::vector<std::string>{file + " | " + systemErrorText(rc::DiskFull)});
    // The counter is reset even on failure, so the next save waits for another full count and does
    // not retry on every event.
    EXPECT_EQ(ed.eventCounter, 0u);
    EXPECT_EQ(readFile(file), "b\n");
}

} // namespace
