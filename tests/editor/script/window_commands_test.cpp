// Commands that reach the window or the system: setkey, freekey, setmenu, freemenu (the script
// library), print, paint, suspend, errlist, pc_set, pc_done, system and ls.
#include "script_fixture.h"

#include "temp_dir.h"
#include "wait.h"

#include "editor/script/script_library.h"

#include <chrono>
#include <filesystem>

namespace {

using namespace quillet::script;
using namespace std::chrono_literals;
using script_testing::ScriptCase;
using script_testing::ScriptTest;
using testing_support::TempDir;

// The script directory is a fresh temporary folder, and library() gives the engine's key and menu
// slots.
class WindowCommandsTest : public ScriptTest {
protected:
    WindowCommandsTest() { engine.setScriptDirectory(dir.path()); }
    const ScriptLibrary& library() { return engine.library(); }
    TempDir dir;
};

TEST_F(WindowCommandsTest, SetkeyAndFreekeyTakeTheLetterAsWritten) {
    // setkey and freekey answer 1 for a letter of either case and 0 otherwise. A bare word gives
    // its first character, so alpha binds a, while a quoted "b" begins with the quote and fails.
    // setkey without the script name is an argument-count error.
    expectRuns({
        {"set(hp9, setkey(q, \"MAIN.SCR\"));", "1"},
        {"set(hp9, setkey(Z, \"a b $x.scr\"));", "1"},
        {"set(hp9, setkey(alpha, \"first.scr\"));", "1"}, // only the first character counts
        {"set(hp9, setkey(1, \"x.scr\"));", "0"},
        {"set(hp9, setkey(\"b\", \"x.scr\"));", "0"}, // the quote is the first character
        {"set(hp9, freekey(y));", "1"},
        {"set(hp9, freekey(_y));", "0"},
        {"set(hp9, setkey(q));", "incorrect argument count | setkey(q)"},
    });
    // A letter's slot is kFirstKeySlot plus its place in the alphabet: q is 16 places on and Z is
    // 25.
    EXPECT_EQ(library().slot(kFirstKeySlot + 'q' - 'a'), "MAIN.SCR");
    EXPECT_EQ(library().slot(kFirstKeySlot + 25), "a b $x.scr");
    EXPECT_EQ(library().slot(kFirstKeySlot), "first.scr");
    // There is one line per letter from A to Z, each with the bound name, or nothing, after "= ".
    const std::vector<std::string> lines = keyAssignmentLines(library());
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[0], "Ctrl+Shift+A = first.scr");
    EXPECT_EQ(lines[1], "Ctrl+Shift+B = ");
    EXPECT_EQ(lines[16], "Ctrl+Shift+Q = MAIN.SCR");
    // Freeing Q empties the slot that q was set in, so both cases share one slot.
    run("freekey(Q);");
    EXPECT_EQ(library().slot(kFirstKeySlot + 'q' - 'a'), "");
}

TEST_F(WindowCommandsTest, SetmenuAddsSixteenEntriesAndFreemenuTakesTheLastAway) {
    std::string script;
    // Entry i stores its answer in hp(i % 10), so entry 16 lands in hp6 and entry 17 in hp7.
    for (int i = 1; i <= 17; ++i)
        script += "set(hp" + std::to_string(i % 10) + ", setmenu(\"Entry " + std::to_string(i) +
                  "\", \"e" + std::to_string(i) + ".scr\"));";
    run(script);
    EXPECT_EQ(reg(6), 1);  // the sixteenth entry
    EXPECT_EQ(reg(7), 0);  // the seventeenth adds nothing
    // The seventeenth entry was refused, so the count stops at kMenuSlotCount and the host got
    // only sixteen menu+ events.
    EXPECT_EQ(library().menuEntryCount(), kMenuSlotCount);
    const std::vector<std::string> events = host.events();
    ASSERT_EQ(events.size(), 16u);
    // The first eight entries get Alt+1 to Alt+8 and the next eight Ctrl+1 to Ctrl+8. An entry's
    // index is also its slot, so entry 16 sits in slot 15.
    EXPECT_EQ(events[0], "menu+ 0 Entry 1\tAlt+1");
    EXPECT_EQ(events[7], "menu+ 7 Entry 8\tAlt+8");
    EXPECT_EQ(events[8], "menu+ 8 Entry 9\tCtrl+1");
    EXPECT_EQ(events[15], "menu+ 15 Entry 16\tCtrl+8");
    EXPECT_EQ(library().slot(15), "e16.scr");

    // Each freemenu takes the last entry and answers 1. Slot 15 and then slot 14 are emptied, the
    // host last hears "menu- 14", and slot 13 keeps e14.scr.
    run("set(hp1, freemenu()); set(hp2, freemenu());");
    EXPECT_EQ(reg(1), 1);
    EXPECT_EQ(host.events().back(), "menu- 14");
    EXPECT_EQ(library().menuEntryCount(), 14);
    EXPECT_EQ(library().slot(15), "");
    EXPECT_EQ(library().slot(14), "");
    EXPECT_EQ(library().slot(13), "e14.scr");

    // Both arguments are evaluated before the check; nothing is added on the error.
    EXPECT_EQ(run("setmenu(\"x\", 5);"),
              std::vector<std::string>{"argument must be a string | setmenu(\"x\", 5)"});
    EXPECT_EQ(library().menuEntryCount(), 14);
    // A label longer than the menu item's field is cut, shortcut and all.
    run("set(hp1, freemenu()); setmenu(strf(\"%300s\", \"L\"), \"long.scr\");");
    EXPECT_EQ(host.events().back().size(), std::string("menu+ 13 ").size() + kLongestMenuEntry);
}

TEST_F(WindowCommandsTest, FreemenuWithoutEntriesAnswersZero) {
    // With no entries freemenu answers 0. setmenu's 1, plus 1 from the first freemenu and 0 from
    // the second, makes 2, and the host sees one add and one removal.
    expectRuns({{"set(hp9, freemenu());", "0"},
                {"set(hp9, setmenu(\"A\", \"a.scr\") + freemenu() + freemenu());", "2"}});
    EXPECT_EQ(host.events(), (std::vector<std::string>{"menu+ 0 A\tAlt+1", "menu- 0"}));
}

TEST_F(WindowCommandsTest, PrintHandsTextAndHeaderToTheHostAndAFailureEndsTheRun) {
    // The host gets the header, then the text, with each \n of the text turned into CR LF.
    run("print(\"line 1\\nline 2\", \"Head\"); set(hp1, 1);");
    EXPECT_EQ(reg(1), 1);
    EXPECT_EQ(host.events(), std::vector<std::string>{"print Head | line 1\r\nline 2"});
    // A failing print status shows one box with the subject @PrintText and ends the run, so hp1
    // keeps the 1 from the run before.
    host.setPrintStatus(static_cast<int>(platform::rc::NotSupported));
    const std::vector<std::string> boxes = run("print(\"x\", \"\"); set(hp1, 2);");
    EXPECT_EQ(reg(1), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].substr(0, boxes[0].find(" | ")), "@PrintText");
    EXPECT_EQ(run("print(1, \"h\");"),
              std::vector<std::string>{"argument must be a string | print(1, \"h\")"});
}

TEST_F(WindowCommandsTest, ErrlistPaintAndTheProgressValue) {
    // errlist hands the host its evaluated argument, so 2 - 1 arrives as 1. pc_set and pc_done
    // send no event, and the progress value keeps the last pc_set, 7, even after pc_done.
    run("errlist(1); errlist(0); errlist(2 - 1); paint(); pc_set(40); pc_set(7); pc_done();");
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{"errlist 1", "errlist 0", "errlist 1", "paint"}));
    EXPECT_EQ(engine.lasting().progressValue, 7);
}

TEST_F(WindowCommandsTest, SuspendReturnsAtOnceWithoutAWindow) {
    // While the host has not allowed a pause, it still hears "suspend", but the run goes straight
    // on and the editor is not set to swallow Enter.
    run("suspend(); set(hp1, 3);");
    EXPECT_EQ(reg(1), 3);
    EXPECT_EQ(host.events(), std::vector<std::string>{"suspend"});
    EXPECT_FALSE(te.ed.swallowNextEnter.load());
}

// Runs a script on the script thread and serves its requests until the engine reports kSuspended.
// ended_ lets serveToTheEnd wait for that run only.
class SuspendTest : public WindowCommandsTest {
protected:
    // Starts `script` on the script thread and serves its requests until it is suspended.
    void startSuspended(std::string_view script) {
        // The host agrees to pause, so suspend waits instead of returning.
        host.setSuspendAllowed(true);
        ASSERT_TRUE(engine.loadText(script));
        // Taken before the request, so the end of this run is the first count above it.
        ended_ = engine.runsEnded();
        ASSERT_TRUE(engine.requestRun(RunOrigin::TypedScript));
        ASSERT_TRUE(testing_support::waitUntil([&] {
            engine.serveRequests(5ms);
            return te.ed.scriptRunState.load() == run_state::kSuspended;
        }));
        // While paused, the editor is set to swallow the next Enter.
        EXPECT_TRUE(te.ed.swallowNextEnter.load());
    }
    void serveToTheEnd() {
        ASSERT_TRUE(testing_support::waitUntil([&] {
            engine.serveRequests(5ms);
            return engine.runsEnded() > ended_;
        }));
    }
    std::uint64_t ended_ = 0; // runs ended before the one started last
};

TEST_F(SuspendTest, EnterEndsThePauseAndTheRunGoesOn) {
    startSuspended("suspend(); set(hp1, 4);");
    // hp1 is still 0 while the run waits in suspend.
    EXPECT_EQ(reg(1), 0);
    te.ed.swallowNextEnter = false; // what the next Enter in the editor does
    serveToTheEnd();
    EXPECT_EQ(reg(1), 4);
    // The host saw the run state go from running to suspended and back to running.
    EXPECT_EQ(host.states(), (std::vector<std::uint32_t>{run_state::kRunning,
                                                         run_state::kSuspended,
                                                         run_state::kRunning}));
}

TEST_F(SuspendTest, EscapeAndAStopRequestEndThePause) {
    startSuspended("suspend(); set(hp1, 5);");
    // Escape during the pause ends the run with an interruption box before hp1 is set, and the
    // Enter flag is cleared. The escape flag is lowered again for the next run.
    engine.signals().escape = true;
    serveToTheEnd();
    engine.signals().escape = false;
    EXPECT_EQ(reg(1), 0);
    EXPECT_EQ(lastBox(), "script interrupted by user | suspend()");
    EXPECT_FALSE(te.ed.swallowNextEnter.load());

    startSuspended("suspend(); set(hp1, 6);");
    // stop(true) ends a paused run too and answers true.
    EXPECT_TRUE(engine.stop(true));
    EXPECT_EQ(reg(1), 0);
    EXPECT_FALSE(te.ed.swallowNextEnter.load());
}

TEST_F(WindowCommandsTest, SystemRunsTheScriptsCommandAndAnswersItsStatus) {
    // The output name holds $ and backticks. Single quotes around it keep the shell from expanding
    // them.
    const std::string out = dir.file("out $1 `x`.txt");
    // The command is the script's own text: quotes, $ and backticks mean what the shell says.
    const std::string script = "set(hp1, system(\"printf '%s' \\\"$0\\\" > '" + out + "'\"));"
                               "set(hp2, system(\"exit 3\"));"
                               "set(hp3, system(\"kill -9 $$\"));";
    // $0 is the running shell's name, /bin/sh. exit 3 answers 3, and a shell killed by signal 9
    // answers 128 + 9 = 137.
    EXPECT_TRUE(run(script).empty());
    EXPECT_EQ(reg(1), 0);
    EXPECT_EQ(testing_support::readFile(out), "/bin/sh");
    EXPECT_EQ(reg(2), 3);
    EXPECT_EQ(reg(3), 128 + 9);
    EXPECT_EQ(run("system(1);"),
              std::vector<std::string>{"argument must be a string | system(1)"});

    // A driver of arbitrary scripts forbids shell commands: system() answers -1, runs nothing.
    engine.allowShellCommands(false);
    const std::string forbidden = dir.file("forbidden.txt");
    // The touch never runs, so the file stays absent and hp4 gets -1.
    EXPECT_TRUE(run("set(hp4, system(\"touch '" + forbidden + "'\"));").empty());
    EXPECT_EQ(reg(4), -1);
    EXPECT_FALSE(testing_support::fileExists(forbidden));
}

TEST_F(WindowCommandsTest, SystemEndsOnEscape) {
    // The command says when it has started, so the stop reaches it while it runs.
    const std::string started = dir.file("started");
    const std::string command = "system(\"touch '" + started + "'; sleep 30\")";
    ASSERT_TRUE(engine.loadText(command + "; set(hp1, 1);"));
    ASSERT_TRUE(engine.requestRun(RunOrigin::TypedScript));
    // Waiting for the file means the escape comes while the command is running.
    ASSERT_TRUE(testing_support::waitUntil([&] { return testing_support::fileExists(started); }));
    engine.signals().escape = true;
    ASSERT_TRUE(testing_support::waitUntil([&] {
        engine.serveRequests(5ms);
        // This fixture has run nothing before, so the first ended run is this one.
        return engine.runsEnded() > 0;
    }));
    engine.signals().escape = false;
    // The run ends inside system, so hp1 stays 0 and the box names the whole command.
    EXPECT_EQ(reg(1), 0);
    EXPECT_EQ(lastBox(), "script interrupted by user | " + command);

    // The stop at shut-down ends the command too, and with it the run.
    std::filesystem::remove(started);
    ASSERT_TRUE(engine.loadText(command + "; set(hp1, 2);"));
    ASSERT_TRUE(engine.requestRun(RunOrigin::TypedScript));
    ASSERT_TRUE(testing_support::waitUntil([&] { return testing_support::fileExists(started); }));
    // stop(true) ends both the command and the run, again before hp1 is set.
    EXPECT_TRUE(engine.stop(true));
    EXPECT_EQ(reg(1), 0);
}

TEST_F(WindowCommandsTest, LsGivesTheNthNormalFileByName) {
    // ls matches *.txt regardless of case and lists only plain files, leaving out the hidden name
    // and the folder dir.txt. Names are in name order, so "a b.TXT" comes first. Index 1 is the
    // first name and 2 the second; 3 runs past them to "", and 0 or -4 give the first as well.
    dir.write("b.txt", "");
    dir.write("a b.TXT", "");
    dir.write(".hidden.txt", "");
    std::filesystem::create_directory(dir.file("dir.txt"));
    const std::string pattern = dir.path() + "/*.txt";
    for (const ScriptCase& c : std::initializer_list<ScriptCase>{
             {"0", "a b.TXT"}, {"1", "a b.TXT"}, {"2", "b.txt"}, {"3", ""}, {"-4", "a b.TXT"}}) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(text("ls(\"" + pattern + "\", " + c.input + ")"), c.expected);
    }
    // A pattern with no match and a folder that does not exist both give "".
    EXPECT_EQ(text("ls(\"" + dir.path() + "/*.none\", 1)"), "");
    EXPECT_EQ(text("ls(\"" + dir.path() + "/missing/*\", 1)"), "");
    EXPECT_EQ(number("ls(\"x\", \"y\")"), "argument cannot be a string | ls(\"x\", \"y\")");
}

TEST_F(WindowCommandsTest, TheScriptListsAndTheSlotsTheKeysMayRun) {
    // scriptFiles lists the names ending in .scr of either case, in name order, leaving out c.txt
    // and the folder d.scr. A code of 0 goes with the full list.
    dir.write("b.SCR", "");
    dir.write("a.scr", "");
    dir.write("c.txt", "");
    std::filesystem::create_directory(dir.file("d.scr"));
    ScriptFileList files = scriptFiles(dir.path());
    EXPECT_EQ(files.names, (std::vector<std::string>{"a.scr", "b.SCR"}));
    EXPECT_EQ(files.code, 0u);
    // For a missing folder the list is empty, the code is PathNotFound, and subject names the call
    // and its pattern.
    files = scriptFiles(dir.file("missing"));
    EXPECT_TRUE(files.names.empty());
    EXPECT_EQ(files.code, platform::rc::PathNotFound);
    EXPECT_EQ(files.subject, "@SetFullScriptListFirst *.SCR");

    run("setkey(c, \"C.SCR\"); setmenu(\"M\", \"M.SCR\");");
    EXPECT_EQ(chosenScriptName(library(), false, 2, "Ctrl+Shift+C = C.SCR"), "C.SCR");
    EXPECT_EQ(chosenScriptName(library(), false, -1, ""), "");
    EXPECT_EQ(chosenScriptName(library(), true, 0, std::string(300, 'n')),
              std::string(kLongestListedName, 'n'));
    // Slot 0 holds M.SCR and answers runnable, while the empty slot 1 and slot 15 do not. Slots 16
    // and 41 answer runnable; 42 and negative slots do not.
    for (const auto& [slot, runnable] : std::initializer_list<std::pair<int, bool>>{
             {0, true}, {1, false}, {15, false}, {16, true}, {41, true}, {42, false}, {-1, false}}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(slotRunnable(library(), slot), runnable);
    }
}

} // namespace
