// Key sequences as Qt key events through the edit window, the key translator and the key
// dispatcher into the engine: the text, the cursor and the block they leave.
#include "app_fixture.h"

#include "editor/app/edit_window.h"
#include "editor/core/editor.h"
#include "editor/core/settings_word.h"

#include <QApplication>
#include <QClipboard>

namespace {

using app_testing::WindowTest;

class KeyTest : public WindowTest {};

struct KeyCase {
    const char* text; // the file ('|' the cursor)
    const char* keys;
    const char* expected;
};

TEST_F(KeyTest, SequencesLeaveTextCursorAndBlock) {
    const KeyCase cases[] = {
        {"|", "a b c", "abc|"},
        {"ab|c", "Bksp", "a|c"},
        {"ab\n|cd", "Bksp", "ab|cd"},
        {"abc|", "Left Left S-Right S-Right", "a[bc]|"},
        {"abc|", "Left Left S-Right S-Right Right", "abc|"},
        {"ab|cd", "Ins x y", "abxy|"},
        {"  ab|", "Enter c", "  ab\n  c|"}, // auto indent
        {"one two|", "C-Left", "one |two"},
        {"ab\ncd|", "C-Home", "ab\n|cd"},
        {"ab\n  cd|", "Home", "ab\n|  cd"},
        {"ab\n  cd|", "C-Home", "ab\n  |cd"},
        {"a|b\ncd", "C-End", "ab\ncd|"},
        {"ab\ncd|", "A-0", "|ab\ncd"},
        {"ab\ncd|", "S-A-0", "[|ab\ncd]"},
        {"ab\ncd|", "Up", "ab|\ncd"},
        {"a|bc", "Del", "a|c"},
        {"abc|", "C-/", "[abc]|"},
        {"abc|", "C-/ C-\\", "abc|"},
        {"|x", "Tab", "\t|x"},
        {"abc|", "a Bksp Bksp", "ab|"},
        {"abc|", "d e A-Bksp", "abc|"},
        {"abc|", "d e A-Bksp C-Bksp", "abcde|"},
        {"|x", "A-KP1 A-KP3 A-KP0 ~Alt", "é|x"}, // Alt+keypad composes code page 850's 130
        {"|x", "C-9 A-9", "|x"},                 // keys without a use do nothing
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.keys);
        auto window = openText(c.text);
        keys(*window, c.keys);
        EXPECT_EQ(state(*window), c.expected);
    }
}

TEST_F(KeyTest, Utf8IsTypedAndWalkedAsWholeCharacters) {
    auto window = openText("ab|");
    keys(*window, "é € Left");
    EXPECT_EQ(bytes(*window), "ab\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(window->editor().buf().cursor, 4u); // before €, not inside it
    keys(*window, "Bksp");
    EXPECT_EQ(bytes(*window), "ab\xE2\x82\xAC");
    keys(*window, "Del");
    EXPECT_EQ(bytes(*window), "ab");
}

TEST_F(KeyTest, CodePage850FilesTakeTypedCharactersInTheirCodePage) {
    // 0x82 alone is no UTF-8: the file is read as code page 850.
    auto window = openText("\x82|");
    ASSERT_EQ(window->editor().encoding(), quillet::TextEncoding::Cp850);
    keys(*window, "é €");
    EXPECT_EQ(bytes(*window), "\x82\x82?"); // é is 0x82; the euro sign is not in the code page
}

TEST_F(KeyTest, ClipboardKeysGoThroughTheDesktopClipboard) {
    auto window = openText("one two|");
    keys(*window, "C-Left S-End S-Del");
    EXPECT_EQ(state(*window), "one |");
    EXPECT_EQ(QApplication::clipboard()->text(), "two");
    keys(*window, "Home S-Ins");
    EXPECT_EQ(state(*window), "two|one ");
    QApplication::clipboard()->setText("x\ny");
    keys(*window, "A-Ins");
    EXPECT_EQ(state(*window), "twox\ny|one ");
    EXPECT_EQ(window->editor().buf().lineCount, 1u);
}

TEST_F(KeyTest, MenuShortcutsPostTheirCommands) {
    auto window = openText("abc|");
    quillet::Editor& ed = window->editor();
    keys(*window, "C-a");
    EXPECT_FALSE(ed.setting(quillet::setting::kAutoIndent)); // on by default, now off
    EXPECT_TRUE(window->settingsStore().settings().changed);
    keys(*window, "C-t");
    EXPECT_FALSE(ed.expandTabs);
    keys(*window, "C-j");
    EXPECT_EQ(ed.jumpMarks.count, 1u);
    keys(*window, "C-j");
    EXPECT_EQ(ed.jumpMarks.count, 0u);
}

TEST_F(KeyTest, EscClosesTheFindDialogs) {
    auto window = openText("abc abc|");
    keys(*window, "C-f C-f");
    EXPECT_NE(window->findWindow(3), nullptr);
    EXPECT_NE(window->findWindow(4), nullptr);
    window->editWindow().setFocus();
    keys(*window, "Esc");
    settle();
    EXPECT_EQ(window->findWindow(3), nullptr);
    EXPECT_EQ(window->findWindow(4), nullptr);
    EXPECT_FALSE(window->findState().slots[3].running);
}

} // namespace
