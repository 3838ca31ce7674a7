// Region commits: growth, trimming, the near-full warning, refusals, the fatal start-up paths.
#include "editor/core/memory_regions.h"

#include "editor/core/clipboard_editing.h"
#include "editor/core/editing.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace quillet;
using editor_testing::TestEditor;

// The box expected when the unnamed edit buffer runs out of memory: its caption is "UNTITLED",
// followed by " | " and the system text for NotEnoughMemory, as t.ui.boxes() records it.
const std::string kNoMemoryBox = "UNTITLED | " + systemErrorText(platform::rc::NotEnoughMemory);

TEST(MemoryRegions, EnsureCommittedKeepsRoomForOneMoreByte) {
    TestEditor t;
    platform::Region& region = t.ed.region(RegionId::Strings);
    // The rule in these cases: whole 4096-byte pages are added until committed is strictly above
    // needed. For example, 10000 needs three pages, since 12288 > 10000. Zero needed from zero
    // still gets one page, because 0 is not above 0.
    struct Case {
        std::uint32_t committed;
        std::uint64_t needed;
        std::uint32_t expected;
    } cases[] = {
        {4096, 4094, 4096}, // 4096 > 4095: nothing to do
        {4096, 4095, 8192}, // 4096 is not above 4096: one more page
        {4096, 10000, 12288},
        {0, 0, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.committed) + " for " + std::to_string(c.needed));
        // committed is set to 16384 first so that decommitAll gives back whatever the previous
        // case committed (at most 12288). The count then takes the case's value only once the
        // region really holds it.
        std::uint32_t committed = 16384;
        ASSERT_EQ(decommitAll(region, committed), 0u);
        if (c.committed) {
            ASSERT_EQ(region.commit(0, c.committed), 0u);
        }
        committed = c.committed;
        EXPECT_EQ(ensureCommitted(t.ed, region, c.needed, committed), 0u);
        EXPECT_EQ(committed, c.expected);
    }
    // Growth far inside the region raises no box, not even the near-full warning.
    EXPECT_TRUE(t.ui.boxes().empty());
}

TEST(MemoryRegions, TrimGivesBackWholeSparePages) {
    TestEditor t;
    platform::Region& region = t.ed.region(RegionId::Strings);
    // Trimming keeps the same "strictly above" rule as ensureCommitted: 4095 keeps one page, but
    // 4096 keeps two. It only gives pages back, so 0 committed for length 0 stays 0.
    struct Case {
        std::uint32_t committed;
        std::uint64_t length;
        std::uint32_t expected;
    } cases[] = {{8192, 4095, 4096}, {8192, 4096, 8192}, {16384, 100, 4096}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.committed) + " for " + std::to_string(c.length));
        std::uint32_t committed = 16384;
        // Each case first commits 16384 bytes, so the region holds at least as much as any case's
        // committed value.
        ASSERT_EQ(region.commit(0, committed), 0u);
        committed = c.committed;
        EXPECT_EQ(trimCommitted(region, c.length, committed), 0u);
        EXPECT_EQ(committed, c.expected);
    }
}

TEST(MemoryRegions, GrowthPastTheRegionIsRefusedWithCode8) {
    TestEditor t(64 * 1024);
    platform::Region& region = t.ed.region(RegionId::Strings);
    std::uint32_t committed = 4096;
    ASSERT_EQ(region.commit(0, committed), 0u);
    // In a 64 KiB region, room for 64 KiB plus one byte cannot be committed. The call returns code
    // 8 and leaves the count untouched.
    EXPECT_EQ(ensureCommitted(t.ed, region, 64 * 1024, committed), platform::rc::NotEnoughMemory);
    EXPECT_EQ(committed, 4096u);
    EXPECT_EQ(t.ui.boxes(), std::vector<std::string>{kNoMemoryBox});
    // The only event is the out-of-memory box: no fatal box and no "close" follow it.
    EXPECT_TRUE(t.ui.events.size() == 1) << "no fatal box, no close request";
}

TEST(MemoryRegions, GrowthNearTheEndWarnsAndCarriesOn) {
    TestEditor t(64 * 1024);
    platform::Region& region = t.ed.region(RegionId::Strings);
    std::uint32_t committed = 0;
    // 50 KiB needs 53248 committed bytes, which gives no warning.
    EXPECT_EQ(ensureCommitted(t.ed, region, 50 * 1024, committed), 0u);
    EXPECT_TRUE(t.ui.boxes().empty());
    // 58 KiB rounds up to 60 KiB, inside the region, so the call succeeds. The one box is the
    // warning that the region is nearly full.
    EXPECT_EQ(ensureCommitted(t.ed, region, 58 * 1024, committed), 0u);
    EXPECT_EQ(committed, 60u * 1024);
    EXPECT_EQ(t.ui.boxes(), std::vector<std::string>{kNoMemoryBox});
}

TEST(MemoryRegions, AFailingCommitIsRefusedAndTheNameIsTheCaption) {
    TestEditor t;
    t.ed.files[kEditBuffer].name = "/home/me/a.c";
    platform::Region& region = t.ed.region(RegionId::Strings);
    // From here on, every commit in this region fails with NotEnoughMemory. The refusal box then
    // takes the edit buffer's file name as its caption instead of UNTITLED.
    region.failCommitsWith(platform::rc::NotEnoughMemory);
    std::uint32_t committed = 0;
    EXPECT_EQ(commitFor(t.ed, region, 100, committed), platform::rc::NotEnoughMemory);
    EXPECT_EQ(committed, 0u);
    EXPECT_EQ(t.ui.boxes(),
              std::vector<std::string>{"/home/me/a.c | " +
                                       systemErrorText(platform::rc::NotEnoughMemory)});
}

TEST(MemoryRegions, CommitForAddsPagesForAKnownSize) {
    TestEditor t;
    platform::Region& region = t.ed.region(RegionId::Strings);
    std::uint32_t committed = 0;
    // 4096 bytes from nothing gives two pages, because one page would not be strictly above 4096.
    EXPECT_EQ(commitFor(t.ed, region, 4096, committed), 0u);
    EXPECT_EQ(committed, 8192u);
    EXPECT_EQ(decommitAll(region, committed), 0u);
    EXPECT_EQ(committed, 0u);
}

TEST(MemoryRegions, AFullBufferRefusesTheEditAndKeepsItsText) {
    // A 16 KiB region cannot hold 20000 inserted copies of "x", so the edit is refused before the
    // text changes.
    TestEditor t(16 * 1024);
    t.load("abc|");
    std::string before = editor_testing::dump(t.ed, kEditBuffer);
    EXPECT_EQ(insertText(t.ed, 20000, "x"), platform::rc::NotEnoughMemory);
    EXPECT_EQ(editor_testing::dump(t.ed, kEditBuffer), before);
    EXPECT_EQ(t.ui.boxes(), std::vector<std::string>{kNoMemoryBox});
    // A failing commit is refused the same way.
    t.ui.events.clear();
    t.ed.textRegion(kEditBuffer).failCommitsWith(platform::rc::NotEnoughMemory);
    // 5000 bytes would fit the region, but the commit fails, and the refusal looks the same as
    // running out of room.
    EXPECT_EQ(insertText(t.ed, 5000, "x"), platform::rc::NotEnoughMemory);
    EXPECT_EQ(editor_testing::dump(t.ed, kEditBuffer), before);
    EXPECT_EQ(t.ui.boxes(), std::vector<std::string>{kNoMemoryBox});
}

TEST(MemoryRegions, EveryGrowingEditIsRefusedWholeWhenMemoryRunsOut) {
    struct Case {
        const char* name;
        bool block; // a highlighted block that the edit would replace
        std::function<void(TestEditor&)> edit;
    } cases[] = {
        {"insert", false, [](TestEditor& t) { insertText(t.ed, 9000, "ab"); }},
        {"overtype past the end", false, [](TestEditor& t) { overtypeText(t.ed, 9000, "ab"); }},
        {"typing over a block", true, [](TestEditor& t) { insertText(t.ed, 9000, "ab"); }},
        {"overtyping over a block", true, [](TestEditor& t) { overtypeText(t.ed, 9000, "ab"); }},
        {"paste", false,
         [](TestEditor& t) {
             t.clipboard.setText(std::string(20000, 'x'));
             // A paste that is refused reports false.
             EXPECT_FALSE(pasteClipboard(t.ed));
         }},
        {"paste over a block", true,
         [](TestEditor& t) {
             t.clipboard.setText(std::string(20000, 'x'));
             EXPECT_FALSE(replaceWithClipboard(t.ed));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor t(16 * 1024);
        t.load("abc\ndef|");
        // The block covers offsets 0 to 2, so the block cases must also leave the highlight
        // unchanged.
        if (c.block) editor_testing::highlight(t.ed, 0, 2);
        std::string before = editor_testing::dump(t.ed, kEditBuffer);
        c.edit(t);
        EXPECT_EQ(editor_testing::dump(t.ed, kEditBuffer), before);
        EXPECT_EQ(t.ui.boxes(), std::vector<std::string>{kNoMemoryBox});
        // An empty result from broken() means the buffer's invariants still hold after the
        // refusal.
        EXPECT_EQ(t.broken(), "");
    }
}

TEST(MemoryRegions, StartUpReservationFailureIsFatal) {
    Editor ed;
    editor_testing::RecordingUi ui;
    ed.ui = &ui;
    // A region size of 0 cannot be reserved. The fatal box shows the returned code, and a "close"
    // request follows it.
    platform::ReturnCode rc = initializeEditor(ed, 0);
    EXPECT_NE(rc, 0u);
    EXPECT_EQ(ui.events, (std::vector<std::string>{"box FATAL Error rc = " + std::to_string(rc) +
                                                       " | Memory allocate Failed! Exit",
                                                   "close"}));
    // After the failure, no text storage is attached to the edit buffer.
    EXPECT_EQ(ed.buffers[kEditBuffer].text, nullptr);
}

TEST(MemoryRegions, StartUpCommitFailureIsFatal) {
    Editor ed;
    editor_testing::RecordingUi ui;
    ed.ui = &ui;
    // Here the reservation succeeds but the first commit fails. This gives the commit message with
    // code 8.
    ed.textRegion(kEditBuffer).failCommitsWith(platform::rc::NotEnoughMemory);
    EXPECT_EQ(initializeEditor(ed, 1 << 20), platform::rc::NotEnoughMemory);
    EXPECT_EQ(ui.events, (std::vector<std::string>{
                             "box FATAL Error rc = 8 | Memory commit Failed! Exit", "close"}));
}

TEST(MemoryRegions, StartUpGivesEmptyBuffers) {
    TestEditor t;
    for (int i : {kEditBuffer, kErrorBuffer}) {
        const TextBuffer& b = t.ed.buffers[i];
        EXPECT_EQ(b.length, 1u);
        EXPECT_EQ(b.text[0], kEofChar);
        EXPECT_EQ(b.committed, 4096u);
        EXPECT_EQ(b.cursorLine, 1u);
        EXPECT_TRUE(t.ed.files[i].isNew);
        EXPECT_FALSE(t.ed.files[i].isNamed);
    }
    EXPECT_TRUE(t.ed.files[kEditBuffer].writeEAs);
    EXPECT_FALSE(t.ed.files[kErrorBuffer].writeEAs);
    // The reserved region is 2 << 30 bytes, that is 2 GiB.
    EXPECT_EQ(editorRegionSize(), std::size_t(2) << 30);
}

} // namespace
