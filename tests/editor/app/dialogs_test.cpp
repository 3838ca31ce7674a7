// The dialogs: settings that go through a dialog into quillet.ini and come back in the next
// window with their exact sizes, Goto Line, De-Tab All with its worker, the Extended Characters
// and Undo List dialogs, the Find dialogs' copies, and help.
#include "app_fixture.h"

#include "common/message_boxes.h"
#include "editor/app/detab_dialog.h"
#include "editor/app/edit_window.h"
#include "editor/app/extended_characters.h"
#include "editor/app/file_chooser.h"
#include "editor/app/find_window.h"
#include "editor/app/font_dialog.h"
#include "editor/app/help_panels.h"
#include "editor/app/info_dialogs.h"
#include "editor/app/script_dialogs.h"
#include "editor/app/settings_windows.h"
#include "editor/app/undo_list_dialog.h"
#include "editor/core/editor.h"
#include "editor/core/settings_word.h"
#include "editor/dispatch/commands.h"
#include "editor/files/editor_eas.h"
#include "editor/files/ownership_claim.h"
#include "editor/settings/settings_dialogs.h"
#include "editor/settings/settings_records.h"
#include "platform/ea.h"
#include "platform/profile.h"
#include "qt_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <filesystem>

#include <sys/xattr.h>

namespace {

using app_testing::WindowTest;
using quillet::app::MainWindow;
namespace cmd = quillet::cmd;

// Controls are found by an object name equal to their numeric id, so `control<QPushButton>(d, 1)`
// is the OK button. The result is null when no child of that type has the name.
template <class W> W* control(QWidget& dialog, int id) {
    return dialog.findChild<W*>(QString::number(id));
}

class DialogTest : public WindowTest {
protected:
    // Runs command `id`, whose modal dialog `fill` fills in; then "~Ok" (id 1) is pressed.
    void fillIn(MainWindow& window, int id, std::function<void(QWidget&)> fill) {
        // The hook must be set before dispatching, because the modal dialog runs inside
        // `dispatchCommand`. The hook fills the dialog in and clicks OK from within it.
        testing_support::whenModalShows([fill](QWidget& dialog) {
            fill(dialog);
            control<QPushButton>(dialog, 1)->click();
        });
        quillet::dispatchCommand(window.dispatcher(), id);
        settle();
    }
    // A key of quillet.ini as stored, or nothing.
    std::optional<std::string> stored(const char* key) {
        // The profile is opened from disk on each call, so only what the window has actually
        // written to quillet.ini is seen.
        platform::Profile profile(dir.file("quillet.ini"));
        return profile.queryData(quillet::kSettingsApplication, key);
    }
    void closeWindow(std::unique_ptr<MainWindow>& window) {
        // The window is closed before it is destroyed. The tests check `stored()` keys only after
        // this step, relying on it to have written quillet.ini.
        window->close();
        window.reset();
    }
};

// A label's "~" mnemonic only shows (and works) when the label names its field: no dialog shows
// a stray "&".
TEST_F(DialogTest, LabelsWithAMnemonicNameTheirField) {
    auto window = openText("a\tb|");
    // Each of these commands opens a modal dialog, which the hook inspects and then rejects.
    for (int id : {cmd::GotoLine, cmd::DeTabAll, cmd::ParseProfile, cmd::Tabs, cmd::ScriptPath}) {
        SCOPED_TRACE(id);
        int labels = 0;
        testing_support::whenModalShows([&labels](QWidget& dialog) {
            for (QLabel* label : dialog.findChildren<QLabel*>()) {
                // Only labels whose text holds '&' have a mnemonic. Each of those must have a
                // buddy, the field the mnemonic moves to.
                if (!label->text().contains('&')) continue;
                ++labels;
                EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
            }
            // Rejecting closes the dialog without applying anything, so the next command starts
            // from the same window.
            static_cast<QDialog&>(dialog).reject();
        });
        quillet::dispatchCommand(window->dispatcher(), id);
        settle();
        // Each dialog must have at least one such label, so a dialog without them fails instead of
        // passing with nothing checked.
        EXPECT_GT(labels, 0);
    }
}

// The start-up script path is taken only as a full path to a file: anything else is explained
// in a box and the dialog stays open with what was typed.
TEST_F(DialogTest, TheScriptPathDialogKeepsAPathThatCannotBeTheScripts) {
    // The folder is created so that the second candidate path names an existing folder rather than
    // a missing file.
    std::filesystem::create_directories(dir.file("scripts"));
    const std::string wanted = dir.file("scripts/MAIN.SCR");
    std::vector<std::string> fields; // the field after each refused OK
    testing_support::whenModalShows([&](QWidget& dialog) {
        // Three tries are made in one dialog session: a bare name, then a folder, then the wanted
        // file. After each OK, the dialog's visibility shows whether the path was refused.
        for (const std::string& typed : {std::string("MAIN.SCR"), dir.file("scripts"), wanted}) {
            auto* field = control<QLineEdit>(dialog, quillet::app::kScriptPathField);
            field->setText(QString::fromStdString(typed));
            control<QPushButton>(dialog, 1)->click();
            // Only a refused OK leaves the dialog open, so `fields` collects exactly the texts
            // kept after the two refusals.
            if (dialog.isVisible()) fields.push_back(field->text().toStdString());
        }
    });
    // The hook's last try is accepted, so the call returns the typed path and not the
    // "/x/MAIN.SCR" passed in.
    EXPECT_EQ(quillet::app::askStartupScriptPath(nullptr, "/x/MAIN.SCR", {}), wanted);
    EXPECT_EQ(fields, (std::vector<std::string>{"MAIN.SCR", dir.file("scripts")}));
    // One explaining box is recorded per refusal, in the order the paths were tried.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_NE(boxes.boxes[0].find("must be a full path"), std::string::npos) << boxes.boxes[0];
    EXPECT_NE(boxes.boxes[1].find("is a folder"), std::string::npos) << boxes.boxes[1];

    // Options > Script path keeps its old path on a refused one.
    auto window = openText("x|");
    // The path before the dialog opens; a refused path followed by Cancel must leave it unchanged.
    const std::string before = window->settingsStore().settings().scriptPath;
    fillIn(*window, cmd::ScriptPath, [](QWidget& d) {
        control<QLineEdit>(d, quillet::app::kScriptPathField)->setText("relative/MAIN.SCR");
        control<QPushButton>(d, 1)->click();
        // A relative path is refused and the dialog stays visible. It is then rejected, so OK
        // never applies, even though `fillIn` clicks OK after the hook.
        EXPECT_TRUE(d.isVisible());
        static_cast<QDialog&>(d).reject();
    });
    EXPECT_EQ(window->settingsStore().settings().scriptPath, before);
}

TEST_F(DialogTest, SettingsRoundTripThroughTheProfile) {
    auto window = openText("x|");
    // Field 3202 of the Tabs dialog holds the tab size.
    fillIn(*window, cmd::Tabs, [](QWidget& d) { control<QLineEdit>(d, 3202)->setText("6"); });
    EXPECT_EQ(quillet::workingTabSize(window->editor()), 6u);
    fillIn(*window, cmd::FileManagement, [](QWidget& d) {
        control<QCheckBox>(d, 3811)->setChecked(true);  // save the EOF character
        control<QCheckBox>(d, 3814)->setChecked(false); // parsing off
    });
    fillIn(*window, cmd::ParseProfile, [](QWidget& d) {
        control<QLineEdit>(d, quillet::app::kParseCommandField)->setText("cc -c $$(file)");
        control<QCheckBox>(d, quillet::app::kTemporaryCopyBox)->setChecked(true);
    });
    fillIn(*window, cmd::Autosave, [](QWidget& d) {
        control<QCheckBox>(d, quillet::app::kAutosaveEnableBox)->setChecked(true);
        control<QLineEdit>(d, quillet::app::kAutosaveField)->setText("250");
    });
    // The settings word is read once all four dialogs have applied, then compared bit by bit and,
    // later, with the stored Flags key.
    std::uint32_t flags = window->editor().settings;
    EXPECT_TRUE(flags & quillet::setting::kSaveEofCharacter);
    EXPECT_FALSE(flags & quillet::setting::kParsingEnabled);
    EXPECT_TRUE(flags & quillet::setting::kParseTemporaryCopy);
    EXPECT_TRUE(flags & quillet::setting::kAutosave);
    // This sets the background colour that the second window must read back as 0x010203.
    window->dropColour(QColor(1, 2, 3));
    closeWindow(window);

    // Every binary key has its exact size.
    EXPECT_EQ(stored("Flags"), quillet::wordBytes(flags));
    ASSERT_TRUE(stored("Tabsize"));
    // The stored word is 6 << 16 | 4, that is 0x00060004 or 393220, with the working size 6 in its
    // high half and 4 in its low half.
    EXPECT_EQ(quillet::wordFromBytes(*stored("Tabsize")), 6u << 16 | 4u); // true tabs: high word
    EXPECT_EQ(stored("Autosave Count"), quillet::wordBytes(250));
    ASSERT_TRUE(stored("Color"));
    EXPECT_EQ(stored("Color")->size(), quillet::kColorTableSize);
    // The command is stored with a terminating NUL byte, and the comparison includes that byte.
    EXPECT_EQ(stored("Parse Command"), std::string("cc -c $$(file)") + '\0');

    // The second window uses the same test folder and therefore the same quillet.ini, so every
    // value here must come from the profile written on close.
    auto again = openText("y|");
    EXPECT_EQ(again->editor().settings, flags);
    EXPECT_EQ(quillet::workingTabSize(again->editor()), 6u);
    EXPECT_EQ(again->session().autosaveCount, 250u);
    EXPECT_EQ(again->settingsStore().settings().parseCommand, "cc -c $$(file)");
    EXPECT_EQ(again->settingsStore().settings().colors.background.rgb, 0x010203u);
}

TEST_F(DialogTest, TabSizesOutsideTheirRangeAreRefused) {
    auto window = openText("x|");
    // "0" is out of range and "abc" is not a number. Both are refused; Cancel (id 2) then closes
    // the dialog and the tab size stays at 8.
    for (const char* field : {"0", "abc"}) {
        SCOPED_TRACE(field);
        testing_support::whenModalShows([field](QWidget& d) {
            control<QLineEdit>(d, 3202)->setText(field);
            control<QPushButton>(d, 1)->click(); // refused: the dialog stays
            EXPECT_TRUE(d.isVisible());
            control<QPushButton>(d, 2)->click();
        });
        quillet::dispatchCommand(window->dispatcher(), cmd::Tabs);
        EXPECT_EQ(quillet::workingTabSize(window->editor()), 8u);
    }
    // An overlarge value is not refused but limited: 900 gives a tab size of 512.
    fillIn(*window, cmd::Tabs, [](QWidget& d) { control<QLineEdit>(d, 3202)->setText("900"); });
    EXPECT_EQ(quillet::workingTabSize(window->editor()), 512u);
}

TEST_F(DialogTest, GotoLineGoesThereAndRemembersTheText) {
    auto window = openText("one\ntwo\nthree|");
    fillIn(*window, cmd::GotoLine,
           [](QWidget& d) { control<QLineEdit>(d, quillet::app::kGotoLineField)->setText("2,2"); });
    EXPECT_EQ(state(*window), "one\ntw|o\nthree");
    // The dialog opens again with the last text typed, and OK applies it again.
    fillIn(*window, cmd::GotoLine, [](QWidget& d) {
        EXPECT_EQ(control<QLineEdit>(d, quillet::app::kGotoLineField)->text(), "2,2");
    });
}

TEST_F(DialogTest, DeTabAllExpandsOnItsWorkerAndCloses) {
    auto window = openText("\tab\nc\td|");
    // Typing 'x' and undoing it leaves a redo step behind; after De-Tab All, `redoAvailable` must
    // be false.
    keys(*window, "x A-Bksp"); // an undo step, which De-Tab All drops
    testing_support::whenModalShows([](QWidget& d) {
        // The De-Tab dialog is named 3050, like the other controls found by their ids.
        EXPECT_EQ(d.objectName(), "3050");
        control<QLineEdit>(d, quillet::app::kDetabField)->setText("4");
        control<QPushButton>(d, quillet::app::kDetabStartButton)->click();
    });
    quillet::dispatchCommand(window->dispatcher(), cmd::DeTabAll);
    // With tab size 4, the leading tab becomes four blanks. In "c\td", 'c' fills column 0, so the
    // tab reaching column 4 becomes three blanks. The cursor ends at the start.
    EXPECT_EQ(state(*window), "|    ab\nc   d");
    // The worker has already finished by the time `dispatchCommand` returns, so the text can be
    // checked at once.
    EXPECT_FALSE(window->editor().workerRunning);
    EXPECT_FALSE(window->undoStore()->redoAvailable());
    // A title ending in " *" marks the buffer as changed.
    EXPECT_TRUE(window->windowTitle().endsWith(" *"));
}

TEST_F(DialogTest, ExtendedCharactersTypeInTheBuffersEncodingAndOpenOnce) {
    auto window = openText("a|");
    // The first A-d opens the modeless dialog; the second must bring back the same object instead
    // of opening another.
    keys(*window, "A-d");
    QDialog* dialog = window->modelessDialog(quillet::Dialog::ExtendedCharacters);
    ASSERT_NE(dialog, nullptr);
    keys(*window, "A-d");
    EXPECT_EQ(window->modelessDialog(quillet::Dialog::ExtendedCharacters), dialog);
    EXPECT_EQ(dialog->findChildren<QPushButton*>().size(), 31 + 127 + 2);
    QPushButton* e = control<QPushButton>(*dialog, quillet::app::kCharacterButtonBase + 130);
    ASSERT_NE(e, nullptr);
    // The character button at base + 130 shows "é". Clicking it types that character in the
    // buffer's encoding, which gives two bytes of UTF-8 here.
    EXPECT_EQ(e->text(), "é");
    e->click();
    control<QPushButton>(*dialog, quillet::app::kCharacterButtonBase + 16)->click();
    EXPECT_EQ(bytes(*window), "a\xC3\xA9\x10"); // UTF-8 text; 16 is a control byte
}

TEST_F(DialogTest, UndoListShowsTheStepsAndUndoesToTheChosenOne) {
    auto window = openText("|");
    // "ab" is typed; Left moves between 'a' and 'b'; 'c' is typed there, making "acb"; Right and
    // Bksp delete 'b', leaving "ac". That makes three steps, plus the "Undo everything" row, for
    // four rows.
    keys(*window, "a b Left c Right Bksp"); // typing, typing elsewhere, a backspace
    keys(*window, "C-u");
    auto* dialog = dynamic_cast<quillet::app::UndoListDialog*>(
        window->modelessDialog(quillet::Dialog::UndoList));
    ASSERT_NE(dialog, nullptr);
    QListWidget& list = dialog->list();
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.item(0)->text(), "< Undo everything >");
    EXPECT_EQ(list.item(1)->text(), "Undo Typing @0: 2 chars (--> 0)");
    // Index 3 is the last step, meaning every step is done.
    EXPECT_EQ(dialog->currentIndex(), 3);
    list.setCurrentRow(1);
    // Undoing to row 1 keeps only the first step, which gives "ab", and makes row 1 the current
    // index.
    control<QPushButton>(*dialog, quillet::app::kUndoButton)->click();
    EXPECT_EQ(bytes(*window), "ab");
    EXPECT_EQ(dialog->currentIndex(), 1);
    list.setCurrentRow(3);
    // Redoing to row 3 replays the second and third steps, giving back "ac".
    control<QPushButton>(*dialog, quillet::app::kRedoButton)->click();
    EXPECT_EQ(bytes(*window), "ac");
}

// A long run of steps lets the events in between its slices: an Esc pressed (and let go) while
// it runs stops it before its next step, and the dialog stays open; without Esc it runs to the end.
TEST_F(DialogTest, EscStopsALongUndoListRun) {
    auto window = openText("|");
    std::string typing;
    // After each 'x', Left moves the cursor before it, so the next 'x' is typed elsewhere and
    // every character becomes a separate undo step: 40 steps.
    for (int i = 0; i < 40; ++i)
        typing += "x Left "; // each character typed elsewhere: a step of its own
    keys(*window, typing);
    keys(*window, "C-u");
    auto* dialog = dynamic_cast<quillet::app::UndoListDialog*>(
        window->modelessDialog(quillet::Dialog::UndoList));
    ASSERT_NE(dialog, nullptr);
    // A slice of 0 runs one step and then lets events through, so the Esc can land between steps.
    dialog->setStepSlice(0); // one step, then the events
    auto* undo = control<QPushButton>(*dialog, quillet::app::kUndoButton);

    dialog->list().setCurrentRow(0); // "< Undo everything >"
    undo->click();
    EXPECT_TRUE(dialog->running());
    EXPECT_FALSE(undo->isEnabled());
    // The Esc arrives after the first step only: one 'x' is gone, leaving 39 and index 39, and the
    // Undo button is enabled again.
    QTest::keyClick(dialog, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(dialog->running());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(bytes(*window), std::string(39, 'x'));
    EXPECT_EQ(dialog->currentIndex(), 39);
    EXPECT_TRUE(undo->isEnabled());

    dialog->list().setCurrentRow(0);
    undo->click();
    // Without Esc, the run goes on through its slices until it ends, so the test waits for
    // `running()` to turn false.
    EXPECT_TRUE(testing_support::waitUntil([&] { return !dialog->running(); }));
    settle();
    EXPECT_EQ(bytes(*window), "");
    // Once every step is undone, row 0 reads "< nothing to undo >".
    EXPECT_EQ(dialog->list().item(0)->text(), "< nothing to undo >");
}

TEST_F(DialogTest, UndoListItemsAreDrawnByTheirPlace) {
    QPalette palette;
    // With both flags true the background is the palette's Highlight. With only the second flag
    // true it is red. With both false it is the palette's Base.
    EXPECT_EQ(quillet::app::undoItemColours(palette, true, true).background,
              palette.color(QPalette::Highlight));
    EXPECT_EQ(quillet::app::undoItemColours(palette, false, true).background, QColor(Qt::red));
    EXPECT_EQ(quillet::app::undoItemColours(palette, false, false).background,
              palette.color(QPalette::Base));
}

// Minimized, Find hides "~Find" and "Change ~all" and Extended Characters its "~Cancel"; restored,
// they show again (and Find takes the focus).
TEST_F(DialogTest, MinimizedDialogsHideTheirButtons) {
    auto window = openText("|cat dog");
    // C-f opens a Find window and A-d opens Extended Characters, so both dialogs exist for the
    // table below.
    keys(*window, "C-f A-d");
    QDialog* find = window->findWindow(3);
    QDialog* extended = window->modelessDialog(quillet::Dialog::ExtendedCharacters);
    ASSERT_NE(find, nullptr);
    ASSERT_NE(extended, nullptr);
    struct {
        const char* what;
        QDialog* dialog;
        std::vector<int> hidden, kept;
    } cases[] = {
        {"Find",
         find,
         {quillet::kFindButton, quillet::kChangeAllButton},
         {quillet::kChangeButton, quillet::kChangeThenFindButton, quillet::kCancelButton}},
        {"Extended Characters",
         extended,
         {quillet::mb::IdCancel},
         {quillet::app::kCharacterButtonBase + 130}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // While minimized, the `hidden` buttons must be hidden and the `kept` ones must stay
        // visible.
        c.dialog->showMinimized();
        settle();
        for (int id : c.hidden)
            EXPECT_TRUE(control<QPushButton>(*c.dialog, id)->isHidden()) << id;
        for (int id : c.kept)
            EXPECT_FALSE(control<QPushButton>(*c.dialog, id)->isHidden()) << id;
        // The main window is activated before the restore, so Find being active afterwards comes
        // from its own restore.
        window->activateWindow();
        c.dialog->showNormal();
        settle();
        for (int id : c.hidden)
            EXPECT_FALSE(control<QPushButton>(*c.dialog, id)->isHidden()) << id;
        if (c.dialog == find) {
            EXPECT_EQ(QApplication::activeWindow(), find); // takes the focus
        }
    }
}

TEST_F(DialogTest, FindDialogsOpenInUpToThreeCopiesAndFind) {
    auto window = openText("|cat dog cat");
    // Three C-f presses fill find slots 3, 4 and 5.
    keys(*window, "C-f C-f C-f");
    for (int slot : {3, 4, 5})
        ASSERT_NE(window->findWindow(slot), nullptr) << slot;
    quillet::app::FindWindow* first = window->findWindow(3);
    // A fourth C-f opens no new copy: slot 3 still holds the same object.
    keys(*window, "C-f"); // a fourth activates one of the three
    EXPECT_EQ(window->findWindow(3), first);
    first->findChild<QLineEdit*>("3001")->setText("cat");
    EXPECT_TRUE(first->button(quillet::kFindButton)->isEnabled());
    // From the cursor at the start, the first Find selects the first "cat" and the second selects
    // the last one, marked as the block with the cursor after it.
    first->button(quillet::kFindButton)->click();
    first->button(quillet::kFindButton)->click();
    EXPECT_EQ(state(*window), "cat dog [cat]|");
    EXPECT_EQ(first->windowTitle(), "Find:- cat");
    first->findChild<QLineEdit*>("3005")->setText("cow");
    // Change replaces the selected block with "cow" and leaves the cursor after it.
    first->button(quillet::kChangeButton)->click();
    EXPECT_EQ(state(*window), "cat dog cow|");
    first->findChild<QLineEdit*>("3001")->setText("bird");
    first->button(quillet::kFindButton)->click();
    ASSERT_FALSE(boxes.boxes.empty());
    // A search that fails shows this warning, and BoxRecorder records it as the last box.
    EXPECT_EQ(boxes.boxes.back(), "Warning - Cannot find String | bird");
}

// Change all lets the events in between its slices: the progress bar shows, Esc in the dialog
// stops the run and keeps the dialog open with the changes made so far, each of them undoable;
// without Esc it runs to the end.
TEST_F(DialogTest, EscStopsALongChangeAll) {
    std::string text = "|";
    // 60 copies of "cat " make 240 bytes, each copy a four-byte change.
    for (int i = 0; i < 60; ++i)
        text += "cat ";
    auto window = openText(text);
    keys(*window, "C-f");
    quillet::app::FindWindow* find = window->findWindow(3);
    ASSERT_NE(find, nullptr);
    // `setChangeSlice(0, 1)` is commented as one change, then the events, so Esc can arrive in the
    // middle of the run.
    find->setChangeSlice(0, 1); // one change, then the events
    find->findChild<QLineEdit*>("3001")->setText("cat");
    find->findChild<QLineEdit*>("3005")->setText("cow");
    QPushButton* changeAll = find->button(quillet::kChangeAllButton);
    // Change all is enabled by hand before it is clicked, and the run is expected to disable it.
    changeAll->setEnabled(true);
    changeAll->click();
    EXPECT_TRUE(find->changing());
    EXPECT_FALSE(changeAll->isEnabled());
    EXPECT_TRUE(find->progressBar()->isVisible());
    // One pass of events before the Esc lets at least one slice run, which is why the test expects
    // the first remaining "cat" to lie past offset 0.
    QApplication::processEvents();
    QTest::keyClick(find, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(find->changing());
    EXPECT_TRUE(find->isVisible());
    EXPECT_FALSE(find->progressBar()->isVisible());
    EXPECT_TRUE(changeAll->isEnabled());
    const std::string stopped = bytes(*window);
    // Each change turns one four-byte "cat " into "cow ", so the first remaining "cat" at offset
    // `cows` means `cows / 4` changes were made. For example, offset 12 means 3 changes.
    const std::size_t cows = stopped.find("cat");
    ASSERT_NE(cows, std::string::npos); // stopped before the end
    ASSERT_GT(cows, 0u);
    // Whole changes from the start on, nothing half done.
    std::string expected;
    for (std::size_t i = 0; i < 60; ++i)
        expected += i < cows / 4 ? "cow " : "cat ";
    EXPECT_EQ(stopped, expected);
    // The test presses two undos per change made, for example 6 for 3 changes, and expects the
    // original text back.
    for (std::size_t i = 0; i < 2 * cows / 4; ++i)
        keys(*window, "A-Bksp");
    EXPECT_EQ(bytes(*window), text.substr(1));

    changeAll->click();
    // Up to 200 rounds of settling are allowed for the full run, which goes on after the Esc.
    for (int i = 0; i < 200 && find->changing(); ++i)
        settle();
    EXPECT_FALSE(find->changing());
    EXPECT_EQ(bytes(*window).find("cat"), std::string::npos);
}

TEST_F(DialogTest, StatisticsAndHelpShowTheirPanels) {
    auto window = openText("ab\ncd|");
    fillIn(*window, cmd::Statistics, [&](QWidget& d) {
        EXPECT_EQ(control<QLabel>(d, 3821)->text().toStdString(), dir.file("text.c"));
        EXPECT_EQ(control<QLabel>(d, 3822)->text(), "0x00000007");
        EXPECT_EQ(control<QLabel>(d, 3824)->text(), "1");
        EXPECT_EQ(control<QLabel>(d, 3828)->text(), "Update File");
    });
    keys(*window, "C-k");
    ASSERT_NE(window->helpWindow(), nullptr);
    EXPECT_EQ(window->helpWindow()->panel(), quillet::app::kKeysHelp);
    // Menu items map to help panels. Items in the recent-file and script-entry ranges share their
    // range's panel.
    EXPECT_EQ(quillet::app::helpPanelForItem(cmd::Find), 208);
    EXPECT_EQ(quillet::app::helpPanelForItem(cmd::RecentFirst + 2), 102);
    EXPECT_EQ(quillet::app::helpPanelForItem(cmd::ScriptEntryFirst + 3), 400);
    EXPECT_EQ(quillet::app::helpPanelForItem(cmd::ClaimOwnership), quillet::kClaimHelpPanel);
    EXPECT_EQ(quillet::app::helpPanelForItem(cmd::Print), quillet::app::kPrintHelp);
    // An item the table lacks falls back to panel 5.
    EXPECT_EQ(quillet::app::helpPanelForItem(2999), 5) << "an item the help table lacks";
    // Every listed panel is shown in turn and must have some text.
    for (const quillet::app::HelpPanel& p : quillet::app::helpPanels()) {
        SCOPED_TRACE(p.id);
        window->showHelpPanel(p.id);
        EXPECT_FALSE(window->helpWindow()->text().isEmpty());
    }
}

// A help window opened from a modal dialog can be used while the dialog waits (its Close button
// answers a click), and stays the window's help window once the dialog has closed.
TEST_F(DialogTest, HelpFromAModalDialogCanBeUsed) {
    auto window = openText("x|");
    bool shown = false, closedByClick = false;
    testing_support::whenModalShows([&](QWidget& dialog) {
        // The Execute Script dialog's "help" button opens the Execute Script panel while the
        // dialog is still modal.
        dialog.findChild<QPushButton*>("help")->click();
        quillet::app::HelpWindow* help = window->helpWindow();
        shown = help && help->isVisible() && help->panel() == quillet::app::kExecuteScriptHelp;
        if (shown) {
            QPushButton* close = nullptr;
            for (QPushButton* b : help->findChildren<QPushButton*>())
                if (b->text() == "C&lose") close = b;
            // A real mouse click is sent through the help window's handle at the Close button's
            // centre, so the help window must take input while the modal dialog waits.
            QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {},
                              close->mapTo(help, close->rect().center()));
            closedByClick = !help->isVisible();
        }
        // Cancel (id 2) closes the Execute Script dialog, so `dispatchCommand` returns.
        control<QPushButton>(dialog, 2)->click();
    });
    quillet::dispatchCommand(window->dispatcher(), cmd::ExecuteScript);
    settle();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closedByClick);
    ASSERT_NE(window->helpWindow(), nullptr);
    // Once the dialog is gone, the help window belongs to the main window, and `showHelpPanel`
    // shows it again.
    EXPECT_EQ(window->helpWindow()->parentWidget(), window.get());
    window->showHelpPanel(quillet::app::kKeysHelp);
    EXPECT_TRUE(window->helpWindow()->isVisible());
}

// A box is as wide as its caption needs in the title bar, beside the window manager's buttons.
TEST_F(DialogTest, ABoxIsWideEnoughForItsCaption) {
    auto window = openText("x|");
    // The recorder's presenter is removed, so real boxes are built and the modal hook can measure
    // them.
    common::setBoxPresenter({});
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    for (const char* caption : {"command not found", "File not saved, save now ?",
                                "script interrupted by user", "divide by zero"}) {
        SCOPED_TRACE(caption);
        int width = 0;
        testing_support::whenModalShows([&width](QWidget& box) {
            width = box.width();
            box.findChild<QPushButton*>()->click();
        });
        common::messageBox(window.get(), caption, "x", platform::mb::Ok | platform::mb::Error);
        // The box must hold the bold title text plus room of six title heights for the window
        // manager's buttons.
        EXPECT_GE(width, title.horizontalAdvance(caption) + 6 * title.height());
    }
}

// A long text without blanks wraps inside its box instead of running out of it; other text
// keeps its words.
TEST_F(DialogTest, ABoxWrapsALongUnbrokenText) {
    auto window = openText("x|");
    common::setBoxPresenter({});
    // Three cases are checked: a run of 400 'x' with no blanks, a long path with no blanks, and a
    // short sentence.
    for (const std::string& text : {std::string(400, 'x'), "/a" + std::string(300, 'b') + "/c.c",
                                    std::string("a few words that fit")}) {
        SCOPED_TRACE(text);
        bool fits = false;
        QString shown;
        testing_support::whenModalShows([&](QWidget& box) {
            auto* label = box.findChild<QLabel*>("qt_msgbox_label");
            // The label fits if its minimum width is no more than its width, and the whole box
            // stays within the screen's available width.
            fits = label && label->minimumSizeHint().width() <= label->width() &&
                   box.width() <= box.screen()->availableGeometry().width();
            if (label) shown = label->text();
            box.findChild<QPushButton*>()->click();
        });
        common::messageBox(window.get(), "Body", text, platform::mb::Ok);
        EXPECT_TRUE(fits);
        // Short text gets no zero-width spaces (U+200B). In every case, removing them must give
        // back the exact text.
        if (text.size() < 40) {
            EXPECT_FALSE(shown.contains(QChar(0x200B)));
        }
        EXPECT_EQ(shown.remove(QChar(0x200B)).toStdString(), text);
    }
}

// The Keys panel is the key map itself: the keys that act, with what they do; the keys of the
// features still to come are not listed.
TEST(HelpPanels, TheKeysPanelListsTheKeyMap) {
    const quillet::app::HelpPanel* keys = quillet::app::findHelpPanel(quillet::app::kKeysHelp);
    ASSERT_NE(keys, nullptr);
    const std::string html = keys->html;
    for (const char* listed : {"<td>Ctrl+F</td><td>Find...</td>", "<td>Alt+Backspace</td><td>undo",
                               "<td>Ctrl+PageDown</td><td>next jump mark",
                               "<td>Esc</td><td>close the Find dialogs; stop a running script",
                               "<td>Ctrl+1 ... Ctrl+8</td><td>run the Script menu's entry 9 ... 16",
                               "<td>Ctrl+Shift+A", "<td>Alt+1", "<td>Alt+X</td><td>run the script",
                               "<td>Ctrl+P</td><td>Print...</td>",
                               "<td>Ctrl+I</td><td>Print Setup...</td>"})
        EXPECT_NE(html.find(listed), std::string::npos) << listed;
    EXPECT_NE(html.find("<td>Ctrl+M</td>"), std::string::npos);
}

TEST_F(DialogTest, FontDialogListsFixedPitchFontsAndAppliesOne) {
    std::vector<std::string> families = quillet::app::fixedPitchFamilies();
    // The font list holds only fixed-pitch families: the mono face is present and its proportional
    // sibling is absent.
    ASSERT_NE(std::find(families.begin(), families.end(), "DejaVu Sans Mono"), families.end());
    EXPECT_EQ(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
    EXPECT_EQ(quillet::app::fontListItem(2, "DejaVu Sans Mono"), "@2: DejaVu Sans Mono");
    auto window = openText("x|");
    quillet::dispatchCommand(window->dispatcher(), cmd::Font);
    auto* dialog =
        dynamic_cast<quillet::app::FontDialog*>(window->modelessDialog(quillet::Dialog::Font));
    ASSERT_NE(dialog, nullptr);
    // The Name field is wide enough for every name the list holds.
    auto* name = control<QLineEdit>(*dialog, quillet::app::kFontNameField);
    const QFontMetrics nameMetrics(name->font());
    for (const std::string& family : families)
        EXPECT_GT(name->width(), nameMetrics.horizontalAdvance(QString::fromStdString(family)) + 8)
            << family;
    // Items carry an "@n: " prefix, as `fontListItem` shows, so the face is found by how the item
    // ends.
    QList<QListWidgetItem*> found = dialog->list().findItems("DejaVu Sans Mono", Qt::MatchEndsWith);
    ASSERT_FALSE(found.isEmpty());
    dialog->list().setCurrentItem(found[0]);
    control<QCheckBox>(*dialog, quillet::app::kFontBoldBox)->setChecked(true);
    control<QPushButton>(*dialog, 1)->click();
    settle();
    const quillet::Settings& s = window->settingsStore().settings();
    EXPECT_EQ(s.screenFont.face(), "DejaVu Sans Mono");
    EXPECT_TRUE(window->editWindow().textFont().bold());
    EXPECT_TRUE(s.changed);
    closeWindow(window);
    // The font keys are written in their fixed binary sizes when the window closes.
    EXPECT_EQ(stored("Fontsize")->size(), quillet::kFontAttributesSize);
    EXPECT_EQ(stored("FontExtra")->size(), quillet::kFontExtraSize);
}

TEST_F(DialogTest, TheOpenDialogsTypeFilterKnowsTheEditorsFiles) {
    // The test is skipped where the filesystem refuses user extended attributes.
    if (!platform::userEasSupported(dir.path())) GTEST_SKIP() << "no user attributes here";
    std::string mine = dir.write("mine.c", "x\n"), other = dir.write("other.c", "y\n");
    // Each type value is four header bytes, as given, followed by the type name, written raw with
    // `setxattr`.
    std::string type = std::string("\xFD\xFF\x0E\x00", 4) + "Quillet Edited";
    ASSERT_EQ(::setxattr(mine.c_str(), "user..TYPE", type.data(), type.size(), 0), 0);
    std::string foreign = std::string("\xFD\xFF\x05\x00", 4) + "Other";
    ASSERT_EQ(::setxattr(other.c_str(), "user..TYPE", foreign.data(), foreign.size(), 0), 0);
    EXPECT_TRUE(quillet::app::hasFileType(mine, "Quillet Edited"));
    EXPECT_FALSE(quillet::app::hasFileType(other, "Quillet Edited"));
    EXPECT_TRUE(quillet::app::hasFileType(other, "Other"));
    // A missing file has no type, so the check is false rather than failing.
    EXPECT_FALSE(quillet::app::hasFileType(dir.file("missing.c"), "Quillet Edited"));
}

// A fresh profile has no attribute template: the first save of a new file writes the default
// one beside the start-up script and gives the file its type and jump marks, without a box.
TEST_F(DialogTest, ANewFileOnAFreshProfileGetsTheDefaultTemplate) {
    if (!platform::userEasSupported(dir.path())) GTEST_SKIP() << "no user attributes here";
    quillet::StartOptions options;
    options.fileName = dir.file("fresh.c");
    auto window = open(options);
    keys(*window, "a b C-j C-s");
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{});
    EXPECT_EQ(testing_support::readFile(dir.file("fresh.c")), "ab");
    // A 64-byte buffer is used; `n` is the length actually read, and only those bytes are
    // searched.
    std::string value(64, '\0');
    ssize_t n = ::getxattr(dir.file("fresh.c").c_str(), "user..TYPE", value.data(), value.size());
    ASSERT_GT(n, 0);
    EXPECT_NE(value.substr(0, static_cast<std::size_t>(n)).find("Quillet Edited"),
              std::string::npos);
    // With a null buffer, `getxattr` returns the value's size, which must be exactly 520 bytes for
    // the jump marks.
    EXPECT_EQ(::getxattr(dir.file("fresh.c").c_str(), "user.KV.JUMPMK", nullptr, 0), 520);
    // The template written beside the start-up script must be exactly the default one.
    EXPECT_EQ(testing_support::readFile(dir.file("quillet.eas")), quillet::defaultTemplate());
}

} // namespace
