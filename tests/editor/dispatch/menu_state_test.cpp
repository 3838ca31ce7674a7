// The menu bar's data and initMenu's rules: which items each state enables, the texts that
// follow the state, the rebuilt recent-file and find-history items, and the menu texts for the
// window system.
#include "editor/dispatch/menu_state.h"

#include "editor/core/jump_marks.h"
#include "editor/core/line_model.h"
#include "editor/dispatch/commands.h"
#include "editor/dispatch/key_dispatch.h"
#include "editor/find/find_record.h"

#include "commands_fixture.h"

#include <functional>
#include <map>

namespace {

using namespace quillet;
using dispatch_testing::DispatchTest;

// Adds two readers over initMenu's result for one submenu, and a reset that puts the run flags and
// the edit buffer's file state back between rule cases.
class MenuTest : public DispatchTest {
public:
    // The enabled state initMenu gives each item it lists.
    std::map<int, bool> enabled(int submenuId) {
        // The map is keyed by command id, so a second item with the same id would overwrite the
        // first.
        std::map<int, bool> states;
        for (const MenuItemState& item : initMenu(d, submenuId).items)
            states[item.id] = item.enabled;
        return states;
    }
    // Returns the first item with the id. When none matches it records a non-fatal failure and
    // returns a default MenuItemState, so the caller's checks go on and fail on its fields.
    MenuItemState item(int submenuId, int id) {
        for (const MenuItemState& i : initMenu(d, submenuId).items)
            if (i.id == id) return i;
        ADD_FAILURE() << "no item " << id;
        return {};
    }
    // Clears the script, De-Tab All and parse flags, shows the edit buffer again and replaces its
    // FileState with a default one. The editor's settings bits are left as they are.
    void resetState() {
        ed.scriptRunState = 0;
        ed.workerRunning = false;
        d.parseRunning = false;
        ed.current = kEditBuffer;
        ed.files[kEditBuffer] = FileState{};
    }
};

// A named situation, a setup that changes the fixture from the reset state, and the items it
// checks; items not listed are not looked at.
struct RuleCase {
    const char* situation;
    std::function<void(MenuTest&)> setup;
    std::map<int, bool> expected; // the items checked, with their state
};

// Each case starts from resetState, so one case's setup does not reach the next. A missing item
// fails the ASSERT and returns from checkRules, which skips the remaining cases too.
void checkRules(MenuTest& t, int submenuId, const std::vector<RuleCase>& cases) {
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.situation);
        t.resetState();
        c.setup(t);
        std::map<int, bool> states = t.enabled(submenuId);
        for (const auto& [id, state] : c.expected) {
            SCOPED_TRACE(id);
            ASSERT_TRUE(states.contains(id));
            EXPECT_EQ(states[id], state);
        }
    }
}

// The text is loaded once for every case, so the cases must not depend on one another beyond what
// resetState puts back.
TEST_F(MenuTest, FileItemsFollowTheFileAndWhatRuns) {
    load("ab|");
    auto none = [](MenuTest&) {};
    const std::vector<RuleCase> cases = {
        {"new and unchanged",
         none,
         {{cmd::New, true}, {cmd::Open, true}, {cmd::SaveAs, false}, {cmd::Save, false}}},
        {"changed",
         [](MenuTest& t) { t.ed.files[kEditBuffer].modificationCount = 1; },
         {{cmd::SaveAs, true}, {cmd::Save, true}}},
        {"an existing file",
         [](MenuTest& t) { t.ed.files[kEditBuffer].isNew = false; },
         {{cmd::SaveAs, true}, {cmd::Save, true}}},
        {"read-only",
         [](MenuTest& t) {
             t.ed.files[kEditBuffer].isNew = false;
             t.ed.files[kEditBuffer].attributes = kAttributeReadOnly;
         },
         {{cmd::SaveAs, true}, {cmd::Save, false}}},
        {"error buffer shown",
         [](MenuTest& t) {
             // The buffer is changed here, so Save staying off shows that showing the error buffer
             // alone disables it.
             t.ed.files[kEditBuffer].modificationCount = 1;
             t.ed.current = kErrorBuffer;
         },
         {{cmd::New, false}, {cmd::Open, false}, {cmd::SaveAs, false}, {cmd::Save, false}}},
        {"De-Tab All runs",
         [](MenuTest& t) { t.ed.workerRunning = true; },
         {{cmd::New, false}, {cmd::Open, false}}},
        {"a parse runs",
         [](MenuTest& t) { t.d.parseRunning = true; },
         {{cmd::New, false}, {cmd::Open, false}}},
        {"a script blocks file commands",
         [](MenuTest& t) {
             // The change would otherwise enable Save, so its off state comes from
             // run_lock::kFiles.
             t.ed.files[kEditBuffer].modificationCount = 1;
             t.ed.scriptRunState = run_lock::kFiles;
         },
         {{cmd::New, false}, {cmd::SaveAs, false}, {cmd::Save, false}}},
        // Claiming: an existing file without the editor's attributes, writable, claiming on.
        {"a claimable file",
         [](MenuTest& t) {
             // resetState does not touch the settings bits, so each claiming case sets or clears
             // kOwnershipClaiming itself.
             t.ed.files[kEditBuffer].isNew = false;
             t.ed.settings |= setting::kOwnershipClaiming;
         },
         {{cmd::ClaimOwnership, true}}},
        {"claiming off",
         [](MenuTest& t) {
             t.ed.files[kEditBuffer].isNew = false;
             t.ed.settings &= ~setting::kOwnershipClaiming;
         },
         {{cmd::ClaimOwnership, false}}},
        {"a new file",
         [](MenuTest& t) { t.ed.settings |= setting::kOwnershipClaiming; },
         {{cmd::ClaimOwnership, false}}},
        {"claimed already",
         [](MenuTest& t) {
             // With writeEAs set the item is off even though the file exists and claiming is on.
             t.ed.files[kEditBuffer].isNew = false;
             t.ed.files[kEditBuffer].writeEAs = true;
             t.ed.settings |= setting::kOwnershipClaiming;
         },
         {{cmd::ClaimOwnership, false}}},
        {"opened read-only",
         [](MenuTest& t) {
             t.ed.files[kEditBuffer].isNew = false;
             t.ed.files[kEditBuffer].attributes = kAttributeReadOnly;
             t.ed.settings |= setting::kOwnershipClaiming;
         },
         {{cmd::ClaimOwnership, false}}},
        {"the error buffer shown",
         [](MenuTest& t) {
             t.ed.files[kEditBuffer].isNew = false;
             t.ed.settings |= setting::kOwnershipClaiming;
             t.ed.current = kErrorBuffer;
         },
         {{cmd::ClaimOwnership, false}}},
        {"text to print", none, {{cmd::Print, true}, {cmd::PrintSetup, true}}},
        {"De-Tab All runs while printing is asked for",
         [](MenuTest& t) { t.ed.workerRunning = true; },
         {{cmd::Print, false}, {cmd::PrintSetup, true}}},
        {"a script blocks file commands, so printing",
         [](MenuTest& t) { t.ed.scriptRunState = run_lock::kFiles; },
         {{cmd::Print, false}, {cmd::PrintSetup, true}}},
        // Last: it shortens the text, which resetState does not give back.
        {"nothing but the EOF character",
         [](MenuTest& t) { t.ed.buf().length = 1; },
         {{cmd::Print, false}, {cmd::PrintSetup, true}}},
    };
    checkRules(*this, submenu::File, cases);
}

TEST_F(MenuTest, EditItemsFollowTheBlockTheClipboardAndTheText) {
    auto none = [](MenuTest&) {};
    const std::vector<RuleCase> cases = {
        {"no block, empty clipboard",
         none,
         {{cmd::Cut, false},
          {cmd::Copy, false},
          {cmd::Clear, false},
          {cmd::NextFind, false},
          {cmd::InsertText, false},
          {cmd::Paste, false},
          {cmd::Find, true},
          {cmd::GotoLine, true},
          {cmd::DeTabAll, true}}},
        {"a block",
         [](MenuTest& t) { editor_testing::highlight(t.ed, 0, 2); },
         {{cmd::Cut, true},
          {cmd::Copy, true},
          {cmd::Clear, true},
          {cmd::NextFind, true},
          {cmd::Paste, false}}},
        {"a block with equal ends",
         [](MenuTest& t) { editor_testing::highlight(t.ed, 1, 1); },
         {{cmd::Cut, false}, {cmd::Copy, false}}},
        {"clipboard text and a block",
         [](MenuTest& t) {
             // Clipboard text added to a block turns Paste and InsertText on, where the block
             // alone left Paste off.
             t.te.clipboard.setText("x");
             editor_testing::highlight(t.ed, 0, 2);
         },
         {{cmd::InsertText, true}, {cmd::Paste, true}}},
        {"a script blocks block commands",
         [](MenuTest& t) {
             editor_testing::highlight(t.ed, 0, 2);
             // run_lock::kBlocks turns off Cut, Find and DeTabAll but leaves GotoLine on; kCursor
             // in the next case does the reverse for GotoLine and Find.
             t.ed.scriptRunState = run_lock::kBlocks;
         },
         {{cmd::Cut, false}, {cmd::Find, false}, {cmd::GotoLine, true}, {cmd::DeTabAll, false}}},
        {"a script blocks the cursor",
         [](MenuTest& t) { t.ed.scriptRunState = run_lock::kCursor; },
         {{cmd::GotoLine, false}, {cmd::Find, true}}},
        {"De-Tab All runs",
         [](MenuTest& t) {
             t.te.clipboard.setText("x");
             // A running De-Tab All turns off InsertText despite the clipboard text, and also
             // Find, GotoLine and DeTabAll itself.
             t.ed.workerRunning = true;
         },
         {{cmd::InsertText, false},
          {cmd::Find, false},
          {cmd::GotoLine, false},
          {cmd::DeTabAll, false}}},
    };
    // Three characters give the block cases room: highlighting 0 to 2 makes a real block, while 1
    // to 1 has equal ends and enables nothing.
    load("abc|");
    checkRules(*this, submenu::Edit, cases);

    // resetState clears the De-Tab All flag the last case left, so Find, GotoLine and DeTabAll go
    // off for the empty text alone.
    load("|");
    resetState();
    std::map<int, bool> empty = enabled(submenu::Edit);
    EXPECT_FALSE(empty[cmd::Find]);
    EXPECT_FALSE(empty[cmd::GotoLine]);
    EXPECT_FALSE(empty[cmd::DeTabAll]);
}

// The Jump item's text follows the mark on the cursor line: Set Jump before, and Clear Jump once
// dispatchCommand has marked it.
TEST_F(MenuTest, JumpItemReadsAsTheCursorLineAllows) {
    load("one\ntwo|\nthree");
    MenuItemState jump = item(submenu::Edit, cmd::Jump);
    EXPECT_EQ(jump.text, "Set ~Jump\tCtrl+J");
    EXPECT_TRUE(jump.enabled);

    dispatchCommand(d, cmd::Jump);
    jump = item(submenu::Edit, cmd::Jump);
    EXPECT_EQ(jump.text, "C~lear Jump\tCtrl+J");
    EXPECT_TRUE(jump.enabled);

    // 128 marks elsewhere: this line cannot be marked, a marked one can still be cleared.
    std::vector<std::uint32_t> lines;
    // These kMaxJumpMarks lines start at 10, so none of them is the cursor's line. They take every
    // mark, and marking the cursor line is refused.
    for (std::uint32_t l = 10; l < 10 + kMaxJumpMarks; ++l)
        lines.push_back(l);
    assignJumpMarks(ed.jumpMarks, lines);
    EXPECT_FALSE(item(submenu::Edit, cmd::Jump).enabled);

    // Even with every mark cleared, Jump is off while the error buffer is current.
    te.load("error", kErrorBuffer);
    ed.current = kErrorBuffer;
    ed.jumpMarks = JumpMarks{};
    EXPECT_FALSE(item(submenu::Edit, cmd::Jump).enabled);
}

TEST_F(MenuTest, FindHistoryItemsAreRebuiltWhileTheBufferHoldsText) {
    load("abc|");
    // One local record is added. The menu must list it as "1: alpha", numbered from 1 and placed
    // before the Find item.
    find.localHistory.add(makeFindRecord("alpha", "", false, false));
    find.sharedHistory.attach(nullptr);
    SubmenuUpdate update = initMenu(d, submenu::Edit);
    ASSERT_TRUE(update.rebuildFindHistory);
    ASSERT_EQ(update.findHistory.size(), 1u);
    EXPECT_EQ(update.findHistory[0].text, "1: alpha");
    EXPECT_EQ(update.findHistory[0].beforeId, cmd::Find);

    // With empty text the history is still rebuilt, but the rebuild carries no entries.
    load("|");
    update = initMenu(d, submenu::Edit);
    EXPECT_TRUE(update.rebuildFindHistory);
    EXPECT_TRUE(update.findHistory.empty());
}

TEST_F(MenuTest, OptionsToolsScriptAndHelpItems) {
    load("abc|");
    // Each item's checked state follows the kAutoIndent bit or expandTabs directly.
    ed.settings |= setting::kAutoIndent;
    ed.expandTabs = false;
    EXPECT_EQ(item(submenu::Options, cmd::AutoIndent).checked, true);
    EXPECT_EQ(item(submenu::Options, cmd::ExpandTabs).checked, false);
    // With De-Tab All and a parse both running, Tabs and ParseProfile go off while SpellOptions
    // stays on.
    ed.workerRunning = true;
    d.parseRunning = true;
    std::map<int, bool> options = enabled(submenu::Options);
    EXPECT_FALSE(options[cmd::Tabs]);
    EXPECT_FALSE(options[cmd::ParseProfile]);
    EXPECT_TRUE(options[cmd::SpellOptions]) << "always there between runs";
    resetState();

    // View Errors is off while the error buffer is empty; loading two lines into it turns it on.
    MenuItemState view = item(submenu::Tools, cmd::ViewErrors);
    EXPECT_FALSE(view.enabled);
    EXPECT_EQ(view.text, "~View Error List\tAlt+V");
    te.load("e1\ne2", kErrorBuffer);
    EXPECT_TRUE(item(submenu::Tools, cmd::ViewErrors).enabled);
    // Dispatching ViewErrors shows the error buffer, and the item's text flips to View File under
    // the same Alt+V.
    dispatchCommand(d, cmd::ViewErrors);
    view = item(submenu::Tools, cmd::ViewErrors);
    EXPECT_TRUE(view.enabled);
    EXPECT_EQ(view.text, "~View File\tAlt+V");
    // While the error buffer is shown these Tools items are off, yet SearchFiles stays on.
    for (int later : {cmd::CheckSpelling, cmd::ParseFile, cmd::FirstError, cmd::NextError,
                      cmd::PreviousError}) {
        SCOPED_TRACE(later);
        EXPECT_FALSE(enabled(submenu::Tools)[later]);
    }
    EXPECT_TRUE(enabled(submenu::Tools)[cmd::SearchFiles]);

    // The Script items are there between runs; Create script trace log shows the trace flag.
    bool armed = false;
    // The dispatcher reaches the trace flag through two callbacks: TraceLog's checked state is
    // read through traceArmed, and dispatching TraceLog calls toggleTrace.
    d.traceArmed = [&armed] { return armed; };
    d.toggleTrace = [&armed] { armed = !armed; };
    for (const MenuItemState& script : initMenu(d, submenu::Script).items)
        EXPECT_TRUE(script.enabled) << script.id;
    EXPECT_EQ(item(submenu::Script, cmd::TraceLog).checked, false);
    dispatchCommand(d, cmd::TraceLog);
    EXPECT_EQ(item(submenu::Script, cmd::TraceLog).checked, true);
    // A running De-Tab All turns every Script item off.
    ed.workerRunning = true;
    for (const MenuItemState& script : initMenu(d, submenu::Script).items)
        EXPECT_FALSE(script.enabled) << script.id;
    ed.workerRunning = false;
    for (const MenuItemState& help : initMenu(d, submenu::Help).items)
        EXPECT_TRUE(help.enabled);

    EXPECT_TRUE(submenuEnabled(d, submenu::Tools));
    // Script run state 8 disables the Script, Options and Tools submenus as wholes but leaves Edit
    // on.
    ed.scriptRunState = 8;
    EXPECT_FALSE(submenuEnabled(d, submenu::Script));
    EXPECT_FALSE(submenuEnabled(d, submenu::Options));
    EXPECT_FALSE(submenuEnabled(d, submenu::Tools));
    EXPECT_TRUE(submenuEnabled(d, submenu::Edit));
}

// Reads the static menu definitions rather than initMenu, so these are the states items have
// before any update. Separators are skipped because they carry no command.
TEST(MenuBar, StartsWithUndoAndLaterFeaturesDisabled) {
    std::map<int, bool> initial;
    for (const SubmenuDefinition& menu : menuBar())
        for (const MenuItemDefinition& i : menu.items)
            if (i.id != kMenuSeparator) initial[i.id] = i.initiallyEnabled;
    EXPECT_FALSE(initial[cmd::Undo]);
    EXPECT_FALSE(initial[cmd::Redo]);
    EXPECT_FALSE(initial[cmd::UndoList]);
    EXPECT_FALSE(initial[cmd::ParseFile]);
    EXPECT_TRUE(initial[cmd::ViewErrors]);
    EXPECT_TRUE(initial[cmd::SelectAll]);
    EXPECT_EQ(menuBar().size(), 6u);
}

// menuLabel turns '~' into Qt's '&' mnemonic and doubles a literal '&', then cuts the text at the
// tab into label and shortcut. It trims the space after the tab, keeps the label's trailing
// spaces, and gives an empty shortcut when there is no tab.
TEST(MenuBar, TextsBecomeLabelsAndShortcutHints) {
    struct {
        const char* text;
        const char* label;
        const char* shortcut;
    } const cases[] = {
        {"~Open...\tCtrl+O", "&Open...", "Ctrl+O"},
        {"Edit & e~xec script...\tAlt+X", "Edit && e&xec script...", "Alt+X"},
        {"~Auto Indent\t Ctrl+A", "&Auto Indent", "Ctrl+A"},
        {"De-Ta~b All...  ", "De-Ta&b All...  ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MenuLabel label = menuLabel(c.text);
        EXPECT_EQ(label.label, c.label);
        EXPECT_EQ(label.shortcut, c.shortcut);
    }
}

} // namespace
