// Change and Change all through the editing operations: results, undo and redo round trips, line
// counts, jump marks and the modified state; a backward Change all that meets its own text.
#include "editor/find/find_change.h"

#include "editor/core/jump_marks.h"
#include "editor/core/line_model.h"
#include "editor/undo/undo_store.h"
#include "find_test_text.h"
#include "undo_replay_check.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace quillet;
using editor_testing::TestEditor;
using find_testing::loadMarked;
using find_testing::marked;
using find_testing::pattern;

// What an undo must give back: the bytes and the line count.
std::string textState(const Editor& ed) {
    const TextBuffer& b = ed.buf();
    return editor_testing::escaped(std::string_view(b.text, b.length)) + " lines " +
           std::to_string(b.lineCount);
}

std::string marks(const Editor& ed) {
    std::string s;
    for (std::uint32_t i = 0; i < ed.jumpMarks.count; ++i)
        s += (s.empty() ? "" : " ") + std::to_string(ed.jumpMarks.lines[i]);
    return s;
}

struct ChangeCase {
    const char* name;
    const char* in;
    std::function<platform::ReturnCode(Editor&)> op;
    const char* out;
    int steps; // undo steps the change made
};

std::function<platform::ReturnCode(Editor&)> changeAllOf(const char* find, const char* change,
                                                         bool backwards = false,
                                                         bool caseSensitive = true) {
    return [=](Editor& ed) {
        return changeAll(ed, makeFindRecord(pattern(find), change, caseSensitive, backwards));
    };
}

std::function<platform::ReturnCode(Editor&)> changeTo(const char* change) {
    return [=](Editor& ed) { return changeSelection(ed, change); };
}

void check(const ChangeCase& c) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.in);
    TestEditor t;
    UndoStore store(t.ed);
    loadMarked(t, c.in);
    store.resetUndo();
    t.ed.files[kEditBuffer].modificationCount = 0;
    const std::string original = textState(t.ed);

    EXPECT_EQ(c.op(t.ed), platform::rc::NoError);
    EXPECT_EQ(marked(t.ed), c.out);
    EXPECT_EQ(t.broken(), "");
    const std::string changed = textState(t.ed);
    EXPECT_EQ(t.ed.files[kEditBuffer].modificationCount, c.steps);

    // Every step leaves the buffer whole, each way.
    EXPECT_EQ(editor_testing::undoEverything(t, store), c.steps);
    EXPECT_EQ(textState(t.ed), original);
    EXPECT_EQ(t.ed.files[kEditBuffer].modificationCount, 0);
    EXPECT_EQ(editor_testing::redoEverything(t, store), c.steps);
    EXPECT_EQ(textState(t.ed), changed);
    EXPECT_TRUE(t.ui.boxes().empty());
}

TEST(ChangeSelection, Table) {
    for (const ChangeCase& c : std::vector<ChangeCase>{
             {"block replaced", "a[bc]|d", changeTo("XYZ"), "aXYZ|d", 2},
             {"empty change text deletes", "a[bc]|d", changeTo(""), "a|d", 1},
             {"no block: nothing", "a|bcd", changeTo("X"), "a|bcd", 0},
             {"block over a line end", "a[b\nc]|d", changeTo("-"), "a-|d", 2},
             {"change text with a line end", "a[b]|c", changeTo("1\n2"), "a1\n2|c", 2},
         })
        check(c);
}

TEST(ChangeAll, Forwards) {
    for (const ChangeCase& c : std::vector<ChangeCase>{
             {"every match after the cursor", "a-|a-a", changeAllOf("a", "xy"), "a-xy-xy|", 4},
             {"from the start", "|a-b-a-b", changeAllOf("a", "xy"), "xy-b-xy|-b", 4},
             {"change text holding the find text", "|a-a", changeAllOf("a", "aa"), "aa-aa|", 4},
             {"overlapping matches", "|aaaa", changeAllOf("aa", "a"), "aa|", 4},
             {"empty change text deletes", "|a-b-a", changeAllOf("a", ""), "-b-|", 2},
             {"nothing found, nothing highlighted", "|abc", changeAllOf("x", "y"), "|abc", 0},
             {"a highlighted block is replaced first", "[zz]|-a", changeAllOf("a", "b"), "b-b|", 4},
             {"case folded", "|A-a", changeAllOf("a", "b", false, false), "b-b|", 4},
             {"wildcard", "|a1 a2", changeAllOf("a?", "#"), "# #|", 4},
             {"line ends removed", "|a\nb\nc", changeAllOf("\r\n", " "), "a b |c", 4},
             {"line ends added", "|a,b", changeAllOf(",", "\n"), "a\n|b", 2},
         })
        check(c);
}

TEST(ChangeAll, Backwards) {
    for (const ChangeCase& c : std::vector<ChangeCase>{
             {"every match before the cursor", "a-a|-a", changeAllOf("a", "xy", true), "xy|-xy-a",
              4},
             {"from the end", "a-b-a-b|", changeAllOf("a", "xy", true), "xy|-b-xy-b", 4},
             // The change text ends with the find text: each search goes on before it.
             {"change text ending with the find text", "ab ab ab|", changeAllOf("ab", "xab", true),
              "xab| xab xab", 6},
             {"change text equal to the find text", "ab ab|", changeAllOf("ab", "ab", true),
              "ab| ab", 4},
             {"matches never reach into inserted text", "aaaa|", changeAllOf("aa", "a", true),
              "a|a", 4},
             {"a highlighted block is replaced first", "a-[zz]|", changeAllOf("a", "b", true),
              "b|-b", 4},
             {"line ends", "a\nb\nc|", changeAllOf("\r\n", "+\n", true), "a+\n|b+\nc", 4},
         })
        check(c);
}

TEST(ChangeAll, KeepsJumpMarksInStep) {
    TestEditor t;
    loadMarked(t, "|a,b,c\nd\ne\nf");
    for (std::uint32_t line : {2u, 3u, 4u}) {
        moveCursorTo(t.ed, offsetOfLine(t.ed, line));
        setJumpMark(t.ed);
    }
    moveCursorTo(t.ed, 0);
    ASSERT_EQ(changeAll(t.ed, makeFindRecord(",", "\n", true, false)), platform::rc::NoError);
    EXPECT_EQ(marks(t.ed), "4 5 6");
    EXPECT_EQ(t.ed.buf().lineCount, 5u);
    // And back, backwards, joining the lines again.
    moveCursorTo(t.ed, t.ed.buf().length - 1);
    ASSERT_EQ(changeAll(t.ed, makeFindRecord("a\r\nb\r\nc", "a,b,c", true, true)),
              platform::rc::NoError);
    EXPECT_EQ(marked(t.ed), "a,b,c|\nd\ne\nf");
    EXPECT_EQ(marks(t.ed), "2 3 4");
    EXPECT_EQ(t.broken(), "");
}

TEST(ChangeAll, StopsWhenTheMemoryRefusesAChange) {
    TestEditor t(64 * 1024);
    std::string text(40000, 'a');
    loadMarked(t, "|" + text);
    // Each 'a' becomes 4 bytes: the region cannot hold them all.
    platform::ReturnCode rc = changeAll(t.ed, makeFindRecord("a", "bbbb", true, false));
    EXPECT_EQ(rc, platform::rc::NotEnoughMemory);
    EXPECT_EQ(t.broken(), "");
    EXPECT_FALSE(t.ui.boxes().empty());
    // Every change is whole: no 'a' was deleted without its replacement.
    std::string bytes = t.bytes();
    std::size_t changed = bytes.find('a');
    ASSERT_NE(changed, std::string::npos);
    EXPECT_EQ(changed % 4, 0u);
    EXPECT_EQ(bytes, std::string(changed, 'b') + std::string(text.size() - changed / 4, 'a'));
}

TEST(FindNext, WalksThroughAllMatchesEitherWay) {
    TestEditor t;
    loadMarked(t, "|ab ab ab");
    FindRecord forwards = makeFindRecord("ab", "", true, false);
    std::vector<std::string> seen;
    while (findNext(t.ed, forwards))
        seen.push_back(marked(t.ed));
    EXPECT_EQ(seen, (std::vector<std::string>{"[ab]| ab ab", "ab [ab]| ab", "ab ab [ab]|"}));

    FindRecord backwards = makeFindRecord("ab", "", true, true);
    seen.clear();
    while (findNext(t.ed, backwards))
        seen.push_back(marked(t.ed));
    EXPECT_EQ(seen, (std::vector<std::string>{"ab |[ab] ab", "|[ab] ab ab"}));
}

TEST(FindNext, SetsTheWantedColumnWhenItPositionsTheCursor) {
    TestEditor t;
    loadMarked(t, "xx\nab [ab]| ab");
    t.ed.buf().wantedColumn = 0;
    ASSERT_TRUE(findNext(t.ed, makeFindRecord("x", "", true, true)));
    // The cursor went to the block's lower end (column 3) before the backward search.
    EXPECT_EQ(marked(t.ed), "x|[x]\nab ab ab");
    EXPECT_EQ(t.ed.buf().wantedColumn, 3u);
}

} // namespace
