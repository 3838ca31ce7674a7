// Key sequences through the key translator and the real dispatcher into the engine: the text,
// the cursor and the block they leave; the commands keys post; guards; unused keys.
#include "editor/core/jump_marks.h"
#include "editor/core/line_model.h"
#include "editor/dispatch/commands.h"
#include "editor/dispatch/key_dispatch.h"

#include "commands_fixture.h"

namespace {

using namespace quillet;
using dispatch_testing::DispatchTest;

struct KeyCase {
    const char* before; // '|' cursor, '[' anchor ... ']' end of a block
    const char* keys;
    const char* after;
};

class KeyMapTest : public DispatchTest {
protected:
    void check(const KeyCase& c) {
        SCOPED_TRACE(std::string(c.before) + " + " + c.keys);
        load(c.before);
        keys(c.keys);
        EXPECT_EQ(state(), c.after);
        EXPECT_EQ(te.broken(), "");
    }
};

TEST_F(KeyMapTest, CursorKeysMoveAndShiftExtendsTheBlock) {
    const KeyCase cases[] = {
        {"ab|c", "Right", "abc|"},
        {"ab\n|cd", "Left", "ab|\ncd"},
        {"ab|\ncd", "Right", "ab\n|cd"},
        {"|abcd", "S-Right S-Right", "[ab]|cd"},
        {"|abcd", "S-Right S-Right Right", "abc|d"},
        {"|abcd", "S-Right S-Right S-Left", "[a]|bcd"},
        {"ab|cd", "S-Left S-Left", "[|ab]cd"},
        {"a|b\ncd", "C-End", "ab\ncd|"},
        {"ab\n  x|y", "C-Home", "ab\n  |xy"},
        {"ab\ncd|", "Home", "ab\n|cd"},
        {"|ab\ncd", "End", "ab|\ncd"},
        {"|ab\ncd", "S-End", "[ab]|\ncd"},
        {"ab\nc|d", "A-0", "|ab\ncd"},
        {"[ab\nc]|d", "A-0", "|ab\ncd"},
        {"ab\nc|d", "S-A-0", "[|ab\nc]d"},
        {"one two| three", "C-Left", "one |two three"},
        {"one |two three", "C-Right", "one two |three"},
        {"one|\ntwo", "C-Right", "one\n|two"},
        {"abc|d\nx\nabcd", "Down", "abcd\nx|\nabcd"},
        {"abc|d\nx\nabcd", "Down Down", "abcd\nx\na|bcd"},
        {"abcd\nabc|d", "Up", "abc|d\nabcd"},
        {"|ab\ncd", "S-Down", "[ab\n]|cd"},
        // A block cleared by another key starts afresh at the next Shift move.
        {"|abcd", "S-Right A-0 Right S-Right", "a[b]|cd"},
    };
    for (const KeyCase& c : cases)
        check(c);
}

TEST_F(KeyMapTest, EditingKeysChangeTheText) {
    const KeyCase cases[] = {
        {"a|b", "x y", "axy|b"},
        {"a|", "Space S-Z", "a Z|"},
        {"a|bc", "Ins x", "ax|c"},
        {"  ab|cd", "Enter", "  ab\n  |cd"},
        {"ab|cd", "KpEnter", "ab\n|cd"},
        {"ab\n|cd", "Bksp", "ab|cd"},
        {"a|bc", "Del", "a|c"},
        {"[ab]|c", "Del", "|c"},
        {"[ab]|c", "x", "x|c"},
        {"|a", "Tab", "\t|a"},
        {"    |a", "BackTab", "|    a"},
        {"    |a", "C-BackTab", "|a"},
        {"|    a", "C-Tab", "|a"},
        {"ab|c", "C-/", "[ab|c]"},
        {"[ab]|c", "C-\\", "ab|c"},
        {"a|", "x y A-Bksp", "a|"},
        {"a|", "x y A-Bksp C-Bksp", "axy|"},
        {"[ab]|c", "S-Del End S-Ins", "cab|"},
        {"[ab]|c", "C-Ins End A-Ins", "abcab|"},
        {"|7", "KP7", "7|7"},
        // AltGr characters type, whether reported as a group switch or as Ctrl+Alt.
        {"|", "G-@ C-A-{", "@{|"},
    };
    for (const KeyCase& c : cases)
        check(c);
}

TEST_F(KeyMapTest, AltKeypadDigitsTypeTheComposedCharacterOnce) {
    load("|");
    keys("Alt A-KP1 A-KP3 A-KP0 ~Alt");
    EXPECT_EQ(te.bytes(), "\xC3\xA9"); // e acute, code page 850 byte 130, typed as UTF-8
    EXPECT_FALSE(ed.keypadEntry);

    load("|", TextEncoding::Cp850);
    keys("Alt A-KP1 A-KP3 A-KP0 ~Alt x");
    EXPECT_EQ(te.bytes(), "\x82x");

    // Alt+keypad 1 6 gives the control byte that the PC draws as a triangle.
    load("|", TextEncoding::Cp850);
    keys("Alt A-KP1 A-KP6 ~Alt");
    EXPECT_EQ(te.bytes(), "\x10");
}

TEST_F(KeyMapTest, PageKeysScrollAndMoveByAWindow) {
    std::string text;
    for (int i = 1; i <= 30; ++i)
        text += "line " + std::to_string(i) + "\n";
    load("li|" + text.substr(2));
    keys("PgDn");
    // A window of ten lines pages by eight.
    EXPECT_EQ(ed.buf().cursorLine, 9u);
    EXPECT_EQ(ed.buf().topLine, 9u);
    EXPECT_EQ(ed.buf().column, 2u);
    keys("PgUp");
    EXPECT_EQ(ed.buf().cursorLine, 1u);
    EXPECT_EQ(ed.buf().topLine, 1u);

    setJumpMark(ed); // line 1
    moveCursorTo(ed, offsetOfLine(ed, 20));
    setJumpMark(ed);
    moveCursorTo(ed, offsetOfLine(ed, 5) + 3);
    keys("C-PgDn");
    EXPECT_EQ(ed.buf().cursorLine, 20u);
    EXPECT_EQ(ed.buf().column, 0u);
    keys("C-PgUp");
    EXPECT_EQ(ed.buf().cursorLine, 1u);
}

TEST_F(KeyMapTest, AltPageKeysSearchForTheHighlightedText) {
    check({"[ab]| x ab y ab", "A-PgDn", "ab x [ab]| y ab"});
    check({"ab x [ab]| y ab", "A-PgUp", "[|ab] x ab y ab"});
    // Nothing further: the block stays and the user hears it.
    check({"ab x [ab]|", "A-PgDn", "ab x [ab]|"});
    EXPECT_EQ(te.ui.events.back(), "beep");
}

struct PostCase {
    const char* before;
    const char* keys;
    std::vector<std::string> events; // of the recording window, posted commands run
};

TEST_F(DispatchTest, ShortcutsPostTheirMenuCommands) {
    const PostCase cases[] = {
        {"a|b", "C-f", {"post 2107", "find 3"}},
        {"|", "C-f", {}}, // nothing to find in an empty buffer
        {"a|b", "C-g", {"post 2108", "dialog 3100"}},
        {"|", "C-g", {}},
        {"[ab]|", "C-n", {"post 2115", "find 0"}},
        {"a|b", "C-u", {"post 2114", "dialog 3210"}},
        {"a|b", "C-h C-k", {"post 2501", "help 0", "post 2504", "help 3"}},
        {"a|b", "C-z A-d", {"post 2505", "dialog 3800", "post 2407", "dialog 4200"}},
        {"a|b", "A-k", {"post 2202", "dialog 3560"}},
        {"a|b", "Esc", {"close tools"}},
        // Not yet modified and never saved: nothing to save.
        {"a|b", "C-s C-e", {}},
    };
    for (const PostCase& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " + " + c.keys);
        load(c.before);
        window.take();
        keys(c.keys);
        EXPECT_EQ(window.take(), c.events);
    }
}

TEST_F(DispatchTest, MenuTogglesByKey) {
    load("ab|");
    bool indent = autoIndent(ed), expand = ed.expandTabs;
    keys("C-a C-t");
    EXPECT_NE(autoIndent(ed), indent);
    EXPECT_NE(ed.expandTabs, expand);
    EXPECT_TRUE(settings.changed);
    keys("C-j");
    EXPECT_TRUE(isJumpMarked(ed.jumpMarks, 1));
    keys("C-j");
    EXPECT_FALSE(isJumpMarked(ed.jumpMarks, 1));
}

TEST_F(DispatchTest, KeysOfLaterFeaturesDoNothing) {
    load("ab|\ncd");
    const std::string before = state();
    for (const char* k : {"C-m", "C-r", "C-1", "C-8", "A-1", "A-8", "A-x", "A-p", "A-i", "A-n",
                          "A-r", "A-c", "C-S-a", "C-S-z"}) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(keys(k));
        EXPECT_EQ(window.take(), std::vector<std::string>{});
        EXPECT_EQ(state(), before);
    }
}

// Ctrl+P posts Print while the buffer holds text and no script holds printing back; Ctrl+I
// always posts Print Setup. Each opens its dialog.
TEST_F(DispatchTest, PrintKeysOpenTheirDialogs) {
    load("ab|\ncd");
    EXPECT_TRUE(keys("C-p"));
    EXPECT_EQ(window.take(), (std::vector<std::string>{"post 2006", "dialog 3192"}));
    EXPECT_TRUE(keys("C-i"));
    EXPECT_EQ(window.take(), (std::vector<std::string>{"post 2007", "dialog 3150"}));
    ed.scriptRunState = run_lock::kPrinting;
    EXPECT_TRUE(keys("C-p"));
    EXPECT_EQ(window.take(), std::vector<std::string>{});
    ed.scriptRunState = 0;
    load("|");
    EXPECT_TRUE(keys("C-p"));
    EXPECT_EQ(window.take(), std::vector<std::string>{});
}

TEST_F(DispatchTest, UnmappedKeysAreNotUsed) {
    load("ab|\ncd");
    const std::string before = state();
    for (const char* k : {"C-9", "A-9", "C-S-1", "C-A-x", "C-S-A-x", "F1", "C-Del", "A-Left"}) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(keys(k));
        EXPECT_EQ(window.take(), std::vector<std::string>{});
        EXPECT_EQ(state(), before);
    }
    // Releases are never used.
    EXPECT_FALSE(keys("~a"));
}

TEST_F(DispatchTest, ARunningScriptBlocksTheKeysItsStateGuards) {
    // State 0xFF blocks every guarded key.
    load("ab|\ncd");
    ed.scriptRunState = 0xFF;
    for (const char* k : {"Right", "Bksp", "Del", "Enter", "Tab", "C-f", "C-g", "C-o", "S-Del",
                          "A-0", "C-Bksp", "A-v"}) {
        SCOPED_TRACE(k);
        keys(k);
        EXPECT_EQ(state(), "ab|\ncd");
        EXPECT_EQ(window.take(), std::vector<std::string>{});
    }
    // State 45 (bits 0x01, 0x04, 0x08, 0x20): cursor keys and Ctrl+F work, file commands not.
    ed.scriptRunState = 45;
    keys("Right C-f C-o");
    EXPECT_EQ(state(), "ab\n|cd");
    EXPECT_EQ(window.take(), (std::vector<std::string>{"post 2107", "find 3"}));
}

TEST_F(DispatchTest, DeTabAllRunningBlocksItsKeys) {
    load("ab|");
    ed.workerRunning = true;
    keys("C-f C-g C-u C-n C-o");
    EXPECT_EQ(window.take(), std::vector<std::string>{});
    ed.workerRunning = false;
}

TEST_F(DispatchTest, WithTheErrorBufferShownJumpKeysDoNothing) {
    te.load("error one\nerror two", kErrorBuffer);
    load("ab|");
    keys("A-v");
    ASSERT_EQ(ed.current, kErrorBuffer);
    keys("C-j");
    EXPECT_EQ(ed.jumpMarks.count, 0u);
    keys("A-v");
    EXPECT_EQ(ed.current, kEditBuffer);
}

TEST_F(DispatchTest, UsedKeysAskForARepaint) {
    load("ab|");
    window.repaints = 0;
    keys("Left");
    EXPECT_GE(window.repaints, 1);
    window.repaints = 0;
    keys("C-9");
    EXPECT_EQ(window.repaints, 0);
}

} // namespace
