// Start-up with a missing file and with the options, two copies sharing the find history, and
// the edit link driven by a small peer in another process.
#include "app_fixture.h"

#include "common/message_boxes.h"
#include "editor/app/find_window.h"
#include "editor/core/editor.h"
#include "editor/dispatch/commands.h"
#include "editor/dispatch/menu_state.h"
#include "platform/edit_link_protocol.h"
#include "platform/profile.h"
#include "platform/window_link.h"
#include "qt_fixture.h"
#include "run_program.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <future>

#include <unistd.h>

namespace {

using app_testing::WindowTest;
using quillet::app::MainWindow;
namespace cmd = quillet::cmd;

// Runs in the test's folder and goes back to the current folder afterwards.
class StartTest : public WindowTest {
protected:
    // The previous folder is taken before the change so the destructor can go back to it; while a
    // test runs, relative names such as "new.c" or "scripts/RUN.SCR" resolve against dir.path().
    StartTest() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir.path());
    }
    // The working folder belongs to the whole process, so it must be restored here or every later
    // test in the run would start in this test's folder.
    ~StartTest() override { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

// The name is stored as the full path, marked named and new, and shown in the title, yet nothing
// is written until Ctrl+S; "h i Enter" types "hi" and a line break, which the save writes out.
TEST_F(StartTest, AMissingFileIsNamedNewAndCreatedByTheFirstSave) {
    quillet::StartOptions options;
    options.fileName = "new.c"; // relative: taken from the working directory
    auto window = open(options);
    const quillet::FileState& f = window->editor().files[quillet::kEditBuffer];
    EXPECT_EQ(f.name, dir.file("new.c"));
    EXPECT_TRUE(f.isNamed);
    EXPECT_TRUE(f.isNew);
    EXPECT_EQ(window->windowTitle().toStdString(), "Quillet - " + dir.file("new.c"));
    // Opening a missing name must not create the file; only the save further down does.
    EXPECT_FALSE(testing_support::fileExists(dir.file("new.c")));
    keys(*window, "h i Enter C-s");
    EXPECT_EQ(testing_support::readFile(dir.file("new.c")), "hi\n"); // a new file: LF
    EXPECT_EQ(window->windowTitle().toStdString(), "Quillet - " + dir.file("new.c"));
}

TEST_F(StartTest, OptionsGAndEAreCarriedOutAtStartUp) {
    struct Case {
        quillet::LinePosition position;
        const char* expected;
    };
    const Case cases[] = {
        {{2, 0}, "one\n|two\nthree"},
        {{2, 2}, "one\ntw|o\nthree"},
        {{2, 9}, "one\ntwo|\nthree"},  // the column stops at the line's end
        {{99, 1}, "one\ntwo\nt|hree"}, // beyond the text: the last line
    };
    std::string file = dir.write("three.c", "one\ntwo\nthree");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        quillet::StartOptions options;
        options.fileName = file;
        options.position = c.position;
        options.errorFile = dir.write("errors.txt", "three.c:2: error\n");
        auto window = open(options);
        EXPECT_EQ(state(*window), c.expected);
        EXPECT_TRUE(window->dispatcher().errors.listPresent);
        EXPECT_EQ(window->editor().buffers[quillet::kErrorBuffer].lineCount, 1u);
        EXPECT_TRUE(window->dispatcher().loadedFromList);
    }
}

// The relative script path resolves against the working folder, and the script directory is its
// folder, for this window only.
TEST_F(StartTest, OptionAtGivesTheScriptPathOfThisRunOnly) {
    quillet::StartOptions options;
    options.scriptPath = "scripts/RUN.SCR";
    auto window = open(options);
    EXPECT_EQ(window->settingsStore().settings().scriptPath, dir.file("scripts/RUN.SCR"));
    EXPECT_EQ(window->settingsStore().scriptDirectory(), dir.file("scripts"));
    // The window is closed and destroyed before the profile is read, so anything it writes on
    // closing is already in user.ini.
    window->close();
    window.reset();
    // The user profile is not written with a path given for one run.
    platform::Profile user(dir.file("user.ini"));
    EXPECT_EQ(user.queryString(quillet::kSettingsApplication, quillet::kScriptPathKey), "");
}

// Both copies run in the same folder. Find and then Cancel in the first copy puts "needle" into
// the shared history, which the second copy shows as its first shared Edit item.
TEST_F(StartTest, TwoCopiesShareTheFindHistory) {
    auto first = openText("needle in a haystack|");
    auto second = openText("other|", "other.c");
    // A search made in the first copy's Find dialog goes into the shared history as it closes.
    keys(*first, "C-f");
    quillet::app::FindWindow* find = first->findWindow(quillet::kFirstFindSlot);
    ASSERT_NE(find, nullptr);
    // The search field is found by its object name.
    find->findChild<QLineEdit*>("3001")->setText("needle");
    find->button(quillet::kFindButton)->click();
    find->button(quillet::kCancelButton)->click();
    // Pending events are handled so the second copy can take the history in before its menu is
    // rebuilt.
    settle();
    // refreshMenu rebuilds the submenu as opening it would; without it, action() would still give
    // the items of the last build.
    second->refreshMenu(quillet::submenu::Edit);
    QAction* item = second->action(cmd::SharedHistoryFirst);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "1: needle");
    // A Next Find search stays in the first copy's own history.
    keys(*first, "C-End S-C-Left C-n");
    quillet::app::FindWindow* next = first->findWindow(quillet::kNextFindSlot);
    ASSERT_NE(next, nullptr);
    next->button(quillet::kCancelButton)->click();
    settle();
    first->refreshMenu(quillet::submenu::Edit);
    ASSERT_NE(first->action(cmd::LocalHistoryFirst), nullptr);
    EXPECT_EQ(first->action(cmd::LocalHistoryFirst)->text(), "1: haystack");
    second->refreshMenu(quillet::submenu::Edit);
    // No item exists at all, because the second copy's own history is empty.
    EXPECT_EQ(second->action(cmd::LocalHistoryFirst), nullptr);
}

// The first copy sets the tab size through the Tabs dialog and closes, and the second copy must
// pick up the new value within 5000 ms without being restarted.
TEST_F(StartTest, ASettingAnotherCopySavedIsTakenIn) {
    auto first = openText("x|");
    auto second = openText("y|", "other.c");
    // The callback fills in the modal dialog that the Tabs command shows, then confirms it.
    testing_support::whenModalShows([](QWidget& dialog) {
        dialog.findChild<QLineEdit*>("3202")->setText("6");
        dialog.findChild<QPushButton*>("1")->click();
    });
    quillet::dispatchCommand(first->dispatcher(), cmd::Tabs);
    first->close(); // writes quillet.ini
    EXPECT_TRUE(testing_support::waitUntil(
        [&] { return quillet::workingTabSize(second->editor()) == 6; }, 5000));
}

class LinkTest : public WindowTest {
protected:
    // Runs the peer with `steps` against the window, which links to it as option W asks.
    std::string runPeer(MainWindow& window, std::vector<std::string> steps) {
        // The peer's handle is built from this process's id, so the peer program is told which
        // handle to serve.
        platform::WindowHandle peer = platform::windowHandle(::getpid(), 15);
        // The peer gets its own handle and the window's client handle, followed by the steps it is
        // to carry out in order.
        std::vector<std::string> argv = {EDIT_LINK_PEER, std::to_string(peer),
                                         std::to_string(window.link()->clientHandle())};
        argv.insert(argv.end(), steps.begin(), steps.end());
        // The peer runs on another thread so that this thread is free to link the window to it
        // while it runs.
        auto result =
            std::async(std::launch::async, [argv] { return testing_support::runProgram(argv); });
        std::string socket;
        platform::windowSocketPath(peer, socket);
        // The window links only once the peer's socket exists, since linking earlier would find
        // nothing listening.
        EXPECT_TRUE(testing_support::waitUntil([&] { return std::filesystem::exists(socket); }));
        EXPECT_EQ(window.link()->linkTo(peer, 5000), 0);
        // Waiting for the peer to exit means that result.get() returns its whole standard output
        // without blocking.
        EXPECT_TRUE(testing_support::waitUntil([&] {
            return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        }));
        return result.get().out;
    }
};

TEST_F(LinkTest, APeerLoadsGoesQueriesAndCloses) {
    std::string other = dir.write("other.c", "first\nsecond line\n");
    auto window = openText("mine|");
    bool closed = false;
    window->closed = [&] { closed = true; };
    std::string out = runPeer(*window, {"wait-link", "query:12", "load:" + other, "goto:2,3",
                                        "position", "name", "query:22", "close"});
    EXPECT_EQ(out, "linked by the editor\n"
                   "query 12 = 0\n"
                   "load 128\n"
                   "goto 0\n"
                   "position 196610 2,3\n"
                   "name " +
                       std::to_string(other.size()) + " " + other +
                       "\n"
                       "query 22 = 2\n"
                       "close 9\n");
    settle();
    // After "goto:2,3" the window shows other.c with the cursor three bytes into its second line.
    EXPECT_EQ(state(*window), "first\nsec|ond line\n");
    EXPECT_TRUE(window->dispatcher().loadedFromList);
    EXPECT_TRUE(closed);
}

// Typing "x" makes the text changed, so the peer's load brings up the save question; with Cancel
// as the answer, the typed text stays and the file is not replaced.
TEST_F(LinkTest, ALoadAsksFirstAndACancelKeepsTheText) {
    std::string other = dir.write("other.c", "other\n");
    auto window = openText("mine|");
    keys(*window, "x");
    boxes.answers = {common::mb::IdCancel};
    std::string out = runPeer(*window, {"wait-link", "load:" + other});
    EXPECT_EQ(out, "linked by the editor\nload 129\n");
    EXPECT_EQ(state(*window), "minex|");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], "File not saved, save now ? | " + dir.file("text.c"));
}

// Command 4 runs a script of the script directory and tells the partner when the run has ended;
// one that does not load is answered with its notice.
TEST_F(LinkTest, APeerRunsAScriptAndHearsItsEnd) {
    dir.write("LINK.SCR", "ins(\"linked \", 1);\n");
    auto window = openText("|");
    std::string out = runPeer(*window, {"wait-link", "script:LINK.SCR", "wait:192",
                                        "script:MISSING.SCR", "wait:193"});
    EXPECT_EQ(out, "linked by the editor\nscript 0\nnotice 192\nscript 0\nnotice 193\n");
    settle();
    // The script typed into the empty window, which shows that the script ran in the window's own
    // buffer.
    EXPECT_EQ(state(*window), "linked |");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // Only the part of the box before " | " is compared, and it is the full path of the script
    // that failed to load.
    EXPECT_EQ(boxes.boxes[0].substr(0, boxes.boxes[0].find(" | ")), dir.file("MISSING.SCR"));
}

} // namespace
