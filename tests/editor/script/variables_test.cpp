// Variables, arrays, registers, user functions and the two stacks.
#include "script_fixture.h"

namespace {

using script_testing::ScriptTest;

using VariablesTest = ScriptTest;

TEST_F(VariablesTest, AVariableKeepsTheFamilyOfItsFirstKind) {
    // Each case pairs a script with what it leaves: the value of hp9, or the first error as
    // "message | command". For inc and dec, 1 + 1 + 10 - 2 gives 10. Setting a string over a
    // number, or a number over a string, fails, while a variable first set to true takes 5 later.
    expectRuns({
        {"set(x, 5); set(x, \"a\");", "arguments must match | set variable = 2, and arg = 1"},
        {"set(x, \"a\"); set(x, 1);", "arguments must match | set variable = 1, and arg = 2"},
        {"set(x, true); set(x, 5); set(hp9, x);", "5"},
        {"s(x, \"a\"); s(x, substr(\"xyz\", 1, 1)); set(hp9, x + 0);", "121"},
        {"set(x, \"a\"); set(hp9, x);", "arguments must match | set variable = 2, and arg = 1"},
        {"set(x, 1); inc(x); inc(x, 10); dec(x, 2); set(hp9, x);", "10"},
        {"set(x, 1); dec(x, 5); set(hp9, x);", "1"}, // a larger decrement leaves the value
        {"set(x, -1); dec(x); set(hp9, x);", "-2"},  // compared unsigned
        {"inc(nosuch);", "variable not found | inc(nosuch)"},
        {"set(5, 1); set(hp9, 5);", "5"},         // a numeral always reads as a number
        {"set(true, 5); set(hp9, true);", "1"},   // and a system value as itself
        {"set(1 + 1, 2);", "argument must be a variable | set(1 + 1, 2)"},
        {"set(\"hp1\", 2);", "argument must be a variable | set(\"hp1\", 2)"},
    });
}

TEST_F(VariablesTest, AVariableLivesToTheEndOfItsBlock) {
    // A variable created inside a block, even a braceless if, is gone after it. An outer variable
    // set inside a block keeps the change. A called function sees its caller's variables.
    expectRuns({
        {"if(1) { set(x, 1); } set(hp9, x);", "variable not found | set(hp9, x)"},
        {"set(x, 1); if(1) { set(x, 2); } set(hp9, x);", "2"},
        {"if(1) set(x, 3); set(hp9, x);", "variable not found | set(hp9, x)"},
        {"g() { set(hp9, y); } set(y, 4); g();", "4"}, // a function sees its caller's variables
    });
}

TEST_F(VariablesTest, ArraysAndTheirElements) {
    // array(a, 3) gives elements 0 to 2, which start with no family: they add as 0 but cannot be
    // set into hp9. Arrays in two separate blocks do not clash. A size of 0 leaves a usable as a
    // plain variable, while -1 and two billion fail to allocate. Sizes and indexes must be
    // numbers, and true is refused there as a string.
    expectRuns({
        {"array(a, 3); set(hp9, a[1] + 0);", "0"},
        {"array(a, 3); set(hp9, a[1]);", "arguments must match | set variable = 2, and arg = -1"},
        {"array(a, 3); set(hp9, a[3]);", "variable not found | set(hp9, a[3])"},
        {"array(a, 3); array(a, 2);", "array already defined | array(a, 2)"},
        {"if(1) { array(a, 2); } if(1) { array(a, 2); set(a[1], 6); set(hp9, a[1]); }", "6"},
        {"array(a, 2); set(a[0], 1); set(a[1], \"x\"); set(hp9, a[1] + a[0]);", "35"}, // a literal counts as its quote
        {"array(a, 2); set(a[5], 9); set(hp9, a[5]);", "variable not found | set(hp9, a[5])"},
        {"array(a, 2); set(hp9, strlen(a[0]));", "argument must be a string | strlen(a[0])"},
        {"array(a, 0); set(a, 7); set(hp9, a);", "7"},
        {"array(a, -1);", "command failed to allocate text buffer | array(a, -1)"},
        {"array(a, 2000000000);", "command failed to allocate text buffer | array(a, 2000000000)"},
        {"array(a, 1 + 1); set(hp9, a[1] + 0);", "0"},
        {"array(a, true);", "argument cannot be a string | array(a, true)"},
        {"array(a, \"x\");", "argument cannot be a string | array(a, \"x\")"},
        {"array(a, 2); set(a[\"x\"], 1);", "argument cannot be a string | set(a[\"x\"], 1)"},
    });
}

TEST_F(VariablesTest, RegistersOutliveRunsAndOwnTheirPrefixes) {
    // vp0 + hp0 + scr9 is 1, and hp3 + vp0 = 7 + 1 = 8 shows that vp0 is 1, so hp0 and scr9 start
    // at 0. hp3 keeps its 7 into the later runs.
    EXPECT_EQ(number("vp0 + hp0 + scr9"), "1");
    run("set(hp3, 7); set(scr0, 5);");
    EXPECT_EQ(number("hp3 + vp0"), "8");
    EXPECT_EQ(number("scroll"), "5"); // every name starting with scr is a register
    // Register names take a single digit from 0 to 9, and a register holds a number.
    expectRuns({
        {"set(hp12, 1);", "can use variable number 0 to 9 only | set(hp12, 1)"},
        {"set(hp1, \"a\");", "arguments must match | set variable = 2, and arg = 1"},
    });
}

TEST_F(VariablesTest, UserFunctionsTakeParametersByValueAndReturnValues) {
    // fact(10) = 3628800 recurses through return. g cannot change the caller's x through its
    // parameter. A body may be one command without braces. return leaves the function from inside
    // nested ifs. At top level a new name with parentheses declares a function, so else() and
    // sett() are declared but never run, while inside a block an unknown name fails. break() ends
    // the whole run, so neither hp9 nor hp8 is set.
    expectRuns({
        {"fact(n) { if(n < 2) { return(1); } return(n * fact(n - 1)); }\nset(hp9, fact(10));",
         "3628800"},
        {"g(a) { set(a, 9); } set(x, 1); g(x); set(hp9, x);", "1"},
        {"g(a) { set(hp9, a); } g(5, nosuch);", "5"}, // extra arguments are not evaluated
        {"g(a, b) { } g(1);", " argument 1 not found | g(1)"},
        {"g(a) set(hp9, a + 1);\ng(2);", "3"},
        {"g(a);\ng(2); set(hp9, 4);", "4"},
        {"f() { if(1) { if(1) { return(7); } } return(1); } set(hp9, f());", "7"},
        {"f() { set(hp8, 1); } set(hp9, 3); f(); else() { set(hp9, 5); }", "3"},
        {"f(\"a\") { } f(2);", "argument must be a variable | f(\"a\")"},
        {"set(x, 1); x();", "cannot find any parameters | x, 1); x();"},
        {"sett(x, 1); set(hp9, 2);", "2"}, // a new name at top level declares a function
        {"if(1) { sett(x, 1); }", "command not found | sett(x, 1)"},
        {"f() { break(); set(hp9, 1); } f(); set(hp8, 2);", "0"},
    });
}

TEST_F(VariablesTest, TheStacksBoundNesting) {
    // Forty nested calls, each through an if, exhaust the return stack. return(f(n + 1)) never
    // returns and exhausts the command stack.
    expectRuns({
        {"f(n) { if(n) { f(n - 1); } } f(40);", "out of return stack space | if(n)"},
        {"f(n) { return(f(n + 1)); } f(0);", "out of command stack space | return(f(n + 1))"},
    });
    // The stacks are back at depth 0 for the next run.
    EXPECT_EQ(number("1"), "1");
}

} // namespace
