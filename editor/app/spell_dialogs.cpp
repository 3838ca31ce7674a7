// The spell checker's dialogs: the check walk driven from Check Spelling, the dictionary's
// parameters, and the add walk's progress.
#include "editor/app/spell_dialogs.h"

#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/settings_word.h"
#include "editor/settings/settings_profile.h"
#include "editor/spell/words.h"
#include "platform/box_codes.h"
#include "platform/file_info.h"
#include "platform/paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet::app {

namespace {

// Reads the spell-settings lock. While it is on, the dictionary heading gets "(locked)", the flag
// is handed to every dictionary save, and the parameters dialog disables its name and similarity
// fields and its OK, New and Update buttons.
bool locked(const Editor& ed) {
    return ed.setting(setting::kSpellSettingsLocked);
}

// Runs `work` on `target`'s thread later; dropped when `target` has gone by then.
template <typename Work> void post(QObject* target, Work work) {
    // The queued functor runs in the event loop of the thread that owns `target`. This lets a
    // walk's thread report back without touching any widget itself.
    QMetaObject::invokeMethod(target, std::move(work), Qt::QueuedConnection);
}

// The bar's object name is its numeric control id as text, so id 3931 becomes "3931". It shows
// whole percentages from 0 to 100, fed by the walks' progress reports.
QProgressBar* addProgress(QWidget* parent, QBoxLayout& column, int id) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::number(id));
    bar->setRange(0, 100);
    bar->setValue(0);
    column.addWidget(bar);
    return bar;
}

// Only an OK answer counts as yes. Cancel, or closing the box, returns false.
bool areYouSure(Editor& ed, const std::string& caption) {
    return ed.window().messageBox(caption, "Are You Sure ?", Buttons::OkCancel, Icon::Question) ==
           mb::IdOk;
}

// The similarity threshold: one from the profile outside the dialog's range is taken at its
// nearest end.
int similarityOf(const Settings& settings) {
    // The clamp runs on unsigned 32-bit values before the cast, so even a huge stored value ends
    // at the top. For example, 30 becomes 50, 120 becomes 95, and 70 stays 70.
    return static_cast<int>(std::clamp<std::uint32_t>(settings.dictionaryThreshold,
                                                      kLowestSimilarity, kHighestSimilarity));
}

// Any result other than NoError from the path query counts as "does not exist", not only a
// not-found result.
bool fileExists(const std::string& path) {
    platform::FileInfo info;
    return platform::queryPathInfo(path, info) == platform::rc::NoError;
}

} // namespace

bool loadSpellDictionary(SpellContext& c) {
    // The present flag follows this load alone, so a failed load clears a flag that an earlier
    // load had set. A format error gets its own message; any other failure shows the system error.
    // Both boxes are titled with the dictionary path.
    const platform::ReturnCode code = c.dict.load(c.settings.dictionary);
    c.settings.dictionaryPresent = code == platform::rc::NoError;
    if (code == spell::kFormatError)
        c.ed.window().messageBox(c.settings.dictionary, kDictionaryFormatError, Buttons::Ok,
                                 Icon::Error);
    else if (code != platform::rc::NoError)
        c.ed.window().showSystemError(c.settings.dictionary, code);
    return c.settings.dictionaryPresent;
}

bool saveSpellDictionary(SpellContext& c) {
    // The lock flag goes to the dictionary's own save. The result is true only for NoError.
    const platform::ReturnCode code = c.dict.save(c.settings.dictionary, locked(c.ed));
    if (code != platform::rc::NoError) c.ed.window().showSystemError(c.settings.dictionary, code);
    return code == platform::rc::NoError;
}

// ---- Check Spelling

CheckSpellingDialog::CheckSpellingDialog(QWidget* parent, SpellContext& context)
    : FormDialog(parent, kCheckSpellingDialog, "Check Spelling"), c_(context),
      walk_(context.ed, context.dict, context.escape.held) {
    // The left column takes all extra width (stretch 1). The right column holds the buttons,
    // pushed to the top by the stretch.
    auto* columns = new QHBoxLayout;
    body().addLayout(columns);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right);

    const std::string heading = locked(c_.ed) ? "Dictionary (locked) - " : "Dictionary - ";
    dictionaryText_ = new QLabel(qtText(heading + c_.settings.dictionary), this);
    dictionaryText_->setObjectName(QString::number(kSpellDictionaryText));
    left->addWidget(dictionaryText_);
    currentText_ = new QLabel(QStringLiteral("Current word - "), this);
    currentText_->setObjectName(QString::number(kSpellCurrentWord));
    left->addWidget(currentText_);
    entry_ = new QLineEdit(this);
    entry_->setObjectName(QString::number(kSpellEntry));
    // The entry, and so the text Change passes to the walk, is capped at kLongestChange
    // characters.
    entry_->setMaxLength(kLongestChange);
    entry_->setMinimumWidth(280);
    left->addWidget(entry_);
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(kSpellList));
    list_->setMinimumHeight(160);
    left->addWidget(list_);
    startAtTop_ = addCheckBox(this, *left, "Start at top of file", kSpellStartAtTop);
    progress_ = addProgress(this, *left, kSpellProgress);

    go_ = addButton(this, *right, "~Go", kSpellGo);
    go_->setDefault(true);
    change_ = addButton(this, *right, "Cha~nge", kSpellChange);
    getWord_ = addButton(this, *right, "Get ~dictionary word", kSpellGetWord);
    stop_ = addButton(this, *right, "~Stop", kSpellStop);
    showEntire_ = addButton(this, *right, "Show ~entire", kSpellShowEntire);
    add_ = addButton(this, *right, "~Add current word", kSpellAddWord);
    erase_ = addButton(this, *right, "E~rase from dictionary", kSpellErase);
    right->addStretch();
    cancel_ = addCancel();
    addHelp(c_.help, kCheckSpellingHelp);

    {
        // The cursor and the block are read under the editor's lock. With the cursor at 0 the box
        // is checked and disabled. At 120 with no block it is unchecked and enabled. At 120 with a
        // block it is unchecked and disabled.
        EditorLock::Guard guard(c_.ed.lock);
        const TextBuffer& b = c_.ed.buf();
        const Block block = selectedBlock(c_.ed);
        startAtTop_->setChecked(b.cursor == 0);
        startAtTop_->setEnabled(b.cursor != 0 && block.lo == block.hi);
    }
    // These buttons need a stopped-at word or a list selection. Only Go, Show entire and Cancel
    // start enabled.
    for (QPushButton* b : {change_, getWord_, stop_, add_, erase_})
        b->setEnabled(false);

    connect(go_, &QPushButton::clicked, this, [this] { go(); });
    connect(change_, &QPushButton::clicked, this, [this] { change(); });
    connect(getWord_, &QPushButton::clicked, this, [this] { getWord(); });
    connect(stop_, &QPushButton::clicked, this, [this] { stop(); });
    connect(showEntire_, &QPushButton::clicked, this, [this] { showEntire(); });
    connect(add_, &QPushButton::clicked, this, [this] { addWord(); });
    connect(erase_, &QPushButton::clicked, this, [this] { eraseWord(); });
    connect(entry_, &QLineEdit::textEdited, this, [this] { entryEdited(); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { listSelected(); });
    // Activation turns Change on whatever the walk's state is; change() itself still refuses
    // unless the walk is stopped at a word.
    connect(list_, &QListWidget::itemActivated, this, [this] {
        getWord();
        change_->setEnabled(true);
    });
}

// The walk is stopped and its thread joined, so nothing calls back into a dialog being destroyed.
// Reports still queued are dropped with the dialog.
CheckSpellingDialog::~CheckSpellingDialog() {
    walk_.stop();
    walk_.wait();
}

std::string CheckSpellingDialog::entry() const {
    return stdText(entry_->text());
}

// While the walk runs, Stop is the only live button; Go is relabelled "S~kip" but disabled too.
// Nothing re-enables "Start at top" after this, so its state matters only for the first start.
void CheckSpellingDialog::waiting() {
    go_->setText(buttonText("S~kip"));
    startAtTop_->setEnabled(false);
    stop_->setEnabled(true);
    for (QPushButton* b : {go_, change_, getWord_, showEntire_, add_, erase_, cancel_})
        b->setEnabled(false);
}

// Change, Get word, Add and Erase are left as they were.
void CheckSpellingDialog::idleButtons() {
    go_->setText(buttonText("~Go"));
    for (QPushButton* b : {go_, cancel_, showEntire_})
        b->setEnabled(true);
    stop_->setEnabled(false);
}

// running_ is set before the thread starts, so Go and reject are blocked until the walk reports
// its end or stop. The checkbox is read on each start, Skip included.
void CheckSpellingDialog::startWalk() {
    waiting();
    running_ = true;
    walk_.start(*this, startAtTop_->isChecked());
}

// "~Go" starts the walk; as "S~kip" it goes on behind the word it stopped at.
void CheckSpellingDialog::go() {
    // Go is disabled while running; this guard also covers a click already queued.
    if (running_) return;
    startWalk();
}

// Called on the walk's thread; the percentage is copied into the queued call.
void CheckSpellingDialog::progress(int percent) {
    post(this, [this, percent] { progress_->setValue(percent); });
}

void CheckSpellingDialog::unknownWord(const std::string& word) {
    // The word is copied into the queued call, so it stays valid after the walk's thread moves on.
    post(this, [this, word] { showUnknown(word); });
}

void CheckSpellingDialog::endOfRange() {
    post(this, [this] {
        // The walk's thread is joined before running_ is cleared; finish() then closes the dialog.
        walk_.wait();
        running_ = false;
        finish();
    });
}

void CheckSpellingDialog::stopped() {
    // After a stop the dialog stays open with the idle buttons.
    post(this, [this] {
        walk_.wait();
        running_ = false;
        idleButtons();
    });
}

void CheckSpellingDialog::showUnknown(const std::string& word) {
    // The walk has paused at a word, so its thread is joined before the dialog reads or changes
    // anything. current_ keeps the word so later picks can take its case.
    walk_.wait();
    running_ = false;
    current_ = word;
    if (c_.repaint) c_.repaint();
    currentText_->setText(qtText("Current word - " + word));
    entry_->setText(qtText(word));
    // The suggestions are limited by the similarity threshold, clamped as in the parameters
    // dialog.
    const spell::WordList list = spell::suggestions(c_.dict, word, similarityOf(c_.settings));
    showList(list);
    const bool suggested = list.selected >= 0;
    // With a preselected suggestion, the entry shows that dictionary word in the stopped word's
    // case; Change and Erase go on and Add goes off. Without one, the entry keeps the unknown word
    // and only Add goes on.
    if (suggested)
        entry_->setText(
            qtText(spell::applyCase(c_.dict.word(list.entries[list.selected]), current_)));
    getWord_->setEnabled(false);
    change_->setEnabled(suggested);
    erase_->setEnabled(suggested);
    add_->setEnabled(!suggested);
    for (QPushButton* b : {go_, showEntire_, cancel_})
        b->setEnabled(true);
    stop_->setEnabled(false);
    // A full list means the suggestions were cut short for memory; the box reports it.
    if (list.full) listError("@SetSpellList", list);
}

void CheckSpellingDialog::showList(const spell::WordList& list) {
    // The blocker keeps clear() and setCurrentRow() from firing itemSelectionChanged, so
    // listSelected does not rework the buttons during a refill. The entries are indexes into the
    // dictionary's words.
    QSignalBlocker quiet(list_);
    list_->clear();
    QStringList words;
    words.reserve(static_cast<qsizetype>(list.entries.size()));
    for (std::uint32_t i : list.entries)
        words << qtText(c_.dict.word(i));
    list_->addItems(words);
    if (list.selected >= 0) list_->setCurrentRow(list.selected);
}

// Only a list marked full is reported; a short list passes silently.
void CheckSpellingDialog::listError(const char* caption, const spell::WordList& list) {
    if (list.full)
        c_.ed.window().messageBox(caption, kInsufficientMemory, Buttons::Ok, Icon::Error);
}

void CheckSpellingDialog::change() {
    // Change needs a walk paused at a word. Afterwards the edit window is repainted whatever the
    // result. On failure the walk is not restarted and the buttons stay as they were; on success
    // the walk resumes behind the change.
    if (running_ || !walk_.stoppedAtWord()) return;
    const platform::ReturnCode code = walk_.change(entry());
    if (c_.repaint) c_.repaint();
    if (code != platform::rc::NoError) return; // the memory box was shown
    startWalk();
}

void CheckSpellingDialog::getWord() {
    // Without a current list item nothing happens. Add goes off because the entry now holds a
    // dictionary word.
    QListWidgetItem* item = list_->currentItem();
    if (!item) return;
    entry_->setText(qtText(spell::applyCase(stdText(item->text()), current_)));
    add_->setEnabled(false);
}

void CheckSpellingDialog::stop() {
    // Only asks the walk to stop. running_ stays true until the stopped() report joins the thread,
    // so Go and reject stay blocked until then.
    walk_.stop();
    idleButtons();
}

void CheckSpellingDialog::showEntire() {
    // wholeNext_ carries the position from click to click, so each click shows the next page,
    // starting from the entry's text. The label reads "Show more.." while pages remain and returns
    // to "Show entire" at the end.
    const spell::WholeListPage page = spell::wholeListPage(c_.dict, &wholeNext_, entry());
    showList(page.list);
    showEntire_->setText(page.reachedEnd ? QStringLiteral("Show entire")
                                         : QStringLiteral("Show more.."));
    listError("@SetFullSpellList", page.list);
}

void CheckSpellingDialog::addWord() {
    // The confirmation box is titled "Add <word> to Dictionary".
    const std::string word = entry();
    if (!areYouSure(c_.ed, "Add " + word + " to Dictionary")) return;
    // A word is added only while a dictionary is present. After a successful add the dictionary is
    // saved at once.
    if (c_.settings.dictionaryPresent && c_.dict.add(word)) {
        saveSpellDictionary(c_);
        // Into the list in its sorted place.
        const std::string lowered = spell::lowerWord(word);
        // The row moves past every item that wordBefore places ahead of the lowered word. With
        // rows a, b, c where only a and b come first, the word lands at row 2.
        int row = 0;
        while (row < list_->count() &&
               spell::wordBefore(stdText(list_->item(row)->text()), lowered))
            ++row;
        list_->insertItem(row, qtText(lowered));
    } else if (c_.dict.memoryRefused()) {
        c_.ed.window().messageBox("@SetSpellList", kInsufficientMemory, Buttons::Ok, Icon::Error);
    }
    // Add goes off whatever the outcome.
    add_->setEnabled(false);
}

void CheckSpellingDialog::eraseWord() {
    // The word is removed from the dictionary and the file saved before the list item is deleted;
    // Erase goes off either way.
    QListWidgetItem* item = list_->currentItem();
    if (item && c_.dict.remove(stdText(item->text()))) {
        saveSpellDictionary(c_);
        delete item;
    }
    erase_->setEnabled(false);
}

void CheckSpellingDialog::entryEdited() {
    // Any edit makes Add available. Change goes on only while the walk waits at a word.
    change_->setEnabled(walk_.stoppedAtWord() && !running_);
    add_->setEnabled(true);
    getWord_->setEnabled(list_->currentItem() != nullptr);
}

void CheckSpellingDialog::listSelected() {
    // Both a current item and a non-empty selection are needed, since a current row can exist with
    // nothing selected.
    const bool selected = list_->currentItem() != nullptr && !list_->selectedItems().isEmpty();
    getWord_->setEnabled(selected);
    erase_->setEnabled(selected);
    change_->setEnabled(selected && walk_.stoppedAtWord() && !running_);
}

// Cancel and the end of the range: the highlight goes off and the dialog closes.
void CheckSpellingDialog::finish() {
    {
        // The highlight on the checked word is cleared under the editor's lock.
        EditorLock::Guard guard(c_.ed.lock);
        c_.ed.buf().selectionActive = 0;
    }
    if (c_.repaint) c_.repaint();
    // The base class is called directly, so this override is not entered again.
    FormDialog::reject();
}

void CheckSpellingDialog::reject() {
    // A second Esc, after the stop has been reported, closes the dialog.
    if (running_) {
        stop(); // Esc and the close box stop a running walk first
        return;
    }
    finish();
}

void CheckSpellingDialog::keyPressEvent(QKeyEvent* event) {
    // Enter on the list is "Get dictionary word", not the default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && list_->hasFocus())
        return;
    FormDialog::keyPressEvent(event);
}

// ---- Add file to dictionary

AddWordsDialog::AddWordsDialog(QWidget* parent, SpellContext& context)
    : FormDialog(parent, kAddWordsDialog, "Add file to dictionary"), c_(context),
      walk_(context.ed, context.dict, context.escape.held) {
    progress_ = addProgress(this, body(), kAddWordsProgress);
    progress_->setMinimumWidth(300);
    // Stop is the default button, so Enter stops the walk too. The dialog closes only when the
    // walk reports it has finished.
    stop_ = addButton(this, buttons(), "~Stop", kAddWordsStop);
    stop_->setDefault(true);
    connect(stop_, &QPushButton::clicked, this, [this] { walk_.stop(); });
    addHelp(c_.help, kAddWordsHelp);
}

AddWordsDialog::~AddWordsDialog() {
    // The walk is stopped and joined so its thread never calls a destroyed dialog.
    walk_.stop();
    walk_.wait();
}

int AddWordsDialog::run() {
    // The walk starts before the modal loop. Its finished report leads to done(), whose accept()
    // ends the loop.
    walk_.start(*this);
    return FormDialog::run();
}

void AddWordsDialog::progress(int percent) {
    post(this, [this, percent] { progress_->setValue(percent); });
}

void AddWordsDialog::finished() {
    // Called on the walk's thread; done() runs on the dialog's thread.
    post(this, [this] { done(); });
}

void AddWordsDialog::done() {
    // The thread is joined before its result is read. After a memory failure the dictionary is
    // still saved with the words already added.
    walk_.wait();
    if (walk_.result().rc == platform::rc::NotEnoughMemory)
        c_.ed.window().messageBox(c_.settings.dictionary, kInsufficientMemory, Buttons::Ok,
                                  Icon::Error);
    saveSpellDictionary(c_);
    if (c_.repaint) c_.repaint();
    accept();
}

void AddWordsDialog::reject() {
    // No close here; done() accepts once the walk's finished report arrives.
    walk_.stop(); // the dialog closes once the walk has put in what it gathered
}

// ---- Spell Check Parameters

void runSpellParametersDialog(QWidget* parent, SpellContext& c) {
    // The dialog lives on the stack, and the lambdas below capture it and the widgets by
    // reference, which only works for the length of run().
    FormDialog dialog(parent, kSpellParametersDialog, "Spell Check Parameters");
    auto* nameLabel = new QLabel(QStringLiteral("Dictionary"), &dialog);
    dialog.body().addWidget(nameLabel);
    auto* name = new QLineEdit(qtText(c.settings.dictionary), &dialog);
    name->setObjectName(QString::number(kSpellNameField));
    // One less than kPathFieldSize, the same limit New checks with size() >= kPathFieldSize.
    name->setMaxLength(static_cast<int>(kPathFieldSize - 1));
    name->setMinimumWidth(360);
    nameLabel->setBuddy(name);
    dialog.body().addWidget(name);
    auto* similarityLabel = new QLabel(QStringLiteral("Word similarity %"), &dialog);
    dialog.body().addWidget(similarityLabel);
    auto* similarity = new QSpinBox(&dialog);
    similarity->setObjectName(QString::number(kSpellSimilarity));
    similarity->setRange(kLowestSimilarity, kHighestSimilarity);
    similarity->setValue(similarityOf(c.settings));
    similarityLabel->setBuddy(similarity);
    dialog.body().addWidget(similarity);

    // Copies both fields into the settings. OK and New call it; Update does not, so unsaved edits
    // are ignored there.
    auto take = [&] {
        c.settings.dictionary = stdText(name->text());
        c.settings.dictionaryThreshold = static_cast<std::uint32_t>(similarity->value());
    };
    // Adds every word of the text (or its block) with dialog 3960, which writes the dictionary.
    auto addFile = [&] {
        // Runs the add dialog modally over this one until its walk ends.
        AddWordsDialog add(&dialog, c);
        add.run();
    };
    QPushButton* ok = dialog.addOk([&] {
        take();
        // The fields are already in the settings even when the load fails. The configured and
        // changed flags are set only after a successful load.
        if (!loadSpellDictionary(c)) return true; // the box said why; the dialog closes
        c.settings.dictionaryConfigured = true;
        c.settings.changed = true;
        return true;
    });
    QPushButton* fresh = addButton(&dialog, dialog.buttons(), "~New", kSpellNew);
    QObject::connect(fresh, &QPushButton::clicked, &dialog, [&] {
        // The fields are taken after the confirmation. A path that is empty, too long, classed 0
        // by classifyPath, or already existing only beeps, and the dialog stays open.
        if (!areYouSure(c.ed, "Create new dictionary")) return;
        take();
        const std::string& path = c.settings.dictionary;
        if (path.empty() || path.size() >= kPathFieldSize || platform::classifyPath(path) == 0 ||
            fileExists(path)) {
            QApplication::beep();
            return;
        }
        // The first word of the text seeds the new dictionary.
        const std::string first = spell::firstWordOfText(c.ed);
        if (first.empty()) return; // a text without a word makes no dictionary
        // If create fails, the && skips the save; the dictionary is present only when both
        // succeed.
        c.settings.dictionaryPresent =
            c.dict.create(first) == platform::rc::NoError && saveSpellDictionary(c);
        if (!c.settings.dictionaryPresent) return;
        // The new name must outlive this run: it is a setting from now on.
        c.settings.dictionaryConfigured = true;
        c.settings.changed = true;
        // The rest of the text's words are added, then the dialog closes.
        addFile();
        dialog.accept();
    });
    QPushButton* update = addButton(&dialog, dialog.buttons(), "~Update", kSpellUpdate);
    QObject::connect(update, &QPushButton::clicked, &dialog, [&] {
        if (!areYouSure(c.ed, "Add all words in current file to dictionary")) return;
        // Update needs a present dictionary and loads it first when it is not loaded.
        if (!c.settings.dictionaryPresent) return;
        if (!c.dict.loaded() && !loadSpellDictionary(c)) return;
        addFile();
        dialog.accept();
    });
    dialog.addCancel();
    dialog.addHelp(c.help, kSpellParametersHelp);
    // Cancel and Help stay usable while the settings are locked.
    if (locked(c.ed))
        for (QWidget* w : std::initializer_list<QWidget*>{name, similarity, fresh, update, ok})
            w->setEnabled(false);
    dialog.run();
}

// ---- The main window's side

SpellWindow::SpellWindow(QWidget* parent, Editor& ed, Settings& settings, const EscapeKey& escape,
                         HelpShower help, std::function<void()> repaint)
    : parent_(parent), dict_(std::make_unique<spell::Dictionary>(ed.region(RegionId::Dictionary))),
      context_{ed, settings, *dict_, escape, std::move(help), std::move(repaint)} {}

SpellWindow::~SpellWindow() = default;

void SpellWindow::checkSpelling() {
    // The dictionary is reloaded from the settings' path on every Check Spelling.
    if (!loadSpellDictionary(context_)) return; // Check Spelling is off until a load succeeds
    CheckSpellingDialog dialog(parent_, context_);
    dialog.run();
}

void SpellWindow::parameters() {
    runSpellParametersDialog(parent_, context_);
}

} // namespace quillet::app
