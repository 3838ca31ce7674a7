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

// Way gives the sign of the move; the measure itself is a distance.
enum class Way { Left, Right };

// Each case loads before, takes the distance at its cursor, moves that far the Way says and
// expects the text to show as after.
struct MoveCase {
    const char* name;
    std::string before;
    std::function<std::int64_t(const Editor&)> distance;
    Way way;
    std::string after;
};

// Each case starts with tabs of 4 columns and 4 visible lines, so the tab and page cases below
// depend on these two values.
void runMoves(const std::vector<MoveCase>& cases, TextEncoding encoding = TextEncoding::Utf8) {
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.before);
        TestEditor t;
        setTabSize(t.ed, 4);
        t.ed.scroll.visibleLines = 4; // page moves skip two lines
        t.load(c.before, kEditBuffer, encoding);
        std::int64_t d = c.distance(t.ed);
        // A Left move negates the distance, so a measure that is itself negative moves the cursor
        // the other way.
        moveCursorTo(t.ed, static_cast<Offset>(t.ed.buf().cursor + (c.way == Way::Left ? -d : d)));
        EXPECT_EQ(t.shown(), c.after);
        EXPECT_EQ(t.broken(), "");
    }
}

// Steps count bytes: left over a three-byte UTF-8 character moves three, a line end is one step
// though it is CRLF in the buffer, and an invalid byte is one step.
TEST(CursorMeasures, CharacterSteps) {
    runMoves({
        {"left at start", "|ab", charLeftStep, Way::Left, "|ab"},
        {"left", "ab|", charLeftStep, Way::Left, "a|b"},
        {"left over a line end", "ab\n|cd", charLeftStep, Way::Left, "ab|\ncd"},
        {"left over a UTF-8 character", "a\xE2\x82\xAC|b", charLeftStep, Way::Left,
         "a|\xE2\x82\xAC"
         "b"},
        {"right", "|ab", charRightStep, Way::Right, "a|b"},
        {"right at the EOF character", "ab|", charRightStep, Way::Right, "ab|"},
        {"right over a line end", "ab|\ncd", charRightStep, Way::Right, "ab\n|cd"},
        {"right over a UTF-8 character", "a|\xC3\xA9z", charRightStep, Way::Right, "a\xC3\xA9|z"},
        {"right over an invalid byte", "a|\x80z", charRightStep, Way::Right, "a\x80|z"},
    });
}

// In code page 850 each byte is one character, so the two UTF-8 bytes take two steps.
TEST(CursorMeasures, CodePage850StepsAreBytes) {
    runMoves(
        {
            {"left", "a\xC3\xA9|", charLeftStep, Way::Left, "a\xC3|\xA9"},
            {"right", "|\xC3\xA9", charRightStep, Way::Right, "\xC3|\xA9"},
        },
        TextEncoding::Cp850);
}

// Word right runs to the start of the next word after its spaces and stops at a line end; a TAB
// counts as part of a word, so "a\tb" is one.
TEST(CursorMeasures, WordDistances) {
    runMoves({
        {"right over a word and its spaces", "|foo  bar", wordRightDistance, Way::Right,
         "foo  |bar"},
        {"right stops at a line end", "fo|o\nbar", wordRightDistance, Way::Right, "foo|\nbar"},
        {"right on a line end is 0", "foo|\nbar", wordRightDistance, Way::Right, "foo|\nbar"},
        {"right: a TAB is no separator", "|a\tb c", wordRightDistance, Way::Right, "a\tb |c"},
        {"left to the word start", "foo  ba|r", wordLeftDistance, Way::Left, "foo  |bar"},
        {"left over spaces", "foo  |bar", wordLeftDistance, Way::Left, "|foo  bar"},
        {"left at a line start is 0", "foo\n|bar", wordLeftDistance, Way::Left, "foo\n|bar"},
        {"left from a line end", "ab cd|\nx", wordLeftDistance, Way::Left, "ab |cd\nx"},
    });
}

// The display column is kept: from column 5 after a TAB and "x", the next line's cursor lands
// before "f" of "abcdefgh"; a TAB that would pass the column is not entered.
TEST(CursorMeasures, LineMovesKeepTheDisplayColumn) {
    runMoves({
        {"down", "ab|cd\nefgh", lineDownDistance, Way::Right, "abcd\nef|gh"},
        {"down to a shorter line", "abc|d\nx\nefgh", lineDownDistance, Way::Right,
         "abcd\nx|\nefgh"},
        {"down on the last line goes to its end", "ab|cd", lineDownDistance, Way::Right, "abcd|"},
        {"up", "abcd\nef|gh", lineUpDistance, Way::Left, "ab|cd\nefgh"},
        {"up on the first line stays", "ab|cd", lineUpDistance, Way::Left, "ab|cd"},
        {"down through a tab", "\tx|y\nabcdefgh", lineDownDistance, Way::Right, "\txy\nabcde|fgh"},
        {"down stops before a tab that would pass the column", "ab|\n\tx", lineDownDistance,
         Way::Right, "ab\n|\tx"},
        {"up across UTF-8 characters", "\xC3\xA9\xC3\xA9x\nab|c", lineUpDistance, Way::Left,
         "\xC3\xA9\xC3\xA9|x\nabc"},
    });
}

// With 4 visible lines a page skips two lines; page up from column 2 lands at the end of the
// one-character line "b".
TEST(CursorMeasures, PageMovesSkipLinesAndKeepTheWantedColumn) {
    runMoves({
        {"page down", "ab|c\nd\nefg\nh", pageDownDistance, Way::Right, "abc\nd\nef|g\nh"},
        {"page down past the end", "ab\nc|d", pageDownDistance, Way::Right, "ab\ncd|"},
        {"page up", "a\nb\ncde\nfg|h", pageUpDistance, Way::Left, "a\nb|\ncde\nfgh"},
        {"page up on the first line stays on it", "abc|d", pageUpDistance, Way::Left, "abc|d"},
    });
}

// With 3 visible lines, page down goes to the next line.
TEST(CursorMeasures, PageMovesStopBeforeSplittingACharacter) {
    TestEditor t;
    t.ed.scroll.visibleLines = 3;
    t.load("abc|\nx\xC3\xA9y");
    t.ed.buf().wantedColumn = 2; // byte 2 is inside é
    moveCursorTo(t.ed, static_cast<Offset>(t.ed.buf().cursor + pageDownDistance(t.ed)));
    // The cursor stops at byte 1, before the two-byte character, rather than in its middle.
    EXPECT_EQ(t.shown(), "abc\nx|\xC3\xA9y");
}

// From inside trailing blanks the last non-blank lies behind the cursor, so the distance is
// negative and a Right move goes left; on a blank line it leads to the line start.
TEST(CursorMeasures, FirstAndLastNonBlank) {
    runMoves({
        {"home to text", "  ab|c", firstNonBlankDistance, Way::Right, "  |abc"},
        {"home from the blanks", "|  abc", firstNonBlankDistance, Way::Right, "  |abc"},
        {"end to text", "|ab  \nx", lastNonBlankDistance, Way::Right, "ab|  \nx"},
        {"end from inside trailing blanks", "ab  | \nx", lastNonBlankDistance, Way::Right,
         "ab|   \nx"},
        {"end of a blank line", " \t|", lastNonBlankDistance, Way::Right, "| \t"},
    });
}

// With tabs of 4, six spaces go back two to column 4, four spaces go back to column 0, and after a
// TAB the spaces are counted in display columns.
TEST(CursorMeasures, TabStopBlanks) {
    runMoves({
        {"back over spaces to the stop", "      |x", blanksBeforeTabStop, Way::Left, "    |  x"},
        {"back over a full stop", "    |x", blanksBeforeTabStop, Way::Left, "|    x"},
        {"back over a TAB", "a\t|x", blanksBeforeTabStop, Way::Left, "a|\tx"},
        {"back with no blanks", "ab|", blanksBeforeTabStop, Way::Left, "ab|"},
        {"back at a line start", "a\n|b", blanksBeforeTabStop, Way::Left, "a\n|b"},
        {"back after a TAB uses display columns", "\t    |x", blanksBeforeTabStop, Way::Left,
         "\t|    x"},
        {"on to the stop", "a|     x", blanksToTabStop, Way::Right, "a   |  x"},
        {"on over a TAB", "a|\tx", blanksToTabStop, Way::Right, "a\t|x"},
        {"on with no blanks", "|ab", blanksToTabStop, Way::Right, "|ab"},
    });
}

// A column past the line's end is limited to the line's length, 3 for "def".
TEST(CursorMeasures, ClampColumn) {
    TestEditor t;
    t.load("abc\nde|f\n");
    EXPECT_EQ(clampColumn(t.ed, 1), 1u);
    EXPECT_EQ(clampColumn(t.ed, 9), 3u);
}

// On an empty buffer every measure is zero, so a move by any of them leaves the cursor where it
// is.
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
