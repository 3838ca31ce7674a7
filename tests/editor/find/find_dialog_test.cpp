// The Find dialogs' state: the Edit menu commands that fill the slots, the buttons, the refresh,
// the idle check and what each puts into which history.
#include "editor/find/find_dialog.h"

#include "editor/core/command_ids.h"
#include "editor/find/find_slots.h"
#include "editor/undo/undo_store.h"
#include "find_test_text.h"
#include "undo_replay_check.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

using namespace quillet;
using editor_testing::TestEditor;
using find_testing::loadMarked;
using find_testing::marked;

// Records what the operations do to the dialog's window.
class RecordingView : public FindDialogView {
public:
    // Each override below appends one line here. take() returns the lines and clears them.
    std::vector<std::string> events;
    std::string title;
    std::map<int, bool> enabled;

    void setTitle(const std::string& text) override {
        title = text;
        events.push_back("title " + text);
    }
    void enableButton(int id, bool on) override {
        enabled[id] = on;
        events.push_back("enable " + std::to_string(id) + (on ? " 1" : " 0"));
    }
    void setCheckBox(int id, bool on) override {
        events.push_back("check " + std::to_string(id) + (on ? " 1" : " 0"));
    }
    void setFieldText(int id, const std::string& text, bool selectAll) override {
        events.push_back("field " + std::to_string(id) + " " + text + (selectAll ? " (all)" : ""));
    }
    // Always answers OK, so no test waits on a choice.
    int messageBox(const std::string& caption, const std::string& text, Buttons, Icon) override {
        events.push_back("box " + caption + " | " + text);
        return mb::IdOk;
    }
    void repaintEditWindow() override { events.push_back("repaint"); }

    std::vector<std::string> take() { return std::exchange(events, {}); }
};

// The argument order is find, change, case sensitivity, direction. The defaults are
// case-insensitive and forwards.
FindDialogFields fields(const char* find, const char* change = "", bool caseSensitive = false,
                        bool backwards = false) {
    return {find, change, caseSensitive, backwards};
}

// A test editor with its find state, one slot opened by a menu command.
struct FindFixture : ::testing::Test {
    TestEditor t;
    FindState state;
    RecordingView view;

    // findMenuCommand returns -1 when the command opens nothing. The dialog is begun only for a
    // real slot.
    int open(int command) {
        int slot = findMenuCommand(state, t.ed, command);
        if (slot >= 0) beginFindDialog(state, slot);
        return slot;
    }
};

// The first three Find commands take slots 3, 4 and 5, and each one starts. Later commands cycle
// through the same slots, but beginFindDialog returns false because those slots are still running.
TEST_F(FindFixture, FindOpensThreeDialogsThenActivatesThemInTurn) {
    loadMarked(t, "|text");
    std::vector<int> slots;
    std::vector<bool> started;
    for (int i = 0; i < 6; ++i) {
        int slot = findMenuCommand(state, t.ed, cmd::Find);
        slots.push_back(slot);
        started.push_back(beginFindDialog(state, slot));
    }
    EXPECT_EQ(slots, (std::vector<int>{3, 4, 5, 3, 4, 5}));
    EXPECT_EQ(started, (std::vector<bool>{true, true, true, false, false, false}));
    // A closed one is taken again first.
    endFindDialog(state, 4);
    EXPECT_EQ(findMenuCommand(state, t.ed, cmd::Find), 4);
    EXPECT_EQ(state.slots[4].historyKind, kSharedHistoryKind);
    EXPECT_FALSE(state.slots[4].found);
}

TEST_F(FindFixture, NextFindTakesTheHighlightedBytes) {
    loadMarked(t, "x|a");
    // Without a highlighted block, NextFind opens nothing and returns -1.
    EXPECT_EQ(findMenuCommand(state, t.ed, cmd::NextFind), -1) << "nothing highlighted";

    struct {
        std::string in;
        std::string find;
    } cases[] = {
        {"x[ab\ncd]|y", "ab\r\ncd"},
        {"x|[ab]y", "ab"}, // from the lower to the higher end
        {"[" + std::string(300, 'q') + "]|", std::string(254, 'q')},
        {std::string("[ab") + '\0' + "cd]|", "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(editor_testing::escaped(c.in));
        FindState fresh;
        loadMarked(t, c.in);
        // A '|' just before '[' means the cursor sits at the block's lower end. Swapping the ends
        // gives such a block, yet the bytes are still read from the lower to the higher end.
        if (c.in[1] == '|') std::swap(t.ed.buf().selectionStart, t.ed.buf().selectionEnd);
        ASSERT_EQ(findMenuCommand(fresh, t.ed, cmd::NextFind), kNextFindSlot);
        EXPECT_EQ(findTextOf(fresh.staging), c.find);
        const FindDialogSlot& slot = fresh.slots[kNextFindSlot];
        EXPECT_TRUE(slot.found);
        EXPECT_TRUE(slot.recordChanged);
        EXPECT_EQ(slot.historyKind, kLocalHistoryKind);
        EXPECT_TRUE(beginFindDialog(fresh, kNextFindSlot));
        // beginFindDialog copies the staged record into the slot, so the dialog opens on the
        // highlighted text.
        EXPECT_EQ(findTextOf(fresh.slots[kNextFindSlot].record), c.find);
        EXPECT_EQ(findDialogTitle(fresh.slots[kNextFindSlot]).rfind("Nextfind:- ", 0), 0u);
    }
}

TEST_F(FindFixture, HistoryItemsOpenTheQuickDialogs) {
    addLocalHistory(state.localHistory, makeFindRecord("loc", "L", true, false));
    std::vector<char> block(4096);
    // The shared history uses a 4096-byte block supplied from outside, attached before anything is
    // added.
    state.sharedHistory.attach(block.data());
    addSharedHistory(state.sharedHistory, makeFindRecord("shared", "S", false, true));

    loadMarked(t, "");
    // With an empty buffer, neither history command opens a dialog.
    EXPECT_EQ(findMenuCommand(state, t.ed, cmd::LocalHistoryFirst), -1) << "empty buffer";
    EXPECT_EQ(findMenuCommand(state, t.ed, cmd::SharedHistoryFirst), -1);

    loadMarked(t, "[sha]|red");
    // The local item goes to the quick-next slot, and its record is staged as it was stored.
    EXPECT_EQ(findMenuCommand(state, t.ed, cmd::LocalHistoryFirst), kQuickNextSlot);
    EXPECT_TRUE(sameFindRecord(state.staging, makeFindRecord("loc", "L", true, false)));
    EXPECT_TRUE(state.slots[kQuickNextSlot].found);

    // The shared item's found flag: does the block start with the find text (as far as the
    // block reaches)?
    struct {
        const char* in;
        bool found;
    } cases[] = {
        {"[sha]|red", true}, {"[shared!]|", true}, {"[xha]|red", false}, {"|shared", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        loadMarked(t, c.in);
        EXPECT_EQ(findMenuCommand(state, t.ed, cmd::SharedHistoryFirst), kQuickFindSlot);
        EXPECT_EQ(state.slots[kQuickFindSlot].found, c.found);
        EXPECT_EQ(findTextOf(state.staging), "shared");
    }
}

TEST_F(FindFixture, FindSearchesAndReportsWhatItCannotFind) {
    loadMarked(t, "|total = total + x");
    int slot = open(cmd::Find);
    refreshFindDialog(state, slot, view);
    // A fresh slot has both check boxes off, the plain title, and all four buttons disabled.
    EXPECT_EQ(view.take(), (std::vector<std::string>{"check 3004 0", "check 3012 0", "title Find",
                                                     "enable 3009 0", "enable 3011 0",
                                                     "enable 3002 0", "enable 3010 0"}));

    dialogFind(state, t.ed, slot, fields("total"), view);
    EXPECT_EQ(marked(t.ed), "[total]| = total + x");
    // A hit puts the find text in the title, enables three buttons (3009 stays off) and repaints.
    EXPECT_EQ(view.take(), (std::vector<std::string>{"title Find:- total", "enable 3011 1",
                                                     "enable 3002 1", "enable 3010 1", "repaint"}));
    dialogFind(state, t.ed, slot, fields("total"), view);
    EXPECT_EQ(marked(t.ed), "total = [total]| + x");
    EXPECT_TRUE(state.slots[slot].found);
    view.take();

    dialogFind(state, t.ed, slot, fields("total"), view);
    EXPECT_EQ(marked(t.ed), "total = [total]| + x");
    // When the last match is already highlighted, the search fails: the block stays and a warning
    // box quotes the find text.
    EXPECT_EQ(view.take(),
              (std::vector<std::string>{"box Warning - Cannot find String | total", "repaint"}));

    // Backwards from the block's lower end.
    dialogFind(state, t.ed, slot, fields("total", "", false, true), view);
    // A backward search starts from the block's lower end, so it finds the first "total".
    EXPECT_EQ(marked(t.ed), "|[total] = total + x");

    // An empty find text does nothing.
    dialogFind(state, t.ed, slot, fields(""), view);
    // An empty find text only resets the title to "Find". The block does not move.
    EXPECT_EQ(view.take().back(), "title Find");
    EXPECT_EQ(marked(t.ed), "|[total] = total + x");
}

TEST_F(FindFixture, TheTitleShowsAtMostSeventyBytesOfTheFindText) {
    FindDialogSlot& slot = state.slots[kFirstFindSlot];
    EXPECT_EQ(findDialogTitle(slot), "Find");
    replaceFindField(slot.record.findText, std::string(100, 'z'));
    // 100 bytes of find text are cut to 70 in the title.
    EXPECT_EQ(findDialogTitle(slot), "Find:- " + std::string(70, 'z'));
}

TEST_F(FindFixture, ChangeThenFindAndTheIdleCheck) {
    UndoStore store(t.ed);
    loadMarked(t, "|a1 a2 a3");
    int slot = open(cmd::Find);
    dialogFind(state, t.ed, slot, fields("a"), view);
    // ChangeThenFind replaces the highlighted "a" and then highlights the next match. Change only
    // replaces, leaving the cursor after the change text.
    EXPECT_EQ(dialogChangeThenFind(state, t.ed, slot, fields("a", "b"), view), 0u);
    EXPECT_EQ(marked(t.ed), "b1 [a]|2 a3");
    EXPECT_EQ(dialogChange(state, t.ed, slot, fields("a", "c"), view), 0u);
    EXPECT_EQ(marked(t.ed), "b1 c|2 a3");
    view.take();

    // Nothing highlighted any more: Change and Change-then-find go grey.
    pollFindDialog(state, t.ed, slot, view);
    // With no block, the idle check disables two buttons and clears found.
    EXPECT_EQ(view.take(), (std::vector<std::string>{"enable 3011 0", "enable 3010 0"}));
    EXPECT_FALSE(state.slots[slot].found);
    pollFindDialog(state, t.ed, slot, view);
    // A second check with nothing changed emits nothing, so the idle check reports only
    // transitions.
    EXPECT_TRUE(view.take().empty());

    // Change without a block changes nothing.
    EXPECT_EQ(dialogChange(state, t.ed, slot, fields("a", "d"), view), 0u);
    EXPECT_EQ(marked(t.ed), "b1 c|2 a3");

    // Four undo steps: two per change.
    EXPECT_EQ(editor_testing::undoEverything(t, store), 4);
    EXPECT_EQ(t.bytes(), "a1 a2 a3");
    EXPECT_EQ(t.ed.files[kEditBuffer].modificationCount, 0);
}

TEST_F(FindFixture, ChangeAllFromTheDialog) {
    loadMarked(t, "|x.x.x");
    int slot = open(cmd::Find);
    dialogChangeAll(state, t.ed, slot, fields("x", "yy"), view);
    EXPECT_EQ(marked(t.ed), "yy.yy.yy|");
    // Change all puts the find text in the title and repaints. No box is shown even though it ends
    // with nothing left to find.
    EXPECT_EQ(view.take(), (std::vector<std::string>{"title Find:- x", "repaint"}));
    // Nothing found and nothing highlighted: no change and no message.
    dialogChangeAll(state, t.ed, slot, fields("x", "yy"), view);
    EXPECT_EQ(marked(t.ed), "yy.yy.yy|");
    // With no match and no block, only the repaint happens.
    EXPECT_EQ(view.take(), (std::vector<std::string>{"repaint"}));
}

TEST_F(FindFixture, AFindDialogPutsAChangedRecordIntoTheSharedHistoryOnce) {
    std::vector<char> block(4096);
    state.sharedHistory.attach(block.data());
    loadMarked(t, "|abc");

    int slot = open(cmd::Find);
    // Cancelling with a changed record stores it in the shared history only and marks the slot as
    // not running.
    dialogCancel(state, slot, fields("abc", "x", true));
    EXPECT_FALSE(state.slots[slot].running);
    EXPECT_TRUE(inSharedHistory(state.sharedHistory, makeFindRecord("abc", "x", true, false)));
    EXPECT_FALSE(inLocalHistory(state.localHistory, makeFindRecord("abc", "x", true, false)));
    FindRing before = state.sharedHistory.ring();

    // The same record again adds nothing; an unchanged dialog adds nothing.
    slot = open(cmd::Find);
    dialogCancel(state, slot, fields("abc", "x", true));
    slot = open(cmd::Find);
    dialogCancel(state, slot, fields(""));
    // The ring's word is unchanged, so neither a repeated record nor an unchanged dialog added an
    // entry.
    EXPECT_EQ(state.sharedHistory.ring().word(), before.word());

    // A text typed and erased again leaves an empty record: it never takes a history slot.
    slot = open(cmd::Find);
    dialogFind(state, t.ed, slot, fields("zzz"), view);
    dialogCancel(state, slot, fields(""));
    // A search for "zzz" followed by erasing the text leaves an empty record, and an empty record
    // is never stored.
    EXPECT_EQ(state.sharedHistory.ring().word(), before.word());
}

TEST_F(FindFixture, ALocalHistoryDialogKeepsItsSearchesLocally) {
    std::vector<char> block(4096);
    state.sharedHistory.attach(block.data());
    loadMarked(t, "a[bc]| abc");
    int slot = open(cmd::NextFind);
    ASSERT_EQ(slot, kNextFindSlot);
    refreshFindDialog(state, slot, view);
    // Unlike a plain Find, this slot starts with its find field filled and fully selected, and all
    // four buttons enabled.
    EXPECT_EQ(view.take(),
              (std::vector<std::string>{"check 3004 0", "check 3012 0", "title Nextfind:- bc",
                                        "field 3001 bc (all)", "enable 3009 1", "enable 3011 1",
                                        "enable 3002 1", "enable 3010 1"}));

    // The first search adds it to the local history.
    dialogFind(state, t.ed, slot, fields("bc"), view);
    // The first search stores the record in the local history and clears recordChanged. Because of
    // that, the cancel that follows adds nothing to the shared history.
    EXPECT_TRUE(inLocalHistory(state.localHistory, makeFindRecord("bc", "", false, false)));
    EXPECT_FALSE(state.slots[slot].recordChanged);
    dialogCancel(state, slot, fields("bc"));
    EXPECT_TRUE(isEmptyFind(readSharedHistory(state.sharedHistory, 0)));

    // A changed record already in the local history goes into the shared one.
    addLocalHistory(state.localHistory, makeFindRecord("ab", "Z", false, false));
    slot = open(cmd::NextFind);
    // A record that is already in the local history but changed in the dialog is stored in the
    // shared history on cancel.
    dialogCancel(state, slot, fields("ab", "Z"));
    EXPECT_TRUE(inSharedHistory(state.sharedHistory, makeFindRecord("ab", "Z", false, false)));
    // The next-find slot and the first find slot report different help panels.
    EXPECT_EQ(findHelpPanel(state.slots[kNextFindSlot]), 215);
    EXPECT_EQ(findHelpPanel(state.slots[kFirstFindSlot]), 208);
}

TEST_F(FindFixture, HistoryItemsHideWhileTheBufferIsEmptyOrBusy) {
    loadMarked(t, "");
    // The history items are hidden while the buffer is empty, while a worker runs, and while the
    // script run state is nonzero.
    EXPECT_FALSE(showFindHistory(t.ed));
    loadMarked(t, "x");
    EXPECT_TRUE(showFindHistory(t.ed));
    t.ed.workerRunning = true;
    EXPECT_FALSE(showFindHistory(t.ed));
    t.ed.workerRunning = false;
    t.ed.scriptRunState = 1;
    EXPECT_FALSE(showFindHistory(t.ed));
}

} // namespace
