// The menu bar: items as the rules enable them when a submenu opens, texts that follow the
// state, the recent-file and find-history items, and commands that must ask before a load.
#include "app_fixture.h"

#include "common/message_boxes.h"
#include "editor/app/find_window.h"
#include "editor/core/editor.h"
#include "editor/dispatch/commands.h"
#include "editor/dispatch/menu_state.h"

#include <QAction>
#include <QMenu>

namespace {

using app_testing::WindowTest;
using quillet::app::MainWindow;
namespace cmd = quillet::cmd;
namespace submenu = quillet::submenu;

// Each helper rebuilds its submenu first, so the items it reads match the window's state at that
// moment.
class MenuTest : public WindowTest {
protected:
    // An item that is missing counts as disabled.
    bool enabled(MainWindow& window, int submenuId, int id) {
        window.refreshMenu(submenuId);
        QAction* a = window.action(id);
        return a && a->isEnabled();
    }
    // A missing item gives an empty text, so an expected text never matches it by accident.
    QString text(MainWindow& window, int submenuId, int id) {
        window.refreshMenu(submenuId);
        QAction* a = window.action(id);
        return a ? a->text() : QString();
    }
    // The item of a submenu whose text is `text` (null when there is none).
    QAction* item(MainWindow& window, int submenuId, const std::string& text) {
        window.refreshMenu(submenuId);
        for (QAction* a : window.menu(submenuId)->actions())
            if (a->text().toStdString() == text) return a;
        return nullptr;
    }
    // The texts of a submenu's items, top to bottom (separators left out).
    std::vector<std::string> items(MainWindow& window, int submenuId) {
        window.refreshMenu(submenuId);
        std::vector<std::string> out;
        for (QAction* a : window.menu(submenuId)->actions())
            if (!a->isSeparator()) out.push_back(a->text().toStdString());
        return out;
    }
};

// Each case gets a fresh window and its own keys. For example, "ab|" with S-Left selects "b",
// which enables Cut, and typing "x" leaves something for Undo.
TEST_F(MenuTest, ItemsAreEnabledByTheRules) {
    struct Case {
        const char* text;
        const char* keys;
        int submenu, id;
        bool enabled;
    };
    const Case cases[] = {
        {"|", "", submenu::Edit, cmd::Find, false},     // nothing to find in
        {"|", "", submenu::Edit, cmd::GotoLine, false}, //
        {"ab|", "", submenu::Edit, cmd::Find, true},
        {"ab|", "", submenu::Edit, cmd::Cut, false},
        {"ab|", "S-Left", submenu::Edit, cmd::Cut, true},
        {"ab|", "S-Left", submenu::Edit, cmd::NextFind, true},
        {"ab|", "", submenu::Edit, cmd::Undo, false},
        {"ab|", "x", submenu::Edit, cmd::Undo, true},
        {"ab|", "x", submenu::Edit, cmd::UndoList, true},
        {"ab|", "", submenu::Edit, cmd::DeTabAll, true},
        {"ab|", "", submenu::File, cmd::Save, true},   // an existing file
        {"ab|", "", submenu::File, cmd::SaveAs, true}, //
        {"ab|", "", submenu::File, cmd::Print, true},
        {"|", "", submenu::File, cmd::Print, false}, // nothing but the EOF character
        {"|", "", submenu::File, cmd::PrintSetup, true},
        {"ab|", "", submenu::File, cmd::ClaimOwnership, true}, // no attributes yet
        {"ab|", "", submenu::Script, cmd::ExecuteScript, true},
        {"ab|", "", submenu::Options, cmd::Tabs, true},
        {"ab|", "", submenu::Options, cmd::SpellOptions, true},
        {"ab|", "", submenu::Tools, cmd::CheckSpelling, false}, // no dictionary in the folder
        {"ab|", "", submenu::Tools, cmd::ParseFile, true},   // a named file
        {"ab|", "", submenu::Tools, cmd::FirstError, false}, // nothing parsed yet
        {"ab|", "", submenu::Tools, cmd::ViewErrors, false}, // no error list
        {"ab|", "", submenu::Tools, cmd::ExtendedCharacters, true},
        {"ab|", "", submenu::Help, cmd::KeysHelp, true},
    };
    for (const Case& c : cases) {
        // The id is part of the trace because many cases share the same text and keys.
        SCOPED_TRACE(std::string(c.text) + " / " + c.keys + " / " + std::to_string(c.id));
        auto window = openText(c.text);
        keys(*window, c.keys);
        EXPECT_EQ(enabled(*window, c.submenu, c.id), c.enabled);
    }
}

// The item texts are rebuilt from the state: C-j sets a jump, so Jump reads Clear; after the
// typing is undone, Redo names the typing and Undo drops it.
TEST_F(MenuTest, TextsFollowTheState) {
    auto window = openText("ab|");
    EXPECT_EQ(text(*window, submenu::Edit, cmd::Jump), "Set &Jump\tCtrl+J");
    keys(*window, "C-j x y");
    EXPECT_EQ(text(*window, submenu::Edit, cmd::Jump), "C&lear Jump\tCtrl+J");
    EXPECT_EQ(text(*window, submenu::Edit, cmd::Undo), "&Undo Typing\tAlt+Backspace");
    keys(*window, "A-Bksp");
    EXPECT_EQ(text(*window, submenu::Edit, cmd::Redo), "&Redo Typing\tCtrl+Backspace");
    EXPECT_EQ(text(*window, submenu::Edit, cmd::Undo), "&Undo\tAlt+Backspace");
    // The resources' marks become Qt's: "~" the mnemonic, a literal "&" doubled, the key after
    // the tab without the blanks written around it.
    EXPECT_EQ(text(*window, submenu::Options, cmd::AutoIndent), "&Auto Indent\tCtrl+A");
    EXPECT_EQ(text(*window, submenu::Script, cmd::ExecuteScript), "Edit && e&xec script...\tAlt+X");
    // This item keeps its trailing blanks and has no shortcut after a tab.
    EXPECT_EQ(text(*window, submenu::Edit, cmd::DeTabAll), "De-Ta&b All...  ");
    // The checkmark follows the auto indent setting, which C-a turns off.
    window->refreshMenu(submenu::Options);
    EXPECT_TRUE(window->action(cmd::AutoIndent)->isChecked());
    keys(*window, "C-a");
    window->refreshMenu(submenu::Options);
    EXPECT_FALSE(window->action(cmd::AutoIndent)->isChecked());
}

// Alt+V swaps between the error buffer and the file. While the list is shown, the title names the
// error file, the item reads View File, and Jump and New are disabled.
TEST_F(MenuTest, TheErrorListIsViewedFromTheToolsMenu) {
    quillet::StartOptions options;
    options.fileName = dir.write("main.c", "int x;\n");
    options.errorFile = dir.write("errors.txt", "main.c:1: warning\n");
    auto window = open(options);
    EXPECT_TRUE(window->dispatcher().errors.listPresent);
    EXPECT_TRUE(enabled(*window, submenu::Tools, cmd::ViewErrors));
    EXPECT_EQ(text(*window, submenu::Tools, cmd::ViewErrors), "&View Error List\tAlt+V");
    keys(*window, "A-v");
    EXPECT_EQ(window->editor().current, quillet::kErrorBuffer);
    EXPECT_EQ(window->windowTitle().toStdString(), "Quillet - " + dir.file("errors.txt"));
    EXPECT_EQ(text(*window, submenu::Tools, cmd::ViewErrors), "&View File\tAlt+V");
    EXPECT_FALSE(enabled(*window, submenu::Edit, cmd::Jump));
    EXPECT_FALSE(enabled(*window, submenu::File, cmd::New));
    keys(*window, "A-v");
    EXPECT_EQ(window->editor().current, quillet::kEditBuffer);
}

// Recent files come newest first, right after Open: b was added last, so it is "1:".
TEST_F(MenuTest, RecentFilesStandAfterOpenNewestFirst) {
    std::string a = dir.write("a.c", "a\n"), b = dir.write("b.c", "b\n");
    auto window = openText("x|");
    window->settingsStore().recentFiles().add(a);
    window->settingsStore().recentFiles().add(b);
    std::vector<std::string> file = items(*window, submenu::File);
    // Checking for at least five items keeps the indexing below inside the list.
    ASSERT_GE(file.size(), 5u);
    EXPECT_EQ(file[1], "&Open...\tCtrl+O");
    EXPECT_EQ(file[2], "1: " + b);
    EXPECT_EQ(file[3], "2: " + a);
    // Choosing one loads it.
    QAction* newest = item(*window, submenu::File, "1: " + b);
    ASSERT_NE(newest, nullptr);
    // The item's data holds its command id, which lies in the recent-file range.
    EXPECT_GE(newest->data().toInt(), cmd::RecentFirst);
    EXPECT_LE(newest->data().toInt(), cmd::RecentLast);
    newest->trigger();
    EXPECT_EQ(window->editor().files[quillet::kEditBuffer].name, b);
    EXPECT_EQ(state(*window), "|b\n");
    // The loaded file opens with the cursor at its start and is marked as loaded from the list.
    EXPECT_TRUE(window->dispatcher().loadedFromList);
}

TEST_F(MenuTest, LoadsThatReplaceTheTextAskFirstAndStopWhenCancelled) {
    // A recent file and New: a cancelled save question leaves the changed text as it was.
    std::string other = dir.write("other.c", "other\n");
    auto window = openText("mine|");
    window->settingsStore().recentFiles().add(other);
    keys(*window, "x");
    // A braced list is evaluated left to right, so item() rebuilds the File menu before the New
    // action is looked up.
    for (QAction* choice :
         {item(*window, submenu::File, "1: " + other), window->action(cmd::New)}) {
        ASSERT_NE(choice, nullptr);
        SCOPED_TRACE(choice->text().toStdString());
        // The answers and the recorded boxes are reset for each choice, so each one sees exactly
        // one question.
        boxes.answers = {common::mb::IdCancel};
        boxes.boxes.clear();
        choice->trigger();
        settle();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0], "File not saved, save now ? | " + dir.file("text.c"));
        EXPECT_EQ(state(*window), "minex|");
        EXPECT_EQ(window->editor().files[quillet::kEditBuffer].name, dir.file("text.c"));
    }
}

// The shared items are listed newest first, and a local "a&b" is shown as "a&&b" so that Qt shows
// the '&' literally.
TEST_F(MenuTest, FindHistoriesStandAboveFindAndGotoLine) {
    auto window = openText("alpha beta|");
    quillet::FindState& find = window->findState();
    find.sharedHistory.add(quillet::makeFindRecord("alpha", "", false, false));
    find.sharedHistory.add(quillet::makeFindRecord("beta", "", false, false));
    find.localHistory.add(quillet::makeFindRecord("a&b", "", false, false));
    std::vector<std::string> edit = items(*window, submenu::Edit);
    // at() gives an item's index in the list, and the checks compare neighbours by adding one.
    auto at = [&](const std::string& item) {
        return std::find(edit.begin(), edit.end(), item) - edit.begin();
    };
    // The local item stands directly above Find, and the shared items directly above Goto Line.
    EXPECT_EQ(at("1: a&&b") + 1, at("&Find...\tCtrl+F"));
    EXPECT_EQ(at("1: beta") + 1, at("2: alpha"));
    EXPECT_EQ(at("2: alpha") + 1, at("&Goto Line...\tCtrl+G"));
    // A shared item opens the Quickfind dialog on its record.
    window->action(cmd::SharedHistoryFirst + 1)->trigger();
    settle();
    ASSERT_NE(window->findWindow(quillet::kQuickFindSlot), nullptr);
    // The dialog's title carries the search text of the record whose item was triggered.
    EXPECT_EQ(window->findWindow(quillet::kQuickFindSlot)->windowTitle(), "Quickfind:- beta");
}

} // namespace
