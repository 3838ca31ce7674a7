// The lexical layer on its own: blanks and comments, the end position, argument kinds, command
// heads and their faults, literal escapes, and the string store's order.
#include "editor/script/command_head.h"
#include "editor/script/string_store.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace quillet::script;

struct Fault {
    ScriptError id;
    std::uint32_t at;
};

class ThrowingSink : public FaultSink {
public:
    [[noreturn]] void scanFault(ScriptError id, std::uint32_t at) override { throw Fault{id, at}; }
};

// A script text whose end position is its length (as a typed script's with its NUL).
struct Text {
    explicit Text(std::string t) : text(std::move(t)), scanner(text.data(), size(), &sink) {}
    std::uint32_t size() const { return static_cast<std::uint32_t>(text.size()); }
    std::string text;
    ThrowingSink sink;
    Scanner scanner;
};

// "ok <position>" or "fault <id> at <position>".
template <class F>
std::string outcome(F&& f) {
    try {
        return "ok " + std::to_string(f());
    } catch (const Fault& x) {
        return "fault " + std::to_string(static_cast<int>(x.id)) + " at " + std::to_string(x.at);
    }
}

TEST(ScriptScanner, BlanksAndCommentsBetweenStatements) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"  \t\r\n x", "ok 6"},
        {"/ words between slashes / x", "ok 26"},
        {"/* a / b */x", "ok 11"},
        {"// x", "ok 3"},       // two slashes are an empty comment: the words after them count
        {"/**/ /x/ y", "ok 9"}, // comments in a row
        {"/*/ x", "fault 75 at 0"},
        {"x /never closed", "ok 0"},
        {"/never closed", "fault 75 at 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Text t(c.text);
        EXPECT_EQ(outcome([&] { return t.scanner.skipBlanksAndComments(0); }), c.expected);
    }
}

TEST(ScriptScanner, NothingAtOrBeyondTheEndPositionIsRead) {
    // The end position is one before the loaded length: a file's last byte is never script.
    const std::string text = "/c/}";
    ThrowingSink sink;
    Scanner s(text.data(), 3, &sink);
    EXPECT_EQ(s.skipBlanksAndComments(0), 3u);
    EXPECT_TRUE(s.atEnd(3));
    EXPECT_FALSE(s.is(3, '}'));
    Scanner cut(text.data(), 2, &sink);
    EXPECT_EQ(outcome([&] { return cut.skipBlanksAndComments(0); }), "fault 75 at 0");
}

struct HeadCase {
    const char* text;
    const char* expected; // argument kinds and texts, or the fault
};

std::string describe(const Text& t, const CommandHead& h) {
    static const char* kinds[] = {"none", "literal", "call", "name", "expression"};
    std::string out = t.text.substr(h.pos, h.nameLength) + " len " + std::to_string(h.headLength);
    for (std::uint32_t i = 0; i < h.argCount; ++i)
        out += " | " + std::string(kinds[static_cast<int>(h.args[i].kind)]) + " " +
               t.text.substr(h.args[i].pos, h.args[i].length);
    return out;
}

TEST(ScriptScanner, CommandHeadsAndArgumentKinds) {
    const HeadCase cases[] = {
        {"f(,a);", "f len 5 | name a"},
        {"f(a,);", "f len 5 | name a"},
        {"else();", "else len 6"},
        {"set(x , 5 );", "set len 11 | name x | name 5"},
        {"f(\"a),\\\"b\", g(\"x)\"), h_i(1))", "f len 28 | literal \"a),\\\"b\" | call g(\"x)\") | call h_i(1)"},
        {"f(x + 1, -5, (2))", "f len 17 | expression x + 1 | expression -5 | expression (2)"},
        {"f(\"abc\" == 34, a[i+1] / 2)", "f len 26 | expression \"abc\" == 34 | expression a[i+1] / 2"},
        {"f(1 + a[2], b[c[1]])", "f len 20 | expression 1 + a[2] | name b[c[1]]"},
        {"f(g(1) * 2)", "f len 11 | expression g(1) * 2"},
        // The eighth argument stays in the text: the head ends after the seventh's comma.
        {"f(1,2,3,4,5,6,7,8);", "f len 16 | name 1 | name 2 | name 3 | name 4 | name 5 | name 6 | name 7"},
        {"if (x) {}", "fault 68 at 0"},
        {";", "fault 68 at 0"},
        {"f(a b)", "fault 80 at 4"},
        {"f(h2(3))", "fault 80 at 4"}, // a name with a digit is no call at an argument's start
        {"f($)", "fault 80 at 2"},
        {"f(a", "fault 71 at 2"},
        {"f(\"abc", "fault 76 at 2"},
        {"f((1+2", "fault 82 at 2"},
        {"f(g(1", "fault 70 at 3"},
        {"f(", "fault 69 at 0"},
    };
    for (const HeadCase& c : cases) {
        SCOPED_TRACE(c.text);
        Text t(c.text);
        std::string got;
        try {
            got = describe(t, parseHead(t.scanner, 0));
        } catch (const Fault& x) {
            got = "fault " + std::to_string(static_cast<int>(x.id)) + " at " + std::to_string(x.at);
        }
        EXPECT_EQ(got, c.expected);
    }
}

std::string processed(std::string_view literal, LineEnds ends = LineEnds::CrLf) {
    std::string out(literal.size() * 2 + 1, '\0');
    out.resize(processLiteral(literal.data(), static_cast<std::uint32_t>(literal.size()), ends,
                              out.data()));
    return out;
}

TEST(ScriptScanner, LiteralEscapes) {
    const struct {
        const char* literal;
        std::string expected;
    } cases[] = {
        {R"("a\nb")", "a\r\nb"},
        {R"("\"q\" \' \\")", "\"q\" ' \\"},
        {R"("\?")", "\x1E"},
        {R"("\65\0x41\0101")", "AAA"},
        {R"("\q")", std::string("\0q", 2)},
        {R"("\-1\99999999999")", "\xFF\xFF"},
        {R"("\a\b\f\r\t\v")", "\a\b\f\r\t\v"},
        {"\"ab\\   \n   cd\"", "abcd"}, // a continuation drops the blanks
        {"\"x\\ \"\"", "x\""},          // the byte after a continuation is kept as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        EXPECT_EQ(processed(c.literal), c.expected);
    }
    EXPECT_EQ(processed(R"("a\nb")", LineEnds::SingleLf), "a\nb");
}

class StringStoreTest : public ::testing::Test {
protected:
    StringStoreTest() : store(te.ed) { EXPECT_EQ(store.reset(), 0u); }
    editor_testing::TestEditor te;
    StringStore store;
};

TEST_F(StringStoreTest, CopiesAndReleasesLastInFirstOut) {
    Piece a, b;
    ASSERT_TRUE(store.placeCopy("ab\0cd", 5, LineEnds::CrLf, a));
    EXPECT_EQ(std::string(a.text, a.length), std::string("ab\0\0\0", 5)); // a NUL ends the copy
    const std::uint32_t mark = store.used();
    ASSERT_TRUE(store.placeCopy("x\r\ny\r", 5, LineEnds::SingleLf, b));
    EXPECT_EQ(b.view(), "x\ny\r");
    EXPECT_EQ(b.text[b.length], '\0');
    store.releaseTo(mark);
    EXPECT_EQ(store.used(), mark);
}

TEST_F(StringStoreTest, TheCatTextIsNeverReleased) {
    Piece p;
    ASSERT_TRUE(store.openCat());
    ASSERT_TRUE(store.placeCopy("abc", 3, LineEnds::CrLf, p));
    store.closeCat(p);
    const std::uint32_t mark = store.used();
    ASSERT_TRUE(store.placeCopy("tmp", 3, LineEnds::CrLf, p));
    EXPECT_FALSE(store.openCat()); // a working string sits above the cat text
    store.releaseTo(0);
    EXPECT_EQ(store.used(), mark);
    ASSERT_TRUE(store.openCat());
    ASSERT_TRUE(store.placeCopy("de", 2, LineEnds::CrLf, p));
    store.closeCat(p);
    EXPECT_EQ(store.catText(), "abcde");
    store.freeCat();
    EXPECT_EQ(store.catText(), "");
    EXPECT_EQ(store.used(), 0u);
}

TEST_F(StringStoreTest, GrowthTheRegionCannotHoldIsRefusedWithTheMemoryMessage) {
    Piece p;
    const std::string big(te.ed.regionSize, 'x');
    EXPECT_FALSE(store.placeCopy(big.data(), static_cast<std::uint32_t>(big.size()),
                                 LineEnds::CrLf, p));
    EXPECT_EQ(store.used(), 0u);
    EXPECT_FALSE(te.ui.boxes().empty());
}

} // namespace
