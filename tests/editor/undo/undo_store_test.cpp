// The undo store: merging, menu texts, states, the Undo List, replay details and the failure path.
#include "editor/undo/undo_store.h"

#include "editor/core/clipboard_editing.h"
#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/jump_marks.h"
#include "editor/core/key_compositions.h"
#include "editor/core/line_model.h"
#include "test_editor.h"
#include "undo_replay_check.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace quillet;
using editor_testing::TestEditor;

// Each test gets a fresh TestEditor and an UndoStore bound to its editor; store is declared after
// t because members are built in declaration order and the store needs t.ed to exist.
class UndoStoreTest : public ::testing::Test {
protected:
    // Resetting the store after the load keeps the load itself out of the records, and clearing
    // the UI events leaves each test with only the events its own steps cause.
    void load(std::string_view text, TextEncoding encoding = TextEncoding::Utf8) {
        t.load(text, kEditBuffer, encoding);
        store.resetUndo();
        t.ui.events.clear();
    }
    void type(std::string_view text) {
        // Characters go in one at a time through typeCharacter, the keystroke path, so the store's
        // merging rules see each one as a separate keystroke.
        for (char c : text)
            typeCharacter(t.ed, std::string(1, c));
    }
    void select(Offset from, Offset to) { editor_testing::highlight(t.ed, from, to); }
    // Only records whose header kind is nonzero are collected, so the returned list holds the
    // texts of records that have a kind set.
    std::vector<std::string> recordTexts() {
        std::vector<std::string> texts;
        for (const UndoRecordCopy& r : store.records())
            if (r.header.kind) texts.push_back(r.text);
        return texts;
    }

    TestEditor t;
    UndoStore store{t.ed};
};

// Three keystrokes make a single record "abc". Undoing it adds kRedoKindOffset to its kind, which
// turns it into the redo step, and both menu texts swap the "Typing" label between Undo and Redo.
TEST_F(UndoStoreTest, TypingIsOneStepAndTheMenuFollows) {
    load("|");
    type("abc");
    EXPECT_EQ(recordTexts(), std::vector<std::string>{"abc"});
    EXPECT_EQ(t.ui.menuText[cmd::Undo], "~Undo Typing\tAlt+Backspace");
    EXPECT_TRUE(t.ui.menuEnabled[cmd::Undo]);
    EXPECT_EQ(t.ui.menuText[cmd::Redo], "~Redo\tCtrl+Backspace");
    EXPECT_FALSE(t.ui.menuEnabled[cmd::Redo]);
    EXPECT_TRUE(t.ui.menuEnabled[cmd::UndoList]);
    store.undoLast();
    EXPECT_EQ(t.shown(), "|");
    EXPECT_EQ(t.ui.menuText[cmd::Undo], "~Undo\tAlt+Backspace");
    EXPECT_FALSE(t.ui.menuEnabled[cmd::Undo]);
    EXPECT_EQ(t.ui.menuText[cmd::Redo], "~Redo Typing\tCtrl+Backspace");
    EXPECT_TRUE(t.ui.menuEnabled[cmd::Redo]);
    EXPECT_EQ(store.records()[0].header.kind, kUndoTyping + kRedoKindOffset);
}

// Moving to 0 and back to 2 leaves the cursor where "ab" ended, so "c" still extends that record.
// Typing at 1 breaks the run and opens the record "x".
TEST_F(UndoStoreTest, TypingMergesWhenTheCursorComesBack) {
    load("|");
    type("ab");
    moveCursorTo(t.ed, 0);
    moveCursorTo(t.ed, 2);
    type("c");
    EXPECT_EQ(recordTexts(), std::vector<std::string>{"abc"});
    moveCursorTo(t.ed, 1);
    type("x");
    EXPECT_EQ(recordTexts(), (std::vector<std::string>{"abc", "x"}));
    // The cursor now stands right after "x", so further typing would extend that record, while a
    // delete, being a different kind, would need a new one.
    EXPECT_FALSE(store.needNewUndoRecord(kUndoTyping));
    EXPECT_TRUE(store.needNewUndoRecord(kUndoDelete));
}

// Three backspaces from offset 6 merge into one record. Its text "def" is in buffer order, not the
// order the characters were removed. position 3 is where the removed text began, and restoreCursor
// 6 is the cursor before the first backspace, which the undo brings back.
TEST_F(UndoStoreTest, BackspacesMergeInBufferOrderAndRestoreTheFirstCursor) {
    load("abcdef|");
    for (int i = 0; i < 3; ++i)
        typeBackspace(t.ed);
    ASSERT_EQ(store.records().size(), 1u);
    UndoRecordCopy r = store.records()[0];
    EXPECT_EQ(r.text, "def");
    EXPECT_EQ(r.header.kind, kUndoBackspace);
    EXPECT_EQ(r.header.position, 3u);
    EXPECT_EQ(r.header.restoreCursor, 6u);
    store.undoLast();
    EXPECT_EQ(t.shown(), "abcdef|");
}

// In overtype mode each replaced character is its own record holding the old character: x over a
// records "a", y over b records "b", and z over c records "c".
TEST_F(UndoStoreTest, EachOvertypeIsAStepOfItsOwn) {
    load("|abc");
    t.ed.insertMode = false;
    type("xyz");
    EXPECT_EQ(recordTexts(), (std::vector<std::string>{"a", "b", "c"}));
    store.undoLast();
    // Undoing the last step puts "c" back and leaves the cursor where that overtype happened, at
    // 2.
    EXPECT_EQ(t.shown(), "xy|c");
    // Moving back onto an overtyped character and overtyping again is still a new step.
    moveCursorTo(t.ed, 1);
    type("q");
    // Overtyping y with q writes over the undone "c" record, so the third record now holds "y".
    EXPECT_EQ(recordTexts(), (std::vector<std::string>{"a", "b", "y"}));
    store.undoLast();
    // The first undo restores y, and the second restores b at offset 1, which gives "x|bc".
    store.undoLast();
    EXPECT_EQ(t.shown(), "x|bc");
}

// Overtyping the line end replaces the newline itself, so the two lines join and lineCount falls
// from 1 to 0. The undo restores both the newline and the count.
TEST_F(UndoStoreTest, OvertypeAcrossALineEndComesBack) {
    load("ab|\ncd");
    t.ed.insertMode = false;
    type("x");
    EXPECT_EQ(t.shown(), "abx|cd");
    EXPECT_EQ(t.ed.buf().lineCount, 0u);
    EXPECT_EQ(store.records()[0].header.extra, 7u) << "the length before the step";
    store.undoLast();
    EXPECT_EQ(t.shown(), "ab|\ncd");
    EXPECT_EQ(t.ed.buf().lineCount, 1u);
    // After the undo the record holds a different length in extra, the one the redo of this step
    // starts from.
    EXPECT_EQ(store.records()[0].header.extra, 6u);
}

// Undoing an edit of a block brings the block back highlighted: a deleted block as it was, the
// block under a paste from its anchor.
TEST(UndoStoreBlocks, UndoingABlockEditHighlightsTheBlockAgain) {
    // Each case loads text, highlights from..to, runs the edit, and checks that undo gives back
    // the text, the highlighted block and the line count.
    struct Case {
        const char* name;
        const char* text; // '|' marks the cursor
        const char* clipboard;
        Offset from, to; // the block
        std::function<void(Editor&)> edit;
        const char* edited;
        std::uint32_t lines; // the line count the undo gives back
    };
    // In the delete case, 1..9 of "ab\ncd\nef" is removed, leaving "a|f". In the paste case, XY
    // goes in at the cursor and leaves the block's text in place; the undo still highlights 1..3
    // again from the anchor.
    const Case cases[] = {
        {"a block delete", "ab\ncd\nef|", "", 1, 9, deleteSelection, "a|f", 2},
        {"a paste over a block", "abc|d", "XY", 1, 3, pasteClipboard, "abcXY|d", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor t;
        UndoStore store{t.ed};
        t.load(c.text);
        store.resetUndo();
        t.ui.events.clear();
        // An empty clipboard entry means the case does not touch the clipboard.
        if (*c.clipboard) t.clipboard.setText(c.clipboard);
        editor_testing::highlight(t.ed, c.from, c.to);
        c.edit(t.ed);
        EXPECT_EQ(t.shown(), c.edited);
        store.undoLast();
        const TextBuffer& b = t.ed.buf();
        EXPECT_EQ(t.shown(), c.text);
        EXPECT_EQ(b.selectionStart, c.from);
        EXPECT_EQ(b.selectionEnd, c.to);
        EXPECT_EQ(b.selectionActive, 1u);
        EXPECT_EQ(b.lineCount, c.lines);
    }
}

TEST_F(UndoStoreTest, OnlyPastesRestoreTheAnchorAndANewRecordClearsExtra) {
    load("ab|c");
    t.clipboard.setText("X");
    // Only the anchor is set; selectionActive stays 0, so this is not a block paste.
    t.ed.buf().selectionStart = 1; // an anchor from an earlier block, no block active
    pasteClipboard(t.ed);
    store.undoLast();
    // Undoing a paste restores the old anchor (1) and sets selectionEnd to the paste position (2)
    // without activating a block.
    EXPECT_EQ(t.ed.buf().selectionStart, 1u);
    EXPECT_EQ(t.ed.buf().selectionEnd, 2u);
    EXPECT_EQ(t.ed.buf().selectionActive, 0u);
    // The next record is written over the undone paste: its extra must not survive.
    type("q");
    // The single record shows that the typing reused the slot of the undone paste.
    ASSERT_EQ(store.records().size(), 1u);
    EXPECT_EQ(store.records()[0].header.extra, 0u);
    // The anchor is changed before the undo so the test can check that undoing typing leaves it at
    // 0 rather than writing the paste's 1 back.
    t.ed.buf().selectionStart = 0;
    store.undoLast();
    EXPECT_EQ(t.ed.buf().selectionStart, 0u) << "typing keeps no anchor to restore";
}

// Typing "c" at 0 opens a second record. Undoing it and then typing "d" at 0 drops the pending
// redo, so the records become "ab" and "d".
TEST_F(UndoStoreTest, AnEditAfterUndoDropsTheRedoSteps) {
    load("|");
    type("ab");
    moveCursorTo(t.ed, 0);
    type("c");
    store.undoLast();
    EXPECT_TRUE(store.redoAvailable());
    type("d");
    EXPECT_FALSE(store.redoAvailable());
    EXPECT_EQ(recordTexts(), (std::vector<std::string>{"ab", "d"}));
    EXPECT_EQ(t.shown(), "d|ab");
}

// An undo or redo with nothing to replay returns 1, beeps, and leaves the buffer byte for byte as
// it was.
TEST_F(UndoStoreTest, NothingToUndoOrRedoBeeps) {
    load("ab|");
    std::string before = editor_testing::dump(t.ed, kEditBuffer);
    EXPECT_EQ(store.undoLast(), 1);
    EXPECT_EQ(store.redoNext(), 1);
    EXPECT_EQ(t.ui.events, (std::vector<std::string>{"beep", "beep"}));
    EXPECT_EQ(editor_testing::dump(t.ed, kEditBuffer), before);
}

// The position after "ab" holds the end-of-file character, so the delete does nothing: no record
// is written and the modification count stays 0.
TEST_F(UndoStoreTest, DeleteAtTheEofCharacterOpensNoRecord) {
    load("ab|");
    deleteKey(t.ed);
    EXPECT_FALSE(store.undoAvailable());
    EXPECT_EQ(t.ed.files[kEditBuffer].modificationCount, 0);
}

// Edits made while the error buffer is current leave the store untouched. Undo and redo return 0
// without a beep, and the menus are all disabled even though the edit buffer still has the record
// "a".
TEST_F(UndoStoreTest, TheErrorBufferHasNoUndo) {
    load("|");
    type("a");
    auto records = store.records();
    t.ed.current = kErrorBuffer;
    t.load("x|", kErrorBuffer);
    type("yz");
    deleteKey(t.ed);
    EXPECT_EQ(store.records().size(), records.size());
    EXPECT_EQ(recordTexts(), std::vector<std::string>{"a"});
    EXPECT_EQ(store.undoLast(), 0);
    EXPECT_EQ(store.redoNext(), 0);
    EXPECT_EQ(t.shown(), "xyz|");
    store.updateUndoMenu();
    EXPECT_EQ(t.ui.menuText[cmd::Undo], "~Undo\tAlt+Backspace");
    EXPECT_FALSE(t.ui.menuEnabled[cmd::Undo]);
    EXPECT_EQ(t.ui.menuText[cmd::Redo], "~Redo\tCtrl+Backspace");
    EXPECT_FALSE(t.ui.menuEnabled[cmd::Redo]);
    EXPECT_FALSE(t.ui.menuEnabled[cmd::UndoList]);
}

// After a reset the store keeps one 4096-byte page committed, the Undo List shows only its
// placeholder item, and the last UI event is a title refresh.
TEST_F(UndoStoreTest, ResetEmptiesTheStoreAndRefreshesTheTitle) {
    load("|");
    type("abc");
    t.ui.events.clear();
    store.resetUndo(); // as after a save
    EXPECT_FALSE(store.undoAvailable());
    EXPECT_FALSE(t.ui.menuEnabled[cmd::Undo]);
    EXPECT_EQ(t.ui.events.back(), "title");
    EXPECT_EQ(store.committed(), 4096u);
    EXPECT_EQ(store.undoList().items, std::vector<std::string>{"< nothing to undo >"});
}

// A nonzero scriptRunState suppresses menu updates, so menuText stays empty after the keystroke.
// The state is set back to 0 before the test ends.
TEST_F(UndoStoreTest, MenuIsLeftAloneWhileAScriptRuns) {
    load("|");
    t.ed.scriptRunState = 255;
    t.ui.menuText.clear();
    type("a");
    EXPECT_TRUE(t.ui.menuText.empty());
    t.ed.scriptRunState = 0;
}

// Each keystroke follows a move to 0, so the three typings are three records. Item 0 of the list
// undoes everything, and currentIndex 3 points at the newest step.
TEST_F(UndoStoreTest, UndoListItemsAndSteps) {
    load("|");
    type("a");
    moveCursorTo(t.ed, 0);
    type("b");
    moveCursorTo(t.ed, 0);
    type("c");
    UndoListData list = store.undoList();
    EXPECT_EQ(list.items,
              (std::vector<std::string>{"< Undo everything >", "Undo Typing @0: 1 chars (--> 0)",
                                        "Undo Typing @0: 1 chars (--> 0)",
                                        "Undo Typing @0: 1 chars (--> 0)"}));
    EXPECT_EQ(list.currentIndex, 3);
    EXPECT_TRUE(list.undoEnabled);
    EXPECT_FALSE(list.redoEnabled);
    t.ui.events.clear();
    // Undoing down to item 0 replays all three steps but refills the list only once, after the
    // last one.
    store.undoToItem(0);
    EXPECT_EQ(t.shown(), "|");
    EXPECT_EQ(std::count(t.ui.events.begin(), t.ui.events.end(), "list"), 1)
        << "refilled once, at the end";
    list = store.undoList();
    EXPECT_EQ(list.items[0], "< nothing to undo >");
    EXPECT_EQ(list.items[1], "Redo Typing @0: 1 chars (--> 0)");
    EXPECT_EQ(list.currentIndex, 0);
    // redoToItem(2) redoes "a" and then "b". Each redo is typed at 0, where the undo left the
    // cursor, which gives "|ba".
    store.redoToItem(2);
    // Each replay puts the cursor where the step found it: here where the undo left it.
    EXPECT_EQ(t.shown(), "|ba");
    EXPECT_EQ(store.undoList().currentIndex, 2);
    // Esc held down stops before the next step.
    int steps = 0;
    // The stop check runs before each step: it returns false for the first step (0 >= 1) and true
    // for the second, so only "b" is undone.
    store.undoToItem(0, [&] { return steps++ >= 1; });
    EXPECT_EQ(t.shown(), "|a");
}

TEST_F(UndoStoreTest, UndoListItemFormat) {
    load("|");
    // The record is written directly rather than through an edit. The list item shows the position
    // (120), the byte count passed to recordUndoBytes (5) and the cursor to restore (118).
    ASSERT_TRUE(store.beginUndoRecord(kUndoTyping, 120, 118));
    store.recordUndoBytes("hello", 0, 5);
    EXPECT_EQ(store.undoList().items.back(), "Undo Typing @120: 5 chars (--> 118)");
}

TEST_F(UndoStoreTest, JumpMarksFollowUndoAndRedo) {
    load("a\nb\n|c\nd");
    assignJumpMarks(t.ed.jumpMarks, std::vector<std::uint32_t>{3, 4});
    typeEnter(t.ed);
    EXPECT_EQ(t.ed.jumpMarks.lines[0], 4u);
    store.undoLast();
    EXPECT_EQ(t.ed.jumpMarks.lines[0], 3u);
    EXPECT_EQ(t.ed.jumpMarks.lines[1], 4u);
    store.redoNext();
    EXPECT_EQ(t.ed.jumpMarks.lines[0], 4u);
    EXPECT_EQ(t.ed.jumpMarks.lines[1], 5u);
}

// Overtyping with characters of 2 and 3 bytes replaces 1-byte characters, so each record's text
// changes size every time it is undone or redone: it holds the new text after an undo and the old
// text after a redo.
TEST_F(UndoStoreTest, ResizedOvertypeRecordsKeepTheChainWhole) {
    load("a|xyz");
    t.ed.insertMode = false;
    typeCharacter(t.ed, "\xC3\xA9");     // é over x
    typeCharacter(t.ed, "\xE2\x82\xAC"); // € over y
    typeCharacter(t.ed, "q");            // q over z
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Two full undo/redo rounds must each replay 3 steps and leave t.broken() empty.
        EXPECT_EQ(editor_testing::undoEverything(t, store), 3);
        EXPECT_EQ(t.shown(), "a|xyz");
        EXPECT_EQ(recordTexts(), (std::vector<std::string>{"\xC3\xA9", "\xE2\x82\xAC", "q"}));
        EXPECT_EQ(editor_testing::redoEverything(t, store), 3);
        EXPECT_EQ(t.shown(), "a\xC3\xA9\xE2\x82\xACq|");
        EXPECT_EQ(recordTexts(), (std::vector<std::string>{"x", "y", "z"}));
        EXPECT_EQ(t.broken(), "");
    }
    // The chain's offsets still lead from the first record to the last and back.
    auto all = store.records();
    ASSERT_EQ(all.size(), 3u);
    // The last record's backOffset must equal its distance from the record before it, so the chain
    // can still be walked backward after the records were resized.
    EXPECT_EQ(store.header(all[2].offset).backOffset, all[2].offset - all[1].offset);
}

class GrowthFailureTest : public UndoStoreTest {
protected:
    // A first record fills most of the store's first page; further pages cannot be had.
    void fillFirstPage() {
        // One 3000-byte insert as a single record uses most of the first committed page, and later
        // commits of the undo region then fail with NotEnoughMemory.
        load("|");
        insertText(t.ed, 3000, "x");
        moveCursorTo(t.ed, 0);
        t.ed.region(RegionId::Undo).failCommitsWith(platform::rc::NotEnoughMemory);
        t.ui.events.clear();
    }
};

// The handler returns false to keep the store. The insert is then refused with NotEnoughMemory
// after one call to the handler, the buffer stays unchanged, a box shows the file name with the
// system error text, and the store keeps its one record.
TEST_F(GrowthFailureTest, KeepingTheStoreRefusesTheEdit) {
    fillFirstPage();
    int asked = 0;
    store.setGrowthFailureHandler([&] {
        ++asked;
        return false;
    });
    std::string before = editor_testing::dump(t.ed, kEditBuffer);
    EXPECT_EQ(insertText(t.ed, 1500, "y"), platform::rc::NotEnoughMemory);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(editor_testing::dump(t.ed, kEditBuffer), before);
    EXPECT_EQ(t.ui.boxes(), std::vector<std::string>{
                                "UNTITLED | " + systemErrorText(platform::rc::NotEnoughMemory)});
    EXPECT_EQ(store.records().size(), 1u);
}

// The handler returns true to let the store go. The insert succeeds, and the length is 4501: 3000
// x, 1500 y, and one more byte that the buffer counts.
TEST_F(GrowthFailureTest, LettingTheStoreGoKeepsTheEdit) {
    fillFirstPage();
    store.setGrowthFailureHandler([] { return true; });
    EXPECT_EQ(insertText(t.ed, 1500, "y"), 0u);
    EXPECT_EQ(t.ed.buf().length, 4501u);
    ASSERT_EQ(store.records().size(), 1u);
    // Only the new insert is recorded, so undoing it leaves the 3000 x with nothing earlier to
    // undo.
    EXPECT_EQ(store.records()[0].text, std::string(1500, 'y'));
    store.undoLast();
    EXPECT_EQ(t.bytes(), std::string(3000, 'x'));
    EXPECT_FALSE(store.undoAvailable()) << "the earlier steps went with the store";
}

} // namespace
