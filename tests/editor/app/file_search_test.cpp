// The File Search dialog: its controls, a search in a real folder, loading a found file, the
// boxes it shows, and its options kept in the settings.
#include "app_fixture.h"

#include "editor/app/file_search_dialog.h"
#include "editor/core/editor.h"
#include "editor/core/settings_word.h"
#include "editor/dispatch/commands.h"
#include "platform/box_codes.h"
#include "qt_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

namespace {

using app_testing::WindowTest;
using quillet::app::FileSearchDialog;
using quillet::app::MainWindow;
namespace app = quillet::app;
namespace cmd = quillet::cmd;

// Drives the File Search dialog of a main window opened on a test text, through a fixture that
// opens it with Alt+A, fills both entries, presses Search and waits until the dialog reports it is
// no longer searching. Most tests build a real folder tree under the temporary directory, with a
// blank and a dollar sign in a folder name, an apostrophe in a file name and a symbolic link back
// to the parent, and compare the listed paths relative to that root. Loading a listed file goes
// through the main window, so the edit buffer, the recent-file list and the message boxes recorded
// by the fixture are checked afterwards. Checking an option box changes the editor's settings
// word, and closing and reopening the dialog shows what it keeps.
class FileSearchTest : public WindowTest {
protected:
    FileSearchDialog* openSearch(MainWindow& window) {
        keys(window, "A-a");
        // modelessDialog gives a base pointer; the cast yields null if no File Search dialog is
        // open, which every caller checks before use.
        return dynamic_cast<FileSearchDialog*>(window.modelessDialog(quillet::Dialog::FileSearch));
    }
    // Fills in the entries, presses Search and waits for the end.
    void search(FileSearchDialog& dialog, const char* fileNames, const char* text) {
        dialog.fileNamesField().setText(fileNames);
        dialog.textField().setText(text);
        dialog.searchButton().click();
        // Search returns before the search ends, so searching() is polled until it is false, and
        // settle then lets the list and status updates land before they are read.
        ASSERT_TRUE(testing_support::waitUntil([&] { return !dialog.searching(); }));
        settle();
    }
    QStringList listed(FileSearchDialog& dialog) {
        QStringList names;
        for (int i = 0; i < dialog.list().count(); ++i)
            names << dialog.list().item(i)->text().mid(static_cast<int>(root.size()) + 1);
        return names;
    }
    // A small tree: "a file.c" and sub folders, one name with blanks and quotes.
    void makeTree() {
        root = dir.file("src tree");
        ::mkdir(root.c_str(), 0755);
        ::mkdir((root + "/lib $x").c_str(), 0755);
        dir.write("src tree/a file.c", "int a;\r\nint needle = 1;\r\n");
        dir.write("src tree/b.c", "nothing\n");
        dir.write("src tree/lib $x/it's.c", "/* NEEDLE */\nneedle();\n");
        // The link "up" leads back to "src tree", yet the subfolder searches expect each file
        // listed only once, so the walk must not go round through it.
        ASSERT_EQ(::symlink("..", (root + "/lib $x/up").c_str()), 0);
    }
    std::string root;
};

TEST_F(FileSearchTest, AltAOpensTheDialogWithItsControlsAndActivatesItAgain) {
    auto window = openText("x|");
    FileSearchDialog* dialog = openSearch(*window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "File Search");
    EXPECT_EQ(dialog->objectName(), "3070");
    // The entry starts as "*.*" with all of it selected, so typing replaces it.
    EXPECT_EQ(dialog->fileNamesField().selectedText(), "*.*");
    // A second Alt+A returns the same pointer.
    EXPECT_EQ(openSearch(*window), dialog); // the open one, not a second copy
    EXPECT_EQ(dialog->fileNamesField().text(), "*.*");
    EXPECT_EQ(dialog->textField().text(), "");
    EXPECT_EQ(dialog->fileNamesField().maxLength(), 260);
    EXPECT_EQ(dialog->textField().maxLength(), 255);
    const std::pair<int, const char*> boxes[] = {
        {app::kClearListBox, "Cl&ear list on search"},
        {app::kCaseSensitiveBox, "C&ase sensitive search"},
        {app::kSubdirectoriesBox, "Search s&ubdirectories"},
        {app::kReadOnlyBox, "&Include readonly files"},
    };
    for (const auto& [id, text] : boxes)
        EXPECT_EQ(dialog->option(id).text(), text);
    // The defaults of the settings word: clear the list and walk the subfolders.
    EXPECT_TRUE(dialog->option(app::kClearListBox).isChecked());
    EXPECT_FALSE(dialog->option(app::kCaseSensitiveBox).isChecked());
    EXPECT_TRUE(dialog->option(app::kSubdirectoriesBox).isChecked());
    EXPECT_FALSE(dialog->option(app::kReadOnlyBox).isChecked());
    EXPECT_EQ(dialog->searchButton().text(), "&Search");
    EXPECT_FALSE(dialog->loadButton().isEnabled());
    EXPECT_EQ(dialog->status().text().toStdString(), window->session().workingDirectory);
    ASSERT_NE(dialog->findChild<QPushButton*>("3080"), nullptr);
    EXPECT_EQ(dialog->findChild<QPushButton*>("3080")->text(), "&Help");
    dialog->fileNamesField().clear();
    // An empty file-name entry disables Search.
    EXPECT_FALSE(dialog->searchButton().isEnabled());
}

TEST_F(FileSearchTest, ListsTheFilesHoldingTheTextAndLoadsOneWithTheTextHighlighted) {
    makeTree();
    auto window = openText("x|", "old.c");
    const std::string old = window->editor().files[quillet::kEditBuffer].name;
    FileSearchDialog* dialog = openSearch(*window);
    ASSERT_NE(dialog, nullptr);
    search(*dialog, (root + "/*.c").c_str(), "needle");
    // Without case sensitivity both "needle" and "NEEDLE" count; "b.c" holds neither and is left
    // out.
    EXPECT_EQ(listed(*dialog), (QStringList{"a file.c", "lib $x/it's.c"}));
    EXPECT_EQ(dialog->status().text(), "Ready");
    EXPECT_EQ(dialog->searchButton().text(), "&Search");

    // Enter on the second entry loads it; the text is found from the cursor, case or not.
    dialog->list().setCurrentRow(1);
    EXPECT_TRUE(dialog->loadButton().isEnabled());
    QTest::keyClick(&dialog->list(), Qt::Key_Return);
    settle();
    EXPECT_EQ(window->editor().files[quillet::kEditBuffer].name, root + "/lib $x/it's.c");
    // The load searches the loaded text from its start, so the first match, the upper-case one in
    // the comment, becomes the block with the cursor after it.
    EXPECT_EQ(state(*window), "/* [NEEDLE]| */\nneedle();\n");
    // The status line now shows the folder of the loaded file.
    EXPECT_EQ(dialog->status().text().toStdString(), root + "/lib $x");
    // The replaced file was not put on the recent-file list.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_NE(window->settingsStore().recentFiles().read(slot), old);

    // Case sensitive: only the lower-case text, and with subfolders off only the top folder.
    dialog->option(app::kCaseSensitiveBox).setChecked(true);
    dialog->option(app::kSubdirectoriesBox).setChecked(false);
    // A relative pattern resolves from the loaded file's folder, "lib $x", so ".." is the tree's
    // root; with subfolders off only its own "a file.c" matches.
    search(*dialog, "../*.*", "needle");
    EXPECT_EQ(listed(*dialog), (QStringList{"a file.c"}));
    dialog->option(app::kSubdirectoriesBox).setChecked(true);
    search(*dialog, "../*.*", "needle");
    EXPECT_EQ(listed(*dialog), (QStringList{"a file.c", "lib $x/it's.c"}));
    dialog->list().setCurrentRow(1);
    dialog->loadButton().click();
    settle();
    // Case sensitivity also governs the search on load, which passes over "NEEDLE" and marks the
    // lower-case word on the second line.
    EXPECT_EQ(state(*window), "/* NEEDLE */\n[needle]|();\n");
}

TEST_F(FileSearchTest, TheSaveQuestionsCancelLoadsNothing) {
    makeTree();
    auto window = openText("x|");
    // Typing makes the buffer modified, so loading another file must ask to save it first.
    keys(*window, "y");
    FileSearchDialog* dialog = openSearch(*window);
    ASSERT_NE(dialog, nullptr);
    // An empty search text lists every file the name pattern matches, here "b.c" alone.
    search(*dialog, (root + "/b.c").c_str(), "");
    ASSERT_EQ(dialog->list().count(), 1);
    dialog->list().setCurrentRow(0);
    // The queued Cancel answers the save question, so the load is dropped and the buffer keeps
    // "xy".
    boxes.answers.push_back(platform::mb::IdCancel);
    dialog->loadButton().click();
    settle();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].rfind("File not saved, save now ?", 0), 0u);
    EXPECT_EQ(bytes(*window), "xy");
}

TEST_F(FileSearchTest, BadFileNamesAndAFullListShowTheirBoxes) {
    makeTree();
    auto window = openText("x|");
    FileSearchDialog* dialog = openSearch(*window);
    ASSERT_NE(dialog, nullptr);
    // ".", ".." and a name ending in a slash each give exactly one syntax-error box, and the
    // button returns to Search.
    for (const char* bad : {".", "..", "lib/"}) {
        boxes.boxes.clear();
        search(*dialog, bad, "");
        EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Error in Filepath | expression syntax error"})
            << bad;
        EXPECT_EQ(dialog->searchButton().text(), "&Search");
    }
    boxes.boxes.clear();
    // The tree holds more than one ".c" file, so the first entry fills the list and the next
    // brings the memory box, shown once.
    dialog->setListCapacity(1);
    search(*dialog, (root + "/*.c").c_str(), "");
    EXPECT_EQ(dialog->list().count(), 1);
    EXPECT_EQ(boxes.boxes,
              std::vector<std::string>{"@InsertFileSearchItem | insufficient memory to fulfill request"});
    // Without "Clear list on search" the next search adds to the list.
    dialog->setListCapacity(10);
    dialog->option(app::kClearListBox).setChecked(false);
    search(*dialog, (root + "/b.c").c_str(), "");
    // With clearing off, "b.c" joins the one entry kept from before, giving two.
    EXPECT_EQ(dialog->list().count(), 2);
}

TEST_F(FileSearchTest, OptionsGoIntoTheSettingsAndTheTextsLastTheRun) {
    makeTree();
    auto window = openText("x|");
    FileSearchDialog* dialog = openSearch(*window);
    ASSERT_NE(dialog, nullptr);
    // Cleared first, so the check after toggling shows that the boxes themselves set the flag.
    window->settingsStore().settings().changed = false;
    dialog->option(app::kReadOnlyBox).setChecked(true);
    dialog->option(app::kClearListBox).setChecked(false);
    EXPECT_TRUE(window->settingsStore().settings().changed);
    std::uint32_t flags = window->editor().settings;
    EXPECT_TRUE(flags & quillet::setting::kIncludeReadOnlyFiles);
    EXPECT_FALSE(flags & quillet::setting::kClearListOnSearch);
    dialog->fileNamesField().setText("*.h");
    dialog->textField().setText("typed");
    // The Cancel button's object name is "2"; the dialog leaves the window's modeless slot, yet
    // the reopened one keeps both entries and the boxes.
    dialog->findChild<QPushButton*>("2")->click(); // Cancel
    settle();
    EXPECT_EQ(window->modelessDialog(quillet::Dialog::FileSearch), nullptr);
    dialog = openSearch(*window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileNamesField().text(), "*.h");
    EXPECT_EQ(dialog->textField().text(), "typed");
    EXPECT_TRUE(dialog->option(app::kReadOnlyBox).isChecked());
    EXPECT_FALSE(dialog->option(app::kClearListBox).isChecked());
}

// Stop, Cancel and closing the editor during a long search: each ends it, none hangs.
TEST_F(FileSearchTest, StopCancelAndShutDownEndARunningSearch) {
    root = dir.file("big");
    ::mkdir(root.c_str(), 0755);
    // 200 folders of 20 files of 2000 bytes make a search long enough to still be running when
    // Stop is pressed.
    for (int i = 0; i < 200; ++i) {
        std::string d = root + "/d" + std::to_string(i);
        ::mkdir(d.c_str(), 0755);
        for (int j = 0; j < 20; ++j)
            dir.write("big/d" + std::to_string(i) + "/f" + std::to_string(j) + ".c",
                      std::string(2000, 'z'));
    }
    // A named pipe matching "*.c": under POSIX, opening it for reading blocks until a writer
    // appears, and none does here.
    ASSERT_EQ(::mkfifo((root + "/pipe.c").c_str(), 0644), 0);
    auto window = openText("x|");
    FileSearchDialog* dialog = openSearch(*window);
    ASSERT_NE(dialog, nullptr);
    dialog->fileNamesField().setText(QString::fromStdString(root + "/*.c"));
    dialog->textField().setText("absent");
    dialog->searchButton().click();
    // While running, the same button reads Stop, and a second click ends the search.
    EXPECT_EQ(dialog->searchButton().text(), "&Stop");
    dialog->searchButton().click();
    EXPECT_EQ(dialog->searchButton().text(), "&Search");
    // Either status is accepted, since the search may finish before the stop is seen.
    ASSERT_TRUE(testing_support::waitUntil([&] {
        return dialog->status().text() == "Process aborted" || dialog->status().text() == "Ready";
    }));
    // Cancel while it runs.
    dialog->searchButton().click();
    dialog->findChild<QPushButton*>("2")->click();
    settle();
    EXPECT_EQ(window->modelessDialog(quillet::Dialog::FileSearch), nullptr);
    // The editor closing while it runs.
    dialog = openSearch(*window);
    ASSERT_NE(dialog, nullptr);
    dialog->searchButton().click();
    // The window is closed and destroyed mid-search; the test passes if this returns without
    // hanging.
    window->close();
    window.reset();
}

} // namespace
