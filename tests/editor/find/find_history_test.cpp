// The find histories: the ring of four, the local history's atoms and flags, the shared history
// between two editors on one shared block, damaged shared contents, and the Edit menu items.
#include "editor/find/find_history.h"

#include "editor/find/find_slots.h"
#include "platform/shared_block.h"
#include "platform/window_link.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

namespace {

using namespace quillet;

// Builds a record whose change text defaults to empty, with case ignored and the search running
// forwards unless the flags say otherwise.
FindRecord record(const char* find, const char* change = "", bool caseSensitive = false,
                  bool backwards = false) {
    return makeFindRecord(find, change, caseSensitive, backwards);
}

// Reads the slots by index in slot order, not newest first, so after a wrap the newest record sits
// wherever the ring put it.
std::vector<std::string> findTexts(const FindHistory& history) {
    std::vector<std::string> texts;
    for (int i = 0; i < kFindHistorySlots; ++i)
        texts.emplace_back(findTextOf(history.read(i)));
    return texts;
}

// Renders each item as "id above beforeId: text", so one string comparison checks the command id,
// the item it is placed before and the label.
std::vector<std::string> menuTexts(const std::vector<FindHistoryMenuItem>& items) {
    std::vector<std::string> texts;
    for (const FindHistoryMenuItem& item : items)
        texts.push_back(std::to_string(item.id) + " above " + std::to_string(item.beforeId) + ": " +
                        item.text);
    return texts;
}

TEST(FindRing, KeepsTheLastFourAndMasksForeignIndexes) {
    FindRing ring;
    std::vector<std::uint32_t> slots;
    // store hands out slots 0 to 3 and then wraps, so the six stores reuse slots 0 and 1.
    for (int i = 0; i < 6; ++i)
        slots.push_back(ring.store());
    EXPECT_EQ(slots, (std::vector<std::uint32_t>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(ring.word(), 0x00020002u);

    struct {
        std::uint32_t word, oldest, write;
    } cases[] = {{0x00030001, 1, 3}, {0xFFFFFFFF, 3, 3}, {0x00050006, 2, 1}, {0x7FFC8004, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        FindRing masked = FindRing::fromWord(c.word);
        EXPECT_EQ(masked.oldest, c.oldest);
        EXPECT_EQ(masked.write, c.write);
    }
}

TEST(LocalFindHistory, HoldsTheLastFourRecordsWithTheirFlags) {
    LocalFindHistory local;
    EXPECT_EQ(findTexts(local), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_FALSE(inLocalHistory(local, record("")));
    // The fifth record wraps round into slot 0 over "one"; texts starting with 't' are case
    // sensitive and those starting with 'f' run backwards, which the reads below check.
    for (const char* text : {"one", "two", "three", "four", "five"})
        addLocalHistory(local, record(text, "x", text[0] == 't', text[0] == 'f'));
    EXPECT_EQ(findTexts(local), (std::vector<std::string>{"five", "two", "three", "four"}));
    EXPECT_TRUE(sameFindRecord(readLocalHistory(local, 2), record("three", "x", true, false)));
    EXPECT_TRUE(sameFindRecord(readLocalHistory(local, 0), record("five", "x", false, true)));
    EXPECT_TRUE(inLocalHistory(local, record("four", "x", false, true)));
    // Equal means equal in every byte: other flags or another change text are another record.
    EXPECT_FALSE(inLocalHistory(local, record("four", "x", true, true)));
    EXPECT_FALSE(inLocalHistory(local, record("four", "y", false, true)));
    EXPECT_FALSE(inLocalHistory(local, record("one", "x")));
}

TEST(LocalFindHistory, KeepsTheSpellingOfEachText) {
    // The same word in other capitals is another search when case counts.
    LocalFindHistory local;
    addLocalHistory(local, record("total", "sum"));
    // The capitalised record lands in slot 1 beside the lower-case one in slot 0, each kept as
    // written.
    addLocalHistory(local, record("TOTAL", "SUM", true));
    EXPECT_EQ(findTextOf(readLocalHistory(local, 1)), "TOTAL");
    EXPECT_EQ(changeTextOf(readLocalHistory(local, 1)), "SUM");
    EXPECT_EQ(findTextOf(readLocalHistory(local, 0)), "total");
}

// Two mappings of one shared block, as two editor copies have them.
class SharedBlock : public ::testing::Test {
protected:
    // The first open must create the block and the second must find it already there; the two
    // mappings lie at different addresses yet show the same bytes.
    void SetUp() override {
        bool created = false;
        ASSERT_EQ(platform::openNamedBlock(first, created, name), platform::rc::NoError);
        ASSERT_TRUE(created);
        ASSERT_EQ(platform::openNamedBlock(second, created, name), platform::rc::NoError);
        ASSERT_FALSE(created);
        ASSERT_NE(first.data(), second.data());
    }
    // Unlinking the name lets the next run create the block afresh, which SetUp asserts.
    void TearDown() override { ::unlink(name.c_str()); }

    // The process id in the name keeps test processes running at the same time from opening one
    // another's block.
    std::string name =
        platform::linkFolderName() + "/westholm-find-test-" + std::to_string(::getpid());
    platform::SharedMemory first, second;
};

TEST_F(SharedBlock, TwoEditorsShareOneHistory) {
    editor_testing::TestEditor a, b;
    FindState stateA, stateB;
    // Each state attaches to its own mapping, so whatever one sees of the other's records came
    // through the shared bytes.
    stateA.sharedHistory.attach(first.data());
    stateB.sharedHistory.attach(second.data());

    addSharedHistory(stateA.sharedHistory, record("alpha", "A", true));
    addSharedHistory(stateB.sharedHistory, record("beta"));
    EXPECT_TRUE(inSharedHistory(stateB.sharedHistory, record("alpha", "A", true)));
    EXPECT_TRUE(inSharedHistory(stateA.sharedHistory, record("beta")));
    EXPECT_FALSE(inLocalHistory(stateA.localHistory, record("alpha", "A", true)));

    // The block holds the ring word at 32 and the records from 40, 520 bytes each.
    std::uint32_t ring;
    std::memcpy(&ring, first.data() + 32, 4);
    EXPECT_EQ(ring, 0x00020002u);
    FindRecord stored;
    // Slot i starts at 40 + 520 * i, so beta, the second record stored, is at 560, and the four
    // slots end at 2120.
    std::memcpy(&stored, first.data() + 40 + 520, sizeof stored);
    EXPECT_TRUE(sameFindRecord(stored, record("beta")));

    // In these menus the id is 2130 plus the slot for shared records, placed above 2108; the local
    // test below shows 2120 plus the slot, above 2107.
    EXPECT_EQ(menuTexts(findHistoryMenuItems(stateA.localHistory, stateA.sharedHistory, true)),
              std::vector<std::string>({"2131 above 2108: 1: beta", "2130 above 2108: 2: alpha"}));
    EXPECT_EQ(menuTexts(findHistoryMenuItems(stateB.localHistory, stateB.sharedHistory, true)),
              menuTexts(findHistoryMenuItems(stateA.localHistory, stateA.sharedHistory, true)));
}

TEST_F(SharedBlock, DamagedContentsAreCheckedBeforeUse) {
    char* block = first.data();
    // Ring indexes out of range, a find text without its NUL, flags that are neither 0 nor 1.
    std::uint32_t ring = 0x00070005;
    std::memcpy(block + 32, &ring, 4);
    std::memset(block + 40, 'x', 520);
    // Filling everything after the four slots with 0x5A lets the test see any write past them.
    std::memset(block + 2120, 0x5A, 4096 - 2120);

    SharedFindHistory shared;
    shared.attach(second.data());
    // Slot 0 is all 'x': the read ends each text at 254 bytes with a NUL, clears the zero field
    // and turns the 'x' flag bytes into 1.
    FindRecord damaged = readSharedHistory(shared, 0);
    EXPECT_EQ(findTextOf(damaged), std::string(254, 'x'));
    EXPECT_EQ(changeTextOf(damaged), std::string(254, 'x'));
    EXPECT_EQ(damaged.findText[254], 0);
    EXPECT_EQ(damaged.zero[0], 0);
    EXPECT_EQ(damaged.caseSensitive, 1u);
    EXPECT_EQ(damaged.backwards, 1u);
    EXPECT_TRUE(inSharedHistory(shared, damaged));

    // 0x00070005 masks to oldest 5 & 3 = 1 and write 7 & 3 = 3.
    FindRing masked = shared.ring();
    EXPECT_EQ(masked.oldest, 1u);
    EXPECT_EQ(masked.write, 3u);
    // The new record goes to the masked write index 3, after which the stored word holds write 0.
    addSharedHistory(shared, record("fresh"));
    EXPECT_EQ(findTextOf(readSharedHistory(shared, 3)), "fresh");
    std::memcpy(&ring, block + 32, 4);
    EXPECT_EQ(ring, 0x00000001u) << "the write index moved on to 0 and the oldest stayed";
    // Nothing was written past the history.
    EXPECT_EQ(std::string(block + 2120, 4096 - 2120), std::string(4096 - 2120, 0x5A));

    // The menu numbers the slots walked from the oldest index (1), so the damaged record in
    // slot 0 comes last and is numbered 1, cut short like any long text.
    auto items = findHistoryMenuItems(LocalFindHistory{}, shared, true);
    // The two items are the damaged record in slot 0 and "fresh" in slot 3.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "1: " + std::string(74, 'x') + "->");
    EXPECT_EQ(items[1].text, "2: fresh");
}

TEST(SharedFindHistory, WithoutABlockItIsEmpty) {
    SharedFindHistory shared;
    // Unattached, the add changes nothing and a read gives an empty record.
    addSharedHistory(shared, record("lost"));
    EXPECT_FALSE(inSharedHistory(shared, record("lost")));
    EXPECT_TRUE(isEmptyFind(readSharedHistory(shared, 0)));
}

TEST(FindHistoryMenu, NumbersTheNewestOneAndCutsLongTexts) {
    LocalFindHistory local;
    SharedFindHistory shared;
    addLocalHistory(local, record("first"));
    addLocalHistory(local, record("second"));
    EXPECT_EQ(
        menuTexts(findHistoryMenuItems(local, shared, true)),
        std::vector<std::string>({"2121 above 2107: 1: second", "2120 above 2107: 2: first"}));
    // With the last argument false the list is empty even though the local history holds two
    // records.
    EXPECT_TRUE(findHistoryMenuItems(local, shared, false).empty());

    // Up to 76 characters fit after "1: "; from 77 on the text is cut to 74 characters and "->",
    // so each label stays at 79 characters at most.
    struct {
        std::size_t length;
        std::string text;
    } cases[] = {
        {76, "1: " + std::string(76, 'a')},
        {77, "1: " + std::string(74, 'a') + "->"},
        {254, "1: " + std::string(74, 'a') + "->"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(findHistoryItemText(1, std::string(c.length, 'a')), c.text);
    }
    // A cut never splits a UTF-8 character.
    std::string accented = std::string(73, 'a') + "\xC3\xA9" + std::string(10, 'b');
    // The two-byte character would take bytes 73 and 74, so a cut at 74 would fall inside it and
    // moves back to 73.
    EXPECT_EQ(findHistoryItemText(1, accented), "1: " + std::string(73, 'a') + "->");
}

} // namespace
