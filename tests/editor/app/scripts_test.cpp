// Scripts in the window: the start-up script, Ctrl+R, Alt+X and its dialog, boxes a script asks
// for, Esc ending a run, the menus during a run, script menu entries with their keys, the key
// assignments dialog, close() and option X.
#include "app_fixture.h"

#include "common/message_boxes.h"
#include "editor/app/edit_window.h"
#include "editor/app/script_dialog_box.h"
#include "editor/app/script_dialogs.h"
#include "editor/app/script_window.h"
#include "editor/core/command_ids.h"
#include "editor/core/editor.h"
#include "editor/dispatch/commands.h"
#include "editor/dispatch/menu_state.h"
#include "qt_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

namespace {

using app_testing::WindowTest;
using quillet::app::MainWindow;
namespace cmd = quillet::cmd;
namespace mb = platform::mb;

template <class W> W* control(QWidget& dialog, int id) {
    return dialog.findChild<W*>(QString::number(id));
}

class ScriptWindowTest : public WindowTest {
protected:
    // Serves the run's requests until every run asked for so far has ended and the window has
    // taken in its end (the end notice goes out before the count; an action that started no
    // run leaves nothing to wait for).
    void waitForRun(MainWindow& window) {
        const quillet::script::ScriptEngine& engine = window.scripts()->engine();
        EXPECT_TRUE(testing_support::waitUntil(
            [&] { return engine.runsEnded() >= engine.runsRequested(); }));
        settle();
    }
    static bool menuOn(MainWindow& window, int submenu) {
        return window.menu(submenu)->menuAction()->isEnabled();
    }
    void typeScript(MainWindow& window, const std::string& text) {
        window.scripts()->dialogState().typedScript = text;
    }
    // The texts of the Script menu's items from setmenu.
    std::vector<std::string> scriptEntries(MainWindow& window) {
        std::vector<std::string> texts;
        for (QAction* a : window.menu(quillet::submenu::Script)->actions())
            if (a->data().toInt() >= cmd::ScriptEntryFirst)
                texts.push_back(a->text().toStdString());
        return texts;
    }
};

TEST_F(ScriptWindowTest, TheStartupScriptRunsAndCtrlRRunsItAgain) {
    dir.write("MAIN.SCR", "ins(\"ab\", 1);\n");
    auto window = open();
    waitForRun(*window);
    EXPECT_EQ(state(*window), "ab|");
    keys(*window, "C-r");
    waitForRun(*window);
    EXPECT_EQ(state(*window), "abab|");
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ScriptWindowTest, AltXRunsTheTypedScriptAndItsBoxesAreAnswered) {
    auto window = openText("|");
    keys(*window, "A-x"); // nothing typed yet: an empty run, no dialog
    waitForRun(*window);
    EXPECT_EQ(state(*window), "|");
    typeScript(*window, "if(ok_box(\"Title\", \"Go on?\", question)) { ins(\"yes\", 1); }"
                        "else() { ins(\"no\", 1); }");
    boxes.answers = {mb::IdCancel, mb::IdOk};
    keys(*window, "A-x");
    waitForRun(*window);
    keys(*window, "A-x");
    waitForRun(*window);
    EXPECT_EQ(state(*window), "noyes|");
    EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"Title | Go on?", "Title | Go on?"}));
}

TEST_F(ScriptWindowTest, EscEndsAnEndlessRunAndTheMenusFollowTheRun) {
    auto window = openText("|");
    typeScript(*window, "while(1) { set(hp1, 1); }");
    keys(*window, "A-x");
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return !menuOn(*window, quillet::submenu::Script); }));
    EXPECT_FALSE(menuOn(*window, quillet::submenu::Options));
    EXPECT_FALSE(menuOn(*window, quillet::submenu::Tools));
    EXPECT_TRUE(menuOn(*window, quillet::submenu::Edit));
    keys(*window, "C-r"); // refused during the run
    // Only the press: the release of a real key goes to the error box that comes up.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window->editWindow(), &press);
    waitForRun(*window);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].substr(0, boxes.boxes[0].find(" | ")), "script interrupted by user");
    EXPECT_TRUE(menuOn(*window, quillet::submenu::Options));
    // That Escape does not stop the next run.
    typeScript(*window, "ins(\"next\", 1);");
    keys(*window, "A-x");
    waitForRun(*window);
    EXPECT_EQ(state(*window), "next|");
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

// Esc that answers a box the script showed is the box's answer only: its press reaches the
// program while the box is up, its release after the box has gone, and the run goes on.
TEST_F(ScriptWindowTest, EscThatAnswersAScriptsBoxDoesNotStopTheRun) {
    auto window = openText("|");
    QWidget box; // stands for the box that has the keyboard
    common::setBoxPresenter([&box](QWidget*, std::string_view, std::string_view, int) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &press);
        return mb::IdCancel;
    });
    typeScript(*window, "if(ok_box(\"Title\", \"Go on?\", question)) { ins(\"yes\", 1); }"
                        "else() { ins(\"no\", 1); } ins(\" and on\", 1);");
    keys(*window, "A-x");
    waitForRun(*window);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window->editWindow(), &release);
    EXPECT_EQ(state(*window), "no and on|");
}

// A script's dialog box: its controls as the script built them, sized in dialog units and
// centred; the actions run on the script thread while the box stays up and change its
// controls; the first button ends it with its id. The progress window stays up meanwhile and
// goes with the run.
TEST_F(ScriptWindowTest, AScriptDialogBoxShowsItsControlsAndRunsTheirActions) {
    auto window = openText("|");
    typeScript(*window,
               "pc_bar(\"Steps\", 1, 4); pc_set(3);"
               "dlgbox(\"Header\", 160, okcancel) {"
               " control(1, static, \"Name:\") { }"
               " control(2, entry, \"main\", 1, 40) { }"
               " control(3, chkbox, \"Upper\", 1, 0) { ctrlsettxt(1, strf(\"%d\", ctrlgetchk(3))); }"
               " control(4, push, \"Insert\") { ins(ctrlgettxt(2, 1), 1); "
               "ctrlenable(4, 0); } }"
               "ins(strf(\" =%d\", dlgexit), 1);");
    keys(*window, "A-x");
    quillet::app::ScriptDialogBox* box = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] {
        box = window->scripts()->dialogBox();
        return box && box->isVisible();
    }));
    EXPECT_EQ(box->windowTitle(), "Header");
    EXPECT_EQ(box->size(), QSize(box->unitsX(160), box->unitsY(32 + 10 + 14 + 12 + 16)));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((box->frameGeometry().center() - screen.center()).manhattanLength(), 4);
    auto* label = control<QLabel>(*box, 6001);
    auto* entry = control<QLineEdit>(*box, 6002);
    auto* check = control<QCheckBox>(*box, 6003);
    auto* push = control<QPushButton>(*box, 6004);
    ASSERT_TRUE(label && entry && check && push);
    EXPECT_EQ(entry->text(), "main");
    EXPECT_EQ(entry->maxLength(), 40);
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(entry),
                       static_cast<QWidget*>(check), static_cast<QWidget*>(push)})
        EXPECT_TRUE(box->rect().contains(w->geometry())) << w->objectName().toStdString();
    ASSERT_NE(window->scripts()->progressWindow(), nullptr);
    EXPECT_EQ(window->scripts()->progressWindow()->windowTitle(), "Steps");

    check->click();
    EXPECT_TRUE(testing_support::waitUntil([&] { return label->text() == "1"; }));
    entry->setText("lib");
    push->click();
    EXPECT_TRUE(testing_support::waitUntil([&] { return !push->isEnabled(); }));
    control<QPushButton>(*box, 1)->click();
    waitForRun(*window);
    EXPECT_EQ(state(*window), "lib =1|");
    EXPECT_EQ(window->scripts()->dialogBox(), nullptr);
    EXPECT_EQ(window->scripts()->progressWindow(), nullptr);
    EXPECT_TRUE(boxes.boxes.empty());
}

// Escape in a script's dialog box ends the run; the box goes before the error box comes. A box
// narrower than its buttons is widened to show them whole.
TEST_F(ScriptWindowTest, EscInAScriptDialogBoxInterruptsTheRun) {
    auto window = openText("|");
    typeScript(*window, "dlgbox(\"Ask\", 100, yesnocancel) { } ins(\"not reached\", 1);");
    keys(*window, "A-x");
    quillet::app::ScriptDialogBox* box = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] {
        box = window->scripts()->dialogBox();
        return box && box->isVisible();
    }));
    QPushButton* cancel = control<QPushButton>(*box, 2);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(box->rect().contains(cancel->geometry()));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    waitForRun(*window);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], "script interrupted by user | dlgbox(\"Ask\", 100, yesnocancel)");
    EXPECT_EQ(state(*window), "|");
    EXPECT_EQ(window->scripts()->dialogBox(), nullptr);
}

// kbhit: a key pressed in the editor during the run (the key that started it does not count).
// Characters are typed during a run, as the key map allows.
TEST_F(ScriptWindowTest, AKeyPressedInTheEditorIsSeenByKbhit) {
    auto window = openText("|");
    typeScript(*window, "while(kbhit == 0) { set(hp1, 1); } ins(\"hit\", 1);");
    keys(*window, "A-x");
    ASSERT_FALSE(window->scripts()->idle());
    keys(*window, "q");
    waitForRun(*window);
    EXPECT_EQ(state(*window), "qhit|");
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ScriptWindowTest, TheExecuteDialogKeepsRunsOrForgetsTheText) {
    auto window = openText("|");
    struct Case {
        int button;
        const char* typed;
        const char* kept;
        const char* text;
    };
    const Case cases[] = {
        {quillet::app::kExecuteScriptButton, "ins(\"1\", 1);", "ins(\"1\", 1);", "1|"},
        {mb::IdOk, "ins(\"2\", 1);", "ins(\"2\", 1);", "1|"},
        {mb::IdCancel, "ins(\"3\", 1);", "ins(\"2\", 1);", "1|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        testing_support::whenModalShows([&c](QWidget& dialog) {
            EXPECT_EQ(dialog.objectName(), "3500");
            control<QPlainTextEdit>(dialog, quillet::app::kExecuteScriptField)
                ->setPlainText(c.typed);
            control<QPushButton>(dialog, c.button)->click();
        });
        quillet::dispatchCommand(window->dispatcher(), cmd::ExecuteScript);
        waitForRun(*window);
        EXPECT_EQ(window->scripts()->dialogState().typedScript, c.kept);
        EXPECT_EQ(state(*window), c.text);
    }
    // What Ok kept runs with the next Alt+X.
    keys(*window, "A-x");
    waitForRun(*window);
    EXPECT_EQ(state(*window), "12|");
}

// The Set Execute Script field takes no more than a run can take (1023 bytes of UTF-8): an
// insertion keeps the part that fits, and what the field held stays.
TEST_F(ScriptWindowTest, TheExecuteDialogsFieldRefusesTextBeyondItsLimit) {
    auto window = openText("|");
    const std::string a1020(1020, 'a');
    struct Case {
        const char* what;
        std::string before;
        int at; // where the text goes in
        std::string typed;
        std::string after;
    };
    const Case cases[] = {
        {"a paste into the empty field", "", 0, std::string(1100, 'p'), std::string(1023, 'p')},
        {"typing at the start of a nearly full field", a1020, 0, "bcdef", "bcd" + a1020},
        {"typing in the middle", a1020, 10, "xyz!", a1020.substr(0, 10) + "xyz" + a1020.substr(10)},
        {"two-byte characters", a1020 + "a", 0, "\xC3\xA9\xC3\xA9", "\xC3\xA9" + a1020 + "a"},
        {"a four-byte character that does not fit", a1020, 1020, "\xF0\x9F\x98\x80", a1020},
        {"text that fits", "", 0, "ins(\"x\", 1);", "ins(\"x\", 1);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        typeScript(*window, c.before);
        testing_support::whenModalShows([&c](QWidget& dialog) {
            auto* field = control<QPlainTextEdit>(dialog, quillet::app::kExecuteScriptField);
            QTextCursor cursor = field->textCursor();
            cursor.setPosition(c.at);
            cursor.insertText(QString::fromStdString(c.typed));
            control<QPushButton>(dialog, mb::IdOk)->click();
        });
        quillet::dispatchCommand(window->dispatcher(), cmd::ExecuteScript);
        settle();
        EXPECT_EQ(window->scripts()->dialogState().typedScript, c.after);
    }
}

TEST_F(ScriptWindowTest, ScriptMenuEntriesAndKeysRunTheirScripts) {
    dir.write("ONE.SCR", "ins(\"1\", 1);\n");
    dir.write("TWO.SCR", "ins(\"2\", 1);\n");
    dir.write("KEY.SCR", "ins(\"k\", 1);\n");
    dir.write("MAIN.SCR", "setmenu(\"~One\", \"ONE.SCR\"); setmenu(\"Two & more\", \"TWO.SCR\");"
                          "setkey(k, \"KEY.SCR\");\n");
    auto window = openText("|");
    waitForRun(*window);
    EXPECT_EQ(scriptEntries(*window),
              (std::vector<std::string>{"&One\tAlt+1", "Two && more\tAlt+2"}));
    keys(*window, "A-2");
    waitForRun(*window);
    keys(*window, "A-3"); // no third entry: nothing runs
    waitForRun(*window);
    window->action(cmd::ScriptEntryFirst)->trigger();
    waitForRun(*window);
    keys(*window, "C-S-k");
    waitForRun(*window);
    EXPECT_EQ(state(*window), "21k|");
    EXPECT_TRUE(boxes.boxes.empty());
    // A letter without a script shows the load failure and runs nothing.
    keys(*window, "C-S-q");
    waitForRun(*window);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].substr(0, 3), " | ");

    typeScript(*window, "freemenu(); freemenu();");
    keys(*window, "A-x");
    waitForRun(*window);
    EXPECT_EQ(scriptEntries(*window), std::vector<std::string>{});
}

TEST_F(ScriptWindowTest, TheKeyAssignmentsDialogRunsTheChosenScript) {
    dir.write("B.SCR", "ins(\"b\", 1);\n");
    dir.write("other.scr", "ins(\"o\", 1);\n");
    dir.write("MAIN.SCR", "setkey(b, \"B.SCR\");\n");
    auto window = openText("|");
    waitForRun(*window);
    // The key list: Ctrl+Shift+B's line runs its script.
    testing_support::whenModalShows([](QWidget& dialog) {
        auto* list = control<QListWidget>(dialog, quillet::app::kKeyAssignmentsList);
        ASSERT_EQ(list->count(), 26);
        EXPECT_EQ(list->item(0)->text(), "Ctrl+Shift+A = ");
        EXPECT_EQ(list->item(1)->text(), "Ctrl+Shift+B = B.SCR");
        // Nothing is chosen when the list opens, nor by the focus frame alone: Execute (and
        // Enter on the list) then keeps the dialog open and runs nothing.
        EXPECT_TRUE(list->selectedItems().isEmpty());
        list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        control<QPushButton>(dialog, mb::IdOk)->click();
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        list->setCurrentRow(1);
        control<QPushButton>(dialog, mb::IdOk)->click();
    });
    quillet::dispatchCommand(window->dispatcher(), cmd::ScriptKeycodes);
    waitForRun(*window);
    EXPECT_EQ(state(*window), "b|");
    // Every script file, a choice the dialog remembers.
    testing_support::whenModalShows([](QWidget& dialog) {
        control<QCheckBox>(dialog, quillet::app::kAllScriptsBox)->setChecked(true);
        auto* list = control<QListWidget>(dialog, quillet::app::kKeyAssignmentsList);
        std::vector<std::string> names;
        for (int i = 0; i < list->count(); ++i)
            names.push_back(list->item(i)->text().toStdString());
        EXPECT_EQ(names, (std::vector<std::string>{"B.SCR", "MAIN.SCR", "other.scr"}));
        list->setCurrentRow(2);
        control<QPushButton>(dialog, mb::IdOk)->click();
    });
    quillet::dispatchCommand(window->dispatcher(), cmd::ScriptKeycodes);
    waitForRun(*window);
    EXPECT_EQ(state(*window), "bo|");
    EXPECT_TRUE(window->scripts()->dialogState().allScripts);
}

TEST_F(ScriptWindowTest, CloseInAScriptAndOptionXCloseTheWindow) {
    dir.write("QUIT.SCR", "ins(\"x\", 1); file(save, \"\");\n");
    quillet::StartOptions options;
    options.fileName = dir.write("text.c", "");
    options.script = "QUIT.SCR";
    options.exitAfterScript = true;
    auto window = open(options);
    // The start-up run may have ended, and closed the window, while open() settled.
    EXPECT_TRUE(testing_support::waitUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(testing_support::readFile(dir.file("text.c")).substr(0, 1), "x");

    auto second = openText("|");
    bool secondClosed = false;
    second->closed = [&] { secondClosed = true; };
    typeScript(*second, "close();");
    keys(*second, "A-x");
    EXPECT_TRUE(testing_support::waitUntil([&] { return secondClosed; }));

    // Closing the window during a run stops the run first, then closes.
    auto third = openText("|");
    bool thirdClosed = false;
    third->closed = [&] { thirdClosed = true; };
    typeScript(*third, "while(1) { set(hp1, 1); }");
    keys(*third, "A-x");
    ASSERT_FALSE(third->scripts()->idle());
    third->close();
    EXPECT_TRUE(testing_support::waitUntil([&] { return thirdClosed; }));
    EXPECT_TRUE(third->scripts()->idle());
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{});
}

} // namespace
