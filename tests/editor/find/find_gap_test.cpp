// Finding across the buffer's gap: matches before it, after it and split by it, forwards and
// backwards, with and without case; the search never closes the gap.
#include "editor/core/editing.h"
#include "editor/core/line_model.h"
#include "editor/find/find_change.h"
#include "editor/find/find_engine.h"
#include "editor/find/find_record.h"
#include "editor/undo/undo_store.h"
#include "test_editor.h"
#include "undo_replay_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace quillet;
using editor_testing::TestEditor;

TEST(FindAcrossGap, MatchesOnEitherSideAndSplitByTheGap) {
    // Offsets:          0         1         2         3
    //                   0123456789012345678901234567890123
    const std::string text = "xx alpha yy ALPHA zz alpha ww";
    struct Case {
        Offset gap;        // where the gap lies
        Offset start;      // where the search starts
        bool backwards;
        bool caseSensitive;
        int match; // the match's start, -1 for none
    } cases[] = {
        {0, 0, false, true, 3},     // all after the gap
        {29, 0, false, true, 3},    // all before it
        {5, 0, false, true, 3},     // the gap splits the first match
        {5, 4, false, true, 21},    // ... found past it
        {14, 4, false, false, 12},  // split, found without case
        {14, 4, false, true, 21},   // ... skipped with case
        {23, 0, true, true, 3},     // backwards from the start: nothing before
        {23, 28, true, true, 21},   // backwards, split by the gap
        {23, 20, true, false, 12},  // backwards without case, the gap after the match
        {13, 20, true, false, 12},  // backwards, split
        {13, 20, true, true, 3},    // backwards with case: the split ALPHA is skipped
        {26, 25, false, true, -1},  // forwards past the last match
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("gap " + std::to_string(c.gap) + ", start " + std::to_string(c.start) +
                     (c.backwards ? " backwards" : " forwards") + (c.caseSensitive ? "" : " any case"));
        TestEditor t;
        t.load(text);
        TextBuffer& b = t.ed.buf();
        moveCursorTo(t.ed, 0);
        ASSERT_EQ(insertText(t.ed, 1, "#"), platform::rc::NoError);
        moveCursorTo(t.ed, 0);
        ASSERT_EQ(deleteCharacter(t.ed, true, 0), platform::rc::NoError);
        b.text.moveGapTo(c.gap);
        const Offset gapSize = b.text.gapSize();
        bool found = c.backwards ? findBackward(t.ed, c.start, "alpha", 5, c.caseSensitive)
                                 : findForward(t.ed, c.start, "alpha", 5, c.caseSensitive);
        if (c.backwards && c.start == 0) {
            EXPECT_FALSE(found);
        } else if (c.match < 0) {
            EXPECT_FALSE(found);
        } else {
            ASSERT_TRUE(found);
            EXPECT_EQ(std::min(b.selectionStart, b.selectionEnd), Offset(c.match));
        }
        // The search read across the gap and closed nothing (showing the match may move the
        // gap within the match's line).
        EXPECT_EQ(b.text.gapSize(), gapSize);
        EXPECT_EQ(t.bytes(), text);
    }
}

TEST(FindAcrossGap, ChangeAllOverManyPagesUndoesAndRedoesToTheSameTexts) {
    // Matches over many pages, a change text longer than the find text (the gap runs out and
    // grows again and again) and one shorter.
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(i) + (i % 3 ? " alpha\n" : " beta\n");
    for (const char* change : {"omega-omega", "o"}) {
        SCOPED_TRACE(change);
        TestEditor t(4 << 20);
        UndoStore store(t.ed);
        t.load(text);
        store.resetUndo();
        const std::string original = t.bytes();
        std::string expected = original;
        for (std::size_t at = 0; (at = expected.find("alpha", at)) != std::string::npos;) {
            expected.replace(at, 5, change);
            at += std::string(change).size();
        }
        ASSERT_EQ(changeAll(t.ed, makeFindRecord("alpha", change, true, false)), platform::rc::NoError);
        EXPECT_EQ(t.bytes(), expected);
        EXPECT_EQ(t.broken(), "");
        EXPECT_GT(editor_testing::undoEverything(t, store), 0);
        EXPECT_EQ(t.bytes(), original);
        EXPECT_GT(editor_testing::redoEverything(t, store), 0);
        EXPECT_EQ(t.bytes(), expected);
        EXPECT_TRUE(t.ui.boxes().empty());
    }
}

} // namespace
