// Clipboard operations: LF line ends and UTF-8 on the clipboard, conversion, NUL ends, failures.
#include "editor/core/clipboard_editing.h"

#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "test_editor.h"

#include <gtest/gtest.h>

namespace {

using namespace quillet;
using editor_testing::highlight;
using editor_testing::TestEditor;

// Each case loads text in its encoding, highlights from..to and copies; the first case copies
// buffer bytes 1..7 of "ab\r\ncd\r\nef", which is "b\r\ncd\r\n" and reaches the clipboard as
// "b\ncd\n".
TEST(ClipboardEditing, CopyGivesLfLineEndsAndStopsAtNul) {
    struct Case {
        std::string text;
        TextEncoding encoding;
        Offset from, to;
        std::string clipboard;
    } cases[] = {
        {"ab\ncd\nef", TextEncoding::Utf8, 1, 7, "b\ncd\n"},
        {"ab\ncd", TextEncoding::Utf8, 7, 0, "ab\ncd"},
        {std::string("ab\0cd", 5), TextEncoding::Utf8, 0, 5, "ab"},
        {"caf\x82\n", TextEncoding::Cp850, 0, 6, "caf\xC3\xA9\n"},
        {"caf\xC3\xA9", TextEncoding::Utf8, 0, 5, "caf\xC3\xA9"},
    };
    // In the second case the block is given end first and runs past the text, and the whole text
    // is still copied; in the third, copying stops at the NUL; in the fourth, code page 850 text
    // is turned into UTF-8.
    for (const Case& c : cases) {
        SCOPED_TRACE(editor_testing::escaped(c.text));
        TestEditor t;
        t.load(c.text, kEditBuffer, c.encoding);
        highlight(t.ed, c.from, c.to);
        copySelection(t.ed);
        EXPECT_EQ(t.clipboard.text(), c.clipboard);
        // Copying leaves the block highlighted.
        EXPECT_EQ(t.ed.buf().selectionActive, 1u) << "copying keeps the block";
    }
}

// With no block, copy does not touch the clipboard's old text.
TEST(ClipboardEditing, CopyWithoutABlockLeavesTheClipboard) {
    TestEditor t;
    t.load("abc");
    t.clipboard.setText("old");
    copySelection(t.ed);
    EXPECT_EQ(t.clipboard.text(), "old");
}

TEST(ClipboardEditing, AFailedHandOverShowsTheErrorBox) {
    TestEditor t;
    t.load("abc");
    highlight(t.ed, 0, 2);
    // failWrites makes the clipboard write fail, which is expected to bring up an error box.
    t.clipboard.failWrites(true);
    copySelection(t.ed);
    EXPECT_EQ(t.ui.boxes(), std::vector<std::string>{"Error | Error - Cannot read Clipboard"});
}

// CRLF and a lone CR in the clipboard each become one line end, so "x\r\ny\rz" adds two lines;
// pasting stops at a NUL, and a UTF-8 character with no code page 850 form becomes '?'.
TEST(ClipboardEditing, PasteConvertsLineEndsAndEncoding) {
    struct Case {
        std::string text;
        TextEncoding encoding;
        std::string clipboard;
        std::string shown;
        std::uint32_t lineCount;
    } cases[] = {
        {"a|b", TextEncoding::Utf8, "x\ny", "ax\ny|b", 1},
        {"a|b", TextEncoding::Utf8, "x\r\ny\rz", "ax\ny\nz|b", 2},
        {"|", TextEncoding::Utf8, std::string("ab\0cd", 5), "ab|", 0},
        {"|", TextEncoding::Cp850, "caf\xC3\xA9 \xE2\x82\xAC", "caf\x82 ?|", 0},
        {"|", TextEncoding::Utf8, "caf\xC3\xA9", "caf\xC3\xA9|", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(editor_testing::escaped(c.clipboard));
        TestEditor t;
        t.load(c.text, kEditBuffer, c.encoding);
        t.clipboard.setText(c.clipboard);
        EXPECT_TRUE(pasteClipboard(t.ed));
        EXPECT_EQ(t.shown(), c.shown);
        EXPECT_EQ(t.ed.buf().lineCount, c.lineCount);
        EXPECT_EQ(t.broken(), "");
    }
}

TEST(ClipboardEditing, PasteWithoutTextChangesNothing) {
    TestEditor t;
    t.load("ab|");
    EXPECT_FALSE(pasteClipboard(t.ed));
    // An empty text counts as no text: paste returns false and the modification count stays 0.
    t.clipboard.setText("");
    EXPECT_FALSE(pasteClipboard(t.ed));
    EXPECT_EQ(t.shown(), "ab|");
    EXPECT_EQ(t.ed.files[kEditBuffer].modificationCount, 0);
    // nullopt stands for a clipboard without text, unlike the empty string above.
    t.clipboard.setText(std::nullopt);
    EXPECT_FALSE(clipboardHasText(t.ed));
    t.clipboard.setText("x");
    EXPECT_TRUE(clipboardHasText(t.ed));
}

TEST(ClipboardEditing, InsertTextKeepsTheBlockAndPasteReplacesIt) {
    TestEditor t;
    t.load("ab|cd");
    t.clipboard.setText("X");
    highlight(t.ed, 0, 2);
    // A plain paste inserts at the cursor and drops the block instead of replacing it.
    EXPECT_TRUE(pasteClipboard(t.ed));
    EXPECT_EQ(t.shown(), "abX|cd");
    EXPECT_EQ(t.ed.buf().selectionActive, 0u);
    highlight(t.ed, 0, 2);
    // replaceWithClipboard puts "X" in place of the highlighted "ab" and leaves the cursor after
    // it.
    EXPECT_TRUE(replaceWithClipboard(t.ed));
    EXPECT_EQ(t.shown(), "X|Xcd");
}

TEST(ClipboardEditing, CutCopiesThenDeletes) {
    TestEditor t;
    t.load("ab\n|cd");
    // In the buffer bytes "ab\r\ncd", offsets 1..5 cover "b\r\nc", which the clipboard gets as
    // "b\nc".
    highlight(t.ed, 1, 5);
    cutSelection(t.ed);
    EXPECT_EQ(t.clipboard.text(), "b\nc");
    EXPECT_EQ(t.shown(), "a|d");
    EXPECT_EQ(t.broken(), "");
}

} // namespace
