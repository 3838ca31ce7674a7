// The spell checker's windows: Check Spelling (3920) with its check walk, Spell Check
// Parameters (3940), and the progress of "Add file to dictionary" (3960). SpellWindow holds the
// dictionary (in the editor's dictionary region) and opens the dialogs for the main window.
#pragma once

#include "editor/app/window_kit.h"
#include "editor/spell/dictionary.h"
#include "editor/spell/spell_walks.h"
#include "editor/spell/words.h"

#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace quillet {
struct Editor;
struct Settings;
} // namespace quillet

namespace quillet::app {

inline constexpr int kCheckSpellingDialog = 3920;
inline constexpr int kSpellEntry = 3921;
inline constexpr int kSpellList = 3922;
inline constexpr int kSpellGo = 3923; // "~Go", or "S~kip" while a check is under way
inline constexpr int kSpellChange = 3924;
inline constexpr int kSpellGetWord = 3925;
inline constexpr int kSpellStop = 3926;
inline constexpr int kSpellShowEntire = 3927;
inline constexpr int kSpellAddWord = 3928;
inline constexpr int kSpellErase = 3929;
inline constexpr int kSpellProgress = 3931;
inline constexpr int kSpellDictionaryText = 3932;
inline constexpr int kSpellCurrentWord = 3933;
inline constexpr int kSpellStartAtTop = 3934;

inline constexpr int kSpellParametersDialog = 3940;
inline constexpr int kSpellNameField = 3941;
inline constexpr int kSpellSimilarity = 3942;
inline constexpr int kSpellNew = 3943;
inline constexpr int kSpellUpdate = 3944;

inline constexpr int kAddWordsDialog = 3960;
inline constexpr int kAddWordsStop = 3961;
inline constexpr int kAddWordsProgress = 3962;

inline constexpr int kCheckSpellingHelp = 706;
inline constexpr int kSpellParametersHelp = 511;
inline constexpr int kAddWordsHelp = 512;

inline constexpr int kLowestSimilarity = 50;
inline constexpr int kHighestSimilarity = 95;
// The most characters Change takes from the entry field.
inline constexpr int kLongestChange = 80;

// What the spell dialogs share: the editor, the settings, the dictionary and the main window's
// services.
struct SpellContext {
    Editor& ed;
    Settings& settings;
    spell::Dictionary& dict;
    const EscapeKey& escape;
    HelpShower help;
    std::function<void()> repaint;
};

// Loads the settings' dictionary; failures are shown (title: the file name) and leave the
// present flag clear. True when it loaded.
bool loadSpellDictionary(SpellContext& c);
// Writes the dictionary (nothing while the spell settings are locked); a failure is shown.
bool saveSpellDictionary(SpellContext& c);

// Check Spelling (3920): modal, centred. The dictionary is loaded when it opens.
class CheckSpellingDialog : public FormDialog, private spell::CheckView {
public:
    CheckSpellingDialog(QWidget* parent, SpellContext& context);
    ~CheckSpellingDialog() override; // a running walk is stopped and awaited
    const spell::SpellCheck& walk() const { return walk_; }

protected:
    void reject() override; // Cancel, Esc and the close box: not while the walk runs
    void keyPressEvent(QKeyEvent* event) override;

private:
    // CheckView, on the walk's thread: each is carried to the dialog's thread.
    void progress(int percent) override;
    void unknownWord(const std::string& word) override;
    void endOfRange() override;
    void stopped() override;

    void go();
    void startWalk();
    void showUnknown(const std::string& word);
    void change();
    void getWord();
    void stop();
    void showEntire();
    void addWord();
    void eraseWord();
    void entryEdited();
    void listSelected();
    void finish();
    void showList(const spell::WordList& list);
    void listError(const char* caption, const spell::WordList& list);
    void waiting();     // the buttons while the walk runs
    void idleButtons(); // the buttons once it was stopped
    std::string entry() const;

    SpellContext& c_;
    spell::SpellCheck walk_;
    std::string current_; // the word the walk stopped at
    std::size_t wholeNext_ = 0;
    bool running_ = false; // a walk was started and has not reported its end
    QLabel* dictionaryText_;
    QLabel* currentText_;
    QLineEdit* entry_;
    QListWidget* list_;
    QCheckBox* startAtTop_;
    QProgressBar* progress_;
    QPushButton* go_;
    QPushButton* change_;
    QPushButton* getWord_;
    QPushButton* stop_;
    QPushButton* showEntire_;
    QPushButton* add_;
    QPushButton* erase_;
    QPushButton* cancel_;
};

// "Add file to dictionary" (3960): the add walk's progress and "~Stop"; the dictionary is
// written when it closes.
class AddWordsDialog : public FormDialog, private spell::AddView {
public:
    AddWordsDialog(QWidget* parent, SpellContext& context);
    ~AddWordsDialog() override;
    // Starts the walk and runs the dialog until the walk has ended.
    int run();
    const spell::AddWords& walk() const { return walk_; }

protected:
    void reject() override; // Esc and the close box stop the walk

private:
    void progress(int percent) override;
    void finished() override;
    void done();

    SpellContext& c_;
    spell::AddWords walk_;
    QProgressBar* progress_;
    QPushButton* stop_;
};

// Spell Check Parameters (3940): modal, centred.
void runSpellParametersDialog(QWidget* parent, SpellContext& context);

// The main window's side: the dictionary and the two commands.
class SpellWindow {
public:
    SpellWindow(QWidget* parent, Editor& ed, Settings& settings, const EscapeKey& escape,
                HelpShower help, std::function<void()> repaint);
    ~SpellWindow();
    // Check Spelling (2401): loads the dictionary and runs dialog 3920.
    void checkSpelling();
    // Options > Spell check (2302): dialog 3940.
    void parameters();
    spell::Dictionary& dictionary() { return *dict_; }

private:
    QWidget* parent_;
    std::unique_ptr<spell::Dictionary> dict_;
    SpellContext context_;
};

} // namespace quillet::app
