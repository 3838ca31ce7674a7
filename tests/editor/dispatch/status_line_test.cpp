// The status line's exact text: modes, positions and the unmatched brackets.
#include "editor/dispatch/status_line.h"

#include "editor/core/editor.h"

#include "commands_fixture.h"

namespace {

using namespace quillet;
using dispatch_testing::DispatchTest;

// With auto indent and expanded tabs on, the status line begins with a two-symbol prefix before
// INS. Clearing both and leaving insert mode leaves only OVR. Setting topLine to 2 changes only
// the Display Line figure; the cursor position and the offset after @ stay as they were.
TEST_F(DispatchTest, StatusLineShowsModesAndPositions) {
    load("ab\ncd|e");
    ed.settings |= setting::kAutoIndent;
    ed.expandTabs = true;
    EXPECT_EQ(formatStatusLine(ed),
              "\xC2\xBB\xE2\x96\xBAINS  Display Line: 1 Cursor[V, H]: 2, 2  @ 6 Brackets:");
    ed.settings &= ~setting::kAutoIndent;
    ed.expandTabs = false;
    ed.insertMode = false;
    ed.buf().topLine = 2;
    EXPECT_EQ(formatStatusLine(ed), "OVR  Display Line: 2 Cursor[V, H]: 2, 2  @ 6 Brackets:");
}

struct BracketCase {
    const char* text;
    const char* shown; // the part after "Brackets:"
};

// The bar in each text is where the cursor goes. The expected tail lists each unmatched bracket
// kind with its count. For example, "{{(]" leaves two "{", one "]" and one "(", shown as " 2{, 1],
// 1(,". A fully matched text leaves the tail empty.
TEST_F(DispatchTest, StatusLineShowsTheUnmatchedBracketsInItsOrder) {
    const BracketCase cases[] = {
        {"{[()]}|", ""},       {"{{(]|", " 2{, 1], 1(,"}, {"}])|", " 1}, 1], 1),"},
        {"({[}|", " 1[, 1(,"}, {"(()|", " 1(,"},          {"f(a) {|} (", " 1{,"},
    };
    // Both settings are fixed here so that every case is formatted the same way; only the bracket
    // tail is compared.
    ed.settings &= ~setting::kAutoIndent;
    ed.expandTabs = false;
    for (const BracketCase& c : cases) {
        SCOPED_TRACE(c.text);
        te.load(c.text); // the fixture's load would take the brackets for a block
        std::string status = formatStatusLine(ed);
        // Adding 9 skips the nine characters of "Brackets:", so the compared text starts with the
        // space before the first entry.
        std::string brackets = status.substr(status.find("Brackets:") + 9);
        EXPECT_EQ(brackets, c.shown);
    }
}

} // namespace
