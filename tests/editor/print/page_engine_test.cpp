// The page engine: how texts become printed lines, header lines and pages.
#include "editor/print/page_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quillet;
using namespace quillet::print;

// Every printed line of `text` as drawn; a line a form feed ended gets "<FF>".
std::vector<std::string> linesOf(const std::string& text, const LineRules& rules) {
    // Walks the text one printed line at a time from offset 0 to its end, so an empty text gives
    // no lines at all.
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos < text.size();) {
        const PrintLine line = nextPrintLine(text, pos, rules);
        // Each line's next offset must lie past pos; that is the only thing that lets this loop
        // reach the end of the text.
        EXPECT_GT(line.next, pos) << "every line moves on";
        // Only the slice [begin, end) is drawn, so the CR LF, LF or form feed between end and next
        // is never printed; a form feed shows up only through newPage.
        out.push_back(printedText(std::string_view(text).substr(line.begin, line.end - line.begin),
                                  rules) +
                      (line.newPage ? "<FF>" : ""));
        pos = line.next;
    }
    return out;
}

// Turns wrapping on at the given width and leaves every other rule at its default.
LineRules wrapAt(int width) {
    LineRules r;
    r.wrap = true;
    r.width = width;
    return r;
}

TEST(PrintLines, Table) {
    LineRules tabs = wrapAt(6);
    tabs.expandTabs = true;
    tabs.tabSize = 4;
    LineRules plain;
    plain.width = 3; // no wrap: the width is not looked at
    // Width 3 under code page 850, so each byte counts as one character.
    LineRules cp850 = wrapAt(3);
    cp850.encoding = TextEncoding::Cp850;
    struct Case {
        const char* what;
        std::string text;
        LineRules rules;
        std::vector<std::string> lines;
    };
    // Tab case at width 6 and tab stops of 4: 'a' takes column 0 and the tab runs to column 4, so
    // adding "bcdef" would reach 9 > 6; the line breaks after the tab, which draws as three
    // blanks.
    const std::vector<Case> cases = {
        {"CR LF and LF end lines and are not printed", "abc\r\ndef\nghi", plain,
         {"abc", "def", "ghi"}},
        {"a form feed ends its line and is not printed", "one\ftwo\n", plain, {"one<FF>", "two"}},
        {"two form feeds leave an empty page between", "a\f\fb", plain, {"a<FF>", "<FF>", "b"}},
        {"wrap at 10 breaks after the blank", "abc defghijkl", wrapAt(10), {"abc ", "defghijkl"}},
        {"a word longer than the width is cut at the width", "abcdefghijklmno", wrapAt(10),
         {"abcdefghij", "klmno"}},
        {"a line of exactly the width keeps its CR LF", "abcdefghij\r\nk", wrapAt(10),
         {"abcdefghij", "k"}},
        {"punctuation is a place to break", "a-b-c-d", wrapAt(4), {"a-b-", "c-d"}},
        {"a width of 0 counts as 1", "abc", wrapAt(0), {"a", "b", "c"}},
        {"a negative width counts as 1", "ab", wrapAt(-7), {"a", "b"}},
        {"without wrap a line is as long as it is", "abcdefgh", plain, {"abcdefgh"}},
        {"expanded tabs count to their stop and print as blanks", "a\tbcdef", tabs,
         {"a   ", "bcdef"}},
        {"UTF-8 characters count once and are never split", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         wrapAt(3), {"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
        {"code page 850 bytes count one each", "\x82\x82\x82\x82", cp850,
         {"\x82\x82\x82", "\x82"}},
    };
    for (const Case& c : cases) {
        // Names the failing row by its description, since all rows share one assertion.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(linesOf(c.text, c.rules), c.lines);
    }
}

// With tab stops of 4, the first tab fills columns 0 to 3 with four blanks, 'x' takes column 4,
// and the second tab fills 5 to 7 with three blanks.
TEST(PrintLines, TabsAreDrawnAsTheyAreWithoutExpandTabs) {
    LineRules rules;
    rules.tabSize = 4;
    EXPECT_EQ(printedText("\tx\ty", rules), "\tx\ty");
    rules.expandTabs = true;
    EXPECT_EQ(printedText("\tx\ty", rules), "    x   y");
}

// The cap holds even with wrap off: kLongestPrintLine + 100 x's give one line of exactly the cap,
// then one of 100 whose next is the text's end, as no terminator follows.
TEST(PrintLines, NoLineIsLongerThanTheLongestLine) {
    const std::string text(kLongestPrintLine + 100, 'x');
    const PrintLine first = nextPrintLine(text, 0, LineRules{});
    EXPECT_EQ(first.end - first.begin, kLongestPrintLine);
    const PrintLine second = nextPrintLine(text, first.next, LineRules{});
    EXPECT_EQ(second.end - second.begin, 100u);
    EXPECT_EQ(second.next, text.size());
}

// $$(name) is the last part of the path and $$(file) the whole path; $$() starts a new header
// line; an empty file gives UNTITLED for both; an unknown field or an unclosed $$( stays as
// literal text.
TEST(PrintHeader, Fields) {
    const HeaderFields named{"/src/A.C", "13.12.2026", "9:05:00"};
    const HeaderFields unnamed{"", "d", "t"};
    struct Case {
        const char* header;
        // A reference is enough here: named and unnamed outlive the cases vector.
        const HeaderFields& fields;
        int page;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"Page $$(page) of $$(name)", named, 2, {"Page 2 of A.C"}},
        {"$$(file)$$()$$(date) $$(time)", named, 1, {"/src/A.C", "13.12.2026 9:05:00"}},
        {"($$(date) $$(time)) $$(file) Page $$(page)", named, 12,
         {"(13.12.2026 9:05:00) /src/A.C Page 12"}},
        {"$$(name) $$(file)", unnamed, 1, {"UNTITLED UNTITLED"}},
        {"$$(size) and $$( without end", named, 1, {"$$(size) and $$( without end"}},
        {"a$$()$$()b", named, 1, {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(headerLines(c.header, c.fields, c.page), c.lines);
    }
}

// Records what goes where, one string per page: "H<row>:text", "R<row>", "T<row>:text".
class Recorder final : public PageSink {
public:
    // Pages must be asked for in order 1, 2, 3 and so on; above stopAt the sink refuses, and no
    // page is recorded for the refused one.
    bool beginPage(int page) override {
        EXPECT_EQ(page, static_cast<int>(pages.size()) + 1);
        if (page > stopAt) return false;
        pages.emplace_back();
        return true;
    }
    void headerLine(int row, std::string_view text) override {
        add("H" + std::to_string(row) + ":" + std::string(text));
    }
    void rule(int row) override { add("R" + std::to_string(row)); }
    void textLine(int row, std::string_view text) override {
        add("T" + std::to_string(row) + ":" + std::string(text));
    }

    std::vector<std::vector<std::string>> pages;
    // Set high enough that the ordinary tests never refuse a page.
    int stopAt = 1000;

private:
    // Appends to the page most recently opened, so row calls must follow a successful beginPage.
    void add(std::string s) { pages.back().push_back(std::move(s)); }
};

using Pages = std::vector<std::vector<std::string>>;

// Every page gets the same file, date and time fields; the count printPages returns must match the
// pages the sink accepted.
Pages print(const std::string& text, const std::string& header, int linesPerPage,
            LineRules rules = {}) {
    Recorder r;
    PageLayout layout;
    layout.linesPerPage = linesPerPage;
    layout.rules = rules;
    const int printed = printPages(text, header, {"/src/A.C", "D", "T"}, layout, r);
    EXPECT_EQ(printed, static_cast<int>(r.pages.size()));
    return r.pages;
}

// On a 10-line page, rows 0 and 1 hold the two header lines, row 2 the rule, and the text starts
// at row 3.
TEST(PrintPages, HeaderOfTwoLinesThenTheRuleThenTheText) {
    EXPECT_EQ(print("one\ntwo\n", "Page $$(page)$$()of $$(name)", 10),
              (Pages{{"H0:Page 1", "H1:of A.C", "R2", "T3:one", "T4:two"}}));
}

// Four lines per page leave two text rows under the one-line header and its rule, so four text
// lines take two pages.
TEST(PrintPages, FullPagesGoOnOnTheNextWithTheHeaderAgain) {
    EXPECT_EQ(print("a\nb\nc\nd\n", "P$$(page)", 4),
              (Pages{{"H0:P1", "R1", "T2:a", "T3:b"}, {"H0:P2", "R1", "T2:c", "T3:d"}}));
}

// A trailing form feed opens no empty page. With an empty header there is no rule either, so the
// text starts at row 0.
TEST(PrintPages, FormFeedStartsAPageOnlyWhenMoreFollows) {
    EXPECT_EQ(print("a\fb\f", "", 10), (Pages{{"T0:a"}, {"T0:b"}}));
    EXPECT_EQ(print("a\f\fb", "", 10), (Pages{{"T0:a"}, {"T0:"}, {"T0:b"}}));
}

// One line per page, so each wrapped part of the same text line gets a page of its own.
TEST(PrintPages, WrappedLinesFillPagesToo) {
    EXPECT_EQ(print("abc defghijkl\n", "", 1, wrapAt(10)), (Pages{{"T0:abc "}, {"T0:defghijkl"}}));
}

// Even an empty text prints one page; with an empty header that page is left with nothing on it.
TEST(PrintPages, AnEmptyTextPrintsOnePageWithItsHeader) {
    EXPECT_EQ(print("", "$$(name)", 10), (Pages{{"H0:A.C", "R1"}}));
    EXPECT_EQ(print("", "", 10), (Pages{{}}));
}

// A three-line header on a 2-line page keeps only its first line and drops the rule, so one text
// row remains. With 0 lines per page the header goes entirely and each page still holds one text
// line.
TEST(PrintPages, AHeaderTallerThanThePageStillLeavesATextLine) {
    EXPECT_EQ(print("a\nb\n", "1$$()2$$()3", 2), (Pages{{"H0:1", "T1:a"}, {"H0:1", "T1:b"}}));
    EXPECT_EQ(print("a\nb\n", "h", 0), (Pages{{"T0:a"}, {"T0:b"}}));
}

// The sink accepts page 1 and refuses page 2; the job then reports 0, while the sink keeps the one
// page it accepted.
TEST(PrintPages, ASinkThatFailsStopsTheJob) {
    Recorder r;
    r.stopAt = 1;
    PageLayout layout;
    layout.linesPerPage = 1;
    EXPECT_EQ(printPages("a\nb\nc\n", "", {}, layout, r), 0);
    EXPECT_EQ(r.pages.size(), 1u);
}

} // namespace
