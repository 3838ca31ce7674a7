// The command table and dispatchCommand: every menu item has a row, later features do nothing,
// dialogs open, undo and redo, View Error List, the File commands' flags, Parse File's
// preparation and the Extended Characters buttons.
#include "editor/dispatch/commands.h"

#include "editor/dispatch/menu_state.h"
#include "editor/files/load_file.h"
#include "editor/settings/recent_files.h"
#include "temp_dir.h"

#include "commands_fixture.h"

#include <set>

namespace {

using namespace quillet;
using dispatch_testing::DispatchTest;

TEST(CommandTable, EveryMenuItemHasItsRowAndAHandler) {
    for (const SubmenuDefinition& menu : menuBar()) {
        for (const MenuItemDefinition& item : menu.items) {
            if (item.id == kMenuSeparator) continue;
            SCOPED_TRACE(item.id);
            // Every item that is not a separator needs a row with the same text, and that row must
            // be available.
            const CommandInfo* row = findCommand(item.id);
            ASSERT_NE(row, nullptr);
            EXPECT_STREQ(item.text, row->text);
            EXPECT_TRUE(commandAvailable(item.id));
        }
    }
    // The items built at run time are routed by their ranges.
    for (int id : {2020, 2023, 2120, 2123, 2130, 2133, cmd::ScriptEntryFirst, 10015}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(commandAvailable(id));
    }
    // IDs just past those ranges have no row.
    for (int id : {2024, 2113, 2124, 2134, 9999, 10016})
        EXPECT_EQ(findCommand(id), nullptr);
}

TEST_F(DispatchTest, CommandsOfLaterFeaturesAndUnknownIdsDoNothing) {
    load("ab|\ncd");
    // Rows without a handler, an unknown ID and a script entry with no script must leave no window
    // event, no UI event and unchanged text.
    for (const CommandInfo& row : commandTable()) {
        if (row.handler) continue;
        SCOPED_TRACE(row.id);
        dispatchCommand(d, row.id);
    }
    dispatchCommand(d, 9999);
    dispatchCommand(d, cmd::ScriptEntryFirst + 3);
    EXPECT_EQ(window.take(), std::vector<std::string>{});
    EXPECT_EQ(te.ui.events, std::vector<std::string>{});
    EXPECT_EQ(state(), "ab|\ncd");
}

TEST_F(DispatchTest, DialogCommandsOpenTheirDialogs) {
    const std::pair<int, const char*> cases[] = {
        {cmd::GotoLine, "dialog 3100"},
        {cmd::UndoList, "dialog 3210"},
        {cmd::Font, "dialog 3400"},
        {cmd::Tabs, "dialog 3200"},
        {cmd::Autosave, "dialog 3300"},
        {cmd::FileManagement, "dialog 3810"},
        {cmd::ScriptPath, "dialog 3600"},
        {cmd::ParseProfile, "dialog 3700"},
        {cmd::Statistics, "dialog 3820"},
        {cmd::ExtendedCharacters, "dialog 4200"},
        {cmd::SearchFiles, "dialog 3070"},
        {cmd::ProductInformation, "dialog 3800"},
        {cmd::HelpContents, "help 0"},
        {cmd::GeneralHelp, "help 1"},
        {cmd::UsingHelp, "help 2"},
        {cmd::KeysHelp, "help 3"},
        {cmd::Find, "find 3"},
    };
    load("ab|");
    for (const auto& [id, event] : cases) {
        SCOPED_TRACE(id);
        dispatchCommand(d, id);
        // take() empties the log, so each command must produce exactly its one event.
        EXPECT_EQ(window.take(), std::vector<std::string>{event});
    }
}

TEST_F(DispatchTest, DeTabAllEmptiesTheUndoStoreBeforeItsDialog) {
    load("a|");
    // Typing one character leaves something to undo, so the test can show DeTabAll clearing the
    // undo store before dialog 3050 opens.
    keys("x");
    ASSERT_TRUE(undo.undoAvailable());
    window.take();
    dispatchCommand(d, cmd::DeTabAll);
    EXPECT_FALSE(undo.undoAvailable());
    EXPECT_EQ(window.take(), std::vector<std::string>{"dialog 3050"});
}

TEST_F(DispatchTest, UndoAndRedoReplayWithTheWaitPointer) {
    load("a|");
    keys("x y");
    window.take();
    // A single Undo reverts both typed characters, and a single Redo restores them. Each is
    // wrapped in its own busy 1 and busy 0 pair.
    dispatchCommand(d, cmd::Undo);
    EXPECT_EQ(state(), "a|");
    dispatchCommand(d, cmd::Redo);
    EXPECT_EQ(state(), "axy|");
    EXPECT_EQ(window.take(), (std::vector<std::string>{"busy 1", "busy 0", "busy 1", "busy 0"}));
}

struct EditCommandCase {
    const char* before;
    std::vector<int> ids;
    const char* after;
};

TEST_F(DispatchTest, EditCommandsWorkOnTheBlockAndTheClipboard) {
    const EditCommandCase cases[] = {
        {"[ab]|cd", {cmd::Cut}, "|cd"},
        {"[ab]|cd", {cmd::Copy, cmd::InsertText}, "abab|cd"},
        {"[ab]|cd", {cmd::Copy, cmd::Paste}, "ab|cd"},
        {"[ab]|cd", {cmd::Clear}, "|cd"},
        {"ab|cd", {cmd::SelectAll}, "[ab|cd]"},
    };
    for (const EditCommandCase& c : cases) {
        SCOPED_TRACE(c.before);
        // The clipboard is emptied before each case, so a case sees only what its own Copy put
        // there.
        te.clipboard.setText(std::nullopt);
        load(c.before);
        for (int id : c.ids)
            dispatchCommand(d, id);
        EXPECT_EQ(state(), c.after);
    }
}

TEST_F(DispatchTest, ViewErrorListShowsTheErrorBufferAndBack) {
    load("ab|");
    // With the error buffer empty, or while scriptRunState is nonzero, the command leaves the edit
    // buffer current.
    dispatchCommand(d, cmd::ViewErrors); // the error buffer is empty
    EXPECT_EQ(ed.current, kEditBuffer);

    te.load("e1\ne2\ne3", kErrorBuffer);
    ed.scriptRunState = 8;
    dispatchCommand(d, cmd::ViewErrors); // not while a script runs
    EXPECT_EQ(ed.current, kEditBuffer);
    ed.scriptRunState = 0;

    te.ui.events.clear();
    dispatchCommand(d, cmd::ViewErrors);
    EXPECT_EQ(ed.current, kErrorBuffer);
    // Switching buffers recomputes the scroll range for the error buffer. The first UI event is a
    // title update, and Undo is disabled on the menu.
    EXPECT_EQ(ed.scroll.range, 2u); // the error buffer's two line ends
    EXPECT_EQ(te.ui.events.front(), "title");
    EXPECT_EQ(te.ui.menuEnabled[cmd::Undo], false); // the error buffer has no undo

    // Back to the file is always allowed.
    ed.workerRunning = true;
    // Going back is not blocked by a running worker, and the range falls to 0 because "ab" has no
    // line ends.
    dispatchCommand(d, cmd::ViewErrors);
    ed.workerRunning = false;
    EXPECT_EQ(ed.current, kEditBuffer);
    EXPECT_EQ(ed.scroll.range, 0u);
}

TEST_F(DispatchTest, TheErrorListFollowsTheErrorFileAndItsResets) {
    // Loading an error list marks it present without enabling the Next and Previous steps. A reset
    // from the file layer clears it.
    errorListLoaded(d);
    EXPECT_TRUE(d.errors.listPresent);
    EXPECT_FALSE(d.errors.nextAvailable);
    EXPECT_FALSE(d.errors.previousAvailable);
    d.errorListReset(); // the file layer emptied or reloaded the error buffer
    EXPECT_FALSE(d.errors.listPresent);
}

class FileCommandsTest : public DispatchTest {
protected:
    // Recent files are kept in a profile inside a temporary directory, and the session's working
    // directory is that directory.
    FileCommandsTest() {
        recent.attach(&profile);
        d.recentFiles = &recent;
        session.workingDirectory = dir.path();
    }
    testing_support::TempDir dir;
    platform::Profile profile{dir.file("quillet.ini")};
    RecentFiles recent;
};

TEST_F(FileCommandsTest, ARecentFileIsMarkedAsLoadedFromTheListUntilNew) {
    const std::string a = dir.write("a.c", "alpha\n");
    recent.add(a);
    // RecentFirst opens the first recent file and marks it as loaded from the list. New clears
    // that mark and leaves the buffer unnamed.
    dispatchCommand(d, cmd::RecentFirst);
    EXPECT_EQ(ed.files[kEditBuffer].name, a);
    EXPECT_TRUE(d.loadedFromList);
    dispatchCommand(d, cmd::New);
    EXPECT_FALSE(d.loadedFromList);
    EXPECT_FALSE(ed.files[kEditBuffer].isNamed);

    // A file that New drops goes on the list through the file layer's notice.
    const std::string b = dir.write("b.c", "beta\n");
    ASSERT_TRUE(openFile(ed, session, b, kEditBuffer));
    // A file opened directly and then dropped by New goes to the top of the recent list as item
    // "1: ".
    dispatchCommand(d, cmd::New);
    EXPECT_EQ(recent.menuItems(true).front().text, "1: " + b);
}

TEST_F(FileCommandsTest, NewKeepsChangedTextWhenTheQuestionIsCancelled) {
    load("changed|");
    ed.files[kEditBuffer].modificationCount = 1;
    // The buffer counts as modified, and the answer Cancel to the save question leaves the text as
    // it was.
    te.ui.answers = {mb::IdCancel};
    dispatchCommand(d, cmd::New);
    EXPECT_EQ(state(), "changed|");
    EXPECT_EQ(te.ui.boxes(), std::vector<std::string>{"File not saved, save now ? | UNTITLED"});
}

TEST_F(FileCommandsTest, ParseFilePreparesTheCommandOnTheEditBuffer) {
    const std::string path = dir.write("main.c", "int x;\n");
    load("int x;|");
    ed.files[kEditBuffer].isNamed = true;
    ed.files[kEditBuffer].name = path;
    ed.files[kEditBuffer].isNew = false;
    te.load("old output", kErrorBuffer);
    ed.current = kErrorBuffer;

    settings.parseCommand.clear();
    // Even when it fails, prepareParse makes the edit buffer current again. Without a configured
    // command it shows the error box and returns nothing.
    EXPECT_EQ(prepareParse(d), std::nullopt); // no command configured
    EXPECT_EQ(ed.current, kEditBuffer);
    EXPECT_EQ(te.ui.boxes(),
              std::vector<std::string>{"Error | Error - Parse Command missing. Set Parse Profile"});

    settings.parseCommand = "cc -c $$(file)";
    d.errors.listPresent = true;
    // With a command set, the prepared line names the file's path and the present error list is
    // dropped.
    std::optional<std::string> command = prepareParse(d);
    ASSERT_TRUE(command);
    EXPECT_NE(command->find(path), std::string::npos);
    EXPECT_FALSE(d.errors.listPresent);
}

TEST_F(DispatchTest, ExtendedCharactersTypeInTheBuffersEncoding) {
    load("a|b");
    // In a UTF-8 buffer, byte 0x82 is inserted as the two bytes C3 A9. In a code page 850 buffer,
    // the bytes go in unchanged.
    typeExtendedCharacter(d, 0x82);
    EXPECT_EQ(te.bytes(), "a\xC3\xA9"
                          "b");
    load("a|b", TextEncoding::Cp850);
    typeExtendedCharacter(d, 0x82);
    typeExtendedCharacter(d, 0x10);
    EXPECT_EQ(te.bytes(), "a\x82\x10"
                          "b");
    ed.insertMode = false;
    // With insert mode off, the character overtypes the "b" after the cursor.
    typeExtendedCharacter(d, 0xAF);
    EXPECT_EQ(te.bytes(), "a\x82\x10\xAF");
}

} // namespace
