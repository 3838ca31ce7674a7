// Program structure and control flow: statements, blocks, comments, the shared result slot that
// else() reads, loops and break, command classes and argument counts, interruption.
#include "script_fixture.h"

#include <new>
#include <thread>

namespace {

using script_testing::ScriptTest;

using FlowTest = ScriptTest;

// Each pair is a script and what its run leaves: either register 9 as text, or the box as "caption
// | text". A name must be followed directly by "(", so with a space, if finds no parameters. The
// eight-argument nul quotes only up to "7,", so the fault is reported at the eighth argument.
TEST_F(FlowTest, StatementsBlocksAndComments) {
    expectRuns({
        {"/ a comment / set(hp9, 1);", "1"},
        {"/* a / comment */ set(hp9, 1);", "1"},
        {"// set(hp9, 2);", "2"}, // two slashes are an empty comment
        {"set(hp9, 9 / 3);", "3"}, // inside parentheses a slash divides
        {"if(1) set(hp9, 4);", "4"},
        {"if(1) /c/ set(hp9, 4) /c/ ;", "4"},
        {"if(1);  set(hp9, 5);", "5"},
        {"if (1) { set(hp9, 1); }", "cannot find any parameters | if (1) { set(hp9, 1); }"},
        {";", "cannot find any parameters | ;"},
        {"else set(hp9, 1);", "cannot find any parameters | else set(hp9, 1);"},
        {"if(1) while(1) nul();", "command block missing | if(1)"},
        {"set(hp9, 1)", "command terminator missing | set(hp9, 1)"},
        {"nul(1,2,3,4,5,6,7,8);", "command terminator missing | nul(1,2,3,4,5,6,7,"},
        {"if(1) { set(hp9, 1);", "command block at eof | if(1)"},
        {"set(hp9, \"abc);", "quotes at eof | \"abc);"},
        {"set(hp9, 1); /* open", "comment at eof | /* open"},
    });
}

// With the true argument, the script's last byte is never read. A script ending in "}" loses its
// closing brace and one ending in ";" loses its terminator, while a trailing newline puts that
// byte back in reach.
TEST_F(FlowTest, AFileSLastByteIsNeverRead) {
    expectRuns({{"if(1) { set(hp9, 3); }", "command block at eof | if(1)"},
           {"if(1) { set(hp9, 3); }\n", "3"},
           {"set(hp9, 2);", "command terminator missing | set(hp9, 2)"},
           {"", "0"}},
          true);
}

// else() runs its block only when the slot holds 0. The slot starts nonzero at the top and at 1 in
// each new block, so an else() with no if before it is skipped. strf leaves a nonzero result, so
// the else() after it is skipped too.
TEST_F(FlowTest, ElseReadsTheSharedResultSlot) {
    expectRuns({
        {"set(x, 0); set(hp9, 1); if(x) { set(hp9, 2); } else() { set(hp9, 3); }", "3"},
        {"set(x, 7); set(hp9, 1); if(x) { set(hp9, 2); } else() { set(hp9, 3); }", "2"},
        // A set between does not write the slot; a command with a result does.
        {"set(x, 0); if(x) { } set(y, 1); else() { set(hp9, 3); }", "3"},
        {"set(x, 0); if(x) { } strf(\"a\", 1); else() { set(hp9, 3); }", "0"},
        // The condition's value is kept, not its name: changing x in the block does not count.
        {"set(x, 1); if(x) { set(x, 0); } else() { set(hp9, 3); }", "0"},
        {"if(1) { else() { set(hp9, 5); } }", "0"}, // a new block's slot starts as 1
        {"else() { set(hp9, 5); }", "0"},
        {"set(x, 2); if(x == 1) { } elseif(x == 2) { set(hp9, 2); } else() { set(hp9, 9); }", "2"},
        {"set(x, 1); if(x == 1) { set(hp9, 1); } elseif(x == 1) { set(hp9, 2); }", "1"},
    });
}

// loop(0) skips its body, and a negative count is refused. A break ends only the innermost loop,
// so the outer loop still runs 5 times and adds 1 each time. return leaves f from inside its loop,
// so hp9 gets 1 there and 1 after the call, giving 2.
TEST_F(FlowTest, LoopsAndBreak) {
    expectRuns({
        {"loop(0) { set(hp9, 1); }", "0"},
        {"loop(-1) { }", "loop underrun error | loop(-1)"},
        {"loop(3) { inc(hp9); }", "3"},
        {"until(1) { inc(hp9); }", "1"},
        {"until(hp9 == 4) { inc(hp9); }", "4"},
        {"while(hp9 < 5) inc(hp9);", "5"},
        {"do() { inc(hp9); break(); inc(hp9); } inc(hp9);", "2"},
        {"set(i, 0); while(1) { inc(i); if(i == 3) { break(); } } set(hp9, i);", "3"},
        // A break ends the loop even when its condition is a command, which clears the break.
        {"set(i, 0); while(cmp(i, lt, 10)) { inc(i); break(); } set(hp9, i);", "1"},
        {"set(i, 0); until(cmp(i, gt, 10)) { inc(i); break(); } set(hp9, i);", "1"},
        {"loop(5) { loop(5) { inc(hp9); break(); } }", "5"},
        {"f() { loop(9) { inc(hp9); return(0); } } f(); inc(hp9);", "2"},
    });
}

// Some commands may stand only as statements and others only as arguments. The count check can
// fire before the class check, as with version(1).
TEST_F(FlowTest, CommandClassesAndCounts) {
    expectRuns({
        {"toupper(\"a\");", "command must be an argument | toupper(\"a\")"},
        {"set(hp9, set(x, 1));", "command cannot be an argument | set(x, 1)"},
        {"substr(\"a\");", "command must be an argument | substr(\"a\")"},
        {"set(hp9, substr(\"a\"));", "incorrect argument count | substr(\"a\")"},
        {"version(1);", "incorrect argument count | version(1)"}, // its count comes first
        {"strf(\"a\");", "insufficient number of arguments | strf(\"a\")"},
        {"if();", "incorrect argument count | if()"},
        {"nul(whatever, 1 / 0);", "0"}, // nul evaluates nothing
        {"dlgbox(\"t\", 100, ok, 1) { }", "incorrect argument count | dlgbox(\"t\", 100, ok, 1)"},
    });
}

// The escape flag is cleared before the step-limit runs, or they would be interrupted too. With a
// limit of 50, the endless loop stops at an inc, while loop(10) stays within the limit and ends
// with 10.
TEST_F(FlowTest, EscapeAndTheStepLimitEndTheRun) {
    engine.signals().escape = true;
    expectRuns({{"set(hp9, 1);", "script interrupted by user | set(hp9, 1)"},
           {"while(1);", "script interrupted by user | while(1)"}});
    engine.signals().escape = false;
    engine.setStepLimit(50);
    expectRuns({{"while(1) { inc(hp9); }", "script step limit reached | inc(hp9)"},
           {"loop(10) { inc(hp9); }", "10"}});
}

// Even a script with nothing to run reports its end to the host, one end per run.
TEST_F(FlowTest, AnEmptyTypedScriptRunsNothing) {
    expectRuns({{"", "0"}, {"  /* only a comment */ ", "0"}});
    EXPECT_EQ(host.ends().size(), 2u);
}

// A host whose clipboard runs out of memory.
class FailingClipboardHost : public script_testing::FakeHost {
public:
    // Throwing bad_alloc from the host makes paste() fail inside the engine rather than with a
    // script error.
    int clipboard(quillet::script::ClipboardOp) override { throw std::bad_alloc(); }
};

// runNow runs on the calling thread and returns the end directly. Register 1 keeps the value 1, so
// the statement after paste() never ran, and the engine is idle again afterwards.
TEST(ScriptFailure, AnInternalFailureEndsTheRunWithTheAccessViolationBox) {
    editor_testing::TestEditor te;
    FailingClipboardHost host;
    quillet::script::ScriptEngine engine(te.ed, host);
    ASSERT_TRUE(engine.loadText("set(hp1, 1); paste(); set(hp1, 2);"));
    const quillet::script::RunEnd end = engine.runNow(quillet::script::RunOrigin::TypedScript);
    EXPECT_TRUE(end.failed);
    EXPECT_EQ(host.boxes(), std::vector<std::string>{"Error - Access Violation Exception | paste()"});
    EXPECT_EQ(engine.lasting().registers.cells[1], 1);
    EXPECT_TRUE(engine.idle());
}

// Only one box is shown and hp9 stays 1, so neither the rest of the block nor the statement after
// it runs.
TEST_F(FlowTest, AnErrorEndsTheRunAtOnce) {
    const std::vector<std::string> boxes = run("set(hp9, 1); if(1) { sett(x); set(hp9, 2); } set(hp9, 3);");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "command not found | sett(x)");
    EXPECT_EQ(reg(9), 1);
    ASSERT_EQ(host.ends().size(), 1u);
    EXPECT_TRUE(host.ends().back().failed);
}

} // namespace
