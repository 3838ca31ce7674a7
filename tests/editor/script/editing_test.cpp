// Editing commands on a loaded buffer: each row is text with the cursor ('|') and a block
// ('[' ... ']'), a script, and the text it leaves; invariants are checked after every row.
#include "script_fixture.h"

#include "editor/core/editor.h"

namespace {

using namespace quillet;
using script_testing::ScriptTest;

// In before and after, '|' marks the cursor and '[' ... ']' the block.
struct EditCase {
    const char* before;
    const char* script;
    const char* after; // or the error box
};

class EditingTest : public ScriptTest {
protected:
    // Each row starts from a freshly loaded buffer. The last error box replaces the marked text
    // when the run raised one, and te.broken() must report no broken invariant afterwards.
    void check(std::initializer_list<EditCase> cases) {
        for (const EditCase& c : cases) {
            SCOPED_TRACE(std::string(c.before) + " + " + c.script);
            te.load(c.before);
            const std::vector<std::string> boxes = run(c.script);
            EXPECT_EQ(boxes.empty() ? editor_testing::markedText(te.ed.buf()) : boxes.back(),
                      c.after);
            EXPECT_EQ(te.broken(), "");
        }
    }
};

TEST_F(EditingTest, CursorMotion) {
    check({
        {"ab|cd", "left(5);", "|abcd"},
        {"ab\n|cd", "left();", "ab|\ncd"}, // over a line end at once
        {"a|bc", "right(100);", "abc|"},
        {"ab|c", "left(0); right(-3);", "ab|c"},
        {"one two| three", "leftwrd(2);", "|one two three"},
        {"|one two three", "rightwrd();", "one |two three"},
        // At a line end the word step takes the line end, as Ctrl+Right does: a loop over the
        // words of several lines reaches the end.
        {"one|\ntwo", "rightwrd();", "one\n|two"},
        {"|a b\nc d\ne", "rightwrd(6);", "a b\nc d\n|e"},
        {"1\n2\n3\n4|5", "up(2);", "1\n2|\n3\n45"},
        {"1\n2|\n3", "up(3);", "1|\n2\n3"},
        {"|ab\ncd", "down(9);", "ab\n|cd"},
        {"  ab|c  \nx", "home();", "|  abc  \nx"},
        {"  ab|c  \nx", "txthome();", "  |abc  \nx"},
        {"  ab|c  \nx", "txtend();", "  abc|  \nx"},
        {"  ab|c  \nx", "end();", "  abc  |\nx"},
        {"|\tx", "tabmov();", "\t|x"},
        {"abc|", "abs(1);", "a|bc"},
        {"abc|", "abs(-5);", "|abc"},
        {"|abc", "abs(99);", "abc|"},
        {"a\nbcd\ne|", "line(2, 2);", "a\nbc|d\ne"},
        {"a\nbcd\ne|", "line(0, -1);", "|a\nbcd\ne"},
        {"a\nbcd\ne|", "line(2, 99, 5);", "a\nbcd|\ne"},
        {"a\nbcd|", "sysptr(2, 99);", "a\nbcd|"},
        {"a|\nbcd", "sysptr(9, 1);", "a|\nbcd"},
        {"ab|c", "line();", "incorrect argument count | line()"},
    });
}

TEST_F(EditingTest, HighlightingKeepsItsEndsWithinTheText) {
    // Ends given in either order make the same block (5 and 2 select "cde"), equal ends make no
    // block, and ends outside the text are held to 0..3.
    check({
        {"abcdef|", "hilst(5); hilend(2); hilite(1);", "ab[cde]f|"},
        {"abcdef|", "hilst(2); hilend(2); hilite(1);", "abcdef|"},
        {"ab|cdef", "hilst(); right(2); hilend(); hilite(1);", "ab[cd]|ef"},
        {"abc|", "hilst(-4); hilend(400); hilite(1);", "[abc]|"},
        {"ab|c", "hilall();", "[ab|c]"},
        {"ab|c", "hilall(); hilite(0);", "ab|c"},
    });
}

TEST_F(EditingTest, InsertOvertypeAndDelete) {
    // The count repeats the inserted text; a count of 600000 or -1 is rejected with the memory
    // box.
    check({
        {"x|y", "ins(\"ab\", 3);", "xababab|y"},
        {"x|y", "ins(\"\", 3); ins(\"ab\", 0);", "x|y"},
        {"x|y", "ins(\"1\\n2\", 1);", "x1\n2|y"}, // one LF, stored as CR LF
        {"x|yz", "ovr(\"ab\", 1);", "xab|"},
        {"ab|\ncd", "ovr(\"x\", 1);", "abx|cd"}, // overtyping a line end joins the lines
        {"x|y", "ins(\"ab\", 600000);", "insufficient memory to output (text * qantity) | ins(\"ab\", 600000)"},
        {"x|y", "ins(\"ab\", -1);", "insufficient memory to output (text * qantity) | ins(\"ab\", -1)"},
        {"a|bcd", "del(2);", "a|d"},
        {"a|bcd", "del(99);", "a|"},
        {"a\n|b", "backsp();", "a|b"},
        {"ab|c", "backsp(9);", "|c"},
        {"ab|cd", "hilst(0); hilend(); hilite(1); del();", "ab|d"}, // at the cursor; the block goes
        {"|x", "tabins(2);", "\t\t|x"},
        {"ab|        cd", "tabdel(toright);", "ab|  cd"},
        {"ab|    cd", "hilst(0); hilend(); hilite(1); tabdel(toright);", "|    cd"}, // the block only
        {"ab  |cd", "tabdel(toleft);", "ab|cd"},
        {"ab|cd", "tabdel(\"x\");", "argument cannot be a string | tabdel(\"x\")"},
        {"   ab|c", "indent(10);", "\t  |abc"},
        {"  ab|", "txtset(n); ins(strf(\"=%d\", n * 2), 1);", "  ab=0|"},
        {"\n -12|x", "abs(0); txtset(n); ins(_ltoa(n), 1);", "-12|\n -12x"},
    });
}

TEST_F(EditingTest, IndentWithoutTrueTabsUsesBlanks) {
    // With true tabs off, indent(10) gives ten blanks, and a tabins at size 8 then one at size 4
    // give 8 + 4 = 12 blanks.
    te.ed.settings &= ~setting::kTrueTabs;
    check({{"\tab|", "indent(10);", "          |ab"},
           {"|x", "tabins(); tabset(4); tabins();", "            |x"}});
}

TEST_F(EditingTest, SearchAndTestsAtTheCursor) {
    // find with eq selects the next match and leaves the cursor after it, while req selects
    // backwards with the cursor at the block's start; _noca ignores case. istxt compares at the
    // cursor and gives 0 at the end of the text.
    check({
        {"x|abc abc", "find(\"abc\", eq);", "x[abc]| abc"},
        {"x|abc abc", "find(\"abc\", eq); find(\"abc\", eq);", "xabc [abc]|"},
        {"abc ABC|", "find(\"abc\", req);", "[|abc] ABC"},
        {"abc ABC|", "find(\"abc\", req_noca);", "abc [|ABC]"},
        {"abc|", "find(\"a\\?c\", req);", "[|abc]"},
        {"abc|", "if(find(\"x\", eq)) { } else() { ins(\"none\", 1); }", "abcnone|"},
        {"|abc", "ins(strf(\"%d%d\", istxt(\"AB\", eq_noca), istxt(\"AB\", eq)), 1);", "10|abc"},
        {"ab|", "ins(_ltoa(istxt(\"abc\", ne)), 1);", "ab0|"}, // at the end: 0
        {"|b", "ins(_ltoa(ischar(\"abc\") + ischar(\"xyz\")), 1);", "1|b"},
    });
}

TEST_F(EditingTest, BufferChoiceAndTabValue) {
    // The error buffer has its own text, so edits made there can be checked apart from the main
    // buffer at the end.
    te.load("err|", kErrorBuffer);
    check({
        {"edit|", "buffer(errlist); ins(strf(\"%d\", file), 1); buffer(main); ins(\"!\", 1);",
         "edit!|"},
        {"a\nedit|", "buffer(1); sysptr(1, 0); ins(\"<\", 1);", "<|a\nedit"},
        {"edit|", "sysptr(1, 0); ins(\"<\", 1);", "edit<|"}, // line lineCount + 1 is out of reach
        {"|x", "tabset(4); ins(_ltoa(tab), 1); tabset(0); ins(_ltoa(tab), 1);", "44|x"},
        {"|x", "buffer();", " argument 0 not found | buffer()"},
    });
    EXPECT_EQ(editor_testing::markedText(te.ed.buffers[kErrorBuffer]), "err3|");
    // After the runs, workingTabSize is back at 8 even though rows changed the tab size.
    EXPECT_EQ(workingTabSize(te.ed), 8u); // the run's tab size is given back
}

TEST_F(EditingTest, ClipboardCommandsAreRequests) {
    // The clipboard commands and detab change no text here; each becomes a host request, recorded
    // in the order given, and the run then goes on to set hp1.
    te.load("ab|c");
    run("hilst(0); hilend(); hilite(1); copy(); cut(); instxt(); paste(); detab(); set(hp1, 1);");
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{"clipboard 4", "clipboard 3", "clipboard 2", "clipboard 1",
                                        "send 2109"}));
    EXPECT_EQ(reg(1), 1);
}

} // namespace
