// The trace log: its lines and their indentation, and that the menu arms it for one run.
#include "script_fixture.h"

#include "temp_dir.h"

namespace {

using script_testing::ScriptTest;
using testing_support::readFile;
using testing_support::TempDir;

// Points the script directory at a temporary folder, where the trace log is written as script.log;
// log() reads the file again on each call.
class TraceTest : public ScriptTest {
protected:
    TraceTest() { engine.setScriptDirectory(dir.path()); }
    std::string log() const { return readFile(dir.file("script.log")); }
    TempDir dir;
};

// Each command opens with a rule line and closes with "...done <command> return= <value>". Each
// nested call or block is indented four more blanks, so return(a) inside f(x) inside set sits
// eight blanks in. The if(x) answers 3, the value of x, while each set answers 1.
TEST_F(TraceTest, ArmedTracingLogsEveryStepOfOneRun) {
    engine.armTrace(true);
    run("set(x, 1+2); f(a) { return(a); } set(hp1, f(x)); if(x) { set(y, \"t\"); }");
    EXPECT_EQ(log(),
              "============================================================\n"
              "set(x, 1+2)\n"
              "ARG0->:- x\n"
              "->arg0:- type=8\n"
              "ARG1->:- 1+2\n"
              "    arg get number:- 1\n"
              "    EvalArg(num)=1\n"
              "    arg get number:- 2\n"
              "    EvalArg(num)=2\n"
              "    ...equation= 3\n"
              "->arg1:- type=2\n"
              "...created single variable\n"
              "...done set(x, 1+2) return= 1\n"
              "============================================================\n"
              "f(a)\n"
              "...function declared\n"
              "...done f(a) return= 1\n"
              "============================================================\n"
              "set(hp1, f(x))\n"
              "ARG0->:- hp1\n"
              "->arg0:- type=8\n"
              "ARG1->:- f(x)\n"
              "    ============================================================\n"
              "    f(x)\n"
              "    ...temp stack variable= a\n"
              "    ARG0->:- x\n"
              "    ->arg0:- type=8\n"
              "    arg get number:- 3\n"
              "        ============================================================\n"
              "        return(a)\n"
              "        ARG0->:- a\n"
              "        ->arg0:- type=8\n"
              "        arg get number:- 3\n"
              "        ...done return(a) return= 3\n"
              "    ...done f(x) return= 3\n"
              "->arg1:- type=2\n"
              "...done set(hp1, f(x)) return= 1\n"
              "============================================================\n"
              "if(x)\n"
              "ARG0->:- x\n"
              "->arg0:- type=8\n"
              "arg get number:- 3\n"
              "EvalArg(num)=3\n"
              "    ============================================================\n"
              "    set(y, \"t\")\n"
              "    ARG0->:- y\n"
              "    ->arg0:- type=8\n"
              "    ARG1->:- \"t\"\n"
              "    ->arg1:- type=1\n"
              "    ...created single variable\n"
              "    ...done set(y, \"t\") return= 1\n"
              "...done if(x) return= 3\n");
    // Arming lasts for one run only: the flag is down once that run has ended.
    EXPECT_FALSE(engine.traceArmed());
    // The next run is not traced: the log of the first stays as it was.
    const std::string first = log();
    run("set(x, 2);");
    // A run without the flag leaves the log untouched.
    EXPECT_EQ(log(), first);
}

TEST_F(TraceTest, ALogThatCannotBeOpenedWritesNothing) {
    // The folder does not exist, so script.log cannot be created there.
    engine.setScriptDirectory(dir.file("no such folder"));
    engine.armTrace(true);
    // No box is shown for the log that could not be opened.
    EXPECT_TRUE(run("set(hp9, trace);").empty());
    EXPECT_EQ(reg(9), 1); // tracing is on, the log absent
    // Nor is the folder made for the log.
    EXPECT_FALSE(testing_support::fileExists(dir.file("no such folder/script.log")));
}

} // namespace
