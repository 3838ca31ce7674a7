// Editing operations and key compositions as scenarios: text before ('|' = cursor), keys, after.
#include "editor/core/editing.h"

#include "editor/core/cursor_measures.h"
#include "editor/core/editor.h"
#include "editor/core/key_compositions.h"
#include "editor/core/line_model.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace quillet;
using editor_testing::highlight;
using editor_testing::TestEditor;

// Settings for one scenario. The defaults are insert mode, no auto indent, tabs typed as spaces,
// and UTF-8.
struct Options {
    bool insertMode = true;
    bool autoIndent = false;
    bool trueTabs = false;
    TextEncoding encoding = TextEncoding::Utf8;
};

// in and out mark the cursor with '|'. keys acts on the editor between loading and checking.
struct Scenario {
    const char* name;
    std::string in;
    std::function<void(Editor&)> keys;
    std::string out;
    Options options = {};
};

// Each scenario gets a fresh editor with its options applied and tab size 4. After the keys run,
// it checks the text with its cursor, the buffer's consistency, and that no message box appeared.
void run(const std::vector<Scenario>& scenarios) {
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(std::string(s.name) + ": " + s.in);
        TestEditor t;
        Options o = s.options;
        t.ed.insertMode = o.insertMode;
        // Both flags are set or cleared explicitly, so a scenario's outcome depends only on its
        // Options and not on the editor's starting settings.
        t.ed.settings = o.autoIndent ? (t.ed.settings | setting::kAutoIndent)
                                     : (t.ed.settings & ~setting::kAutoIndent);
        t.ed.settings = o.trueTabs ? (t.ed.settings | setting::kTrueTabs)
                                   : (t.ed.settings & ~setting::kTrueTabs);
        // With stops at 4, 8 and so on, Tab at column 1 inserts 3 spaces, as in "a|b" becoming "a
        // |b".
        setTabSize(t.ed, 4);
        t.load(s.in, kEditBuffer, o.encoding);
        s.keys(t.ed);
        EXPECT_EQ(t.shown(), s.out);
        EXPECT_EQ(t.broken(), "");
        EXPECT_TRUE(t.ui.boxes().empty());
    }
}

// The lambda captures by value, so the text and count outlive the call that built the action.
auto insert(std::string text, std::uint32_t count = 1) {
    return [=](Editor& ed) { insertText(ed, count, text); };
}
auto overtype(std::string text, std::uint32_t count = 1) {
    return [=](Editor& ed) { overtypeText(ed, count, text); };
}
// Runs the same key n times, as in typing é twice.
auto times(int n, std::function<void(Editor&)> key) {
    return [=](Editor& ed) {
        for (int i = 0; i < n; ++i)
            key(ed);
    };
}
auto type(std::string character) {
    return [=](Editor& ed) { typeCharacter(ed, character); };
}

// Each constant changes one field through a designated initializer and keeps the other defaults.
const Options kOvertype{.insertMode = false};
const Options kAutoIndent{.autoIndent = true};
const Options kTrueTabs{.trueTabs = true};
const Options kCp850{.encoding = TextEncoding::Cp850};

TEST(Editing, Insert) {
    run({
        {"text at the cursor", "ab|cd", insert("xy"), "abxy|cd"},
        {"repeated with line ends", "ab|", insert("x\n", 3), "abx\nx\nx\n|"},
        {"CR bytes are dropped", "|", insert("a\r\nb"), "a\nb|"},
        {"count 0 does nothing", "a|b", insert("x", 0), "a|b"},
        {"a highlighted block is replaced", "a|bcd",
         [](Editor& ed) {
             // The block covers offsets 1 to 3 ("bc"). Typing replaces it, so "abcd" becomes
             // "aXd".
             highlight(ed, 1, 3);
             insertText(ed, 1, "X");
         },
         "aX|d"},
        {"typed characters", "a|", times(2, type("\xC3\xA9")), "a\xC3\xA9\xC3\xA9|"},
        {"typing waits while a keypad character is composed", "a|",
         [](Editor& ed) {
             // While a keypad character is being composed, the typed "1" is held back and the text
             // stays unchanged.
             ed.keypadEntry = true;
             typeCharacter(ed, "1");
         },
         "a|"},
    });
}

TEST(Editing, Overtype) {
    // In overtype, a typed character replaces one whole character whatever its byte length. Under
    // code page 850 each byte is one character, so 0x82 is replaced alone.
    run({
        {"over a character", "ab|cd", overtype("X"), "abX|d"},
        {"over a line end joins the lines", "ab|\ncd", overtype("x"), "abx|cd"},
        {"Enter replaces the character under the cursor", "a|bc", overtype("\n"), "a\n|c"},
        {"over the EOF character extends the text", "ab|", overtype("xyz"), "abxyz|"},
        {"a short character over a long one",
         "a|\xC3\xA9"
         "b",
         overtype("x"), "ax|b"},
        {"a long character over a short one", "a|xb", overtype("\xC3\xA9"), "a\xC3\xA9|b"},
        {"code page 850 bytes one for one",
         "a|\x82"
         "b",
         overtype("x"), "ax|b", kCp850},
        {"typing in overtype mode", "|abc", times(2, type("z")), "zz|c", kOvertype},
    });
}

TEST(Editing, DeleteAndBackspace) {
    // With auto indent and tab size 4, Backspace at column 8 inside blank indentation removes 4
    // spaces to reach column 4. Without auto indent it removes one.
    run({
        {"Delete", "ab|cd", deleteKey, "ab|d"},
        {"Delete at the EOF character", "ab|", deleteKey, "ab|"},
        {"Delete at a line end joins", "ab|\ncd", deleteKey, "ab|cd"},
        {"Delete a UTF-8 character",
         "a|\xC3\xA9"
         "b",
         deleteKey, "a|b"},
        {"Delete one code page 850 byte", "a|\xC3\xA9", deleteKey, "a|\xA9", kCp850},
        {"Backspace", "ab|cd", typeBackspace, "a|cd"},
        {"Backspace at a line start joins", "ab\n|cd", typeBackspace, "ab|cd"},
        {"Backspace at offset 0", "|ab", typeBackspace, "|ab"},
        {"Backspace a UTF-8 character", "a\xE2\x82\xAC|b", typeBackspace, "a|b"},
        {"Backspace unindents to the tab stop", "        |x", typeBackspace, "    |x", kAutoIndent},
        {"Backspace without auto indent", "        |x", typeBackspace, "       |x"},
        {"Backspace after text is plain", "  a |x", typeBackspace, "  a|x", kAutoIndent},
        {"Backspace deletes a block only", "ab|cd",
         [](Editor& ed) {
             // With a block active, Backspace removes only the block ("a"), not the character
             // before the cursor.
             highlight(ed, 0, 1);
             typeBackspace(ed);
         },
         "|bcd"},
        {"Delete deletes a block only", "a|bcd",
         [](Editor& ed) {
             // The ends are given end-first, and the block 1 to 3 is still deleted, leaving "ad".
             highlight(ed, 3, 1);
             deleteKey(ed);
         },
         "a|d"},
    });
}

TEST(Editing, TabsAndEnter) {
    // In overtype, Tab's 3 spaces replace the 3 characters "bcd". With auto indent, Enter copies
    // only the indentation before the cursor.
    run({
        {"Tab with true tabs", "a|b", typeTab, "a\t|b", kTrueTabs},
        {"Tab as spaces", "a|b", typeTab, "a   |b"},
        {"Tab as spaces after a UTF-8 character", "\xC3\xA9|b", typeTab, "\xC3\xA9   |b"},
        {"Tab as spaces in overtype mode", "a|bcdef", typeTab, "a   |ef", kOvertype},
        {"Enter keeps the indentation", "    ab|cd", typeEnter, "    ab\n    |cd", kAutoIndent},
        {"Enter with true tabs",
         "\t  ab|c",
         typeEnter,
         "\t  ab\n\t  |c",
         {.autoIndent = true, .trueTabs = true}},
        {"Enter inside the indentation", "  |  ab", typeEnter, "  \n  |  ab", kAutoIndent},
        {"Enter without auto indent", "  ab|", typeEnter, "  ab\n|"},
        {"Enter in overtype mode",
         "  a|bc",
         typeEnter,
         "  a\n  |c",
         {.insertMode = false, .autoIndent = true}},
        {"a swallowed Enter", "ab|",
         [](Editor& ed) {
             // The flag makes one Enter do nothing, and that Enter clears the flag.
             ed.swallowNextEnter = true;
             typeEnter(ed);
             EXPECT_FALSE(ed.swallowNextEnter);
         },
         "ab|"},
        {"Ctrl+Tab deletes to the tab stop", "a|    b", deleteToTabStop, "a| b"},
        {"back-tab moves to the tab stop", "      |x", [](Editor& ed) { backTab(ed, false); },
         "    |  x"},
        {"back-tab deleting", "      |x", [](Editor& ed) { backTab(ed, true); }, "    |x"},
    });
}

TEST(Editing, Blocks) {
    run({
        {"a block past the end stops at the EOF character", "a|bc",
         [](Editor& ed) {
             // The block end is clipped to the EOF character, so the whole rest of the text goes.
             highlight(ed, 1, 999);
             EXPECT_TRUE(deleteSelection(ed));
         },
         "a|"},
        {"a block never splits a line end", "ab\ncd|",
         [](Editor& ed) {
             highlight(ed, 3, 5); // from the LF of the pair
             // "ab\ncd" is stored as a b CR LF c d. The start is moved back from the LF onto its
             // CR, so the pair and "c" are removed together.
             EXPECT_TRUE(deleteSelection(ed));
         },
         "ab|d"},
        {"a block with equal ends is no block", "ab|",
         [](Editor& ed) {
             // Equal ends delete nothing, return false and clear selectionActive.
             highlight(ed, 1, 1);
             EXPECT_FALSE(deleteSelection(ed));
             EXPECT_EQ(ed.buf().selectionActive, 0u);
         },
         "ab|"},
        {"a block ending inside a UTF-8 character takes all of it", "|a\xC3\xA9z",
         [](Editor& ed) {
             // End 2 falls inside é (bytes 1 and 2), so the block is widened to offset 3 and both
             // "a" and é go.
             highlight(ed, 0, 2);
             EXPECT_TRUE(deleteSelection(ed));
         },
         "|z"},
    });
}

TEST(Editing, SelectAll) {
    TestEditor t;
    // On empty text there is nothing to select, and selection stays inactive.
    t.load("");
    selectAll(t.ed);
    EXPECT_EQ(t.ed.buf().selectionActive, 0u);
    t.load("ab\ncd");
    selectAll(t.ed);
    EXPECT_EQ(t.ed.buf().selectionStart, 0u);
    // "ab\ncd" is stored as 6 bytes with CR LF, so the block ends at the EOF character's offset.
    EXPECT_EQ(t.ed.buf().selectionEnd, 6u);
    EXPECT_EQ(t.ed.buf().selectionActive, 1u);
}

TEST(Editing, EventsAndModificationsAreCounted) {
    TestEditor t;
    t.load("ab|");
    insertText(t.ed, 1, "x");
    overtypeText(t.ed, 1, "y");
    deleteCharacter(t.ed, true, t.ed.buf().cursor); // at the EOF character: counts, changes nothing
    // All three calls count as events, including the delete at the EOF character.
    EXPECT_EQ(t.ed.eventCounter, 3u);
    // Only the insert and the overtype changed text, so there are two modifications and two title
    // events.
    EXPECT_EQ(t.ed.files[kEditBuffer].modificationCount, 2);
    EXPECT_EQ(std::count(t.ui.events.begin(), t.ui.events.end(), "title"), 2);
    // Editing the error buffer counts it as modified too.
    t.ed.current = kErrorBuffer;
    insertText(t.ed, 1, "e");
    EXPECT_EQ(t.ed.files[kErrorBuffer].modificationCount, 1);
}

TEST(Editing, WindowTopStaysValidWhenTextBeforeItGoes) {
    TestEditor t;
    t.ed.scroll.visibleLines = 3;
    t.load("a\nb\nc\nd\ne\nf");
    TextBuffer& b = t.ed.buf();
    ensureLineVisible(t.ed, 6); // top line 4
    ASSERT_EQ(b.topLine, 4u);
    // A script deletes the first two lines while the cursor is out of view.
    moveCursorTo(t.ed, 0);
    // "a\nb\n" is stored as a CR LF b CR LF. Four deletes remove a, the first pair, b and the
    // second pair, so each pair goes in a single delete.
    for (int i = 0; i < 4; ++i)
        deleteCharacter(t.ed, true, 0);
    EXPECT_EQ(t.shown(), "|c\nd\ne\nf");
    EXPECT_EQ(b.topLine, 2u);
    EXPECT_EQ(b.topOffset, 3u);
    EXPECT_EQ(t.broken(), "");
}

TEST(Editing, CodePage850TypingIsExactlyBytes) {
    TestEditor t;
    t.load("|", kEditBuffer, TextEncoding::Cp850);
    // Under code page 850, é encodes as the single byte 0x82. It takes one column, and one
    // Backspace removes it.
    typeCharacter(t.ed, encodeCharacter(TextEncoding::Cp850, U'é'));
    EXPECT_EQ(t.bytes(), "\x82");
    EXPECT_EQ(t.ed.buf().column, 1u);
    typeBackspace(t.ed);
    EXPECT_EQ(t.bytes(), "");
}

} // namespace
