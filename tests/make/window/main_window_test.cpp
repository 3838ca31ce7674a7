// Tests of anvil's main window on the offscreen platform: menus, layout, keys, dialogs, jobs, help.
#include "make/window/main_window.h"

#include "make/window/archive_dialogs.h"
#include "make/window/dependencies_dialog.h"
#include "make/window/help_panels.h"
#include "make/window/output_panes.h"
#include "make/window/user_menu_dialog.h"
#include "make/window/window_kit.h"
#include "qt_fixture.h"
#include "temp_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using anvil::MainWindow;
using testing_support::ensureApplication;
using testing_support::readFile;
using testing_support::waitUntil;
using testing_support::whenModalShows;
namespace menu = anvil::menu;

// The field's plain text is returned as std::string so tests can use find and compare with
// std::string literals.
std::string text(const QPlainTextEdit& field) {
    return field.toPlainText().toStdString();
}

// A make file with a radio menu whose choice a target's command reads.
constexpr char kProject[] = R"(
^radiomenu(10, Build){ (11, Debug, 0); (12, Release, 1); }
^vars{ flags = ^get(11, -g, -O2); }
^make(app, cc $flags -o app $*.o
, 1){ a.o; b.o; }
^make(a.o, cc -c a.c
, 1){ a.c; common.h; }
^make(b.o, cc -c b.c
, 1){ b.c; common.h; }
^make(c.o, cc -c c.c
, 1){ c.c; common.h; }
)";

// Each test gets a temporary folder and a profile file inside it. profile is declared after dir
// because members are initialised in declaration order, and the profile's path comes from dir.
class MainWindowTest : public ::testing::Test {
protected:
    // The QApplication must exist before any window or dialog is built.
    MainWindowTest() { ensureApplication(); }

    // A window on `makeText` (none when empty), started and idle again.
    std::unique_ptr<MainWindow> open(const std::string& makeText,
                                     std::vector<std::string> options = {}) {
        // These files are written before every open, each with the content "x", so a make file
        // that names them finds them.
        for (const char* name : {"a.c", "b.c", "c.c", "common.h", "a.o", "b.o", "c.o"})
            dir.write(name, "x");
        // With empty make text no file argument is added, and the window starts without a project.
        if (!makeText.empty()) {
            dir.write("project.mak", makeText);
            options.push_back(dir.file("project.mak"));
        }
        // The options are dereferenced unchecked, so every option list a test passes must parse.
        anvil::CommandLine line = *anvil::parseCommandLine(options).line;
        anvil::EngineConfig config;
        // 16u << 20 gives a 16 MiB engine area.
        config.areaSize = 16u << 20;
        config.commandFile = dir.file("ANVK.sh");
        auto window = std::make_unique<MainWindow>(line, dir.path(), profile, config);
        window->show();
        // start() begins the window's first work. idle waits until it ends, so every test begins
        // with a quiet window.
        window->start();
        idle(*window);
        return window;
    }
    void idle(MainWindow& window) {
        // ASSERT in a void helper returns only from the helper. A timeout is recorded as a
        // failure, but the calling test goes on. processEvents then delivers what the finished job
        // queued.
        ASSERT_TRUE(waitUntil([&] { return !window.busy(); }));
        QApplication::processEvents();
    }
    bool enabled(MainWindow& window, int id) {
        // Enabled states are recomputed first, so the state read matches the current focus,
        // selection, project and busy state.
        window.refreshMenus();
        return window.action(id)->isEnabled();
    }

    testing_support::TempDir dir;
    platform::Profile profile{dir.file("config/user.ini")};
};

// Each row gives an item's expected state without a project, with one, and while a job runs.
// Statistics, Grow and Product info stay usable throughout. Shrink and Swap are off in every
// column because the split starts at level 0.
TEST_F(MainWindowTest, MenusFollowTheProjectAndTheBusyState) {
    auto empty = open("");
    struct Case {
        int id;
        bool withoutProject;
        bool withProject;
        bool whileBusy;
    };
    const Case cases[] = {
        {menu::Open, true, true, false},       {menu::Append, false, true, false},
        {menu::View, false, true, false},      {menu::Backup, false, true, false},
        {menu::Restore, false, true, false},  {menu::Dependencies, false, true, false},
        {menu::TestMake, false, true, false},  {menu::Make, false, true, false},
        {menu::MakeAll, false, true, false},   {menu::Menus, false, true, false},
        {menu::Statistics, true, true, true},  {menu::Grow, true, true, true},
        {menu::Shrink, false, false, false},   {menu::Swap, false, false, false},
        {menu::ProductInfo, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(enabled(*empty, c.id), c.withoutProject);
    }
    empty.reset();

    auto window = open(kProject);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(enabled(*window, c.id), c.withProject);
    }
    // The job blocks on the atomic until it becomes true, which keeps the window busy for the
    // checks below.
    std::atomic<bool> release{false};
    ASSERT_TRUE(window->startJob([&] { release.wait(false); }));
    // A second startJob while one runs returns false and starts nothing.
    EXPECT_FALSE(window->startJob([] {})) << "one job at a time";
    EXPECT_TRUE(window->busyIndicator().isVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(enabled(*window, c.id), c.whileBusy);
    }
    // Storing true and then notifying wakes the blocked job. The store alone would leave
    // wait(false) sleeping.
    release = true;
    release.notify_all();
    idle(*window);
    EXPECT_FALSE(window->busyIndicator().isVisible());
    EXPECT_TRUE(enabled(*window, menu::Make));
}

TEST_F(MainWindowTest, EditItemsActOnTheFieldWithTheFocusAndWaitWhileBusy) {
    auto window = open(kProject);
    anvil::OutputField& status = window->panes().status();
    // The Edit items act on the focused field, so Status gets the focus and the event is delivered
    // before any check.
    status.setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(text(status).empty());
    // Copy and Cut need a selection. Undo starts disabled because appended output is not an edit,
    // but Clear is one: after Clear, Undo is enabled and brings the text back.
    EXPECT_FALSE(enabled(*window, menu::Copy)) << "nothing selected";
    status.selectAll();
    EXPECT_TRUE(enabled(*window, menu::Copy));
    EXPECT_TRUE(enabled(*window, menu::Cut));
    EXPECT_FALSE(enabled(*window, menu::Undo)) << "output is not an edit to take back";
    window->command(menu::Clear);
    EXPECT_TRUE(text(status).empty());
    EXPECT_TRUE(enabled(*window, menu::Undo));
    window->command(menu::Undo);
    EXPECT_FALSE(text(status).empty());

    status.selectAll();
    std::atomic<bool> release{false};
    ASSERT_TRUE(window->startJob([&] { release.wait(false); }));
    // While busy only Copy stays available. Cut and Clear, which change the text, are disabled
    // until the job ends.
    EXPECT_TRUE(enabled(*window, menu::Copy));
    EXPECT_FALSE(enabled(*window, menu::Cut));
    EXPECT_FALSE(enabled(*window, menu::Clear));
    release = true;
    release.notify_all();
    idle(*window);
}

// After three Grow steps Results has 20% and Status 80%. The Results label lies below the bottom
// of the Status window, so Status is placed above Results. Swap exchanges the shares and the
// labels.
TEST_F(MainWindowTest, SplitLevelsAndSwapMoveTheWindowsAndLabels) {
    auto window = open("");
    window->resize(600, 800);
    QApplication::processEvents();
    anvil::OutputPanes& panes = window->panes();
    for (int i = 0; i < 3; ++i)
        window->command(menu::Grow);
    // The label texts are padded: "Status:-" carries one more trailing space than "Results:-".
    EXPECT_EQ(panes.resultsLabel().text(), " 20% Results:- ");
    EXPECT_EQ(panes.statusLabel().text(), " 80% Status:-  ");
    EXPECT_LT(panes.results().height() * 3, panes.status().height());
    EXPECT_GT(panes.resultsLabel().y(), panes.status().y() + panes.status().height() - 1);

    window->command(menu::Swap);
    EXPECT_EQ(panes.resultsLabel().text(), " 80% Results:- ");
    EXPECT_EQ(panes.statusLabel().text(), " 20% Status:-  ");
    EXPECT_GT(panes.results().height(), panes.status().height() * 3);

    // Starting from level 3, five Grow steps stop at level 5, the top, where Grow is disabled. Six
    // Shrink steps then reach 0, the last one ignored, and at 0 Swap is disabled.
    for (int i = 0; i < 5; ++i)
        window->command(menu::Grow);
    EXPECT_EQ(panes.split().level(), 5);
    EXPECT_FALSE(enabled(*window, menu::Grow));
    for (int i = 0; i < 6; ++i)
        window->command(menu::Shrink);
    EXPECT_EQ(panes.split().level(), 0);
    EXPECT_FALSE(enabled(*window, menu::Swap));
}

TEST_F(MainWindowTest, TestMakeWritesTheCommandsAndGivesResultsTheLargerShare) {
    // ^get(11, -g, -O2) gives -O2 because item 11 starts with state 0. Test make writes every
    // target's command to Results, c.o included although app does not need it, without running any
    // of them.
    auto window = open(kProject);
    window->command(menu::Grow);
    window->command(menu::TestMake);
    idle(*window);
    EXPECT_EQ(text(window->panes().results()),
              "cc -O2 -o app a.o b.o\ncc -c a.c\ncc -c b.c\ncc -c c.c\n");
    // A run gives Results the larger share. Swap then clears that emphasis.
    EXPECT_TRUE(window->panes().split().emphasis());
    EXPECT_NE(text(window->panes().status()).find("START ***** -> MakeMake ** Test ->MAKE NONE **"),
              std::string::npos);
    window->command(menu::Swap);
    EXPECT_FALSE(window->panes().split().emphasis());
}

TEST_F(MainWindowTest, AltLettersGoBeforeMenuMnemonicsAndEscInterrupts) {
    auto window = open(kProject);
    // Menus must be enabled so that its Alt+M mnemonic really competes with the Make key.
    ASSERT_TRUE(enabled(*window, menu::Menus)) << "its mnemonic Alt+M competes with Make";
    // The window is made active so key clicks are handled as in a focused window on the offscreen
    // platform.
    QApplication::setActiveWindow(window.get());
    window->panes().results().setFocus();
    QApplication::processEvents();

    // Alt+T runs test make rather than any menu mnemonic. idle waits for the run to end before its
    // output is checked.
    QTest::keyClick(&window->panes().results(), Qt::Key_T, Qt::AltModifier);
    idle(*window);
    EXPECT_NE(text(window->panes().results()).find("cc -c a.c"), std::string::npos);

    // Shift is added to Alt+M, and Make must still run instead of the Menus menu opening.
    QTest::keyClick(&window->panes().results(), Qt::Key_M, Qt::AltModifier | Qt::ShiftModifier);
    idle(*window);
    EXPECT_NE(text(window->panes().status()).find("** MAKE UPDATE **"), std::string::npos)
        << "Alt+M made rather than opening the Menus menu";

    // Alt with a letter that is no command types nothing into the fields.
    for (anvil::OutputField* field : {&window->panes().status(), &window->panes().results()}) {
        // Alt with a letter bound to no command, with or without Shift, must leave each field's
        // text unchanged.
        std::string before = text(*field);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_N, Qt::AltModifier);
        QTest::keyClick(field, Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_EQ(text(*field), before) << field->id();
    }

    // keyClick sends a press and a release. Even with the window idle, the pair must write the
    // interrupt line once and set the exit code to 255.
    QTest::keyClick(&window->panes().results(), Qt::Key_Escape);
    QApplication::processEvents();
    std::string status = text(window->panes().status());
    std::string line = "Interrupt-> user pressed ESC\n";
    ASSERT_NE(status.find(line), std::string::npos);
    // find and rfind agree only when the line occurs exactly once.
    EXPECT_EQ(status.find(line), status.rfind(line)) << "one key, one interruption";
    EXPECT_EQ(window->exitCode(), 255);
}

// An Esc that closes a dialog or a menu is released over the main window: only an Esc pressed
// in the main window interrupts.
TEST_F(MainWindowTest, EscThatClosesADialogOrAMenuDoesNotInterrupt) {
    // The run echoes and then sleeps, which keeps the window busy for every Esc below. Waiting for
    // "started" makes sure the run has begun.
    auto window = open("^out{ echo started\n sleep 30\n}");
    QApplication::setActiveWindow(window.get());
    anvil::OutputField& field = window->panes().results();
    field.setFocus();
    QApplication::processEvents();
    window->command(menu::Make);
    ASSERT_TRUE(waitUntil([&] { return text(field).find("started") != std::string::npos; }));

    // Each case presses Esc in something else, which closes it, then releases it over the field.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"Statistics",
         [&] {
             window->command(menu::Statistics);
             // Esc on the Statistics dialog may delete it or only hide it. Either counts as
             // closed.
             ASSERT_NE(window->statistics(), nullptr);
             QTest::keyPress(window->statistics(), Qt::Key_Escape);
             EXPECT_TRUE(waitUntil([&] { return !window->statistics() ||
                                                !window->statistics()->isVisible(); }));
         }},
        {"a menu",
         [&] {
             QMenu* options = window->menu(menu::Options);
             // The Options menu pops up at a point inside the window, and Esc pressed on the menu
             // closes it.
             options->popup(window->mapToGlobal(QPoint(10, 10)));
             ASSERT_TRUE(waitUntil([&] { return options->isVisible(); }));
             QTest::keyPress(options, Qt::Key_Escape);
             EXPECT_TRUE(waitUntil([&] { return !options->isVisible(); }));
         }},
    };
    for (const auto& [name, pressElsewhere] : cases) {
        SCOPED_TRACE(name);
        pressElsewhere();
        // Only the release reaches the field, because the press went to the dialog or the menu. It
        // must neither interrupt nor end the run.
        QTest::keyRelease(&field, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(text(window->panes().status()).find("Interrupt"), std::string::npos);
        EXPECT_TRUE(window->busy()) << "the run goes on";
    }
    // A full press and release in the field interrupts the sleeping run. idle then waits for the
    // run to end.
    QTest::keyClick(&field, Qt::Key_Escape);
    idle(*window);
    EXPECT_NE(text(window->panes().status()).find("Interrupt-> user pressed ESC\n"),
              std::string::npos);
    EXPECT_EQ(window->exitCode(), 255);

    // The Open dialog cancelled with Esc leaves an idle window as it was.
    auto idleWindow = open("^out{ true\n}");
    QApplication::setActiveWindow(idleWindow.get());
    idleWindow->panes().results().setFocus();
    // The handler must be in place before command(), which blocks inside the Open dialog until Esc
    // closes it.
    whenModalShows([](QWidget& dialog) { QTest::keyPress(&dialog, Qt::Key_Escape); });
    idleWindow->command(menu::Open);
    QTest::keyRelease(&idleWindow->panes().results(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(text(idleWindow->panes().status()).find("Interrupt"), std::string::npos);
    EXPECT_EQ(idleWindow->exitCode(), 0);
}

// A run gives the Results window the larger share: the smaller Status window still shows its
// last line, and new output keeps the end in view until the user scrolls away from it.
TEST_F(MainWindowTest, StatusFollowsNewLinesUnlessTheUserScrolledUp) {
    std::string project;
    // Sixty trivial targets make the Status text long enough to need a scroll bar.
    for (int i = 0; i < 60; ++i)
        project += "^make(t" + std::to_string(i) + ", true\n, 1){ }\n";
    auto window = open(project);
    window->resize(600, 700);
    for (int i = 0; i < 2; ++i)
        window->command(menu::Grow);
    anvil::OutputField& status = window->panes().status();
    QScrollBar* bar = status.verticalScrollBar();
    // A zero maximum means nothing scrolls, so it is counted as a failure rather than passing
    // trivially.
    auto showsEnd = [&] {
        QApplication::processEvents();
        return bar->maximum() > 0 && bar->value() == bar->maximum();
    };
    // Each run must leave Status shorter than before, because the run gives Results the larger
    // share. Swap after each run gives Status the larger share back, so the next run shrinks it
    // again.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        int before = status.height();
        window->command(menu::Make);
        idle(*window);
        EXPECT_LT(status.height(), before) << "the run shrank the Status window";
        EXPECT_NE(text(status).find("END *****   -> exit(0)"), std::string::npos);
        EXPECT_TRUE(showsEnd()) << bar->value() << " of " << bar->maximum();
        window->command(menu::Swap); // the next run shrinks it again
    }

    // Paging up moves the view away from the end. Appending text or laying the panes out again
    // must keep that place. Moving back to the maximum makes the field follow new lines again.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    int scrolled = bar->value();
    ASSERT_LT(scrolled, bar->maximum());
    status.appendBytes("more\n");
    EXPECT_EQ(bar->value(), scrolled) << "the user's place is kept";
    window->panes().split().setEmphasis(true);
    window->panes().relayout();
    EXPECT_EQ(bar->value(), scrolled);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    status.appendBytes("and more\n");
    EXPECT_TRUE(showsEnd()) << "back at the end, it follows again";
}

TEST_F(MainWindowTest, UserMenuDialogLaysOutItemsTopDownAndCopiesEveryClick) {
    ensureApplication();
    // The menu has id 10, title "Options" and check style (not radio). Its items are id, text and
    // starting state.
    anvil::UserMenu check{10, "Options", false, {{11, "One", 1}, {12, "Two", 0}, {13, "Three", 1}}};
    std::map<int, int> states;
    int calls = 0;
    anvil::UserMenuDialog dialog(
        check,
        [&](int id, int state) {
            states[id] = state;
            ++calls;
        },
        nullptr);
    anvil::DialogUnits du(dialog.font());
    // The height is the template height plus 30 dialog units. Items start 10 units down, one every
    // 10 units, each 120 units wide. The first button's object name is "8011".
    EXPECT_EQ(dialog.height(), du.down(anvil::UserMenuDialog::kTemplateHeight + 30));
    const auto& buttons = dialog.buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->text(), "One");
    EXPECT_EQ(buttons[0]->objectName(), "8011");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[i]->y(), du.down(10 + 10 * i)) << "the first item at the top";
    EXPECT_EQ(buttons[0]->width(), du.across(120));
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_FALSE(buttons[1]->isChecked());
    // Check style gives buttons that are not radio buttons.
    EXPECT_EQ(qobject_cast<QRadioButton*>(buttons[0]), nullptr);

    // One click calls the callback once for each button with its current state. That gives three
    // calls: Two becomes 1 and the other two keep 1.
    buttons[1]->click();
    EXPECT_EQ(calls, 3) << "every button's state is copied on a click";
    EXPECT_EQ(states, (std::map<int, int>{{11, 1}, {12, 1}, {13, 1}}));

    // Item texts are written as menu texts: "~" marks the mnemonic, "&" is itself.
    // The caption shows no mnemonic: the title's marks are left out there.
    anvil::UserMenu marked{30, "Build & ~Run", false, {{31, "Debug & Trace", 0}, {32, "~Quiet", 0}}};
    anvil::UserMenuDialog marks(marked, [](int, int) {}, nullptr);
    EXPECT_EQ(marks.buttons()[0]->text(), "Debug && Trace");
    EXPECT_EQ(marks.buttons()[1]->text(), "&Quiet");
    EXPECT_EQ(marks.windowTitle(), "Build & Run");

    // A text longer than its button ends in an ellipsis and fits; the tool tip has all of it.
    const std::string longText =
        "Release & build with every optimisation there is, and then some more of them";
    // Both styles are checked. The elided text must end in U+2026 and begin with the doubled "&&".
    // Its width, measured with the doubling undone, plus labelOffset for the indicator must fit
    // the button. The tool tip's HTML parsed as plain text gives the full text, and a short text
    // gets no tool tip.
    for (bool radio : {false, true}) {
        SCOPED_TRACE(radio);
        anvil::UserMenu wide{40, "Wide", radio, {{41, longText, 0}, {42, "Short", 0}}};
        anvil::UserMenuDialog dialog(
            wide, [](int, int) {}, nullptr);
        QAbstractButton* cut = dialog.buttons()[0];
        const QString shown = cut->text();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith("Release && build")) << shown.toStdString();
        EXPECT_LE(cut->fontMetrics().horizontalAdvance(QString(shown).replace("&&", "&")) +
                      anvil::labelOffset(*cut, radio),
                  cut->width());
        QTextDocument tip;
        tip.setHtml(cut->toolTip());
        EXPECT_EQ(tip.toPlainText().toStdString(), longText);
        EXPECT_EQ(dialog.buttons()[1]->text(), "Short");
        EXPECT_TRUE(dialog.buttons()[1]->toolTip().isEmpty());
    }

    // In radio style, clicking B reports A as 0 and B as 1, so the previous choice is cleared
    // through the callback.
    anvil::UserMenu radio{20, "Kind", true, {{21, "A", 1}, {22, "B", 0}}};
    states.clear();
    anvil::UserMenuDialog radios(
        radio, [&](int id, int state) { states[id] = state; }, nullptr);
    ASSERT_NE(qobject_cast<QRadioButton*>(radios.buttons()[0]), nullptr);
    radios.buttons()[1]->click();
    EXPECT_EQ(states, (std::map<int, int>{{21, 0}, {22, 1}}));
}

TEST_F(MainWindowTest, ChoosingAUserMenuItemChangesTheNextMake) {
    auto window = open(kProject);
    QMenu* menus = window->menu(menu::Menus);
    // The Menus menu has one action, titled from the project's ^radiomenu.
    ASSERT_EQ(menus->actions().size(), 1);
    EXPECT_EQ(menus->actions()[0]->text(), "Build");
    whenModalShows([](QWidget& modal) {
        auto& dialog = dynamic_cast<anvil::UserMenuDialog&>(modal);
        EXPECT_EQ(dialog.windowTitle(), "Build");
        dialog.buttons()[0]->click(); // Debug
        dialog.accept();
    });
    // kUserMenuBase plus 10 opens the dialog for menu 10. Clicking Debug and accepting sets item
    // 11 to 1, so ^get then gives -g.
    window->command(anvil::kUserMenuBase + 10);
    window->command(menu::TestMake);
    idle(*window);
    EXPECT_NE(text(window->panes().results()).find("cc -g -o app"), std::string::npos);
}

// The Jobs dialog and the user menu dialogs open in the middle of the screen at the size they
// are shown with.
TEST_F(MainWindowTest, TheJobsAndUserMenuDialogsOpenCentred) {
    auto window = open(kProject);
    // Each modal must be centred within 2 pixels, counted as a Manhattan distance. Its size must
    // equal sizeHint grown to its minimum size. Rejecting it changes nothing.
    for (int id : {menu::Jobs, anvil::kUserMenuBase + 10}) {
        SCOPED_TRACE(id);
        bool shown = false;
        whenModalShows([&](QWidget& modal) {
            shown = true;
            const QPoint centre = modal.screen()->availableGeometry().center();
            EXPECT_LE((modal.frameGeometry().center() - centre).manhattanLength(), 2)
                << modal.frameGeometry().x() << "," << modal.frameGeometry().y() << " "
                << modal.width() << "x" << modal.height();
            EXPECT_EQ(modal.size(), modal.sizeHint().expandedTo(modal.minimumSize()));
            static_cast<QDialog&>(modal).reject();
        });
        window->command(id);
        EXPECT_TRUE(shown);
    }
}

// An exit signal while a modal dialog is open: the dialog closes as Esc closes it, and so does
// the window, which then says it has closed (the program ends on that).
TEST_F(MainWindowTest, AnExitSignalClosesModalDialogsAndTheWindow) {
    auto window = open(kProject);
    int closed = 0;
    // The closed callback counts how many times the window reports that it closed.
    window->whenClosed([&] { ++closed; });
    bool dialogOpen = false;
    whenModalShows([&](QWidget& modal) {
        dialogOpen = modal.isVisible();
        // The exit signal arrives from inside the modal loop. command() returns only after the
        // dialog has closed. The window is then hidden and the callback has run exactly once.
        window->closeForExitSignal();
    });
    window->command(anvil::kUserMenuBase + 10);
    EXPECT_TRUE(dialogOpen);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(closed, 1);
    // A box the work asks for meanwhile is not shown: nobody is there to answer it.
    EXPECT_EQ(window->messageBox("text", "caption", anvil::mb::YesNo), anvil::mb::IdYes);
}

TEST_F(MainWindowTest, DependenciesDialogListsTheTargetsOfAFile) {
    auto window = open(kProject);
    std::vector<std::string> files, targets;
    // The dialog loads its file list in the background, so the test waits for working() to end
    // before reading the box. The centring tolerance here is 6 pixels.
    whenModalShows([&](QWidget& modal) {
        auto& dialog = dynamic_cast<anvil::DependenciesDialog&>(modal);
        // Centred with the size it is shown with.
        QPoint centre = dialog.screen()->availableGeometry().center();
        EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 6)
            << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << " "
            << dialog.width() << "x" << dialog.height();
        ASSERT_TRUE(waitUntil([&] { return !dialog.working(); }));
        for (int i = 0; i < dialog.fileBox().count(); ++i)
            files.push_back(dialog.fileBox().itemText(i).toStdString());
        // A name typed in another case still finds the three targets of common.h.
        dialog.fileBox().setEditText(QString::fromStdString(dir.file("COMMON.H")));
        ASSERT_TRUE(waitUntil([&] { return !dialog.working() && dialog.targets().count() > 0; }));
        EXPECT_EQ(dialog.fileGroup().title(), "This File");
        for (int i = 0; i < dialog.targets().count(); ++i)
            targets.push_back(dialog.targets().item(i)->text().toStdString());
        dialog.reject();
    });
    window->command(menu::Dependencies);
    EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
    EXPECT_NE(std::find(files.begin(), files.end(), dir.file("common.h")), files.end());
    EXPECT_EQ(targets,
              (std::vector<std::string>{dir.file("a.o"), dir.file("b.o"), dir.file("c.o")}));
    EXPECT_NE(text(window->panes().status()).find("Seeking for"), std::string::npos);
    EXPECT_TRUE(enabled(*window, menu::Make)) << "the dialog's jobs ended";
}

// A key whose text the box completes is one change and runs one query, for the completed
// name; Enter keeps the dialog and its answer.
TEST_F(MainWindowTest, DependenciesDialogQueriesOncePerKeyAndEnterKeepsTheAnswer) {
    auto window = open(kProject);
    // Collects the name after each "Seeking for " in Status. 12 is the length of that prefix, and
    // each name runs up to the newline, its trailing space included.
    auto seeking = [&] {
        const std::string status = text(window->panes().status());
        std::vector<std::string> names;
        for (std::size_t at = status.find("Seeking for "); at != std::string::npos;
             at = status.find("Seeking for ", at + 1))
            names.push_back(status.substr(at + 12, status.find('\n', at) - at - 12));
        return names;
    };
    bool open = false;
    std::vector<std::string> targets;
    whenModalShows([&](QWidget& modal) {
        auto& dialog = dynamic_cast<anvil::DependenciesDialog&>(modal);
        ASSERT_TRUE(waitUntil([&] { return !dialog.working(); }));
        QLineEdit* field = dialog.fileBox().lineEdit();
        dialog.fileBox().setEditText(QString::fromStdString(dir.file("comm")));
        // Setting "comm" must cause exactly one query before the key is typed.
        ASSERT_TRUE(waitUntil([&] { return !dialog.working() && seeking().size() == 1; }));
        // Typing "o" completes the name to common.h. Only two queries are seen in all, one for
        // "comm" and one for the completed name, so the key and its completion count as one
        // change.
        QTest::keyClick(field, 'o');
        EXPECT_EQ(field->text().toStdString(), dir.file("common.h")) << "completed";
        ASSERT_TRUE(waitUntil([&] { return !dialog.working() && dialog.targets().count() == 3; }));
        QApplication::processEvents();
        EXPECT_EQ(seeking(),
                  (std::vector<std::string>{dir.file("comm") + " ", dir.file("common.h") + " "}));
        // Enter in the field, and in the list of targets.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(&dialog.targets(), Qt::Key_Return);
        QApplication::processEvents();
        open = dialog.isVisible();
        for (int i = 0; i < dialog.targets().count(); ++i)
            targets.push_back(dialog.targets().item(i)->text().toStdString());
        dialog.reject();
    });
    window->command(menu::Dependencies);
    EXPECT_TRUE(open) << "Enter closed the dialog";
    EXPECT_EQ(targets,
              (std::vector<std::string>{dir.file("a.o"), dir.file("b.o"), dir.file("c.o")}));
}

TEST_F(MainWindowTest, AlteredDataReplacesTheTextUntilTheNextOpen) {
    auto window = open(kProject);
    // View opens a viewer over the make text. Its text ends with a newline because the EOF mark is
    // not shown.
    window->command(menu::View);
    anvil::MakeDataViewer* viewer = window->viewer();
    ASSERT_NE(viewer, nullptr);
    std::string shown = viewer->text();
    EXPECT_EQ(shown.back(), '\n') << "the EOF mark is not shown";
    std::size_t at = shown.find("^make(c.o");
    ASSERT_NE(at, std::string::npos);
    // Cutting the text just before ^make(c.o and pressing Use closes the viewer and reloads the
    // engine from the altered text. The EOF mark returns at the end of the engine's text.
    viewer->field().setPlainText(QString::fromStdString(shown.substr(0, at)));
    viewer->useButton().click();
    idle(*window);
    EXPECT_EQ(window->viewer(), nullptr) << "the viewer closed";
    EXPECT_NE(text(window->panes().status()).find("Reloading from altered data\n"),
              std::string::npos);
    EXPECT_EQ(window->engine().makeText().back(), '\x1A') << "the EOF mark came back";
    // Test make then has no c.o target, so no command mentions c.c, while b.o is still built.
    window->command(menu::TestMake);
    idle(*window);
    EXPECT_EQ(text(window->panes().results()).find("c.c"), std::string::npos);
    EXPECT_NE(text(window->panes().results()).find("cc -c b.c"), std::string::npos);
}

TEST_F(MainWindowTest, StatisticsShowFilesOptionsAndState) {
    // The include file named as anvil's own folder sees it (the window's run path is the
    // folder anvil started in).
    dir.write("common.inc", "^vars{ cc = gcc; }\n");
    // getcwd(nullptr, 0) allocates the path, which is freed with free. Changing to the temporary
    // folder makes the relative "common.inc" resolve there. The old folder is restored before any
    // ASSERT can leave the test.
    char* started = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    auto window = open(kProject, {"-R", "-T", "-I", "common.inc"});
    ASSERT_EQ(::chdir(started), 0);
    std::free(started);
    window->command(menu::Statistics);
    anvil::StatisticsDialog* stats = window->statistics();
    ASSERT_NE(stats, nullptr);
    // Fields are read by numeric id. 3415 holds the run text, 3414 the state, 3416 and 3417 full
    // paths, 3402 the area address in hex, and 3410 the empty plug-in name.
    EXPECT_EQ(stats->field(3415), "Run: -t -r ");
    EXPECT_EQ(stats->field(3414), "Ready");
    EXPECT_EQ(stats->field(3804), "Version:_1.0");
    EXPECT_EQ(stats->field(3416).toStdString(), dir.file("project.mak"));
    EXPECT_EQ(stats->field(3417).toStdString(), dir.file("common.inc")) << "both by full name";
    EXPECT_TRUE(stats->field(3402).startsWith("0x")) << stats->field(3402).toStdString();
    EXPECT_EQ(stats->field(3410), "") << "no plug-in";
    const std::pair<int, const char*> captions[] = {
        {3416, "Make file"}, {3417, "Include file"}, {3410, "Plug-in"}, {3415, ""}};
    for (auto [id, caption] : captions)
        EXPECT_EQ(stats->caption(id).toStdString(), caption) << id;
    // While busy, the state text is "Busy" plus the state name, and the idle state reads
    // "Wait...".
    EXPECT_EQ(anvil::stateText(anvil::kMakemake, true), "Busy makemake");
    EXPECT_EQ(anvil::stateText(anvil::kIdle, true), "Wait...");
    // areaFigure pads to eight hex digits: 0x1234 gives "0x00001234".
    EXPECT_EQ(anvil::areaFigure(0x1234), "0x00001234");
}

TEST_F(MainWindowTest, SavedSizeAndLevelComeBackAtTheNextStart) {
    {
        auto window = open("");
        window->resize(640, 480);
        window->command(menu::Grow);
        window->command(menu::Grow);
        window->command(menu::SaveScreenSize);
    }
    std::int32_t size[2] = {};
    // The size is stored as two 32-bit integers, so exactly 8 bytes are asked for. The next window
    // then starts at split level 2 and 640 by 480.
    ASSERT_TRUE(profile.queryExact(anvil::kProfileApplication, "Screen Size", size, 8));
    EXPECT_EQ(size[0], 640);
    EXPECT_EQ(size[1], 480);
    auto window = open("");
    EXPECT_EQ(window->panes().split().level(), 2);
    EXPECT_EQ(window->size(), QSize(640, 480));
}

TEST_F(MainWindowTest, TitleNamesTheMakeFile) {
    auto window = open(kProject);
    // The title carries the make file's full path. Minimized, it carries only the file name. With
    // no project it is "Anvil Utility" alone.
    EXPECT_EQ(window->windowTitle().toStdString(), "Anvil Utility - " + dir.file("project.mak"));
    window->setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    // The offscreen platform minimizes as asked, so the short title is always checked.
    ASSERT_TRUE(window->isMinimized());
    EXPECT_EQ(window->windowTitle(), "Anvil Utility - project.mak");
    auto none = open("");
    EXPECT_EQ(none->windowTitle(), "Anvil Utility");
}

TEST_F(MainWindowTest, ExitAfterMakeClosesTheWindowWhenTheRunSucceeded) {
    // With -X a successful run hides the window. Results holds the echoed command followed by its
    // output.
    auto window = open("^out{ echo built\n}", {"-X"});
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(text(window->panes().results()), "echo built\nbuilt\n");
    EXPECT_EQ(window->exitCode(), 0);

    auto failing = open("^out{ exit 3\n}", {"-X"});
    // The wait is limited to 500 ms and its result is ignored. The window must still be visible,
    // and Status shows exit(3).
    waitUntil([&] { return !failing->isVisible(); }, 500);
    EXPECT_TRUE(failing->isVisible()) << "a failed run keeps the window open";
    EXPECT_NE(text(failing->panes().status()).find("END *****   -> exit(3)"), std::string::npos);
}

// The Backup and Restore dialogs: options kept, a backup made, the chosen file restored.
template <class T> T& archiveChild(QWidget& dialog, const char* id) {
    // Children are found by object name. EXPECT is used because gtest's ASSERT needs a function
    // that returns void.
    T* widget = dialog.findChild<T*>(id);
    EXPECT_TRUE(widget) << id;
    return *widget;
}

TEST_F(MainWindowTest, BackupFromTheWindowThenRestoreTheChosenFile) {
    // The project's root is its folder; the archive lies elsewhere.
    testing_support::TempDir media;
    dir.write("src.c", "int a;\n");
    dir.write("src.h", "int b;\n");
    // ^projectroot names the temporary folder, and ^files lists the two sources to archive.
    auto window = open("^projectroot(" + dir.path() + ");\n^files{ src.c; src.h; }\n");
    ASSERT_TRUE(window->action(menu::Backup)->isEnabled());
    std::string archivePath = media.file("disk");

    // Defaults: test mode, source files, the folder in the home folder.
    whenModalShows([&](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Backup files");
        // Object names 3103 to 3107 are the destination, test mode, source files and the radio
        // choice. "1" is OK and "2" is Cancel.
        auto& destination = archiveChild<QLineEdit>(dialog, "3103");
        EXPECT_EQ(destination.text().toStdString(), std::string(getenv("HOME")) + "/anvil-backup");
        EXPECT_TRUE(archiveChild<QCheckBox>(dialog, "3104").isChecked());
        EXPECT_TRUE(archiveChild<QCheckBox>(dialog, "3106").isChecked());
        EXPECT_TRUE(archiveChild<QRadioButton>(dialog, "3107").isChecked());
        EXPECT_EQ(dialog.focusWidget(), &destination) << dialog.focusWidget()->objectName().toStdString();
        // Unchecking 3104 turns test mode off, so the files are copied. The destination's trailing
        // "/" is dropped when the path is kept.
        destination.setText(QString::fromStdString(archivePath + "/"));
        archiveChild<QCheckBox>(dialog, "3104").setChecked(false);
        archiveChild<QPushButton>(dialog, "1").click();
    });
    window->command(menu::Backup);
    idle(*window);
    EXPECT_NE(text(window->panes().status()).find("START ***** -> BACKUP ** Copy -> Source **"), std::string::npos);
    EXPECT_NE(text(window->panes().status()).find("End -> Backup finished:- " + archivePath + " has "),
              std::string::npos)
        << text(window->panes().status());
    EXPECT_EQ(readFile(archivePath + "/src.c"), "int a;\n");
    EXPECT_EQ(window->archive().backupPath(), archivePath); // kept without the trailing '/'

    dir.write("src.c", "changed a\n");
    dir.write("src.h", "changed b\n");
    std::vector<std::string> listed;
    whenModalShows([&](QWidget& modal) {
        auto& dialog = dynamic_cast<anvil::RestoreDialog&>(modal);
        EXPECT_EQ(dialog.windowTitle(), "Restore selected files");
        ASSERT_TRUE(waitUntil([&] { return dialog.ready(); }));
        EXPECT_EQ(dialog.state().text(), "Ready...");
        for (int i = 0; i < dialog.list().count(); ++i)
            listed.push_back(dialog.list().item(i)->text().toStdString());
        archiveChild<QCheckBox>(dialog, "3204").setChecked(false);
        // Only the second listed file, src.h, is selected, so only it is restored and src.c keeps
        // its change.
        dialog.list().item(1)->setSelected(true); // b.c only
        archiveChild<QPushButton>(dialog, "1").click();
    });
    window->command(menu::Restore);
    idle(*window);
    EXPECT_EQ(listed, (std::vector<std::string>{dir.file("src.c"), dir.file("src.h")}));
    EXPECT_EQ(readFile(dir.file("src.c")), "changed a\n");
    EXPECT_EQ(readFile(dir.file("src.h")), "int b;\n");
    EXPECT_NE(text(window->panes().status()).find("End -> Restore finished"), std::string::npos);

    // Cancel keeps what was changed; Save Backup options writes it.
    whenModalShows([&](QWidget& dialog) {
        // Checking 3105 and then cancelling still keeps the choice, so Save Backup options stores
        // verify without test, and the restore selection bit reads 0x80.
        archiveChild<QCheckBox>(dialog, "3105").setChecked(true);
        archiveChild<QPushButton>(dialog, "2").click();
    });
    window->command(menu::Backup);
    window->command(menu::SaveBackupOptions);
    anvil::AnvilSettings saved = anvil::readSettings(profile);
    EXPECT_EQ(saved.backupPath, archivePath);
    EXPECT_EQ(saved.verifyFlags & (anvil::verify::BackupTest | anvil::verify::BackupVerify),
              anvil::verify::BackupVerify);
    EXPECT_EQ(saved.verifyFlags & anvil::verify::RestoreSelection, 0x80);
}

// A malformed ANVIL_DISK_SIZE is refused with a STOP line naming it, and nothing is archived.
TEST_F(MainWindowTest, AMalformedDiskSizeRefusesTheBackup) {
    testing_support::TempDir media;
    dir.write("src.c", "int a;\n");
    auto window = open("^projectroot(" + dir.path() + ");\n^files{ src.c; }\n");
    std::string archivePath = media.file("disk");
    ::setenv("ANVIL_DISK_SIZE", "50000x", 1);
    whenModalShows([&](QWidget& dialog) {
        archiveChild<QLineEdit>(dialog, "3103").setText(QString::fromStdString(archivePath));
        archiveChild<QCheckBox>(dialog, "3104").setChecked(false);
        archiveChild<QPushButton>(dialog, "1").click();
    });
    window->command(menu::Backup);
    ::unsetenv("ANVIL_DISK_SIZE");
    idle(*window);
    const std::string stop =
        "STOP - ANVIL_DISK_SIZE=50000x-> must be a whole number of bytes above 0\n";
    EXPECT_TRUE(waitUntil(
        [&] { return text(window->panes().status()).find(stop) != std::string::npos; }))
        << text(window->panes().status());
    EXPECT_FALSE(std::filesystem::exists(archivePath));
    EXPECT_FALSE(window->archive().running());
}

// Commands that wait (about 20 s at most, so a fault fails instead of hanging) for `name` in
// the make file's folder.
std::string awaitFile(const std::string& name) {
    // Each command polls for the file up to 400 times, 0.05 s apart, and exits with 4 if the file
    // never appears.
    return "i=0\n\"while [ ! -e " + name + " ] && [ $i -lt 400 ]\"\ndo sleep 0.05\n"
           "\"i=$((i+1))\"\ndone\n\"test -e " + name + " || exit 4\"\n";
}

// With two job slots the line beside the Status label names the targets running now; it goes
// when the run ends, and the Status window keeps the history of starts.
TEST_F(MainWindowTest, TheStatusLabelLineNamesTheJobsRunningNow) {
    // The second name would be markup if the line took it as such.
    auto window = open("^workpath(.);\n^make(first.o, " + awaitFile("go") + ", 1){}\n" +
                           "^make(<b>second.o, " + awaitFile("go") + ", 1){}\n",
                       {"-J2"});
    QLabel& line = window->panes().runningLine();
    EXPECT_TRUE(line.isHidden());
    window->command(menu::Make);
    ASSERT_TRUE(waitUntil([&] { return line.text() == "Running: first.o, <b>second.o"; }))
        << line.text().toStdString();
    EXPECT_TRUE(line.isVisible());
    EXPECT_EQ(line.textFormat(), Qt::PlainText);
    QTextDocument tip;
    tip.setHtml(line.toolTip());
    EXPECT_EQ(tip.toPlainText().toStdString(),
              dir.file("first.o") + "\n" + dir.file("<b>second.o"));
    EXPECT_EQ(line.y(), window->panes().statusLabel().y()) << "it shares the Status label's row";
    dir.write("go", "");
    idle(*window);
    EXPECT_TRUE(line.isHidden());
    EXPECT_TRUE(line.text().isEmpty());
    std::string status = text(window->panes().status());
    for (const char* target : {"first.o", "<b>second.o"})
        EXPECT_NE(status.find("Running     -> " + dir.file(target) + "\n"), std::string::npos)
            << status;
    EXPECT_NE(status.find("END *****   -> exit(0)"), std::string::npos) << status;
}

// The Running line's tool tip follows the jobs while it shows, and goes when none runs.
TEST_F(MainWindowTest, TheRunningToolTipFollowsTheJobsWhileItShows) {
    // The panes are built on their own, with no main window, to check the tool tip directly.
    anvil::OutputPanes panes(nullptr);
    panes.resize(600, 400);
    panes.show();
    QLabel& line = panes.runningLine();
    auto tipText = [] {
        QTextDocument tip;
        tip.setHtml(QToolTip::text());
        return tip.toPlainText().toStdString();
    };
    // Changing the running list while the tip shows updates its text in place. An empty list hides
    // the tip.
    panes.setRunning({"/p/first.o"});
    QToolTip::showText(line.mapToGlobal(line.rect().center()), line.toolTip(), &line);
    ASSERT_TRUE(waitUntil([] { return QToolTip::isVisible(); }));
    panes.setRunning({"/p/first.o", "/p/second.o"});
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(tipText(), "/p/first.o\n/p/second.o");
    panes.setRunning({"/p/second.o"});
    EXPECT_EQ(tipText(), "/p/second.o");
    panes.setRunning({});
    EXPECT_TRUE(waitUntil([] { return !QToolTip::isVisible(); }));
}

// The box asking for the next disk closes by itself when another medium comes to the archive
// path (here a symbolic link pointed at another folder) or the work is stopped, and still
// closes on OK. Each step is what the user does while one box is open.
TEST_F(MainWindowTest, TheDiskBoxClosesWhenTheNextMediumArrives) {
    testing_support::TempDir media;
    const std::string link = media.file("disk");
    // A new link is made beside the old one and renamed over it, so the archive path switches
    // media in one step. unlink removes any leftover ".new" link.
    auto insert = [&](int n) {
        std::string medium = media.file("media" + std::to_string(n));
        std::filesystem::create_directories(medium);
        std::string next = link + ".new";
        ::unlink(next.c_str());
        ASSERT_EQ(::symlink(medium.c_str(), next.c_str()), 0);
        ASSERT_EQ(::rename(next.c_str(), link.c_str()), 0);
    };
    insert(1);
    // Two files that do not fit one disk together.
    dir.write("one.c", std::string(6000, '1'));
    dir.write("two.c", std::string(6000, '2'));
    ::setenv("ANVIL_DISK_SIZE", "20000", 1);
    auto window = open("^projectroot(" + dir.path() + ");\n^files{ one.c; two.c; }\n");
    ::unsetenv("ANVIL_DISK_SIZE");

    enum class Step { Insert1, Insert2, PressOk, Stop };
    // Runs a backup, takes one step per disk box and returns each box's text and how it closed.
    auto backup = [&](std::vector<Step> steps) {
        std::vector<std::string> boxes;
        QPointer<QMessageBox> open;
        bool pressed = false;
        int waited = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (open) {
                // A box left open long after its step is pressed, so the test ends.
                if (!pressed && ++waited > 1000) {
                    boxes.back() += " (left open)";
                    pressed = true;
                    open->button(QMessageBox::Ok)->click();
                }
                return;
            }
            if (!boxes.empty() && boxes.back().back() != ')')
                boxes.back() += pressed ? " (pressed)" : " (closed by itself)";
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            open = box;
            pressed = false;
            waited = 0;
            boxes.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
            if (steps.empty()) return;
            Step step = steps.front();
            steps.erase(steps.begin());
            if (step == Step::Insert1) insert(1);
            if (step == Step::Insert2) insert(2);
            if (step == Step::Stop) window->archive().interrupt();
            if (step == Step::PressOk) {
                pressed = true;
                box->button(QMessageBox::Ok)->click();
            }
        });
        poll.start(10);
        whenModalShows([&](QWidget& dialog) {
            archiveChild<QLineEdit>(dialog, "3103").setText(QString::fromStdString(link));
            archiveChild<QCheckBox>(dialog, "3104").setChecked(false); // copy, not test
            archiveChild<QPushButton>(dialog, "1").click();
        });
        window->command(menu::Backup);
        idle(*window);
        EXPECT_TRUE(waitUntil([&] { return !open; }));
        // The last box's end is noted.
        EXPECT_TRUE(waitUntil([&] { return boxes.empty() || boxes.back().back() == ')'; }));
        return boxes;
    };
    const std::string ask1 = "Load a disk: Please insert disk 1 of your archive";
    const std::string ask2 = "Load a disk: Please insert disk 2 of your archive";

    // Stopping the work while disk 2 is asked for closes the box by itself and ends the archive
    // run.
    EXPECT_EQ(backup({Step::Stop}), std::vector<std::string>{ask2 + " (closed by itself)"});
    EXPECT_EQ(window->archive().running(), false);

    // Inserting medium 2 closes the first box. Pressing OK on the next box brings another request
    // for disk 1, which closes when medium 1 is inserted. Each medium ends up with its own file.
    EXPECT_EQ(backup({Step::Insert2, Step::PressOk, Step::Insert1}),
              (std::vector<std::string>{ask2 + " (closed by itself)", ask1 + " (pressed)",
                                        ask1 + " (closed by itself)"}));
    std::string status = text(window->panes().status());
    EXPECT_NE(status.find("End -> Backup finished:- " + link), std::string::npos) << status;
    EXPECT_EQ(readFile(media.file("media1") + "/one.c"), std::string(6000, '1'));
    EXPECT_EQ(readFile(media.file("media2") + "/two.c"), std::string(6000, '2'));
}

// Help: every panel the window can open, from a menu item (F1), a dialog's Help button or the
// Help menu, is a panel of its own with real text.

// The words of a panel's text without its markup.
int wordsOf(const char* html) {
    QString text = QString::fromUtf8(html);
    // Tags are removed by pattern, and the words are counted as the pieces between runs of
    // whitespace.
    text.remove(QRegularExpression("<[^>]*>"));
    return static_cast<int>(text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).size());
}

// The panel exists (a missing one gives way to the contents) and says something; the contents
// is the list of every panel.
void expectRealPanel(int id) {
    const anvil::HelpPanel* panel = anvil::findHelpPanel(id);
    // ASSERT returns from this void helper. The contents panel is exempt from the 25-word minimum.
    ASSERT_NE(panel, nullptr) << "panel " << id << " is missing";
    if (id == anvil::kHelpContents) return;
    EXPECT_GE(wordsOf(panel->html), 25) << "panel " << id << " (" << panel->title << ") is thin";
}

// F1 on any menu or item of the window's menu bar, the user menus included, shows a panel that
// explains it; only General help itself shows the general panel.
TEST_F(MainWindowTest, EveryMenuAndItemHasAPanelOfItsOwn) {
    auto window = open(kProject);
    std::vector<int> ids;
    // Each bar entry's id and the ids of its non-separator items are collected. More than 20 are
    // expected, and one id of 8000 or above shows the user menu is on the bar.
    for (QAction* bar : window->menuBar()->actions()) {
        ids.push_back(bar->data().toInt());
        if (bar->menu())
            for (QAction* item : bar->menu()->actions())
                if (!item->isSeparator()) ids.push_back(item->data().toInt());
    }
    ASSERT_GT(ids.size(), 20u);
    EXPECT_NE(std::find_if(ids.begin(), ids.end(), [](int id) { return id >= 8000; }), ids.end())
        << "the user menu is on the bar";
    for (int id : ids) {
        SCOPED_TRACE(id);
        const int panel = anvil::helpPanelForMenu(id);
        expectRealPanel(panel);
        // Only General help may map to the general panel. Any other id that maps there has no
        // panel of its own.
        if (id != menu::GeneralHelp) {
            EXPECT_NE(panel, anvil::kGeneralHelp) << "no panel";
        }
    }
}

// The Help button of every dialog the menus open shows a real panel.
TEST_F(MainWindowTest, EveryDialogsHelpButtonShowsARealPanel) {
    auto window = open(kProject);
    auto pressHelp = [&](QWidget& dialog) {
        QPushButton* help = nullptr;
        // The Help button is found by its text with "&" removed. After clicking it, the help
        // window must show a real panel, and it is switched back to the contents before the next
        // dialog.
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text().remove('&') == "Help") help = b;
        ASSERT_NE(help, nullptr) << "no Help button";
        help->click();
        ASSERT_NE(window->help(), nullptr);
        expectRealPanel(window->help()->panel());
        window->help()->showPanel(anvil::kHelpContents);
    };
    // Each modal dialog gets its Help button pressed, and the test waits for any job the dialog
    // started to end. The viewer and Statistics dialogs are not modal, so they are pressed
    // directly afterwards.
    for (int id : {menu::Backup, menu::Restore, menu::Dependencies, menu::ProductInfo, menu::Jobs}) {
        SCOPED_TRACE(id);
        bool shown = false;
        whenModalShows([&](QWidget& open) {
            shown = true;
            pressHelp(open);
            static_cast<QDialog&>(open).reject();
        });
        window->command(id);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(waitUntil([&] { return !window->busy(); }));
        QApplication::processEvents();
    }
    window->command(menu::View);
    ASSERT_NE(window->viewer(), nullptr);
    pressHelp(*window->viewer());
    window->command(menu::Statistics);
    ASSERT_NE(window->statistics(), nullptr);
    pressHelp(*window->statistics());
}

// The Help menu's own items.
TEST_F(MainWindowTest, TheHelpMenuShowsRealPanels) {
    auto window = open(kProject);
    // Each Help menu item must show a real panel, and Help contents shows the contents panel
    // itself.
    for (int id : {menu::GeneralHelp, menu::UsingHelp, menu::KeysHelp}) {
        SCOPED_TRACE(id);
        window->command(id);
        ASSERT_NE(window->help(), nullptr);
        expectRealPanel(window->help()->panel());
    }
    window->command(menu::HelpContents);
    EXPECT_EQ(window->help()->panel(), anvil::kHelpContents);
}

} // namespace
