// The spell checker's windows: Check Spelling driven through a check (the unknown word, its
// suggestion, Change, Add, Skip to the end), the lock, a damaged dictionary, Show entire, the
// Spell Check Parameters dialog with Ok, New and Update, and the add walk's dialog.
#include "app_fixture.h"

#include "dictionary_image.h"
#include "editor/app/help_panels.h"
#include "editor/app/script_window.h"
#include "editor/app/spell_dialogs.h"
#include "editor/core/editor.h"
#include "editor/core/settings_word.h"
#include "editor/dispatch/commands.h"
#include "qt_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

using editor_testing::dictionaryImage;

using app_testing::WindowTest;
using quillet::app::MainWindow;
namespace cmd = quillet::cmd;
namespace app = quillet::app;

// Controls are found by object name, the decimal form of their id; a missing one is reported as a
// non-fatal failure naming the id, and null is returned.
template <class W> W* control(QWidget& dialog, int id) {
    W* w = dialog.findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << "no control " << id;
    return w;
}

// Adds dialog helpers to WindowTest; dir, openText, settle, state, bytes, keys and boxes come from
// that fixture.
class SpellTest : public WindowTest {
protected:
    // The default dictionary: english.dic in the script folder.
    std::string dictionary(const std::vector<std::string>& words) {
        // Returns the written path, which the dialog shows after "Dictionary - ".
        return dir.write("english.dic", dictionaryImage(words));
    }
    // An id is looked for as a label, then as a line edit, then as a button, so one helper reads
    // every kind of text; an id matching none of them is reported through control.
    std::string text(QWidget& dialog, int id) {
        if (auto* label = dialog.findChild<QLabel*>(QString::number(id)))
            return label->text().toStdString();
        if (auto* field = dialog.findChild<QLineEdit*>(QString::number(id)))
            return field->text().toStdString();
        return control<QPushButton>(dialog, id)->text().toStdString();
    }
    // The enabled buttons of the dialog, by id (Help as 0).
    std::set<int> enabledButtons(QWidget& dialog) {
        std::set<int> on;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->isEnabled()) on.insert(b->objectName() == "help" ? 0 : b->objectName().toInt());
        return on;
    }
    bool waitFor(QWidget& dialog, int id, const std::string& expected) {
        // The check works apart from the dialog, so the text is polled until it matches; the
        // result of waitUntil is passed on.
        return testing_support::waitUntil([&] { return text(dialog, id) == expected; });
    }
    // Runs Check Spelling with `drive` working the dialog; true when the dialog opened.
    bool checkSpelling(MainWindow& window, std::function<void(QWidget&)> drive) {
        // The hook is installed before the command is dispatched, so it is in place when the modal
        // dialog opens; shown stays false if drive never ran.
        bool shown = false;
        testing_support::whenModalShows([&](QWidget& dialog) {
            shown = true;
            drive(dialog);
        });
        quillet::dispatchCommand(window.dispatcher(), cmd::CheckSpelling);
        // settle lets the work queued by the dialog and the check finish before the caller looks
        // at the window.
        settle();
        return shown;
    }
};

// The cursor sits after "cat", so Start at top begins unchecked; checking it makes the check start
// at "The", which is known, as is cat.
TEST_F(SpellTest, ACheckStopsAtEachUnknownWordOffersTheClosestAndGoesToTheEnd) {
    const std::string dict = dictionary({"cat", "the", "then"});
    auto window = openText("The cat| Thw dog\ncat\n");
    std::vector<std::string> seen;
    bool closed = false;
    ASSERT_TRUE(checkSpelling(*window, [&](QWidget& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Check Spelling");
        EXPECT_EQ(text(d, app::kSpellDictionaryText), "Dictionary - " + dict);
        EXPECT_EQ(text(d, app::kSpellGo), "&Go");
        // Besides Go and Show entire, only Cancel (2) and Help (0) are enabled before a word is
        // found.
        EXPECT_EQ(enabledButtons(d), (std::set<int>{app::kSpellGo, app::kSpellShowEntire, 2, 0}));
        QCheckBox* top = control<QCheckBox>(d, app::kSpellStartAtTop);
        EXPECT_FALSE(top->isChecked()) << "the cursor is not at the start";
        EXPECT_TRUE(top->isEnabled());
        top->setChecked(true);
        control<QPushButton>(d, app::kSpellGo)->click();
        // Start at top is disabled as soon as the check runs.
        EXPECT_FALSE(top->isEnabled());
        ASSERT_TRUE(waitFor(d, app::kSpellCurrentWord, "Current word - Thw"));
        // While the dialog waits at an unknown word the walk is not running.
        EXPECT_TRUE(window->editor().spellRunning == false);
        // "the" scores 66 for Thw, below 70: nothing is offered, the word may be added.
        EXPECT_EQ(text(d, app::kSpellEntry), "Thw");
        EXPECT_EQ(control<QListWidget>(d, app::kSpellList)->count(), 0);
        EXPECT_EQ(text(d, app::kSpellGo), "S&kip");
        // With no suggestion in the list, Add word is enabled and Change is not.
        EXPECT_EQ(enabledButtons(d),
                  (std::set<int>{app::kSpellGo, app::kSpellShowEntire, app::kSpellAddWord, 2, 0}));
        // The unknown word is highlighted and the cursor is after it.
        EXPECT_EQ(state(*window), "The cat [Thw]| dog\ncat\n");
        // Type the right word and change it.
        QLineEdit* entry = control<QLineEdit>(d, app::kSpellEntry);
        // The field is cleared first so the typed word replaces Thw rather than adding to it.
        entry->clear();
        QTest::keyClicks(entry, "The");
        control<QPushButton>(d, app::kSpellChange)->click();
        // After the change the walk goes on by itself to the next unknown word.
        ASSERT_TRUE(waitFor(d, app::kSpellCurrentWord, "Current word - dog"));
        EXPECT_EQ(text(d, app::kSpellEntry), "dog") << "dog scores 50 against cat: 70 wanted";
        // The file is captured here to check the change: its bytes hold CRLF line ends where state
        // shows LF.
        seen.push_back(bytes(*window));
        // Add it: the box asks, the file is written, the list gets it in order.
        control<QPushButton>(d, app::kSpellAddWord)->click();
        // Once dog is added, Add word goes off because the word is now known.
        EXPECT_FALSE(control<QPushButton>(d, app::kSpellAddWord)->isEnabled());
        EXPECT_EQ(control<QListWidget>(d, app::kSpellList)->count(), 1);
        // After dog, the next line holds only "cat", which is known, so skipping reaches the end
        // and the dialog closes.
        control<QPushButton>(d, app::kSpellGo)->click(); // Skip
        closed = testing_support::waitUntil([&] { return !d.isVisible(); });
    }));
    EXPECT_TRUE(closed);
    EXPECT_EQ(seen, std::vector<std::string>{"The cat The dog\r\ncat\r\n"});
    // The confirmation box is the only box shown during the whole check.
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Add dog to Dictionary | Are You Sure ?"});
    // The file is rewritten in sorted order, with dog placed between cat and the.
    EXPECT_EQ(testing_support::readFile(dict), dictionaryImage({"cat", "dog", "the", "then"}));
    EXPECT_EQ(state(*window), "The cat The dog|\ncat\n") << "the highlight is off at the end";
}

// The cursor is at the start of the text, so Start at top is checked and cannot be changed.
TEST_F(SpellTest, TheSelectedSuggestionTakesTheWordsCapitalsAndEraseRemovesAListWord) {
    const std::string dict = dictionary({"house", "mouse"});
    auto window = openText("|Hoose");
    ASSERT_TRUE(checkSpelling(*window, [&](QWidget& d) {
        EXPECT_TRUE(control<QCheckBox>(d, app::kSpellStartAtTop)->isChecked());
        EXPECT_FALSE(control<QCheckBox>(d, app::kSpellStartAtTop)->isEnabled());
        control<QPushButton>(d, app::kSpellGo)->click();
        ASSERT_TRUE(waitFor(d, app::kSpellCurrentWord, "Current word - Hoose"));
        QListWidget* list = control<QListWidget>(d, app::kSpellList);
        ASSERT_EQ(list->count(), 2);
        // Both dictionary words are offered, the closest first and selected; the field gets it
        // with the capital of Hoose.
        EXPECT_EQ(list->currentItem()->text().toStdString(), "house");
        EXPECT_EQ(text(d, app::kSpellEntry), "House");
        // With suggestions in the list, Change and Erase are enabled and Add word is not.
        EXPECT_EQ(enabledButtons(d),
                  (std::set<int>{app::kSpellGo, app::kSpellChange, app::kSpellShowEntire,
                                 app::kSpellErase, 2, 0}));
        list->setCurrentRow(1);
        // Get word copies the selected list word into the field, again taking the capitals of the
        // unknown word.
        control<QPushButton>(d, app::kSpellGetWord)->click();
        EXPECT_EQ(text(d, app::kSpellEntry), "Mouse");
        // Erase takes mouse out of the list and, as the read of the file below shows, out of the
        // dictionary file.
        control<QPushButton>(d, app::kSpellErase)->click();
        EXPECT_EQ(list->count(), 1);
        // Cancel leaves the text as it was, but the erase has already been written.
        control<QPushButton>(d, 2)->click(); // Cancel
    }));
    EXPECT_EQ(testing_support::readFile(dict), dictionaryImage({"house"}));
    EXPECT_EQ(bytes(*window), "Hoose");
}

TEST_F(SpellTest, WithTheLockTheListChangesButTheFileIsNeverWritten) {
    const std::string dict = dictionary({"cat"});
    auto window = openText("|cat dgo");
    // The lock is a bit in the editor's settings word; it is set before the dialog opens so the
    // dialog reads it.
    window->editor().settings |= quillet::setting::kSpellSettingsLocked;
    ASSERT_TRUE(checkSpelling(*window, [&](QWidget& d) {
        EXPECT_EQ(text(d, app::kSpellDictionaryText), "Dictionary (locked) - " + dict);
        control<QPushButton>(d, app::kSpellGo)->click();
        ASSERT_TRUE(waitFor(d, app::kSpellCurrentWord, "Current word - dgo"));
        // With the lock on, adding still puts the word in the list but leaves the file as it was.
        control<QPushButton>(d, app::kSpellAddWord)->click();
        EXPECT_EQ(control<QListWidget>(d, app::kSpellList)->count(), 1) << "dgo is in the list";
        control<QPushButton>(d, 2)->click();
    }));
    EXPECT_EQ(testing_support::readFile(dict), dictionaryImage({"cat"}));
}

// 100000 known words before zzz give the walk enough work to still be running when Stop is
// pressed.
TEST_F(SpellTest, StopHaltsTheWalkAndScriptsWaitForIt) {
    dictionary({"cat"});
    std::string words;
    for (int i = 0; i < 100000; ++i)
        words += "cat ";
    auto window = openText("|" + words + "zzz");
    ASSERT_TRUE(checkSpelling(*window, [&](QWidget& d) {
        {
            // The walk waits for the editor lock held here, so it is still running when the
            // scripts are asked and when Stop is pressed, however fast the machine.
            quillet::EditorLock::Guard hold(window->editor().lock);
            control<QPushButton>(d, app::kSpellGo)->click();
            EXPECT_FALSE(window->scripts()->idle()) << "no script runs while the walk runs";
            // Stop is pressed while the guard is still held, so the walk has not moved past its
            // first wait.
            control<QPushButton>(d, app::kSpellStop)->click();
        }
        // Once the guard is released the walk sees the stop and ends; spellRunning is polled until
        // it is false.
        ASSERT_TRUE(testing_support::waitUntil([&] { return !window->editor().spellRunning; }));
        settle();
        // After a stop, the button reads Go again and scripts may run.
        EXPECT_EQ(text(d, app::kSpellGo), "&Go");
        EXPECT_TRUE(window->scripts()->idle());
        // The walk then starts again and runs to the end, where zzz is unknown.
        control<QPushButton>(d, app::kSpellGo)->click(); // runs on to zzz
        ASSERT_TRUE(waitFor(d, app::kSpellCurrentWord, "Current word - zzz"));
        // The progress bar is full because zzz is the last word.
        EXPECT_EQ(control<QProgressBar>(d, app::kSpellProgress)->value(), 100);
        control<QPushButton>(d, 2)->click();
    }));
}

TEST_F(SpellTest, ShowEntireListsTheDictionaryAndSelectsTheFieldsWord) {
    dictionary({"ant", "bee", "cat"});
    auto window = openText("|x");
    ASSERT_TRUE(checkSpelling(*window, [&](QWidget& d) {
        // The field is set directly, with a capital, before any check runs.
        control<QLineEdit>(d, app::kSpellEntry)->setText("Bee");
        // Show entire lists all three dictionary words and selects bee, so the match ignores case.
        control<QPushButton>(d, app::kSpellShowEntire)->click();
        QListWidget* list = control<QListWidget>(d, app::kSpellList);
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(list->currentRow(), 1);
        // The button keeps its label after use.
        EXPECT_EQ(text(d, app::kSpellShowEntire), "Show entire");
        static_cast<QDialog&>(d).reject();
    }));
}

TEST_F(SpellTest, ADamagedDictionaryIsRefusedWithABoxAndCheckSpellingGoesOff) {
    // The length is given because the bytes hold NULs, which would end a plain string literal
    // early.
    const std::string dict = dir.write("english.dic", std::string("\0\x09"
                                                                  "ab\0\0",
                                                                  6));
    auto window = openText("ab|");
    // The box is all that shows: no dialog opens.
    quillet::dispatchCommand(window->dispatcher(), cmd::CheckSpelling);
    settle();
    // The box shows the dictionary path followed by the error.
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{dict + " | dictionary format error"});
    // The menu is refreshed first, since the action's state is set when the Tools menu is built.
    window->refreshMenu(quillet::submenu::Tools);
    EXPECT_FALSE(window->action(cmd::CheckSpelling)->isEnabled());
}

TEST_F(SpellTest, ParametersOkLoadsTheNamedDictionaryAndKeepsTheSettings) {
    dictionary({"cat"});
    const std::string other = dir.write("other words.dic", dictionaryImage({"dog"}));
    auto window = openText("ab|");
    testing_support::whenModalShows([&](QWidget& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Spell Check Parameters");
        QSpinBox* similarity = control<QSpinBox>(d, app::kSpellSimilarity);
        // The similarity threshold starts at 70 and is limited to 50 through 95.
        EXPECT_EQ(similarity->value(), 70);
        EXPECT_EQ(similarity->minimum(), 50);
        EXPECT_EQ(similarity->maximum(), 95);
        similarity->setValue(80);
        control<QLineEdit>(d, app::kSpellNameField)->setText(QString::fromStdString(other));
        // Button 1 is Ok: it takes the new threshold and loads the named dictionary.
        control<QPushButton>(d, 1)->click();
    });
    quillet::dispatchCommand(window->dispatcher(), cmd::SpellOptions);
    settle();
    const quillet::Settings& s = window->settingsStore().settings();
    EXPECT_EQ(s.dictionary, other);
    EXPECT_EQ(s.dictionaryThreshold, 80u);
    // changed marks the settings for saving; dictionaryPresent shows the named file was loaded.
    EXPECT_TRUE(s.changed);
    EXPECT_TRUE(s.dictionaryPresent);
}

TEST_F(SpellTest, ParametersAreLockedWithTheSpellLock) {
    dictionary({"cat"});
    auto window = openText("ab|");
    window->editor().settings |= quillet::setting::kSpellSettingsLocked;
    testing_support::whenModalShows([&](QWidget& d) {
        // Under the lock New, Update and Ok (1) are all disabled, and so are the name field and
        // the threshold.
        for (int id : {app::kSpellNew, app::kSpellUpdate, 1})
            EXPECT_FALSE(control<QPushButton>(d, id)->isEnabled()) << id;
        EXPECT_FALSE(control<QLineEdit>(d, app::kSpellNameField)->isEnabled());
        EXPECT_FALSE(control<QSpinBox>(d, app::kSpellSimilarity)->isEnabled());
        static_cast<QDialog&>(d).reject();
    });
    quillet::dispatchCommand(window->dispatcher(), cmd::SpellOptions);
    settle();
}

TEST_F(SpellTest, NewMakesADictionaryOfTheTextsWordsAndUpdateAddsMore) {
    // The words are Hello, world, hello, 42 and don't; the dictionary made from them below is
    // lower case, lists hello once, leaves out 42, keeps the apostrophe, and is sorted.
    auto window = openText("Hello world, hello 42 don't|");
    // dir.file gives a path in the test folder without writing anything, so the dictionary does
    // not exist yet.
    const std::string made = dir.file("new words.dic");
    testing_support::whenModalShows([&](QWidget& d) {
        control<QLineEdit>(d, app::kSpellNameField)->setText(QString::fromStdString(made));
        control<QPushButton>(d, app::kSpellNew)->click(); // the add dialog runs and closes
    });
    quillet::dispatchCommand(window->dispatcher(), cmd::SpellOptions);
    settle();
    // New asks once before creating the file.
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Create new dictionary | Are You Sure ?"});
    EXPECT_EQ(testing_support::readFile(made), dictionaryImage({"don't", "hello", "world"}));
    EXPECT_TRUE(window->settingsStore().settings().changed);

    // New again on the same name: the file exists, nothing is written.
    testing_support::whenModalShows([&](QWidget& d) {
        // The name field still holds the path from the last New, so New finds an existing file and
        // writes nothing.
        control<QPushButton>(d, app::kSpellNew)->click();
        static_cast<QDialog&>(d).reject();
    });
    quillet::dispatchCommand(window->dispatcher(), cmd::SpellOptions);
    settle();
    EXPECT_EQ(testing_support::readFile(made), dictionaryImage({"don't", "hello", "world"}));

    // Typing " zebra" at the end of the text gives Update a word that the dictionary lacks.
    keys(*window, "Space z e b r a");
    // Boxes are cleared so that only the one Update shows is checked.
    boxes.boxes.clear();
    testing_support::whenModalShows(
        [&](QWidget& d) { control<QPushButton>(d, app::kSpellUpdate)->click(); });
    quillet::dispatchCommand(window->dispatcher(), cmd::SpellOptions);
    settle();
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{
                               "Add all words in current file to dictionary | Are You Sure ?"});
    // Update adds only the new word, in sorted order, and keeps the words already there.
    EXPECT_EQ(testing_support::readFile(made),
              dictionaryImage({"don't", "hello", "world", "zebra"}));
}

TEST_F(SpellTest, HelpButtonsShowTheirPanels) {
    dictionary({"cat"});
    auto window = openText("cat|");
    ASSERT_TRUE(checkSpelling(*window, [&](QWidget& d) {
        // Help is found by its object name "help", not by a number.
        d.findChild<QPushButton*>("help")->click();
        ASSERT_NE(window->helpWindow(), nullptr);
        // The help window opens on the Check Spelling panel.
        EXPECT_EQ(window->helpWindow()->panel(), app::kCheckSpellingHelp);
        static_cast<QDialog&>(d).reject();
    }));
}

} // namespace
