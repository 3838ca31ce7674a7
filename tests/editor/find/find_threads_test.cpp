// Find dialogs run on threads of their own: two dialogs and the window thread working on one
// editor and one find state at once (run under ThreadSanitizer to see that nothing races).
#include "editor/core/command_ids.h"
#include "editor/find/find_dialog.h"
#include "editor/find/find_slots.h"
#include "editor/undo/undo_store.h"
#include "find_test_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace quillet;

class QuietView : public FindDialogView {
public:
    void setTitle(const std::string&) override {}
    void enableButton(int, bool) override {}
    void setCheckBox(int, bool) override {}
    void setFieldText(int, const std::string&, bool) override {}
    int messageBox(const std::string&, const std::string&, Buttons, Icon) override {
        return mb::IdOk;
    }
    void repaintEditWindow() override {}
};

TEST(FindThreads, TwoDialogsAndTheWindowWorkAtOnce) {
    editor_testing::TestEditor t;
    UndoStore store(t.ed);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "alpha beta gamma\n";
    find_testing::loadMarked(t, "|" + text);
    FindState state;
    std::vector<char> block(4096);
    state.sharedHistory.attach(block.data());

    int first = findMenuCommand(state, t.ed, cmd::Find);
    ASSERT_TRUE(beginFindDialog(state, first));
    int second = findMenuCommand(state, t.ed, cmd::Find);
    ASSERT_TRUE(beginFindDialog(state, second));

    auto dialog = [&](int slot, const char* find, const char* change) {
        QuietView view;
        refreshFindDialog(state, slot, view);
        FindDialogFields fields{find, change, false, slot == second};
        for (int i = 0; i < 30; ++i) {
            dialogFind(state, t.ed, slot, fields, view);
            dialogChangeThenFind(state, t.ed, slot, fields, view);
            pollFindDialog(state, t.ed, slot, view);
        }
        dialogChangeAll(state, t.ed, slot, fields, view);
        dialogCancel(state, slot, fields);
        endFindDialog(state, slot);
    };
    std::thread a(dialog, first, "alpha", "ALPHA");
    std::thread b(dialog, second, "gamma", "GAMMA");
    // The window thread meanwhile opens menus and Find dialogs.
    while (state.slots[first].running || state.slots[second].running) {
        findHistoryMenuItems(state.localHistory, state.sharedHistory, showFindHistory(t.ed));
        int slot = findMenuCommand(state, t.ed, cmd::Find);
        if (beginFindDialog(state, slot)) endFindDialog(state, slot);
        std::this_thread::yield();
    }
    a.join();
    b.join();

    // Each change was made whole, in whichever order the threads came. (The highlight is one
    // for all dialogs, so one dialog's Change may replace the other's match.)
    EXPECT_EQ(t.broken(), "");
    std::string bytes = t.bytes();
    auto count = [&](const char* word) {
        std::size_t n = 0;
        for (std::size_t at = bytes.find(word); at != std::string::npos;
             at = bytes.find(word, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("alpha") + count("ALPHA") + count("gamma") + count("GAMMA"), 400u);
    EXPECT_EQ(count(" beta "), 200u);
    EXPECT_EQ(bytes.size(), text.size() + 200u);
    EXPECT_TRUE(
        inSharedHistory(state.sharedHistory, makeFindRecord("alpha", "ALPHA", false, false)));
    EXPECT_TRUE(
        inSharedHistory(state.sharedHistory, makeFindRecord("gamma", "GAMMA", false, true)));
}

} // namespace
