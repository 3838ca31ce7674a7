// Values, get and getenv, substitution, definitions, output text and nesting limits, as tables.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using anvil::Selector;
using anvil::ValueEnd;
using make_testing::EngineTest;

constexpr const char* kDefinitions = "^vars{\n"
                                     "  a = 1; a = 2;\n"
                                     "  q = \"quoted;value\";\n"
                                     "  multi = line1\n"
                                     "        line2;\n"
                                     "  crlf = a\r\n    b;\n"
                                     "  ref = x$a y;\n"
                                     "  g = ^get(7, on, off);\n"
                                     "  env = ^getenv(ANVIL_TEST_VALUE);\n"
                                     "  self = a$self;\n"
                                     "  ping = $pong; pong = $ping;\n"
                                     "}\n"
                                     "^actions{ act = run $a; }\n"
                                     "^menu(5, Menu){ (7, Seven, 1); (8, Eight, 0); }\n";

class ValuesTest : public EngineTest {
protected:
    void SetUp() override {
        ::setenv("ANVIL_TEST_VALUE", "from env", 1);
        ::unsetenv("ANVIL_TEST_UNSET");
        ASSERT_TRUE(load(kDefinitions));
    }
};

struct ValueCase {
    const char* text;
    Selector selector;
    ValueEnd end;
    const char* value; // "STOP" when the evaluation raises one
};

TEST_F(ValuesTest, Evaluation) {
    constexpr Selector V = Selector::Variables, VA = Selector::VariablesActions;
    constexpr ValueEnd Arg = ValueEnd::Argument, Item = ValueEnd::Item;
    const ValueCase cases[] = {
        {"$a)", V, Arg, "1"}, // the first definition wins
        {"$q", V, Arg, "quoted;value"},
        {"$multi;", V, Item, "line1\nline2"}, // continuation lines lose their indentation
        {"$crlf;", V, Item, "a\r\nb"},        // a CR before the LF is an ordinary byte here
        {"$ref;", V, Item, "x1 y"},
        {"$g;", V, Item, "on"},
        {"$env;", V, Item, "from env"},
        {"$ab;", V, Item, "STOP"}, // a reference matches a name of exactly its length
        {"$act;", V, Item, "STOP"},
        {"$act;", VA, Item, "run 1"},
        {"$a$a;", V, Item, "1"},  // only the first form is taken
        {"x$a;", V, Item, "x$a"}, // a '$' inside a literal is a plain byte
        {"abc  , rest)", V, Arg, "abc  "},
        {"abc, rest;", V, Item, "abc, rest"},
        {"^get(7, on, off);", V, Arg, "on"},
        {"^get(8, on, off);", V, Arg, "off"},
        {"^get(99, on, off);", V, Arg, "off"}, // an id no menu has counts as unchecked
        {"^get(5, on, off);", V, Arg, "off"},  // a check menu's header: state 0
        {"^get( 7 , \"a,b\", off);", V, Arg, "a,b"},
        {"^get(7, $a, off);", V, Arg, "1"},
        {"^get(7, $act, off);", V, Arg, "STOP"},
        {"^get(7, $act, off);", VA, Arg, "run 1"}, // the branch takes the text's mode
        {"^get(7, on;", V, Arg, "on"},
        {"^getenv(ANVIL_TEST_VALUE);", V, Arg, "from env"},
        {"^getenv(ANVIL_TEST_UNSET);", V, Arg, ""},
        {"^other(x); y", V, Arg, ""},
        {"$[here])", VA, Arg, "/run/here"},
        {"$[h )", VA, Arg, "/run/here"}, // a token cut short selects the first that begins so
        {"$[ )", VA, Arg, ""},           // "[" begins "[out]", empty outside make and run
        {"$[h])", VA, Arg, "STOP"},
        {"$*.c)", VA, Arg, ""},
        {"$self;", V, Item, "STOP"},
        {"$ping;", V, Item, "STOP"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.selector == VA ? " (with actions)" : ""));
        EXPECT_EQ(evaluate(c.text, c.selector, c.end), c.value);
    }
}

TEST_F(ValuesTest, SelfReferenceStopsNamingTheVariable) {
    window.reset();
    EXPECT_EQ(evaluate("$self;", Selector::Variables, ValueEnd::Item), "STOP");
    // The context is the reference that went one level too deep: "$self" in its definition.
    EXPECT_EQ(window.status().rfind("\nSTOP - variable nested too deep-> $self;\x19  ping = ", 0),
              0u)
        << window.status();
}

TEST_F(ValuesTest, OutputText) {
    constexpr Selector V = Selector::Variables, VA = Selector::VariablesActions;
    constexpr ValueEnd Arg = ValueEnd::Argument, Item = ValueEnd::Item;
    const ValueCase cases[] = {
        {"line1\n     line2\n\n   line3; rest", V, Item, "line1\nline2\nline3"},
        {"a\r\n  b;", V, Item, "a\nb"},
        {"\"  lead\" x;", V, Item, "  lead x"},
        {"x \"a;b\" y;", V, Item, "x a;b y"},
        {"$multi;", V, Item, "line1\nline2"},
        {"$crlf;", V, Item, "a\nb"}, // every line written ends with LF alone
        {"a, b);", V, Item, "a, b)"},
        {"a, b);", V, Arg, "a"},
        {"run ^get(8, on, off); now}", V, Item, "run off now"},
        {"cc $[here];", VA, Item, "cc /run/here"},
        {"cc $[src] $[out];", VA, Item, "cc  "},
        {"$act;", V, Item, "STOP"},
        {"$act;", VA, Item, "run 1"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(emit(c.text, c.selector, c.end), c.value);
    }
}

TEST_F(ValuesTest, DeeplyNestedDirectivesStopInsteadOfCrashing) {
    std::string nested;
    for (int i = 0; i < 5000; ++i)
        nested += "^get(1, ";
    load("^out{ " + nested + "x; }", false);
    EXPECT_NE(window.status().find("\nSTOP - directive nested too deep-> ^get(1, ^get(1,"),
              std::string::npos);
}

TEST_F(ValuesTest, DefinitionBlocks) {
    const struct {
        const char* name;
        std::string text;
        const char* reference;
        const char* value;
    } cases[] = {
        {"later block after an empty one", "^vars{ } ^vars{ b = 2; }", "$b;", "2"},
        {"block without definitions ends at its brace", "^vars{\n}\nx = 3;", "$x;", "STOP"},
        {"directive without a block", "^vars; ^vars{ c = 3; }", "$c;", "3"},
        {"anything before '=' is ignored", "^vars{ d junk = 4; }", "$d;", "4"},
        {"value runs to the first ';' outside quotes", "^vars{ e = \"a;b\" c; }", "$e;", "a;b c"},
        {"include-style precedence by order", "^vars{ f = 1; } ^vars{ f = 2; }", "$f;", "1"},
        {"built-in names cannot be shadowed", "^vars{ _runpath = mine; }", "$_runpath;",
         "/run/here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.text);
        EXPECT_EQ(evaluate(c.reference, Selector::Variables, ValueEnd::Item), c.value);
    }
}

} // namespace
