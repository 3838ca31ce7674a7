// The find engines: wildcards, case, direction, the buffer's edges and line ends, and how a
// match is shown; the skipping search checked against a plain one.
#include "editor/find/find_engine.h"

#include "editor/core/command_ids.h"
#include "editor/core/line_model.h"
#include "editor/find/find_pattern.h"
#include "find_test_text.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace quillet;
using editor_testing::TestEditor;
using find_testing::loadMarked;
using find_testing::marked;
using find_testing::pattern;

struct FindCase {
    const char* in; // '|' is where the search starts
    const char* find;
    bool caseSensitive;
    const char* out; // the same text when nothing is found
};

void runCases(const std::vector<FindCase>& cases, bool backwards) {
    for (const FindCase& c : cases) {
        SCOPED_TRACE(std::string(backwards ? "backwards " : "forwards ") + c.in + " / " + c.find);
        TestEditor t;
        loadMarked(t, c.in);
        std::string find = pattern(c.find);
        Offset start = t.ed.buf().cursor;
        bool found = backwards
                         ? findBackward(t.ed, start, find.data(), find.size(), c.caseSensitive)
                         : findForward(t.ed, start, find.data(), find.size(), c.caseSensitive);
        EXPECT_EQ(marked(t.ed), c.out);
        EXPECT_EQ(found, std::string(c.in) != c.out);
        EXPECT_EQ(t.broken(), "");
    }
}

TEST(FindForward, Table) {
    runCases(
        {
            {"|abc abc", "abc", true, "[abc]| abc"},
            {"a|bc abc", "abc", true, "abc [abc]|"},
            {"abc| abc", "abc", true, "abc [abc]|"},
            {"abc abc|", "abc", true, "abc abc|"},
            {"|ABC", "abc", true, "|ABC"},
            {"|xABC", "abc", false, "x[ABC]|"},
            {"|xabc", "ABC", false, "x[abc]|"},
            {"|aBc", "AbC", false, "[aBc]|"},
            // Only the letters a-z fold: '@' and '`' differ like a and A, yet never match.
            {"|`x", "@X", false, "|`x"},
            {"|x@", "X@", false, "[x@]|"},
            {"|\xC3\xA9", "\xC3\x89", false, "|\xC3\xA9"},
            // The wildcard matches any one byte.
            {"|abc axc", "a?c", true, "[abc]| axc"},
            {"abc| axc", "a?c", true, "abc [axc]|"},
            {"|A-C", "a?c", false, "[A-C]|"},
            {"|ab", "??", true, "[ab]|"},
            {"|ab", "???", true, "|ab"},
            // A match ends at the last real character at the latest: never on the EOF byte.
            {"|abcd", "cd", true, "ab[cd]|"},
            {"|abcd", "cd?", true, "|abcd"},
            {"|abc", "abc", true, "[abc]|"},
            {"|abc", "abcd", true, "|abc"},
            {"|ab", "abc", true, "|ab"},
            {"|", "a", true, "|"},
            // Line ends are CR LF in the buffer; the wildcard covers either byte.
            {"|ab\ncd", "b\r\nc", true, "a[b\nc]|d"},
            {"|ab\ncd", "b\nc", true, "|ab\ncd"},
            {"|ab\ncd", "b??c", true, "a[b\nc]|d"},
            {"|ab\ncd", "cd", true, "ab\n[cd]|"},
            // A match ending on a CR leaves the cursor on that CR, never on the LF.
            {"|ab\ncd", "b\r", true, "a[b]|\ncd"},
        },
        false);
}

TEST(FindBackward, Table) {
    runCases(
        {
            {"abc abc|", "abc", true, "abc |[abc]"},
            {"abc |abc", "abc", true, "|[abc] abc"},
            {"abc ab|c", "abc", true, "abc |[abc]"}, // near the end the last match counts
            {"|abc", "abc", true, "|abc"},
            {"a|bc", "abc", true, "|[abc]"},
            {"xABC|", "abc", false, "x|[ABC]"},
            {"xABC|", "abc", true, "xABC|"},
            {"abc axc|", "a?c", true, "abc |[axc]"},
            {"abc |axc", "a?c", true, "|[abc] axc"},
            {"abcd|", "cd?", true, "abcd|"},
            {"ab\ncd|", "b\r\nc", true, "a|[b\nc]d"},
            {"ab\ncd|", "ab", true, "|[ab]\ncd"},
            {"ab|", "abc", true, "ab|"},
            {"ab|", "ab", true, "|[ab]"},
        },
        true);
}

TEST(FindForward, EmptyPatternIsNeverFound) {
    TestEditor t;
    loadMarked(t, "|abc");
    EXPECT_FALSE(findForward(t.ed, 0, "", 0, true));
    EXPECT_FALSE(findBackward(t.ed, 3, "", 0, true));
}

TEST(FindForward, PatternInsideTheBufferItself) {
    // The keyboard searches for the highlighted block: the pattern points into the text.
    TestEditor t;
    loadMarked(t, "|xab yab");
    const char* block = t.ed.buf().text + 1;
    EXPECT_TRUE(findForward(t.ed, 2, block, 2, true));
    EXPECT_EQ(marked(t.ed), "xab y[ab]|");
}

// A buffer of numbered lines "line 1" ... "line n".
std::string numberedLines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += "line " + std::to_string(i) + (i < n ? "\n" : "");
    return text;
}

TEST(FindForward, ShowsAQuarterWindowBelowTheMatchAndEnablesCutAndCopy) {
    TestEditor t;
    t.load("|" + numberedLines(40));
    t.ed.scroll.visibleLines = 8;
    std::string find = "line 20";
    ASSERT_TRUE(findForward(t.ed, 0, find.data(), find.size(), true));
    EXPECT_EQ(t.ed.buf().cursorLine, 20u);
    // Line 20 + 8 / 4 is the last line shown.
    EXPECT_EQ(t.ed.buf().topLine, 22u - 8u + 1u);
    EXPECT_TRUE(t.ui.menuEnabled[cmd::Cut]);
    EXPECT_TRUE(t.ui.menuEnabled[cmd::Copy]);
}

TEST(FindBackward, ShowsAQuarterWindowAboveTheMatch) {
    TestEditor t;
    t.load(numberedLines(40) + "|");
    t.ed.scroll.visibleLines = 8;
    t.ed.buf().topLine = 33;
    t.ed.buf().topOffset = offsetOfLine(t.ed, 33);
    std::string find = "line 20";
    ASSERT_TRUE(findBackward(t.ed, t.ed.buf().cursor, find.data(), find.size(), true));
    EXPECT_EQ(t.ed.buf().cursorLine, 20u);
    EXPECT_EQ(t.ed.buf().topLine, 18u);

    // Near the top the cursor line itself is the one shown.
    std::string first = "line 1\r";
    ASSERT_TRUE(findBackward(t.ed, t.ed.buf().cursor, first.data(), first.size(), true));
    EXPECT_EQ(t.ed.buf().cursorLine, 1u);
    EXPECT_EQ(t.ed.buf().topLine, 1u);
}

TEST(FindForward, WorksOnTheErrorBuffer) {
    TestEditor t;
    t.load("|err: x", kErrorBuffer);
    t.ed.current = kErrorBuffer;
    EXPECT_TRUE(findForward(t.ed, 0, "x", 1, true));
    EXPECT_EQ(marked(t.ed), "err: [x]|");
}

// The first (or last) match by trying every place in turn.
std::size_t plainSearch(const std::string& text, const std::string& find, bool caseSensitive,
                        std::size_t first, std::size_t last, bool backwards) {
    auto matches = [&](std::size_t a) {
        for (std::size_t i = 0; i < find.size(); ++i) {
            unsigned char p = find[i], c = text[a + i];
            if (p == 0x1E) continue;
            if (caseSensitive ? p != c : foldCase(p) != foldCase(c)) return false;
        }
        return true;
    };
    if (!backwards) {
        for (std::size_t a = first; a < last; ++a)
            if (matches(a)) return a;
    } else {
        for (std::size_t a = last; a-- > first;)
            if (matches(a)) return a;
    }
    return FindPattern::npos;
}

TEST(FindPatternSearch, AgreesWithTryingEveryPlace) {
    std::mt19937 random(7);
    const std::string alphabet = "abAB-\x1e\xe1";
    auto draw = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += alphabet[random() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text = draw(5 + random() % 300);
        std::string find = draw(1 + random() % 6);
        bool caseSensitive = random() % 2;
        bool backwards = random() % 2;
        if (find.size() > text.size()) continue;
        std::size_t limit = text.size() - find.size() + 1;
        std::size_t first = random() % limit, last = first + random() % (limit - first + 1);
        SCOPED_TRACE("text " + editor_testing::escaped(text) + " find " +
                     editor_testing::escaped(find) + (caseSensitive ? " exact" : " folded") +
                     (backwards ? " backwards " : " forwards ") + std::to_string(first) + "-" +
                     std::to_string(last));
        FindPattern p(find, caseSensitive);
        std::size_t got = backwards ? p.searchBackward(text.data(), first, last)
                                    : p.searchForward(text.data(), first, last);
        ASSERT_EQ(got, plainSearch(text, find, caseSensitive, first, last, backwards));
    }
}

} // namespace
