// Interaction and run control: boxes and their answers, the title area, alarms, file requests,
// exit, close, exec, and the trace command's lines.
#include "script_fixture.h"

#include "temp_dir.h"

namespace {

using script_testing::ScriptTest;
using testing_support::TempDir;

// Scripts named by `exec` are looked up in the script directory, and the trace log `script.log` is
// written there, so each test gets its own empty temporary directory.
class SystemTest : public ScriptTest {
protected:
    SystemTest() { engine.setScriptDirectory(dir.path()); }
    TempDir dir;
};

TEST_F(SystemTest, BoxesAnswerWithTheirButtonAndKeepTheirTitle) {
    // Answers are taken in order, one per box: the second, Cancel, makes the 0x20 `ok_box` give 0,
    // and the third, OK, makes `cancel_box` give 0.
    host.answer(quillet::mb::IdOk);
    host.answer(quillet::mb::IdCancel);
    host.answer(quillet::mb::IdOk);
    run("set(hp1, ok_box(\"T\", \"Text\\n2\", question));"
        "set(hp2, ok_box(\"T\", \"Text\", 0x20));"
        "set(hp3, cancel_box(strf(\"%300s\", \"x\"), \"\", error));"
        "set(hp4, strlen(msgtitle));");
    EXPECT_EQ(reg(1), 1);
    EXPECT_EQ(reg(2), 0);
    EXPECT_EQ(reg(3), 0);
    // The caption was 300 characters (`%300s`), so this is the title area's limit, not the
    // caption's length.
    EXPECT_EQ(reg(4), 254); // the title area keeps 254 characters
    ASSERT_EQ(host.boxes().size(), 3u);
    // The script's `\n` reaches the host as CR LF.
    EXPECT_EQ(host.boxes()[0], "T | Text\r\n2");
    EXPECT_EQ(run("ok_box(1, \"x\", 0);"),
              std::vector<std::string>{"argument must be a string | ok_box(1, \"x\", 0)"});
}

TEST_F(SystemTest, AlarmsAndFileOperationsGoToTheHost) {
    // A numeral as written is a name too: only a value that is no name is passed unchanged.
    run("alarm(error); alarm(note); alarm(warning); alarm(other); alarm(5); alarm((5));"
        "file(open, \"a b.txt\"); file(save_new, \"c\"); file(3, \"d\"); file(1 + 2, \"e\");");
    // Names map to codes (error 2, note 1, warning 0). `other`, `5` and `3` are names, so they are
    // not passed as values: `other` and `5` give 2 and `3` gives 0. Only the expressions `(5)` and
    // `1 + 2` pass their values 5 and 3.
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{"alarm 2", "alarm 1", "alarm 0", "alarm 2", "alarm 2",
                                        "alarm 5", "file 8 a b.txt", "file 19 c", "file 0 d",
                                        "file 3 e"}));
}

TEST_F(SystemTest, ExitCloseAndExecEndTheRun) {
    // `exit` leaves both the `if` and the endless `while` and ends the whole run, so hp1 keeps 1
    // and the `set(hp1, 2)` after the loop never runs.
    run("set(hp1, 1); while(1) { if(1) { exit(); } } set(hp1, 2);");
    EXPECT_EQ(reg(1), 1);
    EXPECT_FALSE(host.ends().back().closeRequested);
    run("close(); set(hp1, 3);");
    EXPECT_EQ(reg(1), 1);
    EXPECT_TRUE(host.ends().back().closeRequested);
    // exec inside a function ends the whole run; the named script runs next, afresh.
    dir.write("other.scr", "set(hp2, 7); set(hp3, x);\n");
    // `other.scr` starts with no variables, so its `x` is not found even though the caller set it.
    // hp2 = 7 shows it ran, and hp1 = 1 shows that neither `set` after `exec` did.
    run("set(x, 1); f() { exec(\"other.scr\"); set(hp1, 5); } f(); set(hp1, 6);");
    EXPECT_EQ(reg(1), 1);
    EXPECT_EQ(reg(2), 7);
    EXPECT_EQ(lastBox(), "variable not found | set(hp3, x)");
    run("exec(\"missing.scr\"); set(hp1, 8);");
    // A script that cannot be loaded gives a box whose caption is its full path.
    EXPECT_EQ(lastBox().substr(0, lastBox().find(" | ")), dir.file("missing.scr"));
}

TEST_F(SystemTest, TraceSwitchesTheLogOnAndOff) {
    // Only statements between `trace(1)` and `trace(0)` are logged: `set(x, 1)` and `set(z, 3)`
    // are absent. `trace(0)` is logged up to its argument, and the OFF marker joins the next ON on
    // one line.
    run("set(x, 1); trace(1); set(y, 2); trace(0); set(z, 3); trace(1); set(hp1, trace);");
    EXPECT_EQ(testing_support::readFile(dir.file("script.log")),
              "Trace ON *****\n"
              "...done trace(1) return= 1\n"
              "============================================================\n"
              "set(y, 2)\n"
              "ARG0->:- y\n"
              "->arg0:- type=8\n"
              "ARG1->:- 2\n"
              "->arg1:- type=8\n"
              "arg get number:- 2\n"
              "...created single variable\n"
              "...done set(y, 2) return= 1\n"
              "============================================================\n"
              "trace(0)\n"
              "ARG0->:- 0\n"
              "->arg0:- type=8\n"
              "arg get number:- 0\n"
              "***** Trace OFF - Trace ON *****\n"
              "...done trace(1) return= 1\n"
              "============================================================\n"
              "set(hp1, trace)\n"
              "ARG0->:- hp1\n"
              "->arg0:- type=8\n"
              "ARG1->:- trace\n"
              "->arg1:- type=8\n"
              "arg get number:- 1\n"
              "...done set(hp1, trace) return= 1\n");
    // While tracing is on, the name `trace` reads as 1.
    EXPECT_EQ(reg(1), 1);
}

} // namespace
