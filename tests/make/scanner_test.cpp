// The lexical layer: quoted strings, directive extents, arguments, block items, and STOP reports.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using anvil::MakeEngine;
using make_testing::EngineTest;

// Calls the scanner's low-level functions directly on a text, which is only possible while a pass
// is running.
class ScannerTest : public EngineTest {
protected:
    // Runs `probe` on `text` + EOF mark inside a pass; -1 when it raised a STOP.
    template <class Probe> long inPass(const std::string& text, Probe probe) {
        // The text is kept in a member so the pointer handed to the probe stays valid for the
        // whole pass; '\x1A' is the EOF mark the scanner stops at.
        source = text + '\x1A';
        long result = -1;
        // A STOP ends the probe before it stores anything, which leaves result at -1.
        engine->runProtected(anvil::kMakemake, [&] { result = probe(source.c_str()); });
        return result;
    }
    std::string source;
};

// quotedLength counts both quotes: for "a%"b" the five bytes between them and the closing quote
// give 6, and the content is a"b because "%" escapes the inner quote.
TEST_F(ScannerTest, QuotedStrings) {
    // The byte after the opening quote is always content; "%" makes the next byte literal.
    const struct {
        const char* text;
        const char* content;
        long length;
    } cases[] = {
        {"\"abc\" x", "abc", 5}, {"\"\"x\" x", "\"x", 4}, {"\"a%\"b\"", "a\"b", 6},
        {"\"a%%b\"", "a%b", 6},  {"\"%\"", "%", 3},       {"\"a;b}c\"", "a;b}c", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(inPass(c.text, [&](const char* p) { return long(engine->quotedLength(p)); }),
                  c.length);
        EXPECT_EQ(evaluate(c.text), c.content);
    }
}

// The extent runs to the first ';' after the arguments, or to the first '}' of a block, and quotes
// do not hide either; "^make(a, ^get(1, a, b);, 0){x;}" is 9 + 14 + 4 + 4 = 31 because the nested
// directive's ';' is skipped inside the parentheses.
TEST_F(ScannerTest, DirectiveExtentAndClassification) {
    const struct {
        const char* text;
        long length;
        int keyword;
    } cases[] = {
        {"^workpath(x);rest", 13, anvil::kWorkpath},
        {"^make(a, b, 0){ x; y; }rest", 23, anvil::kMake},
        {"^make(a, ^get(1, a, b);, 0){x;}rest", 31, anvil::kMake},
        {"^msg(T, \"a;b\", 0);", 11, anvil::kMsg}, // quotes mean nothing to the extent
        {"^out{ a \"}\" b }", 10, anvil::kOut},
        {"^ rest; x", 7, anvil::kNoKeyword},
        {"^Make(x);", 9, anvil::kNoKeyword}, // names are case-sensitive
        {"^makes(x);", 10, anvil::kNoKeyword},
        {"^getenv(HOME);", 14, anvil::kGetenv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(inPass(c.text, [&](const char* p) { return long(engine->directiveLength(p)); }),
                  c.length);
        EXPECT_EQ(inPass(c.text, [&](const char* p) { return long(engine->classifyDirective(p)); }),
                  c.keyword);
    }
}

// Arguments are numbered from 1, and each value is read with ValueEnd::Argument, so it ends at the
// next ',' or ')' outside quotes.
TEST_F(ScannerTest, ArgumentsAndTheirValues) {
    const struct {
        const char* text;
        int n;
        const char* value;
    } cases[] = {
        {"^msg( abc  ,y,0);", 1, "abc  "}, // blanks after "(" skipped, before "," kept
        {"^msg( abc  ,y,0);", 2, "y"},
        {"^msg( abc  ,y,0);", 3, "0"},
        {"^x(a, \"b,c\", d);", 2, "b,c"},
        {"^x(a, \"b,c\", d);", 3, "d"},
        {"^x(a, ^get(1,p,q);, c);", 3, "c"},   // a nested directive is passed whole
        {"^x(\"lit\" ignored, b);", 1, "lit"}, // only the first form is taken
        {"^x(a\n, b);", 1, "a\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.n));
        std::string value;
        inPass(c.text, [&](const char* p) {
            value = engine->evaluateValue(engine->argumentAt(p, c.n), anvil::Selector::Variables,
                                          anvil::ValueEnd::Argument);
            return 0L;
        });
        EXPECT_EQ(value, c.value);
    }
    // A block item has no '^': its own arguments start at its first '('.
    std::string text;
    inPass("(11, Debug, 1);", [&](const char* p) {
        // With false, the text is read as a block item, so argument 2 of "(11, Debug, 1)" is
        // "Debug" with its leading blank skipped.
        text = engine->evaluateValue(engine->argumentAt(p, 2, false), anvil::Selector::Variables,
                                     anvil::ValueEnd::Argument);
        return 0L;
    });
    EXPECT_EQ(text, "Debug");
}

// An item counts only when a ';' ends it, so "^m{x; y}" has a single item and the text after the
// last ';' is dropped.
TEST_F(ScannerTest, BlockItems) {
    const struct {
        const char* text;
        int count;
        std::vector<std::string> items;
    } cases[] = {
        {"^m{x; y}", 1, {"x"}},
        {"^m{x; y;}", 2, {"x", "y"}},
        {"^make(a, b, 0){ a.o; b.o;\n  c.o; }", 3, {"a.o", "b.o", "c.o"}},
        {"^m{ \"a;b\"; c; }", 2, {"a;b", "c"}},
        {"^m{}", 0, {}},
        // A ';' inside the parentheses counts as a separator in a directive with a block.
        {"^make(a, ^get(1,x,y);, 0){ d; }", 2, {", 0){ d", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(inPass(c.text, [&](const char* p) { return long(engine->blockItemCount(p)); }),
                  c.count);
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            std::string item;
            inPass(c.text, [&](const char* p) {
                // ValueEnd::Item ends a value at ';', so commas inside an item are kept.
                item = engine->evaluateValue(engine->blockItemAt(p, int(i) + 1),
                                             anvil::Selector::Variables, anvil::ValueEnd::Item);
                return 0L;
            });
            EXPECT_EQ(item, c.items[i]);
        }
    }
    // Beyond the block's end there is no item, and its value is empty.
    EXPECT_EQ(inPass("^m{x;}", [&](const char* p) { return long(engine->blockItemAt(p, 5) != 0); }),
              0);
    EXPECT_EQ(evaluate(""), "STOP"); // a literal that runs into the EOF mark
}

// The STOP line for a make text: from the variables pass, or from a test make.
struct StopCase {
    const char* name;
    std::string text;
    // True when the STOP is raised only while the commands are generated, so the case runs a test
    // make after loading the text.
    bool inMake;
    // The expected end of the status, from the STOP line on; the status may start with other
    // lines.
    std::string line;
};

// Contexts are cut to 79 bytes, as in "long context", where "$v" plus 77 x's makes 79; a line
// break in the context shows as 0x19.
TEST_F(ScannerTest, StopMessagesAndTheirContexts) {
    const StopCase cases[] = {
        {"stray quote", "text \"never closed", false,
         "\nSTOP - quote string at eof-> \"never closed\n"},
        {"open directive", "^workpath(x", false, "\nSTOP - function layout error-> ^workpath(x\n"},
        {"missing argument", "^msg(a);", true, "\nSTOP - arg no 3? only 1 in-> ^msg(a);\n"},
        {"block instead of arguments", "^msg{a};", true,
         "\nSTOP - must have '(' and ')'-> ^msg{a};\n"},
        {"argument at eof", "^out{ ^get(1, a", true,
         "\nSTOP - function argument at eof-> ^get(1, a\n"},
        {"open block", "^make(t, x, 1){ a; ^msg(q);", true,
         "\nSTOP - curly argument at eof-> ^make(t, x, 1){ a; ^msg(q);\n"},
        {"vars at eof", "^vars{ a = 1; ", false,
         "\nSTOP - vars function at eof-> ^vars{ a = 1; \n"},
        {"actions at eof", "^actions{ a = 1;\n", false,
         "\nSTOP - actions function at eof-> ^actions{ a = 1;\x19\n"},
        {"value at eof", "^vars{ a = 1", false, "\nSTOP - set variable at eof-> 1\n"},
        {"definition without =", "^vars{ a b c", false,
         "\nSTOP - definition without '='-> a b c\n"},
        {"unknown variable", "^out{ go $nothing; }", true,
         "\nSTOP - variable not found-> $nothing; }\n"},
        {"unknown constant", "^run(t, echo $[h], x){}", true,
         "\nSTOP - constant not found-> [h], x){}\n"},
        {"output overrun", "^out{ abc", true, "\nSTOP - text output overrun-> abc\n"},
        {"get branch at eof", "^out{ ^get(1, a, b", true, "\nSTOP -  ^get(argument) at eof-> b\n"},
        {"long context", "^out{ $v" + std::string(100, 'x'), true,
         "\nSTOP - variable not found-> $v" + std::string(77, 'x') + "\n"},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        load(c.text, false);
        if (c.inMake) testMake();
        std::string status = window.status();
        // The status may start with other lines, so the comparison starts at the first STOP line.
        std::size_t at = status.find("\nSTOP - ");
        ASSERT_NE(at, std::string::npos) << status;
        EXPECT_EQ(status.substr(at), c.line);
        // Each STOP also raises exactly one Error alarm and leaves the engine aborted.
        EXPECT_EQ(window.alarms, std::vector<anvil::Alarm>{anvil::Alarm::Error});
        EXPECT_TRUE(engine->aborted());
    }
}

TEST_F(ScannerTest, StopsInsideValuesUseTheirOwnMessages) {
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"literal", "abc", "argument evaluated to eof"},
        {"get branch", "^get(1, a, b", " ^get(argument) at eof"},
        {"file list", "$*.c", "filename error"},
        {"constant", "$[ou", "filename error"},
    };
    load("^vars{ v = x; w = \"a\nb\"; } ^menu(1, M){ (2, i, 1); }");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        // Each case is evaluated with actions included, against the definitions and the menu
        // loaded above, and gives the STOP result with the message for its kind of value.
        EXPECT_EQ(evaluate(c.text, anvil::Selector::VariablesActions), "STOP");
        EXPECT_NE(window.status().find(c.message), std::string::npos) << window.status();
    }
    // The literal branch of a get that runs into the end of the text.
    window.reset();
    EXPECT_EQ(evaluate("^get(2, abc"), "STOP");
    // The window was reset just before, so the status is exactly this STOP line; its context is
    // the branch text that reached the EOF mark.
    EXPECT_EQ(window.status(), "\nSTOP -  ^get(argument) at eof-> abc\n");
}

TEST_F(ScannerTest, DefaultPathFailsWhenTheCurrentFolderIsGone) {
    std::string gone = dir.file("gone");
    ASSERT_EQ(::mkdir(gone.c_str(), 0700), 0);
    char here[4096];
    ASSERT_TRUE(::getcwd(here, sizeof here));
    // The process goes into a folder that is then removed, so looking up the current directory
    // fails while a relative make file name is loaded.
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    engine->loadText("text", "relative.mak");
    engine->getvars();
    // The process returns to the original folder before the check, so a failed expectation does
    // not leave later tests running in the removed folder.
    ASSERT_EQ(::chdir(here), 0);
    EXPECT_EQ(window.status(), "\nSTOP - DefaultPath-> Cannot find current Directory\x19\n");
}

} // namespace
