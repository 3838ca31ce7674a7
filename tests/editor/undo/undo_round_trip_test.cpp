// Every editing operation undone and redone: apply, undo back to the original bytes, redo again.
#include "editor/core/clipboard_editing.h"
#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/key_compositions.h"
#include "editor/core/line_model.h"
#include "editor/undo/undo_store.h"
#include "test_editor.h"
#include "undo_replay_check.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace quillet;
using editor_testing::highlight;
using editor_testing::TestEditor;

// `steps` is both the number of undos expected and the modification count expected after redoing
// them all; `utf8` false loads the text as code page 850.
struct RoundTrip {
    const char* name;
    std::string in; // '|' marks the cursor
    std::function<void(TestEditor&)> op;
    std::string out;
    int steps; // undo steps the operation makes
    bool utf8 = true;
};

// What an undo must give back: the bytes, the line count and the cursor.
std::string textState(const Editor& ed) {
    // Only the bytes with the EOF, the line count and the cursor are compared; columns and
    // selection may differ after an undo.
    const TextBuffer& b = ed.buf();
    return editor_testing::escaped(std::string_view(b.text, b.length)) + " lines " +
           std::to_string(b.lineCount) + " cursor " + std::to_string(b.cursor);
}

// The closure captures `key` and `times` by value, so it stays usable after the case list is
// built.
std::function<void(TestEditor&)> keys(std::function<void(Editor&)> key, int times = 1) {
    return [=](TestEditor& t) {
        for (int i = 0; i < times; ++i)
            key(t.ed);
    };
}

// Highlights [from, to), then applies `key`.
std::function<void(TestEditor&)> onBlock(Offset from, Offset to, std::function<void(Editor&)> key) {
    return [=](TestEditor& t) {
        highlight(t.ed, from, to);
        key(t.ed);
    };
}

// Puts `text` on the clipboard, then applies `op`.
std::function<void(TestEditor&)> withClipboard(std::string text,
                                               std::function<void(TestEditor&)> op) {
    return [=](TestEditor& t) {
        // The clipboard is filled before `op` runs, and so before any block it highlights.
        t.clipboard.setText(text);
        op(t);
    };
}

std::function<void(TestEditor&)> typing(std::string text) {
    // One typeCharacter call per byte; the UTF-8 cases call typeCharacter directly with whole
    // sequences.
    return [=](TestEditor& t) {
        for (char c : text)
            typeCharacter(t.ed, std::string(1, c));
    };
}

// Each case gets a fresh editor and undo store, so earlier cases leave no records behind.
void check(const RoundTrip& c, bool insertMode, bool autoIndent) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.in);
    TestEditor t;
    UndoStore store(t.ed);
    t.ed.insertMode = insertMode;
    // Auto indent is off unless asked for, and true tabs are always off, so a Tab at tab size 4
    // inserts spaces: "a|b" becomes "a   |b".
    if (!autoIndent) t.ed.settings &= ~setting::kAutoIndent;
    t.ed.settings &= ~setting::kTrueTabs;
    setTabSize(t.ed, 4);
    t.load(c.in, kEditBuffer, c.utf8 ? TextEncoding::Utf8 : TextEncoding::Cp850);
    // Resetting after the load makes the loaded text the state to return to, with no undo record
    // for it.
    store.resetUndo();
    std::string original = textState(t.ed);

    c.op(t);
    EXPECT_EQ(t.shown(), c.out);
    EXPECT_EQ(t.broken(), "");
    std::string changed = textState(t.ed);

    EXPECT_EQ(editor_testing::undoEverything(t, store), c.steps);
    EXPECT_EQ(textState(t.ed), original);
    EXPECT_EQ(t.ed.files[kEditBuffer].modificationCount, 0);

    editor_testing::redoEverything(t, store);
    EXPECT_EQ(textState(t.ed), changed);
    EXPECT_EQ(t.ed.files[kEditBuffer].modificationCount, c.steps);
    // And once more back, now from records that were replayed twice.
    editor_testing::undoEverything(t, store);
    EXPECT_EQ(textState(t.ed), original);
    // No message box may appear during the operation, the undos or the redos.
    EXPECT_TRUE(t.ui.boxes().empty());
}

TEST(UndoRoundTrip, InsertMode) {
    // Grouped operations make one step each; two steps come from a Backspace over a character
    // followed by one over a line end, a block replaced by the clipboard or by typing, and the
    // code page 850 Backspace then typing.
    std::vector<RoundTrip> cases = {
        {"typing", "ab|cd", typing("xyz"), "abxyz|cd", 1},
        {"typing line ends", "ab|cd", typing("x\ny\n"), "abx\ny\n|cd", 1},
        {"insertText repeated", "a|", keys([](Editor& ed) { insertText(ed, 3, "x\n"); }),
         "ax\nx\nx\n|", 1},
        {"typing UTF-8", "a|", keys([](Editor& ed) { typeCharacter(ed, "\xC3\xA9"); }, 2),
         "a\xC3\xA9\xC3\xA9|", 1},
        {"Delete three times", "a|bcde", keys(deleteKey, 3), "a|e", 1},
        {"Delete joining lines", "ab|\ncd\nef", keys(deleteKey, 2), "ab|d\nef", 1},
        {"Backspace three times", "abcd|e", keys(typeBackspace, 3), "a|e", 1},
        {"Backspace joining lines", "ab\n|cd", keys(typeBackspace), "ab|cd", 1},
        {"Backspace over a character, then a line end: two steps", "ab\nc|d",
         keys(typeBackspace, 2), "ab|d", 2},
        {"Backspace over UTF-8 characters", "a\xC3\xA9\xE2\x82\xAC|", keys(typeBackspace, 2), "a|",
         1},
        {"Tab as spaces", "a|b", keys(typeTab), "a   |b", 1},
        {"Ctrl+Tab", "a|     b", keys(deleteToTabStop), "a|  b", 1},
        {"back-tab deleting", "      |x", keys([](Editor& ed) { backTab(ed, true); }), "    |x", 1},
        {"block over two line ends", "ab\ncd\nef|", onBlock(1, 9, deleteSelection), "a|f", 1},
        {"paste", "a|b", withClipboard("x\ny", keys(pasteClipboard)), "ax\ny|b", 1},
        {"paste over a block (the block stays)", "ab|c",
         withClipboard("X", onBlock(0, 2, pasteClipboard)), "abX|c", 1},
        {"paste replacing a block", "ab|c", withClipboard("X", onBlock(0, 2, replaceWithClipboard)),
         "X|c", 2},
        {"cut", "a\nb|c", onBlock(1, 4, cutSelection), "a|c", 1},
        {"typing over a block", "ab|cd", onBlock(1, 3, [](Editor& ed) { typeCharacter(ed, "X"); }),
         "aX|d", 2},
        {"code page 850 typing and Backspace", "a\x82|",
         [](TestEditor& t) {
             typeBackspace(t.ed);
             typeCharacter(t.ed, "\x81");
         },
         "a\x81|", 2, false},
    };
    // Insert mode without auto indent.
    for (const RoundTrip& c : cases)
        check(c, true, false);
}

TEST(UndoRoundTrip, AutoIndent) {
    std::vector<RoundTrip> cases = {
        {"Enter keeps the indentation", "    ab|cd", keys(typeEnter), "    ab\n    |cd", 1},
        {"Backspace unindents", "        |x", keys(typeBackspace), "    |x", 1},
    };
    // Insert mode with auto indent on.
    for (const RoundTrip& c : cases)
        check(c, true, true);
}

TEST(UndoRoundTrip, OvertypeMode) {
    // Overtyping records one step per typed character ("xyz" gives 3) unless the characters come
    // in one call; overtyping a line end replaces the CR LF and joins the lines.
    std::vector<RoundTrip> cases = {
        {"three characters, three steps", "|abcd", typing("xyz"), "xyz|d", 3},
        {"across a line end", "ab|\ncd", typing("x"), "abx|cd", 1},
        {"Enter replaces a character", "a|bc", keys([](Editor& ed) { overtypeText(ed, 1, "\n"); }),
         "a\n|c", 1},
        {"extending past the end", "ab|", keys([](Editor& ed) { overtypeText(ed, 1, "xyz"); }),
         "abxyz|", 1},
        {"typing past the end", "a|b", typing("xyz"), "axyz|", 3},
        {"line ends past the end", "|", keys([](Editor& ed) { overtypeText(ed, 1, "a\nb"); }),
         "a\nb|", 1},
        {"a shorter UTF-8 character",
         "a|\xE2\x82\xAC"
         "b",
         keys([](Editor& ed) { typeCharacter(ed, "x"); }), "ax|b", 1},
        {"longer UTF-8 characters", "a|xyz", keys([](Editor& ed) {
             typeCharacter(ed, "\xC3\xA9");
             typeCharacter(ed, "\xE2\x82\xAC");
         }),
         "a\xC3\xA9\xE2\x82\xAC|z", 2},
        {"Tab as spaces", "a|bcdef", keys(typeTab), "a   |ef", 1},
        {"Enter with auto indent", "  a|bc", keys(typeEnter), "  a\n  |c", 2},
    };
    // Auto indent is on only for cases whose name contains "auto", here just "Enter with auto
    // indent".
    for (const RoundTrip& c : cases)
        check(c, false, std::string(c.name).find("auto") != std::string::npos);
}

} // namespace
