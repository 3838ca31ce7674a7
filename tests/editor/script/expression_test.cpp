// Expressions: strictly left to right, unsigned comparisons, unary operators, groups, names,
// and every fault with the text it quotes (from the fault to the end of the command's head).
#include "script_fixture.h"

#include <string>

namespace {

using script_testing::ScriptTest;

using ExpressionTest = ScriptTest;

TEST_F(ExpressionTest, OperatorsApplyFromLeftToRight) {
    expectNumbers({
        {"1+2*3", "9"},
        {"2*(1+3)", "8"},
        {"3 - 2 - 1", "0"},
        {"1 == 1 == 1", "1"},
        {"(((1)))", "1"},
        {"7/2", "3"},
        {"7%3", "1"},
        {"1 && 2", "1"},
        {"0 || 0", "0"},
        {"5 & 3", "1"},
        {"5 | 3", "7"},
        {"5 \xDD 3", "7"},       // the byte 0xDD stands for |
        {"0 \xDD\xDD 2", "1"},
        {"2 != 3", "1"},
        {"3 <= 3", "1"},
        {"2147483647 + 1", "-2147483648"}, // 32-bit arithmetic wraps
        {"4294967295", "-1"},
        {"65536 * 65536", "0"},
    });
}

TEST_F(ExpressionTest, ComparisonsAndDivisionAreUnsigned) {
    expectNumbers({
        {"-1 < 0", "0"},
        {"-1 > 0", "1"},
        {"-1 >= 4000000000", "1"},
        {"-7 / 2", "2147483644"},
    });
}

TEST_F(ExpressionTest, UnaryOperatorsAndNumerals) {
    expectNumbers({
        {"-5", "-5"},
        {"#-5", "5"},
        {"#5", "5"},
        {"~0", "-1"},
        {"!0", "1"},
        {"!(!7)", "1"},
        {"!-1", "0"},
        {"\"abc\" == 34", "1"}, // a literal's value is its quote's code
        {"0x10", "0"},          // no hexadecimal numerals
        {"12ab + 0", "12"},
        {"007", "7"},
    });
}

TEST_F(ExpressionTest, BothSidesOfAndAndOrAreEvaluated) {
    run("bump() { inc(hp1); return(1); }\n"
        "set(hp1, 0); set(hp9, 0 && bump()); set(hp8, 1 || bump());");
    EXPECT_EQ(reg(1), 2);
    EXPECT_EQ(reg(9), 0);
    EXPECT_EQ(reg(8), 1);
}

TEST_F(ExpressionTest, FaultsQuoteFromTheirPlaceToTheEndOfTheHead) {
    expectNumbers({
        {"7 / 0", "divide by zero | / 0)"},
        {"7 % 0", "divide by zero | % 0)"},
        {"- 5", "expected value or unary expression | - 5)"},
        {"!!x", "expected a value to follow unary | !x)"},
        {"--5", "expected a value to follow unary | -5)"},
        {"1 = 1", "assignment not allowed, try ==? | = 1)"},
        {"1 + + 2", "expected value or unary expression | + 2)"},
        {"(1) 2", "missing expression | 2)"},
        {"1 !2", "expected two part expression | !2)"},
        {"1 (2)", "command syntax error | (2));"}, // no operator: the argument ends
        {"1 + 2 (3)", "expected two part expression | (3))"},
        {"()", "expected value or unary expression | ))"},
        {"1 + $", "command syntax error | $)"},
        {"1 2", "command syntax error | 2);"},
        {"1 + (2", "mathematical expression at eof | + (2);"},
        {"hp12", "can use variable number 0 to 9 only | set(hp9, hp12)"},
        {"nosuch + 1", "variable not found | set(hp9, nosuch + 1)"},
    });
}

TEST_F(ExpressionTest, OperandsBeforeAFaultAreEvaluated) {
    run("bump() { inc(hp1); return(1); }\nset(hp1, 0); set(hp9, bump() + bump() + 1 2);");
    EXPECT_EQ(reg(1), 2);
    EXPECT_EQ(lastBox(), "missing expression | 2)");
    // After a command in an argument only an operator may follow: checked once it has run.
    run("bump() { inc(hp1); return(1); }\nset(hp1, 0); set(hp9, bump() + bump() 3);");
    EXPECT_EQ(reg(1), 2);
    EXPECT_EQ(lastBox(), "command syntax error | bump()");
}

TEST_F(ExpressionTest, NestingDeeperThanSixtyFourEndsTheRun) {
    auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '(') + "1" +
               std::string(static_cast<std::size_t>(depth), ')');
    };
    EXPECT_EQ(number(nested(64)), "1");
    EXPECT_EQ(number(nested(65)).substr(0, 26), "expression syntax error | ");
    // Index brackets count too.
    std::string index = "0";
    for (int i = 0; i < 65; ++i)
        index = "a[" + index + "]";
    run("array(a, 1); set(a[0], 0); set(hp9, " + index + ");");
    EXPECT_EQ(lastBox().substr(0, 26), "expression syntax error | ");
}

TEST_F(ExpressionTest, CallsAndIndexesInsideExpressions) {
    run("array(a, 3); set(a[0], 10); set(a[1], 20); set(a[2], 30); set(i, 1);\n"
        "set(hp1, a[i + 1] - a[i]); set(hp2, 1 + a[strlen(\"ab\")]); set(hp3, a[a[0] / 10]);");
    EXPECT_EQ(lastBox(), "");
    EXPECT_EQ(reg(1), 10);
    EXPECT_EQ(reg(2), 31);
    EXPECT_EQ(reg(3), 20);
    // After a command inside an expression only an operator may follow.
    EXPECT_EQ(number("1 + strlen(\"a\") x"), "command syntax error | strlen(\"a\")");
}

} // namespace
