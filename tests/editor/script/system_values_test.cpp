// System values read from the editor engine: positions, block, file flags, character classes,
// brackets, marks, texts from the buffer, and the key-hit mark.
#include "script_fixture.h"
#include "wait.h"

#include "editor/core/jump_marks.h"
#include "editor/core/line_model.h"

#include <chrono>

namespace {

using namespace quillet;
using script_testing::ScriptTest;

using SystemValuesTest = ScriptTest;

// With nothing loaded the cursor is at the start and the end of both the file and its line, so
// eof, eoln, stln and stf all answer 1, while nlines, abs and clln answer 0. The line number _v
// counts from 1 and the column _h from 0. The dialog answers are checked only as sums.
TEST_F(SystemValuesTest, AnEmptyBuffer) {
    expectNumbers({{"eof", "1"}, {"eoln", "1"}, {"stln", "1"}, {"stf", "1"}, {"file", "0"},
             {"nlines", "0"}, {"abs", "0"}, {"_v", "1"}, {"_h", "0"}, {"clln", "0"},
             {"iscntrl", "32"}, {"isascii", "1"}, {"true", "1"}, {"false", "0"}, {"zero", "0"},
             {"tab", "8"}, {"insmode", "1"}, {"trace", "0"}, {"dlgok + dlgcancel + dlgretry", "7"},
             {"dlgyes + dlgno + dlgdone", "22"}});
    // With no file name and no block, every text value is empty.
    expectTexts({{"abstxt", ""}, {"hiltxt", ""}, {"sfname", ""}, {"ffname", ""}, {"msgtitle", ""}});
}

TEST_F(SystemValuesTest, PositionsAndLinesOfTheCursor) {
    // The bar marks the cursor, and lines are stored with CR LF. "first\r\n" is 7 characters, and
    // the tab, the blank and the x bring abs to 10. The whole text is 7 + 9 + 4 = 20, the cursor
    // line "\t xyz  " is 7 long, and _h counts the 3 characters before the cursor.
    te.load("first\n\t x|yz  \nlast");
    setTabSize(te.ed, 4);
    // With true tabs and tab size 4, the tab reaches column 4 and the blank column 5, so truind is
    // 5. Once the setting is dropped, each counts as one character, giving 2.
    te.ed.settings |= setting::kTrueTabs;
    expectNumbers({{"abs", "10"}, {"_v", "2"}, {"_h", "3"}, {"nlines", "2"}, {"file", "20"},
             {"clln", "7"}, {"truind", "5"}, {"eof", "0"}, {"eoln", "0"}, {"stln", "0"},
             {"stf", "0"}});
    expectTexts({{"abstxt", "yz  \r\nlast"}});
    te.ed.settings &= ~setting::kTrueTabs;
    EXPECT_EQ(number("truind"), "2");
}

// Each class answers its own bit value rather than 1, so "isalpha == 1" is 0 even for A. A tab is
// in two classes and answers 32 + 8 = 40.
TEST_F(SystemValuesTest, CharacterClassesAreBitsNotFlags) {
    const struct {
        const char* text;
        const char* expression;
        const char* expected;
    } cases[] = {
        {"|A", "isalpha", "256"}, {"|A", "isupper", "128"}, {"|a", "islower", "64"},
        {"|7", "isdigit", "2"},   {"|7", "isalnum", "2048"}, {"| ", "isspace", "8"},
        {"|;", "ispunct", "16"},  {"|;", "isgraph", "512"}, {"|A", "isalpha == 1", "0"},
        {"|\xE9", "isalpha + isascii + iscntrl", "0"},       {"|\t", "iscntrl + isspace", "40"},
    };
    for (const auto& c : cases) {
        // Names the case in any failure message.
        SCOPED_TRACE(std::string(c.text) + " " + c.expression);
        // Reading as Cp850 keeps \xE9 a single non-ASCII character, which is in none of alpha,
        // ascii or cntrl.
        te.load(c.text, kEditBuffer, TextEncoding::Cp850);
        EXPECT_EQ(number(c.expression), c.expected);
    }
}

TEST_F(SystemValuesTest, TheBlockEndsAreOrderedAndKeptWithinTheText) {
    te.load("abcdef|");
    TextBuffer& b = te.ed.buf();
    // The ends are stored reversed: hst and hend answer them ordered as 1 and 3, _hst and _hend as
    // stored, and hiltxt takes characters 1 and 2.
    b.selectionStart = 3;
    b.selectionEnd = 1;
    expectNumbers({{"hst", "1"}, {"hend", "3"}, {"_hst", "3"}, {"_hend", "1"}, {"ishil", "0"},
             {"inhil", "0"}});
    expectTexts({{"hiltxt", "bc"}}); // highlighted or not
    // The block counts as highlighted only once selectionActive is set, and a cursor at 2 lies
    // inside 1..3.
    b.selectionActive = 1;
    moveCursorTo(te.ed, 2);
    expectNumbers({{"ishil", "1"}, {"inhil", "1"}});
    b.selectionEnd = 500; // beyond the text: cut to it, never read beyond
    // The ordered ends 3 and 500 are cut to the text's end at 6, which leaves "def".
    expectTexts({{"hiltxt", "def"}});
}

TEST_F(SystemValuesTest, UnmatchedBracketsBeforeTheCursor) {
    // Each kind of bracket is counted on its own, so the crossed { ( } ) still balances. One (
    // against two ) leaves bkrr at 1.
    te.load("{ ( [ ] } ) ) |x");
    expectNumbers({{"bklc", "0"}, {"bkrc", "0"}, {"bklr", "0"}, {"bkrr", "1"}, {"bkls", "0"},
             {"bkrs", "0"}});
    // Nothing is closed here: two curly, one round and one square bracket stay open.
    te.load("{{ ( [|");
    expectNumbers({{"bklc", "2"}, {"bklr", "1"}, {"bkls", "1"}, {"bkrc", "0"}});
}

TEST_F(SystemValuesTest, FileFlagsNamesAndMarks) {
    te.load("a\nb|\nc");
    FileState& f = te.ed.files[kEditBuffer];
    // sfname keeps only the part after the last slash, with its blank and $.
    f.name = "/home/u/my dir/x $y.c";
    f.isNamed = true;
    f.isNew = false;
    f.modificationCount = 3;
    // The read-only attribute makes f_rw answer 0.
    f.attributes = kAttributeReadOnly;
    expectTexts({{"sfname", "x $y.c"}, {"ffname", "/home/u/my dir/x $y.c"}});
    expectNumbers({{"f_named", "1"}, {"f_new", "0"}, {"f_modi", "3"}, {"f_rw", "0"}, {"f_own", "1"},
             {"ismark", "0"}});
    // ismark turns to 1 only after a jump mark is set.
    setJumpMark(te.ed);
    EXPECT_EQ(number("ismark"), "1");
    te.ed.current = kErrorBuffer; // the error buffer has no marks, and names its own file
    EXPECT_EQ(number("ismark + f_named"), "0");
    EXPECT_EQ(te.ed.current, kEditBuffer); // a run ends on the edit buffer
}

TEST_F(SystemValuesTest, TheKeyHitMarkIsClearedByEachRunAndEachReading) {
    // number() starts a run, and the start of that run clears keyHit.
    engine.signals().keyHit = true;
    EXPECT_EQ(number("kbhit"), "0"); // cleared when the run cycle started
    // Reading kbhit in the until loop clears the mark, so the set reads 0 and stores 0 + 5.
    ASSERT_TRUE(engine.loadText("until(kbhit) { sleep(10); } set(hp9, kbhit + 5);"));
    // Counting the ended runs before the request lets the wait tell this run's end from earlier
    // ones.
    const auto ended = engine.runsEnded();
    ASSERT_TRUE(engine.requestRun(quillet::script::RunOrigin::TypedScript));
    // The key comes while the loop waits for it.
    ASSERT_TRUE(testing_support::waitUntil([&] { return engine.runsStarted() > ended; }));
    // The key comes only after the run has started, so the clearing at its start is already past.
    engine.signals().keyHit = true;
    ASSERT_TRUE(testing_support::waitUntil([&] {
        // Serving the engine's requests while waiting lets the run go on to its end.
        engine.serveRequests(std::chrono::milliseconds(10));
        return engine.runsEnded() > ended;
    }));
    EXPECT_EQ(reg(9), 5);
    // No message box was shown, so the run ended without an error.
    EXPECT_TRUE(host.boxes().empty());
}

} // namespace
