// Script dialog boxes and the progress bar: where their commands may stand, the dialog's layout
// in dialog units, actions the user starts, dlgexit, closing and Escape, and pc_bar's values.
#include "script_fixture.h"
#include "wait.h"

#include <algorithm>

namespace {

using namespace quillet::script;
using script_testing::ScriptTest;

using DialogTest = ScriptTest;
using Kind = DialogEvent::Kind;

TEST_F(DialogTest, CommandsStandOnlyWhereDialogsAllowThem) {
    expectRuns({
        {"dlgbox(\"B\", 100, ok) { if(1) { } }", "command not found | if(1)"},
        {"control(1, static, \"x\") { }",
         "command must be within dlgbox command block | control(1, static, \"x\")"},
        {"dlgbox(\"B\", 100, ok) { control(1, static, \"x\") { set(hp9, ctrlgetchk(1)); } }",
         "command not supported by this control | ctrlgetchk(1)"},
        {"dlgbox(\"B\", 100, ok) { control(1, static, \"x\") { pc_bar(\"t\", 1, 2); } }",
         "command cannot be within dlgbox command block | pc_bar(\"t\", 1, 2)"},
        {"dlgbox(\"B\", 100, ok) { control(1, static, \"x\") { exit(); } }",
         "cannot use exit() here, use dlgexit() | exit()"},
        {"dlgbox(5, 100, ok) { }", "argument must be a string | dlgbox(5, 100, ok)"},
        {"dlgbox(\"B\", \"w\", ok) { }", "argument cannot be a string | dlgbox(\"B\", \"w\", ok)"},
        {"dlgbox(\"B\", 100, nosuch) { }", "variable not found | dlgbox(\"B\", 100, nosuch)"},
        {"dlgbox(\"B\", 100, ok) { control(1, static) { } }",
         "incorrect argument count | control(1, static)"},
        {"dlgbox(\"B\", 100, ok) { control(1, entry, 5) { } }",
         "argument must be a string | control(1, entry, 5)"},
    });
}

// Heights stack from the top: the buttons' row, then each control's slot; places follow the
// dialog units of each kind.
TEST_F(DialogTest, TheLayoutStacksControlsInDialogUnits) {
    host.showDialogs({{Kind::Ended, 1}});
    EXPECT_TRUE(run("dlgbox(\"Layout\", 120, okcancel) {"
                    " control(1, static, \"s\") { } control(2, entry, \"e\", 1, 20) { }"
                    " control(3, chkbox, \"c\") { } control(4, radio, \"r\", 1, 1) { }"
                    " control(5, radio, \"q\") { } control(6, push, \"p\", 0) { }"
                    " control(7, 99, \"none\") { } }")
                    .empty());
    const DialogLayout d = host.lastDialog();
    EXPECT_EQ(d.title, "Layout");
    EXPECT_EQ(d.width, 120);
    EXPECT_EQ(d.height, 32 + 10 + 14 + 12 + 12 + 12 + 16);
    struct Place {
        std::int32_t id, x, y, width, height;
        bool enabled, startsGroup;
    };
    const Place expected[] = {
        {1, 6, 14, 108, 8, true, false},  {2, 8, 26, 104, 8, true, false},
        {3, 6, 39, 108, 8, true, false},  {4, 6, 51, 108, 8, true, true},
        {5, 6, 63, 108, 8, true, false},  {6, 6, 74, 0, 14, false, false},
    };
    ASSERT_EQ(d.controls.size(), std::size(expected));
    for (std::size_t i = 0; i < d.controls.size(); ++i) {
        SCOPED_TRACE(i);
        const DialogControl& c = d.controls[i];
        const Place& p = expected[i];
        EXPECT_EQ(std::tuple(c.id, c.x, c.y, c.width, c.height, c.enabled, c.startsGroup),
                  std::tuple(p.id, p.x, p.y, p.width, p.height, p.enabled, p.startsGroup));
    }
    EXPECT_EQ(d.controls[1].initial, 20); // the entry field's text limit
    ASSERT_EQ(d.buttons.size(), 2u);
    EXPECT_EQ(std::tuple(d.buttons[0].text, d.buttons[0].id, d.buttons[0].x, d.buttons[0].y),
              std::tuple(std::string("Ok"), 1, 6, d.height - 18));
    EXPECT_EQ(std::tuple(d.buttons[1].text, d.buttons[1].id, d.buttons[1].x),
              std::tuple(std::string("Cancel"), 2, 49));
}

// What the user does arrives in order: each action runs on the script thread with the control
// commands, dlgexit ends the dialog after its action, a button or the close box ends it with
// their id, Escape interrupts the run after the dialog has gone.
TEST_F(DialogTest, ActionsRunAsTheUserWorksTheControls) {
    const std::string script =
        "dlgbox(\"Work\", 120, okcancel) {"
        " control(1, chkbox, \"c\", 1, 1) { ins(strf(\"c%d \", ctrlgetchk(1)), 1); ctrlsetchk(1, 0); }"
        " control(2, entry, \"e\") { ins(strf(\"e[%s] \", ctrlgettxt(2)), 1); ctrlenable(3, 0); }"
        " control(3, push, \"p\") { ins(\"p \", 1); dlgexit(11); ins(\"after \", 1); } }"
        "ins(strf(\"=%d\", dlgexit), 1);";
    const struct {
        std::vector<DialogEvent> doings;
        const char* text;
        const char* box;
    } cases[] = {
        {{{Kind::Action, 1}, {Kind::Action, 1}, {Kind::Action, 2}, {Kind::Action, 3}},
         "c1 c0 e[e] p after =11", ""},
        {{{Kind::Action, 9}, {Kind::Ended, 2}}, "=2", ""},
        {{{Kind::Ended, 1}, {Kind::Action, 3}}, "=1", ""},
        {{{Kind::Action, 2}, {Kind::Interrupt, 0}}, "e[e] ",
         "script interrupted by user | dlgbox(\"Work\", 120, okcancel)"},
    };
    for (const auto& c : cases) {
        te.load("|");
        host.showDialogs(c.doings);
        const std::vector<std::string> boxes = run(script);
        EXPECT_EQ(te.shown(), std::string(c.text) + "|");
        EXPECT_EQ(boxes.empty() ? "" : boxes.back(), c.box);
        // The dialog is dismissed whatever ended it, the error box after it.
        EXPECT_EQ(host.events().back(), "dialog closed");
    }
    EXPECT_EQ(host.lastDialog().controls[2].enabled, false);
}

TEST_F(DialogTest, AnErrorInAnActionClosesTheDialogBeforeItsBox) {
    host.showDialogs({{Kind::Action, 1}});
    run("dlgbox(\"E\", 100, ok) { control(1, push, \"p\") { set(hp9, 1 / 0); } }");
    EXPECT_EQ(lastBox(), "divide by zero | / 0)");
    const std::vector<std::string> events = host.events();
    EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
              (std::vector<std::string>{"dialog E", "dialog closed"}));
}

TEST_F(DialogTest, TheProgressBarShowsItsValuesUntilDoneOrTheRunsEnd) {
    run("pc_bar(\"Counting\", 1, 10); pc_set(1); pc_set(4); pc_done(); pc_set(6);"
        "set(hp9, strlen(msgtitle));");
    EXPECT_EQ(reg(9), 8);
    EXPECT_EQ(engine.lasting().progressValue, 6);
    run("pc_bar(\"Again\", 0, 5); pc_set(5);");
    EXPECT_EQ(host.events(), (std::vector<std::string>{"bar Counting 1/10", "bar 4", "bar closed",
                                                       "bar Again 0/5", "bar 5", "bar closed"}));
}

} // namespace

namespace {

// At shut-down the stop request closes an open dialog as its close box would (2) and the run
// ends before its next statement.
TEST_F(DialogTest, AStopRequestClosesAnOpenDialog) {
    host.showDialogs({});
    ASSERT_TRUE(engine.loadText("dlgbox(\"Open\", 100, ok) { } set(hp9, 5);"));
    ASSERT_TRUE(engine.requestRun(RunOrigin::TypedScript));
    const auto shown = [&] {
        const std::vector<std::string> events = host.events();
        return std::find(events.begin(), events.end(), "dialog Open") != events.end();
    };
    // Bounded: a run that never shows its dialog fails the test instead of hanging it.
    ASSERT_TRUE(testing_support::waitUntil([&] {
        engine.serveRequests(std::chrono::milliseconds(10));
        return shown();
    }));
    engine.requestStop();
    ASSERT_TRUE(testing_support::waitUntil([&] {
        engine.serveRequests(std::chrono::milliseconds(10));
        return engine.runsEnded() > 0;
    }));
    EXPECT_EQ(engine.lasting().lastDialogResult, 2);
    EXPECT_EQ(host.events().back(), "dialog closed");
    EXPECT_EQ(reg(9), 0);
}

} // namespace
