// Cursor-motion measures as tables: each case places the cursor with '|' and moves by one measure.
#include "editor/core/cursor_measures.h"

#include "editor/core/editor.h"
#include "editor/core/line_model.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace quillet;
using editor_testing::TestEditor;

enum class Way { Left, Right };

struct MoveCase {
    const char* name;
    std::string before;
    std::function<std::int64_t(const Editor&)> distance;
    Way way;
    std::string after;
};

std::int64_t left(const Editor& ed) {
    return charLeftStep(ed);
}
std::int64_t right(const Editor& ed) {
    return charRightStep(ed);
}
std::int64_t wordLeft(const Editor& ed) {
    return wordLeftDistance(ed);
}
std::int64_t wordRight(const Editor& ed) {
    return wordRightDistance(ed);
}
std::int64_t up(const Editor& ed) {
    return lineUpDistance(ed);
}
std::int64_t down(const Editor& ed) {
    return lineDownDistance(ed);
}
std::int64_t pageUp(const Editor& ed) {
    return pageUpDistance(ed);
}
std::int64_t pageDown(const Editor& ed) {
    return pageDownDistance(ed);
}
std::int64_t home(const Editor& ed) {
    return firstNonBlankDistance(ed);
}
std::int64_t end(const Editor& ed) {
    return lastNonBlankDistance(ed);
}
std::int64_t tabBack(const Editor& ed) {
    return blanksBeforeTabStop(ed);
}
std::int64_t tabOn(const Editor& ed) {
    return blanksToTabStop(ed);
}

void runMoves(const std::vector<MoveCase>& cases, TextEncoding encoding = TextEncoding::Utf8) {
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.before);
        TestEditor t;
        setTabSize(t.ed, 4);
        t.ed.scroll.visibleLines = 4; // page moves skip two lines
        t.load(c.before, kEditBuffer, encoding);
        std::int64_t d = c.distance(t.ed);
        moveCursorTo(t.ed, static_cast<Offset>(t.ed.buf().cursor + (c.way == Way::Left ? -d : d)));
        EXPECT_EQ(t.shown(), c.after);
        EXPECT_EQ(t.broken(), "");
    }
}

TEST(CursorMeasures, CharacterSteps) {
    runMoves({
        {"left at start", "|ab", left, Way::Left, "|ab"},
        {"left", "ab|", left, Way::Left, "a|b"},
        {"left over a line end", "ab\n|cd", left, Way::Left, "ab|\ncd"},
        {"left over a UTF-8 character", "a\xE2\x82\xAC|b", left, Way::Left,
         "a|\xE2\x82\xAC"
         "b"},
        {"right", "|ab", right, Way::Right, "a|b"},
        {"right at the EOF character", "ab|", right, Way::Right, "ab|"},
        {"right over a line end", "ab|\ncd", right, Way::Right, "ab\n|cd"},
        {"right over a UTF-8 character", "a|\xC3\xA9z", right, Way::Right, "a\xC3\xA9|z"},
        {"right over an invalid byte", "a|\x80z", right, Way::Right, "a\x80|z"},
    });
}

TEST(CursorMeasures, CodePage850StepsAreBytes) {
    runMoves(
        {
            {"left", "a\xC3\xA9|", left, Way::Left, "a\xC3|\xA9"},
            {"right", "|\xC3\xA9", right, Way::Right, "\xC3|\xA9"},
        },
        TextEncoding::Cp850);
}

TEST(CursorMeasures, WordDistances) {
    runMoves({
        {"right over a word and its spaces", "|foo  bar", wordRight, Way::Right, "foo  |bar"},
        {"right stops at a line end", "fo|o\nbar", wordRight, Way::Right, "foo|\nbar"},
        {"right on a line end is 0", "foo|\nbar", wordRight, Way::Right, "foo|\nbar"},
        {"right: a TAB is no separator", "|a\tb c", wordRight, Way::Right, "a\tb |c"},
        {"left to the word start", "foo  ba|r", wordLeft, Way::Left, "foo  |bar"},
        {"left over spaces", "foo  |bar", wordLeft, Way::Left, "|foo  bar"},
        {"left at a line start is 0", "foo\n|bar", wordLeft, Way::Left, "foo\n|bar"},
        {"left from a line end", "ab cd|\nx", wordLeft, Way::Left, "ab |cd\nx"},
    });
}

TEST(CursorMeasures, LineMovesKeepTheDisplayColumn) {
    runMoves({
        {"down", "ab|cd\nefgh", down, Way::Right, "abcd\nef|gh"},
        {"down to a shorter line", "abc|d\nx\nefgh", down, Way::Right, "abcd\nx|\nefgh"},
        {"down on the last line goes to its end", "ab|cd", down, Way::Right, "abcd|"},
        {"up", "abcd\nef|gh", up, Way::Left, "ab|cd\nefgh"},
        {"up on the first line stays", "ab|cd", up, Way::Left, "ab|cd"},
        {"down through a tab", "\tx|y\nabcdefgh", down, Way::Right, "\txy\nabcde|fgh"},
        {"down stops before a tab that would pass the column", "ab|\n\tx", down, Way::Right,
         "ab\n|\tx"},
        {"up across UTF-8 characters", "\xC3\xA9\xC3\xA9x\nab|c", up, Way::Left,
         "\xC3\xA9\xC3\xA9|x\nabc"},
    });
}

TEST(CursorMeasures, PageMovesSkipLinesAndKeepTheWantedColumn) {
    runMoves({
        {"page down", "ab|c\nd\nefg\nh", pageDown, Way::Right, "abc\nd\nef|g\nh"},
        {"page down past the end", "ab\nc|d", pageDown, Way::Right, "ab\ncd|"},
        {"page up", "a\nb\ncde\nfg|h", pageUp, Way::Left, "a\nb|\ncde\nfgh"},
        {"page up on the first line stays on it", "abc|d", pageUp, Way::Left, "abc|d"},
    });
}

TEST(CursorMeasures, PageMovesStopBeforeSplittingACharacter) {
    TestEditor t;
    t.ed.scroll.visibleLines = 3;
    t.load("abc|\nx\xC3\xA9y");
    t.ed.buf().wantedColumn = 2; // byte 2 is inside é
    moveCursorTo(t.ed, static_cast<Offset>(t.ed.buf().cursor + pageDownDistance(t.ed)));
    EXPECT_EQ(t.shown(), "abc\nx|\xC3\xA9y");
}

TEST(CursorMeasures, FirstAndLastNonBlank) {
    runMoves({
        {"home to text", "  ab|c", home, Way::Right, "  |abc"},
        {"home from the blanks", "|  abc", home, Way::Right, "  |abc"},
        {"end to text", "|ab  \nx", end, Way::Right, "ab|  \nx"},
        {"end from inside trailing blanks", "ab  | \nx", end, Way::Right, "ab|   \nx"},
        {"end of a blank line", " \t|", end, Way::Right, "| \t"},
    });
}

TEST(CursorMeasures, TabStopBlanks) {
    runMoves({
        {"back over spaces to the stop", "      |x", tabBack, Way::Left, "    |  x"},
        {"back over a full stop", "    |x", tabBack, Way::Left, "|    x"},
        {"back over a TAB", "a\t|x", tabBack, Way::Left, "a|\tx"},
        {"back with no blanks", "ab|", tabBack, Way::Left, "ab|"},
        {"back at a line start", "a\n|b", tabBack, Way::Left, "a\n|b"},
        {"back after a TAB uses display columns", "\t    |x", tabBack, Way::Left, "\t|    x"},
        {"on to the stop", "a|     x", tabOn, Way::Right, "a   |  x"},
        {"on over a TAB", "a|\tx", tabOn, Way::Right, "a\t|x"},
        {"on with no blanks", "|ab", tabOn, Way::Right, "|ab"},
    });
}

TEST(CursorMeasures, ClampColumn) {
    TestEditor t;
    t.load("abc\nde|f\n");
    EXPECT_EQ(clampColumn(t.ed, 1), 1u);
    EXPECT_EQ(clampColumn(t.ed, 9), 3u);
}

TEST(CursorMeasures, EmptyBufferMeasuresAreZero) {
    TestEditor t;
    t.load("");
    const Editor& ed = t.ed;
    EXPECT_EQ(charRightStep(ed), 0u);
    EXPECT_EQ(charLeftStep(ed), 0u);
    EXPECT_EQ(wordRightDistance(ed), 0u);
    EXPECT_EQ(lineDownDistance(ed), 0u);
    EXPECT_EQ(pageDownDistance(ed), 0);
    EXPECT_EQ(distanceToLineEnd(ed), 0u);
    EXPECT_EQ(blanksToTabStop(ed), 0u);
}

} // namespace
