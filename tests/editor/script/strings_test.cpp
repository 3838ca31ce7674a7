// Numbers and strings: cmp, substr, strlen, chpos, case, _atol/_ltoa, strf and its formatter,
// the cat text, version and the time record.
#include "script_fixture.h"

#include "editor/script/strf_format.h"
#include "platform/region.h"

namespace {

using namespace quillet::script;
using script_testing::ScriptTest;

using StringsTest = ScriptTest;

TEST_F(StringsTest, CmpComparesNumbersSignedAndTextsByLengthThenBytes) {
    expectNumbers({
        {"cmp(\"abc\", lt, \"abd\")", "1"},
        {"cmp(\"b\", lt, \"ab\")", "1"}, // lengths differ: -1, whatever the bytes
        {"cmp(\"ABC\", eq_noca, \"abc\")", "1"},
        {"cmp(\"ABC\", eq, \"abc\")", "0"},
        {"cmp(\"abc\", ne_case, \"abd\")", "1"},
        {"cmp(\"b\", ge_noca, \"A\")", "1"},
        {"cmp(-1, lt, 0)", "1"},
        {"cmp(2, le, 2)", "1"},
        {"cmp(3, gt, 2)", "1"},
        {"cmp(3, 12, 3)", "1"},        // a mode of 12 or more tests equality
        {"cmp(\"a\\nb\", eq, \"a\\nb\")", "1"},
        {"cmp(1, eq, eof)", "arguments must match | cmp(1 (type 2) and eof (type 0))"},
        {"cmp(\"abcdefghijklmno\", eq, 5)",
         "arguments must match | cmp(\"abcdefghij (type 3) and 5 (type 2))"},
    });
    // The wildcard byte counts only in the third argument.
    run("set(x, \"a\\?c\"); set(hp1, cmp(x, eq, \"abc\")); set(hp2, cmp(\"abc\", eq, x));");
    EXPECT_EQ(reg(1), 0);
    EXPECT_EQ(reg(2), 1);
}

TEST_F(StringsTest, SubstrStaysWithinItsString) {
    expectTexts({
        {"substr(\"abcde\", 1, 3)", "bcd"},
        {"substr(\"abcde\", 4, 10)", "e"},
        {"substr(\"abcde\", 9, 2)", ""},
        {"substr(\"abcde\", -2, 2)", "ab"},
        {"substr(\"abcde\", 1, -1)", ""},
        {"substr(substr(\"abcde\", 1, 3), 1, 1)", "c"},
        {"substr(5, 1, 1)", "argument must be a string | substr(5, 1, 1)"},
    });
    const std::string long1024 = "\"" + std::string(1024, 'x') + "\"";
    EXPECT_EQ(text("substr(" + long1024 + ", 0, 1)").substr(0, 21), "text string at eof | ");
}

TEST_F(StringsTest, LengthsPositionsCaseAndNumerals) {
    expectNumbers({
        {"strlen(\"a\\nb\")", "4"}, // the line end counts as CR LF
        {"strlen(\"\")", "0"},
        {"chpos(\"abc\", \"c\")", "2"},
        {"chpos(\"abc\", \"x\")", "3"},
        {"chpos(\"a0c\", \"0\")", "0"},
        {"_atol(\"  -12x\")", "-12"},
        {"_atol(\"+7\")", "7"},
        {"_atol(\"x\")", "0"},
        {"version()", "100"},
        {"strlen(5)", "argument must be a string | strlen(5)"},
    });
    expectTexts({
        {"toupper(\"aB1\xE9z\")", "AB1\xE9Z"},
        {"tolower(\"aB1Z\")", "ab1z"},
        {"_ltoa(-5)", "-5"},
        {"_ltoa(\"a\")", "argument cannot be a string | _ltoa(\"a\")"},
    });
}

TEST_F(StringsTest, StrfFormatsIntoTheFormatArea) {
    expectTexts({
        {"strf(\"%d%s\", 5, \"x\")", "5x"},
        {"strftxt", "5x"}, // the format area keeps the last result
    });
    run("strf(\"<%5s>\", \"ab\"); set(hp1, strlen(strftxt));");
    EXPECT_EQ(reg(1), 7);
    EXPECT_EQ(text("strf(5, 1)"), "strf format data is not a string | strf(5, 1)");
    // A result the string store could not hold is never made, by its width or its precision.
    expectRuns({
        {"set(a, strf(\"%2000000000d\", 1));",
         "command failed to allocate text buffer | strf(\"%2000000000d\", 1)"},
        {"set(a, strf(\"%.2000000000d\", 1));",
         "command failed to allocate text buffer | strf(\"%.2000000000d\", 1)"},
        {"set(a, strf(\"%3000000000d\", 1));",
         "command failed to allocate text buffer | strf(\"%3000000000d\", 1)"},
        // Smaller than the store, larger than the space it has left.
        {"set(a, strf(\"%1045000d\", 1));",
         "command failed to allocate text buffer | strf(\"%1045000d\", 1)"},
        // Texts are read where they stand: a long one, with or without a NUL in it.
        {"set(a, strf(\"%500000d\", 1)); set(hp9, strlen(strf(\"%s%s\", a, \"x\")));",
         "500001"},
        {"set(a, strf(\"%s\", \"ab\\0cd\")); set(hp9, cmp(strf(\"%s\", a), eq, \"ab\\0\\0\\0\"));", "1"},
        // strlen reads a variable where it stands: a text, an array element, a literal, a
        // number (refused as any non-string is).
        {"set(a, strf(\"%s\", \"ab\\0cd\")); set(hp9, strlen(a));", "5"},
        {"array(b, 2); set(b[1], strf(\"%4d\", 1)); set(hp9, strlen(b[1]));", "4"},
        {"set(a, \"x\\ny\"); set(hp9, strlen(a));", "4"},
        {"set(a, 5); set(hp9, strlen(a));", "argument must be a string | strlen(a)"},
    });
}

// Growth into the store's last pages ends the run after the one memory box (not a box at every
// statement), and the run gives its pages back when it ends.
TEST_F(StringsTest, AFullStringStoreEndsTheRunAfterOneBox) {
    const std::size_t before = te.ui.boxes().size();
    run("while(1) { cat(\"" + std::string(200, 'x') + "\"); }");
    const std::vector<std::string> boxes = te.ui.boxes();
    EXPECT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(engine.stringStoreBytes(), platform::kPageSize);
    EXPECT_EQ(text("strf(\"%d\", 5)"), "5"); // the next run starts afresh
}

TEST(StrfFormat, LongWorkStopsWhenAsked) {
    const FormatValue five{false, 5, {}};
    int asked = 0;
    const auto stop = [&asked] { return ++asked > 1; };
    EXPECT_EQ(formatText("%100000000d", std::vector<FormatValue>{five}, 200000000, stop),
              std::nullopt);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(formatText("%5d", std::vector<FormatValue>{five}, 20, stop), "    5");
}

TEST(StrfFormat, ConversionsFlagsWidthsAndPrecisions) {
    const FormatValue five{false, 5, {}};
    const FormatValue minus{false, -42, {}};
    const FormatValue big{false, -1, {}};
    const FormatValue abc{true, 0, "abc"};
    const struct {
        const char* format;
        std::vector<FormatValue> values;
        std::string expected;
    } cases[] = {
        {"%d|%i|%u", {minus, minus, minus}, "-42|-42|4294967254"},
        {"%5d|%-5d|%05d|%+d|% d", {five, five, five, five, five}, "    5|5    |00005|+5| 5"},
        {"%x %X %o %#x %#o %#X", {{false, 255, {}}, {false, 255, {}}, {false, 8, {}},
                                 {false, 255, {}}, {false, 8, {}}, {false, 0, {}}},
         "ff FF 10 0xff 010 0"},
        {"%.3d|%8.3d|%.0d", {five, minus, {false, 0, {}}}, "005|    -042|"},
        {"%u", {big}, "4294967295"},
        {"%c%c", {{false, 65, {}}, abc}, "Aa"},        // a string gives its first byte
        {"%s|%5s|%-5s|%.2s", {five, abc, abc, abc}, "5|  abc|abc  |ab"},
        {"%*d|%-*d|%.*s", {{false, 4, {}}, five, {false, 3, {}}, five, {false, 1, {}}, abc},
         "   5|5  |a"},
        {"%ld %hd %zu", {five, five, five}, "5 5 5"},
        {"100%% %n %q %", {}, "100% %n %q %"},
        {"%d %s [%5s]", {}, "0  [     ]"}, // values missing: 0 and empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatText(c.format, c.values), c.expected);
    }
    EXPECT_EQ(formatText("%2000d", std::vector<FormatValue>{five})->size(), 2000u);
    // Up to the limit and no further, by a width, a precision or the texts given.
    const FormatValue text{true, 0, "0123456789"};
    EXPECT_EQ(formatText("%2000d", std::vector<FormatValue>{five}, 2000)->size(), 2000u);
    EXPECT_EQ(formatText("%2001d", std::vector<FormatValue>{five}, 2000), std::nullopt);
    EXPECT_EQ(formatText("%.2001d", std::vector<FormatValue>{five}, 2000), std::nullopt);
    EXPECT_EQ(formatText("%s%s", std::vector<FormatValue>{text, text}, 20), "01234567890123456789");
    EXPECT_EQ(formatText("%s%s%s", std::vector<FormatValue>{text, text, text}, 20), std::nullopt);
}

TEST_F(StringsTest, TheCatTextGrowsUntilFreed) {
    expectTexts({
        {"cattxt", ""},
    });
    run("cat(\"ab\"); if(1) { cat(\"c\"); strf(\"%s\", \"tmp\"); } cat(substr(\"xdx\", 1, 1)); "
        "strf(\"%s\", cattxt);");
    EXPECT_EQ(engine.lasting().formatArea, "abcd");
    run("cat(\"a\\nb\"); copycat(); freecat(); strf(\"[%s]\", cattxt);");
    EXPECT_EQ(engine.lasting().formatArea, "[]");
    EXPECT_EQ(host.clipboardText(), "a\nb"); // the clipboard takes LF line ends
    EXPECT_EQ(text("cat(1)"), "command cannot be an argument | cat(1)");
    run("cat(5);");
    EXPECT_EQ(lastBox(), "argument must be a string | cat(5)");
}

TEST_F(StringsTest, TheTimeRecordIsEmptyUntilGetTime) {
    EXPECT_EQ(number("year + month + day"), "0");
    run("get_time(); set(hp1, year); set(hp2, month); set(hp3, weekday);");
    EXPECT_GE(reg(1), 2024);
    EXPECT_GE(reg(2), 1);
    EXPECT_LE(reg(3), 6);
    EXPECT_EQ(number("year > 2000"), "1"); // the record outlives the run
}

} // namespace
