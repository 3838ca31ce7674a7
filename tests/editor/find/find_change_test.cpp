// Change and Change all through the editing operations: results, undo and redo round trips, line
// counts, jump marks and the modified state; a backward Change all that meets its own text.
#include "editor/find/find_change.h"

#include "editor/core/jump_marks.h"
#include "editor/core/line_model.h"
#include "editor/undo/undo_store.h"
#include "find_test_text.h"
#include "undo_replay_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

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

// Lists the jump-mark lines, separated by spaces, in stored order. It gives an empty string when
// there are no marks.
std::string marks(const Editor& ed) {
    std::string s;
    for (std::uint32_t i = 0; i < ed.jumpMarks.count; ++i)
        s += (s.empty() ? "" : " ") + std::to_string(ed.jumpMarks.lines[i]);
    return s;
}

// `in` and `out` use the text notation of loadMarked and marked: | is the cursor and brackets
// enclose the highlighted block.
struct ChangeCase {
    const char* name;
    const char* in;
    std::function<platform::ReturnCode(Editor&)> op;
    const char* out;
    int steps; // undo steps the change made
};

// This helper takes `backwards` before `caseSensitive`, but makeFindRecord takes case sensitivity
// first, so the arguments are swapped in the call. The lambda copies the pointers, which is fine
// for string literals because they live for the whole program.
std::function<platform::ReturnCode(Editor&)> changeAllOf(const char* find, const char* change,
                                                         bool backwards = false,
                                                         bool caseSensitive = true) {
    return [=](Editor& ed) {
        return changeAll(ed, makeFindRecord(pattern(find), change, caseSensitive, backwards));
    };
}

// Replaces only the highlighted block and does no search.
std::function<platform::ReturnCode(Editor&)> changeTo(const char* change) {
    return [=](Editor& ed) { return changeSelection(ed, change); };
}

// Runs one case and then checks that undoing every step restores the loaded text and redoing every
// step restores the changed text.
void check(const ChangeCase& c) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.in);
    TestEditor t;
    UndoStore store(t.ed);
    loadMarked(t, c.in);
    // Clearing undo and the modification count after loading means only the operation's own steps
    // are counted.
    store.resetUndo();
    t.ed.files[kEditBuffer].modificationCount = 0;
    const std::string original = textState(t.ed);

    EXPECT_EQ(c.op(t.ed), platform::rc::NoError);
    EXPECT_EQ(marked(t.ed), c.out);
    EXPECT_EQ(t.broken(), "");
    const std::string changed = textState(t.ed);
    // The modification count goes up by one for each undo step the change made.
    EXPECT_EQ(t.ed.files[kEditBuffer].modificationCount, c.steps);

    // Every step leaves the buffer whole, each way.
    EXPECT_EQ(editor_testing::undoEverything(t, store), c.steps);
    EXPECT_EQ(textState(t.ed), original);
    EXPECT_EQ(t.ed.files[kEditBuffer].modificationCount, 0);
    EXPECT_EQ(editor_testing::redoEverything(t, store), c.steps);
    EXPECT_EQ(textState(t.ed), changed);
    // No case may show a message box.
    EXPECT_TRUE(t.ui.boxes().empty());
}

// Replacing a block takes two steps, a delete and an insert. An empty change text takes only the
// delete (1 step). With no block, nothing happens (0 steps).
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

// Each match counts two steps, or one when the change text is empty. Only matches from the cursor
// on are changed, and the cursor ends after the last change. The search goes on after the inserted
// text, so "aa" for "a" never finds its own output. For "aaaa", the matches do not overlap, so
// "aa" is found twice. The case with "\r\n" shows that line ends look like CR LF to the search.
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

// The search goes back from the cursor and resumes before each insert. Tracing "aaaa|" with
// "aa"→"a": the last pair becomes "a", giving "aaa" with the insert at offset 2. The search before
// offset 2 then finds "aa" at 0, giving "aa" with the cursor at 1. For "xab", the inserted "ab" is
// never met again, so there are 3 changes and 6 steps.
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
    // The two commas become line ends, so every mark moves by 2.
    ASSERT_EQ(changeAll(t.ed, makeFindRecord(",", "\n", true, false)), platform::rc::NoError);
    EXPECT_EQ(marks(t.ed), "4 5 6");
    EXPECT_EQ(t.ed.buf().lineCount, 5u);
    // And back, backwards, joining the lines again.
    moveCursorTo(t.ed, t.ed.buf().length - 1);
    // Searching backwards from the last byte, one match spanning two line ends turns them back
    // into commas, and the marks move back by 2.
    ASSERT_EQ(changeAll(t.ed, makeFindRecord("a\r\nb\r\nc", "a,b,c", true, true)),
              platform::rc::NoError);
    EXPECT_EQ(marked(t.ed), "a,b,c|\nd\ne\nf");
    EXPECT_EQ(marks(t.ed), "2 3 4");
    EXPECT_EQ(t.broken(), "");
}

// A 64 KiB region cannot hold 40000 'a' bytes at 4 bytes each (160000 bytes), so the run must fail
// partway.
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
    // If k changes were made, the first 'a' is at offset 4k. For example, k = 5000 puts it at
    // 20000, with 35000 'a' bytes left after it.
    EXPECT_EQ(changed % 4, 0u);
    EXPECT_EQ(bytes, std::string(changed, 'b') + std::string(text.size() - changed / 4, 'a'));
}

// findNext returns false once there is no further match. Each hit highlights the match with the
// cursor at its higher end.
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
    // Going backwards starts from the last hit's lower end, so only the two earlier matches are
    // found.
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

namespace {

using namespace quillet;
using editor_testing::TestEditor;

// A text of `lines` lines, each holding "alpha" once.
std::string alphaLines(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "line " + std::to_string(i) + " alpha\n";
    return text;
}

// The first `count` matches changed, counted from the start (forwards) or the end (backwards).
std::string withChanges(std::string text, std::size_t count, bool backwards, const char* change) {
    // Collects the offset of every "alpha". For a backward run, the list is reversed so that the
    // first `count` are taken from the end.
    std::vector<std::size_t> at;
    for (std::size_t i = 0; (i = text.find("alpha", i)) != std::string::npos; i += 5)
        at.push_back(i);
    if (backwards) std::reverse(at.begin(), at.end());
    at.resize(std::min(count, at.size()));
    // Replacements are applied from the highest offset down, so a change of length never moves an
    // offset that is still waiting.
    std::sort(at.rbegin(), at.rend());
    for (std::size_t i : at)
        text.replace(i, 5, change);
    return text;
}

TEST(ChangeAllRun, StoppedBetweenSlicesKeepsWholeChangesThatUndoAndRedo) {
    const std::string text = alphaLines(2000);
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "backwards" : "forwards");
        // 4 << 20 is a 4 MiB region, large enough for all 2000 changes.
        TestEditor t(4 << 20);
        UndoStore store(t.ed);
        t.load(text);
        // The last byte is the final line end, so every match lies before the cursor for the
        // backward run.
        if (backwards) moveCursorTo(t.ed, t.ed.buf().length - 1);
        store.resetUndo();
        const std::string original = t.bytes();
        ChangeAllRun run(t.ed, makeFindRecord("alpha", "omega-omega", true, backwards));
        // Two slices of 150 steps, then Esc.
        ASSERT_TRUE(run.slice(150));
        ASSERT_TRUE(run.slice(150));
        // After 300 of the steps, the progress figure must be strictly between 0 and 100.
        const int halfway = run.percent();
        EXPECT_GT(halfway, 0);
        EXPECT_LT(halfway, 100);
        // finish stops the run. After it, slice returns false and the progress figure reads 100.
        run.finish();
        EXPECT_FALSE(run.slice(1));
        EXPECT_EQ(run.percent(), 100);
        // The first step only searched; each later one changed the match found before it.
        EXPECT_EQ(run.changes(), 299u);
        const std::string stopped = t.bytes();
        EXPECT_EQ(stopped, withChanges(original, 299, backwards, "omega-omega"));
        // No block is left highlighted after stopping.
        EXPECT_FALSE(t.ed.buf().selectionActive);
        EXPECT_EQ(t.broken(), "");
        EXPECT_GT(editor_testing::undoEverything(t, store), 0);
        EXPECT_EQ(t.bytes(), original);
        EXPECT_GT(editor_testing::redoEverything(t, store), 0);
        EXPECT_EQ(t.bytes(), stopped);
    }
}

// A run split into slices must give the same bytes and cursor as a single changeAll call. The odd
// slice sizes put slice boundaries at different steps, and `slices > 1` shows the run really was
// split.
TEST(ChangeAllRun, SlicesEndWhereOneGoEnds) {
    const std::string text = alphaLines(500);
    struct Case {
        const char* name;
        bool backwards;
        const char* change;
        int sliceSteps;
    };
    const Case cases[] = {
        {"forwards, one step a slice", false, "omega", 1},
        {"forwards, shrinking, odd slices", false, "o", 7},
        {"backwards, one step a slice", true, "omega", 1},
        {"backwards, growing, odd slices", true, "omega-omega", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor whole(4 << 20), sliced(4 << 20);
        for (TestEditor* t : {&whole, &sliced}) {
            t->load(text);
            if (c.backwards) moveCursorTo(t->ed, t->ed.buf().length - 1);
        }
        const std::string original = sliced.bytes();
        const FindRecord record = makeFindRecord("alpha", c.change, true, c.backwards);
        ASSERT_EQ(changeAll(whole.ed, record), platform::rc::NoError);
        ChangeAllRun run(sliced.ed, record);
        int slices = 0;
        while (run.slice(c.sliceSteps))
            ++slices;
        run.finish();
        EXPECT_GT(slices, 1);
        // Each of the 500 lines holds one "alpha", so every match is changed.
        EXPECT_EQ(run.changes(), 500u);
        EXPECT_EQ(run.result(), platform::rc::NoError);
        EXPECT_EQ(sliced.bytes(), whole.bytes());
        EXPECT_EQ(sliced.bytes(), withChanges(original, 500, c.backwards, c.change));
        EXPECT_EQ(sliced.ed.buf().cursor, whole.ed.buf().cursor);
        EXPECT_EQ(sliced.broken(), "");
    }
}

// A run whose buffer is no longer current stops at its next slice and leaves the text as it was.
TEST(ChangeAllRun, EndsWhenItsBufferIsNoLongerCurrent) {
    TestEditor t(4 << 20);
    t.load(alphaLines(100));
    ChangeAllRun run(t.ed, makeFindRecord("alpha", "omega", true, false));
    ASSERT_TRUE(run.slice(10));
    const std::string stopped = t.bytes();
    t.ed.current = kErrorBuffer;
    EXPECT_FALSE(run.slice(10));
    run.finish();
    t.ed.current = kEditBuffer;
    EXPECT_EQ(t.bytes(), stopped);
    // 10 steps give 9 changes, because the first step only searched.
    EXPECT_EQ(run.changes(), 9u);
}

} // namespace
